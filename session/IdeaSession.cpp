#include "session/IdeaSession.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/IdeaGenerator.h"
#include "generation/MelodyGenerator.h"

IdeaSession::IdeaSession (MusicalState initialState)
    : state (std::move (initialState))
{
    random.setSeedRandomly();
}

IdeaSession::IdeaSession (MusicalState initialState, juce::int64 seed)
    : state (std::move (initialState)), random (seed)
{
}

std::int32_t IdeaSession::limitKey (int key) noexcept       { return juce::jlimit (24, 108, key); }
std::int32_t IdeaSession::limitBars (int bars) noexcept     { return juce::jlimit (2, 32, bars); }

void IdeaSession::setKey (int key)                        { state.key = limitKey (key); }
void IdeaSession::setMinor (bool isMinor)                 { state.isMinor = isMinor; }
void IdeaSession::setBars (int bars)                      { state.bars = limitBars (bars); }
void IdeaSession::setStyle (const juce::String& style)    { state.style = style; }

void IdeaSession::generateChords()  { ::generateChords (state, random); }
void IdeaSession::generateMelody()  { ::generateMelody (state, random); }
void IdeaSession::generateBass()    { ::generateBass (state, random); }
void IdeaSession::generateArp()     { ::generateArp (state, random); }

void IdeaSession::generateAll()
{
    generateAllParts (state, random);
    storeHistory ("Generate All");
}

void IdeaSession::generateCurrent (TrackKind kind)
{
    // The other parts follow the chords, so there must be some.
    if (state.chords.empty())
        generateChords();

    switch (kind)
    {
        case TrackKind::Chords: generateChords(); break;
        case TrackKind::Melody: generateMelody(); break;
        case TrackKind::Bass:   generateBass();   break;
        case TrackKind::Arp:    generateArp();    break;
        case TrackKind::All:
        default: break;
    }

    storeHistory ("Generate Current");
}

RegeneratedSelection IdeaSession::regenerateSelection (TrackKind part, const std::vector<int>& selected)
{
    auto result = ::regenerateSelection (state, random, part, selected);

    if (result.count > 0)
        storeHistory ("Regenerate Selection");

    return result;
}

void IdeaSession::generateInitialHook()
{
    generateAll();
    history.clear();
    storeHistory ("Initial hook");
}

void IdeaSession::storeHistory (const juce::String& label)
{
    history.store (state, label);
}

void IdeaSession::restoreSaved (MusicalState savedState, std::vector<HistoryEntry> savedHistory, int historyIndex)
{
    state = std::move (savedState);
    history.replace (std::move (savedHistory), historyIndex);
}

bool IdeaSession::restoreHistory (int index)  { return adopt (history.restore (index)); }
bool IdeaSession::previousState()            { return adopt (history.previous()); }
bool IdeaSession::nextState()                { return adopt (history.next()); }

bool IdeaSession::adopt (const MusicalState* restored)
{
    if (restored == nullptr)
        return false;

    state = *restored;
    return true;
}
