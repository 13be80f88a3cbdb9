/*
 * Lays a chord's alternatives out in labelled columns, paints them, and turns mouse and keys into
 * a highlighted or chosen index. fitWithin calls layOut, which rebuilds the rows and the widths of
 * a line's parts; painting, hit testing and the arrow keys all read those same rows, so what is
 * seen and what is clicked agree. Rows hold indexes into the alternatives as given, not screen
 * positions, so a highlight stays on its chord through a new layout. Hearing and swapping are left
 * to the owner, through onHighlighted and onChosen.
 */
#include "editor/ChordAlternativesList.h"

#include "editor/Theme.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int padding = 10;
    constexpr int captionH = 40;       // the caption and the hint under it
    constexpr int columnGap = 14;
    constexpr int partGap = 12;        // between the name, "2 common" and "moves 5"
    constexpr int lineIndent = 8;      // a line's text inside its highlight
    // Row heights in pixels that fitWithin tries, from tallest to lowest. The row fonts are
    // fractions of this height, so a name is 14 high in a 20 px row and 10.5 in a 15 px row.
    constexpr int tallestRow = 20;
    constexpr int lowestRow = 15;

    const juce::String hintText { "Hover to hear it between its neighbours; click to swap" };

    juce::Font nameFont (int rowH)    { return juce::Font ((float) rowH * 0.7f, juce::Font::bold); }
    juce::Font detailFont (int rowH)  { return juce::Font ((float) rowH * 0.62f); }
    juce::Font degreeFont (int rowH)  { return juce::Font ((float) rowH * 0.66f); }
    juce::Font labelFont (int rowH)   { return juce::Font ((float) rowH * 0.6f, juce::Font::bold); }
    juce::Font captionFont()          { return juce::Font (15.0f, juce::Font::bold); }
    juce::Font hintFont()             { return juce::Font (12.0f); }

    juce::String commonText (const ChordAlternative& a) { return juce::String (a.commonTones) + " common"; }
    juce::String movesText (const ChordAlternative& a)  { return "moves " + juce::String (a.movement); }

    int widthOf (const juce::Font& font, const juce::String& text)
    {
        // Rounded up, so a part is not given less than its text needs: 41.2 becomes 42.
        return (int) std::ceil (font.getStringWidthFloat (text));
    }

    juce::Colour familyColour (const juce::String& family)
    {
        if (family == "In key")   return Theme::cyan;
        if (family == "Borrowed") return Theme::purple;
        if (family == "Dominant") return Theme::amber;
        if (family == "Colour")   return Theme::pink;
        // A family outside the four known ones is still listed, in the muted colour.
        return Theme::textMuted;
    }
}

ChordAlternativesList::ChordAlternativesList (juce::String captionToShow, std::vector<ChordAlternative> alternativesToList,
                                              std::vector<juce::String> degreesToShow)
    : caption (std::move (captionToShow)), alternatives (std::move (alternativesToList)), degrees (std::move (degreesToShow))
{
    setWantsKeyboardFocus (true);
    setOpaque (true);
    // Gives the list rows and a size before its owner knows the room: 16384 px high allows (16384
    // - 60) / 20 = 816 rows a column. The owner calls fitWithin again with the real limits.
    fitWithin (1 << 14, 1 << 14);
}

ChordAlternativesList::~ChordAlternativesList() = default;

const juce::StringArray& ChordAlternativesList::familyOrder()
{
    static const juce::StringArray order { "In key", "Borrowed", "Dominant", "Colour" };
    return order;
}

juce::String ChordAlternativesList::lineText (const ChordAlternative& alternative, const juce::String& degree)
{
    // Shares commonText and movesText with paint, so this text and the drawn line cannot drift
    // apart.
    return alternative.name + "   " + (degree.isEmpty() ? juce::String() : degree + "   ") + commonText (alternative) + "   " + movesText (alternative);
}

juce::String ChordAlternativesList::getDegree (int index) const
{
    return index >= 0 && (size_t) index < degrees.size() ? degrees[(size_t) index] : juce::String();
}

//==============================================================================
void ChordAlternativesList::fitWithin (int maxWidth, int maxHeight)
{
    int width = 0, height = 0;

    // The first row height at which both width and height fit ends the loop. If none does, the
    // layout at the lowest height stays and the component ends up larger than the limits given.
    for (int rowHeight = tallestRow; rowHeight >= lowestRow; --rowHeight)
    {
        // Two rows at least, a label and one line, or layOut would place lines below the column's
        // end. With maxHeight 460: (460 - 40 - 20) / 20 = 20 rows.
        layOut (std::max (2, (maxHeight - captionH - 2 * padding) / rowHeight), rowHeight);

        // The height follows the fullest column rather than the rows allowed, so a short list
        // leaves no blank space below it.
        int usedRows = 0;
        for (const auto& row : rows)
            usedRows = std::max (usedRows, row.row + 1);

        // The caption and hint keep their font size at every row height, so they set a minimum
        // width that lower rows cannot reduce.
        width = std::max ({ 2 * padding + columns * columnW + (columns - 1) * columnGap,
                            2 * padding + widthOf (captionFont(), caption),
                            2 * padding + widthOf (hintFont(), hintText) });
        height = captionH + 2 * padding + usedRows * rowH;

        if (width <= maxWidth && height <= maxHeight)
            break;
    }

    setSize (width, height);
}

