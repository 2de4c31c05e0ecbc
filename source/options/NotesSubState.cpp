/*
 * Edits the hue, saturation and brightness shifts that ClientPrefs::arrowHSV holds for each lane
 * and shows every change at once on that lane's arrow. The constructor builds a row per stored
 * lane; after that update() works in one of two modes, picked by changingNote: moving the
 * selection, or changing the selected number. An edit passes through curValue, which keeps
 * fractions, and goes out as a whole number to the settings, the lane's ColorSwap and the text on
 * screen. Nothing here saves the settings; OptionsState does that when the page closes.
 */
#include "source/options/NotesSubState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "runtime/Containers.h"
#include "runtime/Num.h"
#include "source/content/Paths.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/options/BaseOptionsMenu.h"
#include "source/play/ColorSwap.h"
#include "source/screens/Alphabet.h"

#include <cmath>
#include <string>

RT_REGISTER_CLASS(NotesSubState)

int32_t NotesSubState::curSelected = 0;
int32_t NotesSubState::typeSelected = 0;

namespace {
using optionpage::playMenuSound;
// Indexed by lane, so the constructor's limit of four rows has to match the number of entries.
constexpr const char* kLanePrefixes[] = {"purple0", "blue0", "green0", "red0"};
// Hue runs from -180 to 180 and the other two from -100 to 100. fractionOf() divides hue by 360, a
// full turn, so hue 90 becomes 0.25 while saturation 50 becomes 0.5.
int32_t limitOf(int32_t type) { return type == 0 ? 180 : 100; }
double fractionOf(int32_t type, int32_t value) { return value / (type == 0 ? 360.0 : 100.0); }
// Half values go up.
int32_t roundHalfUp(double v) { return rt::toInt(std::floor(v + 0.5)); }
}  // namespace

// Falls back to 0 when the settings, the lane, the column or a numeric value is missing, so
// callers need no checks of their own.
int32_t NotesSubState::storedValue(int32_t lane, int32_t type) {
    if (!ClientPrefs::arrowHSV || lane < 0 || static_cast<std::size_t>(lane) >= ClientPrefs::arrowHSV->size()) return 0;
    const rt::Dynamic row = ClientPrefs::arrowHSV->at(static_cast<std::size_t>(lane));
    if (!row.isArray() || row.asArray()->size() <= static_cast<std::size_t>(type)) return 0;
    const rt::Dynamic v = row.asArray()->at(static_cast<std::size_t>(type));
    return v.isNumber() ? rt::toInt(v.toNumber()) : 0;
}

// Changes only a cell that already exists; a short row is not extended. A negative lane turns into
// a huge size_t and fails the same bounds check.
void NotesSubState::store(int32_t lane, int32_t type, int32_t value) {
    if (!ClientPrefs::arrowHSV || static_cast<std::size_t>(lane) >= ClientPrefs::arrowHSV->size()) return;
    const rt::Dynamic row = ClientPrefs::arrowHSV->at(static_cast<std::size_t>(lane));
    if (row.isArray() && row.asArray()->size() > static_cast<std::size_t>(type))
        row.asArray()->at(static_cast<std::size_t>(type)) = rt::Dynamic(value);
}

int32_t NotesSubState::rows() const { return static_cast<int32_t>(grpNotes->length); }

NotesSubState::NotesSubState() {
    add(BaseOptionsMenu::makeBackground("menuDesat"));

    blackBG = std::make_shared<PxSprite>(posX - 25, 0);
    blackBG->makeGraphic(870, 200, static_cast<int32_t>(0xFF000000u));
    blackBG->set_alpha(0.4);
    add(blackBG);

    grpNotes = std::make_shared<PxTypedGroup<PxSprite>>();
    add(grpNotes);
    grpNumbers = std::make_shared<PxTypedGroup<Alphabet>>();
    add(grpNumbers);

    const int32_t lanes = ClientPrefs::arrowHSV ? static_cast<int32_t>(ClientPrefs::arrowHSV->size()) : 0;
    // Without stored lanes the loop adds nothing and rows() stays 0, which changeSelection()
    // checks for.
    for (int32_t i = 0; i < lanes && i < 4; ++i) {
        // Rows start at y 35, 200, 365 and 530, with the numbers 60 pixels below the top of their
        // row.
        const double yPos = 165.0 * i + 35;
        // The three numbers of a lane are added one after another, which makes the index of a cell
        // lane * 3 + type. showNumber(), dimNumbers() and update() rely on this order.
        for (int32_t j = 0; j < 3; ++j) {
            auto number = std::make_shared<Alphabet>(0, yPos + 60, std::to_string(storedValue(i, j)), true, false);
            // With posX at 230 the columns lie at x 480, 705 and 930.
            number->set_x(posX + 225.0 * j + 250);
            grpNumbers->add(number);
        }
        auto note = std::make_shared<PxSprite>(posX, yPos);
        note->set_frames(Paths::getSparrowAtlas("NOTE_assets"));
        note->animation->addByPrefix("idle", kLanePrefixes[i]);
        note->animation->play("idle");
        note->set_antialiasing(ClientPrefs::globalAntialiasing);
        grpNotes->add(note);

        // Each arrow gets its own swap, so shifting one lane leaves the others alone. The swap's
        // place in shaderArray is the lane number that applyShift() uses.
        auto swap = std::make_shared<ColorSwap>();
        note->shader = swap->shader;
        swap->set_hue(fractionOf(0, storedValue(i, 0)));
        swap->set_saturation(fractionOf(1, storedValue(i, 1)));
        swap->set_brightness(fractionOf(2, storedValue(i, 2)));
        shaderArray.push_back(swap);
    }

    hsbText = std::make_shared<Alphabet>(0, 0, "Hue    Saturation  Brightness", false, false, 0.05, 0.65);
    hsbText->set_x(posX + 240);
    add(hsbText);

    // Has to come last, because it moves the strip and the heading and dims the arrows and numbers
    // made above.
    changeSelection(0);
}

