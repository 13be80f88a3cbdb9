// libFuzzer target: drives SorvelAudioProcessor with commands read from arbitrary
// bytes, the way the editor and a host would (message-thread commands, imports of
// generated and damaged MIDI files, audio blocks and bypassed blocks, a host
// transport, and saving and restoring the idea, on one thread; the host's automation of
// the parameters from an audio thread of its own), and checks the engine's promises after
// every command: the state's invariants, the history, that the saved idea restores into a
// second processor as the same idea, that the state holds the parameters' values, and
// what the preview sends to the MIDI output (MidiOutWatch); that an idea's code opens
// as that idea and a mistyped one changes nothing, and that an idea kept in a library
// (a temporary folder of the input's own) reads back, opens and auditions as it was kept.
// A broken promise prints what broke and aborts, so libFuzzer keeps the input.
//
// The processor seeds its random source itself, so the generated material differs
// from run to run; a crash found here is replayed by running its input a few times
// (QUILLFOLD_FUZZ_TRACE=1 prints the commands as they run).

#include "CommandReader.h"
#include "HistoryModel.h"
#include "ImportFiles.h"
#include "MidiOutWatch.h"
#include "StateInvariants.h"

#include "model/Parts.h"
#include "generation/SectionGenerator.h"
#include "model/SongSections.h"
#include "preview/PreviewSchedule.h"
#include "processor/PluginProcessor.h"
#include "session/SavedIdea.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

namespace
{
    constexpr int maxCommands = 400;
    constexpr int maxBlockSize = 4096;

    // A voice peaks below the largest sum of a sound's partial weights (the electric
    // piano's 1 + 0.45 + 0.18) at full velocity; all 84 voices at once bound any mix.
    constexpr float loudestPossibleSample = 84.0f * 1.63f;

    enum class Command
    {
        setKey, setMinor, setBars, setStyle,
        generateAll, generateCurrent, generatePart, regenerateSelection,
        storeHistory, restoreHistory, previousState, nextState,
        startPlayback, stopPlayback, processSmallBlocks, processLongStretch,
        setTrackVolume, setTrackSound, setLoop,
        prepareToPlay, releaseResources, setStateInformation, getStateInformation,
        setMode, setPartDensity, setSwing,
        setHostSync, setMidiOut, setCapture, moveTransport,
        importPart, setPartLocked, bypassBlocks, playWithChanges, playAlongHost,
        editPart, editChords, setVoicing, voiceChords, swapChord, auditionNote, auditionChordAlternative,
        setParameter, automateParameters, takeParameterChanges,
        setKeys, setKeyMap, playKeys,
        addSection, duplicateSection, deleteSection, moveSection, setSectionBars, showSection, setSong,
        openIdeaCode, keepInLibrary, openFromLibrary, auditionLibrary, stopLibraryAudition,
        last = stopLibraryAudition
    };

    const char* const commandNames[] = {
        "setKey", "setMinor", "setBars", "setStyle",
        "generateAll", "generateCurrent", "generatePart", "regenerateSelection",
        "storeHistory", "restoreHistory", "previousState", "nextState",
        "startPlayback", "stopPlayback", "processSmallBlocks", "processLongStretch",
        "setTrackVolume", "setTrackSound", "setLoop",
        "prepareToPlay", "releaseResources", "setStateInformation", "getStateInformation",
        "setMode", "setPartDensity", "setSwing",
        "setHostSync", "setMidiOut", "setCapture", "moveTransport",
        "importPart", "setPartLocked", "bypassBlocks", "playWithChanges", "playAlongHost",
        "editPart", "editChords", "setVoicing", "voiceChords", "swapChord", "auditionNote", "auditionChordAlternative",
        "setParameter", "automateParameters", "takeParameterChanges",
        "setKeys", "setKeyMap", "playKeys",
        "addSection", "duplicateSection", "deleteSection", "moveSection", "setSectionBars", "showSection", "setSong",
        "openIdeaCode", "keepInLibrary", "openFromLibrary", "auditionLibrary", "stopLibraryAudition",
    };
    static_assert (std::size (commandNames) == (size_t) Command::last + 1);

    // QUILLFOLD_FUZZ_TRACE=1 prints each command as it runs, for reading a finding.
    const bool tracing = std::getenv ("QUILLFOLD_FUZZ_TRACE") != nullptr;

    // The host's transport as the fuzzer moves it, including what broken hosts report.
    struct FuzzedPlayHead final : juce::AudioPlayHead
    {
        bool reportsAnything = true;
        std::optional<double> tempo { 124.0 };
        std::optional<double> ppq { 0.0 };
        bool playing = false;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! reportsAnything)
                return {};

