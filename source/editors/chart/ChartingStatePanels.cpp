// The chart editor's Song, Section, Note and Charting tabs and the actions of their buttons.

#include "source/editors/chart/ChartingState.h"

#include "engine/addons/ui/PxUITabMenu.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/sound/PxSound.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "engine/util/PxSave.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "source/content/CoolUtil.h"
#include "source/content/Paths.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/play/Conductor.h"

#include <cmath>
#include <algorithm>
#include <set>

namespace {

// [name, value 1, value 2] triples copied into new lists, so a copy never shares the chart's.
rt::Array copyTriples(const rt::Dynamic& group) {
    // Anything that is not a list gives an empty list instead of null, so callers can put the
    // result straight into an event. The output has three slots per entry, and whatever an entry
    // holds after its second value is dropped.
    rt::Array out = rt::makeArray();
    if (!group.isArray()) return out;
    for (const rt::Dynamic& e : *group.asArray()) out->push_back(rt::makeArray({e.at(0), e.at(1), e.at(2)}));
    return out;
}

std::shared_ptr<PxUINumericStepper> stepper(double x, double y, double step, double value, double min, double max,
                                            int32_t decimals, const std::string& name = "") {
    auto s = PxUINumericStepper::make(x, y, step, value, min, max, decimals);
    // With no name given, the stepper keeps whatever name it was made with instead of having it
    // overwritten by an empty one.
    if (!name.empty()) s->name = name;
    return s;
}

std::shared_ptr<PxUICheckBox> checkBox(double x, double y, const std::string& label, int32_t width = 100,
                                       std::function<void()> callback = nullptr) {
    return PxUICheckBox::make(x, y, {}, {}, label, width, nullptr, std::move(callback));
}

// The null test comes first so that a missing chart field shows as the fallback, by default an
// empty box, rather than as the text form of null.
std::string textOr(const rt::Dynamic& v, const std::string& fallback = "") { return v.isNull() ? fallback : v.toString(); }

// Reads a flag and, on the way, makes room for it: save data that is not a record is replaced by
// an empty record, and a missing key is stored as false. Without a save object it answers false
// and stores nothing. The tabs call it while they are built, so the record that storeFlag insists
// on exists before a click can store anything.
bool saveFlag(const char* key) {
    if (!PxG::save) return false;
    if (!PxG::save->data.isRecord()) PxG::save->data = rt::Dynamic(rt::makeRecord());
    if (PxG::save->data.field(key).isNull()) PxG::save->data.setField(key, false);
    return PxG::save->data.field(key).isTruthy();
}

// Unlike saveFlag, this does not create the record: with no save object, or with data that is not
// a record, the value is silently dropped.
void storeFlag(const char* key, bool value) {
    if (PxG::save && PxG::save->data.isRecord()) PxG::save->data.setField(key, value);
}

}  // namespace

// ---- Section tab ----

