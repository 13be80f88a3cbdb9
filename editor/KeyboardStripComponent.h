#pragma once

#include "model/KeyChordMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>

// The keyboard strip under the chords roll while KEYS is on: the chord keys 48 to 71 as a
// small keyboard, each white key named after the chord it plays (a black key's colour chord
// in its tooltip), the keys held lit, and, at either end, where the bass keys (below 48) and
// the melody keys (72 up) begin. It shows what it is given; the mouse only points at a
// key for its tooltip, which names the key and its chord in full (a name too long for its
// key is cut short on it).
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
    // The held chord key (48..71) that came down last, as the strip was told: of keys that
    // came down between the same two setHeldKeys, the highest; -1 while none is held.
    std::int32_t latestChordKey() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The area of a chord key (48..71) within the strip.
    juce::Rectangle<float> keyArea (std::int32_t note) const;
    // The chord key at a point of the strip (a black key over the white ones); -1 off the chord keys.
    std::int32_t chordKeyAt (juce::Point<float> position) const;

    // Over a chord key, its name and its chord's, before the strip's own tooltip.
    juce::String getTooltip() override;

private:
    juce::Rectangle<float> chordKeysArea() const;
    void refreshTooltip();

    std::array<juce::String, keyChords::chordKeyCount> names;
    std::bitset<128> held;
    std::array<std::uint64_t, keyChords::chordKeyCount> cameDown {};   // when each chord key was last seen coming down
    std::uint64_t arrivals = 0;
};
