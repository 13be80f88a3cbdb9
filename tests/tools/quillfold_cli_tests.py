#!/usr/bin/env python3
"""Tests of the quillfold command-line tool, driving the built binary.

Run by CTest (label "tools") as: quillfold_cli_tests.py QUILLFOLD_BINARY [TestClass.test_name ...]
Exported MIDI files are read with mido (Debian's python3-mido), a Standard MIDI
File reader independent of JUCE, so that a file a host cannot read cannot pass.
"""

import json
import os
import shlex
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
import wave

import mido

QUILLFOLD = None

STYLES = ["Liquid DnB", "Melodic DnB", "Dancefloor DnB", "Neuro DnB", "Jungle", "House", "Deep House",
          "UK Garage", "Future Garage", "2-Step", "Trance", "Melodic Techno", "Progressive House", "Synthwave",
          "Neo Soul", "R&B", "Pop", "Ambient", "Breakbeat", "Lo-Fi"]

# The tool's names of the modes, and whether each mode's third is minor.
MODES = {"minor": True, "major": False, "dorian": True, "phrygian": True, "lydian": False,
         "mixolydian": False, "harmonic-minor": True}

PART_FILES = {"chords": "Zentrope_chords.mid", "melody": "Zentrope_melody.mid",
              "bass": "Zentrope_bass.mid", "arp": "Zentrope_arp.mid", "drums": "Zentrope_drums.mid"}
# The channel (from 0, as mido counts) of each part's own file and of its track in the combined file.
FILE_CHANNELS = {"chords": 0, "melody": 0, "bass": 0, "arp": 0, "drums": 9}
TRACK_CHANNELS = {"chords": 0, "melody": 1, "bass": 2, "arp": 3, "drums": 9}
COMBINED_FILE = "Zentrope_all.mid"
ALL_FILES = sorted([*PART_FILES.values(), COMBINED_FILE])


def run(*args, cwd=None):
    result = subprocess.run([QUILLFOLD, *args], capture_output=True, text=True, cwd=cwd, timeout=60)
    return result.returncode, result.stdout, result.stderr


def generate_json(*args):
    code, out, err = run("generate", "--json", *args)
    assert code == 0, (args, code, err)
    return out, err


def ordered(text):
    return json.loads(text, object_pairs_hook=lambda pairs: pairs)


class JsonShape(unittest.TestCase):
    def check_shape(self, out, bars):
        self.assertTrue(out.endswith("\n"))
        self.assertEqual(out.count("\n"), 1, "one line")
        line = out[:-1]
        self.assertNotIn(" ", line.replace('"' + json.loads(line)["style"] + '"', '""'), "no spaces outside the style")
        state = json.loads(line)
        # Exactly this text back: key order, no spaces, integers and booleans as JSON writes them.
        self.assertEqual(json.dumps(state, separators=(",", ":"), ensure_ascii=False), line)

        top = [k for k, _ in ordered(line)]
        self.assertEqual(top, ["key", "isMinor", "mode", "bars", "style", "density", "swing",
                               "chords", "melody", "bass", "arp", "drums", "code"])
        self.assertIsInstance(state["key"], int)
        self.assertIsInstance(state["isMinor"], bool)
        self.assertIn(state["mode"], MODES)
        self.assertEqual([k for k, _ in ordered(line)[5][1]], ["melody", "bass", "arp"])
        self.assertIsInstance(state["swing"], int)
        self.assertEqual(state["bars"], bars)
        for chord in ordered(line)[7][1]:
            self.assertEqual([k for k, _ in chord], ["root", "pitches", "start", "length", "degree"])
        for part_index in (8, 9, 10, 11):
            for note in ordered(line)[part_index][1]:
                self.assertEqual([k for k, _ in note], ["pitch", "start", "length", "velocity"])

        # The chords tile the whole length from step 0.
        position = 0
        for chord in state["chords"]:
            self.assertEqual(chord["start"], position)
            self.assertGreaterEqual(chord["length"], 1)
            self.assertEqual(chord["pitches"], sorted(set(chord["pitches"])))
            self.assertTrue(all(isinstance(p, int) for p in chord["pitches"]))
            position += chord["length"]
        self.assertEqual(position, bars * 16)
        return state

    def test_example_shape_and_settings(self):
        out, err = generate_json("--key", "F#", "--mode", "minor", "--bars", "8", "--style", "Liquid DnB", "--seed", "42")
        state = self.check_shape(out, 8)
        self.assertEqual((state["key"], state["isMinor"], state["bars"], state["style"]), (54, True, 8, "Liquid DnB"))
        self.assertEqual(err, "", "a given seed is not reported")
        self.assertTrue(out.startswith('{"key":54,"isMinor":true,"mode":"minor","bars":8,"style":"Liquid DnB",'
                                       '"density":{"melody":"normal","bass":"normal","arp":"normal"},"swing":0,'
                                       '"chords":[{"root":'))

    def test_seed_42_gives_the_same_progression_as_ever(self):
        # Chords draw first from juce::Random (42), so they do not depend on the other
        # generators. Checked by hand: degree 2 (A) first, voiced 57 61 64 68 (cost 1.2)
        # with its ninth 71; then degree 6 (E) as 59 62 64 68 (cost 3.96) with 78. Each names
        # its degree in F# minor.
        state = json.loads(generate_json("--seed", "42")[0])
        self.assertEqual(json.dumps(state["chords"], separators=(",", ":")),
                         '[{"root":57,"pitches":[57,61,64,68,71],"start":0,"length":16,"degree":"IIImaj9"},'
                         '{"root":64,"pitches":[59,62,64,68,78],"start":16,"length":16,"degree":"VII9"},'
                         '{"root":54,"pitches":[57,61,64,66,68],"start":32,"length":8,"degree":"i9"},'
                         '{"root":62,"pitches":[57,61,62,66,76],"start":40,"length":8,"degree":"VImaj9"},'
                         '{"root":57,"pitches":[57,61,64,68],"start":48,"length":16,"degree":"IIImaj7"},'
                         '{"root":64,"pitches":[59,62,64,68],"start":64,"length":16,"degree":"VII7"},'
                         '{"root":54,"pitches":[57,61,64,66,68],"start":80,"length":16,"degree":"i9"},'
                         '{"root":62,"pitches":[57,61,62,66],"start":96,"length":8,"degree":"VImaj7"},'
                         '{"root":57,"pitches":[57,61,64,68,71],"start":104,"length":8,"degree":"IIImaj9"},'
                         '{"root":64,"pitches":[59,62,64,68,78],"start":112,"length":16,"degree":"VII9"}]')
        code, out, err = run("generate", "--seed", "42")
        self.assertEqual(code, 0, err)
        names = [line.split()[2] for line in out.splitlines() if line.startswith("  bar ")]
        self.assertEqual(names, ["Amaj9", "E9", "F#m9", "Dmaj9", "Amaj7", "E7", "F#m9", "Dmaj7", "Amaj9", "E9"])
        bars = [line.split()[1] for line in out.splitlines() if line.startswith("  bar ")]
        self.assertEqual(bars, ["1", "2", "3", "3.3", "4", "5", "6", "7", "7.3", "8"])
        degrees = [line.split()[3] for line in out.splitlines() if line.startswith("  bar ")]
        self.assertEqual(degrees, [c["degree"] for c in state["chords"]])

    def test_defaults_are_the_processors(self):
        state = self.check_shape(generate_json("--seed", "1")[0], 8)
        self.assertEqual((state["key"], state["isMinor"], state["bars"], state["style"]), (54, True, 8, "Liquid DnB"))

    def test_keys_modes_lengths_and_styles(self):
        names = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
        for index, name in enumerate(names):
            state = json.loads(generate_json("--key", name, "--seed", "3")[0])
            self.assertEqual(state["key"], 48 + index, name)
        self.assertEqual(json.loads(generate_json("--key", "f#", "--seed", "3")[0])["key"], 54)
        for key in ("24", "108", "60"):
            state = json.loads(generate_json("--key", key, "--seed", "3")[0])
            self.assertEqual(state["key"], int(key))
            for chord in state["chords"]:
                self.assertTrue(int(key) <= chord["root"] <= int(key) + 11)
        self.assertFalse(json.loads(generate_json("--mode", "major", "--seed", "3")[0])["isMinor"])
        for mode, is_minor in MODES.items():
            state = self.check_shape(generate_json("--mode", mode, "--seed", "3")[0], 8)
            self.assertEqual((state["mode"], state["isMinor"]), (mode, is_minor))
        self.assertEqual(json.loads(generate_json("--mode", "Harmonic-Minor", "--seed", "3")[0])["mode"], "harmonic-minor")

    def test_density_and_swing(self):
        state = json.loads(generate_json("--density", "busy", "--swing", "50", "--seed", "3")[0])
        self.assertEqual(state["density"], {"melody": "busy", "bass": "busy", "arp": "busy"})
        self.assertEqual(state["swing"], 50)
        state = json.loads(generate_json("--density", "melody=sparse,arp=busy", "--seed", "3")[0])
        self.assertEqual(state["density"], {"melody": "sparse", "bass": "normal", "arp": "busy"})
        # Normal density and no swing are the defaults, and the same idea.
        self.assertEqual(generate_json("--density", "normal", "--swing", "0", "--seed", "3")[0],
                         generate_json("--seed", "3")[0])
        # The drums take their density by name, named in "density" only when it is not normal;
        # it changes the drums alone. A bare density leaves the drums normal.
        plain = json.loads(generate_json("--seed", "3")[0])
        self.assertEqual(json.loads(generate_json("--density", "busy", "--seed", "3")[0])["drums"], plain["drums"])
        ideas = {}
        for density in ("sparse", "busy"):
            state = json.loads(generate_json("--density", "drums=" + density, "--seed", "3", "--style", "House")[0])
            self.assertEqual(state["density"], {"melody": "normal", "bass": "normal", "arp": "normal", "drums": density})
            ideas[density] = state
        self.assertGreater(len(ideas["busy"]["drums"]), len(ideas["sparse"]["drums"]))
        for part in ("chords", "melody", "bass", "arp"):
            self.assertEqual(ideas["busy"][part], ideas["sparse"][part], part)
        code, out, err = run("generate", "--density", "bass=sparse,drums=busy", "--seed", "4")
        self.assertEqual(code, 0, err)
        self.assertIn("--density melody=normal,bass=sparse,arp=normal,drums=busy --seed 4", out)
        # The summary's line reproduces the idea.
        code, out, err = run("generate", "--mode", "lydian", "--density", "bass=busy", "--swing", "25", "--seed", "4")
        self.assertEqual(code, 0, err)
        self.assertIn("lydian", out.splitlines()[0])
        line = [l for l in out.splitlines() if l.startswith("reproduce with: quillfold ")][0]
        self.assertIn("--mode lydian", line)
        self.assertIn("--density melody=normal,bass=busy,arp=normal --swing 25", line)
        for bars in (2, 5, 32):
            self.check_shape(generate_json("--bars", str(bars), "--seed", "9")[0], bars)
        for style in STYLES:
            state = self.check_shape(generate_json("--style", style, "--seed", "11", "--bars", "4")[0], 4)
            self.assertEqual(state["style"], style)

    def test_voicing(self):
        # As generated is the default and leaves the JSON as it always was.
        plain_line = generate_json("--seed", "6", "--mode", "dorian")[0]
        self.assertEqual(generate_json("--voicing", "as-generated", "--seed", "6", "--mode", "dorian")[0], plain_line)
        self.assertNotIn('"voicing"', plain_line)
        plain = json.loads(plain_line)

        for voicing in ("smooth", "close", "open"):
            line = generate_json("--voicing", voicing, "--seed", "6", "--mode", "dorian")[0]
            self.assertEqual([k for k, _ in ordered(line)][6:9], ["swing", "voicing", "chords"])
            state = json.loads(line)
            self.assertEqual(state["voicing"], voicing)
            # Only the octaves of the chords' voices change; bass and melody stay.
            self.assertEqual([c["root"] for c in state["chords"]], [c["root"] for c in plain["chords"]])
            self.assertEqual([sorted(p % 12 for p in c["pitches"]) for c in state["chords"]],
                             [sorted(p % 12 for p in c["pitches"]) for c in plain["chords"]])
            self.assertEqual((state["bass"], state["melody"]), (plain["bass"], plain["melody"]))
            self.assertNotEqual(state["chords"], plain["chords"], voicing)

        # The summary's line reproduces the voicing.
        code, out, err = run("generate", "--voicing", "Open", "--seed", "4")
        self.assertEqual(code, 0, err)
        self.assertIn("--voicing open --seed 4", out)

    def test_equals_form_of_options(self):
        a = generate_json("--key=G", "--bars=4", "--style=R&B", "--seed=5", "--mode=major")[0]
        b = generate_json("--key", "G", "--bars", "4", "--style", "R&B", "--seed", "5", "--mode", "major")[0]
        self.assertEqual(a, b)


