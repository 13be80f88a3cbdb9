/*
 * Reads two command line options into the fields of a Feel and writes such a Feel back as the same
 * option text. Each parser checks its whole text before it touches the caller's Feel, so a false
 * return changes only the error message. The writer leaves out whatever the parsers fill in by
 * default, so the two directions have to be changed together. Direction names come from one
 * function and part names from partTable, which keeps parsing, error messages, help and written
 * arguments to one spelling.
 */
#include "FeelOptions.h"

#include "CommandLine.h"

#include "model/Parts.h"

#include <cmath>

namespace quillfold
{
    namespace
    {
        // parseStrum searches this list, so a direction missing here cannot be given on the
        // command line even if strumDirectionId has a name for it.
        constexpr StrumDirection strumDirections[] { StrumDirection::Up, StrumDirection::Down, StrumDirection::Alternating };

        // Digits with at most one decimal point among them: "1", "0.5", ".25", "1.".
        bool isPlainDecimal (const juce::String& text)
        {
            // The digit test refuses "" and ".", which the first test lets through. The two
            // searches agree when there is one point or none (both -1); "1.2.3" gives 1 and 3 and
            // is refused. Signs, exponents and spaces fail the first test.
            return text.containsOnly ("0123456789.") && text.containsAnyOf ("0123456789")
                && text.indexOfChar ('.') == text.lastIndexOfChar ('.');
        }

        // A whole percentage from 0 to 100, a trailing % allowed: "40", "40%".
        std::optional<std::int32_t> percentage (const juce::String& text)
        {
            const auto number = parseWholeNumber (text.trimCharactersAtEnd ("%"));
            // The range is checked on the 64-bit number, before the cast below narrows it:
            // 4294967336 is refused here instead of wrapping round to 40.
            if (! number.has_value() || *number < Feel::minAmount || *number > Feel::maxAmount)
                return std::nullopt;
            return (std::int32_t) *number;
        }

        // Upper and lower case count as the same; a name that no row of partTable has gives
        // nullopt, which the caller turns into its error message.
        std::optional<Part> partWithToolName (const juce::String& name)
        {
            for (const auto& info : partTable)
                if (name.equalsIgnoreCase (info.toolName))
                    return info.part;
            return std::nullopt;
        }

        juce::String partNames()
        {
            juce::StringArray names;
            for (const auto& info : partTable)
                names.add (info.toolName);
            return names.joinIntoString (", ");
        }
    }

    juce::String strumDirectionId (StrumDirection direction)
    {
        switch (direction)
        {
            case StrumDirection::Up:          return "up";
            case StrumDirection::Down:        return "down";
            case StrumDirection::Alternating: return "alternate";
        }
        // Reached only by a value outside the three cases. With no default in the switch, a
        // compiler can warn when a new direction is left out.
        return "up";
    }

    bool parseStrum (const juce::String& text, Feel& feel, juce::String& error)
    {
        // Without a colon the first call gives the whole text and the second an empty one: "0.5"
        // splits into "0.5" and "", "0.5:down" into "0.5" and "down".
        const auto amountText = text.upToFirstOccurrenceOf (":", false, false);
        const auto directionText = text.fromFirstOccurrenceOf (":", false, false);
        const auto amount = amountText.getDoubleValue();

        // getDoubleValue gives 0 for text that holds no number, so the range alone would accept
        // "abc"; isPlainDecimal is what refuses it.
        if (! isPlainDecimal (amountText) || amount < 0.0 || amount > 1.0)
        {
            error = "--strum " + quoted (text) + " is not a strum: give the spread from a chord's first note to its last as a "
                    "fraction of a sixteenth from 0 to 1, and after a colon the direction if not up: 0.5, 0.5:down, 1:alternate";
            return false;
        }

        auto direction = StrumDirection::Up;
        // Looks for the colon itself, not for an empty direction, so "0.5:" is an error and does
        // not quietly mean up.
        if (text.containsChar (':'))
        {
            const auto named = std::find_if (std::begin (strumDirections), std::end (strumDirections), [&] (StrumDirection d)
                                             { return directionText.equalsIgnoreCase (strumDirectionId (d)); });
            if (named == std::end (strumDirections))
            {
                error = "--strum " + quoted (text) + ": " + quoted (directionText) + " is not a strum direction: give up "
                        "(the lowest note first), down (the highest first) or alternate (chord by chord, starting up)";
                return false;
            }
            direction = *named;
        }

        // Halves round away from zero: 0.125 becomes 12.5 and is kept as 13. A spread below 0.005
        // becomes 0, which feelArguments treats as no strum.
        feel.strum = Feel::clampAmount ((std::int32_t) std::lround (amount * 100.0));
        feel.strumDirection = direction;
        return true;
    }

