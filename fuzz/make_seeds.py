#!/usr/bin/env python3
"""Writes the fuzzer's scripted seed inputs into fuzz/corpus/.

Each seed is a command sequence a producer would run (a session playing along the
host with MIDI out, LENGTH changed before an import, sounds and volumes changed while
the built-in sound plays), encoded the way ProcessorFuzzer.cpp reads its bytes
through FuzzedDataProvider: numbers and flags are taken from the end of the input,
blobs from its front. The seeds only give the fuzzer a head start; when the driver's
reading changes, they still run, only to other effect, and can be written anew with
this script.
"""

import os
import re

def read_commands():
    """The fuzzer's command names, in the order of its Command enum, from its source."""
    source = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "ProcessorFuzzer.cpp")).read()
    names = source.split("const char* const commandNames[] = {", 1)[1].split("};", 1)[0]
    return re.findall(r'"(\w+)"', names)


COMMANDS = read_commands()

ALL, CHORDS, MELODY, BASS, ARP = range(5)


class Seed:
    """FuzzedDataProvider in reverse: values in the order the driver reads them."""

    def __init__(self):
        self.front = bytearray()
        self.tail = []   # bytes in the order they are consumed from the end

    def int_in(self, low, high, value):
        assert low <= value <= high
        span, offset, count = high - low, 0, 0
        while offset < 32 and (span >> offset) > 0:
            count += 1
            offset += 8
        self.tail.extend((value - low).to_bytes(count, "big") if count else b"")

    def flag(self, value):
        self.int_in(0, 255, 1 if value else 0)

    def near(self, low, high, value):
        self.flag(True)
        self.int_in(low - 3, high + 3, value)

    def kind(self, value):
        self.int_in(0, 7, 1)
        self.int_in(-1, 5, value)

    def command(self, name):
        self.int_in(0, len(COMMANDS) - 1, COMMANDS.index(name))

    def block(self):
        self.flag(False)   # no notes from the user in this block

    def data(self):
        return bytes(self.front) + bytes(reversed(self.tail))


def small_blocks(seed, size, count):
    seed.command("processSmallBlocks")
    seed.int_in(0, 256, size)
    seed.int_in(0, 2, 2)
    seed.int_in(1, 64, count)
    for _ in range(count):
        seed.block()


def long_stretch(seed, count):
    seed.command("processLongStretch")
    seed.int_in(1, 32, count)
    for _ in range(count):
        seed.block()


def import_exported(seed, kind, part_name_index, bars=None):
    """Imports the current idea's part as the MIDI file builder writes it."""
    seed.command("importPart")
    seed.flag(bars is not None)
    if bars is not None:
        seed.int_in(2, 32, bars)
    seed.kind(kind)
    seed.int_in(0, 4, 0)              # exported from the current idea
    seed.int_in(0, 3, 1)              # one part's file
    seed.int_in(0, 6, part_name_index)
    seed.int_in(0, 2, 1)              # undamaged


def import_melody_of_bars(seed, bars_of_melody, set_bars=None):
    """Imports a melody of whole notes, one a bar, written event by event at 480 ticks."""
    seed.command("importPart")
    seed.flag(set_bars is not None)
    if set_bars is not None:
        seed.int_in(2, 32, set_bars)
    seed.kind(MELODY)
    seed.int_in(0, 4, 3)              # put together event by event
    seed.int_in(0, 5, 0)              # 480 ticks per quarter note
    seed.int_in(1, 3, 1)              # one track
    seed.flag(False)                  # unnamed
    seed.flag(False)                  # no tempo
    seed.int_in(0, 48, bars_of_melody)
    for bar in range(bars_of_melody):
        seed.int_in(1, 16, 1)         # channel
        seed.flag(True)
        seed.int_in(0, 4 * 480, 4 * 480)
        seed.int_in(0, 4, 3)          # one note
        seed.int_in(0, 127, 60 + 2 * bar)
        seed.int_in(1, 127, 100)
        seed.flag(True)
        seed.int_in(0, 4 * 480, 4 * 480)
    seed.flag(True)                   # format 1
    seed.int_in(0, 2, 1)              # undamaged


def play_with_changes(seed, block_size, steps):
    seed.command("playWithChanges")
    seed.int_in(1, 1024, block_size)
    seed.int_in(1, 24, len(steps))
    for step in steps:
        if step[0] == "sound":
            seed.int_in(0, 5, 0)
            seed.kind(step[1])
            seed.int_in(0, 6, step[2])
        elif step[0] == "mute":
            seed.int_in(0, 5, 1)
            seed.kind(step[1])
            seed.int_in(0, 2, 0)      # volume 0
        elif step[0] == "bypass":
            seed.int_in(0, 5, 2)
            seed.block()
        else:
            seed.int_in(0, 5, 3)
            seed.block()


