/*
 * Writes musical states and chord alternatives as compact JSON by joining text, without a JSON
 * tree in between. Names, styles and ids go through the one escaping routine, numbers are written
 * as they are, and the list helpers join finished items with commas, so an empty vector becomes
 * []. Chords and alternatives share the helper for pitches. Further fields are added to an object
 * that is already text.
 */
#include "IdeaJson.h"

namespace quillfold
{
    juce::String jsonString (const juce::String& text)
    {
        juce::String result ("\"");

        // The loop steps by whole characters rather than bytes, so an accented letter or a symbol
        // reaches the switch as one code and is copied unescaped by the default branch.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            switch (c)
            {
                case '"':  result << "\\\""; break;
                case '\\': result << "\\\\"; break;
                case '\n': result << "\\n"; break;
                case '\r': result << "\\r"; break;
                case '\t': result << "\\t"; break;
                case '\b': result << "\\b"; break;
                case '\f': result << "\\f"; break;
                default:
                    if (c < 0x20)
                        result << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                    else
                        result << juce::String::charToString (c);
                    break;
            }
        }

        return result + "\"";
    }

    namespace
    {
        // [66,69,73]
        juce::String pitchList (const std::vector<std::int32_t>& pitches)
        {
            juce::StringArray items;
            for (const auto pitch : pitches)
                items.add (juce::String (pitch));
            return "[" + items.joinIntoString (",") + "]";
        }

        juce::String noteList (const std::vector<NoteEvent>& notes)
        {
            juce::StringArray items;
            for (const auto& note : notes)
                items.add ("{\"pitch\":" + juce::String (note.pitch) + ",\"start\":" + juce::String (note.start)
                           + ",\"length\":" + juce::String (note.length) + ",\"velocity\":" + juce::String (note.velocity) + "}");
            return "[" + items.joinIntoString (",") + "]";
        }

        juce::String chordList (const std::vector<ChordEvent>& chords)
        {
            juce::StringArray items;
            for (const auto& chord : chords)
                items.add ("{\"root\":" + juce::String (chord.root) + ",\"pitches\":" + pitchList (chord.pitches)
                           + ",\"start\":" + juce::String (chord.start) + ",\"length\":" + juce::String (chord.length) + "}");
            return "[" + items.joinIntoString (",") + "]";
        }
    }

    juce::String alternativesToJson (const std::vector<ChordAlternative>& alternatives)
    {
        juce::StringArray items;
        for (const auto& a : alternatives)
            items.add ("{\"name\":" + jsonString (a.name) + ",\"family\":" + jsonString (a.family) + ",\"root\":" + juce::String (a.root)
                       + ",\"pitches\":" + pitchList (a.pitches) + ",\"commonTones\":" + juce::String (a.commonTones)
                       + ",\"movement\":" + juce::String (a.movement) + "}");
        return "[" + items.joinIntoString (",") + "]";
    }

    // The closing brace is cut off, then a comma, the field and a new brace are added: {"key":54}
    // with the name seed and the value 7 becomes {"key":54,"seed":7}. The comma is unconditional,
    // so the object must already hold a field. The value is inserted unescaped, so text has to
    // pass through jsonString first.
    juce::String withField (const juce::String& object, const juce::String& name, const juce::String& value)
    {
        return object.trimEnd().dropLastCharacters (1) + "," + jsonString (name) + ":" + value + "}";
    }

    juce::String stateToJson (const MusicalState& state)
    {
        // The optional pieces carry their own leading comma and otherwise add an empty string, so
        // the commas stay right either way. The drums density has to come before the brace that
        // closes "density".
        return "{\"key\":" + juce::String (state.key)
             + ",\"isMinor\":" + (state.isMinor ? "true" : "false")
             + ",\"mode\":" + jsonString (modeId (modeOf (state)))
             + ",\"bars\":" + juce::String (state.bars)
             + ",\"style\":" + jsonString (state.style)
             + ",\"density\":{\"melody\":" + jsonString (partDensityId (state.melodyDensity))
             + ",\"bass\":" + jsonString (partDensityId (state.bassDensity))
             + ",\"arp\":" + jsonString (partDensityId (state.arpDensity))
             + (state.drumsDensity != PartDensity::Normal ? ",\"drums\":" + jsonString (partDensityId (state.drumsDensity)) : juce::String()) + "}"
             + ",\"swing\":" + juce::String (state.swing)
             + (state.voicing != ChordVoicing::AsGenerated ? ",\"voicing\":" + jsonString (chordVoicingId (state.voicing)) : juce::String())
             + ",\"chords\":" + chordList (state.chords)
             + ",\"melody\":" + noteList (state.melody)
             + ",\"bass\":" + noteList (state.bass)
             + ",\"arp\":" + noteList (state.arp)
             + ",\"drums\":" + noteList (state.drums)
             + "}";
    }
}
