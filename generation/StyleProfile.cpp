/*
 * Turns a style's name into melody, bass and arpeggio settings. The tables are constants, and the
 * lookup writes them in layers onto one profile: a later layer overwrites an earlier one, and the
 * formulas near the end read what the earlier layers left, so the order matters. Tables that cover
 * the whole catalogue are read by index, the two short ones by name. A name outside the catalogue
 * keeps the default rows and still gets the values derived from them.
 */
#include "generation/StyleProfile.h"

#include "generation/StyleCatalogue.h"

#include <array>

// The profile is built in four stages: defaults, style block,
// register and gate block, derived block. Every value is single precision.

namespace
{
    // Stage 2, melody table.
    struct MelodyRow
    {
        const char* melodyMode;
        // Rows are filled by position and these are all floats, so swapping two columns or two
        // members still compiles and silently changes the settings.
        float repetition, shortNoteChance, chordToneChance, melodyRestChance, longNoteChance, sparseRestChance;
    };

    // Stage 2, bass table.
    struct BassRow
    {
        const char* bassMode;
        // legato is also the input for sustainedBassWeight in the last stage.
        float restChance, legato, bassThinning, bassFollowChance;
    };

    // Stage 2, arpeggio table.
    struct ArpRow
    {
        const char* arpMode;
        // sustain stands in the arpeggio table but also decides sustainedBassChance in the last
        // stage.
        float sustain, arpDensity, arpRestChance;
    };

    // Stage 3, register and gate table.
    struct RegisterRow
    {
        std::int32_t bassLow, bassHigh;
        float bassLeapSmoothing, bassStepSmoothing, bassOctaveChance;
        std::int32_t arpStepLength;
        std::array<std::int32_t, 8> arpGatePattern;
        // Limited to 0.45 .. 0.96 in the last stage; the rows below already lie within that, the
        // highest exactly on 0.96.
        float arpPatternHold;
    };

    // Stage 4, fixed values that replace the formulas for five styles.
    struct FixedRow
    {
        const char* style;
        float motifRepeatChance, sustainedBassChance, sustainedBassWeight, arpDensityJitter;
    };

    // Rows in catalogue order (StyleCatalogue.cpp), so that a catalogue index selects a row.
    const std::array<MelodyRow, numStyles> melodyRows { {
        { "Lyrical",      0.62f, 0.34f, 0.72f, 0.20f, 0.42f, 0.18f },  // Liquid DnB
        { "Lyrical",      0.58f, 0.28f, 0.72f, 0.24f, 0.50f, 0.24f },  // Melodic DnB
        { "Hook",         0.64f, 0.42f, 0.72f, 0.18f, 0.30f, 0.10f },  // Dancefloor DnB
        { "Staccato",     0.54f, 0.54f, 0.62f, 0.30f, 0.10f, 0.25f },  // Neuro DnB
        { "Sparse",       0.56f, 0.56f, 0.66f, 0.36f, 0.16f, 0.34f },  // Jungle
        { "Hook",         0.76f, 0.22f, 0.76f, 0.16f, 0.46f, 0.10f },  // House
        { "Sparse",       0.66f, 0.18f, 0.74f, 0.34f, 0.62f, 0.34f },  // Deep House
        { "Sparse",       0.50f, 0.48f, 0.66f, 0.30f, 0.28f, 0.30f },  // UK Garage
        { "Ambient",      0.44f, 0.14f, 0.64f, 0.48f, 0.80f, 0.46f },  // Future Garage
        { "Sparse",       0.52f, 0.44f, 0.66f, 0.34f, 0.24f, 0.34f },  // 2-Step
        { "Sequence",     0.68f, 0.36f, 0.72f, 0.14f, 0.42f, 0.08f },  // Trance
        { "Sequence",     0.82f, 0.16f, 0.74f, 0.24f, 0.60f, 0.10f },  // Melodic Techno
        { "Lyrical",      0.70f, 0.16f, 0.76f, 0.26f, 0.72f, 0.16f },  // Progressive House
        { "Sequence",     0.72f, 0.24f, 0.74f, 0.18f, 0.50f, 0.10f },  // Synthwave
        { "Sparse",       0.44f, 0.22f, 0.70f, 0.52f, 0.72f, 0.50f },  // Neo Soul
        { "CallResponse", 0.48f, 0.20f, 0.70f, 0.46f, 0.68f, 0.42f },  // R&B
        { "Vocal",        0.66f, 0.22f, 0.78f, 0.28f, 0.52f, 0.22f },  // Pop
        { "Ambient",      0.34f, 0.06f, 0.62f, 0.64f, 0.92f, 0.68f },  // Ambient
        { "Staccato",     0.52f, 0.46f, 0.68f, 0.34f, 0.18f, 0.30f },  // Breakbeat
        { "Sparse",       0.40f, 0.20f, 0.64f, 0.56f, 0.76f, 0.52f },  // Lo-Fi
    } };
    // Shows only for a name outside the catalogue: a catalogue row later overwrites each field
    // taken from here.
    const MelodyRow defaultMelodyRow { "Lyrical", 0.58f, 0.28f, 0.70f, 0.24f, 0.44f, 0.20f };

