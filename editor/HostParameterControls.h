#pragma once

#include "processor/HostParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SorvelAudioProcessor;

// The window's controls of host parameters tell the processor of the user's gestures, so
// that a host recording automation records each move of a control as one. The controls
// follow the host's automation by reading the processor again (the editor's timer and
// MenuSlider's): JUCE's parameter attachments would post a message from the audio thread
// for every automated change, which locks there.
namespace hostParameterControls
{
    // A drag of `slider` (a turn of the mouse wheel, a value typed into its text box) is one
    // gesture from its start to its end; any other change of its value (the arrow keys) is a
    // gesture of its own. `apply` hands each new value to the processor.
    void bind (juce::Slider& slider, SorvelAudioProcessor& processor, HostParameter parameter,
               std::function<void (double value)> apply);

    // Runs `change` as one gesture: a pick from a menu.
    void asGesture (SorvelAudioProcessor& processor, HostParameter parameter, const std::function<void()>& change);
}
