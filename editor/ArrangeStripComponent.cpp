/*
 * Lays out, paints and handles the mouse for a row of song sections, and turns gestures and menu
 * choices into callbacks without changing the sections itself. blockArea is the one source of
 * geometry: painting, hit testing, tooltips and the resize arithmetic go through it, so what is
 * drawn and what is clicked agree. A press picks a gesture in mouseDown, mouseDrag refines it, and
 * mouseUp clears it and reports the result. Menu choices come back later as item IDs and are
 * decoded in menuChosen. The blocks change only when setSections hands in a new list, so a drag
 * shows a preview until then.
 */
#include "editor/ArrangeStripComponent.h"

#include "editor/Theme.h"

#include <cmath>

namespace
{
    constexpr int addW = 22;      // the "+" at the right end
    constexpr int blockGap = 2;
    constexpr int moveThreshold = 4;   // pixels a press travels before it drags

    juce::String blockLabel (const ArrangeStripComponent::Block& b)
    {
        return juce::String (sectionKindName (b.kind)) + " " + juce::String (b.bars);
    }

    // Measuring and drawing share this font, so a label that fittingText accepts also fits when
    // paint draws it.
    juce::Font blockFont() { return juce::Font (ArrangeStripComponent::textHeight, juce::Font::bold); }
}

ArrangeStripComponent::ArrangeStripComponent()
{
    setName ("ARRANGE");
    // The default menu opener, which a caller may replace. It returns before anything is chosen,
    // so the callbacks passed to it must cope with the strip having changed or gone by then.
    showMenu = [this] (juce::PopupMenu menu, std::function<void (int)> chosen)
    {
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), std::move (chosen));
    };
}

void ArrangeStripComponent::setSections (std::vector<Block> newBlocks, int shownIndex)
{
    blocks = std::move (newBlocks);
    // The inner jmax keeps the upper limit at 0 for an empty list, so shown is then 0 and is not a
    // valid index; code that reads blocks[shown] checks for empty first.
    shown = juce::jlimit (0, juce::jmax (0, (int) blocks.size() - 1), shownIndex);
    repaint();
}

void ArrangeStripComponent::setCompact (bool isCompact)
{
    compact = isCompact;
    repaint();
}

int ArrangeStripComponent::totalBars() const
{
    int total = 0;
    for (const auto& b : blocks)
        total += b.bars;
    return total;
}

juce::Rectangle<int> ArrangeStripComponent::blocksArea() const
{
    return getLocalBounds().withTrimmedRight (addW + blockGap);
}

juce::Rectangle<int> ArrangeStripComponent::addArea() const
{
    return getLocalBounds().removeFromRight (addW);
}

// Each block's left edge at its first bar's share of the room the gaps leave.
juce::Rectangle<int> ArrangeStripComponent::blockArea (int index) const
{
    const auto area = blocksArea();
    const int count = (int) blocks.size();
    const int total = totalBars();
    if (index < 0 || index >= count || total <= 0)
        return {};

    // Edges come from running bar totals, not from summed widths, so rounding never piles up and
    // the last block ends exactly at the area's right edge. With 8, 16 and 8 bars in 276 pixels,
    // two gaps leave 272: the blocks span 0 to 68, 70 to 206 and 208 to 276. Multiplying before
    // dividing keeps the integer division from losing the share.
    const int room = area.getWidth() - (count - 1) * blockGap;
    int before = 0;
    for (int i = 0; i < index; ++i)
        before += blocks[(size_t) i].bars;
    const int left = area.getX() + room * before / total + index * blockGap;
    const int right = area.getX() + room * (before + blocks[(size_t) index].bars) / total + index * blockGap;
    // At least one pixel wide, so a very short section in a crowded strip still has an area.
    return { left, area.getY(), juce::jmax (1, right - left), area.getHeight() };
}

// The gap after a block counts as part of that block. An x left of the strip gives 0, one past the
// end gives the last block, and an empty list gives -1, which callers must rule out before
// indexing.
int ArrangeStripComponent::indexAt (int x) const
{
    for (int i = 0; i < (int) blocks.size(); ++i)
        if (x < blockArea (i).getRight() + blockGap)
            return i;
    return (int) blocks.size() - 1;
}

