/*
 * Edits one current musical state and keeps its history and an optional preview in step with it.
 * Commands that may replace parts hand a lambda to changeParts, which reads the preview's step,
 * runs the edit and, only when the edit reports a change, gives the preview the new length and
 * material. Section commands add a layer, changeSections, that edits a list of sections and then
 * writes the outcome back into the state. Edits that record an entry do so inside the lambda, so
 * the history holds the result before the preview is told. Plain setters write the state directly
 * and leave the existing parts alone, so the current history entry is compared with the state to
 * learn which settings those parts belong to.
 */
#include "session/IdeaSession.h"

#include "generation/ArpGenerator.h"
#include "generation/BassGenerator.h"
#include "generation/ChordGenerator.h"
#include "generation/ChordRevoicing.h"
#include "generation/DrumGenerator.h"
#include "generation/IdeaGenerator.h"
#include "generation/MelodyGenerator.h"
#include "generation/SectionGenerator.h"
#include "model/PartLength.h"
#include "model/NoteOverlaps.h"
#include "preview/PreviewPlayer.h"
#include "session/HandEdits.h"
#include "session/SavedIdeaRules.h"

IdeaSession::IdeaSession (MusicalState initialState, PreviewPlayer* previewToKeepInStep)
    : state (std::move (initialState)), preview (previewToKeepInStep)
{
    random.setSeedRandomly();
}

// The given seed fixes the sequence the random source delivers, so its draws can be repeated.
IdeaSession::IdeaSession (MusicalState initialState, juce::int64 seed, PreviewPlayer* previewToKeepInStep)
    : state (std::move (initialState)), random (seed), preview (previewToKeepInStep)
{
}

// The pointer refers to the state inside the history, so callers copy what they need at once and
// must not keep it across a change of the history.
const MusicalState* IdeaSession::entryWithTheseParts() const
{
    if (history.index() < 0)
        return nullptr;

    // In a song, the entry's version of the section shown (the entry may show another).
    const auto& entry = history[history.index()].state;
    const auto entrySections = songSections (entry);
    // The shown index belongs to the current state; the entry may hold fewer sections, so the
    // index is checked before it is used there.
    if (state.shownSection < 0 || state.shownSection >= (std::int32_t) entrySections.size())
        return nullptr;

    const auto& made = entrySections[(std::size_t) state.shownSection];
    // Parts are compared by value and settings are left out. After setKey the parts still match
    // and the entry is found; after generateMelody, which stores nothing, a melody that differs
    // gives nullptr.
    const bool sameParts = made.chords == state.chords && made.melody == state.melody && made.bass == state.bass
                        && made.arp == state.arp && made.drums == state.drums;
    return sameParts ? &entry : nullptr;
}

MusicalState IdeaSession::getStateAsWritten() const
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);

    auto written = state;
    if (const auto* entry = entryWithTheseParts())
    {
        written.key = entry->key;
        written.isMinor = entry->isMinor;
        written.mode = entry->mode;
        // The length comes from the section at the shown index, not from entry->bars. If the entry
        // shows section 0 with 8 bars and the state now shows section 1 with 4, the answer is 4.
        // The index is in range because entryWithTheseParts returned an entry.
        written.bars = songSections (*entry)[(std::size_t) state.shownSection].section.bars;
        written.style = entry->style;
    }

    return written;
}

MusicalState IdeaSession::getStateAsGenerated() const
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);

    // Starts from the written state and adds what that leaves out. The lookup on the next line
    // still compares the untouched member state, so both steps find the same entry.
    auto generated = getStateAsWritten();
    if (const auto* entry = entryWithTheseParts())
    {
        generated.melodyDensity = entry->melodyDensity;
        generated.bassDensity = entry->bassDensity;
        generated.arpDensity = entry->arpDensity;
        generated.drumsDensity = entry->drumsDensity;
        generated.voicing = entry->voicing;
    }

    return generated;
}

void IdeaSession::setKey (int key)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    state.key = MusicalState::clampKey (key);
}

