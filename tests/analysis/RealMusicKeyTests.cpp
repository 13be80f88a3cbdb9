#include "analysis/ChordReading.h"
#include "analysis/KeyEstimation.h"
#include "../support/TestTempFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

// The key reader against real music of known key, beside a profile-based key finder as a
// yardstick. The pieces come from Debian packages (scripts/install-deps.sh installs them):
// tunes in ABC notation from abcmidi's and abcm2ps's examples (converted with abc2midi, their
// K: field giving the key), MMA's example songs and OpenTTD's openMSX music set (their key
// signatures giving it). A piece is in the set only where the music agrees with the key it
// is written in: it starts or ends on the tonic chord and keeps to the key's scale. Left out
// for that: tunes that change key (Horses Branle), end away from the tonic (Andro, Song for
// a Guy, the Pathetique extract, the Fantaisie, Romance and Fugue extracts, She's Just My
// Style), use a scale none of the seven modes is (Araber Tants, Baym Rebin's Sude, Daramad
// of Shur, the bagpipe's First Slip), mix G and G# in A (Heights of Alma), the blues of
// openMSX (major third over a flat seventh and third) and files whose key signature is a
// default (Planet Blupi's, all C major, and MMA demos of voicings and scales). Notation
// demos and test tunes are left out too. Key signatures are never read: both finders get
// the notes alone.

namespace
{
    // Temperley's major and minor key profiles (from the Kostka-Payne corpus).
    constexpr std::array<double, 12> majorProfile { 5.0, 2.0, 3.5, 2.0, 4.5, 4.0, 2.0, 4.5, 2.0, 3.5, 1.5, 4.0 };
    constexpr std::array<double, 12> minorProfile { 5.0, 2.0, 3.5, 4.5, 2.0, 4.0, 2.0, 4.5, 3.5, 2.0, 1.5, 4.0 };

    // The profile finder: the major or minor key whose profile correlates best with how
    // long each pitch class sounds.
    EstimatedKey profileKey (const std::vector<NoteEvent>& notes)
    {
        std::array<double, 12> durations {};
        for (const auto& note : notes)
            durations[(std::size_t) pitchClassOf (note.pitch)] += note.length;

        EstimatedKey best;
        double bestCorrelation = -2.0;
        for (std::int32_t tonic = 0; tonic < 12; ++tonic)
        {
            for (const auto mode : { Mode::Major, Mode::Minor })
            {
                const auto& profile = mode == Mode::Major ? majorProfile : minorProfile;
                std::array<double, 12> rotated {};
                for (std::size_t pc = 0; pc < 12; ++pc)
                    rotated[pc] = profile[(std::size_t) pitchClassOf ((std::int32_t) pc - tonic)];

                const auto r = pitchClassCorrelation (durations, rotated);
                if (r > bestCorrelation)
                    bestCorrelation = r, best = { tonic, mode };
            }
        }
        return best;
    }

    // An answer is right when its tonic is, and its mode is the known one, or, where the
    // piece is in a mode, the plain major or minor with the mode's third (coarser, but not
    // wrong). The minor of notation raises its seventh at will, so for a piece in a minor
    // key harmonic minor is right too; Dorian or Phrygian for it (Lydian or Mixolydian for
    // a major one) is wrong.
    bool isRight (const EstimatedKey& answer, const EstimatedKey& known)
    {
        if (answer.pitchClass != known.pitchClass)
            return false;
        if (answer.mode == known.mode)
            return true;
        if (known.mode == Mode::Minor)
            return answer.mode == Mode::HarmonicMinor;
        if (known.mode == Mode::Major)
            return false;
        return answer.mode == (hasMinorThird (known.mode) ? Mode::Minor : Mode::Major);
    }

    constexpr auto abcmidi = "/usr/share/doc/abcmidi/examples/";
    constexpr auto abcm2ps = "/usr/share/doc/abcm2ps/examples/";
    constexpr auto mma = "/usr/share/doc/mma/examples/";
    constexpr auto openMsx = "/usr/share/games/openttd/baseset/openmsx/";

    struct Source { juce::String path; int tune; EstimatedKey known; const char* name; };

