#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's palette: dark blue-black panels with one accent colour per part.
namespace Theme
{
    inline const juce::Colour text       { 0xfff5f7ff };  // bright text
    inline const juce::Colour background { 0xff080b14 };  // window background
    inline const juce::Colour textMuted  { 0xffaab4cf };  // captions, status line
    inline const juce::Colour pink       { 0xffff62b7 };  // accent, Melody
    inline const juce::Colour cyan       { 0xff39c8ff };  // accent, Chords
    inline const juce::Colour panel      { 0xff12182a };  // panel fill
    inline const juce::Colour button     { 0xff18213a };  // button fill
    inline const juce::Colour purple     { 0xffa77bff };  // accent: length slider, GENERATE ALL, tools strip
    inline const juce::Colour amber      { 0xffffbd55 };  // accent, Arp
    inline const juce::Colour green      { 0xff5ff0a4 };  // accent, Bass
    inline const juce::Colour coral      { 0xffff7a5c };  // accent, Drums

    // The piano rolls and their velocity lanes alike.
    inline const juce::Colour noteFill     { 0xffd7a5ff };  // a note, and its velocity bar
    inline const juce::Colour selectedNote { 0xffffc857 };  // a selected note and its bar, the playhead
    inline const juce::Colour gridLine     { 0xff22262d };  // beats in the roll, guides in the lane

    // The colour with its alpha channel replaced by alpha * 255, rounded and clamped, its RGB kept.
    inline juce::Colour withAlpha (juce::Colour colour, float alpha)
    {
        return colour.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f)));
    }
}