void ChartingState::addSectionUI() {
    auto page = newPage("Section");
    // The widgets take their starting values from the section shown while the page is built; a
    // section without a numeric length starts at 16 steps.
    const rt::Dynamic sec = section();
    stepperLength = stepper(10, 10, 4, numberOr(sec.field("lengthInSteps"), 16), 0, 999, 0, "section_length");
    blockPressWhileTypingOnStepper.push_back(stepperLength);

    check_mustHitSection = checkBox(10, 30, "Must hit section");
    check_mustHitSection->name = "check_mustHit";
    check_mustHitSection->set_checked(sec.field("mustHitSection").isTruthy());
    check_gfSection = checkBox(130, 30, "GF section");
    check_gfSection->name = "check_gf";
    check_gfSection->set_checked(sec.field("gfSection").isTruthy());
    check_altAnim = checkBox(10, 60, "Alt Animation");
    check_altAnim->name = "check_altAnim";
    check_altAnim->set_checked(sec.field("altAnim").isTruthy());
    check_changeBPM = checkBox(10, 90, "Change BPM");
    check_changeBPM->name = "check_changeBPM";
    check_changeBPM->set_checked(sec.field("changeBPM").isTruthy());

    // The section's own tempo is shown only while its tempo change is switched on. Otherwise the
    // stepper starts from the tempo the Conductor currently has, since a bpm stored in a section
    // whose change is off has no effect on timing.
    stepperSectionBPM = stepper(10, 110, 1, check_changeBPM->checked ? numberOr(sec.field("bpm"), 0) : Conductor::bpm, 0, 999,
                                1, "section_bpm");
    blockPressWhileTypingOnStepper.push_back(stepperSectionBPM);

    auto copyButton = PxButton::make(10, 150, "Copy Section", [this] { copySection(); });
    auto pasteButton = PxButton::make(10, 180, "Paste Section", [this] { pasteSection(); });
    auto clearButton = PxButton::make(10, 210, "Clear", [this] { clearSection(); });
    auto swapButton = PxButton::make(10, 240, "Swap section", [this] { swapSection(); });
    auto offset = stepper(110, 276, 1, 1, -999, 999, 0);
    blockPressWhileTypingOnStepper.push_back(offset);
    // The stepper is a local, not a member, so the button's callback needs its own way to reach
    // it. A weak reference does that without keeping the stepper alive through the button, and a
    // click after it is gone does nothing.
    std::weak_ptr<PxUINumericStepper> offsetRef = offset;
    auto copyLast = PxButton::make(10, 270, "Copy last section", [this, offsetRef] {
        if (auto s = offsetRef.lock()) copyLastSection(static_cast<int32_t>(std::trunc(s->value)));
    });
    copyLast->setGraphicSize(80, 30);
    copyLast->updateHitbox();

    page->add(stepperLength);
    page->add(stepperSectionBPM);
    page->add(check_mustHitSection);
    page->add(check_gfSection);
    page->add(check_altAnim);
    page->add(check_changeBPM);
    page->add(copyButton);
    page->add(pasteButton);
    page->add(clearButton);
    page->add(swapButton);
    page->add(offset);
    page->add(copyLast);
    UI_box->addGroup(page);
}

// Fills notesCopied with two kinds of entry: the section's notes as they are, and the events in
// its time span as [time, -1, triples]. The lane of -1 is what pasteSection later uses to tell
// events from notes, so both methods must agree on it. Times stay absolute, and sectionToCopy
// records where they came from so that pasting can work out the shift. The note entries are still
// the chart's own lists; pasteSection builds new ones from them.
void ChartingState::copySection() {
    notesCopied = rt::makeArray();
    sectionToCopy = curSection;
    const rt::Array notes = sectionNotesOf(curSection);
    const size_t count = notes->size();
    for (size_t i = 0; i < count; ++i) notesCopied->push_back((*notes)[i]);
    const double start = sectionStartTime(), end = sectionStartTime(1);
    for (const rt::Dynamic& event : *events()) {
        // An event without a numeric time becomes NaN, which fails both comparisons and is left
        // out. The span is half open, so an event exactly on the next section's start belongs to
        // that next section and is not copied twice.
        const double t = numberOr(event.at(0), NAN);
        if (t >= start && t < end) notesCopied->push_back(rt::makeArray({t, -1, copyTriples(event.at(1))}));
    }
}

// Adds the copied entries to the shown section without removing what is there, so pasting twice
// leaves two of each. Pasting an empty or missing copy does nothing, and the copy itself stays
// unchanged for further pastes.
void ChartingState::pasteSection() {
    if (!notesCopied || notesCopied->empty()) return;
    // The distance is counted in whole sections of the shown section's length. With steps of 150
    // ms and 16 steps, pasting a copy of section 3 into section 5 moves times by 150 * 16 * 2 =
    // 4800 ms; pasting into an earlier section gives a negative shift.
    const double shift = Conductor::stepCrochet * (numberOr(section().field("lengthInSteps"), 16) * (curSection - sectionToCopy));
    const rt::Array notes = sectionNotesOf(curSection);
    const rt::Array list = events();
    const rt::Array copied = notesCopied;
    for (size_t i = 0; i < copied->size(); ++i) {
        const rt::Dynamic entry = (*copied)[i];
        if (!entry.isArray()) continue;
        const double time = numberOr(entry.at(0), 0) + shift;
        const rt::Dynamic lane = entry.at(1);
        // A negative lane marks an event made by copySection, whose triples sit in slot 2. They
        // are copied again here, so that several pastes of one event do not share a list and
        // editing one leaves the others alone.
        if (!lane.isNull() && lane.isNumber() && lane.toNumber() < 0) {
            list->push_back(rt::makeArray({time, copyTriples(entry.at(2))}));
        } else {
            // A new list is built so that the pasted note can be edited apart from its source. A
            // fifth element is carried over only when the source has one, which keeps shorter
            // entries from gaining an extra slot.
            rt::Array note = rt::makeArray({time, entry.at(1), entry.at(2), entry.at(3)});
            if (entry.asArray()->size() > 4) note->push_back(entry.at(4));
            notes->push_back(note);
        }
    }
    updateGrid();
}

