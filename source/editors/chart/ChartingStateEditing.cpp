// The chart editor's edits: placing, removing and selecting notes and events, sustains, sections
// and moving between them. Entries are the chart's own lists and are matched by identity.

#include "source/editors/chart/ChartingState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/sound/PxSound.h"
#include "engine/text/PxText.h"
#include "runtime/Num.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/StrumNote.h"

#include <algorithm>
#include <cmath>

namespace {

// Applies edits to the chart's nested lists, then brings the grid, the panels and the audio
// position back in line with them. A drawn note leads back to its chart entry by time and lane,
// through laneOf, while an event is looked up by time alone. Adding or selecting puts the list
// that sits in the chart into curSelectedNote, so a later change made through the selection writes
// straight into the chart. Section moves set curSection before the section panel is refreshed, and
// the vocals take their time from the music after it has been moved.
bool sameNumber(const rt::Dynamic& v, double wanted) { return v.isNumber() && v.toNumber() == wanted; }

// Compares the lists themselves rather than their contents, so of two entries with equal time and
// lane only the one passed in goes. An entry that is not in the list leaves it unchanged.
void removeByIdentity(const rt::Array& list, const rt::Array& entry) {
    for (auto it = list->begin(); it != list->end(); ++it)
        if (it->isArray() && it->asArray() == entry) {
            // Erasing invalidates the iterator, so the loop has to end here.
            list->erase(it);
            return;
        }
}

}  // namespace

// A drawn note knows its direction and its side, while the chart stores one lane number whose
// halves depend on the section. Lanes 0 to 3 belong to the side that mustHitSection names and 4 to
// 7 to the other: direction 2 with mustPress false in a mustHitSection gives lane 6. An event
// keeps its -1. The flag is read from the current section, so the result holds for notes of that
// section only.
int32_t ChartingState::laneOf(const Note& note) const {
    const bool mustHit = section().field("mustHitSection").isTruthy();
    return note.noteData + (note.noteData > -1 && note.mustPress != mustHit ? 4 : 0);
}

// Each argument left out falls back to the editor's state: the time to dummyArrow's height on the
// grid, the lane to the mouse column, the type to currentType. The new entry becomes the
// selection.
void ChartingState::addNote(std::optional<double> strum, std::optional<int32_t> data, std::optional<int32_t> type) {
    // The grid's height covers gridMult sections, so dividing by gridMult gives the height of one,
    // taken as 16 steps. With a height of 1280, a gridMult of 2 and an offset of 80, the result is
    // 80 * 16 / 640 = 2 steps past the section start.
    double noteStrum = (dummyArrow->y - gridBG->y) * 16 * Conductor::stepCrochet / (gridBG->height / gridMult) +
                       sectionStartTime();
    // The first 40 pixels are the event column. Flooring matters there: x = 20 gives -0.5 and so
    // -1, where plain truncation would give lane 0. x = 130 gives 2.25 and so lane 2.
    int32_t noteData = PxG::mouse ? static_cast<int32_t>(std::floor((PxG::mouse->x - GRID_SIZE) / static_cast<double>(GRID_SIZE))) : 0;
    int32_t daType = currentType;
    if (strum) noteStrum = *strum;
    if (data) noteData = *data;
    if (type) daType = *type;
    // A zero grid height or a bad step length could make the time infinite or NaN, which would
    // then be stored in the chart.
    if (!std::isfinite(noteStrum)) noteStrum = 0;

    // An index without a known name yields null, so the entry carries no type.
    const auto typeName = [this](int32_t index) {
        const auto known = noteTypeIntMap.find(index);
        return known != noteTypeIntMap.end() ? rt::Dynamic(known->second) : rt::Dynamic();
    };
    // An event entry is a time and a list of name and value triples, two elements in total. A note
    // entry has four: time, lane, sustain and type. Other methods tell the two apart by this
    // shape.
    if (noteData < 0) {
        int32_t chosen = eventDropDown ? rt::parseInt(eventDropDown->get_selectedId()).value_or(0) : 0;
        if (chosen < 0 || chosen >= static_cast<int32_t>(eventStuff.size())) chosen = 0;
        const std::string v1 = value1InputText ? value1InputText->text : std::string();
        const std::string v2 = value2InputText ? value2InputText->text : std::string();
        const rt::Array entry = rt::makeArray({noteStrum, rt::makeArray({rt::makeArray({eventStuff[static_cast<size_t>(chosen)].first, v1, v2})})});
        events()->push_back(entry);
        curSelectedNote = entry;
        curEventSelected = 0;
        changeEventSelected(0);
    } else {
        const rt::Array notes = sectionNotesOf(curSection);
        const rt::Array entry = rt::makeArray({noteStrum, noteData, 0, typeName(daType)});
        notes->push_back(entry);
        curSelectedNote = entry;
        // With Control held, a twin goes to the same direction on the other side: lane 1 gives 5,
        // lane 6 gives 2. The selection stays on the first note.
        if (PxG::keys && PxG::keys->pressed->check(PxKey::CONTROL))
            notes->push_back(rt::makeArray({noteStrum, (noteData + 4) % 8, 0, typeName(daType)}));
    }
    if (strumTimeInputText) strumTimeInputText->set_text(rt::Dynamic((*curSelectedNote)[0]).toString());
    updateGrid();
    updateNoteUI();
}

