#pragma once

#include "model/MusicalState.h"

#include <juce_core/juce_core.h>

// DRAG ALL's file of an idea as written (IdeaSession::getStateAsWritten): the five parts in
// one file (writeCombinedMidiFile) or, for the whole song, the song's file
// (writeSongMidiFile of joinedSong, a marker naming each section at its first bar). The
// swing and the feel are laid over the notes as every exported file plays them. Replaces
// target; false when it cannot be written. Any thread.
bool writeCombinedIdeaFile (const MusicalState& asWritten, bool wholeSong, const juce::File& target);
