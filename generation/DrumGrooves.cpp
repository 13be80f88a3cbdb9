/*
 * Holds the written drum grooves as a compile-time table, one row for each catalogue style, and a
 * plain backbeat for anything outside it. A style name is turned into a catalogue index, and that
 * index picks the row directly, so the order of the rows is all that ties a groove to its style.
 * The rows and the fallback are checked during compilation, so a lane one step short or with a
 * stray character stops the build instead of bending the rhythm at run time. The table is
 * constant, and lookups hand out references into it.
 */
#include "generation/DrumGrooves.h"

#include "generation/StyleCatalogue.h"
#include "model/DrumMap.h"

namespace drumGrooves
{
namespace
{
    // Short names let the lanes of a bar line up, so that hits that sound together stand in one
    // column. The values are MIDI pitches, not places in the drum map's list, and 0 can't be one
    // of them because it marks an unused lane.
    constexpr auto K = drumMap::kick;
    // Besides its written lanes, this is the ghost instrument of Deep House, Future Garage,
    // Melodic Techno and Ambient. A ghost note added by a variation or by busy drums is therefore
    // a soft side stick in those styles and a snare in the others.
    constexpr auto SS = drumMap::sideStick;
    constexpr auto S = drumMap::snare;
    // A clap and a snare are two instruments, so they can share a step and both sound: the first
    // Dancefloor DnB pattern puts them together on steps 4 and 12.
    constexpr auto C = drumMap::clap;
    // The toms are used in fills and not in the main patterns, so they mark the end of a phrase.
    // The second Liquid DnB fill moves down through them: high on steps 8 and 10, mid on 13, low
    // on 14 and 15.
    constexpr auto LT = drumMap::lowTom;
    // The hat that busy drums add, in all styles but Ambient. Styles that already play closed hats
    // on odd steps get fewer extra ones, since only steps without a hat or ride are tried.
    constexpr auto CH = drumMap::closedHat;
    constexpr auto PH = drumMap::pedalHat;
    constexpr auto MT = drumMap::midTom;
    // The three hats have lanes of their own, but when lengths are set they count as one
    // instrument. In the first House pattern the open hat on step 2 rings its full two steps, to
    // step 4; in the second the closed hat on step 3 cuts it to one. Writing a closed hat straight
    // after an open one is thus the way to choke it.
    constexpr auto OH = drumMap::openHat;
    constexpr auto HT = drumMap::highTom;
    // A ride pattern usually stands where the closed hat would. The third Liquid DnB pattern plays
    // it on the even steps, so each ride is cut after two of its four steps by the next, and all
    // eight odd steps stay open to busy hats.
    constexpr auto RD = drumMap::ride;

    // Takes one to six lanes and fills up with default ones, which have pitch 0 and no steps. A
    // call with a kick and a clap lane thus gives two used lanes and four empty ones, which the
    // checks and the generator pass over by their pitch. The order of the lanes is free: the
    // generator puts each into its own cells and reads the notes back in the drum map's order.
    constexpr Pattern bar (Lane a, Lane b = {}, Lane c = {}, Lane d = {}, Lane e = {}, Lane f = {})
    {
        // The outer braces are the Pattern's and the inner ones its array of lanes. A seventh lane
        // would need a parameter here and room in that array.
        return Pattern { { a, b, c, d, e, f } };
    }

    // Four on the floor, the kick every beat.
    constexpr const char* floor4 = "X... X... X... X...";