// Notes belong to a section and go by replacing its list, but events live in one list for the
// whole song and have to be picked out by time.
void ChartingState::clearSection() {
    const rt::Dynamic sec = section();
    if (!sec.isNull()) sec.setField("sectionNotes", rt::makeArray());
    const double start = sectionStartTime(), end = sectionStartTime(1);
    const rt::Array list = events();
    // Walks backwards because erasing moves the later elements down by one: going forwards, the
    // element after an erased one would be skipped. The decrement inside the test lets the
    // unsigned index stop at 0 without wrapping. Events with no numeric time fail the comparison
    // and stay.
    for (size_t i = list->size(); i-- > 0;) {
        const double t = numberOr((*list)[i].at(0), NAN);
        if (t >= start && t < end) list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
    }
    updateGrid();
    updateNoteUI();
}

// Moves notes to the other side by changing the entries in place. Lanes 0 to 3 and 4 to 7 trade
// places: 1 becomes 5, and 6 becomes (6 + 4) mod 8 = 2, so swapping twice restores such lanes.
// Entries without a numeric lane are left alone.
void ChartingState::swapSection() {
    for (const rt::Dynamic& entry : *sectionNotesOf(curSection)) {
        if (!entry.isArray() || !entry.at(1).isNumber()) continue;
        const int32_t lane = rt::toInt(entry.at(1).toNumber());
        entry.setAt(1, rt::modInt(rt::addInt(lane, 4), 8));
    }
    // The drawn notes are built from the entries during updateGrid and do not follow later changes
    // to them, so an edit to the chart needs this redraw to show.
    updateGrid();
}

void ChartingState::copyLastSection(int32_t offset) {
    // With an offset of 0, source and target would be the same section and its notes would be
    // doubled in place.
    if (offset == 0) return;
    // Raising the target to at least the offset keeps the source from going below section 0: in
    // section 1 with an offset of 3, notes go from section 0 to section 3. A negative offset
    // copies from a later section, so -2 in section 5 reads section 7.
    const int32_t target = std::max(curSection, offset);
    const int32_t source = target - offset;
    // A source or target past the chart leaves the chart as it is.
    if (sectionAt(target).isNull() || sectionAt(source).isNull()) return;
    // The shift takes its sign from the offset. At 150 ms a step and 16 steps, an offset of 2
    // moves times later by 4800 ms, and -2 moves them earlier by the same amount.
    const double shift = Conductor::stepCrochet * (numberOr(sectionAt(target).field("lengthInSteps"), 16) * offset);
    const rt::Array into = sectionNotesOf(target);
    const rt::Array from = sectionNotesOf(source);
    const size_t count = from->size();
    for (size_t i = 0; i < count; ++i) {
        const rt::Dynamic entry = (*from)[i];
        if (!entry.isArray()) continue;
        into->push_back(rt::makeArray({numberOr(entry.at(0), 0) + shift, entry.at(1), entry.at(2), entry.at(3)}));
    }
    const double start = sectionStartTime(-offset), end = sectionStartTime(-offset + 1);
    const rt::Array list = events();
    // The copies are gathered first and appended after the loop, because pushing into the list
    // while iterating over it could reallocate it and leave the loop with invalid iterators. It
    // also keeps a fresh copy from being visited and copied again.
    std::vector<rt::Array> copies;
    for (const rt::Dynamic& event : *list) {
        const double t = numberOr(event.at(0), NAN);
        if (t >= start && t < end) copies.push_back(rt::makeArray({t + shift, copyTriples(event.at(1))}));
    }
    for (const auto& c : copies) list->push_back(c);
    updateGrid();
}

// ---- Note tab ----

