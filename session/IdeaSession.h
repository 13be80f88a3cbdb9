#pragma once

#include "model/MusicalState.h"
#include "session/StateHistory.h"
#include "generation/SelectionRegenerator.h"

// The current idea: the musical state, the one random source every generator
// draws from, and the history of generated states. It knows nothing about the
// preview; the processor resumes a running preview after each command that
// changes the parts. Message thread only.
class IdeaSession
{
public:
    // Starts from the given settings and parts; the random source is seeded randomly.
    explicit IdeaSession (MusicalState initialState = {});
    IdeaSession (MusicalState initialState, juce::int64 seed);

    const MusicalState& getState() const noexcept { return state; }

    // Settings are clamped (key 24..108, bars 2..32) and take effect at the next generation.
    static std::int32_t limitKey (int key) noexcept;
    static std::int32_t limitBars (int bars) noexcept;
    void setKey (int key);
    void setMinor (bool isMinor);
    void setBars (int bars);
    void setStyle (const juce::String& style);

    // Each generator replaces its own part only.
    void generateChords();
    void generateMelody();
    void generateBass();
    void generateArp();

    // Chords, bass, arpeggio, melody (this order fixes which random numbers each part
    // receives), stored as "Generate All".
    void generateAll();

    // One part (chords first when there are none), stored as "Generate Current".
    void generateCurrent (TrackKind kind);

    // Re-rolls the selected items of one part in the context of the chords, stored as
    // "Regenerate Selection" when anything changed.
    RegeneratedSelection regenerateSelection (TrackKind part, const std::vector<int>& selected);

    // Builds the first idea of a new instance and leaves the single entry "Initial hook".
    void generateInitialHook();

    void storeHistory (const juce::String& label);

    // Makes a saved idea current: its state, and its history with the position in it.
    // The random source goes on as it was.
    void restoreSaved (MusicalState savedState, std::vector<HistoryEntry> savedHistory, int historyIndex);

    // These return whether the state changed.
    bool restoreHistory (int index);
    bool previousState();
    bool nextState();

    const StateHistory& getHistory() const noexcept { return history; }

private:
    // Makes a state from the history current; false for none.
    bool adopt (const MusicalState* restored);

    MusicalState state;
    juce::Random random;
    StateHistory history;
};
