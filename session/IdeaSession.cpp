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

void IdeaSession::setKey (int key)                        { state.key = MusicalState::clampKey (key); }
void IdeaSession::setMinor (bool isMinor)                 { ::setMinor (state, isMinor); }
void IdeaSession::setMode (Mode mode)                     { ::setMode (state, mode); }
void IdeaSession::setSwing (int percent)                  { state.swing = clampSwing (percent); }

void IdeaSession::setPartDensity (TrackKind part, PartDensity density)
{
    if (const auto chosen = partOf (part))
        if (auto* setting = densityFor (state, *chosen))
            *setting = density;
}
void IdeaSession::setBars (int bars)                      { state.bars = MusicalState::clampBars (bars); }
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

void IdeaSession::setPartLocked (TrackKind part, bool shouldLock)
{
    if (const auto chosen = partOf (part))
        setLocked (state, *chosen, shouldLock);
}

bool IdeaSession::isPartLocked (TrackKind part) const
{
    const auto chosen = partOf (part);
    return chosen.has_value() && isLocked (state, *chosen);
}

void IdeaSession::importPart (const ImportedPart& imported)
{
    state = withImportedPart (state, imported);
    setLocked (state, imported.part, true);
    storeHistory (juce::String ("Import ") + partInfo (imported.part).name);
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
    const auto chosenPart = partOf (part);
    if (! chosenPart.has_value())
        return {};

    auto result = ::regenerateSelection (state, random, *chosenPart, selected);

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