    // Rows in catalogue order (StyleCatalogue.cpp), so that a catalogue index selects a row.
    // Columns: phrase bars, fill chance, pattern change chance, variation chance,
    // busy hat, ghost instrument, crash on phrase; then three patterns and two fills.
    constexpr std::array<StyleGroove, numStyles> grooves { {
        // Liquid DnB: two-step kick (0, 10), snare on 2 and 4, rolling hats with ghost snares.
        { 8, 0.85f, 0.35f, 0.20f, CH, S, true,
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X..g .g.. X..g" },
                   { CH, "x.o. x.o. x.o. x.o." }),
              bar ({ K,  "X... .... ..x. .x.." },
                   { S,  ".... X... .g.. X..." },
                   { CH, "x.ox x.o. x.ox x..." },
                   { OH, ".... .... .... ..o." }),
              bar ({ K,  "X... .... ..x. ..x." },
                   { S,  ".... X... .... X.g." },
                   { RD, "x.o. x.o. x.o. x.o." }) } },
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... ..o. xoxX" },
                   { CH, "x.o. x.o. x... ...." }),
              bar ({ K,  "X... .... .... ...." },
                   { S,  ".... X... .... X..." },
                   { HT, ".... .... x.x. ...." },
                   { MT, ".... .... .... .x.." },
                   { LT, ".... .... .... ..xx" }) } } },

        // Melodic DnB: the same two-step with a ride and lighter hats.
        { 8, 0.85f, 0.35f, 0.20f, CH, S, true,
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "x.x. x.x. x.x. x.xo" }),
              bar ({ K,  "X... .... ..xx ...." },
                   { S,  ".... X..g .... X..." },
                   { CH, "x.o. x.o. x.o. x.o." }),
              bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .g.. X..g" },
                   { RD, "x.x. x.x. x.x. x.x." }) } },
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... Xgxx" },
                   { CH, "x.x. x.x. x.x. ...." }),
              bar ({ K,  "X... .... .... ...." },
                   { S,  ".... X... .... ...." },
                   { HT, ".... .... x.x. ...." },
                   { MT, ".... .... .... x.x." },
                   { LT, ".... .... .... .x.x" }) } } },

        // Dancefloor DnB: punchy kicks, snare layered with a clap.
        { 8, 0.90f, 0.40f, 0.20f, CH, S, true,
          { { bar ({ K,  "X... .... ..X. ...." },
                   { S,  ".... X... .... X..." },
                   { C,  ".... x... .... x..." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X... .... ..X. .x.." },
                   { S,  ".... X... .... X..." },
                   { CH, "x.xx x.x. x.xx x.x." }),
              bar ({ K,  "X.x. .... ..X. ...." },
                   { S,  ".... X... .... X..g" },
                   { CH, "x.x. x.x. x.x. x.o." },
                   { OH, ".... ...o .... ...." }) } },
          { { bar ({ K,  "X... .... ..X. ...." },
                   { S,  ".... X... ..xx XxXX" },
                   { CH, "x.x. x.x. .... ...." }),
              bar ({ K,  "X... .... X.X. X..." },
                   { S,  ".... X... .... X.x." },
                   { C,  ".... .... .... ...X" },
                   { CH, "x.x. x.x. x.x. ...." }) } } },

        // Neuro DnB: tight and syncopated, sixteenth hats.
        { 8, 0.90f, 0.40f, 0.25f, CH, S, true,
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X..g .... X..." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X... .... .x.x ...." },
                   { S,  ".... X... .... X.g." },
                   { CH, "xxx. x.xx x.x. x.xx" }),
              bar ({ K,  "X..x .... ..x. ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "x.x. x.x. x... x.x." },
                   { OH, ".... .... ..o. ...." }) } },
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... XXXX" },
                   { CH, "x.x. x.x. x.x. ...." }),
              bar ({ K,  "X... ..x. ..x. ..x." },
                   { S,  ".... X... .... X..." },
                   { C,  ".... .... .... ..xx" },
                   { MT, ".... .... .x.. .x.." }) } } },

        // Jungle: chopped breaks, the snare between the backbeats as well as on them.
        { 4, 0.80f, 0.50f, 0.35f, CH, S, true,
          { { bar ({ K,  "X.x. .... ..xx ...." },
                   { S,  ".... X..o .o.g X..o" },
                   { RD, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X.x. .... ..x. ...." },
                   { S,  ".... X..o .o.. X.o." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X... ..x. ..x. ...." },
                   { S,  ".... X.o. .oo. X..o" },
                   { CH, "x.x. x.x. x.x. x.x." }) } },
          { { bar ({ K,  "X.x. .... ..x. ...." },
                   { S,  ".... X..o .o.. XoxX" },
                   { CH, "x.x. x.x. x.x. ...." }),
              bar ({ K,  "X... ..x. .... ...." },
                   { S,  ".... X.o. oxox xxXX" },
                   { RD, "x.x. x.x. .... ...." }) } } },

        // House: four on the floor, clap on 2 and 4, open hats on the off-beats.
        { 8, 0.75f, 0.30f, 0.15f, CH, S, true,
          { { bar ({ K,  floor4 },
                   { C,  ".... x... .... x..." },
                   { OH, "..x. ..x. ..x. ..x." }),
              bar ({ K,  floor4 },
                   { C,  ".... x... .... x..." },
                   { CH, "xo.o xo.o xo.o xo.o" },
                   { OH, "..x. ..x. ..x. ..x." }),
              bar ({ K,  "X... X... X... X.g." },
                   { S,  ".... x... .... x..." },
                   { CH, "..x. ..x. ..x. ..x." }) } },
          { { bar ({ K,  floor4 },
                   { C,  ".... x... .... x.xx" },
                   { OH, "..x. ..x. ..x. ...." }),
              bar ({ K,  floor4 },
                   { S,  ".... x... .gog xoxX" },
                   { OH, "..x. ..x. .... ...." }) } } },

        // Deep House: four on the floor, softer, a side stick and shuffled hats.
        { 8, 0.60f, 0.30f, 0.15f, CH, SS, false,
          { { bar ({ K,  "x... x... x... x..." },
                   { C,  ".... o... .... o..." },
                   { OH, "..o. ..o. ..o. ..o." },
                   { SS, ".... .... ...g ...." }),
              bar ({ K,  "x... x... x... x..." },
                   { C,  ".... x... .... x..." },
                   { CH, "..x. ..x. ..x. ..xg" },
                   { SS, "...g .... .g.. ...." }),
              bar ({ K,  "x... x... x... x..." },
                   { C,  ".... x... .... x..." },
                   { CH, ".gx. .gx. .gx. .gx." },
                   { PH, "o... o... o... o..." }) } },
          { { bar ({ K,  "x... x... x... x..." },
                   { C,  ".... x... .... x.o." },
                   { OH, "..o. ..o. ..o. ..o." }),
              bar ({ K,  "x... x... x... x..." },
                   { C,  ".... x... ..o. x.ox" },
                   { CH, "..x. ..x. ..x. ...." }) } } },

        // UK Garage: the 2-step skip, no kick on 2 and 4; shuffled hats.
        { 4, 0.75f, 0.40f, 0.25f, CH, S, true,
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "x.x. x.xx x.x. x.xx" }),
              bar ({ K,  "X... ...x ..x. ...." },
                   { S,  ".... X... ...g X..." },
                   { CH, "x... x... x... x..." },
                   { OH, "..o. ..o. ..o. ..o." }),
              bar ({ K,  "X... .... ...x ..x." },
                   { C,  ".... X... .... X..." },
                   { CH, "..x. ..x. ..x. .gx." }) } },
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... ..o. Xoxx" },
                   { CH, "..x. ..x. .... ...." }),
              bar ({ K,  "X... .... .x.. ...." },
                   { S,  ".... X... .... X.gX" },
                   { C,  ".... .... .... ..x." },
                   { CH, "x.x. x.x. x.x. ...." }) } } },

        // Future Garage: a sparse, shuffled two-step with side-stick ghosts.
        { 8, 0.60f, 0.35f, 0.25f, CH, SS, false,
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... X..." },
                   { SS, "...g ..g. ...g ...." },
                   { CH, "..o. ..o. ..o. ..o." }),
              bar ({ K,  "X... ...x .... ..x." },
                   { C,  ".... X... .... X..." },
                   { CH, ".gx. .gx. .gx. .gx." }),
              bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... X..." },
                   { OH, "..o. .... ..o. ...." },
                   { SS, ".... ...g .... ..g." }) } },
          { { bar ({ K,  "X... .... ..x. ...." },
                   { C,  ".... X... .... X.oo" },
                   { CH, "..o. ..o. ..o. ...." }),
              bar ({ K,  "X... .... .... ...." },
                   { S,  ".... X... ..g. X..." },
                   { MT, ".... .... .... ..x." },
                   { LT, ".... .... .... ...o" }) } } },

        // 2-Step: kick on 1 and the "and" of 3, never on 2 and 4.
        { 4, 0.75f, 0.40f, 0.25f, CH, S, true,
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... X..g" },
                   { CH, "..x. ..x. ..x. ..x." }),
              bar ({ K,  "X... ...x ...x ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X.x. .... ..x. ...." },
                   { C,  ".... X... .... X..." },
                   { CH, "..xg ..x. ..xg ..x." }) } },
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .ogo Xoxx" },
                   { CH, "..x. ..x. .... ...." }),
              bar ({ K,  "X... .... ..x. ..x." },
                   { C,  ".... X... .... X.XX" },
                   { CH, "..x. ..x. ..x. ...." }) } } },

        // Trance: four on the floor, off-beat open hats, snare rolls into the phrase.
        { 8, 0.90f, 0.30f, 0.10f, CH, S, true,
          { { bar ({ K,  floor4 },
                   { C,  ".... x... .... x..." },
                   { OH, "..x. ..x. ..x. ..x." }),
              bar ({ K,  floor4 },
                   { C,  ".... x... .... x..." },
                   { CH, "oo.o oo.o oo.o oo.o" },
                   { OH, "..x. ..x. ..x. ..x." }),
              bar ({ K,  floor4 },
                   { S,  ".... x... .... x..." },
                   { OH, "..x. ..x. ..x. ..x." },
                   { RD, "x... x... x... x..." }) } },
          { { bar ({ K,  floor4 },
                   { S,  "o.o. o.o. xxxx xxxX" },
                   { OH, "..x. ..x. .... ...." }),
              bar ({ K,  floor4 },
                   { S,  ".... x... x.x. xxxx" },
                   { OH, "..x. ..x. ..x. ...." }) } } },

        // Melodic Techno: four on the floor, off-beat closed hats, side sticks.
        { 8, 0.70f, 0.30f, 0.15f, CH, SS, false,
          { { bar ({ K,  floor4 },
                   { C,  ".... x... .... x..." },
                   { CH, "..x. ..x. ..x. ..x." },
                   { SS, "...g .... .g.. ...." }),
              bar ({ K,  floor4 },
                   { SS, ".... x... .... x..." },
                   { CH, "..x. ..x. ..x. ..x." },
                   { RD, "o.o. o.o. o.o. o.o." }),
              bar ({ K,  "X... X... X... X..g" },
                   { C,  ".... x... .... x..." },
                   { CH, "ggxg ggxg ggxg ggxg" }) } },
          { { bar ({ K,  floor4 },
                   { C,  ".... x... .... x.xx" },
                   { CH, "..x. ..x. ..x. ...." }),
              bar ({ K,  floor4 },
                   { SS, ".... x... x.x. xxxx" },
                   { CH, "..x. ..x. .... ...." }) } } },

        // Progressive House: four on the floor, clap on 2 and 4, open and sixteenth hats.
        { 8, 0.80f, 0.30f, 0.12f, CH, S, true,
          { { bar ({ K,  floor4 },
                   { C,  ".... x... .... x..." },
                   { OH, "..x. ..x. ..x. ..x." }),
              bar ({ K,  floor4 },
                   { C,  ".... x... .... x..." },
                   { CH, "g.x. g.x. g.x. g.x." }),
              bar ({ K,  floor4 },
                   { S,  ".... x... .... x..." },
                   { C,  ".... o... .... o..." },
                   { CH, "xo.o xo.o xo.o xo.o" },
                   { OH, "..x. ..x. ..x. ..x." }) } },
          { { bar ({ K,  floor4 },
                   { C,  ".... x... .... x..." },
                   { S,  ".... .... o.o. xoxX" },
                   { OH, "..x. ..x. .... ...." }),
              bar ({ K,  floor4 },
                   { C,  ".... x... ..x. x.xx" },
                   { OH, "..x. ..x. ..x. ...." }) } } },

        // Synthwave: a straight rock beat, big snare on 2 and 4, tom fills.
        { 4, 0.85f, 0.30f, 0.15f, CH, S, true,
          { { bar ({ K,  "X... .... X... ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X... .... X.x. ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X... ...x X... ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "xoxo xoxo xoxo xoxo" }) } },
          { { bar ({ K,  "X... .... X... ...." },
                   { S,  ".... X... .... ...." },
                   { HT, ".... .... .... xx.." },
                   { MT, ".... .... .... ..x." },
                   { LT, ".... .... .... ...X" },
                   { CH, "x.x. x.x. x.x. ...." }),
              bar ({ K,  "X... .... X... ...." },
                   { S,  ".... X... ..x. xxXX" },
                   { CH, "x.x. x.x. .... ...." }) } } },

        // Neo Soul: laid back, ghost notes around the backbeat, a side stick now and then.
        { 4, 0.70f, 0.35f, 0.30f, CH, S, false,
          { { bar ({ K,  "X... ...o ..x. ...." },
                   { S,  ".... X..g .g.. X..." },
                   { CH, "x.o. x.o. x.o. x.og" }),
              bar ({ K,  "X... .... ..x. .o.." },
                   { SS, ".... X... .... X..." },
                   { S,  "...g ...g .g.. ..g." },
                   { CH, "x.o. x.o. x.o. x.o." }),
              bar ({ K,  "X..o .... x... ...." },
                   { S,  ".... X... .... X..g" },
                   { RD, "x.xo x.xo x.xo x.xo" }) } },
          { { bar ({ K,  "X... ...o ..x. ...." },
                   { S,  ".... X... .gog XgoX" },
                   { CH, "x.o. x.o. x... ...." }),
              bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... X..." },
                   { HT, ".... .... .... .o.." },
                   { MT, ".... .... .... ..o." },
                   { LT, ".... .... .... ...x" },
                   { CH, "x.o. x.o. x.o. x..." }) } } },

        // R&B: syncopated kicks, clap or snare on 2 and 4, sixteenth hats with rolls.
        { 4, 0.70f, 0.35f, 0.25f, CH, S, false,
          { { bar ({ K,  "X... .... x.x. ...." },
                   { C,  ".... X... .... X..." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X..x .... ..x. ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "xoxo xoxo xoxo xoxo" }),
              bar ({ K,  "X... ...x ..x. ...." },
                   { C,  ".... X... .... X..." },
                   { S,  ".... ...g .... ...g" },
                   { CH, "x.x. x.xx x.x. x..." },
                   { OH, ".... .... .... ..o." }) } },
          { { bar ({ K,  "X... .... x.x. ...." },
                   { C,  ".... X... .... X..." },
                   { CH, "x.x. x.x. xxxx xxxx" }),
              bar ({ K,  "X... .... x... ...." },
                   { S,  ".... X... .... Xoxx" },
                   { CH, "x.x. x.x. x.x. ...." }) } } },

        // Pop: kick on 1 and 3, snare or clap on 2 and 4, eighth hats.
        { 8, 0.80f, 0.30f, 0.15f, CH, S, true,
          { { bar ({ K,  "X... .... X... ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X... ..x. X... ...." },
                   { C,  ".... X... .... X..." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X... .... X.x. ...." },
                   { S,  ".... X... .... X..." },
                   { C,  ".... x... .... x..." },
                   { CH, "x.o. x.o. x.o. x.o." }) } },
          { { bar ({ K,  "X... .... X... ...." },
                   { S,  ".... X... .... xxxX" },
                   { CH, "x.x. x.x. x.x. ...." }),
              bar ({ K,  "X... .... X... ...." },
                   { S,  ".... X... .... ...." },
                   { HT, ".... .... .... xx.." },
                   { MT, ".... .... .... ..x." },
                   { LT, ".... .... .... ...x" },
                   { CH, "x.x. x.x. x.x. ...." }) } } },

        // Ambient: the sparsest, a soft kick and a touch of side stick or ride.
        { 8, 0.50f, 0.30f, 0.10f, 0, SS, false,
          { { bar ({ K,  "o... .... .... ...." },
                   { SS, ".... .... .... o..." }),
              bar ({ K,  "o... .... ..g. ...." },
                   { RD, "o... .... o... ...." }),
              bar ({ K,  "o... .... .... ...." },
                   { PH, ".... .... o... ...." }) } },
          { { bar ({ K,  "o... .... .... ...." },
                   { SS, ".... .... .... o.g." }),
              bar ({ K,  "o... .... .... ...." },
                   { LT, ".... .... .... ..o." }) } } },

        // Breakbeat: funk breaks chopped up, snares between the backbeats.
        { 4, 0.80f, 0.50f, 0.30f, CH, S, true,
          { { bar ({ K,  "X.x. .... ..x. .x.." },
                   { S,  ".... X.o. .o.. X.o." },
                   { CH, "x.x. x.x. x.x. x.x." }),
              bar ({ K,  "X... ..x. ..x. ...." },
                   { S,  ".... X..o .oo. X..." },
                   { CH, "x.xx x.x. x.xx x.x." }),
              bar ({ K,  "X.x. .... .x.. ...." },
                   { S,  ".... X..g .g.. X..g" },
                   { CH, "x.x. x.x. x.x. x.x." }) } },
          { { bar ({ K,  "X.x. .... ..x. ...." },
                   { S,  ".... X.o. .o.o XoXX" },
                   { CH, "x.x. x.x. x.x. ...." }),
              bar ({ K,  "X... .... x... ...." },
                   { S,  ".... X... .o.o xxXX" },
                   { CH, "x.x. x.x. .... ...." }) } } },

        // Lo-Fi: a lazy boom-bap, soft hats, ghost snares.
        { 4, 0.70f, 0.35f, 0.30f, CH, S, false,
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... X..." },
                   { CH, "o.o. o.o. o.o. o.o." }),
              bar ({ K,  "X... ...o .x.. ...." },
                   { S,  ".... X... .... X..g" },
                   { CH, "o.og o.o. o.og o.o." }),
              bar ({ K,  "X.x. .... ..x. ...." },
                   { SS, ".... X... .... X..." },
                   { CH, "o.o. o.o. o.o. o.o." }) } },
          { { bar ({ K,  "X... .... ..x. ...." },
                   { S,  ".... X... .... X.gg" },
                   { CH, "o.o. o.o. o.o. ...." }),
              bar ({ K,  "X... .... ..x. .x.." },
                   { S,  ".... X... ..g. X..." },
                   { CH, "o.o. o.o. o.o. o..." },
                   { OH, ".... .... .... ..o." }) } } },
    } };

    // A plain backbeat for a style outside the catalogue.
    constexpr StyleGroove defaultGroove {
        4, 0.75f, 0.30f, 0.15f, CH, S, true,
        { { bar ({ K,  "X... .... X... ...." },
                 { S,  ".... X... .... X..." },
                 { CH, "x.x. x.x. x.x. x.x." }),
            bar ({ K,  "X... ..x. X... ...." },
                 { S,  ".... X... .... X..." },
                 { CH, "x.x. x.x. x.x. x.x." }),
            bar ({ K,  "X... .... X.x. ...." },
                 { S,  ".... X... .... X..g" },
                 { CH, "x.o. x.o. x.o. x.o." }) } },
        { { bar ({ K,  "X... .... X... ...." },
                 { S,  ".... X... .... xxxX" },
                 { CH, "x.x. x.x. x.x. ...." }),
            bar ({ K,  "X... .... X... ...." },
                 { S,  ".... X... ..x. xxXX" },
                 { CH, "x.x. x.x. .... ...." }) } } };

    // Every used lane has exactly sixteen steps, written in the step characters and
    // spaces, for an instrument on the drum map.
    constexpr bool isWellFormed (const Lane& lane)
    {
        // An unused lane has to be empty in full. The generator skips a lane on pitch 0 alone, so
        // steps written beside a 0 would be a rhythm that is never heard, and the build stops on
        // them instead.
        if (lane.pitch == 0)
            return lane.steps == nullptr;
        // The generator relies on both halves. It reads the steps without a null test of its own,
        // and it turns the pitch into an instrument index that would be -1 off the map. The null
        // test must also come before the loop below, which dereferences the pointer at once.
        if (lane.steps == nullptr || ! drumMap::isOnMap (lane.pitch))
            return false;

        // Counts steps and not characters: "x.o. x.o. x.o. x.o." has nineteen characters, of which
        // three are spaces, and gives 16.
        std::int32_t count = 0;
        for (const char* c = lane.steps; *c != 0; ++c)
        {
            // Spaces are skipped just as layPattern skips them. The two loops have to agree on
            // what takes up a step; if one of them allowed another separator, a lane could pass
            // here and still play shifted.
            if (*c == ' ')
                continue;
            // The generator moves on by one step for any character but a space, so a mistyped one
            // would take a step there with whatever velocity it was given. A new step character
            // has to be accepted by isStepCharacter and given its loudness in velocityOf before a
            // lane can use it.
            if (! isStepCharacter (*c))
                return false;
            // Rests count as well as notes, so ".... x... .... x..." reaches 16 although only two
            // steps sound.
            ++count;
        }
        // Neither a short nor a long lane would fail in the generator. With three groups of four
        // the count is 12, and the last beat would simply be silent; with seventeen steps the last
        // one would be dropped, because laying stops at the end of the bar. The exact comparison
        // catches both.
        return count == stepsPerBar;
    }

    // Each lane well formed, and no instrument in two lanes.
    constexpr bool isWellFormed (const Pattern& pattern)
    {
        // Each pair of lanes is compared once, the inner loop starting after the outer one, which
        // makes fifteen pairs for six lanes.
        for (std::size_t i = 0; i < pattern.lanes.size(); ++i)
        {
            if (! isWellFormed (pattern.lanes[i]))
                return false;
            // Two lanes for one instrument would lose notes without a sign: the bar keeps the
            // first note on a cell, so a later lane's accent on a shared step would vanish. Pitch
            // 0 is exempt, since a bar with two used lanes has four that share it. Closed and open
            // hats have different pitches and may stand in one bar, as in the second House
            // pattern.
            for (std::size_t j = i + 1; j < pattern.lanes.size(); ++j)
                if (pattern.lanes[i].pitch != 0 && pattern.lanes[i].pitch == pattern.lanes[j].pitch)
                    return false;
        }
        return true;
    }

    // Covers what the generator uses without testing it: the phrase length it divides by, the
    // patterns and fills it picks by a random index, and the pitches it adds by itself.
    constexpr bool isWellFormed (const StyleGroove& groove)
    {
        // The generator takes the bar number modulo this value, so 0 would divide by zero. With 8,
        // a fill can fall in bars 7 and 15 and a new phrase opens in 8 and 16; with 4 these are
        // bars 3 and 7, then 4 and 8, counting from 0. Another phrase length has to be allowed
        // here first.
        if (groove.phraseBars != 4 && groove.phraseBars != 8)
            return false;
        // A faulty pattern might be drawn only now and then at run time, so each one is checked
        // and not just the first.
        for (const auto& pattern : groove.patterns)
            if (! isWellFormed (pattern))
                return false;
        // Fills follow the same rules because they are laid by the same function. A fill takes the
        // place of the whole bar and is not added to the pattern, so its lanes have to carry the
        // beat too: the second Liquid DnB fill writes out the kick on step 0 and the snare on 4
        // and 12 next to its toms.
        for (const auto& pattern : groove.fills)
            if (! isWellFormed (pattern))
                return false;
        // The ghost pitch is needed in every style, as a variation or busy drums may add it
        // anywhere, so 0 is not accepted for it. The busy hat may be 0, as in Ambient, which turns
        // off both the added hats and the open hat variation on step 14. Otherwise it must be a
        // hi-hat, so that it cuts and is cut by the written ones.
        return drumMap::isOnMap (groove.ghostPitch)
            && (groove.busyHatPitch == 0 || drumMap::isHiHat (groove.busyHatPitch));
    }

    // Gathers the checks into one constant expression, so that a single assertion covers the whole
    // table and nothing is left to do at run time.
    constexpr bool allGroovesWellFormed()
    {
        // This looks at each row by itself and can't tell whether it stands in the right place.
        // Two rows swapped would pass and give each style the other's groove, so a style added to
        // or moved in the catalogue needs the same change in the table. A row beyond numStyles
        // does not compile.
        for (const auto& groove : grooves)
            if (! isWellFormed (groove))
                return false;
        // The fallback is not part of the array, so the loop does not reach it.
        return isWellFormed (defaultGroove);
    }

    // The assertion also fails for an instrument written in two lanes, a phrase length other than
    // 4 or 8, and a ghost or busy hat pitch that is not allowed, so look for those as well when
    // the lanes are all sixteen steps long.
    static_assert (allGroovesWellFormed(), "a drum lane is not sixteen steps on the drum map");
}

// The reference points to a constant that lives as long as the program, so a caller may keep it;
// generateDrums holds one through all its bars.
const StyleGroove& grooveAt (int styleIndex) noexcept
{
    // The range is tested before the cast, since -1 as a std::size_t would be a huge index and the
    // array's subscript does not have to check it. Index 5 gives the House row, while -1 and
    // numStyles both give the plain backbeat.
    return styleIndex >= 0 && styleIndex < numStyles ? grooves[(std::size_t) styleIndex] : defaultGroove;
}

// How a name is matched is left to the catalogue. The index it gives goes through grooveAt's range
// test, so a result outside the table ends in the plain backbeat and the caller needs no error
// path.
const StyleGroove& grooveFor (const juce::String& styleName) noexcept
{
    return grooveAt (findStyleIndex (styleName));
}
}
