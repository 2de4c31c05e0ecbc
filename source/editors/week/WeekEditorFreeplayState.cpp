/*
 * Lists a week's songs with their icons and edits the selected song's icon and background colour,
 * along with the week's free-play flag. Edits go straight into weekFile through the handle that
 * selectedSong returns, so there is no separate apply step. changeSelection loads a song into the
 * widgets, and updateBG carries the steppers back to the record and the backdrop. Rows, icons and
 * songs share one index, curSelected. A week loaded from disk arrives through
 * WeekEditorState::loadedWeek, which update watches and answers by switching to a new page.
 */
#include "source/editors/week/WeekEditorFreeplayState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/ui/PxButton.h"
#include "engine/util/PxAxes.h"
#include "platform/system/Clipboard.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/content/WeekData.h"
#include "source/editors/EditorFile.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "source/editors/week/WeekEditorState.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/play/HealthIcon.h"
#include "source/screens/Alphabet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

RT_REGISTER_CLASS(WeekEditorFreeplayState)

namespace {

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int32_t freeplayHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// NaN and infinity are replaced by 0 before rounding, since converting them to an integer is
// undefined. 300 gives 255 and -4 gives 0.
int32_t freeplayChannel(double v) { return std::clamp(freeplayHalfUp(std::isfinite(v) ? v : 0), 0, 255); }

// One pasted part as an integer: "0x" hexadecimal, else decimal after blanks and a sign; reading
// stops at the first character that does not fit; no digit at all reads 0.
int64_t freeplayPastedNumber(const std::string& part) {
    std::string s = rt::str::trim(part);
    bool negative = false;
    size_t i = 0;
    // The comparison sees the sign, then the increment steps past it.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // Digits already read are kept: "12ab" gives 12, while "0x1F" gives 31 and "0x" alone
        // gives 0.
        if (digit < 0) break;
        value = value * base + digit;
        if (value > 0xFFFFFF) value = 0xFFFFFF;  // far past 255; keeps the sum bounded
    }
    return negative ? -value : value;
}

}  // namespace

// Keeps the caller's record object when given one, so edits here show on the page that passed it;
// anything else, null included, starts a new week.
WeekEditorFreeplayState::WeekEditorFreeplayState(rt::Dynamic week) {
    weekFile = week.isRecord() ? std::move(week) : WeekData::createWeekFile();
}

// Signs are dropped, large values are capped at 255 and parts after the third are ignored: "12,
// -40, 0x1FF" gives 12, 40, 255, while "12,40" gives none.
std::optional<std::vector<int32_t>> WeekEditorFreeplayState::parseColor(const std::string& text) {
    const std::vector<std::string> parts = rt::str::split(rt::str::trim(text), ",");
    if (parts.size() < 3) return std::nullopt;
    std::vector<int32_t> out;
    for (size_t i = 0; i < 3; ++i) {
        const int64_t v = std::llabs(freeplayPastedNumber(parts[i]));
        out.push_back(static_cast<int32_t>(std::min<int64_t>(v, 255)));
    }
    return out;
}

// Returns a handle to the entry inside weekFile, not a copy, so callers edit the week by writing
// to it. Although const, it may also fill out a short entry. A non-null result has at least three
// parts, with an array of three or more values third, and callers index it on that promise.
rt::Dynamic WeekEditorFreeplayState::selectedSong() const {
    const rt::Dynamic songs = weekFile.field("songs");
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (!songs.isArray() || curSelected < 0 || static_cast<size_t>(curSelected) >= songs.asArray()->size()) return {};
    const rt::Dynamic entry = songs.asArray()->at(static_cast<size_t>(curSelected));
    if (!entry.isArray()) return {};
    // Short entries get their icon and colour slots, so edits have somewhere to go.
    auto& parts = *entry.asArray();
    while (parts.size() < 2) parts.emplace_back("");
    // A missing or non-array colour becomes white, but a short one is filled with 0: ["a"] becomes
    // ["a", "", [255, 255, 255]], and a colour of [10] becomes [10, 0, 0].
    if (parts.size() < 3 || !parts[2].isArray()) {
        if (parts.size() < 3) parts.emplace_back();
        parts[2] = rt::Dynamic(rt::makeArray({255, 255, 255}));
    }
    while (parts[2].asArray()->size() < 3) parts[2].asArray()->push_back(0);
    return entry;
}