    // The array type does not prove the table complete: with a row left out, the last one would
    // hold zeros and a null mode, and the rows after the gap would serve the wrong styles.
    const std::array<BassRow, numStyles> bassRows { {
        { "Groove",     0.16f, 0.40f, 0.10f, 0.10f },  // Liquid DnB
        { "Sustain",    0.16f, 0.66f, 0.06f, 0.34f },  // Melodic DnB
        { "Punchy",     0.13f, 0.28f, 0.08f, 0.04f },  // Dancefloor DnB
        { "Syncopated", 0.22f, 0.16f, 0.06f, 0.02f },  // Neuro DnB
        { "Punchy",     0.24f, 0.18f, 0.05f, 0.02f },  // Jungle
        { "Groove",     0.10f, 0.50f, 0.04f, 0.18f },  // House
        { "Sustain",    0.20f, 0.78f, 0.02f, 0.42f },  // Deep House
        { "Syncopated", 0.22f, 0.28f, 0.08f, 0.04f },  // UK Garage
        { "Sustain",    0.34f, 0.86f, 0.00f, 0.62f },  // Future Garage
        { "Syncopated", 0.22f, 0.24f, 0.06f, 0.02f },  // 2-Step
        { "Rolling",    0.08f, 0.30f, 0.02f, 0.04f },  // Trance
        { "Sustain",    0.16f, 0.84f, 0.02f, 0.34f },  // Melodic Techno
        { "Sustain",    0.14f, 0.88f, 0.01f, 0.42f },  // Progressive House
        { "Sustain",    0.12f, 0.64f, 0.02f, 0.24f },  // Synthwave
        { "Sustain",    0.30f, 0.84f, 0.01f, 0.44f },  // Neo Soul
        { "Sustain",    0.28f, 0.82f, 0.02f, 0.36f },  // R&B
        { "Groove",     0.22f, 0.44f, 0.04f, 0.12f },  // Pop
        { "Sustain",    0.48f, 0.94f, 0.00f, 0.72f },  // Ambient
        { "Syncopated", 0.24f, 0.22f, 0.06f, 0.02f },  // Breakbeat
        { "Sustain",    0.34f, 0.82f, 0.01f, 0.50f },  // Lo-Fi
    } };
    const BassRow defaultBassRow { "Groove", 0.18f, 0.48f, 0.08f, 0.10f };

    const std::array<ArpRow, numStyles> arpRows { {
        { "Broken",  0.35f, 0.58f, 0.10f },  // Liquid DnB
        { "Broken",  0.46f, 0.58f, 0.10f },  // Melodic DnB
        { "Pulse",   0.34f, 0.68f, 0.05f },  // Dancefloor DnB
        { "Broken",  0.16f, 0.72f, 0.12f },  // Neuro DnB
        { "Pulse",   0.18f, 0.74f, 0.14f },  // Jungle
        { "Pulse",   0.54f, 0.72f, 0.03f },  // House
        { "Sparse",  0.66f, 0.58f, 0.22f },  // Deep House
        { "Broken",  0.34f, 0.58f, 0.08f },  // UK Garage
        { "Sparse",  0.70f, 0.40f, 0.30f },  // Future Garage
        { "Pulse",   0.30f, 0.58f, 0.08f },  // 2-Step
        { "Trance",  0.42f, 0.90f, 0.02f },  // Trance
        { "Pulse",   0.68f, 0.70f, 0.04f },  // Melodic Techno
        { "Sparse",  0.70f, 0.66f, 0.18f },  // Progressive House
        { "Pulse",   0.54f, 0.62f, 0.05f },  // Synthwave
        { "Sparse",  0.72f, 0.34f, 0.34f },  // Neo Soul
        { "Sparse",  0.70f, 0.42f, 0.34f },  // R&B
        { "Sparse",  0.46f, 0.50f, 0.18f },  // Pop
        { "Sparse",  0.90f, 0.18f, 0.46f },  // Ambient
        { "Broken",  0.28f, 0.60f, 0.10f },  // Breakbeat
        { "Sparse",  0.76f, 0.28f, 0.30f },  // Lo-Fi
    } };
    const ArpRow defaultArpRow { "Broken", 0.44f, 0.50f, 0.10f };