class Reproducibility(unittest.TestCase):
    def test_same_seed_same_idea(self):
        for style in ("Liquid DnB", "Trance", "Lo-Fi"):
            args = ("--style", style, "--bars", "16", "--seed", "123456789")
            self.assertEqual(generate_json(*args)[0], generate_json(*args)[0])

    def test_different_seeds_differ(self):
        ideas = {generate_json("--seed", str(seed))[0] for seed in range(6)}
        self.assertGreater(len(ideas), 1)

    def test_chosen_seed_is_printed_and_reproduces(self):
        out, err = generate_json("--bars", "12", "--style", "Jungle")
        self.assertRegex(err, r"^quillfold: seed \d+\n$")
        seed = err.split()[-1]
        self.assertLess(int(seed), 2 ** 63)
        self.assertEqual(generate_json("--bars", "12", "--style", "Jungle", "--seed", seed)[0], out)

    def test_summary_names_seed_and_chords(self):
        code, out, err = run("generate", "--seed", "77", "--style", "House", "--bars", "8")
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")
        self.assertIn("seed 77", out)
        self.assertIn('--style "House" --seed 77', out)
        state = json.loads(generate_json("--seed", "77", "--style", "House", "--bars", "8")[0])
        chord_lines = [line for line in out.splitlines() if line.startswith("  bar ")]
        self.assertEqual(len(chord_lines), len(state["chords"]))

        code, out, err = run("generate", "--style", "House")
        self.assertEqual(code, 0, err)
        self.assertRegex(out, r"seed \d+ \(chosen at random\)")
        seed = out.split("seed ")[1].split()[0]
        code, again, _ = run("generate", "--style", "House", "--seed", seed)
        self.assertEqual(again.replace(" (chosen at random)", ""), out.replace(" (chosen at random)", ""))

    def test_negative_and_large_seeds(self):
        for seed in ("0", "-1", "9223372036854775807", "-9223372036854775808"):
            self.assertEqual(generate_json("--seed", seed)[0], generate_json("--seed", seed)[0])


class BadInput(unittest.TestCase):
    def assert_refused(self, *args, expect=None, code_expected=None):
        code, out, err = run(*args)
        self.assertNotEqual(code, 0, args)
        if code_expected is not None:
            self.assertEqual(code, code_expected, args)
        self.assertEqual(out, "", args)
        self.assertTrue(err.endswith("\n"), args)
        self.assertEqual(err.count("\n"), 1, (args, err))
        self.assertTrue(err.startswith("quillfold: error: "), (args, err))
        if expect:
            self.assertIn(expect, err, args)
        return err

    def test_unknown_style_lists_the_twenty_names(self):
        for style in ("lofi", "Lo-Fi ", "lo-fi", "", "Liquid dnb"):
            err = self.assert_refused("generate", "--style", style, code_expected=2)
            for name in STYLES:
                self.assertIn('"' + name + '"', err)

    def test_key_out_of_range_or_malformed(self):
        self.assert_refused("generate", "--key", "23", expect="23", code_expected=2)
        self.assert_refused("generate", "--key", "109", expect="109", code_expected=2)
        for key in ("H", "Gbb", "54.0", "", "+", "F#m", "0x36"):
            self.assert_refused("generate", "--key", key, code_expected=2)

    def test_bars_out_of_range_or_malformed(self):
        self.assert_refused("generate", "--bars", "1", expect="1", code_expected=2)
        self.assert_refused("generate", "--bars", "33", expect="33", code_expected=2)
        for bars in ("8x", "", "eight", "4.0", "-4", "99999999999999999999"):
            self.assert_refused("generate", "--bars", bars, code_expected=2)

    def test_malformed_seed_and_mode(self):
        for seed in ("abc", "1.5", "", "99999999999999999999", "12 ", "1e5"):
            self.assert_refused("generate", "--seed", seed, code_expected=2)
        for mode in ("aeolian", "", "harmonic minor"):
            self.assert_refused("generate", "--mode", mode, code_expected=2)
        for density in ("loud", "", "melody", "melody=loud", "drums=loud", "kick=busy"):
            self.assert_refused("generate", "--density", density, code_expected=2)
        for swing in ("76", "-1", "x", "", "50.5"):
            self.assert_refused("generate", "--swing", swing, code_expected=2)
        for voicing in ("drop-2", "", "as generated"):
            self.assert_refused("generate", "--voicing", voicing, code_expected=2)

    def test_malformed_strum_and_humanize(self):
        cases = [
            ("--strum", "1.5", "is not a strum"), ("--strum", "-0.5", "is not a strum"), ("--strum", "", "is not a strum"),
            ("--strum", "half", "is not a strum"), ("--strum", "50%", "is not a strum"), ("--strum", "0.5.1", "is not a strum"),
            ("--strum", "1e-1", "is not a strum"), ("--strum", " 0.5", "is not a strum"), ("--strum", ":down", "is not a strum"),
            ("--strum", "0.5:sideways", '"sideways" is not a strum direction'),
            ("--strum", "0.5:", '"" is not a strum direction'), ("--strum", "0.5:up:down", "is not a strum direction"),
            ("--humanize", "", "give timing=N and velocity=N"), ("--humanize", "timing", '"timing" is not KEY=VALUE'),
            ("--humanize", "timing=101", "timing=101 is not a whole percentage from 0 to 100"),
            ("--humanize", "velocity=-1", "velocity=-1 is not a whole percentage"),
            ("--humanize", "timing=4.5", "timing=4.5 is not a whole percentage"),
            ("--humanize", "timing=", "timing= is not a whole percentage"),
            ("--humanize", "tempo=30", '"tempo" is not a key'),
            ("--humanize", "timing=40,,velocity=30", '"" is not KEY=VALUE'),
            ("--humanize", "timing=40,parts=chords+guitar", '"guitar" is not a part'),
            ("--humanize", "timing=40,parts=chords,melody", '"melody" is not KEY=VALUE'),
            ("--humanize", "timing=40,parts=", "parts= names no part"),
            ("--humanize", "timing=40,parts=drums++bass", '"" is not a part'),
        ]
        for command in ("generate", "render"):
            for option, value, message in cases:
                err = self.assert_refused(command, option, value, "--out", "-" if command == "render" else "/nonexistent/x",
                                          expect=message, code_expected=2)
                self.assertIn(option + ' "' + value + '"', err)

    def test_missing_values_unknown_options_and_commands(self):
        self.assert_refused("generate", "--key", expect="--key", code_expected=2)
        self.assert_refused("generate", "--out", code_expected=2)
        self.assert_refused("generate", "--frobnicate", expect="--frobnicate", code_expected=2)
        self.assert_refused("generate", "extra", code_expected=2)
        self.assert_refused("frobnicate", expect="frobnicate", code_expected=2)
        self.assert_refused(code_expected=2)

    def test_out_folder_that_cannot_be_created(self):
        with tempfile.TemporaryDirectory() as temp:
            blocker = os.path.join(temp, "blocker")
            with open(blocker, "w") as f:
                f.write("a file, not a folder")
            self.assert_refused("generate", "--seed", "1", "--out", blocker, code_expected=1)
            self.assert_refused("generate", "--seed", "1", "--json", "--out", os.path.join(blocker, "sub"),
                                expect="blocker", code_expected=1)
            self.assertEqual(os.listdir(temp), ["blocker"])
            with open(blocker) as f:
                self.assertEqual(f.read(), "a file, not a folder")

    def test_out_file_that_cannot_be_written(self):
        with tempfile.TemporaryDirectory() as temp:
            # A folder where the melody file should go: the chords are written first,
            # then the melody fails, and nothing is left behind or reported as written.
            os.makedirs(os.path.join(temp, "Zentrope_melody.mid", "inside"))
            self.assert_refused("generate", "--seed", "1", "--out", temp, expect="Zentrope_melody.mid", code_expected=1)
            self.assertEqual(sorted(os.listdir(temp)), ["Zentrope_melody.mid"])

    def test_help(self):
        for args in (("--help",), ("-h",), ("help",)):
            code, out, err = run(*args)
            self.assertEqual((code, err), (0, ""))
            self.assertIn("generate", out)
        for args in (("generate", "--help"), ("help", "generate"), ("generate", "-h")):
            code, out, err = run(*args)
            self.assertEqual((code, err), (0, ""))
            for option in ("--key", "--mode", "--bars", "--style", "--seed", "--json", "--out"):
                self.assertIn(option, out)
        # No sentence of the help is left unfinished: a line of an option's text ending in
        # ":" introduces what follows it, never the next option.
        code, out, err = run("generate", "--help")
        lines = out.splitlines()
        for line, following in zip(lines, lines[1:]):
            if line.startswith(" ") and line.endswith(":"):
                self.assertFalse(following.lstrip().startswith("-"), (line, following))
        # The usage lines, before the first blank line, name every mode and every idea option.
        for command in ("generate", "render"):
            code, out, err = run(command, "--help")
            usage = out.split("\n\n")[0]
            self.assertIn("--mode minor|major|dorian|phrygian|lydian|mixolydian|harmonic-minor]", usage)
            for option in ("--density", "--swing", "--voicing", "--strum", "--humanize"):
                self.assertIn(option, usage)


def notes_from_midi(path, channel=0):
    """The notes of a file read by mido, as (pitch, start tick, length in ticks, velocity),
    checking everything a host relies on along the way."""
    midi = mido.MidiFile(path)
    assert midi.type == 1, midi.type
    assert len(midi.tracks) == 1, len(midi.tracks)
    assert midi.ticks_per_beat == 480, midi.ticks_per_beat
    return notes_of_track(midi.tracks[0], channel=channel)


def notes_of_track(track, channel, allowed_meta=()):
    """The notes of one track, on one channel; meta events other than allowed_meta are refused."""
    assert track, "the track has at least its end-of-track event"
    assert track[-1].type == "end_of_track", track[-1]

    tick = 0
    sounding = {}
    notes = []
    for message in track:
        tick += message.time
        if message.type == "end_of_track" or message.type in allowed_meta:
            continue
        assert message.type in ("note_on", "note_off"), message
        assert message.channel == channel, message
        if message.type == "note_on":
            assert 1 <= message.velocity <= 127, message
            sounding.setdefault(message.note, []).append((tick, message.velocity))
        else:
            assert message.velocity == 0, message
            assert sounding.get(message.note), ("note-off without note-on", message)
            start, velocity = sounding[message.note].pop(0)
            notes.append((message.note, start, tick - start, velocity))
    assert not any(sounding.values()), ("note-ons without note-offs", sounding)
    return sorted(notes)


