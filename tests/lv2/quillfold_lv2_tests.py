#!/usr/bin/env python3
"""Tests of the LV2 plug-in, loaded by Debian's LV2 hosts.

Run by CTest (label "lv2") as:
    quillfold_lv2_tests.py BUNDLE_DIR PLUGIN_URI [TestClass.test_name ...]

lilv's own tools (lv2ls, lv2info) read the bundle as every lilv-based host does,
and jalv instantiates the plug-in and runs it as a client of a private JACK server
with the dummy driver, so no sound card and no running JACK are needed. LV2_PATH
holds only the built bundle's folder and the system's LV2 definition bundles
(which tell lilv what an instrument is), never an installed copy of the plug-in.
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import wave

BUNDLE = None
URI = None
ENV = None

SPECIFICATION_BUNDLES = "/usr/lib/lv2"

# The plug-in's parameters by symbol: label, default, minimum and maximum, in their own units
# (percent; the strum's direction 0 Up, 1 Down, 2 Alternating).
PARAMETERS = {
    "chordsVolume": ("Chords Volume", 100, 0, 100),
    "melodyVolume": ("Melody Volume", 100, 0, 100),
    "bassVolume": ("Bass Volume", 100, 0, 100),
    "arpVolume": ("Arp Volume", 100, 0, 100),
    "drumsVolume": ("Drums Volume", 100, 0, 100),
    "swing": ("Swing", 0, 0, 75),
    "strum": ("Strum", 0, 0, 100),
    "strumDirection": ("Strum Direction", 0, 0, 2),
    "humanizeTiming": ("Humanize Timing", 0, 0, 100),
    "humanizeVelocity": ("Humanize Velocity", 0, 0, 100),
    "keys": ("Keys", 0, 0, 1),
}


def run(*args, timeout=60):
    result = subprocess.run(args, capture_output=True, text=True, env=ENV, timeout=timeout)
    return result.returncode, result.stdout, result.stderr


def lv2info_ports(text):
    """The ports lv2info prints, by symbol: their types and their designation."""
    ports = {}
    for block in re.split(r"\n\tPort \d+:\n", text)[1:]:
        symbol = re.search(r"Symbol:\s+(\S+)", block).group(1)
        types = set(re.findall(r"#(\w+Port)\b", block.split("Symbol:")[0]))
        designation = re.search(r"Designation:\s+\S+#(\w+)", block)
        ports[symbol] = (types, designation.group(1) if designation else None)
    return ports


class Discovery(unittest.TestCase):
    def test_lv2ls_lists_the_plugin_under_its_uri(self):
        code, out, err = run("lv2ls")
        self.assertEqual(code, 0, err)
        self.assertEqual([line for line in out.splitlines() if "zentrope" in line.lower()], [URI])

    def test_the_bundle_reads_without_warnings(self):
        # lilv reports a malformed manifest or an invalid URI on stderr, even when it goes on.
        code, _, err = run("lv2info", URI)
        self.assertEqual(code, 0, err)
        self.assertEqual(err.strip(), "")


class Description(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        code, cls.info, err = run("lv2info", URI)
        assert code == 0, err
        with tempfile.TemporaryDirectory() as folder:
            turtle = os.path.join(folder, "plugin.ttl")
            code, _, err = run("lv2info", "-p", turtle, URI)
            assert code == 0, err
            with open(turtle, encoding="utf-8") as f:
                cls.turtle = f.read()

    def field(self, name):
        match = re.search(r"^\t" + re.escape(name) + r":\s+(.*)$", self.info, re.MULTILINE)
        self.assertIsNotNone(match, name)
        return match.group(1).strip()

    def test_identity(self):
        self.assertEqual(self.field("Name"), "Zentrope Quillfold")
        self.assertEqual(self.field("Class"), "Instrument Plugin")
        self.assertEqual(self.field("Author"), "Zentrope")
        self.assertIn('doap:revision "0.37.0"', self.turtle)
        self.assertRegex(self.turtle, r"lv2:minorVersion 37 ;")
        self.assertRegex(self.turtle, r"lv2:microVersion 0 ;")

    def test_ports_are_stereo_audio_midi_and_the_wrapper_controls_only(self):
        expected = {
            "audio_in_1": ({"AudioPort", "InputPort"}, "left"),
            "audio_in_2": ({"AudioPort", "InputPort"}, "right"),
            "audio_out_1": ({"AudioPort", "OutputPort"}, "left"),
            "audio_out_2": ({"AudioPort", "OutputPort"}, "right"),
            "in": ({"AtomPort", "InputPort"}, "control"),
            "out": ({"AtomPort", "OutputPort"}, "control"),
            # The wrapper's own controls, each bound to a host role; the plug-in adds none.
            "latency": ({"ControlPort", "OutputPort"}, "latency"),
            "freeWheeling": ({"ControlPort", "InputPort"}, "freeWheeling"),
            "enabled": ({"ControlPort", "InputPort"}, "enabled"),
        }
        self.assertEqual(lv2info_ports(self.info), expected)

    def test_the_host_parameters(self):
        # The LV2 wrapper publishes parameters as patch properties, not as ports: lilv reads
        # the eleven as writable and readable, and the bundle describes each one.
        for kind in ("writable", "readable"):
            listed = re.search(r"patch#" + kind + r">\s+((?:<[^>]+>\s*,?\s*)+);", self.turtle)
            self.assertIsNotNone(listed, kind)
            self.assertEqual(sorted(re.findall(r"<" + re.escape(URI) + r":(\w+)>", listed.group(1))),
                             sorted(PARAMETERS), kind)

        with open(os.path.join(BUNDLE, "dsp.ttl"), encoding="utf-8") as f:
            described = f.read()
        for symbol, (label, default, minimum, maximum) in PARAMETERS.items():
            block = re.search(r"^plug:" + symbol + r"\n(.*?)\.\n", described, re.MULTILINE | re.DOTALL)
            self.assertIsNotNone(block, symbol)
            text = block.group(1)
            self.assertIn("a lv2:Parameter", text)
            self.assertIn('rdfs:label "%s"' % label, text)
            self.assertRegex(text, r"lv2:default %s\b" % default)
            self.assertRegex(text, r"lv2:minimum %s\b" % minimum)
            self.assertRegex(text, r"lv2:maximum %s\b" % maximum)
            # The direction has no scale points: JUCE 7.0.5 would write them normalised (0,
            # 0.5, 1) into its range of 0..2. The switch's, Off 0 and On 1, are right as written.
            if symbol == "strumDirection":
                self.assertNotIn("scalePoint", text)


class Running(unittest.TestCase):
    """jalv instantiates the plug-in and runs it for a while inside a JACK graph."""

    RATE = 48000

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.env = dict(ENV)
        # A server of this test's own, never one the user runs, and never one started implicitly.
        self.env["JACK_DEFAULT_SERVER"] = "quillfold_lv2_test_%d" % os.getpid()
        self.env["JACK_NO_START_SERVER"] = "1"
        self.env["JACK_NO_AUDIO_RESERVATION"] = "1"
        self.processes = []

        self.jackd = self.start("jackd", "--no-realtime", "-d", "dummy", "-r", str(self.RATE), "-p", "256")
        code, _, err = self.jack("jack_wait", "--wait", "--timeout", "10")
        self.assertEqual(code, 0, "the JACK server did not start: " + err + self.output_of(self.jackd))

    def tearDown(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            process.stdout.close()

    def start(self, *args):
        log = open(os.path.join(self.folder.name, "%s-%d.log" % (args[0], len(self.processes))), "w+")
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                   env=self.env)
        process.stdout = log
        self.processes.append(process)
        return process

    @staticmethod
    def output_of(process):
        process.stdout.flush()
        process.stdout.seek(0)
        return process.stdout.read()

    def jack(self, *args, timeout=30):
        result = subprocess.run(args, capture_output=True, text=True, env=self.env, timeout=timeout)
        return result.returncode, result.stdout, result.stderr

    def jack_ports(self):
        code, out, _ = self.jack("jack_lsp", "--type")
        if code != 0:
            return {}
        ports, name = {}, None
        for line in out.splitlines():
            if line.startswith("\t"):
                ports[name] = line.strip()
            else:
                name = line
        return ports

    def start_plugin(self, client):
        jalv = self.start("jalv", "-i", "-x", "-n", client, URI)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and jalv.poll() is None:
            ports = {name.split(":", 1)[1]: kind for name, kind in self.jack_ports().items()
                     if name.startswith(client + ":")}
            if len(ports) == 6:
                return jalv, ports
            time.sleep(0.2)
        self.fail("jalv did not bring up the plug-in's ports:\n" + self.output_of(jalv))

    def test_jalv_makes_a_control_of_every_parameter(self):
        # jalv's console lists its controls: one for each of the plug-in's parameters. (jalv
        # writes its console to the log only at its end, so the plug-in's JACK ports tell
        # when it runs.)
        client = "quillfold_controls"
        log = open(os.path.join(self.folder.name, "jalv-controls.log"), "w+")
        jalv = subprocess.Popen(["jalv", "-x", "-n", client, URI], stdin=subprocess.PIPE,
                                stdout=log, stderr=subprocess.STDOUT, env=self.env, text=True)
        jalv.stdout = log
        self.processes.append(jalv)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and jalv.poll() is None:
            if len([name for name in self.jack_ports() if name.startswith(client + ":")]) == 6:
                break
            time.sleep(0.2)

        jalv.stdin.write("controls\n")
        jalv.stdin.close()   # jalv quits at the end of its input
        self.assertEqual(jalv.wait(timeout=30), 0, self.output_of(jalv))
        controls = set(re.findall(r"^(?:> )*quillfold_(\w+) = ", self.output_of(jalv), re.MULTILINE))
        self.assertEqual(controls, set(PARAMETERS), self.output_of(jalv))

    def test_instantiates_runs_silent_and_shuts_down_cleanly(self):
        client = "quillfold"
        jalv, ports = self.start_plugin(client)

        self.assertEqual(ports, {
            "audio_in_1": "32 bit float mono audio",
            "audio_in_2": "32 bit float mono audio",
            "audio_out_1": "32 bit float mono audio",
            "audio_out_2": "32 bit float mono audio",
            "in": "8 bit raw midi",
            "out": "8 bit raw midi",
        })

        # One second of the plug-in's output, recorded by another JACK client. Nothing
        # plays until the editor starts a preview, so every sample is exactly zero.
        recording = os.path.join(self.folder.name, "output.wav")
        code, out, err = self.jack("jack_rec", "-f", recording, "-d", "1", "-b", "24",
                                   client + ":audio_out_1", client + ":audio_out_2")
        self.assertEqual(code, 0, out + err)
        with wave.open(recording, "rb") as w:
            self.assertEqual((w.getnchannels(), w.getframerate()), (2, self.RATE))
            self.assertGreaterEqual(w.getnframes(), self.RATE // 2)
            frames = w.readframes(w.getnframes())
        self.assertEqual(frames.count(0), len(frames), "the output is not silent")

        # The plug-in ran every cycle meanwhile: jalv is still there and stops cleanly.
        self.assertIsNone(jalv.poll(), self.output_of(jalv))
        jalv.send_signal(signal.SIGINT)
        self.assertEqual(jalv.wait(timeout=30), 0, self.output_of(jalv))
        log = self.output_of(jalv)
        self.assertIn("Plugin:       " + URI, log)
        self.assertIn("Sample rate:  %d Hz" % self.RATE, log)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: quillfold_lv2_tests.py BUNDLE_DIR PLUGIN_URI [TestClass ...]")
    BUNDLE, URI = os.path.abspath(sys.argv[1]), sys.argv[2]
    if not os.path.isfile(os.path.join(BUNDLE, "manifest.ttl")):
        sys.exit("no LV2 bundle at %s: build the Quillfold_LV2 target first" % BUNDLE)
    ENV = dict(os.environ)
    ENV["LV2_PATH"] = os.path.dirname(BUNDLE) + os.pathsep + SPECIFICATION_BUNDLES
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