def restore_own(seed):
    seed.command("setStateInformation")
    seed.int_in(0, 2, 1)              # the processor's own saved idea...
    seed.int_in(0, 4, 0)              # ...with no byte changed
    seed.flag(False)                  # ...and not cut short


def producer_session():
    seed = Seed()
    seed.command("generateAll")
    seed.command("playAlongHost")
    seed.int_in(0, 3, 1)              # MIDI out on
    seed.flag(True)                   # 124 per minute
    seed.int_in(0, 64, 0)
    seed.kind(ALL)
    small_blocks(seed, 256, 40)
    play_with_changes(seed, 512, [("block",), ("sound", CHORDS, 3), ("block",), ("mute", CHORDS),
                                  ("block",), ("bypass",), ("bypass",), ("block",), ("block",),
                                  ("sound", BASS, 5), ("block",), ("bypass",), ("block",)])
    seed.command("bypassBlocks")
    seed.int_in(0, 1024, 480)
    seed.int_in(1, 6, 4)
    for normal in (False, True, False, True):
        seed.int_in(0, 3, 0 if normal else 1)
        seed.block()
    import_exported(seed, MELODY, 1)
    long_stretch(seed, 6)
    import_melody_of_bars(seed, 4, set_bars=2)
    long_stretch(seed, 6)
    restore_own(seed)
    long_stretch(seed, 2)
    seed.command("stopPlayback")
    small_blocks(seed, 128, 4)
    return seed.data()


def length_then_import():
    seed = Seed()
    seed.command("setBars")
    seed.near(2, 32, 8)
    seed.command("generateAll")
    import_melody_of_bars(seed, 4, set_bars=2)
    seed.command("getStateInformation")
    seed.command("startPlayback")
    seed.kind(ALL)
    long_stretch(seed, 8)
    import_exported(seed, CHORDS, 0, bars=3)
    long_stretch(seed, 4)
    seed.command("generateAll")
    return seed.data()


def muted_part_on_midi_out():
    seed = Seed()
    seed.command("generateAll")
    seed.command("playAlongHost")
    seed.int_in(0, 3, 1)              # MIDI out on
    seed.flag(False)                  # 174 per minute
    seed.int_in(0, 64, 0)
    seed.kind(ALL)
    seed.command("setTrackVolume")
    seed.kind(CHORDS)
    seed.int_in(0, 2, 0)              # volume 0
    long_stretch(seed, 16)
    return seed.data()


def play_all_looped(seed):
    """A new idea, PLAY ALL and LOOP."""
    seed.command("generateAll")
    seed.command("startPlayback")
    seed.kind(ALL)
    seed.command("setLoop")
    seed.flag(True)


def builtin_sound_changes():
    seed = Seed()
    play_all_looped(seed)
    changes = []
    for i in range(7):
        changes += [("block",), ("block",), ("sound", 1 + i % 4, (i * 3) % 7), ("mute", 1 + (i + 2) % 4)]
    play_with_changes(seed, 1024, changes[:24])
    long_stretch(seed, 8)
    return seed.data()


def parameter_value(seed, thousandths):
    seed.int_in(0, 4, 3)
    seed.int_in(0, 1000, thousandths)


def automation_while_playing():
    """PLAY ALL looped while the host's audio thread automates the parameters (the
    volumes, the swing, the strum and the humanizing), the message thread taking the
    changes now and then, and the window setting one in a gesture."""
    seed = Seed()
    play_all_looped(seed)
    for round_ in range(3):
        seed.command("automateParameters")
        seed.int_in(1, 1024, 512)
        seed.int_in(1, 12, 8)
        for block in range(8):
            seed.int_in(0, 3, 2)
            for change in range(2):
                seed.int_in(0, 9, (block * 3 + change * 5 + round_) % 10)
                parameter_value(seed, (block * 137 + change * 311 + round_ * 59) % 1001)
            seed.block()
        seed.command("takeParameterChanges")
        long_stretch(seed, 2)
    seed.command("setParameter")
    seed.int_in(0, 9, 6)        # Strum
    seed.flag(True)             # as a gesture
    parameter_value(seed, 500)
    long_stretch(seed, 4)
    return seed.data()


KEYS_TO_PLAY = [30, 36, 47, 48, 49, 50, 52, 55, 59, 60, 61, 64, 71, 72, 84, 96]