void ChartingState::addNoteUI() {
    auto page = newPage("Note");
    // One click changes the trail by half a step, up to 32 steps. The increment and the limit are
    // worked out from the tempo at the moment the page is built.
    stepperSusLength = stepper(10, 25, Conductor::stepCrochet / 2, 0, 0, Conductor::stepCrochet * 32, 0, "note_susLength");
    stepperSusLength->set_value(0);
    blockPressWhileTypingOnStepper.push_back(stepperSusLength);

    strumTimeInputText = std::make_shared<PxUIInputText>(10, 65, 180, "0");
    page->add(strumTimeInputText);
    blockPressWhileTypingOn.push_back(strumTimeInputText);

    std::vector<std::string> display;
    int32_t k = 0;
    // Registers one type under the next number in both directions and appends it to the display
    // list, so a name's position in the menu equals its number. chooseNoteType relies on this when
    // it turns a menu id back into a name, and drawStacks prints the same number on the note.
    const auto known = [&](const std::string& name) {
        display.push_back(name);
        noteTypeMap[name] = k;
        noteTypeIntMap[k] = name;
        ++k;
    };
    for (const std::string& name : noteTypeList) known(name);
    // A name already registered is passed over, so the first place that offers it decides its
    // number. The built-in list therefore has to be registered before the folders, or old charts
    // with numbered types would be read as different ones.
    for (const std::string& folder : {Paths::mods("custom_notetypes/"), Paths::mods(Paths::currentModDirectory + "/custom_notetypes/")})
        for (const std::string& name : namesIn(folder, ".lua"))
            if (!noteTypeMap.count(name)) known(name);
    // The numbers are added after both maps are filled, so the maps keep the bare names that
    // charts store. Entry 0 stays without a prefix; a name at position 2 shows as "2. " followed
    // by the name.
    for (size_t i = 1; i < display.size(); ++i) display[i] = std::to_string(i) + ". " + display[i];

    noteTypeDropDown = std::make_shared<PxUIDropDownMenuCustom>(10, 105, PxUIDropDownMenuCustom::makeStrIdLabelArray(display, true),
                                                                [this](const std::string& id) { chooseNoteType(id); });
    blockPressWhileScrolling.push_back(noteTypeDropDown);

    page->add(std::make_shared<PxText>(10, 10, 0, "Sustain length:"));
    page->add(std::make_shared<PxText>(10, 50, 0, "Strum time (in miliseconds):"));
    page->add(std::make_shared<PxText>(10, 90, 0, "Note type:"));
    page->add(stepperSusLength);
    page->add(noteTypeDropDown);
    UI_box->addGroup(page);
}

// Remembers the chosen type even when it cannot be applied, then writes it to the selected note.
// An id that is not a number counts as 0. Events are refused because their slots hold other things
// than a note's, and entries with fewer than three elements are left as they are.
void ChartingState::chooseNoteType(const std::string& id) {
    currentType = rt::parseInt(id).value_or(0);
    if (!curSelectedNote || selectionIsEvent() || curSelectedNote->size() < 3) return;
    const auto known = noteTypeIntMap.find(currentType);
    const rt::Dynamic name = known != noteTypeIntMap.end() ? rt::Dynamic(known->second) : rt::Dynamic();
    // The temporary Dynamic refers to the same list, so this changes the chart's own entry. An
    // unknown number stores null, and lookOf tidies the type slot during the redraw that follows.
    rt::Dynamic(curSelectedNote).setAt(3, name);
    updateGrid();
}

// ---- Song tab ----

std::vector<std::string> ChartingState::characterList() {
    // The text list comes first and keeps its order; the folders then add only names not yet seen,
    // so a character present in several places gets one entry. Names ending in "-dead" are left
    // out when they come from a folder, but not when the text list itself holds them.
    std::vector<std::string> out = CoolUtil::coolTextFile(Paths::txt("characterList"));
    std::set<std::string> known(out.begin(), out.end());
    for (const std::string& folder :
         {Paths::mods("characters/"), Paths::mods(Paths::currentModDirectory + "/characters/"), std::string("assets/characters/")})
        for (const std::string& name : namesIn(folder, ".json"))
            if (!rt::str::endsWith(name, "-dead") && known.insert(name).second) out.push_back(name);
    return out;
}

std::vector<std::string> ChartingState::stageList() {
    std::vector<std::string> out;
    std::set<std::string> known;
    for (const std::string& line : CoolUtil::coolTextFile(Paths::txt("stageList")))
        if (known.insert(line).second) out.push_back(line);
    for (const std::string& folder : {Paths::mods("stages/"), Paths::mods(Paths::currentModDirectory + "/stages/"), std::string("assets/stages/")})
        for (const std::string& name : namesIn(folder, ".json"))
            if (known.insert(name).second) out.push_back(name);
    // Guarantees the menu at least one entry when neither the text list nor the folders offer a
    // stage.
    if (out.empty()) out.push_back("stage");
    return out;
}

