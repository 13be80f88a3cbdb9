#pragma once

#include "model/KeyChordMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>

// The keyboard strip under the chords roll while KEYS is on: the chord keys 48 to 71 as a
// small keyboard, each white key named after the chord it plays (a black key's colour chord
// in its tooltip), the keys held lit, and, at either end, where the bass keys (below 48) and
// the melody keys (72 up) begin. It shows what it is given and takes no input.
//
// Message thread only, as every component.
class KeyboardStripComponent final : public juce::Component,
                                     public juce::SettableTooltipClient
{
public:
    KeyboardStripComponent();

    // The chords of the keys, from the map the processor plays.
    void setChordNames (const std::array<juce::String, keyChords::chordKeyCount>& names);
    // The keys that are down (or held by the pedal).
    void setHeldKeys (const std::bitset<128>& held);

    const juce::String& getChordName (std::int32_t note) const;
    bool isLit (std::int32_t note) const noexcept { return note >= 0 && note < 128 && held[(std::size_t) note]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The area of a chord key (48..71) within the strip.
    juce::Rectangle<float> keyArea (std::int32_t note) const;

private:
    juce::Rectangle<float> chordKeysArea() const;
    void refreshTooltip();

    std::array<juce::String, keyChords::chordKeyCount> names;
    std::bitset<128> held;
};
