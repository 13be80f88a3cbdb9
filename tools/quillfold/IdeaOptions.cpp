#include "IdeaOptions.h"

#include "model/ChordNames.h"

#include "generation/IdeaGenerator.h"
#include "generation/StyleCatalogue.h"

#include <limits>

namespace quillfold
{
    namespace
    {

        // The editor offers the twelve pitch classes as 48..59.
        constexpr std::int32_t pitchClassBase = 48;
        constexpr auto lowestKey = MusicalState::lowestKey, highestKey = MusicalState::highestKey;
        constexpr auto fewestBars = MusicalState::fewestBars, mostBars = MusicalState::mostBars;
    }

    std::optional<std::int32_t> parseKey (const juce::String& text, juce::String& error)
    {
        for (int i = 0; i < pitchClassNames().size(); ++i)
            if (text.equalsIgnoreCase (pitchClassNames()[i]))
                return pitchClassBase + i;

        const auto number = parseWholeNumber (text);
        if (! number.has_value())
        {
            error = "--key " + quoted (text) + " is neither a pitch class (" + pitchClassNames().joinIntoString (", ")
                  + ") nor a MIDI note number from " + juce::String (lowestKey) + " to " + juce::String (highestKey);
            return std::nullopt;
        }

        if (*number < lowestKey || *number > highestKey)
        {
            error = "--key " + text + " is out of range: a MIDI note number must be from " + juce::String (lowestKey) + " to "
                  + juce::String (highestKey) + " (or give a pitch class such as F#)";
            return std::nullopt;
        }

        return (std::int32_t) *number;
    }

    std::optional<bool> parseMode (const juce::String& text, juce::String& error)
    {
        if (text.equalsIgnoreCase ("minor"))
            return true;
        if (text.equalsIgnoreCase ("major"))
            return false;

        error = "--mode " + quoted (text) + " is not a mode: use minor or major";
        return std::nullopt;
    }

    std::optional<std::int32_t> parseBars (const juce::String& text, juce::String& error)
    {
        const auto number = parseWholeNumber (text);
        if (! number.has_value())
        {
            error = "--bars " + quoted (text) + " is not a whole number (" + juce::String (fewestBars) + " to " + juce::String (mostBars) + ")";
            return std::nullopt;
        }

        if (*number < fewestBars || *number > mostBars)
        {
            error = "--bars " + text + " is out of range: give " + juce::String (fewestBars) + " to " + juce::String (mostBars) + " bars";
            return std::nullopt;
        }

        return (std::int32_t) *number;
    }

    std::optional<juce::String> parseStyle (const juce::String& text, juce::String& error)
    {
        if (findStyleIndex (text) >= 0)
            return text;

        juce::StringArray names;
        for (const auto& name : styleNames())
            names.add (quoted (name));

        error = "unknown style " + quoted (text) + " (names are case-sensitive); choose one of: " + names.joinIntoString (", ");
        return std::nullopt;
    }

    std::optional<juce::int64> parseSeed (const juce::String& text, juce::String& error)
    {
        const auto number = parseWholeNumber (text);
        if (! number.has_value())
            error = "--seed " + quoted (text) + " is not a whole number that fits in 64 bits";
        return number;
    }

    OptionParse parseIdeaOption (ArgumentCursor& cursor, IdeaSettings& settings, juce::String& error)
    {
        const auto name = cursor.optionName();

        const auto read = [&] (auto parse, auto& field)
        {
            const auto value = cursor.takeValue (error);
            if (! value.has_value())
                return OptionParse::failed;

            const auto parsed = parse (*value, error);
            if (! parsed.has_value())
                return OptionParse::failed;

            field = *parsed;
            return OptionParse::parsed;
        };

        if (name == "--key")   return read (parseKey, settings.key);
        if (name == "--mode")  return read (parseMode, settings.isMinor);
        if (name == "--bars")  return read (parseBars, settings.bars);
        if (name == "--style") return read (parseStyle, settings.style);
        if (name == "--seed")  return read (parseSeed, settings.seed);

        return OptionParse::notThisOption;
    }

    bool parseIdeaCommandArguments (const juce::StringArray& args, const juce::String& commandName, IdeaSettings& idea,
                                    bool& help, const OwnOptionReader& readOwnOption, juce::String& error)
    {
        ArgumentCursor cursor (args);

        while (! cursor.atEnd())
        {
            auto parse = parseIdeaOption (cursor, idea, error);
            const auto name = cursor.atEnd() ? juce::String() : cursor.optionName();

            if (parse == OptionParse::notThisOption && (name == "--help" || name == "-h"))
            {
                help = true;
                cursor.advance();
                continue;
            }

            if (parse == OptionParse::notThisOption)
                parse = readOwnOption (name, cursor, error);

            if (parse == OptionParse::failed)
                return false;

            if (parse == OptionParse::notThisOption)
            {
                error = (name.startsWith ("-") ? "unknown option " : "unexpected argument ") + quoted (cursor.current())
                      + " (see quillfold " + commandName + " --help)";
                return false;
            }
        }

        return true;
    }

    std::optional<juce::File> takeOutputPath (ArgumentCursor& cursor, const juce::String& what, juce::String& error)
    {
        const auto name = cursor.optionName();
        const auto value = cursor.takeValue (error);
        if (! value.has_value())
            return std::nullopt;

        if (value->isEmpty())
        {
            error = name + " needs " + what;
            return std::nullopt;
        }

        return juce::File::getCurrentWorkingDirectory().getChildFile (*value);
    }

    IdeaSeed resolveSeed (const IdeaSettings& settings)
    {
        if (settings.seed.has_value())
            return { *settings.seed, false };

        return { chooseSeed(), true };
    }

    juce::String ideaOptionsUsage()
    {
        return "  --key KEY       pitch class " + pitchClassNames().joinIntoString (", ") + " (as MIDI notes 48..59)\n"
               "                  or a MIDI note number " + juce::String (lowestKey) + ".." + juce::String (highestKey)
                   + " (default F#, " + juce::String (MusicalState::defaultKey) + ")\n"
               "  --mode MODE     minor or major (default minor)\n"
               "  --bars N        length in bars, " + juce::String (fewestBars) + ".." + juce::String (mostBars)
                   + " (default " + juce::String (MusicalState::defaultBars) + ")\n"
               "  --style NAME    one of the twenty style names (default \"Liquid DnB\"):\n"
               "                  " + styleNames().joinIntoString (", ") + "\n"
               "  --seed N        seed of the random source; the same settings and seed give the same idea\n"
               "                  (default: a random seed, which is printed)\n";
    }

    juce::int64 chooseSeed()
    {
        return juce::Random::getSystemRandom().nextInt64() & std::numeric_limits<juce::int64>::max();
    }

    MusicalState generateIdea (const IdeaSettings& settings, juce::int64 seed)
    {
        auto state = MusicalState::withSettings (settings.key, settings.isMinor, settings.bars, settings.style);

        juce::Random random (seed);
        generateAllParts (state, random);
        return state;
    }

    juce::String keyName (std::int32_t key)
    {
        if (key >= pitchClassBase && key < pitchClassBase + 12)
            return pitchClassName (key);

        return pitchClassName (key) + " (" + juce::String (key) + ")";
    }
}
