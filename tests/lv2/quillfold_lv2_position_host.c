/* A scripted LV2 host that tells the plug-in where the song is the way Ardour and jalv
 * do: a time:Position object with time:frame, time:speed, time:bar, time:barBeat,
 * time:beatsPerBar and time:beatsPerMinute, and no time:beat, sent only when something
 * changed (a locate, the transport starting, a tempo change).
 *
 * Usage: quillfold_lv2_position_host BUNDLE_DIR PLUGIN_URI STATE_PROGRAM (sound|midi-out|keys)
 *
 * It loads the built bundle with lilv (LV2_PATH: the bundle's folder and the system's
 * LV2 definitions only), restores the state STATE_PROGRAM prints (HOST SYNC on, two
 * bars of one bass note at the start of each bar; with MIDI OUT on for `midi-out`)
 * through the LV2 state interface, and plays a song in 4/4 at 44.1 kHz: located in
 * the middle of bar 3 while stopped, it rolls, changes its tempo from 126 to 140
 * quarter notes a minute in the middle of bar 4, jumps back into bar 5 and later to
 * the song's start. Every bar line played must be heard: a note-on on MIDI channel 3
 * at its sample (within one), or the output's sound starting there, and nothing else.
 * Exits 0 when it is, 1 with what was heard when not, 2 when the host cannot run.
 *
 * With `keys` the restored state has KEYS and MIDI OUT on (and no HOST SYNC), the idea's chords
 * C major and A minor: the host plays keys, the sustain pedal and other controllers into the
 * plug-in with its transport stopped, and the plug-in must send exactly the chords, bass and
 * melody notes KEYS makes of them, with the controllers as they came. */

#define _DEFAULT_SOURCE /* realpath, setenv */

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <math.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define RATE 44100.0
#define BLOCK 512
#define MAX_EVENTS 256

/* ---- The song: 4/4, 126 quarter notes a minute, 140 from the tempo change on. ---- */

static const int64_t tempoChangeFrame = 355700; /* 16.938 quarter notes: bar 4, beat 0.94 */

static double tempoAt (int64_t frame) { return frame < tempoChangeFrame ? 126.0 : 140.0; }

static double ppqAt (double frame)
{
    const double atChange = (double) tempoChangeFrame * 126.0 / (60.0 * RATE);
    if (frame < (double) tempoChangeFrame)
        return frame * 126.0 / (60.0 * RATE);
    return atChange + (frame - (double) tempoChangeFrame) * 140.0 / (60.0 * RATE);
}

static double frameAt (double ppq)
{
    const double atChange = (double) tempoChangeFrame * 126.0 / (60.0 * RATE);
    if (ppq < atChange)
        return ppq * 60.0 * RATE / 126.0;
    return (double) tempoChangeFrame + (ppq - atChange) * 60.0 * RATE / 140.0;
}

/* What the host does: each step plays `blocks` blocks, located first where `locate` is
 * not negative. The transport rolls in every step but the first. */
static const struct
{
    int blocks;
    int64_t locate;
    bool rolling;
} script[] = {
    { 300, 304500, false }, /* bar 3, beat 2.5, stopped for 3 s while the restored state is applied */
    { 420, -1, true },      /* rolls through the tempo change to bar 6, beat 1.6 */
    { 300, 460820, true },  /* back to bar 5, beat 2.5 (after the tempo change) */
    { 200, 0, true },       /* to the song's start */
};

/* ---- The host's URIDs ---- */

static char* uris[64];
static uint32_t numUris = 0;

static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    (void) handle;
    for (uint32_t i = 0; i < numUris; ++i)
        if (strcmp (uris[i], uri) == 0)
            return i + 1;

    if (numUris == sizeof (uris) / sizeof (uris[0]))
    {
        fprintf (stderr, "too many URIs\n");
        exit (2);
    }

    uris[numUris] = strdup (uri);
    return ++numUris;
}

static LV2_URID_Map uridMap = { NULL, mapUri };