void WeekEditorFreeplayState::create() {
    bg = std::make_shared<PxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->set_antialiasing(ClientPrefs::globalAntialiasing);
    bg->set_color(static_cast<int32_t>(0xFFFFFFFFu));
    add(bg);

    grpSongs = std::make_shared<PxTypedGroup<Alphabet>>();
    add(grpSongs);
    // Names and songs are walked with the same index, so the list must not be longer than the
    // songs array.
    const std::vector<std::string> names = WeekEditorState::songNames(weekFile);
    const rt::Dynamic songs = weekFile.field("songs");
    for (size_t i = 0; i < names.size(); ++i) {
        auto row = std::make_shared<Alphabet>(0, 70 * static_cast<double>(i) + 30, names[i], true, false);
        row->isMenuItem = true;
        row->targetY = static_cast<double>(i);
        grpSongs->add(row);
        const rt::Dynamic entry = songs.asArray()->at(i);
        // Read without selectedSong, which would fill out the entry; a missing icon simply becomes
        // an empty name here.
        const rt::Dynamic icon = entry.isArray() && entry.asArray()->size() > 1 ? entry.asArray()->at(1) : rt::Dynamic();
        auto healthIcon = std::make_shared<HealthIcon>(icon.isNull() ? std::string() : icon.toString());
        healthIcon->sprTracker = row;
        iconArray.push_back(healthIcon);
        add(healthIcon);
    }
    // The widgets must exist before changeSelection, which writes the first song's values into
    // them.
    addEditorBox();
    changeSelection();
    MusicBeatState::create();
}

void WeekEditorFreeplayState::addEditorBox() {
    UI_box = EditorFile::tabMenu({"Freeplay"});
    UI_box->resize(250, 200);
    UI_box->set_x(PxG::width - UI_box->get_width() - 100);
    UI_box->set_y(PxG::height - UI_box->get_height() - 60);
    UI_box->scrollFactor->set(0, 0);
    addFreeplayUI();
    add(UI_box);

    // Added before the buttons so that it lies behind them.
    auto blackBlack = std::make_shared<PxSprite>(0, 670);
    blackBlack->makeGraphic(PxG::width, 50, static_cast<int32_t>(0xFF000000u));
    blackBlack->set_alpha(0.6);
    add(blackBlack);

    const auto button = [this](const char* label, double shift, std::function<void()> onClick) {
        auto b = PxButton::make(0, 685, std::string(label), std::move(onClick));
        b->screenCenter(PxAxes::X);
        b->set_x(b->x + shift);
        add(b);
    };
    std::weak_ptr<WeekEditorFreeplayState> self = std::static_pointer_cast<WeekEditorFreeplayState>(shared_from_this());
    // Needs no handle to this page: the loaded week is picked up by update from
    // WeekEditorState::loadedWeek.
    button("Load Week", -120, [] { WeekEditorState::loadWeek(); });
    button("Story Mode", 0, [self] {
        // Passes the same record object on, so edits made here go along without being saved first.
        if (auto page = self.lock()) MusicBeatState::switchState(std::make_shared<WeekEditorState>(page->weekFile));
    });
    button("Save Week", 120, [self] {
        if (auto page = self.lock()) WeekEditorState::saveWeek(page->weekFile);
    });
}

