/*
 * Edits a dialogue portrait as a live preview over one JSON record, which the character and its
 * two tinted ghosts share. Widgets and keys write into that record, and reloadCharacter or
 * reloadAllAnimations then rebuild the sprites from it, so the record is what is saved and the
 * sprites only follow. The Character tab shows the portrait with its speech bubble and typed text;
 * the Animations tab hides them and shows the ghosts, whose offsets are moved by key. Each frame,
 * update settles typing and open lists first, then keys, then tab changes, and last aligns ghosts
 * and bubble with the portrait.
 */
#include "source/editors/dialogue/DialogueCharacterEditorState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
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
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "platform/system/Clipboard.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/input/ClientPrefs.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/Alphabet.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(DialogueCharacterEditorState)

std::string DialogueCharacterEditorState::DEFAULT_TEXT = "Lorem ipsum dolor sit amet";
std::string DialogueCharacterEditorState::TIP_TEXT_MAIN =
    "JKLI - Move camera (Hold Shift to move 4x faster)\n\t\nQ/E - Zoom out/in\n\t\nR - Reset Camera\n\t\n"
    "H - Toggle Speech Bubble\n\t\nSpace - Reset text";
std::string DialogueCharacterEditorState::TIP_TEXT_OFFSET =
    "JKLI - Move camera (Hold Shift to move 4x faster)\n\t\nQ/E - Zoom out/in\n\t\nR - Reset Camera\n\t\n"
    "H - Toggle Ghosts\n\t\nWASD - Move Looping animation offset (Red)\n\t\n"
    "Arrow Keys - Move Idle/Finished animation offset (Blue)\n\t\nHold Shift to move offsets 10x faster";
const EditorFile::TracePlace DialogueCharacterEditorState::TRACE_PLACE{"source/editors/DialogueCharacterEditorState", 677, 708,
                                                                        720};

