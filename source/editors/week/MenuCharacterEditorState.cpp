/*
 * Edits one menu character record and previews it in one of three slots, while the other two show
 * dimmed default characters. Everything meets in characterFile: text fields, the scale stepper,
 * arrow keys and loaded files write to it, and reloadSelectedCharacter and updateOffset put it on
 * the selected slot. Typed names wait for the next reload, such as the Reload Char button, while
 * scale and offset changes show at once. create makes the record, slots and offset text before the
 * panels, and the panels before the first updateCharTypeBox, since later steps use what earlier
 * ones made.
 */
#include "source/editors/week/MenuCharacterEditorState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "engine/util/PxAxes.h"
#include "source/content/Paths.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/MenuCharacter.h"

RT_REGISTER_CLASS(MenuCharacterEditorState)

const EditorFile::TracePlace MenuCharacterEditorState::TRACE_PLACE{"source/editors/MenuCharacterEditorState", 353, 381, 393};

MenuCharacterEditorState::MenuCharacterEditorState(TransitionDataPtr transIn, TransitionDataPtr transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

// Builds a fresh record on every call, so edits to one editor's record cannot reach another's.
rt::Dynamic MenuCharacterEditorState::defaultRecord() {
    return rt::Dynamic(rt::makeRecord({
        {"idle_anim", "M Dad Idle"},
        {"image", "Menu_Dad"},
        {"position", rt::makeArray({0, 0})},
        {"scale", 1},
        {"confirm_anim", "M Dad Idle"},
    }));
}

// Repairs the record in place through its shared object, which is why a const reference can still
// be changed. Reading and writing back both position numbers turns [5] into [5, 0]. The animation
// prefixes are not filled in here.
void MenuCharacterEditorState::completeRecord(const rt::Dynamic& record) {
    if (!record.isRecord()) return;
    for (size_t i = 0; i < 2; ++i) EditorFile::setPairAt(record, "position", i, EditorFile::pairAt(record, "position", i));
    if (!record.field("scale").isNumber()) record.asRecord()->set("scale", 1);
    if (!record.field("image").isString()) record.asRecord()->set("image", EditorFile::text(record, "image"));
}

std::shared_ptr<MenuCharacter> MenuCharacterEditorState::selectedSlot() const {
    return grpWeekCharacters ? grpWeekCharacters->memberAt(curTypeSelected) : nullptr;
}

void MenuCharacterEditorState::create() {
    // The record comes first because addCharacterUI copies its texts into the fields and the first
    // reload draws from it.
    characterFile = defaultRecord();
    DiscordClient::changePresence("Menu Character Editor", "Editting: " + EditorFile::text(characterFile, "image"));

    grpWeekCharacters = std::make_shared<PxTypedGroup<MenuCharacter>>();
    for (size_t i = 0; i < 3; ++i) {
        // Slots stand a quarter of the screen apart: at a width of 1280 their x values are 170,
        // 490 and 810.
        auto c = std::make_shared<MenuCharacter>(PxG::width * 0.25 * static_cast<double>(i + 1) - 150, defaultCharacters[i]);
        c->set_y(c->y + 70);
        c->set_alpha(0.2);
        grpWeekCharacters->add(c);
    }
    auto band = std::make_shared<PxSprite>(0, 56);
    band->makeGraphic(PxG::width, 386, static_cast<int32_t>(0xFFF9CF51u));
    add(band);
    add(grpWeekCharacters);

    // Must exist before updateCharTypeBox runs, because that chain of calls ends in updateOffset,
    // which writes to this text without a null test.
    txtOffsets = std::make_shared<PxText>(20, 10, 0, "[0, 0]", 32);
    txtOffsets->setFormat("VCR OSD Mono", 32, static_cast<int32_t>(0xFFFFFFFFu), "center");
    txtOffsets->set_alpha(0.7);
    add(txtOffsets);

    auto tipText = std::make_shared<PxText>(0, 540, PxG::width,
                                            "Arrow Keys - Change Offset (Hold shift for 10x speed)\n\t\t\t\n"
                                            "Space - Play \"Start Press\" animation (Boyfriend Character Type)",
                                            16);
    tipText->setFormat(Paths::font("vcr.ttf"), 16, static_cast<int32_t>(0xFFFFFFFFu), "center");
    tipText->scrollFactor->set(0, 0);
    add(tipText);

    addEditorBox();
    if (PxG::mouse) PxG::mouse->set_visible(true);
    // Ticks the starting box and does the first draw. It uses widgets that addEditorBox has just
    // made, so the two calls cannot be swapped.
    updateCharTypeBox();
    MusicBeatState::create();
}

void MenuCharacterEditorState::addEditorBox() {
    UI_typebox = EditorFile::tabMenu({"Character Type"});
    // Resizing comes before placing, because x and y are worked out from the panel's resulting
    // size.
    UI_typebox->resize(120, 180);
    UI_typebox->set_x(100);
    UI_typebox->set_y(PxG::height - UI_typebox->get_height() - 50);
    UI_typebox->scrollFactor->set(0, 0);
    addTypeUI();
    add(UI_typebox);

    UI_mainbox = EditorFile::tabMenu({"Character"});
    UI_mainbox->resize(240, 180);
    UI_mainbox->set_x(PxG::width - UI_mainbox->get_width() - 100);
    UI_mainbox->set_y(PxG::height - UI_mainbox->get_height() - 50);
    UI_mainbox->scrollFactor->set(0, 0);
    addCharacterUI();
    add(UI_mainbox);

    // The state holds these buttons, so their callbacks hold it weakly; a shared pointer would
    // form a cycle. shared_from_this also needs a shared_ptr that already owns the state, so this
    // cannot run from the constructor.
    std::weak_ptr<MenuCharacterEditorState> self = std::static_pointer_cast<MenuCharacterEditorState>(shared_from_this());
    auto load = PxButton::make(0, 480, std::string("Load Character"), [self] {
        if (auto s = self.lock()) s->loadCharacter();
    });
    load->screenCenter(PxAxes::X);
    load->set_x(load->x - 60);
    add(load);
    auto save = PxButton::make(0, 480, std::string("Save Character"), [self] {
        if (auto s = self.lock()) s->saveCharacter();
    });
    save->screenCenter(PxAxes::X);
    save->set_x(save->x + 60);
    add(save);
}

// Makes three checkboxes act as one choice. A click stores its slot number and updateCharTypeBox
// then sets all three, so clicking a box that is already ticked leaves it ticked.
void MenuCharacterEditorState::addTypeUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Character Type";
    std::weak_ptr<MenuCharacterEditorState> self = std::static_pointer_cast<MenuCharacterEditorState>(shared_from_this());
    const auto box = [&](double y, const char* label, int32_t type) {
        return PxUICheckBox::make(10, y, {}, {}, label, 100, nullptr, [self, type] {
            if (auto s = self.lock()) {
                s->curTypeSelected = type;
                s->updateCharTypeBox();
            }
        });
    };
    opponentCheckbox = box(20, "Opponent", 0);
    boyfriendCheckbox = box(60, "Boyfriend", 1);
    girlfriendCheckbox = box(100, "Girlfriend", 2);
    page->add(opponentCheckbox);
    page->add(boyfriendCheckbox);
    page->add(girlfriendCheckbox);
    UI_typebox->addGroup(page);
}

