// The ARRANGE strip and SONG: each gesture calls the processor, the rolls then show the
// section shown, refusals leave the song as it was and say why, SONG follows the processor.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "model/Arrangement.h"

#include <gtest/gtest.h>

namespace
{
    using Access = EditorTestAccess;
    using Strip = ArrangeStripComponent;

    // An editor at a size that shows the strip whole, its menus answered by a script.
    struct ArrangeFixture : ::testing::Test
    {
        SorvelAudioProcessor processor;
        std::unique_ptr<SorvelAudioProcessorEditor> editor;
        juce::PopupMenu lastMenu;
        int answer = 0;   // the item the next menu is answered with; 0 dismisses it

        void SetUp() override { open (1100, 900); }

        void open (int w, int h)
        {
            editor = std::make_unique<SorvelAudioProcessorEditor> (processor);
            editor->setSize (w, h);
            strip().showMenu = [this] (juce::PopupMenu menu, std::function<void (int)> chosen)
            {
                lastMenu = std::move (menu);
                chosen (answer);
            };
            pumpMessages();
        }

        Strip& strip() { return Access::arrangeStrip (*editor); }
        juce::String status() { return Access::status (*editor).getText(); }

        void press (juce::Point<int> down, juce::Point<int> up, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
        {
            const auto d = down.toFloat(), u = up.toFloat();
            strip().mouseDown (mouseEvent (strip(), d, d, mods));
            if (u != d)
                strip().mouseDrag (mouseEvent (strip(), u, d, mods));
            strip().mouseUp (mouseEvent (strip(), u, d, mods));
            pumpMessages();
        }
        void clickBlock (int i) { const auto c = strip().blockArea (i).getCentre(); press (c, c); }
        void rightClickBlock (int i, int item)
        {
            answer = item;
            const auto c = strip().blockArea (i).getCentre();
            press (c, c, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
            answer = 0;
        }
        void add (SectionKind kind)
        {
            answer = Strip::addFirst + (int) kind;
            const auto c = strip().addArea().getCentre();
            press (c, c);
            answer = 0;
        }

        std::vector<std::pair<SectionKind, int>> song() const
        {
            std::vector<std::pair<SectionKind, int>> s;
            for (const auto& section : processor.getSong())
                s.push_back ({ section.kind, section.bars });
            return s;
        }

        // The strip and the rolls show what the processor holds: its song, and its section shown.
        void expectShowsTheProcessor()
        {
            const auto sections = processor.getSong();
            ASSERT_EQ (strip().getSections().size(), sections.size());
            for (size_t i = 0; i < sections.size(); ++i)
            {
                EXPECT_EQ (strip().getSections()[i].kind, sections[i].kind) << i;
                EXPECT_EQ (strip().getSections()[i].bars, sections[i].bars) << i;
            }
            EXPECT_EQ (strip().getShown(), processor.getShownSection());
            const auto state = processor.getState();
            EXPECT_EQ (Access::roll (*editor, 0).getChords(), state.chords);
            EXPECT_EQ (Access::roll (*editor, partIndex (Part::Melody)).getNotes(), state.melody);
            EXPECT_EQ (Access::roll (*editor, partIndex (Part::Drums)).getNotes(), state.drums);
            EXPECT_EQ (state.bars, sections[(size_t) processor.getShownSection()].bars);
        }
    };
}

TEST_F (ArrangeFixture, EachGestureCallsTheProcessorAndTheRollsShowTheSectionShown)
{
    using K = SectionKind;
    click (Access::generateAll (*editor));
    const int bars = processor.getState().bars;
    ASSERT_EQ (song(), (std::vector<std::pair<K, int>> { { K::A, bars } }));
    EXPECT_EQ (strip().blockText (0), "A " + juce::String (bars));

    // + offers the seven kinds; the new section has the shown one's length and is shown.
    add (K::Intro);
    EXPECT_EQ (lastMenu.getNumItems(), 1 + numSectionKinds);   // its header, then the kinds
    EXPECT_EQ (song(), (std::vector<std::pair<K, int>> { { K::A, bars }, { K::Intro, bars } }));
    EXPECT_EQ (processor.getShownSection(), 1);
    EXPECT_EQ (status(), "Added Intro, " + juce::String (bars) + " bars");
    expectShowsTheProcessor();

    // A click on a block shows it.
    clickBlock (0);
    EXPECT_EQ (processor.getShownSection(), 0);
    expectShowsTheProcessor();

    // The right-click menu: duplicate, length, delete.
    rightClickBlock (1, Strip::duplicateItem);
    EXPECT_EQ (song().size(), 3u);
    EXPECT_EQ (song()[2].first, K::Intro);
    EXPECT_EQ (processor.getShownSection(), 2);
    EXPECT_EQ (status(), "Section 2 duplicated");
    expectShowsTheProcessor();

    rightClickBlock (2, Strip::lengthFirst + 16);
    EXPECT_EQ (song()[2].second, 16);
    expectShowsTheProcessor();

    // Dragging the first block onto the last moves it there.
    press (strip().blockArea (0).getCentre(), strip().blockArea (2).getCentre());
    EXPECT_EQ (song(), (std::vector<std::pair<K, int>> { { K::Intro, bars }, { K::Intro, 16 }, { K::A, bars } }));
    EXPECT_EQ (status(), "Section 1 moved to place 3");
    expectShowsTheProcessor();

    // Dragging a block's right edge sets its length in whole bars: here to half of it.
    const auto block = strip().blockArea (1);
    const juce::Point<int> edge { block.getRight() - 2, block.getCentreY() };
    press (edge, { block.getX() + block.getWidth() / 2, block.getCentreY() });
    EXPECT_EQ (song()[1].second, 8);
    EXPECT_EQ (status(), "Section 2 now 8 bars");
    expectShowsTheProcessor();

    rightClickBlock (2, Strip::deleteItem);
    EXPECT_EQ (song(), (std::vector<std::pair<K, int>> { { K::Intro, bars }, { K::Intro, 8 } }));
    EXPECT_EQ (status(), "Section 3 deleted");
    expectShowsTheProcessor();

    // LENGTH sets the shown section's length, and its block follows.
    Access::barsSlider (*editor).setValue (4, juce::sendNotificationSync);
    EXPECT_EQ (strip().getSections()[(size_t) processor.getShownSection()].bars,
               processor.getSong()[(size_t) processor.getShownSection()].bars);
    EXPECT_EQ (strip().getSections()[(size_t) processor.getShownSection()].bars, 4);

    // Each change but showing is one history entry: PREVIOUS takes the deletion back.
    click (Access::previous (*editor));
    EXPECT_EQ (song().size(), 3u);
    expectShowsTheProcessor();
}

TEST_F (ArrangeFixture, RefusalsLeaveTheSongAsItWasAndSayWhy)
{
    rightClickBlock (0, Strip::deleteItem);
    EXPECT_EQ (song().size(), 1u);
    EXPECT_EQ (status(), "A song keeps at least one section");

    // 256 bars in eight sections of 32: no room for another, nor for a longer one.
    ASSERT_TRUE (processor.setSectionBars (0, 32));
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE (processor.duplicateSection (0));
    editor->setSize (1100, 900);
    clickBlock (0);
    const auto full = song();

    add (SectionKind::Drop);
    EXPECT_EQ (song(), full);
    EXPECT_EQ (status(), "At most 16 sections and 256 bars");
    rightClickBlock (3, Strip::duplicateItem);
    EXPECT_EQ (song(), full);
    EXPECT_EQ (status(), "At most 16 sections and 256 bars");
    expectShowsTheProcessor();

    // Sixteen short sections: no seventeenth.
    for (int i = 7; i >= 0; --i)
        ASSERT_TRUE (processor.setSectionBars (i, 2));
    while (processor.getSong().size() < 16)
        ASSERT_TRUE (processor.duplicateSection (0));
    clickBlock (0);
    const auto sixteen = song();
    add (SectionKind::B);
    EXPECT_EQ (song(), sixteen);
    EXPECT_EQ (status(), "At most 16 sections and 256 bars");
}

// The compact strip of low windows: one button whose menu shows, adds and deletes.
TEST_F (ArrangeFixture, TheCompactStripsMenuReachesEverySection)
{
    editor->setSize (700, 500);
    ASSERT_TRUE (strip().isCompact());
    ASSERT_TRUE (processor.addSection (SectionKind::Build, 4));
    ASSERT_TRUE (processor.addSection (SectionKind::Drop, 8));
    clickBlock (0);   // anywhere on the button opens the menu; dismissed
    editor->setSize (700, 500);

    answer = Strip::showFirst + 1;
    press ({ 5, 5 }, { 5, 5 });
    EXPECT_EQ (processor.getShownSection(), 1);
    expectShowsTheProcessor();
    EXPECT_TRUE (strip().compactText().startsWith ("2/3"));

    answer = Strip::deleteItem;
    press ({ 5, 5 }, { 5, 5 });
    EXPECT_EQ (song().size(), 2u);
    EXPECT_EQ (song()[1].first, SectionKind::Drop);
    expectShowsTheProcessor();

    // What the strip and SONG write in the status line fits it whole at the smallest size.
    auto& label = Access::status (*editor);
    const auto fits = [&]
    {
        const auto font = label.getLookAndFeel().getLabelFont (label);
        EXPECT_LE (font.getStringWidthFloat (label.getText()) + (float) label.getBorderSize().getLeftAndRight(), (float) label.getWidth())
            << label.getText();
    };
    fits();
    click (Access::song (*editor));
    fits();
    click (Access::song (*editor));
    fits();
    answer = Strip::addFirst + (int) SectionKind::Breakdown;
    press ({ 5, 5 }, { 5, 5 });
    fits();
    answer = Strip::duplicateItem;
    press ({ 5, 5 }, { 5, 5 });
    fits();
    answer = Strip::lengthFirst + 32;
    press ({ 5, 5 }, { 5, 5 });
    fits();
    for (const auto* refusal : { "At most 16 sections and 256 bars", "A song keeps at least one section", "Showing Section 16: Breakdown, 32 bars" })
    {
        label.setText (refusal, juce::dontSendNotification);
        fits();
    }
}

TEST_F (ArrangeFixture, SongFollowsTheProcessorAcrossClosingAndRestoring)
{
    auto& songButton = Access::song (*editor);
    EXPECT_FALSE (songButton.getToggleState());
    EXPECT_TRUE (songButton.getTooltip().contains ("PLAY ALL"));

    click (songButton);
    EXPECT_TRUE (processor.isSong());

    editor.reset();
    open (1100, 900);
    EXPECT_TRUE (Access::song (*editor).getToggleState());

    // After a restore, the toggle and the strip show the SONG and the song the project was saved with.
    add (SectionKind::Drop);
    const auto on = save (processor);
    click (Access::song (*editor));
    rightClickBlock (1, Strip::deleteItem);
    EXPECT_FALSE (processor.isSong());
    const auto off = save (processor);
    for (const auto& [saved, expected, sections] : { std::tuple { &on, true, 2u }, { &off, false, 1u }, { &on, true, 2u } })
    {
        restore (processor, *saved);
        pumpMessages();
        EXPECT_EQ (processor.isSong(), expected);
        EXPECT_EQ (Access::song (*editor).getToggleState(), expected);
        EXPECT_EQ (strip().getSections().size(), sections);
        expectShowsTheProcessor();
    }
}

// The strip's blocks at every size: inside the strip, as wide as their share of the bars,
// their texts whole or left out.
TEST_F (ArrangeFixture, BlocksShareTheStripByTheirBarsAndTheirTextsFit)
{
    for (const auto& [kind, bars] : { std::pair { SectionKind::Intro, 8 }, { SectionKind::B, 8 }, { SectionKind::Breakdown, 4 },
                                      { SectionKind::Build, 2 }, { SectionKind::Drop, 32 } })
        ASSERT_TRUE (processor.addSection (kind, bars));
    open (1100, 900);   // a window opened on a song shows it

    for (int w = 700; w <= 1600; w += 100)
        for (const int h : { 500, 650, 899, 900, 1200 })
        {
            editor->setSize (w, h);
            const auto where = juce::String (w) + " x " + juce::String (h);
            const auto layout = computeEditorLayout (w, h, 1);
            EXPECT_EQ (strip().getBounds(), layout.arrangeStrip) << where;
            EXPECT_EQ (strip().isCompact(), layout.arrangeCompact) << where;
            if (layout.arrangeCompact)
            {
                EXPECT_TRUE (layout.headerFrame.contains (layout.arrangeStrip)) << where;
                EXPECT_LE (juce::Font (Strip::textHeight, juce::Font::bold).getStringWidthFloat (strip().compactText()),
                           (float) strip().getWidth() - 22.0f) << where;
                continue;
            }
            EXPECT_TRUE (layout.pianoRollPanel.contains (layout.arrangeStrip)) << where;
            EXPECT_LE (layout.arrangeStrip.getBottom(), layout.rollCells[0].getY()) << where;
            EXPECT_GE (layout.arrangeStrip.getHeight(), 18) << where;
            EXPECT_LE (layout.arrangeStrip.getHeight(), 24) << where;

            const auto sections = strip().getSections();
            const auto perBar = (float) strip().blockArea (5).getWidth() / 32.0f;
            for (int i = 0; i < (int) sections.size(); ++i)
            {
                const auto r = strip().blockArea (i);
                EXPECT_TRUE (strip().getLocalBounds().contains (r)) << where << ": " << i;
                EXPECT_FALSE (r.intersects (strip().addArea())) << where << ": " << i;
                if (i > 0)
                {
                    EXPECT_GT (r.getX(), strip().blockArea (i - 1).getRight() - 1) << where << ": " << i;
                }
                EXPECT_NEAR ((float) r.getWidth(), perBar * (float) sections[(size_t) i].bars, 2.0f) << where << ": " << i;
                const auto text = strip().blockText (i);
                EXPECT_LE (juce::Font (Strip::textHeight, juce::Font::bold).getStringWidthFloat (text), (float) r.getWidth() - 6.0f)
                    << where << ": " << text;
            }
            EXPECT_TRUE (strip().tooltipAt (strip().blockArea (4).getCentre()).startsWith ("Section 5: Build, 2 bars")) << where;
            EXPECT_EQ (strip().blockText (1), "Intro 8") << where;   // the wider blocks always name their kind
            EXPECT_EQ (strip().blockText (5), "Drop 32") << where;
        }
}

// Pictures of a six-section song for review, next to the test executable: the compact strip
// at the minimum size, the strip over the folded rolls, and the strip in the title band.
TEST_F (ArrangeFixture, WritesPicturesOfASixSectionSong)
{
    click (Access::generateAll (*editor));
    const int bars = processor.getState().bars;
    ASSERT_TRUE (processor.addSection (SectionKind::B, bars));
    ASSERT_TRUE (processor.addSection (SectionKind::Breakdown, 4));
    ASSERT_TRUE (processor.addSection (SectionKind::Build, 4));
    ASSERT_TRUE (processor.addSection (SectionKind::Drop, bars));
    ASSERT_TRUE (processor.showSection (0));
    ASSERT_TRUE (processor.addSection (SectionKind::Intro, 4));
    ASSERT_TRUE (processor.moveSection (1, 0));
    ASSERT_TRUE (processor.showSection (2));
    click (Access::song (*editor));
    clickBlock (2);
    ASSERT_EQ (processor.getSong().size(), 6u);

    for (const auto& [w, h, name] : { std::tuple { 700, 500, "editor-song-700x500.png" }, std::tuple { 700, 700, "editor-song-700x700.png" },
                                      std::tuple { 1600, 1200, "editor-song-1600x1200.png" } })
    {
        editor->setSize (w, h);
        const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), out)) << name;
    }
}