// Calls the free function of the same name; without the leading :: the member would hide it. The
// generators below are called the same way for the same reason.
void IdeaSession::setMinor (bool isMinor)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    ::setMinor (state, isMinor);
}

void IdeaSession::setMode (Mode mode)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    ::setMode (state, mode);
}

void IdeaSession::setPartDensity (TrackKind part, PartDensity density)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);

    // Two lookups may come back empty: a kind that stands for no part, and a part without a
    // density setting. Either one leaves the state as it was.
    if (const auto chosen = partOf (part))
        if (auto* setting = densityFor (state, *chosen))
            *setting = density;
}

void IdeaSession::setSwing (int percent)
{
    // Swing moves the notes' times, so a playing preview continues with the new timing; the
    // parts stay, and so do the chords the keys hold.
    changeParts ([this, percent]
    {
        // The change is reported even when the percentage stays the same, so a preview that
        // follows the parts is rebuilt on every call; setFeel compares first.
        state.swing = clampSwing (percent);
        return true;
    }, false);
}

void IdeaSession::setFeel (Feel feel)
{
    // Clamping comes before the comparison below, so an amount past the limit equals its clamped
    // form: a strum of 130 sent after 100 is also 100 and counts as no change.
    feel.strum = Feel::clampAmount (feel.strum);
    feel.strumDirection = strumDirectionFrom ((std::int32_t) feel.strumDirection);
    feel.humanizeTiming = Feel::clampAmount (feel.humanizeTiming);
    feel.humanizeVelocity = Feel::clampAmount (feel.humanizeVelocity);

    // The feel moves the notes' times, as swing does.
    changeParts ([this, feel]
    {
        if (state.feel == feel)
            return false;
        state.feel = feel;
        return true;
    }, false);
}

void IdeaSession::setVoicing (ChordVoicing voicing)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    state.voicing = voicing;
}

bool IdeaSession::voiceChords()
{
    return changeParts ([this]
    {
        auto voiced = revoiceChords (state.chords, state.voicing);
        // The new voicing is built in a local and compared first, so an unchanged result draws no
        // random numbers and stores no entry.
        if (voiced == state.chords)
            return false;

        state.chords = std::move (voiced);
        if (! isLocked (state, Part::Arp))
            ::generateArp (state, random);

        history.store (state, "Voice Chords");
        return true;
    });
}

void IdeaSession::setStyle (const juce::String& style)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    state.style = SavedIdeaRules::limitedName (style);
}

// Stays outside changeParts because the parts are not touched: the preview learns the length but
// its schedule is not rebuilt.
void IdeaSession::setBars (int bars)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    state.bars = MusicalState::clampBars (bars);

    // The shown section's length is the setting: in a song it keeps the song within 256 bars.
    state.bars = juce::jmin (state.bars, mostBarsShown());

    // A looped preview takes the new length at its next pass.
    if (preview != nullptr)
        preview->setStateBars (playedBars());
}

template <typename Change>
bool IdeaSession::changeParts (Change&& change, bool newMaterial)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);

    // Where a playing preview is now, truncated to a whole step and never negative. A
    // preview that the host's transport may start is kept up to date as well.
    const bool followsParts = preview != nullptr && preview->followsParts();
    const int step = preview != nullptr ? juce::jmax (0, (int) preview->getPlayStep()) : 0;

    // A false result ends the command with the preview untouched. A change must therefore leave
    // the state as it found it whenever it returns false, or the preview would go on with material
    // that no longer matches.
    if (! change())
        return false;

    if (preview != nullptr)
    {
        // Restoring may have changed the length.
        preview->setStateBars (playedBars());

        // Continue where the preview was, with the new material, never from step 0. New
        // material ends what the keys hold either way (a rebuild does it too).
        if (followsParts)
            preview->rebuildSchedule (preview->getPlayTrack(), step, playedState(), newMaterial);
        else if (newMaterial)
            preview->dropKeys();
    }

    return true;
}

