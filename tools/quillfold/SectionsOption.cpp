/*
 * Turns the text of --sections into a checked list of sections, builds a song from an idea and
 * that list, and writes the song's sections as JSON. parseSections handles what the user typed and
 * explains each refusal in one line. Its list goes to songOf, which generates music for each
 * section and joins it into one state that can be played like a single idea. sectionsToJson then
 * reads the sections of that song, so songOf has to come first.
 */
#include "SectionsOption.h"

#include "CommandLine.h"
#include "IdeaJson.h"

namespace quillfold
{
    std::optional<Arrangement> parseSections (const juce::String& text, juce::String& error)
    {
        const auto items = juce::StringArray::fromTokens (text, ",", "");
        Arrangement sections;

        for (const auto& rawItem : items)
        {
            const auto item = rawItem.trim();
            // Without a colon this gives the whole item, so "A" is recognised as a kind and then
            // refused below for its missing length, which is the more helpful message.
            const auto kind = parseSectionKind (item.upToFirstOccurrenceOf (":", false, false));
            if (! kind.has_value())
            {
                juce::StringArray names;
                for (const auto* name : sectionKindNames)
                    names.add (name);
                error = "--sections: unknown section kind in " + quoted (item) + " (choose one of "
                      + names.joinIntoString (", ") + ", each followed by :BARS)";
                return std::nullopt;
            }

            const auto bars = item.containsChar (':') ? parseWholeNumber (item.fromFirstOccurrenceOf (":", false, false).trim())
                                                      : std::optional<juce::int64>();
            // The number is clamped before it is narrowed to 32 bits. Otherwise 4294967304 would
            // wrap round to 8 and pass as a valid length; clamped, it becomes 1000 and is refused.
            if (! bars.has_value() || ! arrangement::isSectionLength ((std::int32_t) juce::jlimit<juce::int64> (0, 1000, *bars)))
            {
                error = "--sections: " + quoted (item) + " needs a length from " + juce::String (MusicalState::fewestBars)
                      + " to " + juce::String (MusicalState::mostBars) + " bars, as in " + juce::String (sectionKindName (*kind)) + ":8";
                return std::nullopt;
            }

            sections.push_back ({ *kind, (std::int32_t) *bars });
        }

        // An empty text has no items, so the loop never ran and set no error.
        if (sections.empty())
        {
            error = "--sections needs a list of sections such as \"Intro:8,A:8,B:8,Drop:8\"";
            return std::nullopt;
        }
        if ((int) sections.size() > arrangement::mostSections)
        {
            error = "--sections: " + juce::String ((int) sections.size()) + " sections, more than the "
                  + juce::String (arrangement::mostSections) + " a song may have";
            return std::nullopt;
        }
        // Needed besides the limit on the count: 16 sections of 32 bars each pass that one but
        // come to 512 bars, twice what a song may have.
        if (arrangement::totalBars (sections) > arrangement::mostBars)
        {
            error = "--sections: " + juce::String (arrangement::totalBars (sections)) + " bars in all, more than the "
                  + juce::String (arrangement::mostBars) + " a song may have";
            return std::nullopt;
        }
        return sections;
    }

    Song songOf (const MusicalState& idea, const Arrangement& arrangement)
    {
        Song song;
        // The list is clamped first and kept in the song, so that the generated sections, the
        // joined state and song.arrangement all describe the same lengths. Using the caller's list
        // for the later steps could make them disagree.
        song.arrangement = arrangement::clamped (arrangement, idea.bars);
        song.sections = generateSections (idea, song.arrangement);
        song.state = joinSections (idea, song.sections);
        return song;
    }

    namespace
    {
        // The value of one field of a one-line JSON object written by stateToJson, where the
        // field's value is a list: from its "[" to the matching "]".
        juce::String listField (const juce::String& json, const juce::String& name)
        {
            const auto key = "\"" + name + "\":[";
            const auto from = json.indexOf (key);
            if (from < 0)
                return "[]";

            // Starts on the list's own "[", the last character of key. Nested lists raise the
            // depth and their ends lower it, so in "[[1,2],[3]]" the depth returns to 0 only at
            // the final bracket. Brackets inside strings would be counted as well, so the lists
            // must not contain them.
            int depth = 0;
            for (int i = from + key.length() - 1; i < json.length(); ++i)
            {
                if (json[i] == '[')
                    ++depth;
                else if (json[i] == ']' && --depth == 0)
                    return json.substring (from + key.length() - 1, i + 1);
            }
            return "[]";
        }
    }

    juce::String sectionsToJson (const Song& song)
    {
        juce::StringArray items;
        for (const auto& section : song.sections)
        {
            // The parts as the idea's JSON writes them, the feel drawn for the section's own notes.
            const auto json = stateToJson (section.state);
            juce::String item;
            // The start bar is the section's place in the song, while the parts are copied from
            // the section's own state.
            item << "{\"kind\":" << jsonString (sectionKindName (section.section.kind))
                 << ",\"startBar\":" << section.startBar << ",\"bars\":" << section.state.bars;
            for (const auto* part : { "chords", "melody", "bass", "arp", "drums" })
                item << "," << jsonString (part) << ":" << listField (json, part);
            items.add (item + "}");
        }
        return "[" + items.joinIntoString (",") + "]";
    }

    // The text ends with a line break, and render's help adds one more indented line to finish the
    // sentence. Keep that ending when changing the wording, along with the limits, which are typed
    // out here.
    juce::String sectionsUsage()
    {
        return "  --sections LIST  make a song of the idea: sections KIND:BARS separated by commas, the kinds\n"
               "                  A (the idea), B (a variation), Intro, Breakdown, Build, Drop and Outro,\n"
               "                  2 to 32 bars each, at most 16 sections and 256 bars in all, as in\n"
               "                  \"Intro:8,A:8,B:8,Breakdown:4,Build:4,Drop:8\"\n";
    }
}