class MidiFiles(unittest.TestCase):
    def check_idea(self, *args):
        with tempfile.TemporaryDirectory() as temp:
            folder = os.path.join(temp, "new", "idea")
            code, out, err = run("generate", "--json", "--out", folder, *args)
            self.assertEqual(code, 0, err)
            state = json.loads(out)
            self.assertEqual(sorted(os.listdir(folder)), ALL_FILES)

            # 120 ticks a step; swing delays the odd (off-beat) steps by its share of a step.
            def tick(step):
                return step * 120 + (state["swing"] * 120 // 100 if step % 2 else 0)

            def timing(start, length):
                return tick(start), tick(start + length) - tick(start)

            expected_chords = sorted((min(108, max(24, p)), *timing(c["start"], c["length"]), 60)
                                     for c in state["chords"] for p in c["pitches"])
            self.assertEqual(notes_from_midi(os.path.join(folder, PART_FILES["chords"])), expected_chords)
            self.assertTrue(expected_chords)

            for part in ("melody", "bass", "arp", "drums"):
                expected = sorted((n["pitch"], *timing(n["start"], n["length"]), min(127, max(1, n["velocity"])))
                                  for n in state[part])
                self.assertEqual(notes_from_midi(os.path.join(folder, PART_FILES[part]), FILE_CHANNELS[part]),
                                 expected, part)
            self.assertTrue(state["drums"])
            return state

    def test_files_are_read_by_an_independent_reader(self):
        self.check_idea("--seed", "42")
        self.check_idea("--seed", "7", "--style", "Trance", "--key", "60", "--mode", "major", "--bars", "5")
        self.check_idea("--seed", "8", "--style", "Ambient", "--key", "108", "--bars", "32")
        self.check_idea("--seed", "9", "--style", "Jungle", "--key", "24", "--bars", "2")
        self.check_idea("--seed", "10", "--style", "UK Garage", "--mode", "phrygian", "--swing", "50")
        self.check_idea("--seed", "11", "--style", "Lo-Fi", "--mode", "dorian", "--swing", "75", "--density", "busy")
        for index, style in enumerate(STYLES):
            self.check_idea("--seed", str(1000 + index), "--style", style, "--bars", "3")

    def test_existing_files_are_replaced_and_summary_names_them(self):
        with tempfile.TemporaryDirectory() as temp:
            for name in PART_FILES.values():
                with open(os.path.join(temp, name), "w") as f:
                    f.write("stale " * 1000)
            code, out, err = run("generate", "--seed", "5", "--out", temp)
            self.assertEqual(code, 0, err)
            for part, name in PART_FILES.items():
                path = os.path.join(temp, name)
                self.assertIn(path, out)
                notes_from_midi(path, FILE_CHANNELS[part])
                with open(path, "rb") as f:
                    self.assertEqual(f.read(4), b"MThd")

    def test_relative_out_folder_is_below_the_working_folder(self):
        with tempfile.TemporaryDirectory() as temp:
            code, _, err = run("generate", "--seed", "5", "--out", "rel/dir", cwd=temp)
            self.assertEqual(code, 0, err)
            self.assertEqual(sorted(os.listdir(os.path.join(temp, "rel", "dir"))), ALL_FILES)


class CombinedFile(unittest.TestCase):
    """Zentrope_all.mid: the whole idea in one file, read back by mido."""

    def check_combined(self, *args):
        with tempfile.TemporaryDirectory() as temp:
            code, out, err = run("generate", "--json", "--out", temp, *args)
            self.assertEqual(code, 0, err)
            state = json.loads(out)
            midi = mido.MidiFile(os.path.join(temp, COMBINED_FILE))
            self.assertEqual((midi.type, midi.ticks_per_beat, len(midi.tracks)), (1, 480, 6))

            # The first track holds the idea's name and its key, and nothing else: no tempo,
            # no time signature. The key is spelt with flats where its signature has them, and
            # with sharps elsewhere.
            above_parent_major = {"major": 0, "dorian": 2, "phrygian": 4, "lydian": 5, "mixolydian": 7,
                                  "minor": 9, "harmonic-minor": 9}[state["mode"]]
            fifths = (state["key"] - above_parent_major) % 12 * 7 % 12
            flats = fifths > 6
            tonic = (["C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"] if flats else
                     ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])[state["key"] % 12]
            mode_name = " ".join(word.capitalize() for word in state["mode"].split("-"))
            key_name = tonic + ("m" if state["mode"] == "minor" else "") if state["mode"] in ("minor", "major") else tonic + " " + mode_name
            name = key_name + " " + state["style"] + " " + str(state["bars"]) + " bars"
            self.assertEqual([m.type for m in midi.tracks[0]], ["track_name", "key_signature", "text", "end_of_track"])
            self.assertEqual(midi.tracks[0].name, name)
            self.assertEqual(midi.tracks[0][2].text, "Key: " + tonic + " " + mode_name)
            for track in midi.tracks:
                self.assertFalse([m for m in track if m.type in ("set_tempo", "time_signature")])

            for index, part in enumerate(("chords", "melody", "bass", "arp", "drums")):
                track = midi.tracks[index + 1]
                self.assertEqual(track[0].type, "track_name")
                self.assertEqual(track.name, part.capitalize())
                notes = notes_of_track(track, channel=TRACK_CHANNELS[part], allowed_meta=("track_name", "marker"))
                self.assertEqual(notes, notes_from_midi(os.path.join(temp, PART_FILES[part]), FILE_CHANNELS[part]), part)
            self.assertTrue(state["drums"])

            # One marker per chord at its start, named as the summary names the chords.
            code, summary, err = run("generate", *args)
            self.assertEqual(code, 0, err)
            names = [line.split()[2] for line in summary.splitlines() if line.startswith("  bar ")]
            tick, markers = 0, []
            for message in midi.tracks[1]:
                tick += message.time
                if message.type == "marker":
                    markers.append((tick, message.text))
            self.assertEqual(markers, [(c["start"] * 120, n) for c, n in zip(state["chords"], names)])
            self.assertEqual(len(markers), len(state["chords"]))
            return state, midi

    def test_tracks_names_channels_notes_and_markers(self):
        state, _ = self.check_combined("--seed", "42")
        self.assertEqual(len(state["chords"]), 10)
        self.check_combined("--seed", "7", "--style", "R&B", "--key", "60", "--mode", "major", "--bars", "5")
        self.check_combined("--seed", "8", "--style", "Ambient", "--bars", "32")
        self.check_combined("--seed", "9", "--key", "Bb", "--mode", "dorian", "--bars", "4")

    def test_an_empty_part_keeps_its_named_track(self):
        # This Ambient idea has no arpeggio.
        state, midi = self.check_combined("--style", "Ambient", "--bars", "2", "--seed", "13")
        self.assertEqual(state["arp"], [])
        self.assertEqual([m.type for m in midi.tracks[4]], ["track_name", "end_of_track"])