    // Stage 3: the first row serves every style not listed and the default.
    const RegisterRow defaultRegisterRow { 36, 55, 0.58f, 0.28f, 0.010f, 2, { 1, 0, 1, 0, 1, 0, 1, 0 }, 0.75f };

    // Held by name because only some styles have a row of their own; the others keep
    // defaultRegisterRow.
    struct NamedRegisterRow
    {
        const char* style;
        RegisterRow row;
    };

    // Each name must match the catalogue's spelling exactly, or its row is never chosen and the
    // default stays without any sign.
    const std::array<NamedRegisterRow, 9> registerRows { {
        { "UK Garage",  { 38, 53, 0.62f, 0.22f, 0.005f, 2, { 1, 0, 1, 1, 0, 1, 0, 1 }, 0.88f } },
        { "2-Step",     { 38, 53, 0.66f, 0.20f, 0.005f, 2, { 1, 0, 1, 1, 0, 1, 0, 0 }, 0.90f } },
        { "Breakbeat",  { 36, 55, 0.60f, 0.25f, 0.008f, 2, { 1, 1, 0, 1, 0, 1, 1, 0 }, 0.78f } },
        { "Jungle",     { 36, 55, 0.64f, 0.22f, 0.012f, 1, { 1, 1, 1, 0, 1, 0, 1, 1 }, 0.70f } },
        { "Liquid DnB", { 36, 57, 0.64f, 0.24f, 0.015f, 2, { 1, 0, 0, 1, 0, 1, 0, 0 }, 0.72f } },
        { "Neuro DnB",  { 36, 55, 0.58f, 0.30f, 0.018f, 1, { 1, 1, 0, 1, 1, 0, 1, 0 }, 0.58f } },
        { "House",      { 36, 55, 0.72f, 0.18f, 0.006f, 2, { 1, 0, 1, 0, 1, 0, 1, 0 }, 0.92f } },
        { "Deep House", { 36, 55, 0.72f, 0.18f, 0.006f, 2, { 1, 0, 1, 0, 1, 0, 1, 0 }, 0.92f } },
        { "Ambient",    { 34, 52, 0.82f, 0.12f, 0.002f, 4, { 1, 0, 0, 0, 1, 0, 0, 0 }, 0.96f } },
    } };

    // For Liquid DnB the formulas would give about 0.63, 0.38 and 0.34 from its repetition 0.62,
    // sustain 0.35 and legato 0.40; the row sets 0.66, 0.62 and 0.58 instead. Retuning those
    // inputs for these five styles therefore leaves these results unchanged.
    const std::array<FixedRow, 5> fixedRows { {
        { "Liquid DnB",     0.66f, 0.62f, 0.58f, 0.34f },
        { "Melodic DnB",    0.66f, 0.62f, 0.58f, 0.34f },
        { "Dancefloor DnB", 0.58f, 0.38f, 0.26f, 0.22f },
        { "Neuro DnB",      0.46f, 0.28f, 0.16f, 0.22f },
        { "Jungle",         0.50f, 0.48f, 0.32f, 0.22f },
    } };