// None of these four stores a history entry; a caller that wants the result kept there calls
// storeHistory afterwards.
void IdeaSession::generateChords()  { changeParts ([this] { ::generateVoicedChords (state, random); return true; }); }
void IdeaSession::generateMelody()  { changeParts ([this] { ::generateMelody (state, random); return true; }); }
void IdeaSession::generateBass()    { changeParts ([this] { ::generateBass (state, random); return true; }); }
void IdeaSession::generateArp()     { changeParts ([this] { ::generateArp (state, random); return true; }); }

void IdeaSession::generateAll()
{
    changeParts ([this]
    {
        // The lower bound guards against a negative index. The lookup relies on songSections
        // giving at least one section, also for a state without any.
        const auto shown = songSections (state)[(std::size_t) juce::jmax (0, state.shownSection)].section;
        // A section of kind A is treated as the idea itself and drawn directly; the other kinds
        // are derived from the idea in the branch below.
        if (state.sections.empty() || shown.kind == SectionKind::A)
        {
            generateAllParts (state, random);
        }
        else
        {
            // A fresh draw of the section's kind from the idea as it stands; its locked parts stay,
            // carried to the length setting as Generate All carries them.
            if (! state.chords.empty())
                loopPartsToLength (state, chordsLength (state.chords));
            auto idea = songIdea (state);
            // generateSection is given no random source, so the new seed in this copy is what
            // makes a repeated command draw differently. The seed in state is not changed.
            idea.seed = random.nextInt64();
            auto fresh = generateSection (idea, shown, state.shownSection);
            // Takes over only unlocked parts, with one exception: chords that are locked but empty
            // are still filled, as there is nothing to keep. With only the melody locked, the
            // fresh melody is dropped and the other parts are taken.
            for (const auto part : allParts)
                if (! isLocked (state, part) || (part == Part::Chords && state.chords.empty()))
                {
                    // Chords are not a list of notes and are copied by themselves. The other
                    // branch dereferences noteListFor unchecked, so every other member of allParts
                    // needs a note list.
                    if (part == Part::Chords)
                        state.chords = fresh.chords;
                    else
                        *noteListFor (state, part) = *noteListFor (fresh, part);
                }
        }
        history.store (state, "Generate All");
        return true;
    });
}

template <typename Change>
bool IdeaSession::changeSections (const juce::String& label, Change&& change)
{
    return changeParts ([&]
    {
        // The callback edits this copy, so a refusal at any point leaves the state as it was. It
        // must leave shown as a valid index into the edited list, because that index is used below
        // unchecked.
        auto sections = songSections (state);
        auto shown = (int) juce::jlimit<std::int32_t> (0, (std::int32_t) sections.size() - 1, state.shownSection);
        // The arrangement is checked after the callback as well, so a command need not test the
        // song limits itself. duplicateSection relies on this: copying an 8-bar section in a
        // 250-bar song gives 258 bars and is refused here.
        if (! change (sections, shown) || ! arrangement::isValid (arrangementOf (sections)))
            return false;

        // The parts are loaded, and the single-section test is made, before the list is moved into
        // the state; afterwards the list can no longer be read.
        loadSectionParts (state, sections[(std::size_t) shown]);
        const bool isTheIdea = sections.size() == 1 && sections.front().section.kind == SectionKind::A;
        state.sections = isTheIdea ? std::vector<SectionParts> {} : std::move (sections);
        state.shownSection = isTheIdea ? 0 : shown;

        if (label.isNotEmpty())
            history.store (state, label);
        return true;
    });
}

bool IdeaSession::addSection (SectionKind kind, int bars)
{
    return changeSections ("Add Section", [&] (std::vector<SectionParts>& sections, int& shown)
    {
        // Checked before anything is generated. The limit itself is allowed: 240 bars plus 16
        // makes 256 and passes, 240 plus 17 does not.
        if (! arrangement::isSectionLength (bars) || (int) sections.size() >= arrangement::mostSections
            || arrangement::totalBars (arrangementOf (sections)) + bars > arrangement::mostBars)
            return false;

        const Section section { kind, (std::int32_t) bars };
        const auto place = shown + 1;
        // The state is still unedited here, since changeSections writes it only after the
        // callback, so the new section is derived from the song as it was.
        const auto generated = generateSection (songIdea (state), section, place);
        auto parts = sectionPartsOf (generated, kind);
        // Resets the locks to their default, so none from the generated state carry over to the
        // new section.
        parts.locked = {};
        sections.insert (sections.begin() + place, std::move (parts));
        shown = place;
        return true;
    });
}

