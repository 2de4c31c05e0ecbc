/*
 * Edits a list of dialogue lines against a live preview of portrait, speech bubble and typed text,
 * and loads and saves the list as JSON. changeText is the hub: it picks a line, copies its values
 * into the widgets, then rebuilds portrait, bubble and text from them. Edits flow the other way,
 * as getEvent and the checkbox callback redraw the preview and write the value into the current
 * line, which is shared with dialogueFile and not a copy. update turns keys into line, expression,
 * add and remove steps while no field is being typed in. The widgets and captions must exist
 * before the first changeText, and daText exists only once reloadText has run.
 */
#include "source/editors/dialogue/DialogueEditorState.h"

#include "engine/PxCamera.h"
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
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "platform/system/Clipboard.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "source/input/ClientPrefs.h"
#include "source/screens/Alphabet.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(DialogueEditorState)

std::string DialogueEditorState::DEFAULT_TEXT = "coolswag";
// Also the speed at which animFrameRate gives exactly 24 frames per second.
double DialogueEditorState::DEFAULT_SPEED = 0.05;
std::string DialogueEditorState::DEFAULT_BUBBLETYPE = "normal";
const EditorFile::TracePlace DialogueEditorState::TRACE_PLACE{"source/editors/DialogueEditorState", 465, 488, 500};

namespace {

// A typing speed as the preview uses it: not a number or below 0.001 is 0 (all at once).
double dialogueTypingSpeed(double speed) { return std::isfinite(speed) && speed >= 0.001 ? speed : 0; }

}  // namespace

// Slower typing gives a slower portrait: each 0.01 of speed above 0.05 takes 0.96 off 24. Speed
// 0.05 gives 24, 0 gives 28.8, and 0.1 gives 19.2; from 0.175 upward the clamp holds it at 12. The
// upper bound of 48 would need a speed of -0.2 or lower.
double DialogueEditorState::animFrameRate(double speed) { return std::clamp(24 - ((speed - 0.05) / 5) * 480, 12.0, 48.0); }

std::string DialogueEditorState::ClipboardAdd(const std::string& prefix) {
    return EditorFile::clipboardAdd(prefix, platform::Clipboard::getText());
}

// Builds a new record on each call. Lines are edited in place, so handing out defaultLine itself
// would make one edit show up in every line added from it.
rt::Dynamic DialogueEditorState::copyDefaultLine() const {
    return rt::Dynamic(rt::makeRecord({
        {"portrait", defaultLine.field("portrait")},
        {"expression", defaultLine.field("expression")},
        {"text", defaultLine.field("text")},
        {"boxState", defaultLine.field("boxState")},
        {"speed", defaultLine.field("speed")},
    }));
}

// Hands back the array held by dialogueFile, so erasing or inserting through it changes the file's
// record directly. The result is null when the record has no array under dialogue, and callers
// have to test for that.
rt::Array DialogueEditorState::lineList() const {
    const rt::Dynamic list = dialogueFile.isRecord() ? dialogueFile.field("dialogue") : rt::Dynamic();
    return list.isArray() ? list.asArray() : nullptr;
}

// Needs dialogueFile to be a record already, which create sees to before anything calls this.
void DialogueEditorState::lines(rt::Array list) { dialogueFile.asRecord()->set("dialogue", rt::Dynamic(std::move(list))); }

// Gives a null value when there is no list or the index is out of range, hence the isRecord test
// before each write. A record it returns is the one in the file, so setting a key on it is the
// edit itself.
rt::Dynamic DialogueEditorState::currentLine() const {
    const rt::Array list = lineList();
    if (!list || curSelected < 0 || static_cast<size_t>(curSelected) >= list->size()) return {};
    return list->at(static_cast<size_t>(curSelected));
}