void ChartingState::addSongUI() {
    auto page = newPage("Song");
    UI_songTitle = std::make_shared<PxUIInputText>(10, 10, 70, textOr(_song.field("song")), 8);
    blockPressWhileTypingOn.push_back(UI_songTitle);

    std::shared_ptr<PxUICheckBox> voices = checkBox(10, 25, "Has voice track");
    voices->set_checked(_song.field("needsVoices").isTruthy());
    // The callback is stored inside the check box itself, so capturing a shared pointer would make
    // the box own itself and never be freed. It is set after creation because the weak reference
    // needs an existing box.
    std::weak_ptr<PxUICheckBox> voicesRef = voices;
    voices->callback = [this, voicesRef] {
        if (auto v = voicesRef.lock()) _song.setField("needsVoices", v->checked);
    };

    // The buttons are placed from one another: Save at (110, 8) puts Reload Audio at (200, 8),
    // Reload JSON at (200, 38), Load Autosave at (200, 68) and Load Events at (200, 98). Moving
    // Save moves that whole column.
    auto save = PxButton::make(110, 8, "Save", [this] { saveLevel(); });
    auto audio = PxButton::make(save->x + 90, save->y, "Reload Audio", [this] { reloadAudio(); });
    auto reload = PxButton::make(audio->x, save->y + 30, "Reload JSON", [this] { loadJson(rt::str::toLowerCase(_song.field("song").toString())); });
    auto autosave = PxButton::make(reload->x, reload->y + 30, "Load Autosave", [this] { loadAutosave(); });
    auto loadEventsButton = PxButton::make(autosave->x, autosave->y + 30, "Load Events", [this] { loadEvents(); });
    auto saveEventsButton = PxButton::make(110, reload->y, "Save Events", [this] { saveEvents(); });
    auto clearEventsButton = PxButton::make(320, 310, "Clear events", [this] { clearEvents(); });
    auto clearNotesButton = PxButton::make(320, clearEventsButton->y + 30, "Clear notes", [this] { clearNotes(); });
    for (const auto& b : {clearEventsButton, clearNotesButton}) {
        b->set_color(static_cast<int32_t>(0xFFFF0000u));
        if (b->label) b->label->set_color(static_cast<int32_t>(0xFFFFFFFFu));
    }

    auto bpmStepper = stepper(10, 70, 1, Conductor::bpm, 1, 339, 1, "song_bpm");
    blockPressWhileTypingOnStepper.push_back(bpmStepper);
    auto speedStepper = stepper(10, bpmStepper->y + 35, 0.1, numberOr(_song.field("speed"), 1), 0.1, 10, 1, "song_speed");
    blockPressWhileTypingOnStepper.push_back(speedStepper);

    // The names are held by shared pointer because the menu callbacks use them long after this
    // method has returned.
    const auto characters = std::make_shared<std::vector<std::string>>(characterList());
    const auto stages = std::make_shared<std::vector<std::string>>(stageList());
    // Makes the callback of one menu. The id it receives is an index into the same names the menu
    // was built from; text that is not a number becomes -1 and is ignored, as is an index past the
    // end. The chart field is written before updateHeads runs, since that method reads the
    // characters back from the chart.
    const auto choose = [this](std::shared_ptr<std::vector<std::string>> names, std::string key, bool heads) {
        return [this, names, key, heads](const std::string& id) {
            const int32_t i = rt::parseInt(id).value_or(-1);
            if (i < 0 || i >= static_cast<int32_t>(names->size())) return;
            _song.setField(key, (*names)[static_cast<size_t>(i)]);
            if (heads) updateHeads();
        };
    };
    const auto list = [&](double x, double y, std::shared_ptr<std::vector<std::string>> names, const std::string& key,
                          bool heads) {
        // A name the chart holds that no file offers still shows, as the name the save will write.
        const std::string current = textOr(_song.field(key));
        if (!current.empty() && std::find(names->begin(), names->end(), current) == names->end()) {
            // The list is copied before it grows, since three menus share the character names and
            // the extra one belongs to this menu alone. Both the labels and the callback then get
            // the longer list, so with 20 names the added one has index 20 and choosing it still
            // finds it.
            names = std::make_shared<std::vector<std::string>>(*names);
            names->push_back(current);
        }
        auto menu = std::make_shared<PxUIDropDownMenuCustom>(x, y, PxUIDropDownMenuCustom::makeStrIdLabelArray(*names, true),
                                                             choose(names, key, heads));
        menu->set_selectedLabel(current);
        blockPressWhileScrolling.push_back(menu);
        return menu;
    };
    auto player1 = list(10, speedStepper->y + 45, characters, "player1", true);
    auto girlfriend = list(player1->x, player1->y + 40, characters, "gfVersion", true);
    auto player2 = list(player1->x, girlfriend->y + 40, characters, "player2", true);
    stageDropDown = list(player1->x + 140, player1->y, stages, "stage", false);

    noteSkinInputText = std::make_shared<PxUIInputText>(player2->x, player2->y + 50, 150, textOr(_song.field("arrowSkin")), 8);
    blockPressWhileTypingOn.push_back(noteSkinInputText);
    noteSplashesInputText = std::make_shared<PxUIInputText>(noteSkinInputText->x, noteSkinInputText->y + 35, 150,
                                                            textOr(_song.field("splashSkin")), 8);
    blockPressWhileTypingOn.push_back(noteSplashesInputText);
    // Takes effect on the click, not while typing. The skin names are part of the key under which
    // drawn notes are kept, so when they change, updateGrid makes new notes instead of reusing
    // ones that loaded the old picture.
    auto changeNotes = PxButton::make(noteSplashesInputText->x + 5, noteSplashesInputText->y + 20, "Change Notes", [this] {
        _song.setField("arrowSkin", noteSkinInputText->text);
        updateGrid();
    });

    page->add(UI_songTitle);
    page->add(voices);
    page->add(clearEventsButton);
    page->add(clearNotesButton);
    for (const auto& b : {save, saveEventsButton, audio, reload, autosave, loadEventsButton}) page->add(b);
    page->add(bpmStepper);
    page->add(speedStepper);
    page->add(changeNotes);
    page->add(noteSkinInputText);
    page->add(noteSplashesInputText);
    // These positions are written out while the widgets are placed from one another, so moving a
    // widget means moving its label by hand. Each sits 15 pixels above its widget: the speed
    // stepper is at y 105 and its label at 90, and the first character menu is at 150 with its
    // label at 135.
    const std::pair<const char*, std::pair<double, double>> labels[] = {
        {"Song BPM:", {10, 55}},  {"Song Speed:", {10, 90}}, {"Opponent:", {10, 215}},    {"Girlfriend:", {10, 175}},
        {"Boyfriend:", {10, 135}}, {"Stage:", {150, 135}},    {"Note Texture:", {10, 265}}, {"Note Splashes Texture:", {10, 300}}};
    for (const auto& [label, at] : labels) page->add(std::make_shared<PxText>(at.first, at.second, 0, label));
    // The menus are added after the other widgets, and the character menus from the lowest up, so
    // that an opened list is drawn over what lies beneath it.
    page->add(player2);
    page->add(girlfriend);
    page->add(player1);
    page->add(stageDropDown);
    UI_box->addGroup(page);
    if (PxG::camera) PxG::camera->follow(camPos);
}