// The y values chain from the first field, giving 20, 55 and 90 for the fields and 120 for the
// button, so moving the first moves the rest.
void MenuCharacterEditorState::addCharacterUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Character";
    // Besides making the field, this lists it in blockPressWhileTypingOn, so that update can hold
    // back the editor's keys during typing.
    const auto field = [this](double y, int32_t width, const char* key) {
        auto f = std::make_shared<PxUIInputText>(10, y, width, EditorFile::text(characterFile, key), 8);
        blockPressWhileTypingOn.push_back(f);
        return f;
    };
    imageInputText = field(20, 80, "image");
    idleInputText = field(imageInputText->y + 35, 100, "idle_anim");
    confirmInputText = field(idleInputText->y + 35, 100, "confirm_anim");
    std::weak_ptr<MenuCharacterEditorState> self = std::static_pointer_cast<MenuCharacterEditorState>(shared_from_this());
    auto reload = PxButton::make(10, confirmInputText->y + 30, std::string("Reload Char"), [self] {
        if (auto s = self.lock()) s->reloadSelectedCharacter();
    });
    scaleStepper = PxUINumericStepper::make(140, imageInputText->y, 0.05, 1, 0.1, 30, 2);
    // The stepper's own text fields join the list too, or typing a scale could also trigger editor
    // keys.
    for (const auto& f : EditorFile::stepperFields({scaleStepper})) blockPressWhileTypingOn.push_back(f);
    confirmDescText = std::make_shared<PxText>(10, confirmInputText->y - 18, 0, "Start Press animation on the .XML:");

    page->add(std::make_shared<PxUIText>(10, imageInputText->y - 18, 0, std::string("Image file name:")));
    page->add(std::make_shared<PxUIText>(10, idleInputText->y - 18, 0, std::string("Idle animation on the .XML:")));
    page->add(std::make_shared<PxUIText>(scaleStepper->x, scaleStepper->y - 18, 0, std::string("Scale:")));
    page->add(reload);
    page->add(confirmDescText);
    page->add(imageInputText);
    page->add(idleInputText);
    page->add(confirmInputText);
    page->add(scaleStepper);
    UI_mainbox->addGroup(page);
}