// With SONG on, DRAG ALL's file and SAVE's folder are the song's, as the processor writes them;
// off, the section shown's.
TEST_F (ArrangeFixture, DragAllAndSaveWriteTheSongWithSongOn)
{
    add (SectionKind::Drop);
    juce::TemporaryFile expected (".mid");
    juce::StringArray dragged;
    Access::setFileDrag (*editor, [&] (const juce::StringArray& files) { dragged = files; });

    for (const bool song : { true, false })
    {
        if (Access::song (*editor).getToggleState() != song)
            click (Access::song (*editor));
        ASSERT_EQ (processor.isSong(), song);

        auto& button = Access::dragAll (*editor);
        juce::Component& asComponent = button;   // the button's own mouseUp is not public
        const juce::Point<float> down { 30.0f, 10.0f }, moved { 50.0f, 10.0f };
        button.mouseDown (mouseEvent (button, down, down));
        button.mouseDrag (mouseEvent (button, moved, down));
        asComponent.mouseUp (mouseEvent (button, moved, down));
        ASSERT_EQ (dragged.size(), 1);
        ASSERT_TRUE (processor.writeCombinedFile (expected.getFile()));
        juce::MemoryBlock written, wanted;
        juce::File (dragged[0]).loadFileAsData (written);
        expected.getFile().loadFileAsData (wanted);
        EXPECT_EQ (written, wanted) << song;
        EXPECT_EQ (status().contains ("whole song"), song);
    }

    // SAVE with SONG on: the combined file in the saved folder is the song's.
    click (Access::song (*editor));
    const juce::TemporaryFile parent;
    ASSERT_TRUE (parent.getFile().createDirectory());
    Access::setFolderChooser (*editor, [&] (const juce::File&, std::function<void (const juce::File&)> chosen) { chosen (parent.getFile()); });
    click (Access::save (*editor));
    const auto saved = parent.getFile().findChildFiles (juce::File::findFiles, true, juce::String ("*") + combinedPartsFileName);
    ASSERT_EQ (saved.size(), 1);
    ASSERT_TRUE (processor.writeCombinedFile (expected.getFile()));
    juce::MemoryBlock written, wanted;
    saved[0].loadFileAsData (written);
    expected.getFile().loadFileAsData (wanted);
    EXPECT_EQ (written, wanted);
    parent.getFile().deleteRecursively();
}