void WeekEditorFreeplayState::addFreeplayUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Freeplay";
    bgColorStepperR = PxUINumericStepper::make(10, 40, 20, 255, 0, 255, 0);
    bgColorStepperG = PxUINumericStepper::make(80, 40, 20, 255, 0, 255, 0);
    bgColorStepperB = PxUINumericStepper::make(150, 40, 20, 255, 0, 255, 0);
    std::weak_ptr<WeekEditorFreeplayState> self = std::static_pointer_cast<WeekEditorFreeplayState>(shared_from_this());
    auto copyButton = PxButton::make(10, bgColorStepperR->y + 25, std::string("Copy Color"), [self] {
        if (auto s = self.lock()) s->copyColor();
    });
    auto pasteButton = PxButton::make(140, copyButton->y, std::string("Paste Color"), [self] {
        if (auto s = self.lock()) s->pasteColor();
    });
    iconInputText = std::make_shared<PxUIInputText>(10, bgColorStepperR->y + 70, 100, std::string(), 8);
    hideFreeplayCheckbox = PxUICheckBox::make(10, iconInputText->y + 30, {}, {}, "Hide Week from Freeplay?", 100);
    hideFreeplayCheckbox->set_checked(weekFile.field("hideFreeplay").isTruthy());
    // Set after the stored value has been shown, so showing it cannot write to the record.
    hideFreeplayCheckbox->callback = [self] {
        if (auto s = self.lock()) s->weekFile.asRecord()->set("hideFreeplay", s->hideFreeplayCheckbox->checked);
    };

    page->add(std::make_shared<PxUIText>(10, bgColorStepperR->y - 18, 0, std::string("Selected background Color R/G/B:")));
    page->add(std::make_shared<PxUIText>(10, iconInputText->y - 18, 0, std::string("Selected icon:")));
    page->add(bgColorStepperR);
    page->add(bgColorStepperG);
    page->add(bgColorStepperB);
    page->add(copyButton);
    page->add(pasteButton);
    page->add(iconInputText);
    page->add(hideFreeplayCheckbox);
    UI_box->addGroup(page);
}

// Moves the selection and wraps at both ends: with three songs, 2 plus 1 gives 0 and 0 minus 1
// gives 2. An overshoot of any size lands on the first or last song, not a remainder. A change of
// 0 just refreshes the page.
void WeekEditorFreeplayState::changeSelection(int32_t change) {
    if (PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"), 0.4);
    const auto count = static_cast<int32_t>(iconArray.size());
    // With -1 stored, selectedSong returns null, and the edit methods that ask it leave the week
    // alone.
    if (count == 0) {
        curSelected = -1;
        return;
    }
    curSelected += change;
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count) curSelected = 0;

    for (const auto& icon : iconArray) icon->set_alpha(0.6);
    iconArray[static_cast<size_t>(curSelected)]->set_alpha(1);
    int32_t k = 0;
    grpSongs->forEach([&k, this](const std::shared_ptr<Alphabet>& row) {
        // Rows are placed by their distance from the selection, so the selected one gets 0 and the
        // row above it -1.
        row->targetY = k - curSelected;
        row->set_alpha(row->targetY == 0 ? 1 : 0.6);
        ++k;
    });

    const rt::Dynamic entry = selectedSong();
    if (entry.isNull()) return;
    rt::trace("source/editors/WeekEditorState", 768, entry.toString());
    const auto& parts = *entry.asArray();
    iconInputText->set_text(parts[1].isNull() ? "" : parts[1].toString());
    const auto& colour = *parts[2].asArray();
    // All three steppers are filled before updateBG, which reads them together and would otherwise
    // mix two songs' colours. That call also replaces the array colour refers to, so colour must
    // not be used after it.
    bgColorStepperR->set_value(freeplayHalfUp(EditorFile::number(colour[0], 0)));
    bgColorStepperG->set_value(freeplayHalfUp(EditorFile::number(colour[1], 0)));
    bgColorStepperB->set_value(freeplayHalfUp(EditorFile::number(colour[2], 0)));
    updateBG();
}

// Stores the stepper values as a new three-part array and tints the backdrop. Because
// changeSelection ends here, merely selecting a song rewrites its colour in rounded and clamped
// form: [300, 12.5, -4] becomes [255, 13, 0].
void WeekEditorFreeplayState::updateBG() {
    const rt::Dynamic entry = selectedSong();
    if (entry.isNull()) return;
    const int32_t r = freeplayChannel(bgColorStepperR->get_value());
    const int32_t g = freeplayChannel(bgColorStepperG->get_value());
    const int32_t b = freeplayChannel(bgColorStepperB->get_value());
    entry.asArray()->at(2) = rt::Dynamic(rt::makeArray({r, g, b}));
    // Packs the channels under full alpha: 255, 128, 0 gives 0xFFFF8000. The clamping above keeps
    // one channel from spilling into the next.
    bg->set_color(static_cast<int32_t>(0xFF000000u + static_cast<uint32_t>(r * 0x10000 + g * 0x100 + b)));
}