bool IdeaSession::duplicateSection (int index)
{
    return changeSections ("Duplicate Section", [&] (std::vector<SectionParts>& sections, int& shown)
    {
        if (index < 0 || index >= (int) sections.size())
            return false;
        const auto copy = sections[(std::size_t) index];
        sections.insert (sections.begin() + index + 1, copy);
        shown = index + 1;
        return true;
    });
}

bool IdeaSession::deleteSection (int index)
{
    return changeSections ("Delete Section", [&] (std::vector<SectionParts>& sections, int& shown)
    {
        if (index < 0 || index >= (int) sections.size() || sections.size() <= 1)
            return false;
        sections.erase (sections.begin() + index);
        // Keeps the index on the same section, or on a neighbour if that one is gone. With three
        // sections and 2 shown, deleting 0 gives 1, the same section; deleting 2 also gives 1, the
        // new last one. Deleting 1 while 1 is shown keeps 1, which is now the following section.
        if (index < shown || shown >= (int) sections.size())
            --shown;
        return true;
    });
}

bool IdeaSession::moveSection (int from, int to)
{
    return changeSections ("Move Section", [&] (std::vector<SectionParts>& sections, int& shown)
    {
        const auto count = (int) sections.size();
        if (from < 0 || from >= count || to < 0 || to >= count || from == to)
            return false;

        auto moved = sections[(std::size_t) from];
        sections.erase (sections.begin() + from);
        // The target is the position in the finished list, so it is applied after the erase.
        // Moving 0 to 2 in A B C D leaves B C D and then gives B C A D.
        sections.insert (sections.begin() + to, std::move (moved));

        // Follows the shown section through the move. In A B C D, moving 0 to 2 with B shown takes
        // the index from 1 to 0; moving 3 to 1 with C shown gives A D B C and takes it from 2 to
        // 3.
        if (shown == from)
            shown = to;
        else if (from < shown && to >= shown)
            --shown;
        else if (from > shown && to <= shown)
            ++shown;
        return true;
    });
}

bool IdeaSession::setSectionBars (int index, int bars)
{
    return changeSections ("Section Length", [&] (std::vector<SectionParts>& sections, int&)
    {
        if (index < 0 || index >= (int) sections.size() || ! arrangement::isSectionLength (bars))
            return false;

        auto& section = sections[(std::size_t) index];
        // An equal length is refused, so it adds no history entry.
        if (section.section.bars == bars)
            return false;
        // The old length is taken out before the new one is added: in a 250-bar song, going from 8
        // to 16 bars would make 258 and is refused.
        if (arrangement::totalBars (arrangementOf (sections)) - section.section.bars + bars > arrangement::mostBars)
            return false;

        // From the length its chords were written for, which a LENGTH setting since may differ from.
        auto looped = state.withSettingsOnly();
        loadSectionParts (looped, section);
        // Must be read before looped.bars is set, because totalSteps depends on the bars. The work
        // is done in a scratch state, so resizing a section that is not shown leaves the shown
        // parts alone.
        const auto oldSteps = looped.chords.empty() ? looped.totalSteps() : chordsLength (looped.chords);
        looped.bars = bars;
        loopPartsToLength (looped, oldSteps);
        section = sectionPartsOf (looped, section.section.kind);
        return true;
    });
}

bool IdeaSession::showSection (int index)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    if (index < 0 || index >= (int) songSections (state).size())
        return false;
    // Returns before changeSections, which would rebuild a playing preview and drop held keys
    // although nothing changes.
    if (index == state.shownSection)
        return true;

    return changeSections ({}, [index] (std::vector<SectionParts>&, int& shown)
    {
        shown = index;
        return true;
    });
}

void IdeaSession::setSong (bool playWholeSong)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    if (playsSong == playWholeSong)
        return;

    // The preview goes on playing, now what SONG says.
    changeParts ([this, playWholeSong]
    {
        // Set inside the change so that the preview's step is read first, while playedBars and
        // playedState, called afterwards, already answer for the new setting.
        playsSong = playWholeSong;
        return true;
    }, false);
}