/* ---- The state to restore ---- */

static char stateText[1 << 20];
static LV2_URID stateKey, atomString;

static const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    (void) handle;
    if (key != stateKey)
        return NULL;

    *size = strlen (stateText) + 1;
    *type = atomString;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return stateText;
}

static void readState (const char* program, const char* mode)
{
    char command[4096];
    snprintf (command, sizeof command, "'%s' %s", program, mode);

    FILE* pipe = popen (command, "r");
    if (pipe == NULL)
    {
        perror ("popen");
        exit (2);
    }

    const size_t length = fread (stateText, 1, sizeof stateText - 1, pipe);
    stateText[length] = '\0';
    if (pclose (pipe) != 0 || length == 0)
    {
        fprintf (stderr, "%s printed no state\n", program);
        exit (2);
    }

    while (length > 0 && strchr ("\r\n", stateText[strlen (stateText) - 1]) != NULL)
        stateText[strlen (stateText) - 1] = '\0';
}

/* ---- Onsets ---- */

typedef struct
{
    int64_t at[MAX_EVENTS];
    int count;
} Onsets;

static void addOnset (Onsets* onsets, int64_t at)
{
    if (onsets->count < MAX_EVENTS)
        onsets->at[onsets->count] = at;
    ++onsets->count;
}

static void printOnsets (const char* name, const Onsets* onsets)
{
    fprintf (stderr, "%s (%d):", name, onsets->count);
    for (int i = 0; i < onsets->count && i < MAX_EVENTS; ++i)
        fprintf (stderr, " %lld", (long long) onsets->at[i]);
    fprintf (stderr, "\n");
}

/* Whether every expected onset was heard, late by `earliest` to `latest` samples, and nothing else. */
static bool matches (const Onsets* expected, const Onsets* heard, int earliest, int latest)
{
    if (expected->count != heard->count || expected->count > MAX_EVENTS)
        return false;

    for (int i = 0; i < expected->count; ++i)
    {
        const int64_t late = heard->at[i] - expected->at[i];
        if (late < earliest || late > latest)
            return false;
    }
    return true;
}

/* ---- KEYS: notes in, the idea's chords out ---- */

typedef struct
{
    int64_t frame;
    uint8_t bytes[3];
} MidiEvent;

/* Keys on channel 1: C major on 48 (60 64 67) held on by the pedal, A minor on 50 (57 60 64)
 * sounding only the pitch C major lacks, a melody key, the mod wheel and pitch bend. */
static const MidiEvent keysPlayed[] = {
    { 1000, { 0x90, 48, 100 } }, { 1200, { 0xb0, 64, 127 } }, { 1300, { 0xb0, 1, 50 } },
    { 1400, { 0xe0, 0, 80 } },   { 2000, { 0x80, 48, 0 } },   { 2500, { 0x90, 50, 90 } },
    { 3000, { 0x80, 50, 0 } },   { 4000, { 0xb0, 64, 0 } },   { 4500, { 0x90, 84, 70 } },
    { 4600, { 0x80, 84, 0 } },
};

/* What leaves: the chords on channel 1 until the pedal lifts, the melody note on 2, the
 * controllers as they came, nothing of the keys themselves. */
static const MidiEvent keysSent[] = {
    { 1000, { 0x90, 60, 100 } }, { 1000, { 0x90, 64, 100 } }, { 1000, { 0x90, 67, 100 } },
    { 1200, { 0xb0, 64, 127 } }, { 1300, { 0xb0, 1, 50 } },   { 1400, { 0xe0, 0, 80 } },
    { 2500, { 0x90, 57, 90 } },  { 4000, { 0xb0, 64, 0 } },   { 4000, { 0x80, 57, 0 } },
    { 4000, { 0x80, 60, 0 } },   { 4000, { 0x80, 64, 0 } },   { 4000, { 0x80, 67, 0 } },
    { 4500, { 0x91, 84, 70 } },  { 4600, { 0x81, 84, 0 } },
};

