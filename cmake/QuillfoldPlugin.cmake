# The plug-in target: identity, formats and the JUCE modules it compiles.

# The LV2 plug-in's URI, its identity in LV2 hosts: never change it, or hosts
# lose the plug-in in saved sessions. It sits under the vendor's own web address.
set(QUILLFOLD_LV2_URI "https://zentrope.audio/plugins/quillfold")

juce_add_plugin(Quillfold
    PRODUCT_NAME "Zentrope Quillfold"
    COMPANY_NAME "Zentrope"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE ZtRp
    PLUGIN_CODE Qx47
    FORMATS VST3 LV2 Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Instrument Synth
    LV2URI "${QUILLFOLD_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_features(Quillfold PRIVATE cxx_std_17)

target_compile_definitions(Quillfold
    PUBLIC
        ${QUILLFOLD_JUCE_CONFIG}
        # The SDK version the plug-in declares to hosts.
        kVstVersionString="VST 3.7.12"
        # VST3 carries no controllers in its event stream: a host hands the sustain pedal,
        # the mod wheel and pitch bend to a plug-in through the MIDI mapping of parameters
        # the wrapper publishes for them (not automatable). KEYS needs them.
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1
        JUCE_VST3_CAN_REPLACE_VST2=0)

target_link_libraries(Quillfold
    PRIVATE
        quillfold_core
        quillfold_warnings
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags)

# JUCE's plug-in client defines JucePlugin_LV2URI as the plug-in's name (which
# has a space, so LV2 hosts reject it) before it reads the URI that LV2URI above
# writes into JuceLV2Defines.h. Only a definition on the LV2 target itself,
# where the LV2 client is compiled, reaches the code and the generated manifest.
target_compile_definitions(Quillfold_LV2 PRIVATE JucePlugin_LV2URI="${QUILLFOLD_LV2_URI}")