DialogueCharacterEditorState::DialogueCharacterEditorState(TransitionDataPtr transIn, TransitionDataPtr transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

std::string DialogueCharacterEditorState::ClipboardAdd(const std::string& prefix) {
    return EditorFile::clipboardAdd(prefix, platform::Clipboard::getText());
}

// Brings a record into the shape the editor relies on, changing it in place: an "animations" array
// holding only records, a two-part "position" and a text "image". addOrUpdateAnimation uses the
// array and its entries without checking them, so it has to call this first.
void DialogueCharacterEditorState::completeRecord(const rt::Dynamic& r) {
    if (!r.isRecord()) return;
    rt::Dynamic list = r.field("animations");
    if (!list.isArray()) {
        list = rt::Dynamic(rt::makeArray({}));
        r.asRecord()->set("animations", list);
    }
    auto& items = *list.asArray();
    // Entries that are not records are dropped, because later code calls asRecord() on list
    // entries directly.
    items.erase(std::remove_if(items.begin(), items.end(), [](const rt::Dynamic& e) { return !e.isRecord(); }), items.end());
    // Looks like a copy onto itself, but it stores whatever pairAt reads for each part, so both
    // parts are written even where the file had no usable pair.
    for (size_t i = 0; i < 2; ++i) EditorFile::setPairAt(r, "position", i, EditorFile::pairAt(r, "position", i));
    if (!r.field("image").isString()) r.asRecord()->set("image", EditorFile::text(r, "image"));
}

// Hands out the live record, not a snapshot: a set through the result is seen by everything that
// reads the record afterwards. It is null until the character exists.
rt::Dynamic DialogueCharacterEditorState::record() const { return character ? character->jsonFile : rt::Dynamic(); }

// Looks the name up in the character's animation table. An unknown name gives null, which callers
// use as the sign that there is nothing to show or edit.
rt::Dynamic DialogueCharacterEditorState::animationEntry(const std::string& name) const {
    return character && character->dialogueAnimations->exists(name) ? character->dialogueAnimations->get(name) : rt::Dynamic();
}

// The order matters. The ghosts take the character's record, so the character comes first;
// reloadCharacter writes the offset texts and needs them and the ghosts; updateCharTypeBox needs
// the checkboxes that addEditorBox makes.
void DialogueCharacterEditorState::create() {
    persistentUpdate = persistentDraw = true;
    camGame = std::make_shared<PxCamera>();
    camGame->bgColor = 0xFF808080u;
    camOther = std::make_shared<PxCamera>();
    // A fully transparent background lets the game camera's picture show through this camera,
    // which lies on top of it.
    camOther->bgColor = 0x00000000u;
    if (PxG::cameras) {
        PxG::cameras->reset(camGame);
        PxG::cameras->add(camOther, false);
    }
    // Sprites without cameras of their own go to the overlay camera. Whatever should follow the
    // zoom has to be given camGame explicitly, as is done for the groups, ghosts and menus.
    PxCamera::set_defaultCameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camOther}));
    const auto onGame = std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camGame});
    const auto onOther = std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camOther});

    mainGroup = std::make_shared<PxTypedSpriteGroup<PxSprite>>();
    mainGroup->set_cameras(onGame);
    hudGroup = std::make_shared<PxTypedSpriteGroup<PxSprite>>();
    hudGroup->set_cameras(onGame);
    add(mainGroup);
    add(hudGroup);

    character = std::make_shared<DialogueCharacter>();
    character->scrollFactor->set(0, 0);
    mainGroup->add(character);

    // Makes a tinted copy that starts invisible and shares the character's record. It is added to
    // the state and not to mainGroup, because the Animations tab sets that group's alpha to 0 and
    // the ghosts must stay visible then.
    const auto ghost = [&](uint32_t colour) {
        auto g = std::make_shared<DialogueCharacter>();
        g->set_alpha(0);
        g->set_color(static_cast<int32_t>(colour));
        g->isGhost = true;
        g->jsonFile = character->jsonFile;
        g->set_cameras(onGame);
        add(g);
        return g;
    };
    ghostLoop = ghost(0xFFFF0000u);
    ghostIdle = ghost(0xFF0000FFu);

    box = std::make_shared<PxSprite>(70, 370);
    box->set_frames(Paths::getSparrowAtlas("speech_bubble"));
    box->animation->addByPrefix("normal", "speech bubble normal", 24);
    box->animation->addByPrefix("center", "speech bubble middle", 24);
    box->animation->play("normal", true);
    box->setGraphicSize(static_cast<int32_t>(box->get_width() * 0.9));
    box->updateHitbox();
    box->scrollFactor->set(0, 0);
    box->set_antialiasing(ClientPrefs::globalAntialiasing);
    hudGroup->add(box);

    const auto overlayText = [&](double y, int32_t size, double width, const std::string& text, const char* align) {
        auto t = std::make_shared<PxText>(10, y, width, text, size);
        t->setFormat(Paths::font("vcr.ttf"), size, static_cast<int32_t>(0xFFFFFFFFu), align, PxTextBorderStyle::OUTLINE,
                     static_cast<int32_t>(0xFF000000u));
        t->set_cameras(onOther);
        t->scrollFactor->set(0, 0);
        add(t);
        return t;
    };
    // The overlay texts are on the second camera, so they keep their size while Q and E zoom the
    // preview.
    tipText = overlayText(10, 16, PxG::width - 20, TIP_TEXT_MAIN, "right");
    offsetLoopText = overlayText(10, 32, 0, "", "left");
    offsetLoopText->set_visible(false);
    offsetIdleText = overlayText(46, 32, 0, "", "left");
    offsetIdleText->set_visible(false);

    reloadCharacter();
    updateTextBox();
    reloadText();
    addEditorBox();
    if (PxG::mouse) PxG::mouse->set_visible(true);
    updateCharTypeBox();
    MusicBeatState::create();
}

// The main box is placed against the right edge of the type box, so that one has to be sized and
// placed first. Both stand 50 pixels above the lower edge of the screen.
void DialogueCharacterEditorState::addEditorBox() {
    const auto onGame = std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camGame});
    UI_typebox = EditorFile::tabMenu({"Character Type"});
    UI_typebox->resize(120, 180);
    UI_typebox->set_x(900);
    UI_typebox->set_y(PxG::height - UI_typebox->get_height() - 50);
    UI_typebox->scrollFactor->set(0, 0);
    addTypeUI();
    UI_typebox->set_cameras(onGame);
    add(UI_typebox);

    UI_mainbox = EditorFile::tabMenu({"Character", "Animations"});
    UI_mainbox->resize(200, 250);
    UI_mainbox->set_x(UI_typebox->x + UI_typebox->get_width());
    UI_mainbox->set_y(PxG::height - UI_mainbox->get_height() - 50);
    UI_mainbox->scrollFactor->set(0, 0);
    addAnimationsUI();
    addCharacterUI();
    // Called once both pages have put their fields into the list; a field added later would not be
    // covered by it.
    EditorFile::ownPaste(blockPressWhileTypingOn);
    UI_mainbox->set_selected_tab_id("Character");
    // Recorded here so that the first update does not take the initial tab for a change and
    // restart the preview.
    lastTab = UI_mainbox->get_selected_tab_id();
    UI_mainbox->set_cameras(onGame);
    add(UI_mainbox);
}

