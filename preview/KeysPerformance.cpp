#include "preview/KeysPerformance.h"

#include "feel/IdeaFeel.h"
#include "preview/KeyChordPlayer.h"

#include <cmath>

namespace
{
    // Blocks of a 32nd note, about as long as a host's longest: a block plays at most
    // KeyChordPlayer::mostNoteOnsPerBlock note-ons, which no hand reaches in so short a time.
    constexpr int ticksPerBlock = 60;
}

juce::MidiMessageSequence performKeys (const juce::MidiMessageSequence& playedInTicks, const KeyChordMap& map)
{
    const float fullVolume[numParts] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    KeyChordPlayer player;
    PreviewNoteRouter router;
    juce::MidiMessageSequence sent;

    const auto lastTick = playedInTicks.getNumEvents() > 0
                              ? (std::int64_t) std::llround (playedInTicks.getEndTime())
                              : std::int64_t { 0 };
    int next = 0;

    // Block by block as a host would call the plug-in, each event at its tick within its block;
    // a strummed chord's last notes can fall after the last event, so play on a while.
    const auto end = lastTick + ticksPerBlock + (std::int64_t) map.strumTicks;
    for (std::int64_t blockStart = 0; blockStart <= end; blockStart += ticksPerBlock)
    {
        juce::MidiBuffer in, out;
        for (; next < playedInTicks.getNumEvents(); ++next)
        {
            const auto& message = playedInTicks.getEventPointer (next)->message;
            const auto tick = (std::int64_t) std::llround (message.getTimeStamp());
            if (tick >= blockStart + ticksPerBlock)
                break;
            in.addEvent (message, (int) std::max<std::int64_t> (0, tick - blockStart));

            // As MIDI OUT passes the incoming events but the notes through.
            if (! message.isNoteOnOrOff())
            {
                auto passed = message;
                passed.setTimeStamp ((double) tick);
                sent.addEvent (passed);
            }
        }

        router.routeToMidi (out, fullVolume);
        player.process (in, ticksPerBlock, ideaFeel::ticksPerStep, map, router);
        if (blockStart + ticksPerBlock > end)
            player.releaseAll (ticksPerBlock - 1, router);

        // A message from a MidiBuffer carries its sample within the block as its time stamp.
        for (const auto metadata : out)
            sent.addEvent (metadata.getMessage(), (double) blockStart);
    }

    sent.updateMatchedPairs();
    return sent;
}