#define KEYS_SENT_COUNT ((int) (sizeof keysSent / sizeof keysSent[0]))

static void forgeMidi (LV2_Atom_Forge* forge, int64_t frame, const uint8_t* bytes, LV2_URID midiEvent)
{
    lv2_atom_forge_frame_time (forge, frame);
    lv2_atom_forge_atom (forge, 3, midiEvent);
    lv2_atom_forge_write (forge, bytes, 3);
}

/* Runs a block with the events given; returns the MIDI the plug-in sent, at most `room` of them. */
static int runKeysBlock (LilvInstance* instance, LV2_Atom_Forge* forge, uint64_t* inBuffer, size_t inSize,
                         LV2_Atom_Sequence* out, size_t outSize, LV2_URID atomChunk, LV2_URID atomSequence,
                         LV2_URID midiEvent, const MidiEvent* in, int inCount, int64_t blockStart,
                         MidiEvent* sent, int room)
{
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_set_buffer (forge, (uint8_t*) inBuffer, inSize);
    lv2_atom_forge_sequence_head (forge, &sequence, 0);
    for (int i = 0; i < inCount; ++i)
        if (in[i].frame >= blockStart && in[i].frame < blockStart + BLOCK)
            forgeMidi (forge, in[i].frame - blockStart, in[i].bytes, midiEvent);
    lv2_atom_forge_pop (forge, &sequence);

    out->atom.size = (uint32_t) (outSize - sizeof (LV2_Atom));
    out->atom.type = atomChunk;
    lilv_instance_run (instance, BLOCK);

    int count = 0;
    if (out->atom.type == atomSequence)
    {
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != midiEvent || event->body.size != 3)
                continue;
            if (count < room)
            {
                sent[count].frame = blockStart + event->time.frames;
                memcpy (sent[count].bytes, event + 1, 3);
            }
            ++count;
        }
    }
    return count;
}

static int compareEvents (const void* a, const void* b)
{
    const MidiEvent* x = a;
    const MidiEvent* y = b;
    if (x->frame != y->frame)
        return x->frame < y->frame ? -1 : 1;
    return memcmp (x->bytes, y->bytes, 3);
}

/* Waits for the restored state (a bass key, 36, comes back on channel 3), then plays the keys. */
static int playKeys (LilvInstance* instance, LV2_Atom_Forge* forge, uint64_t* inBuffer, size_t inSize,
                     LV2_Atom_Sequence* out, size_t outSize, LV2_URID atomChunk, LV2_URID atomSequence, LV2_URID midiEvent)
{
    static const MidiEvent probe[] = { { 0, { 0x90, 36, 100 } }, { 10, { 0x80, 36, 0 } } };
    MidiEvent sent[64];
    bool ready = false;

    for (int attempt = 0; attempt < 400 && ! ready; ++attempt)
    {
        const int count = runKeysBlock (instance, forge, inBuffer, inSize, out, outSize, atomChunk, atomSequence,
                                        midiEvent, probe, 2, 0, sent, 64);
        for (int i = 0; i < count && i < 64; ++i)
            ready = ready || (sent[i].bytes[0] == 0x92 && sent[i].bytes[1] == 36);
        if (! ready)
        {
            const struct timespec pause = { 0, 10 * 1000 * 1000 };
            nanosleep (&pause, NULL);
        }
    }
    if (! ready)
    {
        fprintf (stderr, "the restored state never played the keys\n");
        return 2;
    }

    int heard = 0;
    for (int64_t blockStart = 0; blockStart < 8192; blockStart += BLOCK)
        heard += runKeysBlock (instance, forge, inBuffer, inSize, out, outSize, atomChunk, atomSequence, midiEvent,
                               keysPlayed, (int) (sizeof keysPlayed / sizeof keysPlayed[0]), blockStart,
                               sent + (heard < 64 ? heard : 64), heard < 64 ? 64 - heard : 0);

    const int kept = heard < 64 ? heard : 64;
    qsort (sent, (size_t) kept, sizeof sent[0], compareEvents);
    MidiEvent expected[KEYS_SENT_COUNT];
    memcpy (expected, keysSent, sizeof keysSent);
    qsort (expected, (size_t) KEYS_SENT_COUNT, sizeof expected[0], compareEvents);

    bool ok = heard == KEYS_SENT_COUNT;
    for (int i = 0; ok && i < KEYS_SENT_COUNT; ++i)
        ok = compareEvents (&sent[i], &expected[i]) == 0;

    fprintf (stderr, "sent (%d):", heard);
    for (int i = 0; i < kept; ++i)
        fprintf (stderr, " %lld:%02x %d %d", (long long) sent[i].frame, sent[i].bytes[0], sent[i].bytes[1], sent[i].bytes[2]);
    fprintf (stderr, "\n");

    if (! ok)
    {
        fprintf (stderr, "FAILED: the keys did not come out as the idea's chords\n");
        return 1;
    }
    printf ("the keys played into the plug-in come out as the idea's chords\n");
    return 0;
}