// Families in their order, each under its label; a family that would not fit below the
// ones before in a column begins the next, and one taller than a column goes on in the
// next under its label again.
void ChordAlternativesList::layOut (int rowsPerColumn, int rowHeight)
{
    rowH = rowHeight;
    rows.clear();

    // A copy, so that families missing from the fixed order can join at the end as they first
    // appear. Without them their alternatives would get no row and could not be picked.
    auto families = familyOrder();
    for (const auto& a : alternatives)
        families.addIfNotAlreadyThere (a.family);

    int column = 0, row = 0;
    nameW = degreeW = commonW = movesW = 0;
    int labelW = 0;

    for (const auto& family : families)
    {
        std::vector<int> lines;
        for (size_t i = 0; i < alternatives.size(); ++i)
            if (alternatives[i].family == family)
                lines.push_back ((int) i);

        if (lines.empty())
            continue;

        const auto blockRows = 1 + (int) lines.size();
        // With 10 rows a column, a family of 4 lines needs 5 rows with its label: at row 6 it
        // moves to the next column, at row 5 it stays. The min caps a family taller than a column
        // at a full one, so it too starts at a column's top.
        if (row > 0 && row + std::min (blockRows, rowsPerColumn) > rowsPerColumn)
        {
            ++column;
            row = 0;
        }

        rows.push_back ({ -1, family, column, row++ });
        labelW = std::max (labelW, widthOf (labelFont (rowH), family));

        for (const auto line : lines)
        {
            // Continues a family too tall for one column: with 10 rows, 12 lines become a label
            // and 9 lines, then the label again and 3 lines.
            if (row >= rowsPerColumn)
            {
                ++column;
                row = 0;
                rows.push_back ({ -1, family, column, row++ });
            }

            rows.push_back ({ line, family, column, row++ });

            const auto& a = alternatives[(size_t) line];
            nameW = std::max (nameW, widthOf (nameFont (rowH), a.name));
            degreeW = std::max (degreeW, widthOf (degreeFont (rowH), getDegree (line)));
            commonW = std::max (commonW, widthOf (detailFont (rowH), commonText (a)));
            movesW = std::max (movesW, widthOf (detailFont (rowH), movesText (a)));
        }
    }

    columns = column + 1;
    const auto degreePart = degreeW > 0 ? degreeW + partGap : 0;
    // Must add up the same parts and gaps that paint takes off from the left. Widths of 60, 0, 60
    // and 40 give 16 + 60 + 0 + 60 + 40 + 24 = 200; a degree of 50 would add 62 with its gap.
    columnW = std::max (2 * lineIndent + nameW + degreePart + commonW + movesW + 2 * partGap, labelW + 2 * lineIndent);
}

juce::Rectangle<int> ChordAlternativesList::rowBounds (const Row& row) const
{
    return { padding + row.column * (columnW + columnGap), captionH + padding + row.row * rowH, columnW, rowH };
}

juce::Rectangle<int> ChordAlternativesList::lineBounds (int index) const
{
    for (const auto& row : rows)
        if (row.line == index && index >= 0)
            return rowBounds (row);
    return {};
}

juce::Rectangle<int> ChordAlternativesList::familyLabelBounds (const juce::String& family) const
{
    for (const auto& row : rows)
        if (row.line < 0 && row.family == family)
            return rowBounds (row);
    return {};
}

int ChordAlternativesList::lineAt (juce::Point<int> position) const
{
    // Labels and the gaps between columns belong to no line and give -1.
    for (const auto& row : rows)
        if (row.line >= 0 && rowBounds (row).contains (position))
            return row.line;
    return -1;
}

std::vector<int> ChordAlternativesList::shownOrder() const
{
    std::vector<int> order;
    for (const auto& row : rows)
        if (row.line >= 0)
            order.push_back (row.line);
    return order;
}

//==============================================================================
void ChordAlternativesList::highlight (int index)
{
    if (index < -1 || index >= (int) alternatives.size() || index == highlighted)
        return;

    // The old line is repainted while its index is still known; after the assignment below it
    // would keep its highlight on screen.
    if (highlighted >= 0)
        repaint (lineBounds (highlighted));

    highlighted = index;

    // Clearing the highlight is not announced, so listeners only get indexes of real lines.
    if (highlighted < 0)
        return;

    repaint (lineBounds (highlighted));

    if (onHighlighted)
        onHighlighted (highlighted);
}

