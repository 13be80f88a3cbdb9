#include "generation/ModeProgressions.h"

namespace chords
{
    const std::array<ModeProgressionTemplates, 5> modeProgressions { {
        // Dorian: minor with a raised sixth, heard in the major IV (degree 3) that every
        // template holds; the diminished vi (degree 5) is left out, the minor v and ii and
        // the major bIII and bVII keep it modal rather than plain minor.
        { Mode::Dorian, 3,
          { { { 0, 3, 2, 6 }, { 0, 3, 4, 6 }, { 0, 6, 3, 4 }, { 0, 1, 3, 4 }, { 0, 2, 6, 3 },
              { 4, 3, 0, 6 }, { 1, 3, 0, 6 }, { 2, 3, 0, 6 }, { 6, 4, 3, 0 }, { 3, 4, 0, 6 },
              { 6, 2, 3, 0 }, { 4, 6, 0, 3 }, { 2, 0, 3, 6 }, { 3, 6, 4, 0 } } } },

        // Phrygian: minor with a lowered second, heard in the major bII (degree 1) that every
        // template holds, most often right beside the tonic; the diminished v (degree 4) is
        // left out.
        { Mode::Phrygian, 1,
          { { { 0, 5, 1, 6 }, { 0, 3, 5, 1 }, { 0, 6, 3, 1 }, { 0, 5, 3, 1 }, { 0, 2, 5, 1 },
              { 5, 1, 0, 6 }, { 5, 0, 3, 1 }, { 2, 1, 0, 6 }, { 6, 5, 1, 0 }, { 3, 1, 0, 6 },
              { 6, 2, 1, 0 }, { 5, 1, 0, 3 }, { 1, 0, 5, 6 }, { 3, 6, 1, 0 } } } },

        // Lydian: major with a raised fourth, heard in the major II (degree 1) that every
        // template holds, usually where major would have its IV; the diminished #iv
        // (degree 3) is left out.
        { Mode::Lydian, 1,
          { { { 0, 4, 5, 1 }, { 0, 5, 1, 4 }, { 0, 1, 4, 5 }, { 0, 4, 1, 5 }, { 0, 2, 5, 1 },
              { 5, 1, 0, 4 }, { 1, 2, 0, 4 }, { 4, 5, 0, 1 }, { 1, 5, 0, 4 }, { 5, 0, 1, 4 },
              { 0, 1, 2, 1 }, { 5, 4, 1, 0 }, { 1, 4, 0, 5 }, { 2, 1, 0, 4 } } } },

        // Mixolydian: major with a lowered seventh, heard in the major bVII (degree 6) that
        // every template holds, and in the minor v that stands where major has its V; the
        // diminished iii (degree 2) is left out.
        { Mode::Mixolydian, 6,
          { { { 0, 4, 6, 3 }, { 0, 6, 3, 4 }, { 0, 3, 6, 5 }, { 0, 4, 1, 6 }, { 0, 6, 5, 3 },
              { 5, 3, 0, 6 }, { 3, 6, 0, 4 }, { 4, 6, 0, 3 }, { 1, 6, 0, 4 }, { 5, 0, 3, 6 },
              { 3, 4, 0, 6 }, { 6, 4, 1, 0 }, { 1, 4, 6, 0 }, { 6, 5, 0, 4 } } } },

        // Harmonic Minor: minor with a raised seventh, heard in the major V (degree 4, its
        // seventh a dominant one) that every template holds, leading back to the tonic; the
        // diminished ii and vii and the augmented bIII (degrees 1, 6, 2) are left out, so
        // the templates move between i, iv, V and bVI.
        { Mode::HarmonicMinor, 4,
          { { { 0, 5, 3, 4 }, { 0, 3, 5, 4 }, { 0, 4, 3, 4 }, { 0, 3, 4, 0 }, { 0, 5, 4, 0 },
              { 5, 3, 0, 4 }, { 5, 0, 3, 4 }, { 5, 4, 0, 4 }, { 4, 5, 3, 0 }, { 3, 5, 0, 4 },
              { 0, 4, 0, 3 }, { 5, 4, 0, 3 }, { 0, 3, 0, 4 }, { 0, 4, 5, 4 } } } },
    } };

    const std::array<ProgressionTemplate, 14>& modeProgressionTemplates (Mode mode) noexcept
    {
        for (const auto& entry : modeProgressions)
            if (entry.mode == mode)
                return entry.templates;

        return progressionTemplates.minor;
    }
}