    bool parseHumanize (const juce::String& text, Feel& feel, juce::String& error)
    {
        const auto fail = [&] (const juce::String& why)
        {
            error = "--humanize " + quoted (text) + ": " + why;
            return false;
        };

        // Working on a copy keeps the strum fields and leaves `feel` as it was if a later item
        // fails. The three resets make a second --humanize replace the first one rather than add
        // to it.
        Feel humanized = feel;
        humanized.humanizeTiming = 0;
        humanized.humanizeVelocity = 0;
        humanized.humanizedParts.fill (true);

        const auto items = juce::StringArray::fromTokens (text, ",", "");
        // An empty text yields no items, so without this test the loop would be skipped and the
        // text accepted with both percentages at 0.
        if (text.trim().isEmpty())
            return fail ("give timing=N and velocity=N (whole percentages from 0 to 100) and, if not all five, "
                         "parts=P+P (" + partNames() + ")");

        // Items apply from left to right, and a key given twice keeps its last value.
        for (const auto& item : items)
        {
            const auto key = item.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto value = item.fromFirstOccurrenceOf ("=", false, false).trim();

            if (! item.containsChar ('='))
                return fail (quoted (item) + " is not KEY=VALUE (keys: timing, velocity, parts)");

            // Both percentages share one check; the conditional at the end picks the field that is
            // assigned.
            if (key.equalsIgnoreCase ("timing") || key.equalsIgnoreCase ("velocity"))
            {
                const auto percent = percentage (value);
                if (! percent.has_value())
                    return fail (key.toLowerCase() + "=" + value + " is not a whole percentage from 0 to 100");
                (key.equalsIgnoreCase ("timing") ? humanized.humanizeTiming : humanized.humanizeVelocity) = *percent;
            }
            else if (key.equalsIgnoreCase ("parts"))
            {
                // Clears the default of all parts first, since the names below can only switch
                // parts on.
                humanized.humanizedParts.fill (false);
                const auto names = juce::StringArray::fromTokens (value, "+", "");
                if (value.isEmpty())
                    return fail ("parts= names no part: give parts such as chords+melody (" + partNames() + ")");
                for (const auto& name : names)
                {
                    // A part named twice just sets the same flag again.
                    const auto part = partWithToolName (name.trim());
                    if (! part.has_value())
                        return fail (quoted (name) + " is not a part: give parts joined by + (" + partNames() + ")");
                    humanized.humanizedParts[(std::size_t) partIndex (*part)] = true;
                }
            }
            else
            {
                return fail (quoted (key) + " is not a key: give timing=N, velocity=N and parts=P+P");
            }
        }

        feel = humanized;
        return true;
    }

    // Goes through partTable rather than the text once typed, so the names come out in table order
    // whatever order they were given in.
    juce::StringArray humanizedPartNames (const Feel& feel)
    {
        juce::StringArray names;
        for (const auto& info : partTable)
            if (feel.humanizedParts[(std::size_t) partIndex (info.part)])
                names.add (info.toolName);
        return names;
    }

    juce::String feelArguments (const Feel& feel)
    {
        juce::String text;

        // Two digits keep 5 (0.05) apart from 50 (0.50, trimmed to 0.5). 100 needs its own case
        // because "0.100" would be trimmed to "0.1". With a strum of 0 the direction is dropped
        // too, as it has nothing to act on.
        if (feel.strum != 0)
        {
            // The percentage as the fraction it was given as: 50 is 0.5, 5 is 0.05, 100 is 1.
            const auto fraction = feel.strum >= 100 ? juce::String ("1")
                                                    : ("0." + juce::String (feel.strum).paddedLeft ('0', 2)).trimCharactersAtEnd ("0");
            text << " --strum " << fraction;
            if (feel.strumDirection != StrumDirection::Up)
                text << ":" << strumDirectionId (feel.strumDirection);
        }

        // With both percentages at 0 a choice of parts has no effect and is not written. If either
        // is set, both are written.
        if (feel.humanizeTiming != 0 || feel.humanizeVelocity != 0)
        {
            text << " --humanize timing=" << feel.humanizeTiming << ",velocity=" << feel.humanizeVelocity;
            // The full set is left out because parseHumanize starts from all parts.
            const auto parts = humanizedPartNames (feel);
            if (parts.size() != numParts)
                text << ",parts=" << parts.joinIntoString ("+");
        }

        return text;
    }

    juce::String feelOptionsUsage()
    {
        // The part list is built from partTable, so the help follows a change to the table; the
        // words "all five" do not.
        return "  --strum S       strum the chords, their notes one after another from the first on time:\n"
               "                  S is the spread from the first to the last, a fraction of a sixteenth\n"
               "                  from 0 to 1, and after a colon the direction: up (the lowest note\n"
               "                  first; the default), down, or alternate (chord by chord, starting up);\n"
               "                  e.g. 0.5:down (default 0: together)\n"
               "  --humanize H    move notes off the grid and vary their velocities: timing=N moves each\n"
               "                  up to N % of a sixty-fourth early or late, velocity=N changes it by up\n"
               "                  to N % of 20 (each 0..100), and parts=P+P names the parts it reaches\n"
               "                  (" + partNames() + "; default all five); e.g.\n"
               "                  timing=40,velocity=30,parts=chords+melody (default none). The feel\n"
               "                  draws from a source of its own: the parts stay as they are, and the\n"
               "                  same seed gives the same feel\n";
    }
}
