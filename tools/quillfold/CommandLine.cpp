/*
 * Implements the argument cursor, the strict number parser and the console output. A caller checks
 * atEnd before it reads an option's name, then either advances past a flag or calls takeValue,
 * which does its own advancing. Errors go to stderr and results to stdout, so the two can be
 * redirected apart.
 */
#include "CommandLine.h"

#include <iostream>
#include <limits>

namespace quillfold
{
    juce::String ArgumentCursor::optionName() const
    {
        const auto& argument = current();
        return argument.startsWith ("--") && argument.containsChar ('=') ? argument.upToFirstOccurrenceOf ("=", false, false)
                                                                          : argument;
    }

    std::optional<juce::String> ArgumentCursor::takeValue (juce::String& error)
    {
        const auto argument = current();
        const auto name = optionName();
        advance();

        // They differ only for the --name=value form. The split is at the first equals sign, so
        // --swap=2=Bbmaj7 yields 2=Bbmaj7.
        if (name != argument)
            return argument.fromFirstOccurrenceOf ("=", false, false);

        if (atEnd())
        {
            error = name + " needs a value";
            return std::nullopt;
        }

        // Taken as it stands even when it starts with a dash, which lets a negative number follow
        // its option.
        auto value = current();
        advance();
        return value;
    }

    std::optional<juce::int64> parseWholeNumber (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        size_t i = 0;
        const bool negative = ! utf8.empty() && utf8[0] == '-';
        if (negative)
            i = 1;

        if (i >= utf8.size())
            return std::nullopt;

        // Accumulate as a negative number so that the most negative value fits too.
        juce::int64 value = 0;
        constexpr auto lowest = std::numeric_limits<juce::int64>::min();

        for (; i < utf8.size(); ++i)
        {
            const auto c = utf8[i];
            if (c < '0' || c > '9')
                return std::nullopt;

            const auto digit = (juce::int64) (c - '0');
            // Refuses a digit before the next line could overflow. The prefix -922337203685477580
            // may still take an 8, which gives exactly the lowest value, but not a 9.
            if (value < (lowest + digit) / 10)
                return std::nullopt;

            value = value * 10 - digit;
        }

        if (negative)
            return value;

        // The lowest value has no positive counterpart, so 9223372036854775808 is accepted only
        // with a minus sign.
        if (value == lowest)
            return std::nullopt;

        return -value;
    }

    void reportError (const juce::String& message)
    {
        std::cerr << "quillfold: error: " << message.replaceCharacters ("\r\n", "  ").toStdString() << std::endl;
    }

    void printOut (const juce::String& text)
    {
        std::cout << text.toStdString();
        std::cout.flush();
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
}