juce::String ArrangeStripComponent::fittingText (int index, const juce::Font& font) const
{
    const auto& b = blocks[(size_t) index];
    // The 6 pixels are the 3 that paint leaves free on each side of the text.
    const float room = (float) blockArea (index).getWidth() - 6.0f;
    for (const auto& text : { blockLabel (b), juce::String (b.bars) })
        if (font.getStringWidthFloat (text) <= room)
            return text;
    return {};
}

juce::String ArrangeStripComponent::blockText (int index) const
{
    if (compact || index < 0 || index >= (int) blocks.size())
        return {};
    return fittingText (index, blockFont());
}

juce::String ArrangeStripComponent::compactText() const
{
    if (blocks.empty())
        return "ARRANGE";
    const auto full = juce::String (shown + 1) + "/" + juce::String ((int) blocks.size()) + " " + blockLabel (blocks[(size_t) shown]);
    const float room = (float) getWidth() - 22.0f;
    return blockFont().getStringWidthFloat (full) <= room ? full : juce::String (shown + 1) + "/" + juce::String ((int) blocks.size());
}

juce::String ArrangeStripComponent::getTooltip()
{
    // The strip is one component with many blocks, so the text depends on where the mouse is at
    // the moment of asking.
    return tooltipAt (getMouseXYRelative());
}

juce::String ArrangeStripComponent::tooltipAt (juce::Point<int> position) const
{
    if (compact)
        return "ARRANGE: the song's sections; the menu shows, adds, duplicates, deletes, moves and sets the length of one";
    if (addArea().contains (position))
        return "Add a section, as long as the one shown, right after it";
    if (blocks.empty() || ! blocksArea().contains (position))
        return {};
    const int i = indexAt (position.x);
    const auto& b = blocks[(size_t) i];
    return "Section " + juce::String (i + 1) + ": " + sectionKindName (b.kind) + ", " + juce::String (b.bars)
         + " bars. Click to show it, drag to move it, drag its right edge to change its length, right-click for more";
}

//==============================================================================
juce::PopupMenu ArrangeStripComponent::addMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Add a section");
    for (const auto kind : allSectionKinds)
        menu.addItem (addFirst + (int) kind, sectionKindName (kind));
    return menu;
}

juce::PopupMenu ArrangeStripComponent::sectionMenu (int index) const
{
    juce::PopupMenu menu;
    if (index < 0 || index >= (int) blocks.size())
        return menu;

    menu.addSectionHeader ("Section " + juce::String (index + 1) + ": " + blockLabel (blocks[(size_t) index]));
    menu.addItem (duplicateItem, "Duplicate");
    menu.addItem (deleteItem, "Delete");
    // Disabled at either end, so menuChosen cannot pass onMove a neighbour that did not exist when
    // the menu was built.
    menu.addItem (moveEarlier, "Move earlier", index > 0);
    menu.addItem (moveLater, "Move later", index + 1 < (int) blocks.size());

    juce::PopupMenu lengths;
    for (int bars = MusicalState::fewestBars; bars <= MusicalState::mostBars; ++bars)
        lengths.addItem (lengthFirst + bars, juce::String (bars) + (bars == 1 ? " bar" : " bars"), true, bars == blocks[(size_t) index].bars);
    menu.addSubMenu ("Length", lengths);
    return menu;
}

juce::PopupMenu ArrangeStripComponent::compactMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Show");
    for (int i = 0; i < (int) blocks.size(); ++i)
        menu.addItem (showFirst + i, juce::String (i + 1) + ". " + blockLabel (blocks[(size_t) i]), true, i == shown);
    menu.addSeparator();
    menu.addSubMenu ("Add", addMenu());
    // The section's own items are copied in with their IDs unchanged, so menuChosen decodes them
    // alike from either menu. With no sections this menu is empty and only "Show" and "Add"
    // remain.
    const auto shownMenu = sectionMenu (shown);
    for (juce::PopupMenu::MenuItemIterator it (shownMenu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            menu.addSectionHeader (item.text);
        else if (item.subMenu != nullptr)
            menu.addSubMenu (item.text, *item.subMenu);
        else
            menu.addItem (item.itemID, item.text, item.isEnabled, item.isTicked);
    }
    return menu;
}

