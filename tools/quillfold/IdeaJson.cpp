/*
 * Turns a musical state, or a list of chord alternatives, into compact JSON by joining strings,
 * without a JSON library. Small helpers build the lists of pitches, notes and chords, and
 * stateToJson strings them together in a fixed order. The feel is computed from the state at that
 * moment and matched to notes and chords by index, so the written values stay as they are and the
 * shifts appear beside them. Text values go through jsonString for escaping, while numbers and
 * nested lists are inserted as they are.
 */
#include "IdeaJson.h"
#include "FeelOptions.h"

#include "analysis/ChordDegrees.h"
#include "export/MidiFileBuilder.h"
#include "feel/IdeaFeel.h"

namespace quillfold
{
    juce::String jsonString (const juce::String& text)
    {
        juce::String result ("\"");

        // Steps through whole characters, not bytes, so text outside ASCII is copied as it is and
        // needs no escape.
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

        // A velocity as the feel plays it: as written where the feel leaves it.
        std::int32_t playedVelocity (std::int32_t written, const NoteFeel& feel)
        {
            // A change of zero bypasses velocityFrom, so the stored velocity is reported exactly
            // as it is.
            return feel.velocityChange == 0 ? written : feel.velocityFrom (written);
        }

        // The notes of a part with the feel of each (ideaFeel::feelOfPart): "offset" where it moves
        // one, and "endOffset" where its end moves otherwise (cut where the next of its pitch starts).
        juce::String noteList (const std::vector<NoteEvent>& notes, const std::vector<NoteFeel>& feel)
        {
            juce::StringArray items;
            for (std::size_t i = 0; i < notes.size(); ++i)
            {
                const auto& note = notes[i];
                // The feel list may be shorter than the notes; a note past its end counts as
                // unmoved.
                const auto played = i < feel.size() ? feel[i] : NoteFeel {};
                // A missing "endOffset" means the end moves along with the start, not that it
                // stays. Start and end both moved by -10 give just "offset":-10; a start moved by
                // 12 with its end left in place gives "offset":12 and "endOffset":0, and the zero
                // has to be written.
                items.add ("{\"pitch\":" + juce::String (note.pitch) + ",\"start\":" + juce::String (note.start)
                           + ",\"length\":" + juce::String (note.length) + ",\"velocity\":" + juce::String (playedVelocity (note.velocity, played))
                           + (played.startTicks != 0 ? ",\"offset\":" + juce::String (played.startTicks) : juce::String())
                           + (played.endTicks != played.startTicks ? ",\"endOffset\":" + juce::String (played.endTicks) : juce::String()) + "}");
            }
            return "[" + items.joinIntoString (",") + "]";
        }

        // The chords with the feel of each one's pitches (ideaFeel::feelOfChords): "offsets" where
        // it moves a note of the chord, "endOffsets" where it moves an end (the humanizing; a strum
        // keeps them), "velocities" (from the files' chord velocity) where it changes one; last,
        // each chord's "degree" in the key and mode (chordDegrees).
        juce::String chordList (const std::vector<ChordEvent>& chords, const std::vector<std::vector<NoteFeel>>& feel,
                                std::int32_t key, Mode mode)
        {
            // One degree per chord is expected here, since the list is read below by chord index
            // without a bounds check.
            const auto degrees = chordDegrees (chords, key, mode);
            juce::StringArray items;
            for (std::size_t c = 0; c < chords.size(); ++c)
            {
                const auto& chord = chords[c];
                juce::StringArray offsets, endOffsets, velocities;
                // The three lists are filled for every pitch, zeros included, so that their
                // entries line up with "pitches". These flags decide afterwards whether a list is
                // printed: starts of 0, 10 and 20 print [0,10,20], while three zeros print
                // nothing.
                bool moved = false, endsMoved = false, louder = false;
                for (std::size_t k = 0; k < chord.pitches.size(); ++k)
                {
                    const auto played = c < feel.size() && k < feel[c].size() ? feel[c][k] : NoteFeel {};
                    offsets.add (juce::String (played.startTicks));
                    endOffsets.add (juce::String (played.endTicks));
                    // Ends are compared with zero here, not with the start as in noteList. A chord
                    // with "offsets" and no "endOffsets" therefore has its starts moved and its
                    // ends left in place.
                    endsMoved = endsMoved || played.endTicks != 0;
                    velocities.add (juce::String (played.velocityFrom (midiExport::chordVelocity)));
                    moved = moved || played.startTicks != 0;
                    louder = louder || played.velocityChange != 0;
                }

                items.add ("{\"root\":" + juce::String (chord.root) + ",\"pitches\":" + pitchList (chord.pitches)
                           + ",\"start\":" + juce::String (chord.start) + ",\"length\":" + juce::String (chord.length)
                           + (moved ? ",\"offsets\":[" + offsets.joinIntoString (",") + "]" : juce::String())
                           + (endsMoved ? ",\"endOffsets\":[" + endOffsets.joinIntoString (",") + "]" : juce::String())
                           + (louder ? ",\"velocities\":[" + velocities.joinIntoString (",") + "]" : juce::String())
                           + ",\"degree\":" + jsonString (degrees[c]) + "}");
            }
            return "[" + items.joinIntoString (",") + "]";
        }

        // {"strum":50,"strumDirection":"down","humanizeTiming":40,"humanizeVelocity":30,
        // "humanizedParts":["chords","melody"]}
        juce::String feelObject (const Feel& feel)
        {
            // The names are quoted one by one here because joinIntoString adds nothing but the
            // commas.
            juce::StringArray parts;
            for (const auto& name : humanizedPartNames (feel))
                parts.add (jsonString (name));

            return "{\"strum\":" + juce::String (feel.strum) + ",\"strumDirection\":" + jsonString (strumDirectionId (feel.strumDirection))
                 + ",\"humanizeTiming\":" + juce::String (feel.humanizeTiming) + ",\"humanizeVelocity\":" + juce::String (feel.humanizeVelocity)
                 + ",\"humanizedParts\":[" + parts.joinIntoString (",") + "]}";
        }
    }