void ChordAlternativesList::mouseMove (const juce::MouseEvent& event)
{
    const auto line = lineAt (event.getPosition());
    // Over a label or a gap the last line stays highlighted; leaving the component clears it.
    if (line >= 0)
        highlight (line);
}

void ChordAlternativesList::mouseExit (const juce::MouseEvent&)
{
    highlight (-1);
}

void ChordAlternativesList::mouseDown (const juce::MouseEvent& event)
{
    pressed = lineAt (event.getPosition());
    if (pressed >= 0)
        highlight (pressed);
}

void ChordAlternativesList::mouseUp (const juce::MouseEvent& event)
{
    // Copied and reset before the callback, which may close the list. A click counts only if it is
    // released on the line it began on, so dragging off a line cancels it.
    const auto line = pressed;
    pressed = -1;

    if (line >= 0 && lineAt (event.getPosition()) == line && onChosen)
        onChosen (line);
}

bool ChordAlternativesList::keyPressed (const juce::KeyPress& key)
{
    const auto order = shownOrder();
    if (order.empty())
        return false;

    // The keys move through the order shown, which can differ from the index order: if alternative
    // 0 is Borrowed and 1 is In key, the order is 1, 0 and Down from 1 goes to 0.
    const auto at = std::find (order.begin(), order.end(), highlighted);
    const auto position = at == order.end() ? -1 : (int) std::distance (order.begin(), at);

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        // With nothing highlighted, position is -1 and Down takes the first line; at the last line
        // the min keeps it there.
        highlight (order[(size_t) std::min ((int) order.size() - 1, position + 1)]);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        // With nothing highlighted Up starts from the last line; at the first it stays.
        highlight (order[(size_t) std::max (0, position < 0 ? (int) order.size() - 1 : position - 1)]);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey) && highlighted >= 0)
    {
        if (onChosen)
            onChosen (highlighted);
        return true;
    }

    return false;
}

//==============================================================================
void ChordAlternativesList::paint (juce::Graphics& g)
{
    g.fillAll (Theme::panel);

    const auto width = getWidth() - 2 * padding;
    g.setColour (Theme::text);
    g.setFont (captionFont());
    // The caption covers y 8 to 28 and the hint 28 to 44, which leaves them clear of the first row
    // at captionH + padding = 50.
    g.drawText (caption, padding, padding - 2, width, 20, juce::Justification::centredLeft, false);
    g.setColour (Theme::textMuted);
    g.setFont (hintFont());
    g.drawText (hintText, padding, padding + 18, width, 16, juce::Justification::centredLeft, false);

    for (const auto& row : rows)
    {
        const auto bounds = rowBounds (row);

        if (row.line < 0)
        {
            const auto colour = familyColour (row.family);
            const auto font = labelFont (rowH);
            const auto textW = widthOf (font, row.family);
            g.setColour (colour);
            g.setFont (font);
            g.drawText (row.family, bounds.withTrimmedLeft (lineIndent / 2), juce::Justification::centredLeft, false);
            g.setColour (Theme::withAlpha (colour, 0.35f));
            const auto lineY = (float) bounds.getCentreY();
            // The rule begins 4 + text width + 6 from the left. As columnW allows the label 16 px
            // over its text, at least 6 px of rule remain.
            g.drawLine ((float) (bounds.getX() + lineIndent / 2 + textW + 6), lineY, (float) bounds.getRight(), lineY, 1.0f);
            continue;
        }

        const auto& a = alternatives[(size_t) row.line];

        if (row.line == highlighted)
        {
            g.setColour (Theme::withAlpha (Theme::cyan, 0.35f));
            g.fillRoundedRectangle (bounds.toFloat().reduced (0.0f, 1.0f), 3.0f);
        }

        // Each removeFromLeft takes the width layOut measured over all lines, so the parts line up
        // down the list. Order, fonts and gaps here must match layOut.
        auto text = bounds.withTrimmedLeft (lineIndent);
        g.setColour (Theme::text);
        g.setFont (nameFont (rowH));
        g.drawText (a.name, text.removeFromLeft (nameW), juce::Justification::centredLeft, false);
        text.removeFromLeft (partGap);

        // The degree's place is dropped if no line has one; if some do, a line without one leaves
        // it blank and the later parts stay aligned.
        if (degreeW > 0)
        {
            g.setColour (Theme::withAlpha (Theme::text, row.line == highlighted ? 1.0f : 0.85f));
            g.setFont (degreeFont (rowH));
            g.drawText (getDegree (row.line), text.removeFromLeft (degreeW), juce::Justification::centredLeft, false);
            text.removeFromLeft (partGap);
        }

        g.setColour (row.line == highlighted ? Theme::text : Theme::textMuted);
        g.setFont (detailFont (rowH));
        g.drawText (commonText (a), text.removeFromLeft (commonW), juce::Justification::centredLeft, false);
        text.removeFromLeft (partGap);
        g.drawText (movesText (a), text.removeFromLeft (movesW), juce::Justification::centredLeft, false);
    }
}