void ArrangeStripComponent::menuChosen (int index, int itemId)
{
    // Calling an empty std::function throws, so a callback nobody has set is skipped.
    const auto call = [] (auto& f, auto... args) { if (f) f (args...); };

    // IDs carry their value as an offset from the start of their range: 216 sets 16 bars, 302
    // shows the third section. The showFirst range has no upper end, so it is tested last. Adding
    // and showing ignore index.
    if (itemId >= addFirst && itemId < addFirst + numSectionKinds)
        call (onAdd, (SectionKind) (itemId - addFirst));
    else if (itemId == duplicateItem)
        call (onDuplicate, index);
    else if (itemId == deleteItem)
        call (onDelete, index);
    else if (itemId == moveEarlier)
        call (onMove, index, index - 1);
    else if (itemId == moveLater)
        call (onMove, index, index + 1);
    else if (itemId >= lengthFirst && itemId < showFirst)
        call (onSetBars, index, itemId - lengthFirst);
    else if (itemId >= showFirst)
        call (onShow, itemId - showFirst);
}

//==============================================================================
void ArrangeStripComponent::paint (juce::Graphics& g)
{
    const auto font = blockFont();
    g.setFont (font);

    if (compact)
    {
        const auto r = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (Theme::withAlpha (Theme::purple, 0.35f));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (Theme::purple);
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        g.setColour (Theme::text);
        g.drawText (compactText(), getLocalBounds().reduced (6, 0).withTrimmedRight (12), juce::Justification::centredLeft, false);
        juce::Path arrow;
        const auto cx = (float) getWidth() - 10.0f, cy = (float) getHeight() * 0.5f;
        arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
        g.fillPath (arrow);
        return;
    }

    for (int i = 0; i < (int) blocks.size(); ++i)
    {
        auto r = blockArea (i);
        // Only the dragged block is previewed at its new length; the others keep their places, and
        // those after it are painted over it where they overlap. An 8-bar block 68 pixels wide
        // dragged to 12 bars is drawn 102 wide.
        if (gesture == Gesture::resize && i == pressed)
        {
            const float perBar = (float) r.getWidth() / (float) juce::jmax (1, blocks[(size_t) i].bars);
            r.setWidth (juce::roundToInt (perBar * (float) draggedBars));
        }
        const bool lit = i == shown;
        const auto rf = r.toFloat().reduced (0.5f);
        g.setColour (Theme::withAlpha (Theme::purple, lit ? 0.75f : 0.22f));
        g.fillRoundedRectangle (rf, 3.0f);
        g.setColour (lit ? Theme::text : Theme::withAlpha (Theme::purple, 0.8f));
        g.drawRoundedRectangle (rf, 3.0f, lit ? 1.5f : 1.0f);
        g.setColour (lit ? Theme::text : Theme::textMuted);
        g.drawText (gesture == Gesture::resize && i == pressed ? juce::String (draggedBars) : blockText (i),
                    r.reduced (3, 0), juce::Justification::centred, false);
    }

    if (gesture == Gesture::move && dropIndex >= 0)
    {
        const auto target = blockArea (dropIndex);
        // A block moved right lands after the target, one moved left lands before it, so the
        // marker stands on that side.
        const int x = dropIndex > pressed ? target.getRight() : target.getX() - 1;
        g.setColour (Theme::amber);
        g.fillRect (x - 1, 0, 2, getHeight());
    }

    const auto plus = addArea().toFloat().reduced (0.5f);
    g.setColour (Theme::withAlpha (Theme::green, 0.25f));
    g.fillRoundedRectangle (plus, 3.0f);
    g.setColour (Theme::green);
    g.drawRoundedRectangle (plus, 3.0f, 1.0f);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText ("+", addArea(), juce::Justification::centred, false);
}