    void applyStyleBlock (StyleProfile& p, const MelodyRow& m, const BassRow& b, const ArpRow& a)
    {
        p.repetition = m.repetition;
        // The plain restChance comes from the bass row; melody and arpeggio have rest fields of
        // their own.
        p.restChance = b.restChance;
        p.sustain = a.sustain;
        p.arpDensity = a.arpDensity;
        p.shortNoteChance = m.shortNoteChance;
        p.chordToneChance = m.chordToneChance;
        p.melodyMode = m.melodyMode;
        p.bassMode = b.bassMode;
        p.arpMode = a.arpMode;
        p.melodyRestChance = m.melodyRestChance;
        p.longNoteChance = m.longNoteChance;
        p.sparseRestChance = m.sparseRestChance;
        p.legato = b.legato;
        p.bassThinning = b.bassThinning;
        p.bassFollowChance = b.bassFollowChance;
        p.arpRestChance = a.arpRestChance;
    }

    void applyRegisterBlock (StyleProfile& p, const RegisterRow& r)
    {
        p.bassLow = r.bassLow;
        p.bassHigh = r.bassHigh;
        p.bassLeapSmoothing = r.bassLeapSmoothing;
        p.bassStepSmoothing = r.bassStepSmoothing;
        p.bassOctaveChance = r.bassOctaveChance;
        p.arpStepLength = r.arpStepLength;
        p.arpGatePattern = r.arpGatePattern;
        // Equal to the number of entries in arpGatePattern; a pattern of another size needs this
        // changed with it.
        p.arpGateLength = 8;
        p.arpPatternHold = r.arpPatternHold;
    }

    // The limits come first and the value last, unlike std::clamp. All three are floats, so a
    // wrong order would still compile.
    float limitedFloat (float low, float high, float value) noexcept
    {
        return value < low ? low : (value > high ? high : value);
    }
}

StyleProfile lookUpStyleProfile (const juce::String& styleName)
{
    StyleProfile profile;

    // Stage 1: defaults.
    applyStyleBlock (profile, defaultMelodyRow, defaultBassRow, defaultArpRow);
    // Needed for catalogue styles too: Trance, for one, has no row in registerRows and keeps these
    // values.
    applyRegisterBlock (profile, defaultRegisterRow);

    // The match is exact, so "house" gives -1 and is treated as an unknown style.
    const auto index = findStyleIndex (styleName);

    if (index >= 0)
    {
        // Stage 2: the style block.
        const auto row = (size_t) index;
        // The index test above guards this: -1 turned into size_t would be far outside the tables.
        applyStyleBlock (profile, melodyRows[row], bassRows[row], arpRows[row]);

        // Stage 3: the register and gate block.
        for (const auto& named : registerRows)
        {
            if (styleName == juce::StringRef (named.style))
            {
                applyRegisterBlock (profile, named.row);
                break;
            }
        }
    }

    // Stage 4: the derived block, in single precision.
    const float repetition = profile.repetition;
    // Read only now, so these are the style's own values when it is in the catalogue and the
    // defaults otherwise.
    const float sustain = profile.sustain;
    const float legato = profile.legato;

    // Repetition 0.82 gives 0.5904 + 0.18 = 0.7704. The tables' 0.34 .. 0.82 stay inside the
    // limits, which take effect only below about 0.028 or above about 0.972.
    profile.motifRepeatChance = limitedFloat (0.2f, 0.88f, 0.72f * repetition + 0.18f);
    // While sustain lies in 0 .. 1 the result runs from 0.22 to 0.67, so it has no limits of its
    // own; the default 0.44 gives 0.418.
    profile.sustainedBassChance = 0.45f * sustain + 0.22f;
    profile.sustainedBassWeight = 0.55f * legato + 0.12f;
    // Of the fixed rows only Liquid DnB and Melodic DnB depart from this value, with 0.34.
    profile.arpDensityJitter = 0.22f;
    // Reads and writes the same field, so it has to follow the register block that sets it.
    profile.arpPatternHold = limitedFloat (0.45f, 0.96f, profile.arpPatternHold);

    // The fixed names are all in the catalogue, so a name outside it could match none and the
    // comparisons are skipped.
    if (index >= 0)
    {
        for (const auto& fixed : fixedRows)
        {
            if (styleName == juce::StringRef (fixed.style))
            {
                // Written after the formulas, which would otherwise overwrite these values.
                // arpPatternHold is not among them and keeps its limited value.
                profile.motifRepeatChance = fixed.motifRepeatChance;
                profile.sustainedBassChance = fixed.sustainedBassChance;
                profile.sustainedBassWeight = fixed.sustainedBassWeight;
                profile.arpDensityJitter = fixed.arpDensityJitter;
                break;
            }
        }
    }

    return profile;
}