// Removes the first entry that matches the drawn note. Times are compared without tolerance, and a
// note is searched for in the current section only.
void ChartingState::deleteNote(const Note& note) {
    if (note.noteData > -1) {
        const int32_t lane = laneOf(note);
        const rt::Array notes = sectionNotesOf(curSection);
        for (const rt::Dynamic& entry : *notes) {
            if (!entry.isArray() || !sameNumber(entry.at(0), note.strumTime) || !sameNumber(entry.at(1), lane)) continue;
            // Holds a reference of its own, so the list stays alive while its slot is erased. The
            // loop must break afterwards, because erasing invalidates the range being walked.
            const rt::Array found = entry.asArray();
            if (found == curSelectedNote) curSelectedNote = nullptr;
            removeByIdentity(notes, found);
            break;
        }
    } else {
        const rt::Array list = events();
        for (const rt::Dynamic& entry : *list) {
            if (!entry.isArray() || !sameNumber(entry.at(0), note.strumTime)) continue;
            const rt::Array found = entry.asArray();
            if (found == curSelectedNote) {
                curSelectedNote = nullptr;
                // Run after the selection is dropped, so the event index returns to 0 and the text
                // to None.
                changeEventSelected(0);
            }
            removeByIdentity(list, found);
            break;
        }
    }
    updateGrid();
}

// Skips the entry that is already selected. When two entries lie on the same spot, repeated calls
// therefore alternate between them; when there is no other match, the selection stays as it was.
void ChartingState::selectNote(const Note& note) {
    if (note.noteData > -1) {
        const int32_t lane = laneOf(note);
        for (const rt::Dynamic& entry : *sectionNotesOf(curSection)) {
            if (!entry.isArray() || entry.asArray() == curSelectedNote || entry.asArray()->size() <= 2) continue;
            if (sameNumber(entry.at(0), note.strumTime) && sameNumber(entry.at(1), lane)) {
                curSelectedNote = entry.asArray();
                break;
            }
        }
    } else {
        for (const rt::Dynamic& entry : *events()) {
            if (!entry.isArray() || entry.asArray() == curSelectedNote || !sameNumber(entry.at(0), note.strumTime)) continue;
            curSelectedNote = entry.asArray();
            const rt::Dynamic group = entry.at(1);
            // Shows the last event of the group, index 2 for three events. An empty group gives -1
            // here, which changeEventSelected sets back to 0.
            curEventSelected = group.isArray() ? static_cast<int32_t>(group.asArray()->size()) - 1 : 0;
            changeEventSelected(0);
            break;
        }
    }
    updateGrid();
    updateNoteUI();
}

// Toggles a note at the strum line: a drawn note of that direction under the receptor is deleted,
// otherwise one is added at time cs with type index style. Only lanes 0 to 7 are accepted, so this
// never places an event.
void ChartingState::doANoteThing(double cs, int32_t d, int32_t style) {
    if (d < 0 || d > 7 || !strumLineNotes) return;
    auto receptor = strumLineNotes->memberAt(d);
    if (!receptor) return;
    std::shared_ptr<Note> hit;
    // Drawn notes carry a direction from 0 to 3, so lane 6 looks for direction 2. The one-pixel
    // offset puts the test point inside the receptor's left edge and just below the line's top.
    if (receptor->overlaps(curRenderedNotes)) hit = firstShownAt(receptor->x + 1, strumLine->y + 1, d % 4);
    if (hit) deleteNote(*hit);
    else addNote(cs, d, style);
}

// The value is a change, not a new length, and the result stops at zero: 50 with -120 gives 0.
// Events have only two elements and pass through unchanged.
void ChartingState::changeNoteSustain(double value) {
    if (curSelectedNote && curSelectedNote->size() > 2 && !(*curSelectedNote)[2].isNull()) {
        const double sustain = numberOr((*curSelectedNote)[2], 0) + value;
        (*curSelectedNote)[2] = std::max(sustain, 0.0);
    }
    updateNoteUI();
    updateGrid();
}