// Takes the colour from the backdrop and masks off alpha, so 0xFFFF8000 is copied as "255,128,0",
// a form parseColor reads back.
void WeekEditorFreeplayState::copyColor() {
    const auto colour = static_cast<uint32_t>(bg->color);
    platform::Clipboard::setText(std::to_string((colour >> 16) & 0xFF) + "," + std::to_string((colour >> 8) & 0xFF) + "," +
                                 std::to_string(colour & 0xFF));
}

// An empty-handed clipboard or a text that is no colour changes nothing. The steppers are set
// first because updateBG takes its values from them.
void WeekEditorFreeplayState::pasteColor() {
    const auto text = platform::Clipboard::getText();
    if (!text) return;
    const auto colour = parseColor(*text);
    if (!colour) return;
    bgColorStepperR->set_value((*colour)[0]);
    bgColorStepperG->set_value((*colour)[1]);
    bgColorStepperB->set_value((*colour)[2]);
    updateBG();
}

void WeekEditorFreeplayState::getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic&, const rt::Array&) {
    if (id == PxUIInputText::CHANGE_EVENT) {
        const rt::Dynamic entry = selectedSong();
        if (entry.isNull()) return;
        // Slot 1 exists because selectedSong fills out short entries, and a non-null entry also
        // means curSelected is not -1 when it indexes iconArray below.
        entry.asArray()->at(1) = iconInputText->get_text();
        iconArray[static_cast<size_t>(curSelected)]->changeIcon(iconInputText->get_text());
    } else if (id == PxUINumericStepper::CHANGE_EVENT) {
        const auto s = sender.isObject() ? sender.asObject<PxUINumericStepper>() : nullptr;
        if (s == bgColorStepperR || s == bgColorStepperG || s == bgColorStepperB) updateBG();
    }
}

void WeekEditorFreeplayState::update(double elapsed) {
    // A loaded week gets a new page rather than a refresh, since rows and icons are built in
    // create. Both transition flags are set before the switch so that it happens without them.
    if (!WeekEditorState::loadedWeek.isNull()) {
        MusicBeatState::update(elapsed);
        PxTransitionableState::skipNextTransIn = true;
        PxTransitionableState::skipNextTransOut = true;
        MusicBeatState::switchState(std::make_shared<WeekEditorFreeplayState>(WeekEditorState::loadedWeek));
        // Cleared once the new page holds its own handle; left set, it would make that page switch
        // again on its first update.
        WeekEditorState::loadedWeek = rt::Dynamic();
        return;
    }
    // Gathers the fields that can be typed in, so that letters or arrows used there do not also
    // leave the page or move the selection.
    std::vector<PxUIInputTextPtr> typed = EditorFile::stepperFields({bgColorStepperR, bgColorStepperG, bgColorStepperB});
    typed.insert(typed.begin(), iconInputText);
    if (!EditorFile::guard(typed)) {
        if (PxG::keys && PxG::keys->justPressed->check(PxKey::ESCAPE)) EditorFile::backToHub();
        const auto c = get_controls();
        if (c && c->get_UI_UP_P()) changeSelection(-1);
        if (c && c->get_UI_DOWN_P()) changeSelection(1);
    }
    MusicBeatState::update(elapsed);
}

void WeekEditorFreeplayState::describe(rt::ClassBuilder<WeekEditorFreeplayState>& c) {
    c.name("editors.WeekEditorFreeplayState").parent<MusicBeatState>();
    // Building with no arguments passes a null week, which the constructor turns into a new one.
    c.constructor<>();
    c.field("weekFile", &WeekEditorFreeplayState::weekFile);
    c.field("curSelected", &WeekEditorFreeplayState::curSelected);
    c.method("changeSelection", &WeekEditorFreeplayState::changeSelection);
    c.method("updateBG", &WeekEditorFreeplayState::updateBG);
}