int ArrangeStripComponent::barsForEdgeAt (int index, int x) const
{
    // The scale comes from the stored length, not the previewed one, so it stays steady during a
    // drag. At 8.5 pixels a bar, an edge 102 pixels from the block's left gives 12 bars.
    const auto r = blockArea (index);
    const float perBar = (float) r.getWidth() / (float) juce::jmax (1, blocks[(size_t) index].bars);
    const int bars = juce::roundToInt ((float) (x - r.getX()) / perBar);
    return juce::jlimit ((int) MusicalState::fewestBars, (int) MusicalState::mostBars, bars);
}

void ArrangeStripComponent::mouseMove (const juce::MouseEvent& e)
{
    bool onEdge = false;
    if (! compact && ! blocks.empty() && ! addArea().contains (e.getPosition()))
    {
        const auto r = blockArea (indexAt (e.x));
        // Reaches into the gap as well, since indexAt gives the gap to the block on its left and a
        // press there also resizes.
        onEdge = e.x >= r.getRight() - edgeGrip && e.x <= r.getRight() + blockGap;
    }
    setMouseCursor (onEdge ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void ArrangeStripComponent::mouseDown (const juce::MouseEvent& e)
{
    gesture = Gesture::none;
    pressed = -1;
    if (compact)
    {
        // The index is fixed when the menu opens, so the choice applies to that section even if
        // another is shown meanwhile. The SafePointer covers the strip being deleted while the
        // menu is up, and ID 0 means it was dismissed.
        const int about = shown;
        showMenu (compactMenu(), [safe = SafePointer (this), about] (int id) { if (safe != nullptr && id != 0) safe->menuChosen (about, id); });
        return;
    }
    if (addArea().contains (e.getPosition()))
    {
        gesture = Gesture::add;
        return;
    }
    if (blocks.empty())
        return;

    pressed = indexAt (e.x);
    if (e.mods.isPopupMenu())
    {
        const int about = pressed;
        // With no block pressed and no gesture set, the drag and release that follow a right-click
        // do nothing.
        pressed = -1;
        showMenu (sectionMenu (about), [safe = SafePointer (this), about] (int id) { if (safe != nullptr && id != 0) safe->menuChosen (about, id); });
        return;
    }
    const auto r = blockArea (pressed);
    gesture = e.x >= r.getRight() - edgeGrip ? Gesture::resize : Gesture::press;
    // Starts at the present length, so releasing without a drag is not taken for a change.
    draggedBars = blocks[(size_t) pressed].bars;
}

void ArrangeStripComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (gesture == Gesture::resize)
    {
        draggedBars = barsForEdgeAt (pressed, e.x);
        repaint();
    }
    else if (gesture == Gesture::press || gesture == Gesture::move)
    {
        // The threshold applies only until the move begins. After that, returning to the start
        // keeps it a move, and dropping the block on its own place reports nothing.
        if (gesture == Gesture::press && e.getDistanceFromDragStart() < moveThreshold)
            return;
        gesture = Gesture::move;
        dropIndex = indexAt (e.x);
        repaint();
    }
}

void ArrangeStripComponent::mouseUp (const juce::MouseEvent& e)
{
    // The gesture is copied and cleared before any callback runs, because a callback may replace
    // the sections through setSections.
    const auto ended = gesture;
    const int index = pressed;
    gesture = Gesture::none;
    pressed = -1;
    repaint();

    // The "+" acts on release and only if the mouse is still on it, so sliding off cancels the
    // press.
    if (ended == Gesture::add && addArea().contains (e.getPosition()))
        showMenu (addMenu(), [safe = SafePointer (this)] (int id) { if (safe != nullptr && id != 0) safe->menuChosen (safe->shown, id); });
    else if (ended == Gesture::press && onShow)
        onShow (index);
    else if (ended == Gesture::move && dropIndex != index && onMove)
        onMove (index, dropIndex);
    else if (ended == Gesture::resize && index >= 0 && draggedBars != blocks[(size_t) index].bars && onSetBars)
        onSetBars (index, draggedBars);
    else if (ended == Gesture::resize && onShow)
        onShow (index);   // a click on the edge that did not drag
    // Cleared last, because the move branch above still reads it.
    dropIndex = -1;
}