void ChartingState::updateNoteUI() {
    if (!curSelectedNote) return;
    const rt::Dynamic sel(curSelectedNote);
    // A missing third element marks the selection as an event, since a placed note stores a
    // sustain of at least 0.
    if (!sel.at(2).isNull()) {
        if (stepperSusLength) stepperSusLength->set_value(numberOr(sel.at(2), 0));
        if (!sel.at(3).isNull()) {
            const std::string name = sel.at(3).toString();
            const auto known = noteTypeMap.find(name);
            // Selecting a typed note also makes its type the one that addNote uses next. A name
            // missing from the map is shown as it is but counts as type 0.
            currentType = known != noteTypeMap.end() ? known->second : 0;
            if (noteTypeDropDown)
                noteTypeDropDown->showLabel(known == noteTypeMap.end() ? name
                                            : currentType <= 0       ? std::string()
                                                                     : std::to_string(currentType) + ". " + name);
        }
    } else {
        // A negative index would turn into a huge one when cast to size_t, hence the lower bound.
        const rt::Dynamic shown = sel.at(1).at(static_cast<size_t>(std::max(0, curEventSelected)));
        if (eventDropDown) {
            eventDropDown->showLabel(shown.at(0).isNull() ? std::string() : shown.at(0).toString());
            const int32_t chosen = rt::parseInt(eventDropDown->get_selectedId()).value_or(0);
            if (descText && chosen > 0 && chosen < static_cast<int32_t>(eventStuff.size()))
                descText->set_text(eventStuff[static_cast<size_t>(chosen)].second);
        }
        if (value1InputText) value1InputText->set_text(shown.at(1).isNull() ? std::string() : shown.at(1).toString());
        if (value2InputText) value2InputText->set_text(shown.at(2).isNull() ? std::string() : shown.at(2).toString());
    }
    if (strumTimeInputText) strumTimeInputText->set_text(sel.at(0).toString());
}

// Appends without redrawing. The new section copies the song's bpm but leaves changeBPM off, and
// gets a notes list of its own.
void ChartingState::addSection(int32_t lengthInSteps) {
    sections()->push_back(rt::makeRecord({{"lengthInSteps", lengthInSteps},
                                          {"bpm", _song.field("bpm")},
                                          {"changeBPM", false},
                                          {"mustHitSection", true},
                                          {"gfSection", false},
                                          {"sectionNotes", rt::makeArray()},
                                          {"typeOfSection", 0},
                                          {"altAnim", false}}));
}

// An index with no section falls back to section 0, and that call moves the music even when
// updateMusic is false. Section 0 is added first if it is missing, so the recursion goes one level
// deep.
void ChartingState::changeSection(int32_t sec, bool updateMusic) {
    if (!sectionAt(sec).isNull()) {
        curSection = sec;
        updateGrid();
        if (updateMusic) {
            if (auto m = music()) {
                m->pause();
                setMusicTime(sectionStartTime());
            }
            if (vocals) {
                vocals->pause();
                vocals->set_time(musicTime());
            }
            updateCurStep();
        }
        updateGrid();
        updateSectionUI();
    } else {
        // Section 0 always exists once the editor runs; a chart emptied from outside gets one.
        if (sectionAt(0).isNull()) addSection();
        changeSection(0, true);
    }
    Conductor::songPosition = musicTime();
    updateWaveform();
}

// Pauses playback and returns to the start of the current section, or to the start of the song.
// The jump to 0 has to come before the vocals are set, because they copy the music's time.
void ChartingState::resetSection(bool songBeginning) {
    updateGrid();
    if (auto m = music()) {
        m->pause();
        setMusicTime(sectionStartTime());
    }
    if (songBeginning) {
        setMusicTime(0);
        curSection = 0;
    }
    if (vocals) {
        vocals->pause();
        vocals->set_time(musicTime());
    }
    updateCurStep();
    updateGrid();
    updateSectionUI();
    updateWaveform();
}

void ChartingState::updateSectionUI() {
    const rt::Dynamic sec = section();
    if (stepperLength) stepperLength->set_value(numberOr(sec.field("lengthInSteps"), 16));
    if (check_mustHitSection) check_mustHitSection->set_checked(sec.field("mustHitSection").isTruthy());
    if (check_gfSection) check_gfSection->set_checked(sec.field("gfSection").isTruthy());
    if (check_altAnim) check_altAnim->set_checked(sec.field("altAnim").isTruthy());
    if (check_changeBPM) check_changeBPM->set_checked(sec.field("changeBPM").isTruthy());
    if (stepperSectionBPM) stepperSectionBPM->set_value(numberOr(sec.field("bpm"), 0));
    updateHeads();
}

// Installs a new list instead of emptying the old one, so whatever still holds the old list keeps
// its entries.
void ChartingState::clearEvents() {
    _song.setField("events", rt::makeArray());
    updateGrid();
}

// Only the notes go; the events and each section's settings stay.
void ChartingState::clearSong() {
    const rt::Array list = sections();
    for (const rt::Dynamic& sec : *list)
        if (sec.isRecord()) sec.setField("sectionNotes", rt::makeArray());
    updateGrid();
}

// Returns a new outer list with one element per section, in chart order. The inner lists are the
// chart's own, not copies, so changing them changes the chart.
rt::Array ChartingState::getNotes() const {
    rt::Array out = rt::makeArray();
    for (int32_t i = 0; i < static_cast<int32_t>(sections()->size()); ++i) out->push_back(sectionNotesOf(i));
    return out;
}