// Makes a loaded file fit for editing, in place. An entry that is not a record becomes a default
// line, which keeps the line count and the order. Only portrait and text are turned into strings;
// a missing speed is left alone, since changeText falls back to 0.05 when it reads one.
void DialogueEditorState::repairLines(const rt::Dynamic& record) const {
    const rt::Dynamic list = record.field("dialogue");
    if (!list.isArray()) return;
    // Taken by reference so that the replacement below lands in the array and not in a local copy.
    for (auto& line : *list.asArray()) {
        if (!line.isRecord()) {
            line = copyDefaultLine();
            continue;
        }
        for (const char* key : {"portrait", "text"})
            if (!line.field(key).isString()) line.asRecord()->set(key, EditorFile::text(line, key));
    }
}

// Entries that are not records are left out, so curAnim counts positions in this filtered list and
// not in the raw array of the portrait file. Index the raw array with curAnim and the two drift
// apart after the first skipped entry.
std::vector<rt::Dynamic> DialogueEditorState::portraitAnimations() const {
    std::vector<rt::Dynamic> out;
    const rt::Dynamic list = character && character->jsonFile.isRecord() ? character->jsonFile.field("animations") : rt::Dynamic();
    if (!list.isArray()) return out;
    for (const rt::Dynamic& a : *list.asArray())
        if (a.isRecord()) out.push_back(a);
    return out;
}

void DialogueEditorState::create() {
    persistentUpdate = persistentDraw = true;
    if (PxG::camera) PxG::camera->bgColor = 0xFF808080u;

    defaultLine = rt::Dynamic(rt::makeRecord({
        {"portrait", DialogueCharacter::DEFAULT_CHARACTER},
        {"expression", "talk"},
        {"text", DEFAULT_TEXT},
        {"boxState", DEFAULT_BUBBLETYPE},
        {"speed", DEFAULT_SPEED},
    }));
    // The file starts with one line, so the first changeText has something to select.
    dialogueFile = rt::Dynamic(rt::makeRecord({{"dialogue", rt::makeArray({copyDefaultLine()})}}));

    character = std::make_shared<DialogueCharacter>();
    character->scrollFactor->set(0, 0);
    // Added before the bubble, so the bubble is drawn over the portrait.
    add(character);

    box = std::make_shared<PxSprite>(70, 370);
    box->set_frames(Paths::getSparrowAtlas("speech_bubble"));
    box->scrollFactor->set(0, 0);
    box->set_antialiasing(ClientPrefs::globalAntialiasing);
    box->animation->addByPrefix("normal", "speech bubble normal", 24);
    box->animation->addByPrefix("angry", "AHH speech bubble", 24);
    box->animation->addByPrefix("center", "speech bubble middle", 24);
    box->animation->addByPrefix("center-angry", "AHH Speech Bubble middle", 24);
    box->animation->play("normal", true);
    box->setGraphicSize(static_cast<int32_t>(box->get_width() * 0.9));
    // Brings the hitbox in line with the size just set to 0.9 of the frame width.
    box->updateHitbox();
    add(box);

    addEditorBox();
    if (PxG::mouse) PxG::mouse->set_visible(true);

    // The caption is 20 narrower than the screen and starts at 10, which leaves a margin of 10 on
    // both sides.
    const auto label = [this](double y, int32_t size, const std::string& text) {
        auto t = std::make_shared<PxText>(10, y, PxG::width - 20, text, size);
        t->setFormat(Paths::font("vcr.ttf"), size, static_cast<int32_t>(0xFFFFFFFFu), "left", PxTextBorderStyle::OUTLINE,
                     static_cast<int32_t>(0xFF000000u));
        t->scrollFactor->set(0, 0);
        add(t);
        return t;
    };
    label(10, 16, "Press O to remove the current dialogue line, Press P to add another line after the current one.");
    selectedText = label(32, 24, "");
    animText = label(62, 24, "");
    // Comes after the box and both captions because it writes to all of them. It also creates
    // daText, which update reads without a null test.
    changeText();
    MusicBeatState::create();
}