std::int32_t IdeaSession::mostBarsShown() const
{
    if (state.sections.empty())
        return MusicalState::mostBars;
    // The total includes the shown section at its current setting, so subtracting state.bars
    // leaves the others whatever that setting is. With 240 bars in the others, a request for 32
    // gives 272 - 32 = 240 and leaves 16; with 200 in the others, 56 would be left and the cap of
    // 32 applies.
    const auto others = arrangement::totalBars (arrangementOf (songSections (state))) - state.bars;
    return juce::jlimit (MusicalState::fewestBars, MusicalState::mostBars, arrangement::mostBars - others);
}

MusicalState IdeaSession::playedState() const
{
    return playsSong ? joinedSong (state) : state;
}

// Has to agree with playedState on what is played, because changeParts gives the preview the
// length from here and the material from there.
std::int32_t IdeaSession::playedBars() const
{
    return playsSong ? arrangement::totalBars (arrangementOf (songSections (state))) : state.bars;
}

// Stores no entry of its own; the lock enters the history with the next entry stored. Locks play
// no part in entryWithTheseParts, so the current entry is still recognised.
void IdeaSession::setPartLocked (TrackKind part, bool shouldLock)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);

    if (const auto chosen = partOf (part))
        setLocked (state, *chosen, shouldLock);
}

bool IdeaSession::isPartLocked (TrackKind part) const
{
    const auto chosen = partOf (part);
    return chosen.has_value() && isLocked (state, *chosen);
}

void IdeaSession::importPart (const ImportedPart& imported, const juce::String& action)
{
    changeParts ([this, &imported, &action]
    {
        state = withImportedPart (state, imported);
        // Follows the import because that replaces the whole state; a lock set earlier could be
        // lost.
        setLocked (state, imported.part, true);

        // Chords longer than the song has room for are cut to what it has.
        if (state.bars > mostBarsShown())
        {
            // Counted while bars still has the imported length. loopPartsToLength takes the old
            // length as an argument and finds the new one in the state, so reading it after the
            // cut would make both equal.
            const auto importedSteps = state.totalSteps();
            state.bars = mostBarsShown();
            loopPartsToLength (state, importedSteps);
        }
        history.store (state, action + " " + partInfo (imported.part).name);
        return true;
    });
}

void IdeaSession::generateCurrent (TrackKind kind)
{
    changeParts ([this, kind]
    {
        // The other parts follow the chords, so there must be some.
        if (state.chords.empty())
            ::generateVoicedChords (state, random);

        switch (kind)
        {
            case TrackKind::Chords: ::generateVoicedChords (state, random); break;
            case TrackKind::Melody: ::generateMelody (state, random); break;
            case TrackKind::Bass:   ::generateBass (state, random);   break;
            case TrackKind::Arp:    ::generateArp (state, random);    break;
            // Drums are drawn from style, length and density alone, without the chords, and come
            // back as a value instead of being written into the state.
            case TrackKind::Drums:  state.drums = ::generateDrums (state.style, state.bars, state.drumsDensity, random); break;
            case TrackKind::All:
            default: break;
        }

        history.store (state, "Generate Current");
        return true;
    });
}

RegeneratedSelection IdeaSession::regenerateSelection (TrackKind part, const std::vector<int>& selected)
{
    // Lives outside the lambda because changeParts passes back only a bool. It keeps its default
    // value when the kind stands for no part.
    RegeneratedSelection result;

    changeParts ([&]
    {
        const auto chosenPart = partOf (part);
        if (! chosenPart.has_value())
            return false;

        result = ::regenerateSelection (state, random, *chosenPart, selected);

        if (result.count > 0)
            history.store (state, "Regenerate Selection");

        return result.count > 0;
    });

    return result;
}

std::vector<ChordAlternative> IdeaSession::chordAlternatives (int chordIndex) const
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    return ::chordAlternatives (state, chordIndex);
}

