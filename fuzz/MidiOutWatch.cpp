/*
 * Replays each block's MIDI into a table of sounding notes, per part and pitch, and returns the
 * first broken promise as text. A check applies the block's events in order, then moves the clock
 * and block count on, then scans what still sounds for overdue notes. Deadlines go only on notes
 * already in the table, so they are set before the block that must end them is checked. A failing
 * check returns at once and may leave the table half updated; the driver aborts on it.
 */
#include "MidiOutWatch.h"

namespace
{
    // The part whose channel this is, or -1 for a channel no part uses.
    int partOnChannel (int channel) noexcept
    {
        for (const auto& info : partTable)
            if (info.midiChannel == channel)
                return partIndex (info.part);
        return -1;
    }

    // Indexes the table by partIndex, so its rows must stand in that order for the name to fit.
    const char* partName (size_t part) noexcept { return partTable[part].toolName; }

    // The bound of a note a key started: none but the key's own end.
    constexpr std::int32_t heldAsLongAsItLikes = 1 << 28;
}

juce::String MidiOutWatch::check (const juce::MidiBuffer& midi, const Block& block)
{
    const auto endOfBlock = clock + block.steps;

    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        const int part = partOnChannel (m.getChannel());
        // Skips channels outside the table, such as 16 with the host's own notes, before -1 could
        // be cast to an index.
        if (part < 0)
            continue;

        auto& onChannel = sounding[(size_t) part];
        const auto where = juce::String (" (") + partName ((size_t) part) + ", note " + juce::String (m.getNoteNumber()) + ")";

        // JUCE treats a note-on of velocity 0 as a note-off, so such a message takes the branch
        // below.
        if (m.isNoteOn())
        {
            if (block.bypassed)
                return "a note started in a bypassed block" + where;
            if (block.midiOutSilenced)
                return "a note sent while MIDI out is off" + where;
            if (block.partSilent[(size_t) part])
                return "a note sent by a part at volume 0, velocity " + juce::String (m.getVelocity()) + where;

            auto& pitch = onChannel[(size_t) m.getNoteNumber()];
            const auto longest = block.heldByKeys[(size_t) part] ? heldAsLongAsItLikes : block.longestNote[(size_t) part];
            // With 10 notes stacked, the first 8 have slots and the other 2 exist only in the
            // count.
            if (pitch.count < maxStacked)
                pitch.notes[(size_t) pitch.count] = { endOfBlock, longest, -1, nullptr };
            ++pitch.count;
        }
        else if (m.isNoteOff())
        {
            auto& pitch = onChannel[(size_t) m.getNoteNumber()];
            if (pitch.count <= 0)
                return "a note-off without its note-on" + where;

            // The oldest note of the pitch ends; a note only counted takes the freed place
            // as if it had just started, which can only make the bound looser.
            for (int i = 1; i < maxStacked; ++i)
                pitch.notes[(size_t) i - 1] = pitch.notes[(size_t) i];
            // Tested before the decrement: a count of 9 leaves 8 notes, so the last slot must be
            // filled again.
            if (pitch.count > maxStacked)
                pitch.notes[maxStacked - 1] = { endOfBlock, block.heldByKeys[(size_t) part] ? heldAsLongAsItLikes
                                                                                           : block.longestNote[(size_t) part], -1, nullptr };
            --pitch.count;
        }
        else if (m.isAllNotesOff())
        {
            for (const auto& pitch : onChannel)
                if (pitch.count != 0)
                    return "All Notes Off before the notes' own note-offs" + where;
        }
    }

    clock = endOfBlock;
    // The number before the increment is the one mustEndByNextBlock stored as the deadline for
    // this block.
    const auto thisBlock = blocks++;

    for (size_t part = 0; part < sounding.size(); ++part)
    {
        for (size_t number = 0; number < 128; ++number)
        {
            const auto& pitch = sounding[part][number];
            if (pitch.count == 0)
                continue;

            const auto where = juce::String (" (") + partName (part) + ", note " + juce::String ((int) number) + ")";
            if (block.bypassed)
                return "a note still sounds after a bypassed block" + where;

            for (int i = 0; i < juce::jmin (pitch.count, maxStacked); ++i)
            {
                const auto& note = pitch.notes[(size_t) i];
                if (note.endByBlock >= 0 && note.endByBlock <= thisBlock)
                    return juce::String ("a note still sounds a block after ") + note.reason + where;

                // The block in which the note was due, plus this one, plus a step of swing
                // and one of rounding.
                const auto heldFor = clock - note.startedAt - block.steps;
                // With blocks of 4 steps and a longest note of 8, heldFor is -4 in the note's own
                // block, then 0, 4, 8 and 12; only 12 exceeds the limit of 10.
                if (heldFor > note.longest + 2.0)
                    return "a note sounds for at least " + juce::String (heldFor, 1) + " steps; the part's longest note lasts "
                           + juce::String (note.longest) + where;
            }
        }
    }

    return {};
}

// A deadline already set keeps its block and reason, so repeated calls cannot postpone it.
void MidiOutWatch::mustEndByNextBlock (const char* reason)
{
    for (auto& onChannel : sounding)
        for (auto& pitch : onChannel)
            for (int i = 0; i < juce::jmin (pitch.count, maxStacked); ++i)
                if (pitch.notes[(size_t) i].endByBlock < 0)
                    pitch.notes[(size_t) i] = { pitch.notes[(size_t) i].startedAt, pitch.notes[(size_t) i].longest, blocks, reason };
}

// Reads the counts, so notes stacked beyond maxStacked are included.
bool MidiOutWatch::anySounding() const noexcept
{
    for (const auto& onChannel : sounding)
        for (const auto& pitch : onChannel)
            if (pitch.count != 0)
                return true;
    return false;
}