void DialogueEditorState::addEditorBox() {
    UI_box = EditorFile::tabMenu({"Dialogue Line"});
    UI_box->resize(250, 190);
    UI_box->set_x(PxG::width - UI_box->get_width() - 10);
    UI_box->set_y(10);
    UI_box->scrollFactor->set(0, 0);
    UI_box->set_alpha(0.8);
    addDialogueLineUI();
    // Takes the list of text fields, so it has to follow addDialogueLineUI, which fills that list.
    EditorFile::ownPaste(blockPressWhileTypingOn);
    add(UI_box);
}

// Each row is placed from the one above: the portrait name at 20, the speed at 60, the text at 105
// and the buttons at 135. Moving one row moves those below it. A new text field also belongs in
// blockPressWhileTypingOn, or typing in it would set off the editor's letter keys.
void DialogueEditorState::addDialogueLineUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Dialogue Line";
    characterInputText = std::make_shared<PxUIInputText>(10, 20, 80, DialogueCharacter::DEFAULT_CHARACTER, 8);
    blockPressWhileTypingOn.push_back(characterInputText);
    speedStepper = PxUINumericStepper::make(10, characterInputText->y + 40, 0.005, 0.05, 0, 0.5, 3);
    // The stepper has text fields of its own, and digits typed there must hold back the shortcuts
    // too.
    for (const auto& f : EditorFile::stepperFields({speedStepper})) blockPressWhileTypingOn.push_back(f);
    angryCheckbox = PxUICheckBox::make(speedStepper->x + 120, speedStepper->y, {}, {}, "Angry Textbox", 200);
    // The callbacks hold a weak pointer because the editor owns these widgets; a shared one would
    // form a cycle and keep the editor alive. shared_from_this needs the editor to be owned by a
    // shared pointer, so this cannot run from the constructor.
    std::weak_ptr<DialogueEditorState> self = std::static_pointer_cast<DialogueEditorState>(shared_from_this());
    angryCheckbox->callback = [self] {
        auto s = self.lock();
        if (!s) return;
        s->updateTextBox();
        const rt::Dynamic line = s->currentLine();
        // Only angry or normal is stored. The center forms of the bubble are not part of the line;
        // updateTextBox derives them from the portrait's side.
        if (line.isRecord()) line.asRecord()->set("boxState", s->angryCheckbox->checked ? "angry" : "normal");
    };
    lineInputText = std::make_shared<PxUIInputText>(10, speedStepper->y + 45, 200, DEFAULT_TEXT, 8);
    blockPressWhileTypingOn.push_back(lineInputText);
    auto loadButton = PxButton::make(20, lineInputText->y + 30, std::string("Load Dialogue"), [self] {
        if (auto s = self.lock()) s->loadDialogue();
    });
    auto saveButton = PxButton::make(loadButton->x + 120, loadButton->y, std::string("Save Dialogue"), [self] {
        if (auto s = self.lock()) s->saveDialogue();
    });
    page->add(std::make_shared<PxUIText>(10, speedStepper->y - 18, 0, std::string("Interval/Speed (ms):")));
    page->add(std::make_shared<PxUIText>(10, characterInputText->y - 18, 0, std::string("Character:")));
    page->add(std::make_shared<PxUIText>(10, lineInputText->y - 18, 0, std::string("Text:")));
    page->add(characterInputText);
    page->add(angryCheckbox);
    page->add(speedStepper);
    page->add(lineInputText);
    page->add(loadButton);
    page->add(saveButton);
    UI_box->addGroup(page);
}

// curAnim counts from 0 and the caption from 1, so index 0 of 5 reads (1 / 5).
void DialogueEditorState::showAnimText(const std::string& anim) {
    const auto count = portraitAnimations().size();
    animText->set_text("Animation: " + anim + " (" + std::to_string(curAnim + 1) + " / " + std::to_string(count) +
                       ") - Press W or S to scroll");
}