// Makes three checkboxes behave as one choice: a click writes the side into the record, and
// updateCharTypeBox then sets all three from it. Clicking the ticked box therefore ticks it again
// instead of leaving no side.
void DialogueCharacterEditorState::addTypeUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Character Type";
    // The callbacks hold the state weakly. The state owns the widgets, so a strong pointer in them
    // would form a cycle and keep it alive for good.
    std::weak_ptr<DialogueCharacterEditorState> self = std::static_pointer_cast<DialogueCharacterEditorState>(shared_from_this());
    // The callback keeps pos as a bare pointer, so it must be a string literal or something else
    // that outlives the checkbox.
    const auto side = [&](double y, const char* label, const char* pos) {
        return PxUICheckBox::make(10, y, {}, {}, label, 100, nullptr, [self, pos] {
            auto s = self.lock();
            if (!s || !s->record().isRecord()) return;
            s->record().asRecord()->set("dialogue_pos", pos);
            s->updateCharTypeBox();
        });
    };
    leftCheckbox = side(20, "Left", "left");
    centerCheckbox = side(60, "Center", "center");
    rightCheckbox = side(100, "Right", "right");
    page->add(leftCheckbox);
    page->add(centerCheckbox);
    page->add(rightCheckbox);
    UI_typebox->addGroup(page);
}

void DialogueCharacterEditorState::addAnimationsUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Animations";
    std::weak_ptr<DialogueCharacterEditorState> self = std::static_pointer_cast<DialogueCharacterEditorState>(shared_from_this());
    // Starts with a single blank entry; reloadAnimationsDropDown fills in the real names at the
    // end, once the widget exists.
    animationDropDown = std::make_shared<PxUIDropDownMenuCustom>(
        10, 30, PxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true), [self](const std::string& id) {
            if (auto s = self.lock()) s->selectAnimation(id);
        });
    // Each field made here also joins the list that update checks for focus, so that typing a name
    // does not trigger the editor's keys.
    const auto field = [this](double y, int32_t width) {
        auto f = std::make_shared<PxUIInputText>(15, y, width, std::string(), 8);
        blockPressWhileTypingOn.push_back(f);
        return f;
    };
    animationInputText = field(85, 80);
    loopInputText = field(120, 150);
    idleInputText = field(160, 150);
    auto addUpdate = PxButton::make(10, 190, std::string("Add/Update"), [self] {
        if (auto s = self.lock()) s->addOrUpdateAnimation();
    });
    auto removeButton = PxButton::make(100, 190, std::string("Remove"), [self] {
        if (auto s = self.lock()) s->removeAnimation();
    });
    const auto label = [&page](const std::shared_ptr<PxSprite>& w, const char* text) {
        page->add(std::make_shared<PxUIText>(w->x, w->y - 18, 0, std::string(text)));
    };
    label(animationDropDown, "Animations:");
    label(animationInputText, "Animation name:");
    label(loopInputText, "Loop name on .XML file:");
    label(idleInputText, "Idle/Finished name on .XML file:");
    page->add(animationInputText);
    page->add(loopInputText);
    page->add(idleInputText);
    page->add(addUpdate);
    page->add(removeButton);
    // Added last so that its open list is drawn over the fields and buttons below it.
    page->add(animationDropDown);
    UI_mainbox->addGroup(page);
    reloadAnimationsDropDown();
}