// Must follow a change of curTypeSelected: it matches the checkboxes to the number, then has
// updateCharacters give the slot left behind its default look.
void MenuCharacterEditorState::updateCharTypeBox() {
    opponentCheckbox->set_checked(curTypeSelected == 0);
    boyfriendCheckbox->set_checked(curTypeSelected == 1);
    girlfriendCheckbox->set_checked(curTypeSelected == 2);
    updateCharacters();
}

// Resets the three slots before drawing the record on the selected one. Without this, a slot
// selected earlier would stay opaque and keep the edited character.
void MenuCharacterEditorState::updateCharacters() {
    for (int32_t i = 0; i < 3; ++i) {
        auto c = grpWeekCharacters->memberAt(i);
        if (!c) continue;
        c->set_alpha(0.2);
        // A reload swaps the slot's frames but not this name, so it is cleared to keep
        // changeCharacter from finding the default's name already there.
        c->character = std::nullopt;
        c->changeCharacter(defaultCharacters[static_cast<size_t>(i)]);
    }
    reloadSelectedCharacter();
}

// Draws on the selected slot alone. That is enough after an edit, but a change of slot needs
// updateCharacters to reset the others first.
void MenuCharacterEditorState::reloadSelectedCharacter() {
    const auto slot = selectedSlot();
    if (!slot) return;
    slot->set_alpha(1);
    const std::string image = EditorFile::text(characterFile, "image");
    // A name that isSafeKey turns down is treated like a missing atlas: nothing is looked up and
    // the slot is hidden.
    const auto atlas = Paths::isSafeKey("menucharacters/" + image) ? Paths::getSparrowAtlas("menucharacters/" + image) : nullptr;
    if (atlas) {
        slot->set_visible(true);
        slot->set_frames(atlas);
        slot->animation->addByPrefix("idle", EditorFile::text(characterFile, "idle_anim"), 24);
        // Confirm is added for the Boyfriend slot alone and does not loop, so it can finish;
        // update waits for that to return to idle.
        if (curTypeSelected == 1) slot->animation->addByPrefix("confirm", EditorFile::text(characterFile, "confirm_anim"), 24, false);
        const double s = EditorFile::number(characterFile.field("scale"), 1);
        slot->scale->set(s, s);
        slot->updateHitbox();
        slot->animation->play("idle");
    } else {
        // The slot keeps what it showed; the name is still the record's.
        slot->set_visible(false);
    }
    confirmDescText->set_visible(curTypeSelected == 1);
    confirmInputText->set_visible(curTypeSelected == 1);
    // Runs after updateHitbox so that the record's position has the last word on the slot's
    // offset.
    updateOffset();
    DiscordClient::changePresence("Menu Character Editor", "Editting: " + image);
}

// Leaves frames and animation alone, so an arrow key does not restart idle as a full reload would.
void MenuCharacterEditorState::updateOffset() {
    const auto slot = selectedSlot();
    if (slot) slot->offset->set(EditorFile::pairAt(characterFile, "position", 0), EditorFile::pairAt(characterFile, "position", 1));
    txtOffsets->set_text(EditorFile::listText(characterFile.field("position")));
}

// Text edits enter the record without a redraw, so a half-typed image name does not hide the slot;
// a new scale redraws at once.
void MenuCharacterEditorState::getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic&, const rt::Array&) {
    if (id == PxUIInputText::CHANGE_EVENT) {
        const auto f = sender.isObject() ? sender.asObject<PxUIInputText>() : nullptr;
        if (f == imageInputText) characterFile.asRecord()->set("image", f->get_text());
        else if (f == idleInputText) characterFile.asRecord()->set("idle_anim", f->get_text());
        else if (f == confirmInputText) characterFile.asRecord()->set("confirm_anim", f->get_text());
    } else if (id == PxUINumericStepper::CHANGE_EVENT) {
        const auto s = sender.isObject() ? sender.asObject<PxUINumericStepper>() : nullptr;
        if (s == scaleStepper) {
            characterFile.asRecord()->set("scale", scaleStepper->get_value());
            reloadSelectedCharacter();
        }
    }
}