void NotesSubState::applyShift(int32_t lane, int32_t type, int32_t value) {
    if (static_cast<std::size_t>(lane) >= shaderArray.size()) return;
    ColorSwap& swap = *shaderArray[static_cast<std::size_t>(lane)];
    const double f = fractionOf(type, value);
    if (type == 0) swap.set_hue(f);
    else if (type == 1) swap.set_saturation(f);
    else swap.set_brightness(f);
}

void NotesSubState::showNumber(int32_t lane, int32_t type, int32_t value) {
    // Brightness (2) of lane 2, for example, is cell 8.
    const std::size_t at = static_cast<std::size_t>(lane * 3 + type);
    if (at >= grpNumbers->members->size()) return;
    Alphabet& text = *grpNumbers->memberAt(static_cast<int32_t>(at));
    text.changeText(std::to_string(value));
    // 20 pixels a letter beyond the first centres the number on its x; a minus sign 10 more.
    double shift = (static_cast<double>(text.lettersArray.size()) * 40 - 40) / 2;
    if (value < 0) shift += 10;
    // Set after changeText(), since the shift depends on the new letter count: three letters give
    // (120 - 40) / 2 = 40, or 50 when the value is negative.
    text.offset->set(shift, text.offset->y);
}

void NotesSubState::dimNumbers() {
    const int32_t selectedCell = curSelected * 3 + typeSelected;
    for (int32_t i = 0; i < grpNumbers->length; ++i)
        grpNumbers->memberAt(i)->set_alpha(i == selectedCell ? 1 : 0.6);
}

// A change of 0 redraws the current row. The constructor uses that for the first layout, and
// update() uses it to bring back what edit mode had hidden.
void NotesSubState::changeSelection(int32_t change) {
    const int32_t n = rows();
    if (n == 0) return;
    curSelected += change;
    // With four rows, going up from row 0 gives -1 and lands on 3; going down from 3 gives 4 and
    // lands on 0.
    if (curSelected < 0) curSelected = n - 1;
    if (curSelected >= n) curSelected = 0;
    // curValue must be loaded before updateValue(0), which writes curValue into the selected cell;
    // otherwise the previous cell's value would overwrite this one.
    curValue = storedValue(curSelected, typeSelected);
    updateValue(0);
    dimNumbers();
    for (int32_t i = 0; i < n; ++i) {
        auto note = grpNotes->memberAt(i);
        note->set_alpha(0.6);
        note->scale->set(0.75, 0.75);
        if (i == curSelected) {
            note->set_alpha(1);
            note->scale->set(1, 1);
            hsbText->set_y(note->y - 70);
            blackBG->set_y(note->y - 20);
        }
    }
    playMenuSound("scrollMenu");
}

// Moves between the three columns, wrapping at both ends, and reloads curValue before
// updateValue(0) for the same reason as changeSelection().
void NotesSubState::changeType(int32_t change) {
    typeSelected += change;
    if (typeSelected < 0) typeSelected = 2;
    if (typeSelected > 2) typeSelected = 0;
    curValue = storedValue(curSelected, typeSelected);
    updateValue(0);
    dimNumbers();
}

// The fraction stays in curValue between calls, so a held key climbs evenly at any frame rate. Two
// hue steps of 1.5 from 10 give 11.5, stored as 12, and then 13.
void NotesSubState::updateValue(double change) {
    curValue += change;
    const double limit = limitOf(typeSelected);
    // The limit is tested on the rounded value: 180.4 rounds to 180 and is kept, while 180.5
    // rounds to 181 and is pulled back to 180.
    const int32_t rounded = roundHalfUp(curValue);
    if (rounded < -limit) curValue = -limit;
    else if (rounded > limit) curValue = limit;
    const int32_t v = roundHalfUp(curValue);
    store(curSelected, typeSelected, v);
    applyShift(curSelected, typeSelected, v);
    showNumber(curSelected, typeSelected, v);
}