// Builds the page from the current record, so the fields start with what the preview shows. A
// missing scale is displayed as 1.
void DialogueCharacterEditorState::addCharacterUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Character";
    const rt::Dynamic r = record();
    imageInputText = std::make_shared<PxUIInputText>(10, 30, 80, EditorFile::text(r, "image"), 8);
    blockPressWhileTypingOn.push_back(imageInputText);
    xStepper = PxUINumericStepper::make(10, 80, 10, EditorFile::pairAt(r, "position", 0), -2000, 2000, 0);
    yStepper = PxUINumericStepper::make(90, 80, 10, EditorFile::pairAt(r, "position", 1), -2000, 2000, 0);
    scaleStepper = PxUINumericStepper::make(10, 130, 0.05, EditorFile::number(r.field("scale"), 1), 0.1, 10, 2);
    // A stepper's number is typed into an inner text field. Those fields join the same list, or
    // digits and letters typed there would also work as keys.
    for (const auto& f : EditorFile::stepperFields({xStepper, yStepper, scaleStepper})) blockPressWhileTypingOn.push_back(f);
    std::weak_ptr<DialogueCharacterEditorState> self = std::static_pointer_cast<DialogueCharacterEditorState>(shared_from_this());
    // Typing a name only stores it in the record. The atlas is loaded on this button, so
    // half-typed names do not cause a file lookup for each letter.
    auto reloadImage = PxButton::make(10, 190, std::string("Reload Image"), [self] {
        if (auto s = self.lock()) {
            s->reloadCharacter();
            s->updateTextBox();
        }
    });
    auto loadButton = PxButton::make(110, 190, std::string("Load Character"), [self] {
        if (auto s = self.lock()) s->loadCharacter();
    });
    auto saveButton = PxButton::make(110, 160, std::string("Save Character"), [self] {
        if (auto s = self.lock()) s->saveCharacter();
    });
    page->add(std::make_shared<PxUIText>(10, imageInputText->y - 18, 0, std::string("Image file name:")));
    page->add(std::make_shared<PxUIText>(10, xStepper->y - 18, 0, std::string("Position Offset:")));
    page->add(std::make_shared<PxUIText>(10, scaleStepper->y - 18, 0, std::string("Scale:")));
    page->add(imageInputText);
    page->add(xStepper);
    page->add(yStepper);
    page->add(scaleStepper);
    page->add(reloadImage);
    page->add(loadButton);
    page->add(saveButton);
    UI_mainbox->addGroup(page);
}

// Sets the checkboxes from the record and rebuilds portrait and bubble to match. A side other than
// these three words leaves all of them unticked.
void DialogueCharacterEditorState::updateCharTypeBox() {
    const std::string side = EditorFile::text(record(), "dialogue_pos");
    leftCheckbox->set_checked(side == "left");
    centerCheckbox->set_checked(side == "center");
    rightCheckbox->set_checked(side == "right");
    reloadCharacter();
    updateTextBox();
}

void DialogueCharacterEditorState::updateTextBox() {
    // Reset first, because the flip set for a left-hand portrait would otherwise stay after a
    // change of side. A right-hand portrait uses the same bubble unflipped, and so does an unknown
    // side.
    box->flipX = false;
    std::string anim = "normal";
    const std::string side = EditorFile::text(record(), "dialogue_pos");
    if (side == "left") box->flipX = true;
    else if (side == "center") anim = "center";
    box->animation->play(anim, true);
    DialogueBoxOrvel::updateBoxOffsets(box);
}

// Restarts the typing by replacing the text object. The old one's timer is stopped before the
// object is destroyed, so that it cannot go on working on a dead text.
void DialogueCharacterEditorState::reloadText() {
    if (daText) {
        daText->killTheTimer();
        daText->kill();
        hudGroup->remove(daText);
        daText->destroy();
    }
    daText = std::make_shared<Alphabet>(0, 0, DEFAULT_TEXT, false, true, 0.05, 0.7);
    daText->set_x(DialogueBoxOrvel::DEFAULT_TEXT_X);
    daText->set_y(DialogueBoxOrvel::DEFAULT_TEXT_Y);
    hudGroup->add(daText);
}

// Enough after a change to the animation list: the three sprites share the record, so each rereads
// the edited list without being handed it again.
void DialogueCharacterEditorState::reloadAllAnimations() {
    for (const auto& c : {character, ghostLoop, ghostIdle})
        if (c) c->reloadAnimations();
}

