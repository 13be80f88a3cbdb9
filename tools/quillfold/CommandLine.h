#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Small helpers shared by the quillfold subcommands: reading option values,
// strict number parsing and the one-line error report.

namespace quillfold
{
    // Exit codes: 0 success, 1 the work failed (for example a file could not be
    // written), 2 the command line was wrong.
    inline constexpr int exitSuccess = 0;
    inline constexpr int exitFailure = 1;
    inline constexpr int exitUsage = 2;

    // The arguments after the subcommand's name, and a cursor over them.
    class ArgumentCursor
    {
    public:
        explicit ArgumentCursor (juce::StringArray argumentsToRead) : arguments (std::move (argumentsToRead)) {}

        bool atEnd() const noexcept { return index >= arguments.size(); }

        // The current argument's option name: "--key" for both "--key F#" and "--key=F#".
        juce::String optionName() const;

        // Moves past the current argument.
        void advance() noexcept { ++index; }

        // The value of the current option, taken from "--name=value" or from the next
        // argument (which is then consumed too). Nothing when it has no value; error
        // then says so.
        std::optional<juce::String> takeValue (juce::String& error);

        const juce::String& current() const { return arguments.getReference (index); }

    private:
        juce::StringArray arguments;
        int index = 0;
    };

    // A whole decimal number: an optional minus sign and digits only, within the
    // range of a signed 64-bit integer. Nothing for anything else ("", "1e3", "12x", " 5").
    std::optional<juce::int64> parseWholeNumber (const juce::String& text);

    // Writes "quillfold: error: <message>" as one line on stderr.
    void reportError (const juce::String& message);

    // Writes text to stdout as UTF-8.
    void printOut (const juce::String& text);

    // Quotes a text for an error message or a command line: "Liquid DnB".
    juce::String quoted (const juce::String& text);
}