// Leaves the result in character->jsonFile, which reloadCharacter, updateTextBox and
// portraitAnimations read, so it goes before them. If the default portrait fails as well, the
// error is only traced and the editor carries on.
void DialogueEditorState::loadPortrait(const std::string& name) {
    try {
        character->reloadCharacterJson(name);
    } catch (const std::exception& e) {
        // A half-typed or broken portrait file must not end the editor: the default stands in.
        RT_TRACE(std::string("Dialogue portrait not used: ") + e.what());
        try {
            character->reloadCharacterJson(DialogueCharacter::DEFAULT_CHARACTER);
        } catch (const std::exception& e2) {
            RT_TRACE(e2.what());
        }
    }
}

// Moves the selection by add and redraws everything; 0 redraws in place and brings a stale index
// back into range. With 3 lines, a step on from index 2 gives 3 and wraps to 0, and a step back
// from 0 gives -1 and wraps to 2.
void DialogueEditorState::changeText(int32_t add) {
    rt::Array list = lineList();
    if (!list || list->empty()) {
        // A missing or empty list gets one default line, so count is at least 1 and the wrapped
        // index is valid. Storing the same array in the file makes later edits reach it.
        list = rt::makeArray({copyDefaultLine()});
        lines(list);
    }
    const auto count = static_cast<int32_t>(list->size());
    curSelected += add;
    if (curSelected < 0) curSelected = count - 1;
    else if (curSelected >= count) curSelected = 0;

    const rt::Dynamic line = currentLine();
    // The widgets are filled first because the steps below read them: updateTextBox the checkbox,
    // reloadText the text field and characterAnimSpeed the stepper.
    characterInputText->set_text(EditorFile::text(line, "portrait"));
    lineInputText->set_text(EditorFile::text(line, "text"));
    angryCheckbox->set_checked(EditorFile::text(line, "boxState") == "angry");
    speedStepper->set_value(EditorFile::number(line.field("speed"), 0.05));

    // Dropped to 0 before the portrait changes, since the old index belongs to the previous
    // portrait's animations. It stays 0 if no animation matches the line's expression.
    curAnim = 0;
    loadPortrait(characterInputText->get_text());
    reloadCharacter();
    updateTextBox();
    reloadText(line.field("speed").isNumber() ? line.field("speed").asFloat() : 0.05);

    const auto anims = portraitAnimations();
    if (!anims.empty()) {
        const std::string expression = EditorFile::text(line, "expression");
        for (size_t i = 0; i < anims.size(); ++i)
            if (EditorFile::text(anims[i], "anim") == expression) {
                curAnim = static_cast<int32_t>(i);
                break;
            }
        const std::string anim = EditorFile::text(anims[static_cast<size_t>(curAnim)], "anim");
        // Plays the line's own expression over the first animation that reloadText may have
        // started. It needs the daText that reloadText just made.
        character->playAnim(anim, daText->finishedText);
        showAnimText(anim);
    } else {
        animText->set_text("ERROR! NO ANIMATIONS FOUND");
    }
    // The rate is set on the current animation only, so it has to be applied again after a
    // different one is played.
    characterAnimSpeed();
    selectedText->set_text("Line: (" + std::to_string(curSelected + 1) + " / " + std::to_string(count) +
                           ") - Press A or D to scroll");
}

