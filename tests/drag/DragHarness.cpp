// The plug-in's window alone on the screen, for the drag-out test: the
// processor and its editor in a plain top-level window at the screen's top-left
// corner, driven from outside by a real pointer. It prints the idea as JSON and
// the screen centre of every DRAG button, then "ready", and runs until killed.

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include "IdeaJson.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;

    SorvelAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // Once the window is on the screen and the header's first choices have reached the processor.
    juce::Timer::callAfterDelay (500, [&]
    {
        std::cout << "idea " << quillfold::stateToJson (processor.getState()) << "\n";

        for (auto* child : editor->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText().startsWith ("DRAG"))
            {
                const auto centre = button->getScreenBounds().getCentre();
                std::cout << "button " << centre.x << " " << centre.y << " " << button->getButtonText() << "\n";
            }

        std::cout << "ready" << std::endl;
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
