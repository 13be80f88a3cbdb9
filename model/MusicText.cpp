/*
 * Turns pitches and sixteenth-step counts into short texts, using whole-number arithmetic
 * throughout.
 */
#include "model/MusicText.h"

namespace quillfold
{
    const juce::StringArray& pitchClassNames()
    {
        static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        return names;
    }

    juce::String pitchClassName (std::int32_t pitch)
    {
        // pitchClassOf folds negative pitches too, so the index stays within 0..11.
        return pitchClassNames()[pitchClassOf (pitch)];
    }

    juce::String barPosition (std::int32_t step)
    {
        const auto bar = step / MusicalState::stepsPerBar + 1;
        const auto beat = (step % MusicalState::stepsPerBar) / 4 + 1;
        const auto sixteenth = step % 4 + 1;

        juce::String text (bar);
        // A beat of 1 is still written when a sixteenth follows it: step 18 gives "2.1.3", step 40
        // just "3.3".
        if (beat != 1 || sixteenth != 1)
            text << "." << beat;
        if (sixteenth != 1)
            text << "." << sixteenth;
        return text;
    }

    juce::String lengthText (std::int32_t steps)
    {
        const auto plural = [] (int n, const char* unit) { return juce::String (n) + " " + unit + (n == 1 ? "" : "s"); };

        // The largest unit that divides evenly wins: 24 steps read "6 beats", and 0 reads "0
        // bars".
        if (steps % MusicalState::stepsPerBar == 0)
            return plural (steps / MusicalState::stepsPerBar, "bar");
        if (steps % 4 == 0)
            return plural (steps / 4, "beat");
        return plural (steps, "step");
    }
}
