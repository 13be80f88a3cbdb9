#include "processor/HostParameters.h"

#include "preview/PreviewPlayer.h"

namespace
{
    // The version hint of every parameter: the version that brought it.
    constexpr int firstVersion = 1;

    constexpr int ticksPerSecond = 30;

    // The volumes' IDs, by part: never to change.
    constexpr std::array<const char*, numParts> volumeIds { "chordsVolume", "melodyVolume", "bassVolume", "arpVolume", "drumsVolume" };

    juce::String percentText (int percent) { return juce::String (percent) + " %"; }

    // A part's volume, 0..100 % in whole percents. JUCE 7.0.5's AudioParameterFloat reports
    // the framework's default number of steps whatever its interval, so this one tells its
    // 101 steps itself.
    class VolumeParameter final : public juce::AudioParameterFloat
    {
    public:
        explicit VolumeParameter (Part part)
            : juce::AudioParameterFloat (juce::ParameterID { volumeIds[(size_t) partIndex (part)], firstVersion },
                                         juce::String (partInfo (part).name) + " Volume",
                                         juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 100.0f,
                                         juce::AudioParameterFloatAttributes()
                                             .withLabel ("%")
                                             .withStringFromValueFunction ([] (float percent, int) { return percentText (juce::roundToInt (percent)); })
                                             .withValueFromStringFunction ([] (const juce::String& text) { return text.getFloatValue(); }))
        {
        }

        int getNumSteps() const override { return juce::RangedAudioParameter::getNumSteps(); }
    };

    std::unique_ptr<juce::AudioParameterInt> percentParameter (const char* id, const char* name, int maximum)
    {
        return std::make_unique<juce::AudioParameterInt> (
            juce::ParameterID { id, firstVersion }, name, 0, maximum, 0,
            juce::AudioParameterIntAttributes()
                .withLabel ("%")
                .withStringFromValueFunction ([] (int percent, int) { return percentText (percent); })
                .withValueFromStringFunction ([] (const juce::String& text) { return text.getIntValue(); }));
    }

    // The strum's direction, a choice of three. JUCE 7.0.5's LV2 wrapper writes the scale
    // points of a discrete parameter at their normalised values (0, 0.5, 1) into a range of
    // 0..2, where an LV2 host's "Down" would set Up and its "Alternating" Down; so in LV2
    // the choice is published as a number from 0 to 2 (0 Up, 1 Down, 2 Alternating), without
    // the wrong scale points. Every other format lists its three steps.
    class DirectionParameter final : public juce::AudioParameterChoice
    {
    public:
        explicit DirectionParameter (bool listsSteps)
            : juce::AudioParameterChoice (juce::ParameterID { "strumDirection", firstVersion }, "Strum Direction", names(), 0),
              discrete (listsSteps)
        {
        }

        bool isDiscrete() const override { return discrete; }

    private:
        static juce::StringArray names()
        {
            juce::StringArray directions;
            for (std::int32_t direction = 0; direction < strumDirectionCount; ++direction)
                directions.add (strumDirectionName (strumDirectionFrom (direction)));
            return directions;
        }

        const bool discrete;
    };

    // Adds a parameter to the processor, which owns it from then on.
    template <typename Parameter>
    Parameter* add (juce::AudioProcessor& processor, std::unique_ptr<Parameter> parameter)
    {
        auto* added = parameter.get();
        processor.addParameter (parameter.release());
        return added;
    }
}

//==============================================================================
AutomatedFeel AutomatedFeel::of (const MusicalState& state) noexcept
{
    return { state.swing, state.feel.strum, state.feel.strumDirection, state.feel.humanizeTiming, state.feel.humanizeVelocity };
}

Feel AutomatedFeel::appliedTo (Feel feel) const noexcept
{
    feel.strum = strum;
    feel.strumDirection = strumDirection;
    feel.humanizeTiming = humanizeTiming;
    feel.humanizeVelocity = humanizeVelocity;
    return feel;
}

bool AutomatedFeel::operator== (const AutomatedFeel& other) const noexcept
{
    return swing == other.swing && strum == other.strum && strumDirection == other.strumDirection
        && humanizeTiming == other.humanizeTiming && humanizeVelocity == other.humanizeVelocity;
}

//==============================================================================
HostParameters::HostParameters (juce::AudioProcessor& processor)
{
    // The order is the host's parameter index: never to change.
    for (const auto part : allParts)
        volumes[(size_t) partIndex (part)] = add (processor, std::make_unique<VolumeParameter> (part));

    swing = add (processor, percentParameter ("swing", "Swing", maxSwing));
    strum = add (processor, percentParameter ("strum", "Strum", Feel::maxAmount));
    strumDirection = add (processor, std::make_unique<DirectionParameter> (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2));
    humanizeTiming = add (processor, percentParameter ("humanizeTiming", "Humanize Timing", Feel::maxAmount));
    humanizeVelocity = add (processor, percentParameter ("humanizeVelocity", "Humanize Velocity", Feel::maxAmount));
    keys = add (processor, std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "keys", firstVersion }, "Keys", false));

    for (auto& known : knownVolumes)
        known = 1.0f;
    knownFeel = parameterFeel();

    for (int i = 0; i < hostParameterCount; ++i)
        parameter (static_cast<HostParameter> (i)).addListener (this);

    // The host's changes from other threads reach the message thread by this tick.
    learnMessageThread();
    startTimerHz (ticksPerSecond);
}