// Rebuilds the sprite from character->jsonFile: frames, then animations, then size, and position
// last.
void DialogueEditorState::reloadCharacter() {
    const rt::Dynamic& record = character->jsonFile;
    const std::string image = EditorFile::text(record, "image");
    // An image name that isSafeKey turns down loads nothing, and the sprite keeps the frames it
    // had.
    if (Paths::isSafeKey("dialogue/" + image)) character->set_frames(Paths::getSparrowAtlas("dialogue/" + image));
    character->reloadAnimations();
    const double s = EditorFile::number(record.field("scale"), 1);
    character->setGraphicSize(static_cast<int32_t>(character->get_width() * DialogueCharacter::DEFAULT_SCALE * s));
    // Has to come before the placement, as center and right are worked out from the width. On a
    // screen 1280 wide, a centered portrait of width 400 lands at 640 - 200 = 440. Any side other
    // than center or right is placed on the left.
    character->updateHitbox();

    character->set_y(DialogueBoxOrvel::DEFAULT_CHAR_Y);
    const std::string side = EditorFile::text(record, "dialogue_pos");
    if (side == "center") character->set_x(PxG::width * 0.5 - character->get_width() * 0.5);
    else if (side == "right") character->set_x(PxG::width - character->get_width() + DialogueBoxOrvel::RIGHT_CHAR_X);
    else character->set_x(DialogueBoxOrvel::LEFT_CHAR_X);
    // The file's position is an offset added to the place its side gives, not a place on the
    // screen.
    character->set_x(character->x + EditorFile::pairAt(record, "position", 0));
    character->set_y(character->y + EditorFile::pairAt(record, "position", 1));

    character->playAnim();
    if (character->animation->get_curAnim()) characterAnimSpeed();
    const auto anims = portraitAnimations();
    // When the portrait name is edited, curAnim may still come from the previous portrait, so it
    // is capped here: index 4 with 2 animations reads entry 1. The empty test comes first because
    // size() - 1 would wrap around on an empty list.
    if (!character->animation->get_curAnim() || anims.empty()) animText->set_text("ERROR! NO ANIMATIONS FOUND");
    else showAnimText(EditorFile::text(anims[std::min(static_cast<size_t>(curAnim), anims.size() - 1)], "anim"));
}

// Picks one of four bubble animations from the checkbox and the portrait's side, so it has to run
// again when either changes.
void DialogueEditorState::updateTextBox() {
    // Reset first, or the flip set for a left portrait would stay on for the next one.
    box->flipX = false;
    const bool angry = angryCheckbox->checked;
    const std::string side = EditorFile::text(character->jsonFile, "dialogue_pos");
    std::string anim;
    if (side == "center") {
        anim = angry ? "center-angry" : "center";
    } else {
        anim = angry ? "angry" : "normal";
        if (side == "left") box->flipX = true;
    }
    box->animation->play(anim, true);
    // Runs after play, when the box already shows the newly chosen animation.
    DialogueBoxOrvel::updateBoxOffsets(box);
}

// Replaces the preview text with a new Alphabet built from the text field, not from the stored
// line. A speed of 0 shows the whole text at once.
void DialogueEditorState::reloadText(double speed) {
    if (daText) {
        // The old text's timer is stopped before the object is removed and destroyed, so it cannot
        // go on typing into a dead object.
        daText->killTheTimer();
        daText->kill();
        remove(daText);
        daText->destroy();
    }
    speed = dialogueTypingSpeed(speed);
    std::string text = lineInputText->get_text();
    // An empty field still gets a text object, holding one space, because other methods use daText
    // without a null test.
    if (text.empty()) text = " ";
    daText = std::make_shared<Alphabet>(DialogueBoxOrvel::DEFAULT_TEXT_X, DialogueBoxOrvel::DEFAULT_TEXT_Y, text, false, true,
                                        speed, 0.7);
    MusicBeatState::add(daText);

    // Only text that is typed out starts the expression again; at speed 0 the portrait is left as
    // it is. The index is tested because the portrait may have no animations.
    if (speed > 0) {
        const auto anims = portraitAnimations();
        if (static_cast<size_t>(curAnim) < anims.size()) {
            character->playAnim(EditorFile::text(anims[static_cast<size_t>(curAnim)], "anim"));
            characterAnimSpeed();
        }
    }
    std::string state = lineInputText->get_text();
    if (state.empty()) state = "(Empty)";
    else if (state.size() < 3) state += "  ";
    presence.set("Dialogue Editor", state);
}

// Reads the stepper, so its value must be set first. It does nothing when no animation is current.
void DialogueEditorState::characterAnimSpeed() {
    if (const auto& anim = character->animation->get_curAnim()) anim->set_frameRate(animFrameRate(speedStepper->get_value()));
}