class PartsFromFiles(unittest.TestCase):
    def test_parts_from_files_are_kept_and_the_others_follow_reproducibly(self):
        with tempfile.TemporaryDirectory() as temp:
            code, out, err = run("generate", "--seed", "5", "--bars", "4", "--style", "House", "--json", "--out", temp)
            self.assertEqual(code, 0, err)
            source = json.loads(out)
            chords_file = os.path.join(temp, PART_FILES["chords"])
            bass_file = os.path.join(temp, PART_FILES["bass"])

            first, _ = generate_json("--chords", chords_file, "--seed", "9")
            self.assertEqual(first, generate_json("--chords", chords_file, "--seed", "9")[0])
            state = json.loads(first)
            self.assertEqual(state["bars"], 4)
            self.assertEqual([(c["pitches"], c["start"], c["length"]) for c in state["chords"]],
                             [(c["pitches"], c["start"], c["length"]) for c in source["chords"]])
            self.assertTrue(state["melody"] and state["bass"] and state["arp"])

            state = json.loads(generate_json("--chords", chords_file, "--bass", bass_file, "--seed", "11")[0])
            self.assertEqual([(n["pitch"], n["start"], n["length"]) for n in state["bass"]],
                             [(n["pitch"], n["start"], n["length"]) for n in source["bass"]])

            code, out, err = run("generate", "--chords", chords_file, "--seed", "9")
            self.assertEqual(code, 0, err)
            self.assertIn("--chords", out)

    def test_drums_from_files_come_back_and_leave_the_rest_of_the_idea_as_it_was(self):
        with tempfile.TemporaryDirectory() as temp:
            code, out, err = run("generate", "--seed", "5", "--bars", "4", "--style", "Jungle", "--density", "drums=busy",
                                 "--swing", "30", "--json", "--out", temp)
            self.assertEqual(code, 0, err)
            source = json.loads(out)
            # Another key, mode and seed: the drums come back exactly, from their own file and
            # from the combined file, and the idea keeps its key, mode and other parts.
            args = ("--key", "C", "--mode", "dorian", "--bars", "4", "--swing", "30", "--seed", "9")
            plain = json.loads(generate_json(*args)[0])
            for name in (PART_FILES["drums"], COMBINED_FILE):
                state = json.loads(generate_json(*args, "--drums", os.path.join(temp, name))[0])
                self.assertEqual(state["drums"], source["drums"], name)
                self.assertEqual({k: v for k, v in state.items() if k != "drums"},
                                 {k: v for k, v in plain.items() if k != "drums"}, name)

    def test_the_key_a_chords_file_sets_is_reported_with_where_it_came_from(self):
        with tempfile.TemporaryDirectory() as temp:
            code, out, err = run("generate", "--seed", "3", "--key", "F#", "--mode", "dorian", "--style", "House",
                                 "--json", "--out", temp)
            self.assertEqual(code, 0, err)
            self.assertNotIn("importedKey", json.loads(out))

            # The combined file names its key and mode; a single part's file is estimated.
            state = json.loads(generate_json("--chords", os.path.join(temp, COMBINED_FILE), "--seed", "4")[0])
            self.assertEqual(state["importedKey"], {"key": 54, "mode": "dorian", "from": "file"})
            self.assertEqual((state["key"] % 12, state["mode"]), (6, "dorian"))
            self.assertEqual(list(state)[-1], "importedKey")

            state = json.loads(generate_json("--chords", os.path.join(temp, PART_FILES["chords"]), "--seed", "4")[0])
            self.assertEqual(state["importedKey"]["from"], "estimate")
            self.assertIn(state["importedKey"]["mode"], MODES)

    def test_alternatives_of_a_chord_and_swapping_one_in(self):
        args = ("--seed", "5", "--style", "Deep House", "--bars", "8")
        state = json.loads(generate_json(*args, "--alternatives", "2")[0])
        self.assertEqual(list(state)[-1], "alternatives")
        alternatives = state["alternatives"]
        self.assertGreaterEqual(len(alternatives), 8)
        self.assertGreaterEqual(len({a["family"] for a in alternatives}), 3)
        for a in alternatives:
            self.assertEqual(list(a), ["name", "family", "root", "pitches", "commonTones", "movement", "degree"])
            self.assertIn(a["family"], ("In key", "Borrowed", "Dominant", "Colour"))

        # A swap puts the named chord in place, the same for the same seed; chords outside
        # it stay, and so do the notes that start outside its span (one from before may be
        # cut where the span starts); the new notes lie inside it.
        chosen = alternatives[-1]
        swapped = json.loads(generate_json(*args, "--swap", "2=" + chosen["name"])[0])
        self.assertEqual(swapped, json.loads(generate_json(*args, "--swap", "2=" + chosen["name"])[0]))
        self.assertEqual(swapped["chords"][1]["pitches"], chosen["pitches"])
        self.assertEqual(swapped["chords"][0], state["chords"][0])
        self.assertEqual(swapped["chords"][2:], state["chords"][2:])
        span = (state["chords"][1]["start"], state["chords"][1]["start"] + state["chords"][1]["length"])
        outside = lambda notes: [(n["pitch"], n["start"], n["velocity"]) for n in notes
                                 if n["start"] < span[0] or n["start"] >= span[1]]
        for part in ("melody", "bass", "arp"):
            self.assertEqual(outside(swapped[part]), outside(state[part]), part)
            for n in swapped[part]:
                if span[0] <= n["start"] < span[1]:
                    self.assertLessEqual(n["start"] + n["length"], span[1], part)

        for bad in ("2=Xm7", "0=G7", "2", "=G7", "99=G7"):
            code, out, err = run("generate", *args, "--swap", bad)
            self.assertEqual(code, 2, bad)
            self.assertIn("error", err)
        code, out, err = run("generate", *args, "--json", "--alternatives", "x")
        self.assertEqual(code, 2)

    def test_flat_keys_name_their_chords_with_flats_and_either_spelling_is_typed(self):
        # F major's fourth, D Phrygian's second and Bb minor's third are spelt with flats in
        # the summary and the alternatives; typing the key either way gives the same idea.
        for key, mode, name in (("F", "major", "Bb"), ("D", "phrygian", "Eb"), ("Bb", "minor", "Db")):
            args = ("--key", key, "--mode", mode, "--seed", "3")
            code, out, err = run("generate", *args)
            self.assertEqual(code, 0, err)
            chords = out.split("chords (")[1].split("melody ")[0]
            self.assertNotIn("#", chords, (key, mode))
            state = json.loads(generate_json(*args, "--alternatives", "1")[0])
            names = [a["name"] for a in state["alternatives"] if a["family"] == "In key"]
            self.assertTrue(any(n.startswith(name) for n in names), names)
            self.assertFalse(any("#" in n for n in names), names)
        self.assertEqual(generate_json("--key", "Bb", "--seed", "3")[0], generate_json("--key", "a#", "--seed", "3")[0])
        self.assertIn("Bb minor", run("generate", "--key", "bb", "--seed", "3")[1])
        # Sharp keys keep their names.
        self.assertIn("F# minor", run("generate", "--key", "Gb", "--seed", "3")[1])

        # A swap takes the name as --alternatives spells it or spelt the other way.
        args = ("--key", "F", "--mode", "major", "--seed", "3")
        alternatives = json.loads(generate_json(*args, "--alternatives", "2")[0])["alternatives"]
        flat = next(a for a in alternatives if "b" in a["name"][1:2])
        sharp = {"Bb": "A#", "Eb": "D#", "Ab": "G#", "Db": "C#", "Gb": "F#"}[flat["name"][:2]] + flat["name"][2:]
        by_flat = json.loads(generate_json(*args, "--swap", "2=" + flat["name"])[0])
        self.assertEqual(by_flat["chords"][1]["pitches"], flat["pitches"])
        self.assertEqual(generate_json(*args, "--swap", "2=" + sharp)[0], generate_json(*args, "--swap", "2=" + flat["name"])[0])

    def test_a_chord_the_idea_lacks_is_refused_alike_and_alternatives_print_as_text(self):
        args = ("--seed", "5", "--style", "Deep House", "--bars", "8")
        count = len(json.loads(generate_json(*args)[0])["chords"])
        for option in (("--alternatives", str(count + 1)), ("--json", "--alternatives", str(count + 1)),
                       ("--swap", str(count + 1) + "=C")):
            code, out, err = run("generate", *args, *option)
            self.assertEqual(code, 2, option)
            self.assertEqual(out, "", option)
            self.assertIn("the idea has %d chords" % count, err, option)

        # Without --json the list follows the summary, one alternative a line.
        state = json.loads(generate_json(*args, "--alternatives", str(count))[0])
        code, out, err = run("generate", *args, "--alternatives", str(count))
        self.assertEqual(code, 0, err)
        listed = out.split("alternatives for chord %d" % count)[1].splitlines()[1:]
        self.assertEqual([line.split()[0] for line in listed], [a["name"] for a in state["alternatives"]])

    def test_tracks_of_a_folder_says_it_is_a_folder(self):
        with tempfile.TemporaryDirectory() as temp:
            folder = os.path.join(temp, "song.mid")
            os.mkdir(folder)
            for args in (("tracks", folder), ("generate", "--chords", folder)):
                code, out, err = run(*args)
                self.assertEqual(code, 1, args)
                self.assertIn("is a folder", err, args)
                self.assertNotIn("cannot be found", err, args)

    def test_bad_part_files_are_refused(self):
        with tempfile.TemporaryDirectory() as temp:
            bad = os.path.join(temp, "bad.mid")
            with open(bad, "w") as f:
                f.write("not a MIDI file")
            for args in (("--melody", bad), ("--arp", os.path.join(temp, "missing.mid"))):
                code, out, err = run("generate", *args)
                self.assertEqual(code, 1, args)
                self.assertEqual(out, "")
                self.assertIn("quillfold: error:", err)
            code, out, err = run("generate", "--bass")
            self.assertEqual(code, 2)

    def test_a_songs_tracks_are_listed_and_each_part_reads_the_track_that_suits_it(self):
        with tempfile.TemporaryDirectory() as temp:
            song = os.path.join(temp, "song.mid")
            lead, bass = write_song(song)

            code, out, err = run("tracks", song)
            self.assertEqual((code, err), (0, ""))
            self.assertEqual(out, "2. Drums - ch 10 - 64 notes - A5..A5 - bars 1\u20134 (drums)\n"
                                  "3. Strings - ch 2 - 16 notes - C3..A4 - bars 1\u20134 (chords)\n"
                                  "4. Low Synth - ch 3 - 32 notes - F1..C2 - bars 1\u20134 (bass)\n"
                                  "5. Lead - ch 4 - 48 notes - C5..E5 - bars 1\u20134 (melody, arp)\n")

            def notes(state, part):
                return [(n["pitch"], n["start"], n["length"]) for n in state[part]]

            # Without --track the melody is the lead, with --track 4 the bass line; the length
            # is the notes' four bars, not the conductor track's 64.
            state = json.loads(generate_json("--melody", song, "--seed", "3")[0])
            self.assertEqual((state["bars"], notes(state, "melody")), (4, lead))
            state = json.loads(generate_json("--melody", song, "--track", "4", "--seed", "3")[0])
            self.assertEqual(notes(state, "melody"), bass)
            state = json.loads(generate_json("--chords", song, "--bass", song, "--track=5", "--seed", "3")[0])
            self.assertEqual(notes(state, "bass"), lead)
            self.assertEqual([c["root"] % 12 for c in state["chords"]], [9, 5, 0, 7])
            # The drums read the track of drums, or with --track any other, all its notes.
            state = json.loads(generate_json("--drums", song, "--seed", "3")[0])
            self.assertEqual(notes(state, "drums"), [(81, s, 1) for s in range(64)])
            state = json.loads(generate_json("--drums", song, "--track", "4", "--seed", "3")[0])
            self.assertEqual(notes(state, "drums"), bass)

            code, out, err = run("generate", "--melody", song, "--track", "4", "--seed", "3")
            self.assertEqual(code, 0, err)
            self.assertIn("--melody " + json.dumps(song) + " --track 4 --seed 3", out)

            # A track the file does not have, or one of drums only: the error lists the tracks.
            for track, message in (("9", "no track 9: it has 5 tracks"), ("2", "drums")):
                code, out, err = run("generate", "--melody", song, "--track", track)
                self.assertEqual((code, out), (1, ""), track)
                self.assertIn(message, err)
                self.assertIn("Its tracks with notes: 3. Strings, 4. Low Synth, 5. Lead.", err)
                self.assertEqual(err.count("\n"), 1)

            for args in (("--track", "3", "--melody", song), ("--melody", song, "--track", "0"),
                         ("--melody", song, "--track", "x")):
                code, out, err = run("generate", *args)
                self.assertEqual((code, out), (2, ""), args)
                self.assertIn("--track", err)

            self.assertEqual(run("tracks")[0], 2)
            code, out, err = run("tracks", os.path.join(temp, "missing.mid"))
            self.assertEqual((code, out), (1, ""))
            self.assertIn("cannot be found", err)

    def test_a_long_songs_part_is_read_from_the_bars_its_track_plays_in(self):
        """Songs of hundreds of bars whose parts enter late: planetblupi's music, from Debian's
        planetblupi-music-midi (scripts/install-deps.sh installs it)."""
        music = "/usr/share/planetblupi/music"
        song0, song6 = os.path.join(music, "music000.mid"), os.path.join(music, "music006.mid")
        self.assertTrue(os.path.exists(song0) and os.path.exists(song6), "install planetblupi-music-midi")

        # Each track says where it plays.
        code, out, err = run("tracks", song6)
        self.assertEqual(code, 0, err)
        self.assertIn("2. Track7 - ch 7 - 897 notes - D3..F4 - bars 36\u2013241 (melody)", out)

        # The melody enters at bar 36 and is read from there; the chords of music000 first
        # play at bar 53 and come from the file, whatever the seed.
        state = json.loads(generate_json("--melody", song6, "--track", "2", "--seed", "3")[0])
        self.assertEqual(state["bars"], 32)
        self.assertTrue(state["melody"])
        self.assertEqual(state["melody"][0]["start"] // 16, 0)
        first, _ = generate_json("--chords", song0, "--seed", "3")
        second, _ = generate_json("--chords", song0, "--seed", "4")
        self.assertTrue(json.loads(first)["chords"])
        self.assertEqual(json.loads(first)["chords"], json.loads(second)["chords"])

        # --from-bar picks the bar the file is read from; bars without the track's notes are
        # refused with where it plays.
        later = json.loads(generate_json("--melody", song6, "--track", "2", "--from-bar", "100", "--seed", "3")[0])
        self.assertNotEqual(later["melody"], state["melody"])
        code, out, err = run("generate", "--melody", song6, "--track", "2", "--from-bar", "1", "--seed", "3")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("Track 2 of the MIDI file has no notes in bars 1\u201332: it plays in bars 36\u2013", err)
        code, out, err = run("generate", "--melody", song6, "--from-bar", "900")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("bars 900\u2013931", err)

        code, out, err = run("generate", "--melody", song6, "--from-bar", "100", "--seed", "3")
        self.assertEqual(code, 0, err)
        self.assertIn("--melody " + json.dumps(song6) + " --from-bar 100 --seed 3", out)
        for args in (("--from-bar", "3", "--melody", song6), ("--melody", song6, "--from-bar", "0"),
                     ("--melody", song6, "--from-bar", "x")):
            code, out, err = run("generate", *args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertIn("--from-bar", err)


def settled(notes):
    """Notes of one part as the files sound them, a pitch once at a time: a note that starts
    while its pitch sounds ends the earlier one there, notes of one pitch that start
    together are one (the longest, as loud as the first). Each is a dict with its index."""
    result, last = [], {}
    for index in sorted(range(len(notes)), key=lambda i: notes[i]["start"]):
        note = dict(notes[index], index=index)
        earlier = last.get(note["pitch"])
        if earlier is not None and earlier["start"] == note["start"]:
            earlier["length"] = max(earlier["length"], note["length"])
            continue
        if earlier is not None:
            earlier["length"] = min(earlier["length"], note["start"] - earlier["start"])
        last[note["pitch"]] = note
        result.append(note)
    return result


class Feel(unittest.TestCase):
    """--strum and --humanize: the JSON's notes as written with the feel laid over them, and
    the files and the render playing them so."""

    # The feel's options, and the idea's.
    FELT = [(("--strum", "0.5:down", "--humanize", "timing=40,velocity=30,parts=chords+melody"), ()),
            (("--strum", "1:alternate", "--humanize", "timing=100,velocity=100"), ("--swing", "75", "--style", "House")),
            (("--strum", ".3", "--humanize", "velocity=50,parts=drums+bass"), ("--swing", "33", "--bars", "4")),
            (("--humanize", "timing=60"), ("--style", "Jungle", "--density", "busy", "--swing", "40"))]

    @staticmethod
    def tick(step, swing):
        # Whole ticks, 120 a step, an off-beat step delayed by its share of the swing (rounded).
        return step * 120 + ((swing * 120 + 50) // 100 if step % 2 else 0)

    def test_settings_are_reported_and_reproduced(self):
        every_part = ["chords", "melody", "bass", "arp", "drums"]
        cases = [
            (("--strum", "0.5:down"), {"strum": 50, "strumDirection": "down", "humanizeTiming": 0, "humanizeVelocity": 0,
                                       "humanizedParts": every_part}),
            (("--strum", "0.333:ALTERNATE"), {"strum": 33, "strumDirection": "alternate", "humanizeTiming": 0,
                                              "humanizeVelocity": 0, "humanizedParts": every_part}),
            (("--strum=1", "--humanize=velocity=7%"), {"strum": 100, "strumDirection": "up", "humanizeTiming": 0,
                                                       "humanizeVelocity": 7, "humanizedParts": every_part}),
            (("--humanize", "parts=drums+Chords,timing=40"), {"strum": 0, "strumDirection": "up", "humanizeTiming": 40,
                                                              "humanizeVelocity": 0, "humanizedParts": ["chords", "drums"]}),
        ]
        for args, feel in cases:
            line = generate_json("--seed", "12", *args)[0]
            self.assertEqual([k for k, _ in ordered(line)][6:8], ["swing", "feel"], args)
            self.assertEqual(json.loads(line)["feel"], feel, args)
            code, out, err = run("generate", "--seed", "12", *args)
            self.assertEqual(code, 0, err)
            command = [l for l in out.splitlines() if l.startswith("reproduce with: quillfold ")][0]
            self.assertEqual(run(*shlex.split(command[len("reproduce with: quillfold "):]), "--json")[1], line, command)

        # A feel that moves nothing is the default: the same JSON, and nothing said of it.
        plain = generate_json("--seed", "12")[0]
        for args in (("--strum", "0:down"), ("--humanize", "timing=0,velocity=0,parts=bass"), ("--strum", "0.004")):
            self.assertEqual(generate_json("--seed", "12", *args)[0], plain, args)
            code, out, err = run("generate", "--seed", "12", *args)
            self.assertNotIn("--strum", out)
            self.assertNotIn("--humanize", out)

        # The parts are those of the seed, whatever the feel.
        feel_args, idea_args = self.FELT[1]
        felt = json.loads(generate_json("--seed", "12", *idea_args, *feel_args)[0])
        plain = json.loads(generate_json("--seed", "12", *idea_args)[0])
        self.assertEqual([(c["pitches"], c["start"], c["length"]) for c in felt["chords"]],
                         [(c["pitches"], c["start"], c["length"]) for c in plain["chords"]])
        for part in ("melody", "bass", "arp", "drums"):
            self.assertEqual([(n["pitch"], n["start"], n["length"]) for n in felt[part]],
                             [(n["pitch"], n["start"], n["length"]) for n in plain[part]], part)

    def test_json_offsets_are_what_the_files_play(self):
        for feel_args, idea_args in self.FELT:
            for seed in ("3", "42"):
                with self.subTest(args=feel_args + idea_args, seed=seed), tempfile.TemporaryDirectory() as temp:
                    code, out, err = run("generate", "--json", "--seed", seed, "--out", temp, *idea_args, *feel_args)
                    self.assertEqual(code, 0, err)
                    state = json.loads(out)
                    swing, feel = state["swing"], state["feel"]
                    tick = lambda step: self.tick(step, swing)

                    # Chords: each note on at its chord's start plus its offset, at its velocity;
                    # its end the chord's plus its end offset, which only the humanizing moves.
                    expected = []
                    for c in state["chords"]:
                        count = len(c["pitches"])
                        for k, pitch in enumerate(c["pitches"]):
                            on = tick(c["start"]) + c.get("offsets", [0] * count)[k]
                            off = tick(c["start"] + c["length"]) + c.get("endOffsets", [0] * count)[k]
                            expected.append((min(108, max(24, pitch)), on, off - on, c.get("velocities", [60] * count)[k]))
                        if "chords" not in feel["humanizedParts"]:
                            self.assertNotIn("endOffsets", c)
                    self.assertEqual(notes_from_midi(os.path.join(temp, PART_FILES["chords"])), sorted(expected))

                    # The other parts: each note from its start plus its offset to its end plus
                    # the same offset (or its end offset, where it is cut at the next note of its
                    # pitch), as the part sounds them settled, at its velocity.
                    for part in ("melody", "bass", "arp", "drums"):
                        expected = []
                        for n in settled(state[part]):
                            offset = n.get("offset", 0)
                            end_offset = n.get("endOffset", offset)
                            self.assertLessEqual(end_offset, offset)
                            expected.append((n["pitch"], tick(n["start"]) + offset,
                                             tick(n["start"] + n["length"]) + end_offset - tick(n["start"]) - offset,
                                             min(127, max(1, state[part][n["index"]]["velocity"]))))
                        self.assertEqual(notes_from_midi(os.path.join(temp, PART_FILES[part]), FILE_CHANNELS[part]),
                                         sorted(expected), part)

                    # The feel moved notes where its settings reach, and only there.
                    moved = {part: any("offset" in n for n in state[part]) for part in ("melody", "bass", "arp", "drums")}
                    moved["chords"] = any("offsets" in c for c in state["chords"])
                    plain = json.loads(generate_json("--seed", seed, *idea_args)[0])
                    louder = {part: any(n["velocity"] != w["velocity"] for n, w in zip(state[part], plain[part]))
                              for part in ("melody", "bass", "arp", "drums")}
                    for part in ("melody", "bass", "arp", "drums"):
                        humanized = part in feel["humanizedParts"]
                        self.assertEqual(moved[part], humanized and feel["humanizeTiming"] > 0, part)
                        self.assertEqual(louder[part], humanized and feel["humanizeVelocity"] > 0, part)
                    self.assertEqual(moved["chords"], feel["strum"] > 0 or ("chords" in feel["humanizedParts"] and feel["humanizeTiming"] > 0))

    def test_the_combined_file_holds_the_part_files_notes(self):
        for feel_args, idea_args in self.FELT[:2]:
            CombinedFile.check_combined(CombinedFile(), "--seed", "5", *idea_args, *feel_args)

    def test_felt_ideas_reproduce_run_to_run(self):
        def ideas():
            return [generate_json("--seed", str(seed), "--bars", "2", *self.FELT[seed % len(self.FELT)][0])[0]
                    for seed in range(1, 41)]
        self.assertEqual(ideas(), ideas())

    def test_render_plays_the_feel(self):
        with tempfile.TemporaryDirectory() as temp:
            path = os.path.join(temp, "x.wav")
            def render(*args):
                code, _, err = run("render", "--seed", "8", "--bars", "2", "--out", path, *args)
                self.assertEqual(code, 0, err)
                with open(path, "rb") as f:
                    return f.read()
            plain = render()
            felt = render("--strum", "1", "--humanize", "timing=100,velocity=100")
            self.assertNotEqual(felt, plain)
            self.assertEqual(render("--strum", "1", "--humanize", "timing=100,velocity=100"), felt)
            self.assertEqual(render("--strum", "0:down"), plain)
            self.assertEqual(len(felt), len(plain))


def write_song(path):
    """Writes four bars of a song as a sequencer writes it, with mido: a conductor track
    whose end lies 64 bars away, drums on channel 10 (high, one note at a time and the most
    notes of all), a string pad of Am F C G, a bass line of eighths and a lead played legato.
    Returns the lead's and the bass line's notes as (pitch, start step, length in steps)."""
    step = 120
    midi = mido.MidiFile(type=1, ticks_per_beat=480)
    midi.tracks.append(mido.MidiTrack([mido.MetaMessage("track_name", name="Song"),
                                       mido.MetaMessage("set_tempo", tempo=500000),
                                       mido.MetaMessage("end_of_track", time=64 * 16 * step)]))

    def track(name, channel, notes):
        events = []
        for pitch, start, end in notes:
            events.append((start, 1, mido.Message("note_on", note=pitch, velocity=100, channel=channel - 1)))
            events.append((end, 0, mido.Message("note_off", note=pitch, velocity=0, channel=channel - 1)))
        result, now = mido.MidiTrack([mido.MetaMessage("track_name", name=name)]), 0
        for tick, _, message in sorted(events, key=lambda e: e[:2]):
            result.append(message.copy(time=tick - now))
            now = tick
        midi.tracks.append(result)

    track("Drums", 10, [(81, s * step, (s + 1) * step) for s in range(64)])
    chords = ([57, 60, 64, 69], [53, 57, 60, 65], [48, 55, 60, 64], [55, 59, 62, 67])
    track("Strings", 2, [(p, i * 16 * step, (i + 1) * 16 * step) for i, chord in enumerate(chords) for p in chord])
    bass = [([33, 29, 36, 31][e // 8], e * 2, 2) for e in range(32)]
    track("Low Synth", 3, [(p, start * step, (start + length) * step) for p, start, length in bass])
    lead = [(72 + i % 3 * 2, i // 3 * 4 + i % 3, 1) for i in range(48)]
    track("Lead", 4, [(p, start * step, (start + 1) * step + 10) for p, start, _ in lead])
    midi.save(path)
    return lead, bass


class Render(unittest.TestCase):
    @staticmethod
    def pass_frames(bars, rate=44100.0, block=512, bpm=174.0):
        # One pass lasts llround(bars * 16 * samples per step), rounded up to whole blocks.
        samples = int(bars * 16 * rate * 60.0 / bpm * 0.25 + 0.5)
        return -(-samples // block) * block

    def render(self, folder, *args):
        path = os.path.join(folder, "sub", "idea.wav")
        code, out, err = run("render", "--out", path, *args)
        self.assertEqual(code, 0, err)
        self.assertIn(path, out)
        with wave.open(path, "rb") as w:
            return w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes(), w.readframes(w.getnframes())

    def test_renders_one_pass_as_a_stereo_wav(self):
        with tempfile.TemporaryDirectory() as temp:
            for bars, bits, width in ((8, "24", 3), (2, "16", 2)):
                rate, channels, sample_width, frames, data = self.render(temp, "--seed", "42", "--bars", str(bars),
                                                                         "--bits", bits)
                self.assertEqual((rate, channels, sample_width), (44100, 2, width))
                self.assertEqual(frames, self.pass_frames(bars))
                self.assertTrue(any(data), "the preview is silent")

    def test_bpm_sets_the_tempo(self):
        with tempfile.TemporaryDirectory() as temp:
            default = self.render(temp, "--seed", "5", "--bars", "2")
            same = self.render(temp, "--seed", "5", "--bars", "2", "--bpm", "174")
            self.assertEqual(default, same)
            for bpm in (80.0, 124.0, 87.5):
                frames, data = self.render(temp, "--seed", "5", "--bars", "2", "--bpm", str(bpm))[3:]
                self.assertEqual(frames, self.pass_frames(2, bpm=bpm))
                self.assertTrue(any(data))
            for bad in ("0", "19", "1001", "fast", "-90", "nan"):
                code, _, err = run("render", "--seed", "5", "--bpm", bad, "--out", os.path.join(temp, "bad.wav"))
                self.assertEqual(code, 2, bad)
                self.assertIn("--bpm", err)

    def test_same_seed_same_audio_and_parts_differ(self):
        with tempfile.TemporaryDirectory() as temp:
            first = self.render(temp, "--seed", "9", "--style", "Trance")[4]
            again = self.render(temp, "--seed", "9", "--style", "Trance")[4]
            bass = self.render(temp, "--seed", "9", "--style", "Trance", "--part", "bass")[4]
            self.assertEqual(first, again)
            self.assertNotEqual(first, bass)
            self.assertTrue(any(bass))

    def test_part_takes_a_list_of_parts(self):
        with tempfile.TemporaryDirectory() as temp:
            args = ("--seed", "9", "--style", "House", "--bars", "2")
            everything = self.render(temp, *args)[4]
            self.assertEqual(self.render(temp, *args, "--part", "drums,arp,bass,melody,chords")[4], everything)
            pitched = self.render(temp, *args, "--part", "chords,melody,bass,arp")[4]
            self.assertNotEqual(pitched, everything)
            self.assertEqual(self.render(temp, *args, "--part", "arp,chords,bass,melody")[4], pitched)
            drums = self.render(temp, *args, "--part", "drums")[4]
            self.assertTrue(any(drums))
            self.assertNotEqual(drums, everything)

    def test_bad_input_writes_nothing(self):
        with tempfile.TemporaryDirectory() as temp:
            target = os.path.join(temp, "x.wav")
            for args in (["--part", "kazoo", "--out", target], ["--part", "melody,,bass", "--out", target],
                         ["--part", "", "--out", target], ["--bits", "8", "--out", target],
                         ["--bars", "33", "--out", target], []):
                code, _, err = run("render", *args)
                self.assertEqual(code, 2, args)
                self.assertTrue(err.startswith("quillfold: error: "), err)
                self.assertFalse(os.path.exists(target))

            code, _, err = run("render", "--seed", "1", "--out", temp)
            self.assertEqual(code, 1)
            self.assertIn("error", err)

            blocker = os.path.join(temp, "file")
            open(blocker, "w").close()
            code, _, err = run("render", "--seed", "1", "--out", os.path.join(blocker, "x.wav"))
            self.assertEqual(code, 1)


class RenderOutput(unittest.TestCase):
    """Where render's WAV goes: standard output, a pipe, a device, a link."""

    ARGS = ("render", "--seed", "42", "--bars", "2", "--bits", "16")

    def reference(self, temp):
        path = os.path.join(temp, "reference.wav")
        code, _, err = run(*self.ARGS, "--out", path)
        self.assertEqual(code, 0, err)
        with open(path, "rb") as f:
            return f.read()

    def test_dash_writes_the_wav_to_standard_output(self):
        with tempfile.TemporaryDirectory() as temp:
            result = subprocess.run([QUILLFOLD, *self.ARGS, "--out", "-"], capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout, self.reference(temp))
            self.assertIn(b"wrote standard output", result.stderr)
            self.assertFalse(os.path.exists("-"))

    def test_named_pipe_is_written_into_not_replaced(self):
        with tempfile.TemporaryDirectory() as temp:
            fifo = os.path.join(temp, "player")
            os.mkfifo(fifo)
            received = []

            def read_all():
                with open(fifo, "rb") as f:
                    received.append(f.read())

            reader = threading.Thread(target=read_all, daemon=True)
            reader.start()
            code, out, err = run(*self.ARGS, "--out", fifo)
            reader.join(timeout=60)
            self.assertFalse(reader.is_alive(), "the reader never saw the end of the file")
            self.assertEqual(code, 0, err)
            self.assertEqual(received, [self.reference(temp)])
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
            self.assertEqual(sorted(os.listdir(temp)), ["player", "reference.wav"])

    def test_full_device_is_an_error_and_stays_a_device(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        before = set(os.listdir("/dev"))
        code, out, err = run(*self.ARGS, "--out", "/dev/full")
        self.assertEqual(code, 1)
        self.assertEqual(out, "")
        self.assertTrue(err.startswith('quillfold: error: cannot write "/dev/full": '), err)
        self.assertIn("No space left on device", err)
        self.assertTrue(stat.S_ISCHR(os.lstat("/dev/full").st_mode))
        self.assertEqual(set(os.listdir("/dev")), before)

        code, _, err = run(*self.ARGS, "--out", "/dev/null")
        self.assertEqual(code, 0, err)
        self.assertTrue(stat.S_ISCHR(os.lstat("/dev/null").st_mode))

    def test_a_link_is_written_through_and_stays_a_link(self):
        with tempfile.TemporaryDirectory() as temp:
            real = os.path.join(temp, "real.wav")
            with open(real, "w") as f:
                f.write("old")
            link = os.path.join(temp, "link.wav")
            os.symlink("real.wav", link)
            code, _, err = run(*self.ARGS, "--out", link)
            self.assertEqual(code, 0, err)
            self.assertTrue(os.path.islink(link))
            with open(real, "rb") as f:
                self.assertEqual(f.read(), self.reference(temp))
            self.assertEqual(sorted(os.listdir(temp)), ["link.wav", "real.wav", "reference.wav"])

class Sections(unittest.TestCase):
    """--sections: the song's files, its JSON and its render; bad lists refused."""

    SONG = "Intro:4,A:8,B:4,Breakdown:2,Build:4,Drop:4,Outro:2"

    def song_notes(self, section_list, part):
        """A part's notes over the song as the files hold them, from the sections' JSON."""
        notes = []
        for section in section_list:
            offset = section["startBar"] * 16
            if part == "chords":
                items = [{"pitch": p, "start": c["start"] + offset, "length": c["length"], "velocity": 60}
                         for c in section["chords"] for p in c["pitches"]]
            else:
                items = [dict(n, start=n["start"] + offset) for n in section[part]]
            notes.extend(items)
        return sorted((n["pitch"], n["start"] * 120, n["length"] * 120, n["velocity"]) for n in settled(notes))

    def test_song_files_hold_each_sections_notes_at_its_bars(self):
        for seed, style in ((3, "Liquid DnB"), (11, "House"), (29, "Ambient")):
            with tempfile.TemporaryDirectory() as temp:
                code, out, err = run("generate", "--json", "--seed", str(seed), "--style", style,
                                     "--sections", self.SONG, "--out", temp)
                self.assertEqual(code, 0, err)
                state = json.loads(out)
                section_list = state["sections"]
                self.assertEqual([(s["kind"], s["startBar"], s["bars"]) for s in section_list],
                                 [("Intro", 0, 4), ("A", 4, 8), ("B", 12, 4), ("Breakdown", 16, 2),
                                  ("Build", 18, 4), ("Drop", 22, 4), ("Outro", 26, 2)])
                self.assertEqual(section_list[0]["melody"], [])

                midi = mido.MidiFile(os.path.join(temp, COMBINED_FILE))
                tick, markers = 0, []
                for message in midi.tracks[0]:
                    tick += message.time
                    if message.type == "marker":
                        markers.append((tick // 1920, message.text))
                self.assertEqual(markers, [(s["startBar"], s["kind"]) for s in section_list])

                for index, part in enumerate(("chords", "melody", "bass", "arp", "drums")):
                    expected = self.song_notes(section_list, part)
                    track = notes_of_track(midi.tracks[index + 1], channel=TRACK_CHANNELS[part],
                                           allowed_meta=("track_name", "marker"))
                    self.assertEqual(track, expected, (seed, part))
                    self.assertEqual(notes_from_midi(os.path.join(temp, PART_FILES[part]), FILE_CHANNELS[part]),
                                     expected, (seed, part))

    def test_without_sections_nothing_changes_and_the_song_is_reproducible(self):
        plain, _ = generate_json("--seed", "5")
        self.assertNotIn("sections", json.loads(plain))
        song, _ = generate_json("--seed", "5", "--sections", "a:8,b:8")
        self.assertEqual(song, generate_json("--seed", "5", "--sections", "A:8,B:8")[0])
        self.assertEqual({k: v for k, v in json.loads(song).items() if k not in ("sections", "code")},
                         {k: v for k, v in json.loads(plain).items() if k != "code"})

    def test_render_plays_the_whole_song(self):
        with tempfile.TemporaryDirectory() as temp:
            path = os.path.join(temp, "song.wav")
            code, out, err = run("render", "--seed", "5", "--sections", "Intro:4,Drop:4", "--bpm", "120", "--out", path)
            self.assertEqual(code, 0, err)
            with wave.open(path) as w:
                seconds = w.getnframes() / w.getframerate()
            self.assertAlmostEqual(seconds, 8 * 2.0, delta=0.1)

    def test_bad_lists_are_refused(self):
        cases = [("Verse:8", "unknown section kind"), ("A:1", "length from 2 to 32"), ("A:33", "length from 2 to 32"),
                 ("A", "length from 2 to 32"), ("A:x", "length from 2 to 32"), ("", "needs a list of sections"),
                 (",".join(["A:2"] * 17), "17 sections"), (",".join(["A:32"] * 8 + ["B:2"]), "258 bars")]
        for text, message in cases:
            for command in ("generate", "render"):
                extra = ("--out", "/tmp/never-written.wav") if command == "render" else ()
                code, out, err = run(command, "--seed", "1", "--sections", text, *extra)
                self.assertEqual(code, 2, (command, text))
                self.assertIn(message, err, (command, text))
                self.assertEqual(out, "")


def write_performance(path, events, ticks_per_beat=480, bpm=None, tracks=1):
    """A keyboard performance as a MIDI file: events (tick, "on", note, velocity), (tick, "off",
    note), (tick, "pedal", down), (tick, "cc", control, value), (tick, "bend", value) or
    (tick, "pressure", value), dealt round the tracks in turn, on channel 1 (0 in mido)."""
    midi = mido.MidiFile(type=1 if tracks > 1 else 0, ticks_per_beat=ticks_per_beat)
    timed = [[] for _ in range(tracks)]
    for index, event in enumerate(events):
        tick, kind = event[0] * ticks_per_beat // 480, event[1]
        if kind == "on":
            message = mido.Message("note_on", note=event[2], velocity=event[3])
        elif kind == "off":
            message = mido.Message("note_off", note=event[2], velocity=0)
        elif kind == "pedal":
            message = mido.Message("control_change", control=64, value=127 if event[2] else 0)
        elif kind == "cc":
            message = mido.Message("control_change", control=event[2], value=event[3])
        elif kind == "bend":
            message = mido.Message("pitchwheel", pitch=event[2])
        else:
            message = mido.Message("aftertouch", value=event[2])
        timed[index % tracks].append((tick, message))
    for number, track_events in enumerate(timed):
        track = mido.MidiTrack()
        if number == 0 and bpm is not None:
            track.append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(bpm)))
        last = 0
        for tick, message in sorted(track_events, key=lambda e: e[0]):
            track.append(message.copy(time=tick - last))
            last = tick
        midi.tracks.append(track)
    midi.save(path)


def idea_key_chords(idea):
    """The chords the Idea map puts on the white keys 48..71 (a tool JSON idea, voiced as
    generated): the idea's chords as they first appear (one chord whatever its voicing),
    round and round, an octave higher each time while the chord stays within pitch 108."""
    firsts, seen = [], set()
    for chord in idea["chords"]:
        identity = (chord["root"] % 12, frozenset(p % 12 for p in chord["pitches"]))
        if chord["pitches"] and identity not in seen:
            seen.add(identity)
            firsts.append(chord)
    white_keys = [k for k in range(48, 72) if k % 12 in (0, 2, 4, 5, 7, 9, 11)]
    chords = {}
    for white, key in enumerate(white_keys):
        chord = firsts[white % len(firsts)]
        octaves = max(0, min(white // len(firsts), (108 - max(chord["pitches"])) // 12))
        chords[key] = [p + 12 * octaves for p in sorted(chord["pitches"])[:8]]
    return chords


def round_half_away(value):
    return int(value + 0.5) if value >= 0 else -int(-value + 0.5)


class Perform(unittest.TestCase):
    """quillfold perform: a performance on the keyboard in, the notes the plug-in sends on
    MIDI OUT with KEYS on out (the processor's tests check that it sends the very same)."""

    IDEA = ("--seed", "7")
    GLISSANDO = list(range(0, 48)) + list(range(72, 94))   # bass and melody keys

    def perform(self, events, *args, **file_options):
        with tempfile.TemporaryDirectory() as temp:
            played = os.path.join(temp, "played.mid")
            sent = os.path.join(temp, "sent.mid")
            write_performance(played, events, **file_options)
            code, out, err = run("perform", "--keys", played, "--out", sent, *args)
            self.assertEqual(code, 0, err)
            self.assertIn("performed %d events" % len(events), out)
            midi = mido.MidiFile(sent)
        self.assertEqual((midi.type, midi.ticks_per_beat, len(midi.tracks)), (1, 480, 1))
        tick, notes = 0, []
        for message in midi.tracks[0]:
            tick += message.time
            if message.type in ("note_on", "note_off"):
                on = message.type == "note_on" and message.velocity > 0
                notes.append((tick, "on" if on else "off", message.channel + 1, message.note, message.velocity if on else 0))
        return notes

    def chords(self, *idea):
        return idea_key_chords(json.loads(generate_json(*idea)[0]))

    @staticmethod
    def chord(tick, pitches, on=True, velocity=100, channel=1):
        return [(tick, "on" if on else "off", channel, p, velocity if on else 0) for p in pitches]

    def test_the_keys_play_the_ideas_chords_as_the_plugin_sends_them(self):
        chords = self.chords(*self.IDEA)
        c, d, e = chords[48], chords[50], chords[52]
        self.assertTrue(set(c) & set(d), "the idea's first two chords share a pitch")
        cases = [
            ("a chord key plays its chord on channel 1 at its tick",
             [(0, "on", 48, 100), (480, "off", 48)], (),
             self.chord(0, c) + self.chord(480, c, False)),
            ("the white keys play the chords as they first appear, an octave up the next time round",
             [(0, "on", 50, 90), (100, "off", 50), (200, "on", 60, 80), (300, "off", 60)], (),
             self.chord(0, d, velocity=90) + self.chord(100, d, False)
             + self.chord(200, chords[60], velocity=80) + self.chord(300, chords[60], False)),
            ("overlapping keys sound a shared pitch once, until the last of them lets go",
             [(0, "on", 48, 100), (240, "on", 50, 100), (480, "off", 48), (960, "off", 50)], (),
             self.chord(0, c) + self.chord(240, sorted(set(d) - set(c)))
             + self.chord(480, sorted(set(c) - set(d)), False) + self.chord(960, d, False)),
            ("the pedal holds the keys let go until it lifts",
             [(0, "pedal", True), (10, "on", 48, 100), (100, "off", 48), (200, "on", 52, 100), (300, "off", 52),
              (600, "pedal", False)], (),
             self.chord(10, c) + self.chord(200, sorted(set(e) - set(c))) + self.chord(600, sorted(set(c) | set(e)), False)),
            ("a key pressed again while it sounds starts its chord anew",
             [(0, "on", 48, 100), (240, "on", 48, 60), (480, "off", 48)], (),
             self.chord(0, c) + self.chord(240, c, False) + self.chord(240, c, velocity=60) + self.chord(480, c, False)),
            ("bass keys play themselves on channel 3, melody keys on 2",
             [(0, "on", 36, 90), (50, "on", 84, 70), (100, "off", 36), (200, "off", 84)], (),
             [(0, "on", 3, 36, 90), (50, "on", 2, 84, 70), (100, "off", 3, 36, 0), (200, "off", 2, 84, 0)]),
            ("a strum spreads a chord up over its share of a sixteenth, each note at its own tick",
             [(10, "on", 48, 100), (700, "off", 48)], ("--strum", "0.5"),
             [(10 + round_half_away(i * 60 / (len(c) - 1)), "on", 1, p, 100) for i, p in enumerate(c)]
             + self.chord(700, c, False)),
            ("a strum down starts from the top",
             [(10, "on", 48, 100), (700, "off", 48)], ("--strum", "1:down"),
             [(10 + round_half_away(i * 120 / (len(c) - 1)), "on", 1, p, 100) for i, p in enumerate(reversed(c))]
             + self.chord(700, c, False)),
            ("a glissando of seventy keys in a quarter note plays every one of them",
             [e for i, k in enumerate(self.GLISSANDO) for e in ((i * 6, "on", k, 100), (i * 6 + 3, "off", k))], (),
             [(i * 6 + d, kind, 3 if k < 48 else 2, k, 100 if kind == "on" else 0)
              for i, k in enumerate(self.GLISSANDO) for d, kind in ((0, "on"), (3, "off"))]),
            ("a file of 96 ticks a quarter note in two tracks is read at 480",
             [(0, "on", 48, 100), (240, "on", 36, 100), (480, "off", 48), (720, "off", 36)], (),
             self.chord(0, c) + [(240, "on", 3, 36, 100)] + self.chord(480, c, False) + [(720, "off", 3, 36, 0)]),
        ]
        for name, events, options, expected in cases:
            with self.subTest(name):
                file_options = {"ticks_per_beat": 96, "tracks": 2} if "96 ticks" in name else {}
                sent = self.perform(events, *self.IDEA, *options, **file_options)
                self.assertEqual(sorted(sent), sorted(expected))
                # At one tick, a pitch's note-off comes before its note-on.
                for index, (tick, kind, channel, pitch, _) in enumerate(sent):
                    if kind == "on":
                        self.assertNotIn((tick, "off", channel, pitch, 0), sent[index + 1:])

    def test_a_black_key_plays_the_chord_below_in_a_colour_and_the_scale_map_the_degrees(self):
        c = self.chords(*self.IDEA)[48]
        root = json.loads(generate_json(*self.IDEA)[0])["chords"][0]["root"] % 12
        sent = self.perform([(0, "on", 49, 100), (480, "off", 49)], *self.IDEA)
        colour = [pitch for tick, kind, channel, pitch, _ in sent if kind == "on" and tick == 0 and channel == 1]
        self.assertGreaterEqual(len(colour), 3, sent)
        self.assertIn(root, {p % 12 for p in colour})
        self.assertNotEqual(sorted(colour), c)

        # In C major, C plays I (C E G), D II (D F A), G V (G B D), and again from 60.
        for key, triad in ((48, {0, 4, 7}), (50, {2, 5, 9}), (55, {7, 11, 2}), (60, {0, 4, 7})):
            with self.subTest(key=key):
                sent = self.perform([(0, "on", key, 100), (100, "off", key)], "--seed", "1", "--key", "C", "--mode", "major",
                                    "--map", "scale")
                pitches = {pitch % 12 for tick, kind, channel, pitch, _ in sent if kind == "on"}
                self.assertTrue(triad <= pitches, (key, pitches))

    def test_controllers_pitch_bend_and_pressure_pass_through_as_played(self):
        with tempfile.TemporaryDirectory() as temp:
            played = os.path.join(temp, "played.mid")
            sent = os.path.join(temp, "sent.mid")
            write_performance(played, [(0, "pedal", True), (0, "on", 48, 100), (100, "cc", 1, 70), (150, "bend", -2000),
                                       (200, "pressure", 33), (300, "off", 48), (400, "pedal", False)])
            code, out, err = run("perform", "--keys", played, "--out", sent, *self.IDEA)
            self.assertEqual(code, 0, err)
            tick, passed = 0, []
            for message in mido.MidiFile(sent).tracks[0]:
                tick += message.time
                if not message.is_meta and message.type not in ("note_on", "note_off"):
                    passed.append((tick, message.copy(time=0)))
        self.assertEqual(passed, [(0, mido.Message("control_change", control=64, value=127)),
                                  (100, mido.Message("control_change", control=1, value=70)),
                                  (150, mido.Message("pitchwheel", pitch=-2000)),
                                  (200, mido.Message("aftertouch", value=33)),
                                  (400, mido.Message("control_change", control=64, value=0))])

    def test_wav_renders_the_performance_at_the_files_tempo(self):
        with tempfile.TemporaryDirectory() as temp:
            played = os.path.join(temp, "played.mid")
            wav = os.path.join(temp, "played.wav")
            for bpm in (None, 100, 150):
                with self.subTest(bpm=bpm):
                    # A chord from the second quarter note to the fourth.
                    write_performance(played, [(480, "on", 48, 100), (1440, "off", 48)], bpm=bpm)
                    code, out, err = run("perform", "--keys", played, "--wav", wav, *self.IDEA)
                    self.assertEqual(code, 0, err)
                    self.assertIn("at %d BPM, 24-bit WAV" % (bpm or 120), out)
                    with wave.open(wav, "rb") as w:
                        self.assertEqual((w.getframerate(), w.getnchannels(), w.getsampwidth()), (44100, 2, 3))
                        frames = w.readframes(w.getnframes())
                        count = w.getnframes()
                    samples = [int.from_bytes(frames[i:i + 3], "little", signed=True) for i in range(0, len(frames), 6)]
                    quarter = 44100 * 60 / (bpm or 120)
                    onset = next(i for i, v in enumerate(samples) if abs(v) > 8)
                    # The chord starts on the second quarter note, within the first millisecond of its attack.
                    self.assertTrue(0 <= onset - round(quarter) <= 44, (onset, quarter))
                    self.assertGreater(max(abs(v) for v in samples[int(2 * quarter):int(3 * quarter)]), 10000)
                    # A second for the release after the last event, rounded up to whole blocks.
                    self.assertEqual(count, (int(3 * quarter + 0.5) + 512 + 44100) // 512 * 512 + 512)
                    self.assertLess(max(abs(v) for v in samples[-512:]), 8)

    def test_bad_arguments_and_files(self):
        with tempfile.TemporaryDirectory() as temp:
            played = os.path.join(temp, "played.mid")
            write_performance(played, [(0, "on", 48, 100), (100, "off", 48)])
            out_file = os.path.join(temp, "sent.mid")
            for args, code_wanted, message in (
                    (("--out", out_file), 2, "perform needs --keys"),
                    (("--keys", played), 2, "--out OUT.mid, --wav OUT.wav or both"),
                    (("--keys", played, "--map", "chords", "--out", out_file), 2, "--map must be idea or scale"),
                    (("--keys", played, "--out", "-", "--wav", "-"), 2, "cannot both write to standard output"),
                    (("--keys", played, "--strum", "2", "--out", out_file), 2, "is not a strum"),
                    (("--keys", temp, "--out", out_file), 1, "is a folder"),
                    (("--keys", os.path.join(temp, "none.mid"), "--out", out_file), 1, "cannot be read as a MIDI file")):
                with self.subTest(args=args):
                    code, out, err = run("perform", *args)
                    self.assertEqual(code, code_wanted, err)
                    self.assertIn(message, err)
                    self.assertFalse(os.path.exists(out_file))
            code, out, err = run("perform", "--help")
            self.assertEqual(code, 0, err)
            for option in ("--keys", "--map", "--strum", "--voicing", "--out", "--wav"):
                self.assertIn(option, out)


def run_library(*args, env=None):
    result = subprocess.run([QUILLFOLD, "library", *args], capture_output=True, text=True, timeout=60,
                            env=None if env is None else {**os.environ, **env})
    return result.returncode, result.stdout, result.stderr


def library_entries(root):
    code, out, err = run_library("list", "--json", "--library", root)
    assert code == 0, err
    return json.loads(out)


class Library(unittest.TestCase):
    def test_adds_from_many_processes_at_once_lose_nothing(self):
        with tempfile.TemporaryDirectory() as temp:
            root = os.path.join(temp, "library")
            # Two shells, each starting 20 adds at once with one name and one seed: every writer
            # wants the same folder name, and the library does not exist yet.
            script = ('failed=0; pids=; for i in $(seq 20); do "$0" library add --library "$1" --seed 7 --name Same >/dev/null & '
                      'pids="$pids $!"; done; for pid in $pids; do wait $pid || failed=1; done; exit $failed')
            launchers = [subprocess.Popen(["/bin/sh", "-c", script, QUILLFOLD, root], stderr=subprocess.PIPE, text=True)
                         for _ in range(2)]
            for launcher in launchers:
                _, err = launcher.communicate(timeout=120)
                self.assertEqual(launcher.returncode, 0, err)
            entries = library_entries(root)
            self.assertEqual(len(entries), 40)
            self.assertEqual(len({entry["folder"] for entry in entries}), 40)
            self.assertTrue(all(entry["name"] == "Same" and "damage" not in entry for entry in entries))
            # Nothing half-written is left behind.
            self.assertEqual(sorted(os.listdir(root)), sorted(entry["folder"] for entry in entries))

    def test_list_add_and_export(self):
        with tempfile.TemporaryDirectory() as temp:
            root = os.path.join(temp, "library")
            code, out, err = run_library("add", "--library", root, "--seed", "11", "--key", "Bb", "--mode", "dorian",
                                         "--style", "Deep House", "--name", "Night drive")
            self.assertEqual(code, 0, err)
            self.assertIn("Night drive  Bb Dorian, 8 bars, Deep House", out)
            code, out, err = run_library("add", "--library", root, "--seed", "12", "--bars", "4", "--json")
            self.assertEqual(code, 0, err)
            second = json.loads(out)
            self.assertEqual(second["name"], "F# Minor Liquid DnB 4 bars")
            code, out, err = run_library("add", "--library", root, "--seed", "13", "--name", "night DRIVE")
            self.assertEqual(code, 0, err)

            os.mkdir(os.path.join(root, "broken"))
            with open(os.path.join(root, "broken", "idea.json"), "w") as f:
                f.write("{not json")

            entries = library_entries(root)
            self.assertEqual(len(entries), 4)
            night = next(e for e in entries if e["name"] == "Night drive")
            self.assertEqual([k for k in night], ["folder", "name", "key", "mode", "style", "bars", "date", "tags", "code", "edited"])
            self.assertEqual((night["key"], night["mode"], night["style"], night["bars"], night["tags"]),
                             ("Bb", "Dorian", "Deep House", 8, []))
            self.assertTrue(night["code"].startswith("QF1-Bbdor-8-"), night["code"])
            self.assertFalse(night["edited"])
            self.assertEqual(entries[-1], {"folder": "broken", "damage": "idea.json is not JSON"})
            code, out, err = run_library("list", "--library", root)
            self.assertEqual(code, 0, err)
            self.assertEqual(len(out.splitlines()), 4)
            self.assertIn("(broken)  damaged: idea.json is not JSON", out)

            # export writes what generate --out writes of the same idea, by the name or the folder's name.
            generated = os.path.join(temp, "generated")
            code, _, err = run("generate", "--seed", "12", "--bars", "4", "--out", generated)
            self.assertEqual(code, 0, err)
            exported = os.path.join(temp, "exported")
            code, out, err = run_library("export", second["folder"], "--library", root, "--out", exported)
            self.assertEqual(code, 0, err)
            self.assertEqual(sorted(os.listdir(exported)), ALL_FILES)
            for name in ALL_FILES:
                with open(os.path.join(generated, name), "rb") as a, open(os.path.join(exported, name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)
            code, out, err = run_library("export", "f# minor liquid dnb 4 bars", "--library", root, "--out", exported)
            self.assertEqual(code, 0, err)

            for name, message in (("night drive", "more than one entry is named"), ("nothing", "no entry of the library is named"),
                                  ("broken", "idea.json is not JSON")):
                with self.subTest(name=name):
                    target = os.path.join(temp, "not-written")
                    code, out, err = run_library("export", name, "--library", root, "--out", target)
                    self.assertEqual(code, 1 if name == "broken" else 2, err)
                    self.assertIn(message, err)
                    if name != "broken":
                        self.assertIn("(" + night["folder"] + ")", err)
                    self.assertFalse(os.path.exists(target))

    def test_a_song_is_kept_and_exported_as_generate_writes_it(self):
        with tempfile.TemporaryDirectory() as temp:
            root = os.path.join(temp, "library")
            for sections in ("Intro:4,A:8,B:8,Drop:8", "Drop:16,A:2"):
                with self.subTest(sections=sections):
                    song = ("--seed", "21", "--style", "House", "--mode", "dorian", "--sections", sections)
                    code, out, err = run_library("add", "--library", root, *song, "--name", sections, "--json")
                    self.assertEqual(code, 0, err)
                    entry = json.loads(out)
                    # The code generate prints of the song, which gives it exactly.
                    self.assertEqual(entry["code"], json.loads(generate_json(*song)[0])["code"])
                    self.assertFalse(entry["edited"])
                    self.assertEqual(entry["bars"], sum(int(s.split(":")[1]) for s in sections.split(",")))
                    # The song's code keeps the same song.
                    code, out, err = run_library("add", "--library", root, "--code", entry["code"], "--name", sections + " again", "--json")
                    self.assertEqual(code, 0, err)
                    again = json.loads(out)
                    self.assertEqual((again["code"], again["bars"]), (entry["code"], entry["bars"]))
                    with open(os.path.join(root, entry["folder"], "idea.mid"), "rb") as a, \
                            open(os.path.join(root, again["folder"], "idea.mid"), "rb") as b:
                        self.assertEqual(a.read(), b.read())
                    generated, exported = os.path.join(temp, "generated", sections), os.path.join(temp, "exported", sections)
                    code, _, err = run("generate", *song, "--out", generated)
                    self.assertEqual(code, 0, err)
                    code, _, err = run_library("export", sections, "--library", root, "--out", exported)
                    self.assertEqual(code, 0, err)
                    for name in ALL_FILES:
                        with open(os.path.join(generated, name), "rb") as a, open(os.path.join(exported, name), "rb") as b:
                            self.assertEqual(a.read(), b.read(), name)
                    with open(os.path.join(generated, COMBINED_FILE), "rb") as a, \
                            open(os.path.join(root, entry["folder"], "idea.mid"), "rb") as b:
                        self.assertEqual(a.read(), b.read())

            chords = os.path.join(temp, "chords")
            self.assertEqual(run("generate", "--seed", "1", "--out", chords)[0], 0)
            code, out, err = run_library("add", "--library", root, "--chords", os.path.join(chords, PART_FILES["chords"]),
                                         "--sections", "A:8,B:8")
            self.assertEqual(code, 2, err)
            self.assertIn("not of parts read from files", err)
            self.assertEqual(len(library_entries(root)), 4, "each song and its code's, and nothing of the refused one")

    def test_the_environment_chooses_the_library_and_bad_arguments_are_refused(self):
        with tempfile.TemporaryDirectory() as temp:
            code, out, err = run_library("add", "--seed", "3", env={"XDG_DATA_HOME": temp})
            self.assertEqual(code, 0, err)
            root = os.path.join(temp, "Zentrope Quillfold", "library")
            self.assertEqual(len(library_entries(root)), 1)
            code, out, err = run_library("list", "--json", env={"XDG_DATA_HOME": temp})
            self.assertEqual(len(json.loads(out)), 1)

            for args in ((), ("remove",), ("list", "--bogus"), ("add", "--seed", "x"), ("add", "--sections", "A:1"), ("export", "--out", temp),
                         ("export", "name"), ("list", "--library")):
                with self.subTest(args=args):
                    code, out, err = run_library(*args, env={"XDG_DATA_HOME": temp})
                    self.assertEqual(code, 2, err)
                    self.assertTrue(err.startswith("quillfold: error: "), err)
            self.assertEqual(len(library_entries(root)), 1)

            code, out, err = run_library("--help")
            self.assertEqual(code, 0, err)
            for text in ("list", "add", "export", "--name", "--out", "--library", "XDG_DATA_HOME", "--key"):
                self.assertIn(text, out)
            code, out, err = run("--help")
            self.assertIn("library", out)
class IdeaCodes(unittest.TestCase):
    """--code gives the idea its settings give, and the tool prints the code of every idea."""

    SETTINGS = (
        ("--seed", "7"),
        ("--key", "Bb", "--mode", "dorian", "--bars", "16", "--style", "Deep House", "--seed", "-42"),
        ("--key", "30", "--mode", "phrygian", "--bars", "3", "--style", "R&B", "--density", "melody=busy,drums=sparse",
         "--swing", "45", "--voicing", "open", "--seed", "9223372036854775807"),
        ("--style", "Lo-Fi", "--strum", "0.6:alternate", "--humanize", "timing=35,velocity=80,parts=melody+drums", "--seed", "281474976710655"),
        ("--key", "A", "--mode", "harmonic-minor", "--style", "Trance", "--seed", "5",
         "--sections", "Intro:4,A:8,B:8,Build:4,Drop:8,Outro:6"),
        ("--bars", "8", "--seed", "11", "--sections", "Breakdown:4,A:4"),
    )

    def test_a_code_gives_the_same_json_and_files_as_its_settings(self):
        with tempfile.TemporaryDirectory() as temp:
            for n, args in enumerate(self.SETTINGS):
                with self.subTest(args=args):
                    out, _ = generate_json(*args)
                    code = json.loads(out)["code"]
                    self.assertRegex(code, r"^QF1-[A-G][#b]?(m|dor|phr|lyd|mix|hm)?-\d+-[A-Z0-9]{4}-[0-9A-HJKMNP-TV-Z]+$")
                    self.assertEqual(generate_json("--code", code)[0], out)
                    self.assertEqual(generate_json("--code", code.lower())[0], out)

                    status, summary, err = run("generate", *args, "--out", os.path.join(temp, f"{n}-settings"))
                    self.assertEqual(status, 0, err)
                    self.assertIn(f"\ncode: {code}\n", summary)
                    status, _, err = run("generate", "--code", code, "--out", os.path.join(temp, f"{n}-code"))
                    self.assertEqual(status, 0, err)
                    for name in ALL_FILES:
                        with open(os.path.join(temp, f"{n}-settings", name), "rb") as a, \
                             open(os.path.join(temp, f"{n}-code", name), "rb") as b:
                            self.assertEqual(a.read(), b.read(), name)

            code = json.loads(generate_json(*self.SETTINGS[4])[0])["code"]
            for source, name in ((self.SETTINGS[4], "settings.wav"), (("--code", code), "code.wav")):
                status, out, err = run("render", *source, "--bpm", "174", "--out", os.path.join(temp, name))
                self.assertEqual(status, 0, err)
                self.assertIn(f"code: {code}\n", out)
            with open(os.path.join(temp, "settings.wav"), "rb") as a, open(os.path.join(temp, "code.wav"), "rb") as b:
                self.assertEqual(a.read(), b.read())

    def test_a_code_beside_a_setting_or_one_the_tool_cannot_read_is_refused(self):
        code = json.loads(generate_json("--seed", "3")[0])["code"]
        payload = code.rsplit("-", 1)[1]
        slipped = code[:-1] + ("1" if code[-1] != "1" else "2")
        with tempfile.TemporaryDirectory() as temp:
            target = os.path.join(temp, "out.wav")
            for command, args, message in (
                    ("generate", ("--code", code, "--key", "50"), "--code gives every setting of the idea: leave out --key"),
                    ("generate", ("--seed", "4", "--code", code, "--swing", "20"), "leave out --seed, --swing"),
                    ("generate", ("--code", code, "--sections", "A:8"), "leave out --sections"),
                    ("generate", ("--code", code, "--chords", os.path.join(temp, "x.mid")), "leave out --chords"),
                    ("generate", ("--code", "QF2-F#m-8-LDNB-" + payload), "Made by a later version (QF2)"),
                    ("generate", ("--code", slipped), "A typing slip: the check symbol does not match"),
                    ("generate", ("--code", "QF1-F#m-8-ZZZZ-" + payload), 'Unknown style code "ZZZZ"'),
                    ("generate", ("--code", "F#m-8"), "Not an idea code"),
                    ("render", ("--code", code, "--style", "House", "--out", target), "leave out --style"),
                    ("render", ("--code", slipped, "--out", target), "A typing slip")):
                with self.subTest(args=args):
                    status, out, err = run(command, *args)
                    self.assertEqual(status, 2, err)
                    self.assertEqual(out, "")
                    self.assertIn(message, err)
                    self.assertFalse(os.path.exists(target))

        for command in ("generate", "render", "perform"):
            status, out, err = run(command, "--help")
            self.assertEqual(status, 0, err)
            self.assertIn("--code CODE", out)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: quillfold_cli_tests.py QUILLFOLD_BINARY [TestClass[.test_name] ...]")
    QUILLFOLD = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])
