#!/usr/bin/env python3
"""Drag-out proven end to end, on a virtual X server.

Run by CTest (label "drag") as: drag_out_tests.py DRAG_HARNESS XDND_PROBE STANDALONE_APP

Xvfb gives a screen (without a window manager). The harness shows the
plug-in's window at its top-left corner and prints the idea and where its DRAG
buttons are, so that the dropped files can be compared note for note; the
built Standalone app is then dragged from as a user would. xdnd_probe maps an
XDND drop target beside the window and, in a second run, moves the pointer with
XTest from a button to the target. The target must receive a correctly encoded
file:// URI of a file that exists and reads back (with mido) as the dragged part.
The temporary folder, where the export folder lies, has spaces and characters
that a URI must encode.
"""

import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

import mido

HARNESS = PROBE = STANDALONE = None
TARGET = (1080, 200, 190, 200)   # x, y, width, height: right of the window, centred or at the left


class Lines:
    """The lines a process prints, read as they come by a thread of their own."""

    def __init__(self, process):
        self.queue = queue.Queue()
        threading.Thread(target=self.read, args=(process.stdout,), daemon=True).start()

    def read(self, stream):
        with stream:
            for line in stream:
                self.queue.put(line.rstrip("\n"))
        self.queue.put(None)

    def next(self, timeout):
        try:
            line = self.queue.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no answer within %s s" % timeout) from None
        if line is None:
            raise AssertionError("the process ended")
        return line


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# Each part's channel in its files (0-based as mido counts them): the drums on General MIDI's drum channel.
CHANNELS = {"chords": 0, "melody": 1, "bass": 2, "arp": 3, "drums": 9}


def notes_of(track, channel):
    tick, sounding, notes = 0, {}, []
    for message in track:
        tick += message.time
        if message.type == "note_on":
            assert message.channel == channel, message
            sounding.setdefault(message.note, []).append((tick, message.velocity))
        elif message.type == "note_off":
            start, velocity = sounding[message.note].pop(0)
            notes.append((message.note, start, tick - start, velocity))
    return sorted(notes)


def expected_notes(state, part):
    if part == "chords":
        return sorted((min(108, max(24, p)), c["start"] * 120, c["length"] * 120, 60)
                      for c in state["chords"] for p in c["pitches"])
    return sorted((n["pitch"], n["start"] * 120, n["length"] * 120, min(127, max(1, n["velocity"])))
                  for n in state[part])