// Steps through the portrait's animations and wraps at both ends: with 5 of them, a step on from
// index 4 goes to 0.
void DialogueEditorState::stepExpression(int32_t step) {
    const auto anims = portraitAnimations();
    if (anims.empty()) return;
    curAnim += step;
    if (curAnim < 0) curAnim = static_cast<int32_t>(anims.size()) - 1;
    else if (curAnim >= static_cast<int32_t>(anims.size())) curAnim = 0;
    const std::string anim = EditorFile::text(anims[static_cast<size_t>(curAnim)], "anim");
    // An animation listed in the file but absent from dialogueAnimations is neither played nor
    // stored as the line's expression, though the caption still shows it.
    if (character->dialogueAnimations->exists(anim)) {
        character->playAnim(anim, daText->finishedText);
        const rt::Dynamic line = currentLine();
        if (line.isRecord()) line.asRecord()->set("expression", anim);
    }
    showAnimText(anim);
}

void DialogueEditorState::getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic&, const rt::Array&) {
    const rt::Dynamic line = currentLine();
    if (id == PxUIInputText::CHANGE_EVENT) {
        const auto f = sender.isObject() ? sender.asObject<PxUIInputText>() : nullptr;
        if (f == characterInputText) {
            // The portrait file is read first, then the sprite is rebuilt from it, then the
            // bubble, whose shape and flip depend on the new portrait's side.
            loadPortrait(f->get_text());
            reloadCharacter();
            updateTextBox();
            const auto anims = portraitAnimations();
            if (!anims.empty()) {
                curAnim = 0;
                const std::string anim = EditorFile::text(anims[0], "anim");
                character->playAnim(anim, daText->finishedText);
                showAnimText(anim);
            } else {
                animText->set_text("ERROR! NO ANIMATIONS FOUND");
            }
            characterAnimSpeed();
            // The typed name is stored even when the default portrait is standing in for it.
            if (line.isRecord()) line.asRecord()->set("portrait", f->get_text());
        } else if (f == lineInputText) {
            // Speed 0 shows the text whole at each keystroke instead of typing it out again from
            // the start.
            reloadText(0);
            if (line.isRecord()) line.asRecord()->set("text", f->get_text());
        }
    } else if (id == PxUINumericStepper::CHANGE_EVENT) {
        const auto s = sender.isObject() ? sender.asObject<PxUINumericStepper>() : nullptr;
        if (s != speedStepper) return;
        reloadText(speedStepper->get_value());
        // Stored as the preview uses it, so a value below 0.001, such as 0.0004, is saved as 0.
        if (line.isRecord()) line.asRecord()->set("speed", dialogueTypingSpeed(speedStepper->get_value()));
    }
}

void DialogueEditorState::update(double elapsed) {
    // Once the editor is leaving, only the base class still runs, and no key can change the lines.
    if (transitioning) {
        MusicBeatState::update(elapsed);
        return;
    }
    if (const auto& anim = character->animation->get_curAnim()) {
        // While the text is still being typed, a finished animation starts over so that the
        // portrait keeps talking. Once the text is complete, a looping expression is allowed to
        // end and is then played with the finished flag set.
        if (!daText->finishedText) {
            if (anim->finished) anim->restart();
        } else if (character->animationIsLoop() && anim->finished) {
            character->playAnim(anim->name.value_or(""), true);
        }
    }
    const PxUIInputTextPtr typing = EditorFile::guard(blockPressWhileTypingOn, true);
    // Letters typed into a field must not act as shortcuts, so the editor's keys are read only in
    // the branch without a field.
    if (typing) {
        EditorFile::paste(typing, *this);
        const auto& just = PxG::keys->justPressed;
        if (just->check(PxKey::ENTER)) {
            if (typing == lineInputText) {
                // Enter adds the two characters backslash and n, not a real line break, which is
                // why the caret moves by 2. In the other fields Enter just gives up the focus.
                typing->set_text(typing->get_text() + "\\n");
                typing->set_caretIndex(typing->caretIndex + 2);
            } else {
                typing->set_hasFocus(false);
            }
        }
        // A typing burst settles before the presence hears it.
        presence.update(elapsed);
    } else if (PxG::keys) {
        presence.flush();
        const auto& just = PxG::keys->justPressed;
        if (just->check(PxKey::SPACE)) reloadText(speedStepper->get_value());
        if (just->check(PxKey::ESCAPE)) {
            EditorFile::backToHub();
            // Set in the same frame, so the test below already skips the editing keys.
            transitioning = true;
        }
        if (!transitioning) {
            if (just->check(PxKey::W)) stepExpression(1);
            if (just->check(PxKey::D)) changeText(1);
            if (just->check(PxKey::S)) stepExpression(-1);
            if (just->check(PxKey::A)) changeText(-1);
            // If O and P go down in the same frame, only the removal happens.
            if (just->check(PxKey::O)) removeLine();
            else if (just->check(PxKey::P)) addLine();
        }
    }
    MusicBeatState::update(elapsed);
}