// Works from the title typed in the box, not from the chart's song field. The title is turned into
// the form used for names on disk, so "My Song" becomes "my-song". The waveform comes last because
// it has to be drawn for the newly loaded audio.
void ChartingState::reloadAudio() {
    currentSongName = rt::str::replace(rt::str::toLowerCase(UI_songTitle->text), " ", "-");
    loadSong();
    loadAudioBuffer();
    updateWaveform();
}

void ChartingState::clearNotes() { clearSong(); }

// ---- Charting tab ----

void ChartingState::addChartingUI() {
    auto page = newPage("Charting");
    // The grid can be built before this tab exists: reloadGridLayer tests this pointer, not the
    // tick, before it asks for a waveform. The callback reads the member, which is set by the time
    // a click can run it.
    waveformEnabled = checkBox(10, 90, "Visible Waveform", 100, [this] {
        storeFlag("chart_waveform", waveformEnabled->checked);
        updateWaveform();
    });
    waveformEnabled->set_checked(saveFlag("chart_waveform"));
    waveformUseInstrumental = checkBox(waveformEnabled->x + 120, waveformEnabled->y, "Waveform for Instrumental", 100,
                                       [this] { updateWaveform(); });
    check_mute_inst = checkBox(10, 310, "Mute Instrumental (in editor)", 100, [this] {
        // The music is looked up on each click, so the box acts on whatever song is loaded then
        // and does nothing when there is none.
        if (auto m = music()) m->set_volume(check_mute_inst->checked ? 0 : 1);
    });
    check_vortex = checkBox(10, 120, "Vortex Editor (BETA)", 100, [this] {
        storeFlag("chart_vortex", check_vortex->checked);
        // The member must be updated before the reload, because reloadGridLayer reads it to decide
        // whether the three beat lines are added. The reload ends in updateGrid, so the notes are
        // drawn again as well.
        vortex = check_vortex->checked;
        reloadGridLayer();
    });
    check_vortex->set_checked(saveFlag("chart_vortex"));
    std::shared_ptr<PxUICheckBox> muteVocals;
    muteVocals = checkBox(check_mute_inst->x + 120, check_mute_inst->y, "Mute Vocals (in editor)", 100);
    // Weak for the same reason as the voice track box on the Song tab: the callback lives inside
    // the box it refers to.
    std::weak_ptr<PxUICheckBox> muteRef = muteVocals;
    muteVocals->callback = [this, muteRef] {
        if (auto box = muteRef.lock(); box && vocals) vocals->set_volume(box->checked ? 0 : 1);
    };
    playSoundBf = checkBox(check_mute_inst->x, muteVocals->y + 30, "Play Sound (Boyfriend notes)", 100,
                           [this] { storeFlag("chart_playSoundBf", playSoundBf->checked); });
    playSoundBf->set_checked(saveFlag("chart_playSoundBf"));
    playSoundDad = checkBox(check_mute_inst->x + 120, playSoundBf->y, "Play Sound (Opponent notes)", 100,
                            [this] { storeFlag("chart_playSoundDad", playSoundDad->checked); });
    playSoundDad->set_checked(saveFlag("chart_playSoundDad"));
    metronome = checkBox(10, 15, "Metronome Enabled", 100, [this] { storeFlag("chart_metronome", metronome->checked); });
    metronome->set_checked(saveFlag("chart_metronome"));
    metronomeStepper = stepper(15, 55, 5, numberOr(_song.field("bpm"), 0), 1, 1500, 1);
    metronomeOffsetStepper = stepper(metronomeStepper->x + 100, metronomeStepper->y, 25, 0, 0, 1000, 1);
    blockPressWhileTypingOnStepper.push_back(metronomeStepper);
    blockPressWhileTypingOnStepper.push_back(metronomeOffsetStepper);
    disableAutoScrolling = checkBox(metronome->x + 120, metronome->y, "Disable Autoscroll (Not Recommended)", 120,
                                    [this] { storeFlag("chart_noAutoScroll", disableAutoScrolling->checked); });
    disableAutoScrolling->set_checked(saveFlag("chart_noAutoScroll"));
    // Either track may be absent when the page is built; its stepper then starts at full volume.
    const auto m = music();
    instVolume = stepper(metronomeStepper->x, 270, 0.1, m ? m->get_volume() : 1, 0, 1, 1, "inst_volume");
    voicesVolume = stepper(instVolume->x + 100, instVolume->y, 0.1, vocals ? vocals->get_volume() : 1, 0, 1, 1, "voices_volume");
    blockPressWhileTypingOnStepper.push_back(instVolume);
    blockPressWhileTypingOnStepper.push_back(voicesVolume);

    page->add(std::make_shared<PxText>(metronomeStepper->x, metronomeStepper->y - 15, 0, "BPM:"));
    page->add(std::make_shared<PxText>(metronomeOffsetStepper->x, metronomeOffsetStepper->y - 15, 0, "Offset (ms):"));
    page->add(std::make_shared<PxText>(instVolume->x, instVolume->y - 15, 0, "Inst Volume"));
    page->add(std::make_shared<PxText>(voicesVolume->x, voicesVolume->y - 15, 0, "Voices Volume"));
    // The element type is spelled out because the widgets are pointers to different classes, and a
    // bare braced list of them would not compile. Each is converted to the common sprite pointer.
    for (const auto& w : std::initializer_list<PxSpritePtr>{metronome, disableAutoScrolling, metronomeStepper, metronomeOffsetStepper,
                                                          waveformEnabled, waveformUseInstrumental, instVolume, voicesVolume,
                                                          check_mute_inst, muteVocals, check_vortex, playSoundBf, playSoundDad})
        page->add(w);
    UI_box->addGroup(page);
}
