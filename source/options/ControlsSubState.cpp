/*
 * Shows a table of rows in which a row with two strings is a binding and a row with one is a
 * heading, a gap or the reset entry. The constructor builds a label for each row and two key texts
 * for each binding, and refreshHighlight dims what is not selected. While rebindingKey is false,
 * update moves the selection; once it is true, update listens for a raw key instead and passes it
 * to bindKey. Both bindKey and the reset row change ClientPrefs::keyBinds and then call
 * reloadKeys, which rebuilds the key texts from that map.
 */
#include "source/options/ControlsSubState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "runtime/Containers.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/input/InputFormatter.h"
#include "source/options/BaseOptionsMenu.h"
#include "source/screens/Alphabet.h"
#include "source/screens/AttachedText.h"

RT_REGISTER_CLASS(ControlsSubState)

int32_t ControlsSubState::curSelected = -1;
bool ControlsSubState::curAlt = false;
const std::string ControlsSubState::defaultKey = "Reset to Default Keys";

namespace {
using optionpage::playMenuSound;
constexpr double kWaitSeconds = 5;
}  // namespace

ControlsSubState::ControlsSubState() {
    // The length of a row decides its kind, so a binding needs its action name as second string,
    // and headings and blank gaps must stay at one.
    optionShit = {
        {"NOTES"}, {"Left", "note_left"}, {"Down", "note_down"}, {"Up", "note_up"}, {"Right", "note_right"}, {""},
        {"UI"}, {"Left", "ui_left"}, {"Down", "ui_down"}, {"Up", "ui_up"}, {"Right", "ui_right"}, {""},
        {"Reset", "reset"}, {"Accept", "accept"}, {"Back", "back"}, {"Pause", "pause"}, {""},
        {"VOLUME"}, {"Mute", "volume_mute"}, {"Up", "volume_up"}, {"Down", "volume_down"}, {""},
        {"DEBUG"}, {"Key 1", "debug_1"}, {"Key 2", "debug_2"},
    };
    add(BaseOptionsMenu::makeBackground());

    grpOptions = std::make_shared<PxTypedGroup<Alphabet>>();
    add(grpOptions);
    optionShit.push_back({""});
    optionShit.push_back({defaultKey});

    for (std::size_t i = 0; i < optionShit.size(); ++i) {
        const int32_t row = static_cast<int32_t>(i);
        // Passing true counts the reset row as centred, along with headings and gaps; the test on
        // the next line then makes its label bold like the binding rows.
        const bool centred = unselectableCheck(row, true);
        const bool bold = !centred || optionShit[i][0] == defaultKey;
        auto text = std::make_shared<Alphabet>(0, 10.0 * row, optionShit[i][0], bold, false);
        text->isMenuItem = true;
        if (centred) {
            text->screenCenter(PxAxes::X);
            text->forceX = text->x;
            text->yAdd = -55;
        } else {
            text->forceX = 200;
        }
        text->yMult = 60;
        text->targetY = row;
        grpOptions->add(text);
        if (!centred) {
            addBindTexts(text, row);
            // Applies only while no row has been chosen yet. The first binding is row 1, "Left"
            // under "NOTES", since row 0 is the heading.
            if (curSelected < 0) curSelected = row;
        }
    }
    changeSelection();
}

// The reset row has one string like a heading, so it is tested first. By default it counts as
// selectable; with checkDefaultKey true it is ruled out too, which leaves just the rows that own
// key texts.
bool ControlsSubState::unselectableCheck(int32_t num, bool checkDefaultKey) const {
    const auto& row = optionShit[static_cast<std::size_t>(num)];
    if (row[0] == defaultKey) return checkDefaultKey;
    return row.size() < 2;
}

// Turns the selected row into an index into grpInputs and grpInputsAlt by counting the binding
// rows above it. With "Left" under "UI" selected (row 7), rows 1 to 4 are counted and the result
// is 4.
int32_t ControlsSubState::getInputTextNum() const {
    int32_t num = 0;
    for (int32_t i = 0; i < curSelected && i < static_cast<int32_t>(optionShit.size()); ++i)
        if (optionShit[static_cast<std::size_t>(i)].size() > 1) ++num;
    return num;
}