// With SONG on, PLAY ALL plays the whole song: the rolls show the section shown, so their play
// heads run while it sounds, at its own steps, and stand aside while another one does.
TEST_F (ArrangeFixture, WithSongOnThePlayHeadsFollowTheSectionShownOnly)
{
    processor.setBars (4);
    processor.generateAll();
    ASSERT_TRUE (processor.addSection (SectionKind::B, 4));   // shown: the second, bars 4 to 8
    processor.setSong (true);
    processor.prepareToPlay (44100.0, 512);
    processor.startPlayback (TrackKind::All);

    juce::AudioBuffer<float> buffer (2, 512);
    const auto playTo = [&] (float step)
    {
        for (int block = 0; block < 10000 && processor.getPlayStep() < step; ++block)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }
        editor->timerCallback();
    };

    auto& chordsRoll = Access::roll (*editor, partIndex (Part::Chords));
    playTo (8.0f);   // within the first section
    EXPECT_LT (processor.getPlayStep(), 64.0f);
    EXPECT_EQ (chordsRoll.getPlayheadStep(), -1) << "the shown section is not sounding";

    playTo (70.0f);   // within the second
    ASSERT_GE (processor.getPlayStep(), 64.0f);
    EXPECT_EQ (chordsRoll.getPlayheadStep(), (int) processor.getPlayStep() - 64);
    processor.stopPlayback();
}