            PositionInfo info;
            if (tempo)
                info.setBpm (*tempo);
            if (ppq)
                info.setPpqPosition (*ppq);
            info.setIsPlaying (playing);
            return info;
        }

        void advance (int numSamples, double sampleRate)
        {
            if (playing && ppq && tempo && sampleRate > 0.0)
                *ppq += numSamples * *tempo / (60.0 * sampleRate);
        }
    };

    // A folder that goes with everything in it when it does.
    struct TemporaryFolder
    {
        explicit TemporaryFolder (juce::File where) : folder (std::move (where)) {}
        ~TemporaryFolder() { folder.deleteRecursively(); }
        juce::File folder;
    };

    class ProcessorDriver
    {
    public:
        explicit ProcessorDriver (CommandReader& readerToUse) : in (readerToUse)
        {
            processor.setPlayHead (&playHead);
            processor.setRateAndBufferSizeDetails (44100.0, 512);
            processor.prepareToPlay (44100.0, 512);
            checkSavedIdeaRestores();
            checkAll();
        }

        void run()
        {
            for (int n = 0; n < maxCommands && in.hasMore(); ++n)
                perform ((Command) in.intIn (0, (int) Command::last));

            // Whatever was sent ends when the host's transport and the preview stop (with
            // the transport rolling, HOST SYNC would start the preview again).
            lastCommand = "the final stop";
            playHead.playing = false;
            measureLongestNotes (processor.getState());
            processor.stopPlayback();
            midiOut.mustEndByNextBlock ("the final stop");
            processBlock (2, 64);
            if (midiOut.anySounding())
                fail ("a note still sounds after the final stop");
        }

    private:
        void perform (Command command)
        {
            lastCommand = juce::String ((int) command) + " (" + commandNames[(int) command] + ")";
            if (tracing)
                std::fprintf (stderr, "%s\n", lastCommand.toRawUTF8());
            const auto stateBefore = processor.getState();
            const auto chordsBefore = stateBefore.chords.size();
            const bool partsFollowed = processor.isPlaying() || processor.isHostSync();
            measureLongestNotes (stateBefore);

            switch (command)
            {
                case Command::setKey:   processor.setKey (in.nearRange (MusicalState::lowestKey, MusicalState::highestKey)); break;
                case Command::setMinor: processor.setMinor (in.flag()); break;
                case Command::setBars:  processor.setBars (in.nearRange (MusicalState::fewestBars, MusicalState::mostBars)); break;
                case Command::setStyle: processor.setStyle (in.style (processor.getStyleNames())); break;
                case Command::setMode:  processor.setMode (modeFromIndex (in.nearRange (0, modeCount - 1))); break;
                case Command::setPartDensity:
                    processor.setPartDensity (in.kind(), partDensityFromIndex (in.nearRange (0, partDensityCount - 1)));
                    break;
                case Command::setSwing:
                    processor.setSwing (in.nearRange (minSwing, maxSwing));
                    if (processor.getSwing() < minSwing || processor.getSwing() > maxSwing)
                        expect ("swing outside 0..75: " + juce::String (processor.getSwing()));
                    break;

                case Command::generateAll:
                    processor.generateAll();
                    storedAs ("Generate All");
                    expect (stateInvariants::checkLockedPartsKept (stateBefore, processor.getState()));
                    if (! processor.isPartLocked (TrackKind::Chords) || stateBefore.chords.empty())
                        expect (stateInvariants::checkChordsFillLength (processor.getState()));
                    break;

                case Command::generateCurrent:
                {
                    const auto kind = in.kind();
                    processor.generateCurrent (kind);
                    storedAs ("Generate Current");
                    if (kind == TrackKind::Chords || chordsBefore == 0)
                        expect (stateInvariants::checkChordsFillLength (processor.getState()));
                    break;
                }

                case Command::generatePart:
                    switch (in.intIn (0, 3))
                    {
                        case 0:
                            processor.generateChords();
                            expect (stateInvariants::checkChordsFillLength (processor.getState()));
                            break;
                        case 1:  processor.generateMelody(); break;
                        case 2:  processor.generateBass(); break;
                        default: processor.generateArp(); break;
                    }
                    break;

                case Command::regenerateSelection:
                {
                    const auto kind = in.kind();
                    const auto result = processor.regenerateSelection (kind, in.selection());
                    if (result.count > 0)
                        storedAs ("Regenerate Selection");
                    break;
                }

                case Command::storeHistory:
                {
                    const auto label = in.text (24);
                    processor.storeHistory (label);
                    storedAs (label);
                    break;
                }

                case Command::restoreHistory:
                {
                    const int position = in.flag() ? in.intIn (-2, 32) : in.anyInt<int>();
                    const bool restored = processor.restoreHistory (position);
                    if (restored != history.accepts (position))
                        fail ("restoreHistory (" + juce::String (position) + ") returned " + (restored ? "true" : "false"));
                    if (restored)
                        history.index = position;
                    break;
                }

                case Command::editPart:    editPart(); break;
                case Command::editChords:  editChords(); break;
                case Command::setVoicing:  processor.setVoicing ((ChordVoicing) in.intIn (0, 3)); break;
                case Command::voiceChords:
                    if (processor.voiceChords())
                        storedAs ("Voice Chords");
                    break;
                case Command::swapChord:
                {
                    const auto chords = (int) processor.getState().chords.size();
                    if (processor.swapChord (in.intIn (-1, chords), in.intIn (-1, 24)))
                        storedAs ("Swap Chord");
                    break;
                }
                case Command::auditionNote:
                    processor.auditionNote (in.kind(), in.nearRange (0, 127), in.nearRange (1, 127));
                    secondsSinceAudition = 0.0;
                    break;
                case Command::auditionChordAlternative:
                {
                    const auto chords = (int) processor.getState().chords.size();
                    processor.auditionChordAlternative (in.intIn (-1, chords), in.intIn (-1, 24));
                    secondsSinceAudition = 0.0;
                    break;
                }

                case Command::previousState: processor.previousState(); history.previous(); break;
                case Command::nextState:     processor.nextState(); history.next(); break;

                case Command::startPlayback:
                {
                    const auto kind = in.kind();
                    startPlayback (kind);
                    break;
                }

                case Command::playAlongHost:
                {
                    // The session a producer runs: the host's transport rolling, the
                    // preview locked to it and (mostly) playing into the host's MIDI.
                    processor.setHostSync (true);
                    setMidiOut (in.intIn (0, 3) != 0);
                    playHead.reportsAnything = true;
                    playHead.playing = true;
                    playHead.tempo = in.flag() ? 124.0 : 174.0;
                    playHead.ppq = in.intIn (0, 64) * 0.25;
                    startPlayback (in.kind());
                    break;
                }

                case Command::stopPlayback:
                    processor.stopPlayback();
                    if (processor.isPlaying())
                        fail ("still playing after stopPlayback");
                    midiOut.mustEndByNextBlock ("a stop");
                    break;

                case Command::setHostSync:
                    processor.setHostSync (in.flag());
                    break;

                case Command::setMidiOut:
                    setMidiOut (in.flag());
                    break;

                case Command::setCapture:
                    processor.setCapture (in.flag());
                    if (processor.isCapture() && ! processor.isHostSync())
                        fail ("capturing without host sync");
                    break;

                case Command::moveTransport:
                    switch (in.intIn (0, 4))
                    {
                        case 0:  playHead.playing = ! playHead.playing; break;
                        case 1:  playHead.ppq = in.intIn (-64, 4096) * 0.25 + (in.flag() ? 0.01 : 0.0); break;
                        case 2:
                        {
                            const double tempi[] = { 60.0, 124.0, 174.0, 300.0, 0.0, -5.0, std::nan (""), 1.0e9, 0.5 };
                            playHead.tempo = tempi[in.intIn (0, 8)];
                            if (PreviewTiming::isPlayableTempo (*playHead.tempo))
                                slowestTempo = juce::jmin (slowestTempo, *playHead.tempo);
                            break;
                        }
                        case 3:  playHead.ppq.reset(); playHead.tempo.reset(); break;
                        default: playHead.reportsAnything = ! playHead.reportsAnything; break;
                    }
                    break;

                case Command::processSmallBlocks:
                {
                    const int blockSize = in.intIn (0, 256);
                    const int channels = in.intIn (0, 2);
                    for (int i = in.intIn (1, 64); i > 0; --i)
                        processBlock (channels, blockSize);
                    break;
                }

                case Command::processLongStretch:
                    for (int i = in.intIn (1, 32); i > 0; --i)
                        processBlock (2, maxBlockSize);
                    break;

                case Command::setTrackVolume: setTrackVolume(); break;
                case Command::setTrackSound:  processor.setTrackSound (in.kind(), in.nearRange (0, numPreviewSounds - 1)); break;
                case Command::setLoop:        processor.setLoopEnabled (in.flag()); break;

                case Command::prepareToPlay:
                {
                    // As a host prepares: the rate and block size first, then prepareToPlay.
                    const auto rate = in.sampleRate();
                    const auto blockSize = in.intIn (0, maxBlockSize);
                    processor.setRateAndBufferSizeDetails (rate, blockSize);
                    processor.prepareToPlay (rate, blockSize);
                    if (rate > 0.0)
                        fastestRate = juce::jmax (fastestRate, rate);
                    rateChangedSinceStart = true;
                    break;
                }

                case Command::releaseResources:
                    processor.releaseResources();
                    midiOut.mustEndByNextBlock ("the host stopped processing");
                    break;

                case Command::importPart:
                    importPart();
                    break;

                case Command::setPartLocked:
                {
                    const auto kind = in.kind();
                    const bool lock = in.flag();
                    processor.setPartLocked (kind, lock);

                    // The lock changes nothing but itself.
                    auto expected = stateBefore;
                    if (const auto part = partOf (kind))
                        expected.locked[(size_t) partIndex (*part)] = lock;
                    if (processor.getState() != expected)
                        fail ("setPartLocked changed more than the lock");
                    break;
                }

                case Command::bypassBlocks:
                {
                    // The host bypasses the plug-in for a few blocks, now and then one
                    // processed normally in between.
                    const int blockSize = in.intIn (0, 1024);
                    for (int i = in.intIn (1, 6); i > 0; --i)
                    {
                        if (in.intIn (0, 3) == 0)
                            processBlock (2, blockSize);
                        else
                            processBypassedBlock (blockSize);
                    }
                    break;
                }

                case Command::playWithChanges:
                {
                    // Sounds, volumes (0 among them) and bypasses changed between the
                    // blocks of a running preview, as a producer does while it plays.
                    const int blockSize = in.intIn (1, 1024);
                    for (int i = in.intIn (1, 24); i > 0; --i)
                    {
                        switch (in.intIn (0, 5))
                        {
                            case 0:  processor.setTrackSound (in.kind(), in.intIn (0, numPreviewSounds - 1)); break;
                            case 1:  setTrackVolume(); break;
                            case 2:  processBypassedBlock (blockSize); break;
                            default: processBlock (2, blockSize); break;
                        }
                    }
                    break;
                }

                case Command::setStateInformation:
                    restoreState();
                    break;

                case Command::setKeys:   processor.setKeys (in.flag()); break;
                case Command::setKeyMap: processor.setKeyMap (in.flag() ? KeyMapKind::Scale : KeyMapKind::Idea); break;
                case Command::playKeys:  playKeys(); break;

                case Command::addSection:
                    sectionCommand ("Add Section", processor.addSection (allSectionKinds[(size_t) in.intIn (0, numSectionKinds - 1)],
                                                                         in.nearRange (MusicalState::fewestBars, MusicalState::mostBars)));
                    break;
                case Command::duplicateSection: sectionCommand ("Duplicate Section", processor.duplicateSection (sectionIndex())); break;
                case Command::deleteSection:    sectionCommand ("Delete Section", processor.deleteSection (sectionIndex())); break;
                case Command::moveSection:
                {
                    const auto from = sectionIndex();
                    sectionCommand ("Move Section", processor.moveSection (from, sectionIndex()));
                    break;
                }
                case Command::setSectionBars:
                {
                    const auto index = sectionIndex();
                    sectionCommand ("Section Length", processor.setSectionBars (index, in.nearRange (MusicalState::fewestBars, MusicalState::mostBars)));
                    break;
                }
                case Command::showSection:
                {
                    // Showing stores nothing and changes no section's parts.
                    const auto songBefore = songSections (stateBefore);
                    const auto index = sectionIndex();
                    const bool shown = processor.showSection (index);
                    if (shown != (index >= 0 && index < (int) songBefore.size()))
                        fail ("showSection (" + juce::String (index) + ") returned " + (shown ? "true" : "false"));
                    if (songSections (processor.getState()) != songBefore)
                        fail ("showing a section changed the song");
                    break;
                }
                case Command::setSong:
                    processor.setSong (in.flag());
                    if (processor.isSong())
                        longestBarsSinceStart = juce::jmax (longestBarsSinceStart, playedBars());
                    break;

                case Command::openIdeaCode:        openIdeaCode (stateBefore); break;
                case Command::keepInLibrary:       keepInLibrary(); break;
                case Command::openFromLibrary:     openFromLibrary(); break;
                case Command::auditionLibrary:     auditionLibrary (stateBefore); break;
                case Command::stopLibraryAudition: processor.stopLibraryAudition(); break;

                case Command::setParameter:         setParameter(); break;
                case Command::automateParameters:   automateParameters (stateBefore); break;
                case Command::takeParameterChanges:
                    // The message thread's tick.
                    processor.takeHostParameterChanges();
                    hostChangesPending = false;
                    break;

                case Command::getStateInformation:
                {
                    // What is saved reads back as the processor's idea: all of it, or,
                    // when the save message says it left out the oldest history entries,
                    // the newest ones.
                    juce::MemoryBlock saved;
                    processor.getStateInformation (saved);
                    const auto idea = SavedIdeaFormat::read (saved.getData(), saved.getSize());
                    if (! idea)
                        fail ("getStateInformation saved " + juce::String ((int) saved.getSize()) + " bytes that do not read back");

                    const int left = history.size - (int) idea->history.size();
                    const bool told = processor.getSaveMessage().isNotEmpty();
                    if (left < 0 || (left > 0) != told)
                        fail ("the save kept " + juce::String ((int) idea->history.size()) + " of " + juce::String (history.size)
                              + " history entries and said \"" + processor.getSaveMessage() + "\"");
                    if (idea->state != processor.getState() || (left == 0 && idea->historyIndex != history.index)
                        || idea->loopEnabled != processor.isLoopEnabled()
                        || idea->hostSync != processor.isHostSync() || idea->midiOut != processor.isMidiOut()
                        || idea->keys != processor.isKeys() || idea->keyMap != processor.getKeyMap()
                        || idea->song != processor.isSong())
                        fail ("getStateInformation saved another idea");
                    break;
                }
            }

            // New parts while the preview plays (or may start with the host's transport)
            // replace what sounds. A new swing or feel re-times the parts without replacing
            // them, and the keys held keep what they sound, which shares the parts' channels:
            // with KEYS on, those notes are held to their parts' longest note instead.
            const bool keysKeepTheirNotes = processor.isKeys() && onlyRetimes (command);
            if (partsFollowed && replacesParts (command) && processor.getState() != stateBefore && ! keysKeepTheirNotes)
                midiOut.mustEndByNextBlock ("new material");

            checkAll();
            if (mayChangeIdea (command))
                checkSavedIdeaRestores();
        }

        // Commands that leave the saved idea as it is: audio blocks and the host's
        // transport. (The saved idea's restore is checked after every other command;
        // it costs more than most commands.)
        static bool mayChangeIdea (Command command)
        {
            switch (command)
            {
                case Command::processSmallBlocks: case Command::processLongStretch: case Command::bypassBlocks:
                case Command::moveTransport: case Command::getStateInformation: case Command::prepareToPlay:
                case Command::releaseResources: case Command::startPlayback: case Command::stopPlayback:
                    return false;
                default:
                    return true;
            }
        }

        // The commands of replacesParts that change only the swing or the feel.
        static bool onlyRetimes (Command command)
        {
            return command == Command::setSwing || command == Command::setParameter || command == Command::takeParameterChanges;
        }

        static bool replacesParts (Command command)
        {
            switch (command)
            {
                case Command::generateAll: case Command::generateCurrent: case Command::generatePart:
                case Command::regenerateSelection: case Command::restoreHistory: case Command::previousState:
                case Command::nextState: case Command::setSwing: case Command::importPart:
                case Command::editPart: case Command::editChords: case Command::voiceChords: case Command::swapChord:
                case Command::setParameter: case Command::takeParameterChanges:
                    return true;
                default:
                    return false;
            }
        }

        // A section's index, mostly one of the song's, now and then outside it.
        int sectionIndex()
        {
            const auto count = (int) processor.getSong().size();
            return in.intIn (0, 7) == 0 ? in.intIn (-2, arrangement::mostSections + 1) : in.intIn (0, count - 1);
        }

        // A section command that changed the song stored one entry with its label; a refused
        // one changed nothing (checkAll sees the history).
        void sectionCommand (const char* label, bool changed)
        {
            if (changed)
                storedAs (label);
            longestBarsSinceStart = juce::jmax (longestBarsSinceStart, playedBars());
        }

        // The bars the preview plays: the song's with SONG on, else the section shown.
        int playedBars()
        {
            const int auditionBars = processor.isAuditioningLibrary() && auditioned.has_value() ? auditioned->bars : 0;
            if (! processor.isSong())
                return juce::jmax (auditionBars, processor.getState().bars);
            int bars = 0;
            for (const auto& section : processor.getSong())
                bars += section.bars;
            return juce::jmax (auditionBars, bars);
        }

        // The idea's code opens as the idea it names, unedited; a code with one symbol
        // mistyped, or any other text, is refused with a reason and changes nothing (what
        // reads as a code of another idea opens that one).
        void openIdeaCode (const MusicalState& before)
        {
            auto code = processor.getIdeaCode();
            const bool mistyped = in.flag() && code.isNotEmpty();
            if (mistyped && in.intIn (0, 3) == 0)
                code = in.flag() ? "QF1-" + in.text (40) : in.text (60);   // any text at all
            else if (mistyped)
            {
                const juce::String symbols ("0123456789ABCDEFGHJKMNPQRSTVWXYZ-#");
                const int at = in.intIn (0, code.length() - 1);
                auto replacement = symbols[in.intIn (0, symbols.length() - 1)];
                if (replacement == code[at])
                    replacement = replacement == '0' ? '1' : '0';
                code = code.substring (0, at) + juce::String::charToString (replacement) + code.substring (at + 1);
            }

            juce::String error;
            if (processor.openIdeaCode (code, error))
            {
                storedAs ("From Code");
                if (processor.isIdeaEdited())
                    fail ("the idea a code opened is more than its code: " + code);
                if (! mistyped && processor.getIdeaCode() != code)
                    fail ("the code " + code + " opened an idea of the code " + processor.getIdeaCode());
            }
            else
            {
                if (! mistyped)
                    fail ("the idea's own code " + code + " does not open: " + error);
                if (error.isEmpty())
                    fail ("a refused code gave no reason");
                if (processor.getState() != before)
                    fail ("a refused code changed the idea");
            }
            longestBarsSinceStart = juce::jmax (longestBarsSinceStart, playedBars());
        }

        // STAR: the entry reads back as the idea as written; the input keeps at most four
        // entries, older ones going through the trash.
        void keepInLibrary()
        {
            if (library == nullptr)
            {
                // A name of its own, so that fuzzers running side by side never share one.
                const auto name = "quillfold-fuzz-library-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
                library = std::make_unique<TemporaryFolder> (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name));
                processor.setLibraryRoot (library->folder);
            }

            juce::String error;
            const auto written = processor.getStateAsWritten();
            const auto entry = processor.keepInLibrary (in.flag() ? juce::String() : juce::String ("kept"), error);
            if (! entry.has_value())
                fail ("STAR failed: " + error);
            const auto loaded = processor.getLibrary().load (*entry, error);
            if (! loaded.has_value() || *loaded != written)
                fail ("a kept idea reads back otherwise: " + error);

            kept.push_back (*entry);
            if (kept.size() > 4)
            {
                if (! processor.getLibrary().moveToTrash (kept.front(), error) || ! processor.getLibrary().emptyTrash (error))
                    fail ("the trash failed: " + error);
                kept.erase (kept.begin());
            }
        }

        const LibraryEntry* keptEntry()
        {
            return kept.empty() ? nullptr : &kept[(size_t) in.intIn (0, (int) kept.size() - 1)];
        }

        // Opening a kept idea makes it the idea, stored as "From Library".
        void openFromLibrary()
        {
            const auto* entry = keptEntry();
            if (entry == nullptr)
                return;
            juce::String error;
            const auto loaded = processor.getLibrary().load (*entry, error);
            if (! processor.openFromLibrary (*entry, error) || ! loaded.has_value())
                fail ("a kept idea does not open: " + error);
            storedAs ("From Library");
            const auto& state = processor.getState();
            if (state.chords != loaded->chords || state.melody != loaded->melody || state.bass != loaded->bass
                || state.arp != loaded->arp || state.drums != loaded->drums || state.sections != loaded->sections)
                fail ("a kept idea opened with other parts");
            longestBarsSinceStart = juce::jmax (longestBarsSinceStart, playedBars());
        }

        // An audition plays a kept idea and changes nothing of the current one.
        void auditionLibrary (const MusicalState& before)
        {
            const auto* entry = keptEntry();
            if (entry == nullptr)
                return;
            juce::String error;
            const auto loaded = processor.getLibrary().load (*entry, error);
            if (! loaded.has_value() || ! processor.auditionLibraryEntry (*entry))
                fail ("a kept idea does not audition: " + error);
            auditioned = joinedSong (*loaded);
            midiOut.mustEndByNextBlock ("an audition");
            rateChangedSinceStart = false;
            longestBarsSinceStart = playedBars();
            if (processor.getState() != before)
                fail ("an audition changed the idea");
        }

        void startPlayback (TrackKind kind)
        {
            processor.startPlayback (kind);
            midiOut.mustEndByNextBlock ("a start");
            rateChangedSinceStart = false;
            longestBarsSinceStart = playedBars();
            if (! processor.isPlaying() || processor.getPlayTrack() != kind)
                fail ("startPlayback did not start the requested part");
        }

        void setMidiOut (bool on)
        {
            if (! on && processor.isMidiOut())
            {
                blocksSinceMidiOutOff = 0;
                midiOut.mustEndByNextBlock ("MIDI out was turned off");
            }
            processor.setMidiOut (on);
        }

        // A normalised value a host could send: the ends, steps between, and any float at all.
        float parameterValue()
        {
            switch (in.intIn (0, 4))
            {
                case 0:  return 0.0f;
                case 1:  return 1.0f;
                case 2:  return in.anyFloat();
                default: return (float) in.intIn (0, 1000) / 1000.0f;
            }
        }

        // A host or the window sets a parameter on the message thread, now and then as a
        // gesture: the processor takes it at once, with whatever the host's audio thread
        // set before it.
        void setParameter()
        {
            auto* parameter = processor.getParameters()[in.intIn (0, processor.getParameters().size() - 1)];
            const bool gesture = in.flag();
            if (gesture)
                parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameterValue());
            if (gesture)
                parameter->endChangeGesture();
            hostChangesPending = false;
        }

        // The host's audio thread automates: before each of a few blocks it sets some
        // parameters, notifying the listeners as the VST3 wrapper does, and processes the
        // block. The volumes play from the next block; the swing and the feel reach the
        // state only at the message thread's next tick (takeParameterChanges), so the state
        // stays as it was meanwhile.
        void automateParameters (const MusicalState& stateBefore)
        {
            const int blockSize = in.intIn (1, 1024);
            const int count = in.intIn (1, 12);
            const auto& parameters = processor.getParameters();

            std::thread audio ([&]
            {
                for (int block = 0; block < count; ++block)
                {
                    for (int i = in.intIn (0, 3); i > 0; --i)
                        parameters[in.intIn (0, parameters.size() - 1)]->setValueNotifyingHost (parameterValue());
                    processBlock (2, blockSize);
                }
            });
            audio.join();

            hostChangesPending = true;
            if (processor.getState() != stateBefore)
                fail ("the host's automation on the audio thread changed the state there");
        }

        // Once the message thread has taken the host's changes, the state holds the
        // parameters' values (the volumes have no other place).
        juce::String checkParametersShown() const
        {
            if (hostChangesPending)
                return {};

            const auto& parameters = processor.getParameters();
            const auto state = processor.getState();
            const auto intAt = [&parameters] (int index) { return dynamic_cast<juce::AudioParameterInt&> (*parameters[index]).get(); };
            const auto direction = dynamic_cast<juce::AudioParameterChoice&> (*parameters[7]).getIndex();

            if (intAt (5) != state.swing || intAt (6) != state.feel.strum || direction != (int) state.feel.strumDirection
                || intAt (8) != state.feel.humanizeTiming || intAt (9) != state.feel.humanizeVelocity)
                return "the parameters show swing " + juce::String (intAt (5)) + ", strum " + juce::String (intAt (6))
                     + ", direction " + juce::String (direction) + ", humanize " + juce::String (intAt (8)) + "/"
                     + juce::String (intAt (9)) + "; the state holds " + juce::String (state.swing) + ", "
                     + juce::String (state.feel.strum) + ", " + juce::String ((int) state.feel.strumDirection) + ", "
                     + juce::String (state.feel.humanizeTiming) + "/" + juce::String (state.feel.humanizeVelocity);
            return {};
        }

        // Any volume a host could send, and often exactly 0.
        void setTrackVolume()
        {
            const auto kind = in.kind();
            processor.setTrackVolume (kind, in.intIn (0, 2) == 0 ? 0.0f : in.volume());
        }

        // Imports a part from a generated or damaged file, sometimes right after a change
        // of LENGTH. A file that is read becomes the part, locked, stored as "Import
        // <part>"; one that is not changes nothing and says why.
        void importPart()
        {
            if (in.flag())
                processor.setBars (in.intIn (MusicalState::fewestBars, MusicalState::mostBars));

            const auto kind = in.kind();
            const auto file = importFiles::make (in, processor.getState());
            const auto before = processor.getState();
            const auto result = processor.importPart (kind, file.data(), file.size());
            if (tracing)
                std::fprintf (stderr, "  import of %d bytes: %s\n", (int) file.size(),
                              result.imported ? ("read, " + juce::String (result.imported->bars) + " bars").toRawUTF8()
                                              : result.error.toRawUTF8());

            if (! result.imported)
            {
                if (result.error.isEmpty())
                    fail ("a refused import gave no reason");
                if (processor.getState() != before)
                    fail ("a refused import changed the state");
                return;
            }

            const auto part = partOf (kind);
            if (! part || result.imported->part != *part)
                fail ("an import into TrackKind " + juce::String ((int) kind) + " was accepted");

            storedAs ("Import " + juce::String (partInfo (*part).name));
            const auto state = processor.getState();
            if (! processor.isPartLocked (kind))
                fail ("an imported part is not locked");
            if (state.bars != result.imported->bars)
                fail ("the import's length is " + juce::String (result.imported->bars) + " bars, the state's "
                      + juce::String (state.bars));
            if (*part == Part::Chords)
            {
                if (state.chords != result.imported->chords)
                    fail ("the imported chords are not the state's");
                expect (stateInvariants::checkChordsFillLength (state));
            }
            expect (stateInvariants::checkPitchesSoundOnceAtATime (state, *part));
        }

        // Hands the processor host data: arbitrary bytes, its own saved idea damaged
        // byte-wise, or a valid-looking idea built from its own with values changed
        // (mostly near their ranges). An accepted idea must become current whole,
        // anything else must change nothing.
        void restoreState()
        {
            juce::MemoryBlock data;

            switch (in.intIn (0, 2))
            {
                case 0:
                {
                    const auto blob = in.blob (1 << 16);
                    data.append (blob.data(), blob.size());
                    break;
                }

                case 1:
                {
                    processor.getStateInformation (data);
                    for (int i = in.intIn (0, 4); i > 0 && data.getSize() > 0; --i)
                        data[(size_t) in.intIn (0, (int) data.getSize() - 1)] = (char) in.anyInt<std::uint8_t>();
                    if (in.flag())
                        data.setSize ((size_t) in.intIn (0, (int) data.getSize()));
                    break;
                }

                default:
                    data = structuredState();
                    break;
            }

            const auto expected = SavedIdeaFormat::read (data.getData(), data.getSize());
            const auto before = processor.getState();
            const auto labelsBefore = processor.getHistoryLabels();
            const bool wasPlaying = processor.isPlaying();

            processor.setStateInformation (data.getData(), (int) data.getSize());
            if (expected)
                midiOut.mustEndByNextBlock ("a restore");

            if (! expected)
            {
                if (processor.getState() != before || processor.getHistoryLabels() != labelsBefore
                    || processor.isPlaying() != wasPlaying)
                    fail ("refused state data changed the processor");
                return;
            }

            if (processor.getState() != expected->state || processor.isPlaying()
                || processor.getHistoryIndex() != expected->historyIndex
                || processor.getHistoryLabels().size() != (int) expected->history.size())
                fail ("an accepted idea did not become current whole");

            history.size = (int) expected->history.size();
            history.index = expected->historyIndex;
        }

        // The processor's own idea with some values changed, written as a valid saved idea.
        juce::MemoryBlock structuredState()
        {
            juce::MemoryBlock own;
            processor.getStateInformation (own);
            auto idea = SavedIdeaFormat::read (own.getData(), own.getSize());
            if (! idea)
                fail ("the processor's own idea does not read back");

            for (int i = in.intIn (0, 6); i > 0; --i)
            {
                auto& state = idea->history.empty() || in.flag() ? idea->state
                                                                 : idea->history[(size_t) in.intIn (0, (int) idea->history.size() - 1)].state;
                switch (in.intIn (0, 9))
                {
                    case 0: state.key = in.nearRange (24, 108); break;
                    case 1: state.bars = in.nearRange (2, 32); break;
                    case 2: state.style = in.style (processor.getStyleNames()); break;
                    case 3: changeNote (state.melody); break;
                    case 4:
                        switch (in.intIn (0, 2))
                        {
                            case 0:  changeNote (state.bass); break;
                            case 1:  changeNote (state.arp); break;
                            default: changeNote (state.drums); break;
                        }
                        break;
                    case 5:
                        if (! state.chords.empty())
                        {
                            auto& chord = state.chords[(size_t) in.intIn (0, (int) state.chords.size() - 1)];
                            switch (in.intIn (0, 3))
                            {
                                case 0:  chord.length = in.nearRange (1, 64); break;
                                case 1:  chord.start = in.nearRange (0, 512); break;
                                case 2:  chord.pitches.clear(); break;
                                default: if (! chord.pitches.empty()) chord.pitches[0] = in.nearRange (0, 127); break;
                            }
                        }
                        break;
                    case 6:
                        // Drop or repeat entries, up to beyond the history's limit.
                        if (in.flag() && idea->history.size() > 1)
                            idea->history.pop_back();
                        else if (! idea->history.empty())
                            for (auto size = (size_t) in.intIn (1, 32); idea->history.size() < size;)
                                idea->history.push_back (idea->history.front());
                        break;
                    case 7: idea->historyIndex = in.nearRange (0, (int) idea->history.size() - 1); break;
                    case 8:
                    {
                        auto& part = idea->parts[(size_t) in.intIn (0, numParts - 1)];
                        part.volume = in.volume();
                        part.sound = in.nearRange (0, numPreviewSounds - 1);
                        break;
                    }
                    default: idea->loopEnabled = in.flag(); break;
                }
            }

            return SavedIdeaFormat::write (*idea);
        }

        void changeNote (std::vector<NoteEvent>& notes)
        {
            if (notes.empty())
                return;

            auto& note = notes[(size_t) in.intIn (0, (int) notes.size() - 1)];
            switch (in.intIn (0, 3))
            {
                case 0:  note.pitch = in.nearRange (0, 127); break;
                case 1:  note.velocity = in.nearRange (1, 127); break;
                case 2:  note.length = in.nearRange (1, 512); break;
                default: note.start = in.nearRange (0, 511); break;
            }
        }

        void processBlock (int channels, int numSamples)
        {
            const bool wasPlaying = processor.isPlaying();
            const bool keysOnForBlock = processor.isKeys();   // a host may have switched KEYS just before the block
            const auto block = blockAbout (numSamples, false);
            fillBlock (channels, numSamples);

            processor.processBlock (buffer, midi);
            afterBlock (numSamples, block);

            // A note drawn in a roll sounds whether or not the preview plays: it and its
            // release may sound for a while after it was asked for.
            const bool auditionMaySound = secondsSinceAudition < auditionMayRingSeconds;
            secondsSinceAudition += numSamples / juce::jmax (1.0, processor.getSampleRate());
            const bool keysMaySound = keysOnForBlock || secondsSinceKeys < keysMayRingSeconds;
            secondsSinceKeys = processor.isKeys() ? 0.0 : secondsSinceKeys + numSamples / juce::jmax (1.0, processor.getSampleRate());
            const bool silenceExpected = ! wasPlaying && ! processor.isPlaying() && ! auditionMaySound && ! keysMaySound;
            for (int ch = 0; ch < channels; ++ch)
            {
                const float* samples = buffer.getReadPointer (ch);
                for (int i = 0; i < numSamples; ++i)
                {
                    if (! std::isfinite (samples[i]) || std::abs (samples[i]) > loudestPossibleSample)
                        fail ("sample " + juce::String (samples[i]));
                    if (silenceExpected && samples[i] != 0.0f)
                        fail ("sound while stopped: " + juce::String (samples[i]));
                }
            }
        }

        // A block the host bypasses: the input passes through as it came.
        void processBypassedBlock (int numSamples)
        {
            const auto block = blockAbout (numSamples, true);
            fillBlock (2, numSamples);

            processor.processBlockBypassed (buffer, midi);
            afterBlock (numSamples, block);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    if (buffer.getSample (ch, i) != 0.5f)
                        fail ("a bypassed block changed the audio: " + juce::String (buffer.getSample (ch, i)));
        }

        // The input of a block: a constant signal, and now and then notes the user plays,
        // on a channel of their own (the preview's are 1 to 4 and 10).
        void fillBlock (int channels, int numSamples)
        {
            buffer.setSize (channels, numSamples, false, false, true);   // keeps its storage
            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, numSamples);

            midi.clear();
            hostEvents = hostNotesIn = 0;
            for (const auto& key : pendingKeys)
            {
                midi.addEvent (key, juce::jlimit (0, juce::jmax (0, numSamples - 1), (int) key.getTimeStamp()));
                ++hostEvents;
                hostNotesIn += key.isNoteOnOrOff() ? 1 : 0;
            }
            pendingKeys.clear();
            if (in.flag())
            {
                const int pitch = in.intIn (0, 127);
                midi.addEvent (juce::MidiMessage::noteOn (16, pitch, (juce::uint8) in.intIn (1, 127)), in.intIn (0, juce::jmax (0, numSamples - 1)));
                ++hostEvents;
                ++hostNotesIn;
                if (in.flag())
                {
                    midi.addEvent (juce::MidiMessage::noteOff (16, pitch), juce::jmax (0, numSamples - 1));
                    ++hostEvents;
                    ++hostNotesIn;
                }
            }
        }

        void afterBlock (int numSamples, const MidiOutWatch::Block& block)
        {
            playHead.advance (numSamples, preparedRate());

            // The host's events pass through; with KEYS on and the preview's notes going out, the
            // notes the keys played give way to what they played, the rest still pass.
            int hostEventsOut = 0, hostNotesOut = 0;
            for (const auto metadata : midi)
                if (metadata.getMessage().getChannel() == 16)
                {
                    ++hostEventsOut;
                    hostNotesOut += metadata.getMessage().isNoteOnOrOff() ? 1 : 0;
                }
            const bool keysTookTheNotes = keysPlayed && hostNotesOut == 0 && hostEventsOut == hostEvents - hostNotesIn;
            if (hostEventsOut != hostEvents && ! keysTookTheNotes)
                fail ("the host's MIDI did not pass through: " + juce::String (hostEvents) + " events in, "
                      + juce::String (hostEventsOut) + " out");

            expect (midiOut.check (midi, block));
            ++blocksSinceMidiOutOff;
        }

        double preparedRate() const { return processor.getSampleRate(); }

        // The longest note of each part, in steps: what the MIDI-out checks allow a note of
        // it. Taken before each command (no command both changes the parts and plays).
        void measureLongestNotes (const MusicalState& state)
        {
            for (const auto part : allParts)
            {
                std::int32_t longest = 0;
                if (part == Part::Chords)
                    for (const auto& chord : state.chords)
                        longest = juce::jmax (longest, chord.length);
                else
                    for (const auto& note : *noteListFor (const_cast<MusicalState&> (state), part))
                        longest = juce::jmax (longest, note.length);
                longestNotes[(size_t) partIndex (part)] = longest;
            }

            // An audition plays the kept idea's notes besides.
            if (processor.isAuditioningLibrary() && auditioned.has_value())
                for (const auto part : allParts)
                {
                    auto& longest = longestNotes[(size_t) partIndex (part)];
                    if (part == Part::Chords)
                        for (const auto& chord : auditioned->chords)
                            longest = juce::jmax (longest, chord.length);
                    else
                        for (const auto& note : *noteListFor (*auditioned, part))
                            longest = juce::jmax (longest, note.length);
                }
        }

        // What the MIDI-out checks need to know of the block about to be processed.
        MidiOutWatch::Block blockAbout (int numSamples, bool bypassed)
        {
            MidiOutWatch::Block block;
            block.bypassed = bypassed;
            block.midiOutSilenced = blocksSinceMidiOutOff >= 1 && ! processor.isMidiOut();

            block.longestNote = longestNotes;
            for (const auto part : allParts)
                block.partSilent[(size_t) partIndex (part)] = processor.getTrackVolume (trackKindOf (part)) == 0.0f;

            // KEYS holds the notes of the chords, bass and melody as long as the keys are
            // held; turned off, what the keys sounded ends in this block. While the preview
            // plays, its own notes share those channels and play on, so that there the keys'
            // notes are held to their parts' longest note like every other.
            keysPlayed = processor.isKeys();
            if (keysWereOn && ! keysPlayed && ! processor.isPlaying())
                midiOut.mustEndByNextBlock ("KEYS off");
            keysWereOn = keysPlayed;
            for (const auto part : { Part::Chords, Part::Melody, Part::Bass })
                block.heldByKeys[(size_t) partIndex (part)] = keysPlayed;

            // The fewest steps the block can last: at the slowest tempo the host gave, at
            // the fastest sample rate the schedule could still be timed at, and, locked to
            // a running transport, no more than the host moves on.
            const auto rate = preparedRate();
            if (rate > 0.0 && std::isfinite (rate))
            {
                block.steps = numSamples * slowestTempo / (fastestRate * 15.0);
                if (processor.isHostSync() && playHead.reportsAnything && playHead.playing && playHead.ppq && playHead.tempo)
                {
                    const auto hostSteps = 4.0 * numSamples * *playHead.tempo / (60.0 * rate);
                    block.steps = std::isfinite (hostSteps) ? juce::jlimit (0.0, block.steps, hostSteps) : 0.0;
                }
            }
            return block;
        }

        // A producer at the keyboard with KEYS on: keys pressed over each other and let go, or
        // not (until a bypass or a stop ends them), keys shared by chords of one pitch, the
        // sustain pedal, and the map or the voicing changed while keys are held.
        void playKeys()
        {
            static constexpr int keysToPlay[] { 30, 36, 47, 48, 49, 50, 52, 55, 59, 60, 61, 64, 71, 72, 84, 96 };
            const int blockSize = in.intIn (1, 1024);
            for (int i = in.intIn (1, 12); i > 0; --i)
            {
                for (int e = in.intIn (0, 5); e > 0; --e)
                {
                    const auto at = (double) in.intIn (0, blockSize - 1);
                    const auto key = keysToPlay[in.intIn (0, (int) std::size (keysToPlay) - 1)];
                    switch (in.intIn (0, 6))
                    {
                        case 0: case 1: case 2:
                            pendingKeys.push_back (juce::MidiMessage::noteOn (16, key, (juce::uint8) in.intIn (1, 127)).withTimeStamp (at));
                            break;
                        case 3: case 4:
                            pendingKeys.push_back (juce::MidiMessage::noteOff (16, key).withTimeStamp (at));
                            break;
                        case 5:
                            pendingKeys.push_back (juce::MidiMessage::controllerEvent (16, 64, in.flag() ? 127 : 0).withTimeStamp (at));
                            break;
                        default:
                            if (in.flag())
                                processor.setKeyMap (in.flag() ? KeyMapKind::Scale : KeyMapKind::Idea);
                            else
                                processor.setVoicing ((ChordVoicing) in.intIn (0, 3));
                            break;
                    }
                }
                processBlock (2, blockSize);
            }
        }

        // The command stored an entry with this label.
        // A change by hand, as the piano rolls make them: the part as it stands with one
        // note moved, sent elsewhere, dropped, added or made louder, now and then out of
        // range. Accepted, it is one entry "Edit Melody"..., or joins the last entry when
        // it continues that edit.
        void editPart()
        {
            const auto kind = in.kind();
            const auto part = partOf (kind);
            auto notes = part.has_value() && noteListFor (processor.getState(), *part) != nullptr
                             ? *noteListFor (processor.getState(), *part) : std::vector<NoteEvent>();
            const auto steps = processor.getState().totalSteps();
            const auto chosen = notes.empty() ? 0 : (std::size_t) in.intIn (0, (int) notes.size() - 1);

            switch (in.intIn (0, 4))
            {
                case 0:  if (! notes.empty()) notes[chosen].start += in.intIn (-4, 4); break;
                case 1:  if (! notes.empty()) notes[chosen].pitch += in.intIn (-12, 12); break;
                case 2:  if (! notes.empty()) notes.erase (notes.begin() + (std::ptrdiff_t) chosen); break;
                case 3:  notes.push_back ({ in.nearRange (0, 127), in.nearRange (0, steps - 1), in.nearRange (1, 16), in.nearRange (1, 127) }); break;
                default: if (! notes.empty()) notes[chosen].velocity = in.nearRange (1, 127); break;
            }

            const bool continues = in.flag();
            const bool accepted = processor.editPart (kind, notes, continues);
            if (accepted && ! part.has_value())
                fail ("editPart accepted a kind that is no part");
            if (accepted)
            {
                editedAs (juce::String ("Edit ") + partInfo (*part).name, continues);
                expect (stateInvariants::checkPitchesSoundOnceAtATime (processor.getState(), *part));
            }
        }

        // The chords as they stand with one chord moved in pitch, lengthened into the next,
        // thinned or thickened, or the tiling broken.
        void editChords()
        {
            auto chords = processor.getState().chords;
            if (! chords.empty())
            {
                auto& chord = chords[(std::size_t) in.intIn (0, (int) chords.size() - 1)];
                switch (in.intIn (0, 4))
                {
                    case 0:
                    {
                        const auto shift = in.intIn (-12, 12);
                        for (auto& pitch : chord.pitches)
                            pitch += shift;
                        break;
                    }
                    case 1:  if (! chord.pitches.empty()) chord.pitches.pop_back(); break;
                    case 2:  chord.pitches.push_back (in.nearRange (0, 127)); break;
                    case 3:  chord.length += in.intIn (-4, 4); break;
                    default:
                    {
                        const auto i = (std::size_t) (&chord - chords.data());
                        if (i + 1 < chords.size() && chords[i + 1].length > 1)
                        {
                            chord.length += 1;
                            chords[i + 1].start += 1;
                            chords[i + 1].length -= 1;
                        }
                        break;
                    }
                }
            }

            const bool continues = in.flag();
            if (processor.editChords (chords, continues))
                editedAs ("Edit Chords", continues);
        }

        // An accepted edit stores an entry, or replaces the newest when it continues the
        // same part's edit that is current; the history then keeps its length.
        void editedAs (const juce::String& label, bool continues)
        {
            const auto labels = processor.getHistoryLabels();
            const bool joined = continues && labels.size() == history.size && processor.getHistoryIndex() == history.index
                             && history.index == history.size - 1 && labels[history.index] == juce::String (history.index + 1) + ". " + label;
            if (! joined)
                storedAs (label);
        }

        static constexpr double auditionMayRingSeconds = 3.0;   // three chords of 0.4 s and a release
        static constexpr double keysMayRingSeconds = 1.5;       // the keys' notes fade for a second once they end
        double secondsSinceKeys = 1.0e9;
        double secondsSinceAudition = 1.0e9;

        void storedAs (const juce::String& label)
        {
            history.store();
            const auto expected = juce::String (history.index + 1) + ". " + label;
            if (processor.getHistoryLabels()[history.index] != expected)
                fail ("history line \"" + processor.getHistoryLabels()[history.index] + "\", expected \"" + expected + "\"");
        }

        // What the host saves restores, into a processor of its own, as the same idea:
        // the restored processor holds the same state, history, sounds, volumes and
        // switches (the history only as far as the save message says it was kept), and
        // saving it gives the same bytes. Checked whenever the saved data changes.
        void checkSavedIdeaRestores()
        {
            // Saving costs more than most commands: an idea that looks as it did at the
            // last check (state, history labels and position, switches, sounds and
            // volumes) is not saved again.
            auto looks = lookOfIdea();
            if (looks == lastCheckedLook)
                return;
            lastCheckedLook = std::move (looks);

            // Data saved as before is not restored again: the restoring processor holds it.
            processor.getStateInformation (savedNow);
            auto& copy = restoringProcessor;
            if (savedNow != lastRestoredSave)
            {
                copy.setStateInformation (savedNow.getData(), (int) savedNow.getSize());
                copy.getStateInformation (savedAgain);
            }

            const bool whole = processor.getSaveMessage().isEmpty();
            juce::String what;
            if (copy.getState() != processor.getState())
                what = "state";
            else if (whole && (copy.getHistoryLabels() != processor.getHistoryLabels()
                               || copy.getHistoryIndex() != processor.getHistoryIndex()))
                what = "history";
            else if (copy.isLoopEnabled() != processor.isLoopEnabled() || copy.isHostSync() != processor.isHostSync()
                     || copy.isMidiOut() != processor.isMidiOut() || copy.isSong() != processor.isSong())
                what = "switches";
            else
                // A volume the host's audio thread set is saved from the message thread's next tick.
                for (const auto part : allParts)
                    if (copy.getTrackSound (trackKindOf (part)) != processor.getTrackSound (trackKindOf (part))
                        || (! hostChangesPending && copy.getTrackVolume (trackKindOf (part)) != processor.getTrackVolume (trackKindOf (part))))
                        what = juce::String (partInfo (part).name) + " sound or volume";

            if (what.isEmpty() && savedAgain != savedNow)
            {
                const auto idea = SavedIdeaFormat::read (savedNow.getData(), savedNow.getSize());
                const auto again = SavedIdeaFormat::read (savedAgain.getData(), savedAgain.getSize());
                what = ! again ? "saved data, which cannot be read"
                               : ! sameHistory (*again, *idea) ? "history in its saved data" : "saved data";
            }

            if (what.isNotEmpty() && SavedIdeaFormat::read (savedNow.getData(), savedNow.getSize()) == std::nullopt)
                fail ("the saved idea (" + juce::String ((int) savedNow.getSize()) + " bytes) cannot be restored");
            if (what.isNotEmpty())
                fail ("the saved idea restores with another " + what
                      + (whole ? juce::String() : " (the save said: " + processor.getSaveMessage() + ")"));

            lastRestoredSave = savedNow;
        }

        struct LookOfIdea
        {
            MusicalState state;
            juce::StringArray labels;
            int index = -1;
            std::array<bool, 4> switches {};
            std::array<int, numParts> sounds {};
            std::array<float, numParts> volumes {};

            bool operator== (const LookOfIdea& other) const
            {
                return state == other.state && labels == other.labels && index == other.index && switches == other.switches
                    && sounds == other.sounds && volumes == other.volumes;
            }
        };

        LookOfIdea lookOfIdea() const
        {
            LookOfIdea look { processor.getState(), processor.getHistoryLabels(), processor.getHistoryIndex(),
                              { processor.isLoopEnabled(), processor.isHostSync(), processor.isMidiOut(), processor.isSong() }, {}, {} };
            for (const auto part : allParts)
            {
                look.sounds[(size_t) partIndex (part)] = processor.getTrackSound (trackKindOf (part));
                look.volumes[(size_t) partIndex (part)] = processor.getTrackVolume (trackKindOf (part));
            }
            return look;
        }

        static bool sameHistory (const SavedIdea& a, const SavedIdea& b)
        {
            if (a.history.size() != b.history.size() || a.historyIndex != b.historyIndex)
                return false;
            for (size_t i = 0; i < a.history.size(); ++i)
                if (a.history[i].label != b.history[i].label || a.history[i].state != b.history[i].state)
                    return false;
            return true;
        }

        void checkAll()
        {

            const auto state = processor.getState();
            expect (stateInvariants::check (state));
            expect (stateInvariants::checkSong (state));
            expect (checkParametersShown());

            // History: at most 30 entries, a valid index, consistent navigation.
            const auto labels = processor.getHistoryLabels();
            if (labels.size() != history.size || processor.getHistoryIndex() != history.index)
                fail ("history " + juce::String (labels.size()) + " entries at " + juce::String (processor.getHistoryIndex())
                      + ", expected " + juce::String (history.size) + " at " + juce::String (history.index));
            if (processor.canGoBack() != (history.index > 0) || processor.canGoForward() != (history.index + 1 < history.size))
                fail ("canGoBack / canGoForward disagree with the history");

            // Playback: -1 exactly when stopped, otherwise a step within the pass.
            longestBarsSinceStart = juce::jmax (longestBarsSinceStart, playedBars());
            const float step = processor.getPlayStep();
            if (processor.isPlaying() != (step != -1.0f))
                fail ("play step " + juce::String (step) + " while " + (processor.isPlaying() ? "playing" : "stopped"));
            if (step != -1.0f && ! (std::isfinite (step) && step >= 0.0f))
                fail ("play step " + juce::String (step));
            // A rate change re-times a running pass only at its next rebuild, so the
            // exact bound holds while the rate has stayed the same since the start.
            if (step != -1.0f && ! rateChangedSinceStart
                && step > (float) (longestBarsSinceStart * MusicalState::stepsPerBar))
                fail ("play step " + juce::String (step) + " beyond " + juce::String (longestBarsSinceStart) + " bars");
        }

        void expect (const juce::String& problem)
        {
            if (problem.isNotEmpty())
                fail (problem);
        }

        [[noreturn]] void fail (const juce::String& what)
        {
            std::fprintf (stderr, "Broken after command %s: %s\n", lastCommand.toRawUTF8(), what.toRawUTF8());
            std::abort();
        }

        CommandReader& in;
        FuzzedPlayHead playHead;          // outlives the processor that reads it
        SorvelAudioProcessor processor;
        // One processor for all restores of an input: a restore replaces its whole idea.
        // (It lives no longer than the input, so that libFuzzer's leak check, which runs
        // whenever an input leaves memory allocated, stays out of the way.)
        SorvelAudioProcessor restoringProcessor;
        HistoryModel history;
        juce::AudioBuffer<float> buffer { 2, maxBlockSize };
        juce::MidiBuffer midi;
        int hostEvents = 0;                 // the host's events in the block's MIDI
        int hostNotesIn = 0;                // ...of them note-ons and note-offs
        bool keysPlayed = false;            // KEYS was on for the block
        bool keysWereOn = false;            // ...for the block before
        std::vector<juce::MidiMessage> pendingKeys;   // what playKeys plays in the next block, time stamped within it
        MidiOutWatch midiOut;
        std::array<std::int32_t, numParts> longestNotes {};
        std::unique_ptr<TemporaryFolder> library;     // the library STAR keeps ideas in, made at the first STAR
        std::vector<LibraryEntry> kept;               // its entries, oldest first
        std::optional<MusicalState> auditioned;       // the song the last audition played
        int blocksSinceMidiOutOff = 2;
        double slowestTempo = 124.0;        // the slowest the preview has been told to play
        double fastestRate = 44100.0;       // the fastest sample rate a schedule may have been timed at
        juce::MemoryBlock savedNow, savedAgain, lastRestoredSave;
        LookOfIdea lastCheckedLook;
        juce::String lastCommand { "construction" };
        bool rateChangedSinceStart = false;
        int longestBarsSinceStart = MusicalState::defaultBars;
        bool hostChangesPending = false;    // the host's audio thread set parameters the message thread has not taken yet
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor expects JUCE's message manager, as in a host. It is never shut
    // down: JUCE's shutdown list is a function-local static made when the first timer
    // starts (after this one), so at exit it would be destroyed before a static
    // initialiser's shutdown walked it.
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    CommandReader reader (data, size);
    ProcessorDriver driver (reader);
    driver.run();
    return 0;
}
