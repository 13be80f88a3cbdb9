// The position read from hosts that tell no musical position: JUCE's LV2 wrapper takes
// it only from time:beat, which Ardour and jalv never send, so the reader derives it
// from the time in samples, the tempo and the bar they do send.

#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace previewtest;

namespace
{
    constexpr int blockSize = 512;

    // A song as an LV2 host plays it: a tempo map, and bars of `beatsPerBar` beats of a
    // `beatUnit` note (a quarter note unless told otherwise).
    struct Lv2Song
    {
        struct Tempo
        {
            std::int64_t fromFrame;
            double quarterNotesPerMinute;
        };

        std::vector<Tempo> tempi { { 0, 126.0 } };
        int beatsPerBar = 4;
        int beatUnit = 4;
        bool sendsBeatUnit = false;   // as the Position objects of this fault's report
        bool sendsBar = true;

        double tempoAt (std::int64_t frame) const
        {
            double tempo = tempi.front().quarterNotesPerMinute;
            for (const auto& t : tempi)
                if (t.fromFrame <= frame)
                    tempo = t.quarterNotesPerMinute;
            return tempo;
        }

        // Where the song is at a frame, in quarter notes: what the host's tempo map says.
        double ppqAt (std::int64_t frame) const
        {
            double ppq = 0.0;
            for (size_t i = 0; i < tempi.size() && tempi[i].fromFrame < frame; ++i)
            {
                const auto end = i + 1 < tempi.size() ? std::min (frame, tempi[i + 1].fromFrame) : frame;
                ppq += (double) (end - tempi[i].fromFrame) * tempi[i].quarterNotesPerMinute / (60.0 * rate);
            }
            return ppq;
        }

        double quarterNotesPerBar() const { return beatsPerBar * 4.0 / beatUnit; }

        // What JUCE's LV2 wrapper fills from the time:Position object such a host sends:
        // time:frame gives the time in samples (and seconds), time:speed whether it
        // plays, time:bar the bar count, time:beatsPerMinute the tempo (read as a float),
        // and time:beatsPerBar with time:beatUnit the time signature (without time:beatUnit,
        // none). time:barBeat is dropped, and without time:beat there is no ppq position.
        juce::AudioPlayHead::PositionInfo wrapperPosition (std::int64_t frame, bool rolling) const
        {
            juce::AudioPlayHead::PositionInfo info;
            if (sendsBeatUnit)
                info.setTimeSignature (juce::AudioPlayHead::TimeSignature { beatsPerBar, beatUnit });
            info.setBpm ((double) (float) tempoAt (frame));
            info.setIsPlaying (rolling);
            if (sendsBar)
                info.setBarCount ((std::int64_t) std::floor (ppqAt (frame) / quarterNotesPerBar() + 1e-9));
            info.setTimeInSamples (frame);
            info.setTimeInSeconds ((double) frame / rate);
            return info;
        }
    };

    // The wrapper's play head under a host that sends a Position only when something
    // changed, as Ardour and jalv do: when it locates, starts or stops, and when the
    // tempo changes. On the other blocks the wrapper reports nothing.
    struct Lv2PlayHead final : juce::AudioPlayHead
    {
        const Lv2Song& song;
        std::int64_t frame = 0;
        bool rolling = false;
        bool sends = true;