// Rebuilds the portrait and both ghosts from the record: frames, animations, size, then position.
// The size must come before the position, because the centre and right placements are computed
// from the scaled width. It also selects the first animation again, whichever was selected before.
void DialogueCharacterEditorState::reloadCharacter() {
    const rt::Dynamic r = record();
    const std::string image = EditorFile::text(r, "image");
    // The name comes from a text field or a loaded file, so it is checked before it becomes part
    // of a path. A refused name is handled like a missing atlas.
    const auto atlas = Paths::isSafeKey("dialogue/" + image) ? Paths::getSparrowAtlas("dialogue/" + image) : nullptr;
    for (const auto& c : {character, ghostLoop, ghostIdle}) {
        // A missing atlas keeps the frames shown so far: the portrait stays usable.
        if (atlas) c->set_frames(atlas);
        c->jsonFile = r;
        c->reloadAnimations();
        const double s = EditorFile::number(r.field("scale"), 0);
        // A scale of 1.5 on a sprite 400 wide, were DEFAULT_SCALE 0.7, would give 420. A missing
        // scale counts as 0 here, and the resulting width of 0 is skipped, leaving the size as it
        // is.
        const auto w = static_cast<int32_t>(s * (c->get_width() * DialogueCharacter::DEFAULT_SCALE));
        if (w > 0) c->setGraphicSize(w);
        c->updateHitbox();
    }
    character->set_x(DialogueBoxOrvel::LEFT_CHAR_X);
    character->set_y(DialogueBoxOrvel::DEFAULT_CHAR_Y);
    const std::string side = EditorFile::text(r, "dialogue_pos");
    // Centring puts half of the free width on the left: on a screen 1280 wide, a portrait of 400
    // starts at 440. The left side is the starting value set above, so any other text ends there
    // too.
    if (side == "center") character->set_x(PxG::width * 0.5 - character->get_width() * 0.5);
    else if (side == "right") character->set_x(PxG::width - character->get_width() + DialogueBoxOrvel::RIGHT_CHAR_X);
    // The group's position is added because these are absolute coordinates; without it, a reload
    // after moving the view would put the portrait away from its bubble.
    character->set_x(character->x + EditorFile::pairAt(r, "position", 0) + mainGroup->x);
    character->set_y(character->y + EditorFile::pairAt(r, "position", 1) + mainGroup->y);
    character->playAnim();

    const rt::Dynamic list = r.field("animations");
    if (list.isArray() && !list.asArray()->empty() && list.asArray()->at(0).isRecord()) {
        curSelectedAnim = EditorFile::text(list.asArray()->at(0), "anim");
        playGhosts(*curSelectedAnim);
        showOffsets(animationEntry(*curSelectedAnim));
    }
    DiscordClient::changePresence("Dialogue Character Editor", "Editting: " + image);
}

// Both ghosts play the same animation, the second one in its idle form, so the two offsets can be
// compared on top of each other.
void DialogueCharacterEditorState::playGhosts(const std::string& name) {
    ghostLoop->playAnim(name);
    ghostIdle->playAnim(name, true);
}

void DialogueCharacterEditorState::showOffsets(const rt::Dynamic& entry) {
    if (!entry.isRecord()) return;
    offsetLoopText->set_text("Loop: " + EditorFile::listText(entry.field("loop_offsets")));
    offsetIdleText->set_text("Idle: " + EditorFile::listText(entry.field("idle_offsets")));
}

// Rebuilds the names in list order and selects the first. A drop-down id is the index into
// animationArray, which selectAnimation relies on, so the two must be refreshed together. With no
// animations, one blank name keeps the list from being empty.
void DialogueCharacterEditorState::reloadAnimationsDropDown() {
    animationArray.clear();
    const rt::Dynamic list = record().field("animations");
    if (list.isArray())
        for (const rt::Dynamic& e : *list.asArray())
            if (e.isRecord()) animationArray.push_back(EditorFile::text(e, "anim"));
    if (animationArray.empty()) animationArray.emplace_back();
    animationDropDown->setData(PxUIDropDownMenuCustom::makeStrIdLabelArray(animationArray, true));
    animationDropDown->set_selectedId("0");
}

void DialogueCharacterEditorState::selectAnimation(const std::string& id) {
    // Text that is not a number, or a negative one, counts as index 0.
    const size_t index = static_cast<size_t>(std::max(0, rt::parseInt(id).value_or(0)));
    if (index >= animationArray.size()) return;
    const std::string name = animationArray[index];
    const rt::Dynamic entry = animationEntry(name);
    // The blank placeholder normally has no entry, so choosing it leaves ghosts and fields
    // untouched.
    if (entry.isNull()) return;
    playGhosts(name);
    curSelectedAnim = name;
    showOffsets(entry);
    animationInputText->set_text(EditorFile::text(entry, "anim"));
    loopInputText->set_text(EditorFile::text(entry, "loop_name"));
    idleInputText->set_text(EditorFile::text(entry, "idle_name"));
}

