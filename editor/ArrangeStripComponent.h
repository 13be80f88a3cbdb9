#pragma once

#include "model/Arrangement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The ARRANGE strip above the piano rolls: the song's sections as blocks in their order,
// each as wide as its share of the song's bars, with its kind and bars written in it
// ("Intro 8"), the section shown in the rolls lit. A click on a block shows it; dragging
// it elsewhere moves it; dragging its right edge sets its length in whole bars; a
// right-click opens its menu (duplicate, delete, length). The "+" at the strip's right
// end adds a section of a kind chosen from a menu.
//
// Where the window is too low for the strip, it is compact: one button naming the
// section shown, whose menu holds all of the above.
//
// It only reports gestures; the editor calls the processor and hands the song back.
// Message thread only.
class ArrangeStripComponent final : public juce::Component,
                                    public juce::TooltipClient
{
public:
    struct Block
    {
        SectionKind kind = SectionKind::A;
        int bars = 0;
    };

    ArrangeStripComponent();

    void setSections (std::vector<Block> blocks, int shownIndex);
    const std::vector<Block>& getSections() const noexcept { return blocks; }
    int getShown() const noexcept { return shown; }

    void setCompact (bool isCompact);
    bool isCompact() const noexcept { return compact; }

    // What the gestures ask for; indices count from 0.
    std::function<void (int index)> onShow;
    std::function<void (SectionKind kind)> onAdd;
    std::function<void (int index)> onDuplicate;
    std::function<void (int index)> onDelete;
    std::function<void (int from, int to)> onMove;
    std::function<void (int index, int bars)> onSetBars;

    // Shows a menu and calls back with the chosen item's ID, 0 when dismissed; returns at
    // once. Tests put a scripted choice in its place.
    std::function<void (juce::PopupMenu menu, std::function<void (int)> chosen)> showMenu;

    // The menus' item IDs.
    enum MenuItem { addFirst = 1, duplicateItem = 100, deleteItem, moveEarlier, moveLater,
                    lengthFirst = 200, showFirst = 300 };

    juce::PopupMenu addMenu() const;
    juce::PopupMenu sectionMenu (int index) const;   // a block's right-click menu
    juce::PopupMenu compactMenu() const;
    void menuChosen (int index, int itemId);         // index: the section the menu is about

    // Geometry, in the strip's coordinates: the blocks, the "+", and the text written in a
    // block (its kind and bars, or just its bars, or nothing, whatever fits).
    juce::Rectangle<int> blockArea (int index) const;
    juce::Rectangle<int> addArea() const;
    juce::String blockText (int index) const;
    juce::String compactText() const;
    int indexAt (int x) const;   // the block under x, or the nearest at the ends

    static constexpr int edgeGrip = 5;          // pixels left of a block's right edge that drag its length
    static constexpr float textHeight = 11.0f;

    // The block under the mouse named in full with its place and bars, else how to use the strip.
    juce::String getTooltip() override;
    juce::String tooltipAt (juce::Point<int> position) const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;

private:
    enum class Gesture { none, press, move, resize, add };

    juce::Rectangle<int> blocksArea() const;
    int totalBars() const;
    int barsForEdgeAt (int index, int x) const;
    juce::String fittingText (int index, const juce::Font& font) const;

    std::vector<Block> blocks;
    int shown = 0;
    bool compact = false;

    Gesture gesture = Gesture::none;
    int pressed = -1;
    int dropIndex = -1;    // while moving: where the block would go
    int draggedBars = 0;   // while resizing: the length the block would get
};