void MenuCharacterEditorState::update(double elapsed) {
    if (!EditorFile::guard(blockPressWhileTypingOn) && PxG::keys) {
        const auto& just = PxG::keys->justPressed;
        if (just->check(PxKey::ESCAPE)) EditorFile::backToHub();
        // Shift is read as held, while the arrows are read as just pressed, so one press gives one
        // step.
        const double step = PxG::keys->pressed->check(PxKey::SHIFT) ? 10 : 1;
        // Left and Up raise the offset, Right and Down lower it. With Shift held, one press of
        // Right takes [0, 0] to [-10, 0] in the record, and updateOffset then shows it.
        const auto nudge = [this](size_t i, double by) {
            EditorFile::setPairAt(characterFile, "position", i, EditorFile::pairAt(characterFile, "position", i) + by);
            updateOffset();
        };
        if (just->check(PxKey::LEFT)) nudge(0, step);
        if (just->check(PxKey::RIGHT)) nudge(0, -step);
        if (just->check(PxKey::UP)) nudge(1, step);
        if (just->check(PxKey::DOWN)) nudge(1, -step);
        if (just->check(PxKey::SPACE) && curTypeSelected == 1) {
            if (auto slot = selectedSlot()) slot->animation->play("confirm", true);
        }
    }
    // Stands outside the typing guard, so a confirm already under way still falls back to idle
    // while a field is in use.
    if (auto bf = grpWeekCharacters->memberAt(1)) {
        const auto& anim = bf->animation->get_curAnim();
        if (anim && anim->name == std::optional<std::string>("confirm") && anim->finished) bf->animation->play("idle", true);
    }
    MusicBeatState::update(elapsed);
}

void MenuCharacterEditorState::loadCharacter() {
    std::weak_ptr<MenuCharacterEditorState> self = std::static_pointer_cast<MenuCharacterEditorState>(shared_from_this());
    // The first callback tests a record for the two animation keys and the second takes the
    // result. By then the state may be gone, hence the weak pointer; a null record leaves the
    // editor as it was.
    files.load(
        TRACE_PLACE, [](const rt::Dynamic& r) { return EditorFile::lacks(r, {"idle_anim", "confirm_anim"}); },
        [self](const rt::Dynamic& record, const std::string&) {
            auto s = self.lock();
            if (!s || record.isNull()) return;
            // Completed before it is stored, so the redraw finds two position numbers, a numeric
            // scale and a text image.
            completeRecord(record);
            s->characterFile = record;
            s->reloadSelectedCharacter();
            // The widgets are refilled from the new record; otherwise the next save would take its
            // file name from the old image text.
            s->imageInputText->set_text(EditorFile::text(record, "image"));
            s->idleInputText->set_text(EditorFile::text(record, "idle_anim"));
            s->confirmInputText->set_text(EditorFile::text(record, "confirm_anim"));
            s->scaleStepper->set_value(EditorFile::number(record.field("scale"), 1));
            s->updateOffset();
        });
}

void MenuCharacterEditorState::saveCharacter() {
    // The contents come from the record, but the file name is built from the image field's text.
    files.save(EditorFile::jsonText(characterFile), EditorFile::imageFileName(imageInputText->get_text(), true));
}

void MenuCharacterEditorState::describe(rt::ClassBuilder<MenuCharacterEditorState>& c) {
    c.name("editors.MenuCharacterEditorState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("characterFile", &MenuCharacterEditorState::characterFile);
    // Setting this field by name redraws nothing, so a call to updateCharTypeBox has to follow.
    c.field("curTypeSelected", &MenuCharacterEditorState::curTypeSelected);
    c.method("updateCharTypeBox", &MenuCharacterEditorState::updateCharTypeBox);
    c.method("reloadSelectedCharacter", &MenuCharacterEditorState::reloadSelectedCharacter);
    c.method("loadCharacter", &MenuCharacterEditorState::loadCharacter);
    c.method("saveCharacter", &MenuCharacterEditorState::saveCharacter);
}
