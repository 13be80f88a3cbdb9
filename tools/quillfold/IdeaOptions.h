#pragma once

#include "CommandLine.h"

#include "model/Arrangement.h"
#include "model/Parts.h"

#include <functional>
#include <optional>

// The options that describe an idea, shared by every subcommand that makes one
// (generate now; render and others later), and the seeded generation itself.

namespace quillfold
{
    // The density of the melody, the bass line, the arpeggio and the drums.
    struct PartDensities
    {
        PartDensity melody = PartDensity::Normal;
        PartDensity bass = PartDensity::Normal;
        PartDensity arp = PartDensity::Normal;
        PartDensity drums = PartDensity::Normal;
    };

    struct IdeaSettings
    {
        std::int32_t key = MusicalState::defaultKey;
        Mode mode = Mode::Minor;
        std::int32_t bars = MusicalState::defaultBars;
        juce::String style { MusicalState::defaultStyle };
        PartDensities density;
        std::int32_t swing = 0;
        ChordVoicing voicing = ChordVoicing::AsGenerated;
        Feel feel;                        // --strum and --humanize (FeelOptions.h)
        std::optional<juce::int64> seed;  // none: chooseSeed picks one

        // Parts read from MIDI files and kept, in part order; an unset File for none.
        std::array<juce::File, numParts> partFiles;

        // The track each part's file is read from (1 for the file's first), in part order;
        // none: the track the import chooses for the part.
        std::array<std::optional<std::int32_t>, numParts> partTracks;

        // The bar each part's file is read from (1 for the file's first), in part order;
        // none: the bar its track starts to play in.
        std::array<std::optional<std::int32_t>, numParts> partFirstBars;

        // The part whose file the latest --chords, --melody, --bass, --arp or --drums named:
        // a --track or --from-bar after it applies to that file.
        std::optional<Part> lastPartFile;

        // --code: the idea code (session/IdeaCode.h) that gave every setting above, the seed
        // among them, and the song's sections (none for an idea alone); empty without --code.
        juce::String code;
        Arrangement codeSections;

        // The setting options given (--key, --seed, --chords ...), which --code leaves no room for.
        juce::StringArray settingOptions;
    };

    enum class OptionParse
    {
        notThisOption,  // the current argument is not an idea option; nothing consumed
        parsed,         // consumed the option and its value
        failed          // consumed; error holds a one-line message
    };

    // Reads --key, --mode, --bars, --style, --density, --swing, --voicing, --strum, --humanize, --seed, or --chords, --melody,
    // --bass, --arp or --drums with a MIDI file and a --track N and --from-bar N after it, or --code with an idea code
    // (either "--name value" or "--name=value") at the cursor into settings.
    OptionParse parseIdeaOption (ArgumentCursor& cursor, IdeaSettings& settings, juce::String& error);

    // Reads the arguments of a subcommand that makes an idea: the idea options, -h / --help,
    // and the command's own options through readOwnOption, which returns notThisOption for
    // an argument it does not know. False, with error set, for a bad or unknown argument,
    // and for --code given with a setting option.
    using OwnOptionReader = std::function<OptionParse (const juce::String& name, ArgumentCursor& cursor, juce::String& error)>;
    bool parseIdeaCommandArguments (const juce::StringArray& args, const juce::String& commandName, IdeaSettings& idea,
                                    bool& help, const OwnOptionReader& readOwnOption, juce::String& error);

    // The value of an option that names a file or folder to write (what: "a folder name"),
    // relative to the working folder; nothing, with error set, when it is missing or empty.
    std::optional<juce::File> takeOutputPath (ArgumentCursor& cursor, const juce::String& what, juce::String& error);

    // The seed of the settings, or a fresh one when none was given.
    struct IdeaSeed
    {
        juce::int64 value;
        bool wasChosen;
    };
    IdeaSeed resolveSeed (const IdeaSettings& settings);

    // The song's sections with --code: the code's, into `sections` (none for an idea alone).
    // False, with error set, when --sections was given beside it.
    bool takeCodeSections (const IdeaSettings& settings, std::optional<Arrangement>& sections, juce::String& error);

    // "code: QF1-F#m-8-LDNB-00Q0\n": the summary's line of the idea's code (session/IdeaCode.h),
    // the idea made into the song of `sections` when given, and what the code leaves out of an
    // idea with imported parts.
    juce::String ideaCodeOf (const MusicalState& idea, const std::optional<Arrangement>& sections);
    juce::String codeLine (const MusicalState& idea, const IdeaSettings& settings, const std::optional<Arrangement>& sections);

    // Usage lines of the idea options, for a subcommand's help text.
    juce::String ideaOptionsUsage();

    // Every --mode value, for a usage line: "minor|major|dorian|...|harmonic-minor".
    juce::String modeChoices();

    // The pieces of parseIdeaOption, for other uses.
    std::optional<std::int32_t> parseKey (const juce::String& text, juce::String& error);
    std::optional<Mode> parseMode (const juce::String& text, juce::String& error);
    std::optional<PartDensities> parseDensity (const juce::String& text, juce::String& error);
    std::optional<std::int32_t> parseSwing (const juce::String& text, juce::String& error);
    std::optional<ChordVoicing> parseVoicing (const juce::String& text, juce::String& error);

    // The options that reproduce the settings: "--key 54 --mode dorian --bars 8 --style "Trance"",
    // with --density, --swing, --voicing, --strum and --humanize only when they differ from
    // the defaults (the drums' density only when it does; the feel only where it moves notes).
    juce::String settingsArguments (const MusicalState& state);
    std::optional<std::int32_t> parseBars (const juce::String& text, juce::String& error);
    std::optional<juce::String> parseStyle (const juce::String& text, juce::String& error);
    std::optional<juce::int64> parseSeed (const juce::String& text, juce::String& error);
    std::optional<std::int32_t> parseTrack (const juce::String& text, juce::String& error);
    std::optional<std::int32_t> parseFromBar (const juce::String& text, juce::String& error);

    // A fresh seed from the system's random source: a non-negative 63-bit value.
    juce::int64 chooseSeed();

    // The idea of these settings and this seed: a state with the settings and empty
    // parts, one juce::Random (seed), then the generators in the Generate All order
    // (chords, bass, arpeggio, melody), all drawing from it, and the drums from a source
    // of their own derived from it (generateAllParts).
    MusicalState generateIdea (const IdeaSettings& settings, juce::int64 seed);

    // The idea of these settings and this seed around the parts read from the settings'
    // files: each is imported and locked (a chords file also sets the key, mode and length),
    // then Generate All writes the others. Nothing, with error set, when a file cannot be
    // imported. Without files it is generateIdea.
    // Where the key and mode a chords file set came from: named by the file (the plug-in's
    // own combined file names them) or estimated from its notes.
    struct ChordsFileKey
    {
        std::int32_t key = 0;
        Mode mode = Mode::Minor;
        bool fromFile = false;
    };

    // `chordsKey`, where given, receives the key a chords file set.
    std::optional<MusicalState> generateIdeaAround (const IdeaSettings& settings, juce::int64 seed, juce::String& error,
                                                    std::optional<ChordsFileKey>* chordsKey = nullptr);

    // " --chords "a.mid" --track 3 --from-bar 17" and so on for the settings' files; empty without files.
    juce::String partFileArguments (const IdeaSettings& settings);

    // "F#" for 54, "Bb" for 58 in a key spelt with flats; other octaves carry the MIDI
    // note: "F# (66)".
    juce::String keyName (std::int32_t key, Mode mode);
}