class VirtualScreen(unittest.TestCase):
    """An Xvfb screen, a temporary folder with an awkward name as TMPDIR, and the drag helpers."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("Xvfb") is None:
            raise unittest.SkipTest("Xvfb is not installed")

        read_end, write_end = os.pipe()
        # -noreset: the server keeps the atoms "wm-atoms" makes after that client has gone.
        cls.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp", "-noreset"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
        cls.addClassCleanup(stop, cls.xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as displays:
            cls.display = ":" + displays.readline().strip()

        cls.temp = tempfile.mkdtemp(prefix="quillfold drag ")
        cls.addClassCleanup(shutil.rmtree, cls.temp, ignore_errors=True)
        cls.temp_root = os.path.join(cls.temp, "temp with spaces, 100% & #hash")
        os.makedirs(cls.temp_root)

        env = dict(os.environ, DISPLAY=cls.display, TMPDIR=cls.temp_root, HOME=cls.temp)
        env.pop("XDG_RUNTIME_DIR", None)
        cls.env = env
        # The framework sets window properties named by atoms that only a window
        # manager makes; without one they must be made first.
        subprocess.run([PROBE, "wm-atoms"], env=env, check=True, timeout=30)

    @classmethod
    def start(cls, command):
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=cls.env)
        cls.addClassCleanup(stop, process)
        return process, Lines(process)

    def drag_to_target(self, button):
        """Drags the named button (at self.buttons) onto a new drop target; returns what the target printed."""
        target = subprocess.Popen([PROBE, "target", *map(str, TARGET)], stdout=subprocess.PIPE, text=True, env=self.env)
        target_lines = Lines(target)
        try:
            self.assertEqual(target_lines.next(30), "ready")
            x, y = self.buttons[button]
            cx, cy = TARGET[0] + TARGET[2] // 2, TARGET[1] + TARGET[3] // 2
            subprocess.run([PROBE, "drag", str(x), str(y), str(cx), str(cy)], env=self.env, check=True, timeout=60)
            lines = []
            while not lines or not lines[-1].startswith("drop"):
                lines.append(target_lines.next(30))
            self.assertEqual(target.wait(timeout=30), 0, lines)
            return lines
        finally:
            stop(target)

    def dropped_file(self, lines, file_name):
        self.assertIn("text/uri-list", lines[0])
        data = lines[-1][len("drop "):].replace("\\r", "\r").replace("\\n", "\n").replace("\\\\", "\\")
        uris = [line for line in data.split("\r\n") if line and not line.startswith("#")]
        self.assertEqual(len(uris), 1, data)

        # Exactly the encoding a URI needs: the path with every byte outside the
        # unreserved set (and "/") written as %XX.
        path = os.path.realpath(os.path.join(self.temp_root, "ZentropeMIDI", file_name))
        self.assertEqual(uris[0], "file://" + urllib.parse.quote(path, safe="/"))
        self.assertTrue(os.path.isfile(path), path)
        return path


class DragOut(VirtualScreen):
    """The harness: the editor alone at the screen's corner, with the idea it holds."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.harness, harness_lines = cls.start([HARNESS])

        cls.buttons = {}
        cls.state = None
        while True:
            line = harness_lines.next(60)
            if line == "ready":
                break
            if line.startswith("idea "):
                cls.state = json.loads(line[5:])
            elif line.startswith("button "):
                _, x, y, name = line.split(" ", 3)
                cls.buttons[name] = (int(x), int(y))

    def test_each_drag_button_drops_its_part(self):
        self.assertEqual(sorted(self.buttons),
                         ["DRAG ALL", "DRAG ARP", "DRAG BASS", "DRAG CHORDS", "DRAG DRUMS", "DRAG MELODY"])
        for part in ("melody", "chords", "drums"):
            with self.subTest(part=part):
                lines = self.drag_to_target("DRAG " + part.upper())
                path = self.dropped_file(lines, "Zentrope_%s.mid" % part)
                midi = mido.MidiFile(path)
                self.assertEqual(len(midi.tracks), 1)
                # A part's own file plays on channel 1, the drums on theirs.
                channel = CHANNELS["drums"] if part == "drums" else 0
                self.assertEqual(notes_of(midi.tracks[0], channel), expected_notes(self.state, part))

    def test_drag_all_drops_the_combined_file(self):
        lines = self.drag_to_target("DRAG ALL")
        midi = mido.MidiFile(self.dropped_file(lines, "Zentrope_all.mid"))
        self.assertEqual([track.name for track in midi.tracks[1:]], ["Chords", "Melody", "Bass", "Arp", "Drums"])
        for index, part in enumerate(CHANNELS):
            self.assertEqual(notes_of(midi.tracks[index + 1], CHANNELS[part]), expected_notes(self.state, part), part)



class StandaloneDragOut(VirtualScreen):
    """The built Standalone app, as a user starts it: its window found on the screen,
    the DRAG buttons where the editor's layout puts them at its initial 850 x 600."""

    EDITOR_SIZE = (850, 600)
    BUTTONS = {"DRAG MELODY": (208, 580), "DRAG ALL": (712, 580)}   # centres within the editor, on the folded export row

    @classmethod
    def setUpClass(cls):
        if STANDALONE is None:
            raise unittest.SkipTest("no Standalone app given")
        super().setUpClass()
        cls.app, _ = cls.start([STANDALONE])

        found = subprocess.run([PROBE, "window", "Zentrope Quillfold"], env=cls.env, capture_output=True, text=True,
                               timeout=90)
        assert found.returncode == 0, found.stderr
        x, y, width, height = map(int, found.stdout.split())

        # The editor fills the window's content at its bottom, inside an equal border left, right and below.
        border = (width - cls.EDITOR_SIZE[0]) // 2
        left, top = x + border, y + height - border - cls.EDITOR_SIZE[1]
        cls.buttons = {name: (left + bx, top + by) for name, (bx, by) in cls.BUTTONS.items()}

    def test_drag_melody_and_drag_all(self):
        midi = mido.MidiFile(self.dropped_file(self.drag_to_target("DRAG MELODY"), "Zentrope_melody.mid"))
        self.assertEqual(len(midi.tracks), 1)
        self.assertTrue(notes_of(midi.tracks[0], 0), "the melody has notes")

        midi = mido.MidiFile(self.dropped_file(self.drag_to_target("DRAG ALL"), "Zentrope_all.mid"))
        self.assertEqual([track.name for track in midi.tracks[1:]], ["Chords", "Melody", "Bass", "Arp", "Drums"])
        for index, part in enumerate(CHANNELS):
            notes_of(midi.tracks[index + 1], CHANNELS[part])


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit("usage: drag_out_tests.py DRAG_HARNESS XDND_PROBE STANDALONE_APP [TestClass[.test_name] ...]")
    HARNESS, PROBE, STANDALONE = (os.path.abspath(path) for path in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[4:]])
