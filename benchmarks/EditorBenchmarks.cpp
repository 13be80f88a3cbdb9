// Editor costs on the message thread: a full paint of the window (and the first
// paint after a resize, which draws the kept layers anew), one timer tick while
// a preview plays, a piano roll's repaint, a frame of a note dragged in a full
// roll, and GENERATE ALL.

#include "EditorTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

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

    // A full 32-bar melody, a note on every step, in the Melody roll alone at 850 x 600.
    struct FullRollFixture
    {
        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;

        FullRollFixture()
        {
            processor.setBars (32);
            processor.generateAll();
            std::vector<NoteEvent> full;
            for (int step = 0; step < 32 * 16; ++step)
                full.push_back ({ 60 + (step * 7) % 24, step, 1, 60 + step % 60 });
            processor.editPart (TrackKind::Melody, full);

            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            pumpMessages();
            click (Access::partSelect (*editor, 1));
            editor->setSize (850, 600);
        }
    };

    // One frame while a note is dragged in the full roll: the drag event, then the paint of
    // what it asked to repaint in the roll and its velocity lane.
    void dragFrameInAFullRoll (benchmark::State& state)
    {
        FullRollFixture f;
        auto& editor = *f.editor;

        auto& roll = Access::roll (editor, 1);
        auto& lane = Access::velocityLane (editor, 1);
        const auto note = roll.getNotes().size() / 2;
        const auto from = roll.noteBounds (note).getCentre();
        roll.mouseDown (mouseEvent (roll, from, from));
        roll.mouseUp (mouseEvent (roll, from, from));
        roll.mouseDown (mouseEvent (roll, from, from));

        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
        juce::Image laneImage (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
        {
            juce::Graphics g (image);
            roll.paintEntireComponent (g, true);   // the kept image without the lifted note, drawn once
        }

        const float stepW = roll.xOfStep (1.0f) - roll.xOfStep (0.0f);
        int frame = 0;

        for (auto _ : state)
        {
            const auto to = from.translated (stepW * (float) (frame % 24) - 12.0f * stepW, (float) (frame % 7) * 3.0f);
            ++frame;
            roll.mouseDrag (mouseEvent (roll, to, from));

            const auto area = roll.getLastRepaintArea();
            {
                juce::Graphics g (image);
                g.reduceClipRegion (area);
                roll.paintEntireComponent (g, true);
            }
            {
                juce::Graphics g (laneImage);
                g.reduceClipRegion (area.getX(), 0, area.getWidth(), lane.getHeight());
                lane.paintEntireComponent (g, true);
            }
            benchmark::DoNotOptimize (image.getPixelAt (area.getCentreX(), area.getCentreY()));
        }

        roll.mouseUp (mouseEvent (roll, from, from));
        state.counters["notes"] = (double) roll.getNotes().size();
    }

    // The first frame of a drag, which draws the roll's kept image anew without the note
    // lifted out of it, then the paint of the whole roll; the drag then returns unchanged.
    void dragStartInAFullRoll (benchmark::State& state)
    {
        FullRollFixture f;
        auto& roll = Access::roll (*f.editor, 1);
        const auto from = roll.noteBounds (roll.getNotes().size() / 2).getCentre();
        const auto to = from.translated (20.0f, -10.0f);
        roll.mouseDown (mouseEvent (roll, from, from));
        roll.mouseUp (mouseEvent (roll, from, from));
        juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);

        for (auto _ : state)
        {
            roll.mouseDown (mouseEvent (roll, from, from));
            roll.mouseDrag (mouseEvent (roll, to, from));
            {
                juce::Graphics g (image);
                roll.paintEntireComponent (g, true);
            }
            roll.mouseDrag (mouseEvent (roll, from, from));
            roll.mouseUp (mouseEvent (roll, from, from));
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
BENCHMARK (dragFrameInAFullRoll)->Unit (benchmark::kMillisecond);
BENCHMARK (dragStartInAFullRoll)->Unit (benchmark::kMillisecond);
BENCHMARK (generateAllClickAndPaint)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
