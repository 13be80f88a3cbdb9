#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The header's idea code (session/IdeaCode.h): the code of the idea shown, in a small
// fixed-width face, "edited" beside it when the idea is more than its code, COPY, which puts
// the code on the system clipboard, and PASTE CODE, a field where a code typed or pasted opens
// its idea on Enter. Where the bar is too narrow for all of it, it is one CODE button whose
// call-out holds the whole bar (its text amber for an edited idea).
//
// Message thread only.
class IdeaCodeBar final : public juce::Component
{
public:
    IdeaCodeBar();

    // What the bar shows: the idea's code, and whether the idea is more than it.
    void show (const juce::String& code, bool edited);

    // A code typed or pasted into PASTE CODE, on Enter: whether its idea opened (the field is
    // then emptied; otherwise the text stays to be mended, the reason in the status line).
    std::function<bool (const juce::String& code)> onOpen;

    // A sentence for the status line ("Copied the idea code ...").
    std::function<void (const juce::String& sentence)> onSay;

    // The narrowest the whole bar is laid out at; narrower, it is the CODE button.
    static constexpr int fullMinimumWidth = 300;
    bool isCompact() const noexcept { return getWidth() < fullMinimumWidth; }

    juce::Label& codeLabel() noexcept          { return code; }
    juce::Label& editedLabel() noexcept        { return edited; }
    juce::TextButton& copyButton() noexcept    { return copy; }
    juce::TextEditor& pasteField() noexcept    { return paste; }
    juce::TextButton& compactButton() noexcept { return compact; }

    void resized() override;

private:
    void copyClicked();
    void pasteEntered();
    void openCallOut();

    juce::Label code;
    juce::Label edited;
    juce::TextButton copy { "COPY" };
    juce::TextEditor paste;
    juce::TextButton compact { "CODE" };
    juce::String shownCode;
    bool shownEdited = false;
};
