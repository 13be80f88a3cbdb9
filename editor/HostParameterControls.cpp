/*
 * Wraps changes to host parameters in begin and end calls on the processor. bind keeps a drag open
 * as one gesture across many values, and hands changes outside a drag to asGesture.
 */
#include "editor/HostParameterControls.h"

#include "processor/PluginProcessor.h"

#include <memory>

namespace hostParameterControls
{
    void bind (juce::Slider& slider, SorvelAudioProcessor& processor, HostParameter parameter,
               std::function<void (double value)> apply)
    {
        // Shared by the three callbacks; the slider owns them.
        auto dragging = std::make_shared<bool> (false);

        slider.onDragStart = [&processor, parameter, dragging]
        {
            *dragging = true;
            processor.beginParameterGesture (parameter);
        };

        slider.onDragEnd = [&processor, parameter, dragging]
        {
            *dragging = false;
            processor.endParameterGesture (parameter);
        };

        slider.onValueChange = [&slider, &processor, parameter, dragging, apply = std::move (apply)]
        {
            // During a drag the gesture is already open, so the value is only applied; wrapping it
            // too would nest a gesture inside the drag's.
            if (*dragging)
                apply (slider.getValue());
            else
                asGesture (processor, parameter, [&] { apply (slider.getValue()); });
        };
    }

    void asGesture (SorvelAudioProcessor& processor, HostParameter parameter, const std::function<void()>& change)
    {
        // The change runs synchronously, so what it sets falls between begin and end.
        processor.beginParameterGesture (parameter);
        change();
        processor.endParameterGesture (parameter);
    }
}