// The trimmed name decides: a known one gets new loop and idle names and keeps its offsets, an
// unknown one is appended with offsets of 0. Sprites are reloaded in both cases, since their
// animations are built from these names.
void DialogueCharacterEditorState::addOrUpdateAnimation() {
    const rt::Dynamic r = record();
    if (!r.isRecord()) return;
    completeRecord(r);
    const std::string name = rt::str::trim(animationInputText->get_text());
    auto& list = *r.field("animations").asArray();
    if (character->dialogueAnimations->exists(name)) {
        for (auto& e : list) {
            if (rt::str::trim(EditorFile::text(e, "anim")) != name) continue;
            e.asRecord()->set("loop_name", loopInputText->get_text());
            e.asRecord()->set("idle_name", idleInputText->get_text());
            break;
        }
        reloadAllAnimations();
        // Reloading replaces the animations, so the ghosts are started again if they show the one
        // just edited. The drop-down is left alone, because an update changes no label.
        if (curSelectedAnim == name) playGhosts(name);
        return;
    }
    list.push_back(rt::Dynamic(rt::makeRecord({
        {"anim", name},
        {"loop_name", loopInputText->get_text()},
        {"loop_offsets", rt::makeArray({0, 0})},
        {"idle_name", idleInputText->get_text()},
        {"idle_offsets", rt::makeArray({0, 0})},
    })));
    // Remembered because rebuilding the list selects its first entry; the earlier choice is put
    // back afterwards.
    const std::string shown = animationDropDown->get_selectedLabel();
    reloadAllAnimations();
    reloadAnimationsDropDown();
    animationDropDown->set_selectedLabel(shown);
}

// Removes the first entry with the typed name and returns at once, so the loop never goes on over
// indexes that the erase has shifted. If no entry matches, nothing changes and the fields keep
// their text.
void DialogueCharacterEditorState::removeAnimation() {
    const rt::Dynamic r = record();
    const rt::Dynamic listValue = r.isRecord() ? r.field("animations") : rt::Dynamic();
    if (!listValue.isArray()) return;
    const std::string target = rt::str::trim(animationInputText->get_text());
    auto& list = *listValue.asArray();
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].isRecord() || rt::str::trim(EditorFile::text(list[i], "anim")) != target) continue;
        const std::string shown = animationDropDown->get_selectedLabel();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        reloadAllAnimations();
        reloadAnimationsDropDown();
        // When the removed animation was the one shown, the ghosts turn to the first one left, as
        // theirs no longer exists.
        if (!list.empty() && shown == target && list[0].isRecord()) playGhosts(EditorFile::text(list[0], "anim"));
        animationDropDown->set_selectedLabel(shown);
        animationInputText->set_text("");
        loopInputText->set_text("");
        idleInputText->set_text("");
        return;
    }
}

// Carries widget changes into the record, telling the widgets apart by identity. Image text is
// only stored, while a stepper also reloads the portrait so that its effect is seen at once.
// Steppers not known here return before the reload.
void DialogueCharacterEditorState::getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic&, const rt::Array&) {
    const rt::Dynamic r = record();
    if (!r.isRecord()) return;
    if (id == PxUIInputText::CHANGE_EVENT) {
        const auto f = sender.isObject() ? sender.asObject<PxUIInputText>() : nullptr;
        if (f && f == imageInputText) r.asRecord()->set("image", f->get_text());
    } else if (id == PxUINumericStepper::CHANGE_EVENT) {
        const auto s = sender.isObject() ? sender.asObject<PxUINumericStepper>() : nullptr;
        if (s == scaleStepper) r.asRecord()->set("scale", s->get_value());
        else if (s == xStepper) EditorFile::setPairAt(r, "position", 0, s->get_value());
        else if (s == yStepper) EditorFile::setPairAt(r, "position", 1, s->get_value());
        else return;
        reloadCharacter();
    }
}