def keys_held_through_changes():
    """KEYS and MIDI OUT on while PLAY ALL loops: chords pressed over each other (48 and 52
    share a pitch in most ideas), the pedal down, a bass and a melody key, the map and the
    voicing changed while keys are held, keys let go under the pedal and after it, one key
    never let go until a bypass ends it, and GENERATE ALL while one is held."""
    seed = Seed()
    seed.command("setKeys")
    seed.flag(True)
    seed.command("setMidiOut")
    seed.flag(True)
    play_all_looped(seed)

    def play_keys(blocks):
        seed.command("playKeys")
        seed.int_in(1, 1024, 256)
        seed.int_in(1, 12, len(blocks))
        for events in blocks:
            seed.int_in(0, 5, len(events))
            for event in events:
                kind, key, at = event
                seed.int_in(0, 255, at)
                seed.int_in(0, len(KEYS_TO_PLAY) - 1, KEYS_TO_PLAY.index(key))
                if kind == "on":
                    seed.int_in(0, 6, 0)
                    seed.int_in(1, 127, 100)
                elif kind == "off":
                    seed.int_in(0, 6, 3)
                elif kind == "pedal":
                    seed.int_in(0, 6, 5)
                    seed.flag(at < 128)
                else:   # the map
                    seed.int_in(0, 6, 6)
                    seed.flag(True)
                    seed.flag(True)
            seed.block()

    play_keys([[("on", 48, 10), ("on", 52, 20)], [("pedal", 48, 5), ("off", 48, 30)],
               [("on", 36, 0), ("on", 84, 0), ("map", 48, 0)], [("off", 52, 100), ("off", 36, 100)],
               [("pedal", 48, 200)], [("on", 61, 50), ("on", 72, 60)], [], [("off", 61, 10)]])
    seed.command("generateAll")
    play_keys([[("on", 55, 0)], [], [("off", 55, 0), ("on", 60, 0)]])
    seed.command("bypassBlocks")
    seed.int_in(0, 1024, 256)
    seed.int_in(1, 6, 2)
    seed.int_in(0, 3, 1)
    seed.int_in(0, 3, 1)
    long_stretch(seed, 4)
    return seed.data()


def song_played_and_saved():
    """A song made while PLAY ALL plays it with SONG on: sections added, copied, moved,
    resized and shown, one generated anew, the project saved, then SONG off again."""
    seed = Seed()
    play_all_looped(seed)
    seed.command("setSong")
    seed.flag(True)

    def section_index(count, index):
        seed.int_in(0, 7, 1)
        seed.int_in(0, count - 1, index)

    def add_section(kind, bars):
        seed.command("addSection")
        seed.int_in(0, 6, kind)
        seed.near(2, 32, bars)

    add_section(5, 4)        # a Drop after the idea
    long_stretch(seed, 8)
    add_section(1, 8)        # a B after it
    seed.command("duplicateSection")
    section_index(3, 0)
    seed.command("moveSection")
    section_index(4, 3)
    section_index(4, 0)
    seed.command("setSectionBars")
    section_index(4, 1)
    seed.near(2, 32, 16)
    seed.command("showSection")
    section_index(4, 2)
    seed.command("generateAll")
    long_stretch(seed, 16)
    seed.command("getStateInformation")
    seed.command("deleteSection")
    section_index(4, 1)
    seed.command("setSong")
    seed.flag(False)
    long_stretch(seed, 4)
    return seed.data()


def codes_and_library():
    """An idea's code opened and a mistyped one refused; ideas kept with STAR while PLAY ALL
    plays, auditioned, the audition ended by a new idea, and a kept idea opened."""
    seed = Seed()
    play_all_looped(seed)
    seed.command("openIdeaCode")
    seed.flag(False)              # the idea's own code
    seed.command("openIdeaCode")
    seed.flag(True)               # one symbol mistyped
    seed.int_in(0, 3, 1)
    seed.int_in(0, 20, 5)
    seed.int_in(0, 33, 7)
    seed.command("keepInLibrary")
    seed.flag(True)
    seed.command("setSong")
    seed.flag(True)
    seed.command("addSection")
    seed.int_in(0, 6, 5)
    seed.near(2, 32, 4)
    seed.command("keepInLibrary")
    seed.flag(False)
    seed.command("auditionLibrary")
    seed.int_in(0, 1, 1)
    long_stretch(seed, 8)
    seed.command("generateAll")
    long_stretch(seed, 4)
    seed.command("auditionLibrary")
    seed.int_in(0, 1, 0)
    long_stretch(seed, 4)
    seed.command("openFromLibrary")
    seed.int_in(0, 1, 0)
    long_stretch(seed, 4)
    seed.command("stopLibraryAudition")
    seed.command("getStateInformation")
    return seed.data()


if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for name, make in (("producer-session", producer_session),
                       ("length-then-import", length_then_import),
                       ("muted-part-on-midi-out", muted_part_on_midi_out),
                       ("builtin-sound-changes", builtin_sound_changes),
                       ("automation-while-playing", automation_while_playing),
                       ("keys-held-through-changes", keys_held_through_changes),
                       ("song-played-and-saved", song_played_and_saved),
                       ("codes-and-library", codes_and_library)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(make())
