#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <locale>
#include <thread>

// JUCE's own message-loop step on this platform; the tests play the message thread.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

// The host's side of the process: its message loop, its other threads, its locale.
namespace hosttest
{
    // Delivers every message already posted to the message thread.
    inline void pumpMessages()
    {
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
    }

    // Keeps delivering messages for a while, as a host's idle message loop does.
    inline void pumpMessagesFor (int milliseconds)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < until)
        {
            pumpMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    // Runs `work` on a thread of its own while this (message) thread keeps delivering
    // messages, as a host's message loop would: work that locks the message manager
    // or waits for the message thread can then finish.
    template <typename Work>
    void runOnBackgroundThread (Work&& work)
    {
        std::atomic<bool> finished { false };
        std::thread worker ([&] { work(); finished = true; });

        while (! finished)
        {
            pumpMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        worker.join();
        pumpMessages();
    }

    // The process's C and C++ locales; a plug-in must leave both as the host set them.
    inline juce::String currentLocale()
    {
        const char* name = std::setlocale (LC_ALL, nullptr);
        return juce::String (name != nullptr ? name : "(none)") + " / " + std::locale().name();
    }

    // How the C library writes 1.25 under the current locale.
    inline juce::String formattedDecimal()
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.2f", 1.25);
        return text;
    }
}
