#pragma once

#include "model/MusicalState.h"
#include "model/Parts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

// The plug-in's host parameters: what a host automates and shows in its own controls, in
// this order (the host's parameter index), each percentage in whole percents:
//
//   "Chords Volume" ... "Drums Volume"        0..100 %, default 100 %: each part's preview volume
//   "Swing"                                   0..75 %, default 0 %
//   "Strum"                                   0..100 % of a sixteenth, default 0 %
//   "Strum Direction"                         Up, Down or Alternating, default Up
//   "Humanize Timing", "Humanize Velocity"    0..100 %, default 0 %
//   "Keys"                                    Off or On, default Off: KEYS, the keyboard plays the idea
//
// Their IDs (with version hint 1) never change, so that hosts keep their automation.
enum class HostParameter : int
{
    chordsVolume, melodyVolume, bassVolume, arpVolume, drumsVolume,
    swing, strum, strumDirection, humanizeTiming, humanizeVelocity,
    keys
};

inline constexpr int hostParameterCount = 11;

constexpr HostParameter volumeParameterOf (Part part) noexcept
{
    return static_cast<HostParameter> (partIndex (part));
}

// The swing and the four settings of the feel that are host parameters, as the state holds them.
struct AutomatedFeel
{
    std::int32_t swing = 0;
    std::int32_t strum = 0;
    StrumDirection strumDirection = StrumDirection::Up;
    std::int32_t humanizeTiming = 0;
    std::int32_t humanizeVelocity = 0;

    static AutomatedFeel of (const MusicalState& state) noexcept;

    // The feel with these four settings (the parts it humanizes stay as they are).
    Feel appliedTo (Feel feel) const noexcept;

    bool operator== (const AutomatedFeel& other) const noexcept;
    bool operator!= (const AutomatedFeel& other) const noexcept { return ! (*this == other); }
};

// The parameters, made and added to the processor (which owns them), and who holds each value.
//
// The volumes and KEYS live in their parameters only: the preview takes them from there at the
// start of every block, on the audio thread (volume() is one atomic load), and the saved
// idea takes them from there. The swing and the feel live in the session's state, on the
// message thread, and their parameters show them to the host: showFeel sends the state's
// values to the host, and what a host sets, from any thread, goes back to the state on the
// message thread through onHostChange and takeHostChanges. Both ways compare with the
// values the two sides last agreed on, so that a value sent to the host never comes back as
// a change of the host's, and of two changes the later wins.
//
// A host may set a parameter from any thread; the audio thread only ever reads them here.
// Everything else is for the message thread.
class HostParameters final : private juce::AudioProcessorParameter::Listener,
                             private juce::Timer
{
public:
    // Adds the ten parameters, at their defaults, to `processor`.
    explicit HostParameters (juce::AudioProcessor& processor);
    ~HostParameters() override;

    // Message thread: called when a host may have set a parameter: at once for a change
    // made on the message thread (once the parameters know it: from their construction
    // there, or from their first tick), otherwise at the next of 30 ticks a second.
    std::function<void()> onHostChange;

    // Any thread, the audio thread included: a part's volume, 0..1 in whole percents.
    float volume (Part part) const noexcept;

    // Sets a part's volume (kept within 0..1 as the preview keeps it, and rounded to a
    // whole percent), notifying the host of a change.
    void setVolume (Part part, float value);

    // The volumes for the saved idea, each read once: a value a host sets after this is a
    // change that takeHostChanges tells.
    std::array<float, numParts> takeVolumes();

    // Any thread, the audio thread included: whether KEYS is on.
    bool keysOn() const noexcept;

    // Turns KEYS on or off, notifying the host of a change.
    void setKeys (bool shouldPlay);

    // Shows the state's swing and feel to the host: the parameters whose values the state
    // changed since the last agreement are set, notifying the host.
    void showFeel (const AutomatedFeel& values);

    // What a host has set since the last call: whether any volume changed since the last
    // takeVolumes, and the swing and feel as the parameters now hold them when any of those
    // changed.
    struct HostChanges
    {
        bool volumes = false;
        bool keys = false;
        std::optional<AutomatedFeel> feel;
    };
    HostChanges takeHostChanges();

    // A user's gesture on a control of the window: the changes in between are one move of
    // the control for a host that records automation. Each begin needs its end.
    void beginGesture (HostParameter parameter);
    void endGesture (HostParameter parameter);

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override;

    AutomatedFeel parameterFeel() const noexcept;
    juce::RangedAudioParameter& parameter (HostParameter which) const noexcept;

    // Notes the calling thread as the message thread if it is. The listener, which the
    // audio thread calls too, compares thread IDs without a lock: JUCE 7.0.5's
    // MessageManager::isThisTheMessageThread takes one.
    void learnMessageThread();
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };

    std::array<juce::AudioParameterFloat*, numParts> volumes {};
    juce::AudioParameterInt* swing = nullptr;
    juce::AudioParameterInt* strum = nullptr;
    juce::AudioParameterChoice* strumDirection = nullptr;
    juce::AudioParameterInt* humanizeTiming = nullptr;
    juce::AudioParameterInt* humanizeVelocity = nullptr;
    juce::AudioParameterBool* keys = nullptr;

    // Message thread: the values the host and the session last agreed on (the volumes 0..1,
    // as the saved idea last took them).
    std::array<float, numParts> knownVolumes {};
    bool knownKeys = false;
    AutomatedFeel knownFeel;
    bool settingForSession = false;   // a parameter set here, not by the host

    JUCE_DECLARE_NON_COPYABLE (HostParameters)
};
