/*
 * Renders preview audio offline by driving a private PreviewPlayer block by block and copying each
 * stereo block into one growing stretch of output. One function plays an idea's part until the
 * player stops itself; the other feeds it timed keyboard events and then leaves room for the
 * release. Both reject unusable settings first and take their tempo from a HostTransport passed
 * with every block. The result can then go to the encoder, which turns a buffer into WAV bytes in
 * memory.
 */
#include "preview/PreviewRender.h"

#include "feel/IdeaFeel.h"

#include <juce_audio_formats/juce_audio_formats.h>

juce::AudioBuffer<float> renderPreviewPass (const MusicalState& state, TrackKind kind,
                                            const PreviewRenderSettings& settings)
{
    // Written as a negated comparison so that a NaN sample rate is refused too.
    if (! (settings.sampleRate > 0.0) || settings.blockSize <= 0 || ! PreviewTiming::isPlayableTempo (settings.quarterNotesPerMinute))
        return {};

    // A player of its own, so that rendering never touches a running preview. The tempo
    // comes as a host with a stopped transport gives it.
    auto player = std::make_unique<PreviewPlayer>();
    player->prepare (settings.sampleRate);
    player->setStateBars (state.bars);
    player->setLoopEnabled (false);
    player->setHostSync (true, state);
    player->startPlayback (kind, state);

    HostTransport host;
    host.quarterNotesPerMinute = settings.quarterNotesPerMinute;

    // One pass lasts bars * 16 steps, rounded up to whole blocks.
    const auto samplesPerStep = PreviewTiming::samplesPerStep (settings.sampleRate, settings.quarterNotesPerMinute);
    // At 44100 Hz and 120 quarter notes a minute a step is 5512.5 samples, so 4 bars end at sample
    // 352800, which rounds up to 690 blocks of 512.
    const auto passSamples = (int) PreviewTiming::passEndSample (state.bars, samplesPerStep);
    const int numBlocks = (passSamples + settings.blockSize - 1) / settings.blockSize;

    juce::AudioBuffer<float> output (2, juce::jmax (1, numBlocks) * settings.blockSize);
    output.clear();
    juce::AudioBuffer<float> block (2, settings.blockSize);

    int written = 0;
    // The player normally ends the loop; the size check keeps the copy inside the buffer should it
    // still be playing when the planned blocks are used up.
    while (player->isPlaying() && written + settings.blockSize <= output.getNumSamples())
    {
        player->process (block, host);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, written, block, ch, 0, settings.blockSize);
        written += settings.blockSize;
    }

    // Trims to the blocks really played; the last argument keeps the audio already there.
    output.setSize (2, written, true);
    return output;
}

juce::AudioBuffer<float> renderKeysPerformance (const juce::MidiMessageSequence& playedInTicks, const KeyChordMap& map,
                                                const PreviewRenderSettings& settings)
{
    if (! (settings.sampleRate > 0.0) || settings.blockSize <= 0 || ! PreviewTiming::isPlayableTempo (settings.quarterNotesPerMinute))
        return {};

    // A player of its own, its tempo as a host with a stopped transport gives it; nothing of
    // an idea plays, only the keys.
    auto player = std::make_unique<PreviewPlayer>();
    player->prepare (settings.sampleRate);
    player->setHostSync (true, MusicalState {});
    player->setKeyMap (map);
    player->setKeysEnabled (true);

    HostTransport host;
    host.quarterNotesPerMinute = settings.quarterNotesPerMinute;

    // With 480 ticks a quarter note, the rate and tempo above give 45.9375 samples a tick, so tick
    // 480 falls on sample 22050.
    const auto samplesPerTick = PreviewTiming::samplesPerStep (settings.sampleRate, settings.quarterNotesPerMinute) / ideaFeel::ticksPerStep;
    const auto sampleOf = [samplesPerTick] (double tick) { return (std::int64_t) std::llround (tick * samplesPerTick); };

    const auto lastTick = playedInTicks.getNumEvents() > 0 ? playedInTicks.getEndTime() : 0.0;
    const auto releaseAt = sampleOf (lastTick + map.strumTicks) + settings.blockSize;
    const auto fadeSamples = (std::int64_t) settings.sampleRate;
    // The division rounds down, so the added block makes the buffer reach past releaseAt +
    // fadeSamples.
    const auto numBlocks = (int) ((releaseAt + fadeSamples) / settings.blockSize + 1);

    juce::AudioBuffer<float> output (2, numBlocks * settings.blockSize);
    juce::AudioBuffer<float> block (2, settings.blockSize);
    int next = 0;

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto blockStart = (std::int64_t) b * settings.blockSize;
        if (blockStart >= releaseAt)
            player->setKeysEnabled (false);   // what still sounds ends at this block's start

        juce::MidiBuffer keyboard;
        // `next` carries on from block to block, so each event is handed over once. Stopping at
        // the first later event relies on the sequence being in time order.
        for (; next < playedInTicks.getNumEvents(); ++next)
        {
            const auto& message = playedInTicks.getEventPointer (next)->message;
            const auto sample = sampleOf (message.getTimeStamp());
            if (sample >= blockStart + settings.blockSize)
                break;
            // Positions count from the block's start: sample 22050 lies in the block starting at
            // 22016, at offset 34. A time before the first block is moved to offset 0.
            keyboard.addEvent (message, (int) juce::jmax<std::int64_t> (0, sample - blockStart));
        }

        player->process (block, host, nullptr, &keyboard);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, b * settings.blockSize, block, ch, 0, settings.blockSize);
    }

    return output;
}

juce::MemoryBlock encodeWav (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock bytes;
    // `bytes` is declared before the stream that writes into it, so it outlives it; false starts
    // the block afresh instead of appending.
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));

    // Without a writer the stream still belongs to the unique_ptr, which frees it on return.
    if (writer == nullptr)
        return {};

    stream.release();   // the writer owns the stream now
    const auto written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();     // completes the header and flushes the stream into bytes

    // A failed write gives an empty block, not a partial file.
    return written ? bytes : juce::MemoryBlock();
}