// Runs only while no field is being typed in and no list is open. The view is moved by shifting
// mainGroup, not the camera; update then brings ghosts and bubble along.
void DialogueCharacterEditorState::handleKeys(double elapsed) {
    const auto& just = PxG::keys->justPressed;
    const auto& held = PxG::keys->pressed;
    const std::string tab = UI_mainbox->get_selected_tab_id();
    if (just->check(PxKey::SPACE) && tab == "Character") {
        character->playAnim();
        updateTextBox();
        reloadText();
    }
    const bool shift = held->check(PxKey::SHIFT);
    const double speed = shift ? 1200 : 300;
    const int32_t step = shift ? 10 : 1;
    // The order encodes the direction: even indexes move x and odd ones y, the first two add and
    // the last two subtract. Holding J thus moves the picture right, as if the view went left, by
    // 5 pixels in a frame of 1/60 s, or 20 with Shift.
    const int32_t viewKeys[] = {PxKey::J, PxKey::I, PxKey::L, PxKey::K};
    for (int i = 0; i < 4; ++i) {
        if (!held->check(viewKeys[i])) continue;
        const double by = speed * elapsed * (i < 2 ? 1 : -1);
        if (i % 2 == 0) mainGroup->set_x(mainGroup->x + by);
        else mainGroup->set_y(mainGroup->y + by);
    }
    const rt::Dynamic entry = curSelectedAnim ? animationEntry(*curSelectedAnim) : rt::Dynamic();
    if (tab == "Animations" && entry.isRecord()) {
        bool moved = false;
        // Uses the same key order as the view keys: left and up raise the offset, right and down
        // lower it. It reacts to the press and not to holding, so each press moves exactly 1
        // pixel, or 10 with Shift.
        const auto offsetKeys = [&](const int32_t (&keys)[4], const char* field) {
            for (int i = 0; i < 4; ++i) {
                if (!just->check(keys[i])) continue;
                const size_t axis = i % 2 == 0 ? 0 : 1;
                EditorFile::setPairAt(entry, field, axis, EditorFile::pairAt(entry, field, axis) + step * (i < 2 ? 1 : -1));
                moved = true;
            }
        };
        const int32_t loopKeys[] = {PxKey::A, PxKey::W, PxKey::D, PxKey::S};
        const int32_t idleKeys[] = {PxKey::LEFT, PxKey::UP, PxKey::RIGHT, PxKey::DOWN};
        offsetKeys(loopKeys, "loop_offsets");
        offsetKeys(idleKeys, "idle_offsets");
        if (moved) {
            showOffsets(entry);
            // The offsets are set directly on the ghosts, so the running animations are not
            // restarted by each press.
            ghostLoop->offset->set(EditorFile::pairAt(entry, "loop_offsets", 0), EditorFile::pairAt(entry, "loop_offsets", 1));
            ghostIdle->offset->set(EditorFile::pairAt(entry, "idle_offsets", 0), EditorFile::pairAt(entry, "idle_offsets", 1));
        }
    }
    if (camGame) {
        const double zoom = camGame->get_zoom();
        // The change is proportional to the current zoom, which makes it look even at any size,
        // and the result is held between 0.1 and 1. From 0.5, a frame of 0.02 s gives 0.49 or
        // 0.51.
        if (held->check(PxKey::Q) && zoom > 0.1) camGame->set_zoom(std::max(0.1, zoom - zoom * elapsed));
        if (held->check(PxKey::E) && zoom < 1) camGame->set_zoom(std::min(1.0, zoom + zoom * elapsed));
    }
    if (just->check(PxKey::H)) {
        if (tab == "Animations") {
            // Steps through three views: 0 shows both ghosts at 0.6, 1 only the idle one and 2
            // only the looping one, each fully opaque when alone.
            currentGhosts = (currentGhosts + 1) % 3;
            ghostLoop->set_visible(currentGhosts != 1);
            ghostIdle->set_visible(currentGhosts != 2);
            ghostLoop->set_alpha(currentGhosts == 2 ? 1 : 0.6);
            ghostIdle->set_alpha(currentGhosts == 1 ? 1 : 0.6);
        } else {
            hudGroup->set_visible(!hudGroup->visible);
        }
    }
    if (just->check(PxKey::R)) {
        if (camGame) camGame->set_zoom(1);
        // Only the main group is moved back; the bubble's group takes over its position later in
        // the same frame.
        mainGroup->setPosition(0, 0);
        hudGroup->set_visible(true);
    }
}