    juce::String alternativesToJson (const std::vector<ChordAlternative>& alternatives, const MusicalState& state, int chordIndex)
    {
        juce::StringArray items;
        for (const auto& a : alternatives)
        {
            // The start and length of 0 are placeholders for building a chord event; neither
            // reaches the JSON.
            const ChordEvent inPlace { a.root, a.pitches, 0, 0 };
            // The index is cast to an unsigned type, so it must not be negative. The degree is
            // worked out among the state's own chords, which is why the same candidate can read
            // differently at another index.
            const auto degree = chordDegreeInPlace (state.chords, (std::size_t) chordIndex, inPlace, state.key, modeOf (state));
            items.add ("{\"name\":" + jsonString (a.name) + ",\"family\":" + jsonString (a.family) + ",\"root\":" + juce::String (a.root)
                       + ",\"pitches\":" + pitchList (a.pitches) + ",\"commonTones\":" + juce::String (a.commonTones)
                       + ",\"movement\":" + juce::String (a.movement) + ",\"degree\":" + jsonString (degree) + "}");
        }
        return "[" + items.joinIntoString (",") + "]";
    }

    juce::String withField (const juce::String& object, const juce::String& name, const juce::String& value)
    {
        // Cuts off the closing brace and puts it back after the new field: {"a":1} with b and 2
        // becomes {"a":1,"b":2}. The object must end in its brace and hold a field already,
        // because a comma is put in front of the new one. The name is escaped here, but the value
        // goes in untouched, so a text value has to pass through jsonString first.
        return object.trimEnd().dropLastCharacters (1) + "," + jsonString (name) + ":" + value + "}";
    }

    juce::String stateToJson (const MusicalState& state)
    {
        // Optional fields carry their own leading comma and vanish as a whole when their setting
        // is at its default, so the commas stay right whichever are present. The drums' density
        // sits inside the "density" object, before its closing brace. A new optional field should
        // follow the same pattern, or the JSON of ideas that don't use it will change.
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
             + (! state.feel.isStraight() ? ",\"feel\":" + feelObject (state.feel) : juce::String())
             + ",\"chords\":" + chordList (state.chords, ideaFeel::feelOfChords (state), state.key, modeOf (state))
             + ",\"melody\":" + noteList (state.melody, ideaFeel::feelOfPart (state, Part::Melody))
             + ",\"bass\":" + noteList (state.bass, ideaFeel::feelOfPart (state, Part::Bass))
             + ",\"arp\":" + noteList (state.arp, ideaFeel::feelOfPart (state, Part::Arp))
             + ",\"drums\":" + noteList (state.drums, ideaFeel::feelOfPart (state, Part::Drums))
             + "}";
    }
}
