#pragma once

#include <juce_events/juce_events.h>

// Whether the calling thread may change the session: the message thread, or any thread
// when there is no message loop at all.
inline bool isSessionThread()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}
