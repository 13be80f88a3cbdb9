/*
 * Shows one idea's code in a row and turns a click on COPY or Enter in the paste field into calls
 * on the callbacks its owner sets. show() keeps the code and the edited flag, and from these and
 * the width resized() lays out either the full row or, below fullMinimumWidth, a single button.
 * That button opens a second instance of the same class in a call-out, given the state and
 * callbacks as they stand at the click, so it does not follow later calls of show().
 */
#include "editor/IdeaCodeBar.h"

#include "editor/EditorLayout.h"
#include "editor/Theme.h"

namespace
{
    constexpr int gap = 6;
    constexpr int copyW = 46;
    constexpr int editedW = 40;
    constexpr int pasteW = 132;
    constexpr int narrowPasteW = 100;
    constexpr int roomyWidth = 420;   // from here PASTE CODE takes its full width
    constexpr int compactW = ideaCodeButtonWidth + 12;   // where the bar has the room
    constexpr int callOutW = 520;
    constexpr float codeFontHeight = 11.5f;
    constexpr int longestTyped = 400;   // far more than a code of sixteen sections

    void colourButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, Theme::button);
        button.setColour (juce::TextButton::textColourOffId, Theme::text);
    }
}

IdeaCodeBar::IdeaCodeBar()
{
    code.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), codeFontHeight, juce::Font::plain));
    code.setColour (juce::Label::textColourId, Theme::text);
    code.setMinimumHorizontalScale (1.0f);   // a code too long for its room ends in an ellipsis, never squashed
    code.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (code);

    edited.setText ("edited", juce::dontSendNotification);
    edited.setFont (juce::Font (11.0f, juce::Font::italic));
    edited.setColour (juce::Label::textColourId, Theme::amber);
    edited.setTooltip ("The idea has changed since it was generated: the code gives it as generated");
    addChildComponent (edited);

    colourButton (copy);
    copy.setTooltip ("Copy the idea code: pasting it gives the same idea, in the plug-in and in the tool");
    copy.onClick = [this] { copyClicked(); };
    addAndMakeVisible (copy);

    paste.setTextToShowWhenEmpty ("PASTE CODE", Theme::textMuted);
    paste.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), codeFontHeight, juce::Font::plain));
    paste.setInputRestrictions (longestTyped);
    paste.setColour (juce::TextEditor::backgroundColourId, Theme::button);
    paste.setColour (juce::TextEditor::textColourId, Theme::text);
    paste.setTooltip ("Type or paste an idea code and press Enter to open its idea");
    paste.onReturnKey = [this] { pasteEntered(); };
    // Escape drops what was typed and gives the keyboard back, so the next keys do not land in
    // this field.
    paste.onEscapeKey = [this] { paste.clear(); paste.giveAwayKeyboardFocus(); };
    addAndMakeVisible (paste);

    colourButton (compact);
    compact.onClick = [this] { openCallOut(); };
    // Added hidden: the bar starts with no size, and resized() decides between this button and the
    // row.
    addChildComponent (compact);
}

void IdeaCodeBar::show (const juce::String& newCode, bool isEdited)
{
    if (newCode == shownCode && isEdited == shownEdited)
        return;

    shownCode = newCode;
    shownEdited = isEdited;
    code.setText (newCode, juce::dontSendNotification);
    code.setTooltip (newCode);
    compact.setTooltip ("The idea code " + newCode + (isEdited ? " (edited)" : "") + ": COPY and PASTE CODE");
    compact.setColour (juce::TextButton::textColourOffId, isEdited ? Theme::amber : Theme::text);   // "edited", in short
    // The bar's own size has not changed, but the code's width and the place of "edited" depend on
    // the new values, so the layout is done again by hand.
    resized();
}

void IdeaCodeBar::resized()
{
    const bool isNarrow = isCompact();
    compact.setVisible (isNarrow);
    // The list's type is spelled out because the three are of different classes and none could be
    // deduced.
    for (auto* child : std::initializer_list<juce::Component*> { &code, &copy, &paste })
        child->setVisible (! isNarrow);
    edited.setVisible (! isNarrow && shownEdited);

    auto area = getLocalBounds();
    if (isNarrow)
    {
        compact.setBounds (area.removeFromRight (std::min (compactW, area.getWidth())));
        return;
    }

    // PASTE CODE at the right; the code from the left, as wide as it needs where there is room,
    // "edited" and COPY right after it.
    paste.setBounds (area.removeFromRight (getWidth() >= roomyWidth ? pasteW : narrowPasteW));
    area.removeFromRight (gap);
    const int others = copyW + gap + (shownEdited ? editedW : 0);
    // The label draws its text inside its border, so the border counts towards the width; without
    // it the code would be cut although there is room.
    const int codeNeeds = code.getFont().getStringWidth (shownCode) + code.getBorderSize().getLeftAndRight() + 2;
    // At a width of 420, 282 pixels are left after PASTE CODE and the gap; an edited idea keeps 92
    // for the others, so the code gets at most 190. The inner max keeps the upper limit from
    // falling below 0.
    code.setBounds (area.removeFromLeft (juce::jlimit (0, std::max (0, area.getWidth() - others), codeNeeds)));
    if (shownEdited)
        edited.setBounds (area.removeFromLeft (editedW));
    copy.setBounds (area.removeFromLeft (copyW));
}

void IdeaCodeBar::copyClicked()
{
    // Taken from shownCode, so the whole code is copied even where the label ends in an ellipsis.
    juce::SystemClipboard::copyTextToClipboard (shownCode);
    if (onSay)
        onSay ("Copied the idea code " + shownCode + (shownEdited ? " (it gives the idea as generated, before the edits)" : ""));
}

void IdeaCodeBar::pasteEntered()
{
    // A code copied from a text often brings spaces or a line end with it.
    const auto typed = paste.getText().trim();
    if (typed.isEmpty() || onOpen == nullptr)
        return;

    if (onOpen (typed))
    {
        paste.clear();
        // Found only when this bar sits in a call-out; elsewhere the result is null. dismiss()
        // posts a message, so the box and this bar are not deleted under the running method.
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }
}

void IdeaCodeBar::openCallOut()
{
    auto whole = std::make_unique<IdeaCodeBar>();
    // 520 is above both fullMinimumWidth and roomyWidth, so the inner bar shows the full row and
    // not another CODE button.
    whole->setSize (callOutW, getHeight());
    whole->show (shownCode, shownEdited);
    whole->onOpen = onOpen;
    whole->onSay = onSay;

    auto* top = getTopLevelComponent();
    // The box takes ownership of the new bar. As it becomes a child of the top-level component,
    // the button's area is converted to that component's coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (whole), top->getLocalArea (this, compact.getBounds()), top);
}