        explicit Lv2PlayHead (const Lv2Song& s) : song (s) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! sends)
                return {};
            return song.wrapperPosition (frame, rolling);
        }

        void advance (int numSamples)
        {
            const auto tempoBefore = song.tempoAt (frame);
            if (rolling)
                frame += numSamples;
            sends = song.tempoAt (frame) != tempoBefore;
        }

        void locate (std::int64_t newFrame) { frame = newFrame; sends = true; }
        void roll (bool shouldRoll)         { rolling = shouldRoll; sends = true; }
    };

    // What the host does before a block: locate, start or stop.
    struct HostAction
    {
        int block;
        std::int64_t locateTo = -1;   // -1: stays
        int roll = -1;                // -1: stays, 0: stops, 1: starts
    };

    void apply (Lv2PlayHead& playHead, const std::vector<HostAction>& actions, int block)
    {
        for (const auto& action : actions)
        {
            if (action.block != block)
                continue;
            if (action.locateTo >= 0)
                playHead.locate (action.locateTo);
            if (action.roll >= 0)
                playHead.roll (action.roll == 1);
        }
    }

    // 126 quarter notes per minute at 44.1 kHz: 21000 samples a quarter note, and 140: 18900.
    constexpr std::int64_t quarterNote126 = 21000;
    constexpr std::int64_t quarterNote140 = 18900;

    // The host is located in the middle of bar 3 (counted from 0, as time:bar is), and
    // 100 blocks after it starts rolling the tempo goes from 126 to 140, about one beat
    // into bar 4.
    constexpr std::int64_t startFrame = 14 * quarterNote126 + quarterNote126 / 2;
    constexpr std::int64_t tempoChange = startFrame + 100 * blockSize;

    // Stopped, then rolling through the tempo change; a jump to bar 6 (after the change),
    // a loop back to the song's start, a jump to bar 2 (before the change), a stop and a
    // start again.
    const std::vector<HostAction> sessionWithJumps {
        { 0, startFrame, -1 },
        { 3, -1, 1 },
        { 200, tempoChange + 8 * quarterNote140 + 100, -1 },
        { 260, 0, -1 },
        { 300, 9 * quarterNote126 + 777, -1 },
        { 340, -1, 0 },
        { 345, -1, 1 },
    };

    // Only plays through the tempo change.
    const std::vector<HostAction> sessionWithoutJumps {
        { 0, startFrame, -1 },
        { 3, -1, 1 },
        { 330, -1, 0 },
    };
}

// Each block the reader knows where the song is, as the host's tempo map says, from
// the Position objects LV2 hosts send: while it plays and between reports, through a
// tempo change in the middle of a bar, and after jumps on either side of that change
// where the host tells its bar.
TEST (HostTransportReader, FindsTheSongsPositionFromAnLv2HostsTimeTempoAndBar)
{
    Lv2Song fourFour;
    fourFour.tempi = { { 0, 126.0 }, { tempoChange, 140.0 } };

    Lv2Song threeFourWithBeatUnit = fourFour;
    threeFourWithBeatUnit.beatsPerBar = 3;
    threeFourWithBeatUnit.sendsBeatUnit = true;

    Lv2Song sixEight = fourFour;   // bars of three quarter notes
    sixEight.beatsPerBar = 6;
    sixEight.beatUnit = 8;
    sixEight.sendsBeatUnit = true;

    Lv2Song steadyFourFour;   // one tempo all through
    steadyFourFour.tempi = { { 0, 97.5 } };

    Lv2Song steadyWithoutBar = steadyFourFour;   // time and tempo only
    steadyWithoutBar.sendsBar = false;

    Lv2Song changingWithoutBar = fourFour;
    changingWithoutBar.sendsBar = false;

    const struct
    {
        const char* name;
        const Lv2Song& song;
        const std::vector<HostAction>& session;
    } cases[] = {
        { "4/4, bar, tempo change, jumps", fourFour, sessionWithJumps },
        { "3/4 with beat unit, tempo change, jumps", threeFourWithBeatUnit, sessionWithJumps },
        { "6/8 with beat unit, tempo change, jumps", sixEight, sessionWithJumps },
        { "4/4, bar, one tempo, jumps", steadyFourFour, sessionWithJumps },
        { "no bar, one tempo, jumps", steadyWithoutBar, sessionWithJumps },
        { "no bar, tempo change, no jumps", changingWithoutBar, sessionWithoutJumps },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Lv2PlayHead playHead (c.song);
        HostTransportReader reader;
        int reports = 0;

        for (int block = 0; block < 400; ++block)
        {
            apply (playHead, c.session, block);
            reports += playHead.sends ? 1 : 0;
            const auto transport = reader.read (&playHead, blockSize, rate);

            SCOPED_TRACE (block);
            ASSERT_TRUE (transport.ppqPosition.has_value());
            ASSERT_NEAR (*transport.ppqPosition, c.song.ppqAt (playHead.frame), 1e-6);
            ASSERT_EQ (transport.quarterNotesPerMinute, c.song.tempoAt (playHead.frame));
            ASSERT_EQ (transport.isPlaying, playHead.rolling);
            ASSERT_EQ (transport.isRunning(), playHead.rolling);

            playHead.advance (blockSize);
        }

        EXPECT_LT (reports, 12);   // the host told its position only now and then
    }
}