// The row must be a binding, as its second string is read without a check. Calls must go from the
// top row down, because the texts are appended and getInputTextNum relies on that order.
void ControlsSubState::addBindTexts(const std::shared_ptr<Alphabet>& optionText, int32_t num) {
    const rt::Dynamic list = ClientPrefs::keyBinds->get(optionShit[static_cast<std::size_t>(num)][1]);
    const auto keyAt = [&](std::size_t i) {
        // A missing, short or non-numeric entry falls back to NONE, so a binding row gets a text
        // in both columns and the two lists stay equally long.
        if (!list.isArray() || list.asArray()->size() <= i || !list.asArray()->at(i).isNumber()) return int32_t(PxKey::NONE);
        return rt::toInt(list.asArray()->at(i).toNumber());
    };
    const auto make = [&](std::size_t index, double offsetX, std::vector<std::shared_ptr<AttachedText>>& into) {
        auto text = std::make_shared<AttachedText>(InputFormatter::getKeyName(keyAt(index)), offsetX, -55, false, 1);
        text->setPosition(optionText->x + offsetX, optionText->y - 55);
        text->sprTracker = optionText;
        into.push_back(text);
        add(text);
    };
    make(0, 400, grpInputs);
    make(1, 650, grpInputsAlt);
}

std::shared_ptr<AttachedText> ControlsSubState::activeText() const {
    // The reset row has no key text. Without this test its count of bindings above would be used
    // as an index.
    if (unselectableCheck(curSelected, true)) return nullptr;
    const auto& texts = curAlt ? grpInputsAlt : grpInputs;
    const auto at = static_cast<std::size_t>(getInputTextNum());
    return at < texts.size() ? texts[at] : nullptr;
}

void ControlsSubState::refreshHighlight() {
    for (auto* texts : {&grpInputs, &grpInputsAlt})
        for (const auto& t : *texts) t->set_alpha(0.6);
    for (int32_t r = 0; r < grpOptions->length; ++r) {
        auto text = grpOptions->memberAt(r);
        text->targetY = r - curSelected;
        // Headings and gaps are skipped after targetY is set, so they scroll with the list but
        // keep their opacity.
        if (unselectableCheck(r)) continue;
        text->set_alpha(0.6);
        if (text->targetY == 0) {
            text->set_alpha(1);
            if (auto key = activeText()) key->set_alpha(1);
        }
    }
}

// Steps until it lands on a selectable row, wrapping at both ends: going up from row 1 passes
// heading 0, wraps to the last row and stops there, on the reset entry. A change of 0 only
// refreshes, and needs a selectable row to be selected already or the loop would not end.
void ControlsSubState::changeSelection(int32_t change) {
    const int32_t rows = static_cast<int32_t>(optionShit.size());
    do {
        curSelected += change;
        if (curSelected < 0) curSelected = rows - 1;
        if (curSelected >= rows) curSelected = 0;
    } while (unselectableCheck(curSelected));
    refreshHighlight();
    playMenuSound("scrollMenu");
}

void ControlsSubState::changeAlt() {
    curAlt = !curAlt;
    // On the reset row only the column flag flips, as there is no pair of texts to swap the
    // highlight between.
    if (!unselectableCheck(curSelected, true)) {
        const auto at = static_cast<std::size_t>(getInputTextNum());
        if (at < grpInputs.size()) grpInputs[at]->set_alpha(curAlt ? 0.6 : 1);
        if (at < grpInputsAlt.size()) grpInputsAlt[at]->set_alpha(curAlt ? 1 : 0.6);
    }
    playMenuSound("scrollMenu");
}

void ControlsSubState::reloadKeys() {
    // Both columns are emptied before anything is added back; leftover texts would shift the
    // indexes that getInputTextNum gives.
    for (auto* texts : {&grpInputs, &grpInputsAlt}) {
        for (const auto& t : *texts) {
            t->kill();
            remove(t, true);
            t->destroy();
        }
        texts->clear();
    }
    RT_TRACE("Reloaded keys: " + ClientPrefs::keyBinds->toString());
    for (int32_t i = 0; i < grpOptions->length; ++i)
        if (!unselectableCheck(i, true)) addBindTexts(grpOptions->memberAt(i), i);
    refreshHighlight();
}