HostParameters::~HostParameters()
{
    stopTimer();

    for (int i = 0; i < hostParameterCount; ++i)
        parameter (static_cast<HostParameter> (i)).removeListener (this);
}

// Within 0..1 whatever a host sent (a NaN gives 0).
float HostParameters::volume (Part part) const noexcept
{
    return PreviewPlayer::limitVolume (volumes[(size_t) partIndex (part)]->get() / 100.0f);
}

void HostParameters::setVolume (Part part, float value)
{
    const auto index = (size_t) partIndex (part);
    auto& volumeParameter = *volumes[index];
    const auto percent = volumeParameter.getNormalisableRange().snapToLegalValue (100.0f * PreviewPlayer::limitVolume (value));

    if (volumeParameter.get() != percent)
    {
        const juce::ScopedValueSetter<bool> fromSession (settingForSession, true);
        volumeParameter.setValueNotifyingHost (volumeParameter.convertTo0to1 (percent));
    }
}

std::array<float, numParts> HostParameters::takeVolumes()
{
    for (const auto part : allParts)
        knownVolumes[(size_t) partIndex (part)] = volume (part);
    return knownVolumes;
}

bool HostParameters::keysOn() const noexcept
{
    return keys->get();
}

void HostParameters::setKeys (bool shouldPlay)
{
    knownKeys = shouldPlay;
    if (keys->get() != shouldPlay)
    {
        const juce::ScopedValueSetter<bool> fromSession (settingForSession, true);
        *keys = shouldPlay;   // notifies the host
    }
}

// Each parameter is set only when the state's value differs from the agreed one, so that a
// host's change that is not yet taken is kept unless the state has changed that very value.
void HostParameters::showFeel (const AutomatedFeel& values)
{
    const juce::ScopedValueSetter<bool> fromSession (settingForSession, true);

    const auto show = [] (juce::AudioParameterInt& shown, std::int32_t& known, std::int32_t value)
    {
        if (value != known)
        {
            known = value;
            shown = value;   // notifies the host when the parameter's value changes
        }
    };

    show (*swing, knownFeel.swing, values.swing);
    show (*strum, knownFeel.strum, values.strum);
    show (*humanizeTiming, knownFeel.humanizeTiming, values.humanizeTiming);
    show (*humanizeVelocity, knownFeel.humanizeVelocity, values.humanizeVelocity);

    if (values.strumDirection != knownFeel.strumDirection)
    {
        knownFeel.strumDirection = values.strumDirection;
        *strumDirection = static_cast<int> (values.strumDirection);
    }
}

HostParameters::HostChanges HostParameters::takeHostChanges()
{
    HostChanges changes;

    for (const auto part : allParts)
        changes.volumes = changes.volumes || volume (part) != knownVolumes[(size_t) partIndex (part)];

    if (keysOn() != knownKeys)
    {
        knownKeys = keysOn();
        changes.keys = true;
    }

    const auto feel = parameterFeel();
    if (feel != knownFeel)
    {
        knownFeel = feel;
        changes.feel = feel;
    }

    return changes;
}

void HostParameters::beginGesture (HostParameter which) { parameter (which).beginChangeGesture(); }
void HostParameters::endGesture (HostParameter which)   { parameter (which).endChangeGesture(); }

// Any thread, the audio thread included, inside the framework's notification: only on the
// message thread does a change act at once; from elsewhere the next tick takes it. Neither
// locks nor allocates on another thread.
void HostParameters::parameterValueChanged (int, float)
{
    if (juce::Thread::getCurrentThreadId() == messageThread.load() && ! settingForSession && onHostChange != nullptr)
        onHostChange();
}

void HostParameters::timerCallback()
{
    if (messageThread.load() == nullptr)
        learnMessageThread();

    if (onHostChange != nullptr)
        onHostChange();
}

void HostParameters::learnMessageThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThread.store (juce::Thread::getCurrentThreadId());
}

// Within the state's ranges whatever a host sent.
AutomatedFeel HostParameters::parameterFeel() const noexcept
{
    return { clampSwing (swing->get()), Feel::clampAmount (strum->get()), strumDirectionFrom (strumDirection->getIndex()),
             Feel::clampAmount (humanizeTiming->get()), Feel::clampAmount (humanizeVelocity->get()) };
}

juce::RangedAudioParameter& HostParameters::parameter (HostParameter which) const noexcept
{
    switch (which)
    {
        case HostParameter::chordsVolume:
        case HostParameter::melodyVolume:
        case HostParameter::bassVolume:
        case HostParameter::arpVolume:
        case HostParameter::drumsVolume:      return *volumes[(size_t) static_cast<int> (which)];
        case HostParameter::swing:            return *swing;
        case HostParameter::strum:            return *strum;
        case HostParameter::strumDirection:   return *strumDirection;
        case HostParameter::humanizeTiming:   return *humanizeTiming;
        case HostParameter::humanizeVelocity: return *humanizeVelocity;
        case HostParameter::keys:             return *keys;
    }
    return *swing;
}