// Takes the cell as arguments so that update() can clear all three columns of a row without moving
// the selection. curValue is zeroed too, so the next step counts from 0.
void NotesSubState::resetValue(int32_t selected, int32_t type) {
    curValue = 0;
    store(selected, type, 0);
    applyShift(selected, type, 0);
    showNumber(selected, type, 0);
}

void NotesSubState::update(double elapsed) {
    const auto c = get_controls();
    if (!c) {
        MusicBeatSubstate::update(elapsed);
        return;
    }
    if (changingNote) {
        // For the first half second each press moves the value by exactly 1; holding longer
        // switches to the steady climb below.
        if (holdTime < 0.5) {
            if (c->get_UI_LEFT_P()) {
                updateValue(-1);
                playMenuSound("scrollMenu");
            } else if (c->get_UI_RIGHT_P()) {
                updateValue(1);
                playMenuSound("scrollMenu");
            } else if (c->get_RESET()) {
                resetValue(curSelected, typeSelected);
                playMenuSound("scrollMenu");
            }
            // Letting go clears the timer, so separate short taps never add up to a hold.
            if (c->get_UI_LEFT_R() || c->get_UI_RIGHT_R()) holdTime = 0;
            else if (c->get_UI_LEFT() || c->get_UI_RIGHT()) holdTime += elapsed;
        } else {
            // Units per second: either speed crosses its whole range in 4 seconds, 360 / 90 for
            // hue and 200 / 50 for the others.
            const double speed = typeSelected == 0 ? 90 : 50;
            if (c->get_UI_LEFT()) updateValue(-speed * elapsed);
            else if (c->get_UI_RIGHT()) updateValue(speed * elapsed);
            // The sound waits for the release, as the value changes on every frame while the key
            // is held.
            if (c->get_UI_LEFT_R() || c->get_UI_RIGHT_R()) {
                playMenuSound("scrollMenu");
                holdTime = 0;
            }
        }
    } else {
        if (c->get_UI_UP_P()) {
            changeSelection(-1);
            playMenuSound("scrollMenu");
        }
        if (c->get_UI_DOWN_P()) {
            changeSelection(1);
            playMenuSound("scrollMenu");
        }
        if (c->get_UI_LEFT_P()) {
            changeType(-1);
            playMenuSound("scrollMenu");
        }
        if (c->get_UI_RIGHT_P()) {
            changeType(1);
            playMenuSound("scrollMenu");
        }
        if (c->get_RESET()) {
            for (int32_t type = 0; type < 3; ++type) resetValue(curSelected, type);
            playMenuSound("scrollMenu");
        }
        // nextAccept starts at 5 and drops by one per update, so ACCEPT is ignored for the first
        // five and the press that opened the page does not also start an edit.
        if (c->get_ACCEPT() && nextAccept <= 0) {
            playMenuSound("scrollMenu");
            changingNote = true;
            holdTime = 0;
            // Hides everything except the edited number and its arrow until changeSelection(0)
            // restores the rest.
            const int32_t selectedCell = curSelected * 3 + typeSelected;
            for (int32_t i = 0; i < grpNumbers->length; ++i)
                grpNumbers->memberAt(i)->set_alpha(i == selectedCell ? 1 : 0);
            for (int32_t i = 0; i < rows(); ++i)
                grpNotes->memberAt(i)->set_alpha(i == curSelected ? 1 : 0);
            // Returns early because changingNote is now true, and the same ACCEPT press would end
            // the edit in the check below.
            MusicBeatSubstate::update(elapsed);
            return;
        }
    }
    // While editing, BACK and ACCEPT do the same: they return to browsing and keep the value,
    // which updateValue() has already stored. Only BACK while browsing closes the page.
    if (c->get_BACK() || (changingNote && c->get_ACCEPT())) {
        if (changingNote) changeSelection(0);
        else close();
        changingNote = false;
        playMenuSound("cancelMenu");
    }
    if (nextAccept > 0) --nextAccept;
    MusicBeatSubstate::update(elapsed);
}

void NotesSubState::describe(rt::ClassBuilder<NotesSubState>& c) {
    c.name("options.NotesSubState").parent<MusicBeatSubstate>();
    c.staticField("curSelected", &NotesSubState::curSelected);
    c.staticField("typeSelected", &NotesSubState::typeSelected);
    c.field("curValue", &NotesSubState::curValue);
    c.field("holdTime", &NotesSubState::holdTime);
    c.field("nextAccept", &NotesSubState::nextAccept);
    c.field("changingNote", &NotesSubState::changingNote);
    c.method("changeSelection", &NotesSubState::changeSelection);
    c.method("changeType", &NotesSubState::changeType);
    c.method("updateValue", &NotesSubState::updateValue);
    c.method("resetValue", &NotesSubState::resetValue);
}