void ControlsSubState::bindKey(int32_t key) {
    const std::string& name = optionShit[static_cast<std::size_t>(curSelected)][1];
    std::vector<int32_t> keys = ClientPrefs::keysOf(name);
    // Pads the list so that both columns can be written even when the action had fewer than two
    // keys.
    keys.resize(2, PxKey::NONE);
    const std::size_t chosen = curAlt ? 1 : 0;
    const std::size_t opposite = 1 - chosen;
    keys[chosen] = key;
    // The action's other column already held the new key: one action, one copy of a key.
    if (keys[opposite] == keys[chosen]) keys[opposite] = PxKey::NONE;
    ClientPrefs::keyBinds->set(name, rt::makeArray({keys[0], keys[1]}));
    // Rebuilding also brings back the key text that update hid while waiting, since a new one
    // takes its place.
    reloadKeys();
    playMenuSound("confirmMenu");
    rebindingKey = false;
}

void ControlsSubState::update(double elapsed) {
    const auto c = get_controls();
    // The branch is picked once per update, so the key press that starts a rebind is not read as
    // the new key in the same frame.
    if (!rebindingKey) {
        if (c && c->get_UI_UP_P()) changeSelection(-1);
        if (c && c->get_UI_DOWN_P()) changeSelection(1);
        if (c && (c->get_UI_LEFT_P() || c->get_UI_RIGHT_P())) changeAlt();
        if (c && c->get_BACK()) {
            ClientPrefs::reloadControls();
            close();
            playMenuSound("cancelMenu");
        }
        // nextAccept starts at 5 and drops by one per update, so ACCEPT is ignored during the
        // first five updates.
        if (c && c->get_ACCEPT() && nextAccept <= 0) {
            // This must be tested before the binding case: unselectableCheck also passes the reset
            // row, and bindKey would then look for an action name it does not have.
            if (optionShit[static_cast<std::size_t>(curSelected)][0] == defaultKey) {
                ClientPrefs::resetKeyBinds();
                reloadKeys();
                changeSelection();
                playMenuSound("confirmMenu");
            } else if (!unselectableCheck(curSelected)) {
                bindingTime = 0;
                rebindingKey = true;
                if (auto key = activeText()) key->set_alpha(0);
                playMenuSound("scrollMenu");
            }
        }
    } else {
        const int32_t key = PxG::keys ? PxG::keys->firstJustPressed() : -1;
        if (key > -1) bindKey(key);
        // Time is counted only while waiting. When it runs out, the old key text is shown again
        // and the binding stays as it was.
        bindingTime += elapsed;
        if (bindingTime > kWaitSeconds) {
            if (auto text = activeText()) text->set_alpha(1);
            playMenuSound("scrollMenu");
            rebindingKey = false;
            bindingTime = 0;
        }
    }
    if (nextAccept > 0) --nextAccept;
    MusicBeatSubstate::update(elapsed);
}

void ControlsSubState::describe(rt::ClassBuilder<ControlsSubState>& c) {
    c.name("options.ControlsSubState").parent<MusicBeatSubstate>();
    c.staticField("curSelected", &ControlsSubState::curSelected);
    c.staticField("curAlt", &ControlsSubState::curAlt);
    c.field("rebindingKey", &ControlsSubState::rebindingKey);
    c.field("nextAccept", &ControlsSubState::nextAccept);
    c.field("bindingTime", &ControlsSubState::bindingTime);
    c.method("changeSelection", &ControlsSubState::changeSelection);
    c.method("changeAlt", &ControlsSubState::changeAlt);
    c.method("reloadKeys", &ControlsSubState::reloadKeys);
    c.method("getInputTextNum", &ControlsSubState::getInputTextNum);
    c.method("unselectableCheck", &ControlsSubState::unselectableCheck);
}
