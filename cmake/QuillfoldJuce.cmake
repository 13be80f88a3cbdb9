# How the project uses JUCE.
#
# The engine libraries (quillfold_core and the folders it gathers) are compiled
# against the JUCE headers only.
# Whoever links an executable supplies the compiled JUCE modules once:
#  - the plug-in compiles its own full set through juce_add_plugin;
#  - command-line tools, unit tests and benchmarks link quillfold_juce_base,
#    a static library holding juce_core, juce_audio_basics, juce_audio_formats,
#    and juce_data_structures (with the juce_events it needs) for the saved idea's
#    ValueTree.
# This keeps each JUCE configuration compiled exactly once per build.

# Configuration shared by every JUCE build in the project. Debian's JUCE links
# no bundled codecs, and the plug-in needs no network or web view.
set(QUILLFOLD_JUCE_CONFIG
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

get_target_property(QUILLFOLD_JUCE_MODULE_INCLUDES juce_core INTERFACE_INCLUDE_DIRECTORIES)

# Headers and definitions of the JUCE modules the engine library uses.
add_library(quillfold_juce_headers INTERFACE)
target_include_directories(quillfold_juce_headers SYSTEM INTERFACE ${QUILLFOLD_JUCE_MODULE_INCLUDES})
target_compile_definitions(quillfold_juce_headers INTERFACE
    ${QUILLFOLD_JUCE_CONFIG}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_formats=1
    $<IF:$<CONFIG:DEBUG>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)

# Compiled JUCE modules for everything that is not the plug-in.
add_library(quillfold_juce_base STATIC)
target_link_libraries(quillfold_juce_base
    PRIVATE juce::juce_core juce::juce_audio_basics juce::juce_audio_formats juce::juce_data_structures
    PUBLIC quillfold_juce_headers juce::juce_recommended_config_flags)
target_compile_definitions(quillfold_juce_base PRIVATE ${QUILLFOLD_JUCE_CONFIG})