/* ---- The run ---- */

static void sendPosition (LV2_Atom_Forge* forge, int64_t frame, bool rolling, const LV2_URID* time)
{
    const double ppq = ppqAt ((double) frame);
    const double bar = floor (ppq / 4.0 + 1e-9);

    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (forge, 0);
    lv2_atom_forge_object (forge, &object, 0, time[0]);
    lv2_atom_forge_key (forge, time[1]);
    lv2_atom_forge_long (forge, frame);
    lv2_atom_forge_key (forge, time[2]);
    lv2_atom_forge_float (forge, rolling ? 1.0f : 0.0f);
    lv2_atom_forge_key (forge, time[3]);
    lv2_atom_forge_long (forge, (int64_t) bar);
    lv2_atom_forge_key (forge, time[4]);
    lv2_atom_forge_float (forge, (float) (ppq - bar * 4.0));
    lv2_atom_forge_key (forge, time[5]);
    lv2_atom_forge_float (forge, 4.0f);
    lv2_atom_forge_key (forge, time[6]);
    lv2_atom_forge_float (forge, (float) tempoAt (frame));
    lv2_atom_forge_pop (forge, &object);
}

int main (int argc, char** argv)
{
    if (argc != 5 || (strcmp (argv[4], "sound") != 0 && strcmp (argv[4], "midi-out") != 0 && strcmp (argv[4], "keys") != 0))
    {
        fprintf (stderr, "usage: %s BUNDLE_DIR PLUGIN_URI STATE_PROGRAM (sound|midi-out|keys)\n", argv[0]);
        return 2;
    }

    char bundle[4096];
    if (realpath (argv[1], bundle) == NULL)
    {
        perror (argv[1]);
        return 2;
    }
    const char* pluginUri = argv[2];
    const bool midiOut = strcmp (argv[4], "midi-out") == 0;
    const bool keys = strcmp (argv[4], "keys") == 0;

    /* lilv finds the plug-in in the bundle's folder, never an installed copy. */
    char lv2Path[sizeof bundle + 32];
    snprintf (lv2Path, sizeof lv2Path, "%s/..:/usr/lib/lv2", bundle);
    setenv ("LV2_PATH", lv2Path, 1);

    readState (argv[3], argv[4]);

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);
    LilvNode* uri = lilv_new_uri (world, pluginUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == NULL)
    {
        fprintf (stderr, "no plug-in %s in %s\n", pluginUri, lv2Path);
        return 2;
    }

    const LV2_URID atomSequence = mapUri (NULL, LV2_ATOM__Sequence);
    const LV2_URID midiEvent = mapUri (NULL, LV2_MIDI__MidiEvent);
    const LV2_URID atomChunk = mapUri (NULL, LV2_ATOM__Chunk);
    const LV2_URID time[] = { mapUri (NULL, LV2_TIME__Position), mapUri (NULL, LV2_TIME__frame),
                              mapUri (NULL, LV2_TIME__speed), mapUri (NULL, LV2_TIME__bar),
                              mapUri (NULL, LV2_TIME__barBeat), mapUri (NULL, LV2_TIME__beatsPerBar),
                              mapUri (NULL, LV2_TIME__beatsPerMinute) };
    char stateKeyUri[1024];
    snprintf (stateKeyUri, sizeof stateKeyUri, "%s:StateString", pluginUri);
    stateKey = mapUri (NULL, stateKeyUri);
    atomString = mapUri (NULL, LV2_ATOM__String);

    int32_t maxBlock = BLOCK;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (NULL, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          mapUri (NULL, LV2_ATOM__Int), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL },
    };
    const LV2_Feature mapFeature = { LV2_URID__map, &uridMap };
    const LV2_Feature optionsFeature = { LV2_OPTIONS__options, (void*) options };
    const LV2_Feature boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, NULL };
    const LV2_Feature* features[] = { &mapFeature, &optionsFeature, &boundedFeature, NULL };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, RATE, features);
    if (instance == NULL)
    {
        fprintf (stderr, "the plug-in did not instantiate\n");
        return 2;
    }

    /* Every port connected: audio in silent, the plug-in enabled. */
    static float audioIn[2][BLOCK], audioOut[2][BLOCK];
    static uint64_t inBuffer[1024], outBuffer[8192];
    float enabled = 1.0f, freeWheeling = 0.0f, latency = 0.0f;

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const char* symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, i)));
        void* data = NULL;

        if (strcmp (symbol, "audio_in_1") == 0)         data = audioIn[0];
        else if (strcmp (symbol, "audio_in_2") == 0)    data = audioIn[1];
        else if (strcmp (symbol, "audio_out_1") == 0)   data = audioOut[0];
        else if (strcmp (symbol, "audio_out_2") == 0)   data = audioOut[1];
        else if (strcmp (symbol, "in") == 0)            data = inBuffer;
        else if (strcmp (symbol, "out") == 0)           data = outBuffer;
        else if (strcmp (symbol, "enabled") == 0)       data = &enabled;
        else if (strcmp (symbol, "freeWheeling") == 0)  data = &freeWheeling;
        else if (strcmp (symbol, "latency") == 0)       data = &latency;

        if (data == NULL)
        {
            fprintf (stderr, "unexpected port %s\n", symbol);
            return 2;
        }
        lilv_instance_connect_port (instance, i, data);
    }

    const LV2_State_Interface* state = (const LV2_State_Interface*) lilv_instance_get_extension_data (instance, LV2_STATE__interface);
    if (state == NULL
        || state->restore (lilv_instance_get_handle (instance), retrieve, NULL, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features)
               != LV2_STATE_SUCCESS)
    {
        fprintf (stderr, "the plug-in did not restore its state\n");
        return 2;
    }

    lilv_instance_activate (instance);

    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &uridMap);

    if (keys)
    {
        const int result = playKeys (instance, &forge, inBuffer, sizeof inBuffer, (LV2_Atom_Sequence*) outBuffer,
                                     sizeof outBuffer, atomChunk, atomSequence, midiEvent);
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
        lilv_node_free (uri);
        lilv_world_free (world);
        return result;
    }

    Onsets expected = { { 0 }, 0 }, heard = { { 0 }, 0 };
    int64_t rolled = 0;           /* samples played while rolling: the clock onsets are counted in */
    int64_t frame = 0;            /* the song's frame at the block's start */
    int64_t quietFor = (int64_t) RATE; /* samples the output has been quiet for */
    float loudest = 0.0f;
    double lastTempo = 0.0;
    int stray = 0;                /* MIDI other than the bass part's notes and controllers */

    for (size_t step = 0; step < sizeof script / sizeof script[0]; ++step)
    {
        if (script[step].locate >= 0)
            frame = script[step].locate;

        for (int block = 0; block < script[step].blocks; ++block)
        {
            const bool rolling = script[step].rolling;
            const bool changed = block == 0 || tempoAt (frame) != lastTempo;
            lastTempo = tempoAt (frame);

            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_set_buffer (&forge, (uint8_t*) inBuffer, sizeof inBuffer);
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            if (changed)
                sendPosition (&forge, frame, rolling, time);
            lv2_atom_forge_pop (&forge, &sequence);

            LV2_Atom_Sequence* out = (LV2_Atom_Sequence*) outBuffer;
            out->atom.size = sizeof outBuffer - sizeof (LV2_Atom);
            out->atom.type = atomChunk;

            lilv_instance_run (instance, BLOCK);

            if (out->atom.type == atomSequence)
            {
                LV2_ATOM_SEQUENCE_FOREACH (out, event)
                {
                    const uint8_t* bytes = (const uint8_t*) (event + 1);
                    if (event->body.type != midiEvent)
                        continue;

                    const int kind = event->body.size >= 1 ? (bytes[0] & 0xf0) : 0;
                    const bool onBassChannel = event->body.size >= 1 && (bytes[0] & 0x0f) == 2;
                    if (onBassChannel && kind == 0x90 && event->body.size == 3 && bytes[2] > 0)
                        addOnset (&heard, rolled + event->time.frames);
                    else if (kind == 0x90 ? ! onBassChannel : kind != 0x80 && kind != 0xb0)
                        ++stray;   /* a note of another part, or anything but notes and controllers */
                }
            }

            if (! midiOut)
            {
                /* A sound starts where the output rises above -60 dB after a quarter of a second below it. */
                for (int i = 0; i < BLOCK; ++i)
                {
                    const float level = fmaxf (fabsf (audioOut[0][i]), fabsf (audioOut[1][i]));
                    loudest = fmaxf (loudest, level);
                    if (level <= 0.001f)
                    {
                        ++quietFor;
                        continue;
                    }
                    if (quietFor >= (int64_t) (RATE / 4))
                        addOnset (&heard, rolled + i);
                    quietFor = 0;
                }
            }
            else
            {
                for (int i = 0; i < BLOCK; ++i)
                    loudest = fmaxf (loudest, fmaxf (fabsf (audioOut[0][i]), fabsf (audioOut[1][i])));
            }

            if (rolling)
            {
                /* The bar lines this block plays over, by the host's own tempo map. */
                const double from = ppqAt ((double) frame), to = ppqAt ((double) (frame + BLOCK));
                for (double bar = ceil (from / 4.0) * 4.0; bar < to; bar += 4.0)
                    addOnset (&expected, rolled + llround (frameAt (bar)) - frame);

                frame += BLOCK;
                rolled += BLOCK;
            }
            else
            {
                /* JUCE's message thread applies the restored state meanwhile. */
                const struct timespec pause = { 0, 10 * 1000 * 1000 };
                nanosleep (&pause, NULL);
            }
        }
    }

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_node_free (uri);
    lilv_world_free (world);

    /* A note-on comes at its bar line's sample, give or take the rounding of one; a
     * sound starts there, within the first millisecond of the note's attack. */
    const bool ok = midiOut ? matches (&expected, &heard, -1, 1) && stray == 0 && loudest == 0.0f
                            : matches (&expected, &heard, 0, 44) && loudest < 1.0f;

    printOnsets ("bar lines played (samples since rolling)", &expected);
    printOnsets (midiOut ? "bass note-ons heard" : "sounds starting", &heard);
    fprintf (stderr, "loudest sample %g, other MIDI %d\n", loudest, stray);

    if (! ok)
    {
        fprintf (stderr, "FAILED: the %s is not locked to the song's bar lines\n", midiOut ? "MIDI out" : "sound");
        return 1;
    }

    printf ("the %s starts on every bar line the song plays\n", midiOut ? "MIDI out" : "sound");
    return 0;
}