bool IdeaSession::swapChord (int chordIndex, int alternativeIndex)
{
    return changeParts ([&]
    {
        // The list is built again from the current state, so alternativeIndex fits a list from
        // chordAlternatives only if the state has not changed since that call.
        const auto alternatives = ::chordAlternatives (state, chordIndex);
        if (alternativeIndex < 0 || alternativeIndex >= (int) alternatives.size()
            || ! ::swapChord (state, random, chordIndex, alternatives[(std::size_t) alternativeIndex]))
            return false;

        history.store (state, "Swap Chord");
        return true;
    });
}

bool IdeaSession::editNotes (Part part, const std::vector<NoteEvent>& notes, bool continuesLastEdit)
{
    return changeParts ([&]
    {
        auto* list = noteListFor (state, part);
        // Tested against the current length setting before the list is written, so refused notes
        // leave the part alone. Accepted notes are sorted by start first, and overlaps are settled
        // on the sorted list.
        if (list == nullptr || ! handEdits::notesFit (notes, state.totalSteps()))
            return false;

        *list = noteOverlaps::withoutOverlapsOfOnePitch (handEdits::inStartOrder (notes));
        storeEdit (part, continuesLastEdit);
        return true;
    });
}

bool IdeaSession::editChords (const std::vector<ChordEvent>& chords, bool continuesLastEdit)
{
    return changeParts ([&]
    {
        if (! handEdits::chordsFit (chords, state.totalSteps()))
            return false;

        // withRoots reads the old chords as well as the new ones, so state.chords may be replaced
        // only with its result.
        state.chords = handEdits::withRoots (chords, state.chords, state.key, modeOf (state));
        storeEdit (Part::Chords, continuesLastEdit);
        return true;
    });
}

void IdeaSession::storeEdit (Part part, bool continuesLastEdit)
{
    // Locked before storing so that the entry carries the lock; the caller has already written the
    // part.
    setLocked (state, part, true);
    const auto label = juce::String ("Edit ") + partInfo (part).name;

    // replaceNewest is tried only for a continued edit. When it returns false the edit is stored
    // as a new entry instead, so it is recorded either way.
    if (! (continuesLastEdit && history.replaceNewest (state, label)))
        history.store (state, label);
}

void IdeaSession::generateInitialHook()
{
    changeParts ([this]
    {
        generateAllParts (state, random);
        // Cleared between generating and storing, which leaves exactly one entry.
        history.clear();
        history.store (state, "Initial hook");
        return true;
    });
}

void IdeaSession::storeHistory (const juce::String& label)
{
    QUILLFOLD_ASSERT_OWNER_THREAD (owner);
    history.store (state, label);
}

// The idea is moved out of the parameter inside the lambda, which works because changeParts runs a
// change only once. Earlier history is kept and gains an entry.
void IdeaSession::openIdea (MusicalState idea, const juce::String& label)
{
    changeParts ([&]
    {
        state = std::move (idea);
        history.store (state, label);
        return true;
    });
}

// State and history arrive separately because the state may differ from the entry at historyIndex,
// for instance in settings changed since it was stored. Nothing is added to the history.
void IdeaSession::restoreSaved (MusicalState savedState, std::vector<HistoryEntry> savedHistory, int historyIndex)
{
    changeParts ([&]
    {
        state = std::move (savedState);
        history.replace (std::move (savedHistory), historyIndex);
        return true;
    });
}

// The history moves to the entry inside the change, after the preview's step has been read; when
// it yields none, adopt returns false and the preview is left alone.
bool IdeaSession::restoreHistory (int index)  { return changeParts ([this, index] { return adopt (history.restore (index)); }); }
bool IdeaSession::previousState()            { return changeParts ([this] { return adopt (history.previous()); }); }
bool IdeaSession::nextState()                { return changeParts ([this] { return adopt (history.next()); }); }

bool IdeaSession::adopt (const MusicalState* restored)
{
    if (restored == nullptr)
        return false;

    // Copies the entry whole, settings, sections and locks included, so later edits do not alter
    // the history. Whether the song plays is not part of the state and stays as it is.
    state = *restored;
    return true;
}