    const std::vector<Source>& realMusic()
    {
        static const std::vector<Source> pieces {
            { juce::String (abcmidi) + "boys.abc",       3,   { 9, Mode::Dorian },  "The Boys of Carrigallen (F# throughout)" },
            { juce::String (abcmidi) + "coleraine.abc",  8,   { 9, Mode::Minor },   "Coleraine" },
            { juce::String (abcmidi) + "dergasn.abc",    145, { 2, Mode::Minor },   "der Gasn Nigun" },
            { juce::String (abcmidi) + "demo.abc",       2,   { 7, Mode::Major },   "Trumpet Hornpipe" },
            { juce::String (abcmidi) + "demo.abc",       3,   { 2, Mode::Major },   "Smash the Windows" },
            { juce::String (abcmidi) + "demo.abc",       4,   { 7, Mode::Major },   "Candlemas Eve" },
            { juce::String (abcmidi) + "demo.abc",       5,   { 0, Mode::Major },   "Oh You New York Girls" },
            { juce::String (abcmidi) + "demo.abc",       6,   { 7, Mode::Major },   "The Friendly Visit" },
            { juce::String (abcmidi) + "demo.abc",       8,   { 7, Mode::Major },   "Roddy McCawley" },
            { juce::String (abcmidi) + "demo.abc",       12,  { 2, Mode::Minor },   "Cuckoo's Nest" },
            { juce::String (abcm2ps) + "accordion.abc",  51,  { 9, Mode::Minor },   "Jeune fille de quinze ans" },
            { juce::String (abcm2ps) + "chinese.abc",    1,   { 2, Mode::Major },   "Green Island Serenade" },
            { juce::String (abcm2ps) + "voices.abc",     3,   { 0, Mode::Minor },   "Praeludium II (WT II)" },
            { juce::String (abcm2ps) + "voices.abc",     4,   { 7, Mode::Major },   "Allegro grazioso" },
            { juce::String (abcm2ps) + "voices.abc",     5,   { 9, Mode::Major },   "Tridal a ra va c'halon" },
            { juce::String (abcm2ps) + "voices.abc",     6,   { 9, Mode::Minor },   "Waer Gott nicht mit uns diese Zeit" },
            { juce::String (abcm2ps) + "voices.abc",     7,   { 5, Mode::Major },   "Qui Tolis" },
            { juce::String (mma) + "aria/barb.mid",           0, { 5, Mode::Major },  "MMA barb" },
            { juce::String (mma) + "aria/when-or-where.mid",  0, { 3, Mode::Major },  "MMA when-or-where" },
            { juce::String (mma) + "plectrum/lullaby2.mid",   0, { 0, Mode::Major },  "MMA lullaby2" },
            { juce::String (mma) + "triggers/hits.mid",       0, { 2, Mode::Major },  "MMA hits" },
            { juce::String (mma) + "delay/solo.mid",          0, { 3, Mode::Major },  "MMA delay solo" },
            { juce::String (mma) + "solo/solo.mid",           0, { 5, Mode::Major },  "MMA solo" },
            { juce::String (openMsx) + "be_sharp_bw_redfarn.mid",  0, { 0, Mode::Minor }, "openMSX Be Sharp" },
            { juce::String (openMsx) + "no_work_song_redfarn.mid", 0, { 0, Mode::Minor }, "openMSX No Work Song" },
            { juce::String (openMsx) + "moo_redfarn.mid",          0, { 7, Mode::Major }, "openMSX Moo" },
        };
        return pieces;
    }

    // The MIDI file of a source: the file itself, or the ABC tune converted by abc2midi.
    juce::File midiFileOf (const Source& source, juce::String& error)
    {
        const juce::File file (source.path);
        if (! file.existsAsFile())
        {
            error = source.path + " is missing: scripts/install-deps.sh installs it";
            return {};
        }
        if (source.tune == 0)
            return file;

        const auto converted = testTempFolder().getChildFile (file.getFileNameWithoutExtension() + "_" + juce::String (source.tune) + ".mid");
        juce::ChildProcess abc2midi;
        if (! abc2midi.start (juce::StringArray { "abc2midi", file.getFullPathName(), juce::String (source.tune), "-o", converted.getFullPathName() })
            || ! abc2midi.waitForProcessToFinish (60000) || ! converted.existsAsFile())
        {
            error = "abc2midi could not convert tune " + juce::String (source.tune) + " of " + source.path;
            return {};
        }
        return converted;
    }

    // Every pitched note of every track (channel 10's drums left out), timed in steps and in
    // start order. Key signature events are not read.
    std::vector<NoteEvent> pitchedNotes (const juce::File& file)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        if (! in.openedOk() || ! midi.readFrom (in) || midi.getTimeFormat() <= 0)
            return {};