// The selection index stays put, so the following line takes the removed one's place. Removing the
// last of 3 lines leaves index 2 with 2 lines, which changeText wraps to 0. Removing the only line
// puts a default one in its place.
void DialogueEditorState::removeLine() {
    rt::Array list = lineList();
    if (list && curSelected < static_cast<int32_t>(list->size())) list->erase(list->begin() + curSelected);
    if (!list || list->empty()) lines(rt::makeArray({copyDefaultLine()}));
    changeText();
}

void DialogueEditorState::addLine() {
    rt::Array list = lineList();
    if (!list) return;
    // The new line goes right after the current one, and changeText(1) then selects it: with index
    // 1 of 3 it is inserted at 2, which becomes the selection. The min keeps the position within
    // the list.
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(static_cast<size_t>(curSelected) + 1, list->size())),
                 copyDefaultLine());
    changeText(1);
}

void DialogueEditorState::loadDialogue() {
    std::weak_ptr<DialogueEditorState> self = std::static_pointer_cast<DialogueEditorState>(shared_from_this());
    files.load(
        TRACE_PLACE,
        [](const rt::Dynamic& r) {
            // Returns the reason for turning a file down; an empty string accepts it. A file
            // therefore needs at least one line to be loaded.
            const rt::Dynamic list = r.field("dialogue");
            return list.isArray() && !list.asArray()->empty() ? std::string() : std::string("has no lines in \"dialogue\"");
        },
        [self](const rt::Dynamic& record, const std::string&) {
            // The callback holds only a weak pointer, so it does nothing if the editor is gone by
            // the time the record arrives.
            auto s = self.lock();
            if (!s || record.isNull()) return;
            // Repaired before it becomes the current file, so changeText meets only record
            // entries. The selection index is kept if the new list is long enough; index 5 with 3
            // lines goes to 0.
            s->repairLines(record);
            s->dialogueFile = record;
            s->changeText();
        });
}

// Reads no widgets, because edits are written into dialogueFile as they are made.
void DialogueEditorState::saveDialogue() { files.save(EditorFile::jsonText(dialogueFile), "dialogue.json"); }

// Makes the listed fields and methods reachable by name through the runtime; a member not listed
// here is not exposed by this class.
void DialogueEditorState::describe(rt::ClassBuilder<DialogueEditorState>& c) {
    c.name("editors.DialogueEditorState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("dialogueFile", &DialogueEditorState::dialogueFile);
    c.field("curSelected", &DialogueEditorState::curSelected);
    c.field("curAnim", &DialogueEditorState::curAnim);
    c.field("transitioning", &DialogueEditorState::transitioning);
    c.method("changeText", &DialogueEditorState::changeText);
    c.method("reloadText", &DialogueEditorState::reloadText);
    c.method("loadDialogue", &DialogueEditorState::loadDialogue);
    c.method("saveDialogue", &DialogueEditorState::saveDialogue);
    c.staticFunction("ClipboardAdd", &DialogueEditorState::ClipboardAdd);
}
