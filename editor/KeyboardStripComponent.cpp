/*
 * Draws two octaves of chord keys between a bass and a melody zone, and tells which chord key lies
 * under a point. setChordNames() and setHeldKeys() replace the state and repaint only on a change.
 * The latter also stamps each chord key that goes down with a growing number, from which
 * latestChordKey() finds the newest. Painting and hit testing both take their geometry from
 * keyArea(), so the key drawn is the key found.
 */
#include "editor/KeyboardStripComponent.h"

#include "editor/Theme.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
    // Two octaves of seven. keyArea() divides the width by this, so it has to match the range from
    // lowestChordKey to highestChordKey.
    constexpr int whiteKeys = 14;
    constexpr float zoneShare = 0.07f;   // each end's share of the width, for the bass and melody zones
    constexpr float blackKeyWidth = 0.6f, blackKeyHeight = 0.5f;
}

KeyboardStripComponent::KeyboardStripComponent()
{
    refreshTooltip();
}

void KeyboardStripComponent::setChordNames (const std::array<juce::String, keyChords::chordKeyCount>& newNames)
{
    if (newNames == names)
        return;
    // Stored first, because refreshTooltip() reads the names back through getChordName().
    names = newNames;
    refreshTooltip();
    repaint();
}

void KeyboardStripComponent::setHeldKeys (const std::bitset<128>& newHeld)
{
    if (newHeld == held)
        return;

    // Has to run before held is replaced, as it compares old with new. A key held throughout keeps
    // its old stamp. If 48 and 52 arrive together as the first keys, they get 1 and 2, so the
    // higher one counts as later.
    for (std::int32_t note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
        if (newHeld[(std::size_t) note] && ! held[(std::size_t) note])
            cameDown[(std::size_t) (note - keyChords::lowestChordKey)] = ++arrivals;

    held = newHeld;
    repaint();
}

std::int32_t KeyboardStripComponent::latestChordKey() const noexcept
{
    std::int32_t latest = -1;
    std::uint64_t latestArrival = 0;
    for (std::int32_t note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
    {
        const auto arrival = cameDown[(std::size_t) (note - keyChords::lowestChordKey)];
        // Stamps stay after a release, so the held test is needed: when the newest key goes up,
        // the newest of those still down is returned. Stamps start at 1, so a held chord key beats
        // the initial 0.
        if (held[(std::size_t) note] && arrival > latestArrival)
        {
            latest = note;
            latestArrival = arrival;
        }
    }
    return latest;
}

const juce::String& KeyboardStripComponent::getChordName (std::int32_t note) const
{
    // Static, so that a reference can be returned for a note outside the chord keys.
    static const juce::String none;
    return keyChords::isChordKey (note) ? names[(std::size_t) (note - keyChords::lowestChordKey)] : none;
}

void KeyboardStripComponent::refreshTooltip()
{
    juce::String text ("KEYS: the white keys from C3 (48) to B4 (71) play the chords named on them, "
                       "a black key the chord below it in its first colour");
    juce::StringArray blacks;
    // Black keys are listed here because paint() writes names on the white keys only.
    for (std::int32_t note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
        if (! keyChords::isWhiteKey (note) && getChordName (note).isNotEmpty())
            blacks.add (juce::MidiMessage::getMidiNoteName (note, true, true, 3) + " " + getChordName (note));
    if (! blacks.isEmpty())
        text << " (" << blacks.joinIntoString (", ") << ")";
    text << "; below C3 a key plays a bass note, from C5 (72) a melody note";
    setTooltip (text);
}

juce::Rectangle<float> KeyboardStripComponent::chordKeysArea() const
{
    auto area = getLocalBounds().toFloat();
    const auto zone = area.getWidth() * zoneShare;
    // At a width of 1000, 70 goes from each end and 860 stays for the keys, about 61 for each
    // white one.
    return area.reduced (zone, 0.0f);
}

juce::Rectangle<float> KeyboardStripComponent::keyArea (std::int32_t note) const
{
    const auto area = chordKeysArea();
    const auto width = area.getWidth() / whiteKeys;
    const auto white = keyChords::whiteKeyIndex (note);
    const auto left = area.getX() + width * (float) white;

    if (keyChords::isWhiteKey (note))
        return { left, area.getY(), width, area.getHeight() };

    // A black key is centred on the right edge of the white key whose index it was given: with
    // white keys 50 wide it is 30 wide, 15 on each side of that edge.
    const auto blackWidth = width * blackKeyWidth;
    return { left + width - blackWidth / 2.0f, area.getY(), blackWidth, area.getHeight() * blackKeyHeight };
}

std::int32_t KeyboardStripComponent::chordKeyAt (juce::Point<float> position) const
{
    // Black keys are tried first, because they overlap the upper half of the white ones, which
    // would otherwise answer for them.
    for (const bool white : { false, true })
        for (std::int32_t note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
            if (keyChords::isWhiteKey (note) == white && keyArea (note).contains (position))
                return note;
    return -1;
}

juce::String KeyboardStripComponent::getTooltip()
{
    const auto note = chordKeyAt (getMouseXYRelative().toFloat());
    // The base class is named explicitly, since a plain getTooltip() would call this override
    // again without end.
    const auto& own = SettableTooltipClient::getTooltip();
    if (note < 0)
        return own;

    const auto& name = getChordName (note);
    return juce::MidiMessage::getMidiNoteName (note, true, true, 3) + " (" + juce::String (note) + "): "
         + (name.isNotEmpty() ? name : juce::String ("no chord")) + "\n" + own;
}

void KeyboardStripComponent::resized()
{
    repaint();
}

void KeyboardStripComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Theme::panel);
    g.fillRect (bounds);

    // The ends: the bass keys below, the melody keys above.
    const auto zone = bounds.getWidth() * zoneShare;
    // Follows the height within limits: a strip 20 high gives 9, one 30 high would give 13.5 and
    // gets 11.
    const auto fontHeight = juce::jlimit (7.0f, 11.0f, bounds.getHeight() * 0.45f);
    g.setFont (juce::Font (fontHeight));
    g.setColour (Theme::withAlpha (Theme::green, 0.35f));
    g.fillRect (bounds.withWidth (zone));
    g.setColour (Theme::withAlpha (Theme::pink, 0.35f));
    g.fillRect (bounds.withLeft (bounds.getRight() - zone));
    g.setColour (Theme::text);
    g.drawFittedText ("Bass", bounds.withWidth (zone).toNearestInt(), juce::Justification::centred, 1, 0.6f);
    g.drawFittedText ("Melody", bounds.withLeft (bounds.getRight() - zone).toNearestInt(), juce::Justification::centred, 1, 0.6f);

    // White keys go first and the black ones in a second pass, which paints over them.
    for (std::int32_t note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
    {
        if (! keyChords::isWhiteKey (note))
            continue;
        const auto key = keyArea (note);
        g.setColour (isLit (note) ? Theme::cyan : Theme::withAlpha (Theme::text, 0.85f));
        g.fillRect (key.reduced (0.5f, 0.0f));
        g.setColour (Theme::background);
        // The name stays below the part the black keys cover, and may be squeezed to half its
        // width before it is cut.
        g.drawFittedText (getChordName (note), key.reduced (1.0f, 1.0f).withTrimmedTop (key.getHeight() * blackKeyHeight).toNearestInt(),
                          juce::Justification::centred, 1, 0.5f);
    }

    for (std::int32_t note = keyChords::lowestChordKey; note <= keyChords::highestChordKey; ++note)
    {
        if (keyChords::isWhiteKey (note))
            continue;
        g.setColour (isLit (note) ? Theme::cyan : Theme::background);
        g.fillRect (keyArea (note));
    }

    // The bass and melody keys held, as a light at their end.
    bool bassHeld = false, melodyHeld = false;
    // Runs over the whole MIDI range, because bass and melody keys lie outside the chord keys
    // drawn above.
    for (std::int32_t note = 0; note < 128; ++note)
    {
        bassHeld = bassHeld || (held[(std::size_t) note] && keyChords::isBassKey (note));
        melodyHeld = melodyHeld || (held[(std::size_t) note] && keyChords::isMelodyKey (note));
    }
    g.setColour (Theme::selectedNote);
    if (bassHeld)
        g.fillRect (bounds.withWidth (zone).withTrimmedTop (bounds.getHeight() - 2.0f));
    if (melodyHeld)
        g.fillRect (bounds.withLeft (bounds.getRight() - zone).withTrimmedTop (bounds.getHeight() - 2.0f));
}
