// Editor costs on the message thread: a full paint of the window (and the first
// paint after a resize, which draws the kept layers anew), one timer tick while
// a preview plays, a piano roll's repaint, and GENERATE ALL.

#include "EditorTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
    using Access = EditorTestAccess;

    struct EditorFixture
    {
        SorvelAudioProcessor processor;
        SorvelAudioProcessorEditor editor { processor };

        explicit EditorFixture (int shownParts = 1)
        {
            processor.generateAll();
            pumpMessages();
            for (int i = 1; i < shownParts; ++i)
                click (Access::partSelect (editor, i), juce::ModifierKeys::ctrlModifier);
            editor.setSize (850, 600);
        }
    };

    void fullPaint (benchmark::State& state)
    {
        EditorFixture f ((int) state.range (0));
        juce::Image image (juce::Image::ARGB, 850, 600, true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            f.editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (400, 400));
        }
    }

    // Every paint at a new size: the window's static layer, the controls' and the rolls' images are drawn anew.
    void fullPaintAfterResize (benchmark::State& state)
    {
        EditorFixture f;
        juce::Image image (juce::Image::ARGB, 851, 600, true);
        int width = 850;

        for (auto _ : state)
        {
            width = width == 850 ? 851 : 850;
            f.editor.setSize (width, 600);
            juce::Graphics g (image);
            f.editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (400, 400));
        }
    }

    void timerTickWhilePreviewPlays (benchmark::State& state)
    {
        EditorFixture f;
        f.processor.startPlayback (TrackKind::Chords);

        for (auto _ : state)
            f.editor.timerCallback();

        f.processor.stopPlayback();
    }

    // What a moving play head costs each tick: repainting the shown roll.
    void pianoRollRepaint (benchmark::State& state)
    {
        EditorFixture f;
        auto& roll = Access::roll (f.editor, 0);
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
        int step = 0;

        for (auto _ : state)
        {
            roll.setPlayhead ((float) (step++ % 128));
            juce::Graphics g (image);
            roll.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (10, 10));
        }
    }

    void generateAllClickAndPaint (benchmark::State& state)
    {
        EditorFixture f;
        juce::Image image (juce::Image::ARGB, 850, 600, true);

        for (auto _ : state)
        {
            Access::generateAll (f.editor).onClick();
            juce::Graphics g (image);
            f.editor.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (400, 400));
        }
    }
}

BENCHMARK (fullPaint)->Arg (1)->Arg (4)->ArgName ("rolls")->Unit (benchmark::kMillisecond);
BENCHMARK (fullPaintAfterResize)->Unit (benchmark::kMillisecond);
BENCHMARK (timerTickWhilePreviewPlays)->Unit (benchmark::kMicrosecond);
BENCHMARK (pianoRollRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (generateAllClickAndPaint)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