        const auto ticksPerStep = midi.getTimeFormat() / 4.0;
        std::vector<NoteEvent> notes;
        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            const auto& track = *midi.getTrack (t);
            for (int i = 0; i < track.getNumEvents(); ++i)
            {
                const auto* event = track.getEventPointer (i);
                if (! event->message.isNoteOn() || event->message.getChannel() == 10)
                    continue;
                const auto start = (std::int32_t) std::lround (event->message.getTimeStamp() / ticksPerStep);
                const auto endTicks = event->noteOffObject != nullptr ? event->noteOffObject->message.getTimeStamp() : event->message.getTimeStamp();
                const auto end = (std::int32_t) std::lround (endTicks / ticksPerStep);
                notes.push_back ({ event->message.getNoteNumber(), start, std::max (1, end - start), event->message.getVelocity() });
            }
        }

        std::stable_sort (notes.begin(), notes.end(), [] (const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
        return notes;
    }

    // What an import reads of a piece: at most its first 32 bars, from the bar its first note
    // starts in, notes that start there cut off at the window's end, timed from its start.
    struct Window { std::vector<NoteEvent> notes; std::int32_t totalSteps = 0; };

    Window firstBars (const std::vector<NoteEvent>& notes)
    {
        constexpr auto stepsPerBar = MusicalState::stepsPerBar;
        const auto firstStep = notes.front().start / stepsPerBar * stepsPerBar;
        const auto endStep = firstStep + MusicalState::mostBars * stepsPerBar;

        Window window;
        for (const auto& note : notes)
        {
            if (note.start < firstStep || note.start >= endStep)
                continue;
            const auto length = std::min (note.start + note.length, endStep) - note.start;
            window.notes.push_back ({ note.pitch, note.start - firstStep, length, note.velocity });
            window.totalSteps = std::max (window.totalSteps, note.start - firstStep + length);
        }
        window.totalSteps = (window.totalSteps + stepsPerBar - 1) / stepsPerBar * stepsPerBar;
        return window;
    }

    std::int32_t endOf (const std::vector<NoteEvent>& notes)
    {
        std::int32_t end = 0;
        for (const auto& note : notes)
            end = std::max (end, note.start + note.length);
        return end;
    }

    juce::String keyName (const EstimatedKey& key)
    {
        static const juce::StringArray names { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
        return names[key.pitchClass] + " " + modeName (key.mode);
    }
}

// Both over whole pieces and over the first 32 bars an import reads of each.
TEST (RealMusicKey, ReaderFindsTheKeyOfRealMusicAtLeastAsOftenAsAProfileFinder)
{
    struct Tally { int reader = 0, profile = 0; };
    Tally whole, window;
    const auto tally = [] (Tally& counts, const Source& source, const char* measure, const std::vector<NoteEvent>& notes, std::int32_t totalSteps)
    {
        const auto reader = readChords (notes, totalSteps, {}, std::nullopt).key;
        const auto profile = profileKey (notes);
        counts.reader += isRight (reader, source.known) ? 1 : 0;
        counts.profile += isRight (profile, source.known) ? 1 : 0;
        std::cout << source.name << " (" << measure << "): " << keyName (source.known) << "; reader " << keyName (reader)
                  << (isRight (reader, source.known) ? "" : " (wrong)") << ", profile " << keyName (profile)
                  << (isRight (profile, source.known) ? "" : " (wrong)") << "\n";
    };

    for (const auto& source : realMusic())
    {
        juce::String error;
        const auto file = midiFileOf (source, error);
        ASSERT_TRUE (error.isEmpty()) << error;

        const auto notes = pitchedNotes (file);
        ASSERT_FALSE (notes.empty()) << source.path;
        tally (whole, source, "whole", notes, endOf (notes));
        const auto bars = firstBars (notes);
        tally (window, source, "first 32 bars", bars.notes, bars.totalSteps);
    }

    std::cout << "real music, " << realMusic().size() << " pieces: reader right " << whole.reader
              << ", profile finder right " << whole.profile << "; in their first 32 bars reader right "
              << window.reader << ", profile finder right " << window.profile << "\n";
    EXPECT_GE (whole.reader, whole.profile);
    EXPECT_GE (window.reader, window.profile);
}