void DialogueCharacterEditorState::update(double elapsed) {
    // Once Escape has been pressed, input and preview stop, so the switch cannot be requested a
    // second time.
    if (transitioning) {
        MusicBeatState::update(elapsed);
        return;
    }
    // Imitates a real dialogue: while the text is being typed, a finished animation starts over;
    // once the text is complete, the looping one is exchanged for its idle form.
    if (const auto& anim = character->animation->get_curAnim()) {
        if (daText->finishedText) {
            if (character->animationIsLoop()) character->playAnim(anim->name.value_or(""), true);
        } else if (anim->finished) {
            anim->restart();
        }
    }
    // A focused field takes the keyboard for itself: only pasting is handled, and the editor's
    // keys are skipped.
    if (const PxUIInputTextPtr typing = EditorFile::guard(blockPressWhileTypingOn)) {
        EditorFile::paste(typing, *this);
        MusicBeatState::update(elapsed);
        return;
    }
    if (animationDropDown->dropPanel && animationDropDown->dropPanel->visible) {
        MusicBeatState::update(elapsed);
        return;
    }
    if (PxG::keys) handleKeys(elapsed);

    const std::string tab = UI_mainbox->get_selected_tab_id();
    // Swaps the two views by alpha only, so everything keeps its state while hidden. Going back to
    // the Character tab restarts the animation and the typed text.
    if (tab != lastTab) {
        const bool animations = tab == "Animations";
        hudGroup->set_alpha(animations ? 0 : 1);
        mainGroup->set_alpha(animations ? 0 : 1);
        ghostLoop->set_alpha(animations ? 0.6 : 0);
        ghostIdle->set_alpha(animations ? 0.6 : 0);
        tipText->set_text(animations ? TIP_TEXT_OFFSET : TIP_TEXT_MAIN);
        offsetLoopText->set_visible(animations);
        offsetIdleText->set_visible(animations);
        if (!animations) {
            character->playAnim();
            updateTextBox();
            reloadText();
        }
        lastTab = tab;
        currentGhosts = 0;
    }
    if (PxG::keys && PxG::keys->justPressed->check(PxKey::ESCAPE)) {
        EditorFile::backToHub();
        transitioning = true;
    }
    // Done after the keys, so ghosts and bubble follow the portrait in the same frame instead of
    // trailing by one. The ghosts need this because they are in no group.
    ghostLoop->setPosition(character->x, character->y);
    ghostIdle->setPosition(character->x, character->y);
    hudGroup->setPosition(mainGroup->x, mainGroup->y);
    MusicBeatState::update(elapsed);
}

// Loads a record and puts it in place of the current one. The predicate picks out files without
// "dialogue_pos", a field a portrait's record has. The callback holds the state weakly, as the
// state may be gone by the time a file is chosen.
void DialogueCharacterEditorState::loadCharacter() {
    std::weak_ptr<DialogueCharacterEditorState> self = std::static_pointer_cast<DialogueCharacterEditorState>(shared_from_this());
    files.load(
        TRACE_PLACE, [](const rt::Dynamic& r) { return EditorFile::lacks(r, {"dialogue_pos"}); },
        [self](const rt::Dynamic& loaded, const std::string&) {
            auto s = self.lock();
            // A null result leaves the current character as it is.
            if (!s || loaded.isNull()) return;
            completeRecord(loaded);
            // Has to come before the reloads, since all of them read the record through the
            // character; reloadCharacter also passes it on to the ghosts.
            s->character->jsonFile = loaded;
            s->reloadCharacter();
            s->reloadAnimationsDropDown();
            s->updateCharTypeBox();
            s->updateTextBox();
            s->reloadText();
            // The widgets are filled last, from the completed record, so that they show what the
            // preview uses.
            s->imageInputText->set_text(EditorFile::text(loaded, "image"));
            s->scaleStepper->set_value(EditorFile::number(loaded.field("scale"), 1));
            s->xStepper->set_value(EditorFile::pairAt(loaded, "position", 0));
            s->yStepper->set_value(EditorFile::pairAt(loaded, "position", 1));
        });
}

// Writes the record as it stands, with the file name taken from the image field.
void DialogueCharacterEditorState::saveCharacter() {
    files.save(EditorFile::jsonText(record()), EditorFile::imageFileName(imageInputText->get_text(), false));
}

// Publishes the listed members under string names for lookup at run time. Renaming a C++ member is
// harmless as long as its string stays the same.
void DialogueCharacterEditorState::describe(rt::ClassBuilder<DialogueCharacterEditorState>& c) {
    c.name("editors.DialogueCharacterEditorState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("currentGhosts", &DialogueCharacterEditorState::currentGhosts);
    c.field("lastTab", &DialogueCharacterEditorState::lastTab);
    c.field("transitioning", &DialogueCharacterEditorState::transitioning);
    c.field("animationArray", &DialogueCharacterEditorState::animationArray);
    c.method("reloadCharacter", &DialogueCharacterEditorState::reloadCharacter);
    c.method("saveCharacter", &DialogueCharacterEditorState::saveCharacter);
    c.method("loadCharacter", &DialogueCharacterEditorState::loadCharacter);
    c.staticFunction("ClipboardAdd", &DialogueCharacterEditorState::ClipboardAdd);
}
