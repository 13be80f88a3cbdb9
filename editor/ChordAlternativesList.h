#pragma once

#include "generation/ChordAlternatives.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The other chords that could stand in one chord's place, as a list to pick from: a
// caption naming the chord, then the candidates under their family labels ("In key",
// "Borrowed", "Dominant", "Colour", in that order), each line with the candidate's name,
// its degree as it would read in the chord's place (chordDegreeInPlace), the notes it keeps
// in common with the chords either side and how far its voices move
// ("Bbmaj7   bVIImaj7   2 common   moves 5"). The lines flow into as many columns as the height
// it may take asks for, every family beginning under its label.
//
// The line under the mouse, or the one the Up and Down keys move to, is highlighted and
// announced (onHighlighted: to be heard); a click on a line, or Return, chooses it
// (onChosen). A press on a line not yet highlighted announces it first, so that a touch
// is heard too. Indexes are those of the alternatives as given. Message thread only.
class ChordAlternativesList final : public juce::Component
{
public:
    // `degrees` holds one degree per alternative, in their order; those missing are not shown.
    ChordAlternativesList (juce::String caption, std::vector<ChordAlternative> alternatives, std::vector<juce::String> degrees = {});
    ~ChordAlternativesList() override;

    // Takes the size that shows the caption and every line within maxWidth x maxHeight: one
    // column if they fit, else more, rows a little lower where the width runs out.
    void fitWithin (int maxWidth, int maxHeight);

    std::function<void (int index)> onHighlighted;
    std::function<void (int index)> onChosen;

    const std::vector<ChordAlternative>& getAlternatives() const noexcept { return alternatives; }
    // Alternative i's degree as the list shows it, empty where it has none.
    juce::String getDegree (int index) const;
    // The line highlighted, or -1.
    int getHighlighted() const noexcept { return highlighted; }
    // Highlights line `index` (-1: none) and announces a line newly highlighted.
    void highlight (int index);

    // Where line `index` is drawn, empty for an index out of range; where a family's label is
    // drawn (the first one, for a family split over two columns), empty for a family not shown.
    juce::Rectangle<int> lineBounds (int index) const;
    juce::Rectangle<int> familyLabelBounds (const juce::String& family) const;
    // The line at a point, or -1.
    int lineAt (juce::Point<int> position) const;
    // The text of a line as it reads: "Bbmaj7   bVIImaj7   2 common   moves 5", or without a
    // degree "Bbmaj7   2 common   moves 5".
    static juce::String lineText (const ChordAlternative& alternative, const juce::String& degree = {});
    // The families in the order they are listed.
    static const juce::StringArray& familyOrder();

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    // A family label or a line, in its column and row.
    struct Row
    {
        int line = -1;            // index into alternatives; -1 for a family label
        juce::String family;
        int column = 0, row = 0;
    };

    void layOut (int rowsPerColumn, int rowHeight);
    juce::Rectangle<int> rowBounds (const Row& row) const;
    // The lines in the order shown, top to bottom and column by column.
    std::vector<int> shownOrder() const;

    juce::String caption;
    std::vector<ChordAlternative> alternatives;
    std::vector<juce::String> degrees;
    std::vector<Row> rows;
    int columns = 1;
    int rowH = 20;
    int columnW = 200;
    int nameW = 60, degreeW = 0, commonW = 60, movesW = 60;   // the parts of a line
    int pressed = -1;                            // the line a press began on
    int highlighted = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordAlternativesList)
};