// Without a usable tempo the time cannot be turned into a position; a host that reports
// a position keeps it, whatever else it tells.
TEST (HostTransportReader, DerivesNoPositionWithoutAUsableTempoAndKeepsAReportedOne)
{
    for (const double tempo : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN() })
    {
        struct : juce::AudioPlayHead
        {
            PositionInfo info;
            juce::Optional<PositionInfo> getPosition() const override { return info; }
        } playHead;
        playHead.info.setBpm (tempo);
        playHead.info.setIsPlaying (true);
        playHead.info.setTimeInSamples (441000);
        playHead.info.setBarCount (2);

        HostTransportReader reader;
        EXPECT_FALSE (reader.read (&playHead, blockSize, rate).isRunning()) << tempo;
    }

    struct : juce::AudioPlayHead
    {
        PositionInfo info;
        juce::Optional<PositionInfo> getPosition() const override { return info; }
    } reporting;
    reporting.info.setBpm (120.0);
    reporting.info.setIsPlaying (true);
    reporting.info.setTimeInSamples (441000);   // 20 quarter notes at 120
    reporting.info.setBarCount (2);
    reporting.info.setPpqPosition (3.25);

    HostTransportReader reader;
    EXPECT_EQ (reader.read (&reporting, blockSize, rate).ppqPosition, 3.25);
}

// A host's time at either end of its 64-bit range, reported now and then, gives finite
// positions or none (and nothing overflows: the sanitiser build would tell).
TEST (HostTransportReader, TakesHostTimesAtTheEndsOfTheirRange)
{
    struct : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> info;
        juce::Optional<PositionInfo> getPosition() const override { return info; }
    } playHead;

    HostTransportReader reader;
    for (const auto time : { std::numeric_limits<std::int64_t>::max() - 100, std::int64_t {}, std::numeric_limits<std::int64_t>::min() })
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setBpm (120.0);
        position.setIsPlaying (true);
        position.setTimeInSamples (time);
        position.setBarCount (time / 88200);

        for (const bool reports : { true, false, false })
        {
            playHead.info = reports ? juce::Optional<juce::AudioPlayHead::PositionInfo> (position) : juce::nullopt;
            const auto transport = reader.read (&playHead, blockSize, rate);
            if (transport.ppqPosition.has_value())
            {
                EXPECT_TRUE (std::isfinite (*transport.ppqPosition)) << time;
            }
        }
    }
}

// Through the preview: an LV2 host that never sends time:beat hears the idea's notes at
// the same samples as a host that reports its position in quarter notes every block,
// through a tempo change, jumps and a stop.
TEST (HostTransportReader, AnLv2HostWithoutBeatsHearsWhatAHostReportingBeatsHears)
{
    Lv2Song song;
    song.tempi = { { 0, 126.0 }, { tempoChange, 140.0 } };
    const auto state = denseState();
    std::vector<std::pair<std::int64_t, std::vector<juce::uint8>>> heard[2];

    for (int lv2 = 0; lv2 < 2; ++lv2)
    {
        SCOPED_TRACE (lv2);
        PreviewPlayer player;
        player.prepare (rate);
        player.setMidiOut (true);
        player.setHostSync (true, state);
        PreviewHostConnection host;
        Lv2PlayHead lv2PlayHead (song);
        ScriptedPlayHead reportsBeats;
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int block = 0; block < 400; ++block)
        {
            apply (lv2PlayHead, sessionWithJumps, block);
            reportsBeats.ppq = song.ppqAt (lv2PlayHead.frame);
            reportsBeats.tempo = song.tempoAt (lv2PlayHead.frame);
            reportsBeats.playing = lv2PlayHead.rolling;

            juce::AudioPlayHead* playHead = lv2 == 1 ? static_cast<juce::AudioPlayHead*> (&lv2PlayHead) : &reportsBeats;
            juce::MidiBuffer midi;
            host.play (player, buffer, midi, host.readTransport (playHead, blockSize, rate));
            for (const auto metadata : midi)
                heard[lv2].push_back ({ metadata.samplePosition + (std::int64_t) block * blockSize,
                                        { metadata.data, metadata.data + metadata.numBytes } });

            lv2PlayHead.advance (blockSize);
        }
    }

    EXPECT_GT (heard[0].size(), 100u);
    EXPECT_EQ (heard[1], heard[0]);
}
