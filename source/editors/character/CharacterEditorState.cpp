#include "source/editors/character/CharacterEditorState.h"
#include "source/editors/EditorFile.h"
#include "source/editors/character/CharacterEditorShared.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/system/debug/DebuggerIcons.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "platform/net/FileReference.h"
#include "platform/system/Clipboard.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/play/Character.h"
#include "source/play/HealthIcon.h"
#include "source/play/PlayState.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/FrontScreenLinks.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(CharacterEditorState)

namespace {

using namespace charedit;

std::shared_ptr<std::vector<PxCameraPtr>> onCamera(const PxCameraPtr& camera) {
    return std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camera});
}

int32_t intAt(const rt::Dynamic& list, size_t i) { return rt::toInt(std::trunc(numberAt(list, i))); }

bool keyJust(int32_t code) { return PxG::keys && PxG::keys->checkStatus(code, PxInputStatus::JUST_PRESSED); }
bool keyHeld(int32_t code) { return PxG::keys && PxG::keys->checkStatus(code, PxInputStatus::PRESSED); }

}  // namespace

const std::string CharacterEditorState::HELP_TEXT = [] {
    const char* lines[] = {"E/Q - Camera Zoom In/Out",           "JKLI - Move Camera",
                           "W/S - Previous/Next Animation",      "Space - Play Animation",
                           "Arrow Keys - Move Character Offset", "Z - Reset Current Offset",
                           "Hold Shift to Move 10x faster"};
    std::string text;
    for (size_t i = 0; i < std::size(lines); ++i) {
        if (i > 0) text += "\t\t\t\n";
        text += lines[i];
        text += '\n';
    }
    return text;
}();

CharacterEditorState::CharacterEditorState(const std::optional<std::string>& name, bool toPlayState) {
    if (name) daAnim = *name;
    goToPlayState = toPlayState;
    // The name becomes file paths (the character file, the proposed save name): one below the
    // characters folder only.
    if (!Paths::isSafeKey(daAnim) || daAnim.empty()) {
        RT_TRACE("Refused the character name \"" + daAnim + "\" (it leaves the assets and mods trees); editing " +
                 Character::DEFAULT_CHARACTER);
        daAnim = Character::DEFAULT_CHARACTER;
    }
}

void CharacterEditorState::create() {
    camEditor = std::make_shared<PxCamera>(0, 0, PxG::width, PxG::height);
    camHUD = std::make_shared<PxCamera>(0, 0, PxG::width, PxG::height);
    camMenu = std::make_shared<PxCamera>(0, 0, PxG::width, PxG::height);
    camHUD->bgColor &= 0x00FFFFFFu;
    camMenu->bgColor &= 0x00FFFFFFu;
    PxG::cameras->reset(camEditor);
    PxG::cameras->add(camHUD);
    PxG::cameras->add(camMenu);
    PxCamera::set_defaultCameras(onCamera(camEditor));

    bgLayer = std::make_shared<PxTypedGroup<PxSprite>>();
    add(bgLayer);
    charLayer = std::make_shared<PxTypedGroup<Character>>();
    add(charLayer);

    cameraFollowPointer = std::make_shared<PxSprite>(0, 0);
    cameraFollowPointer->loadGraphic(PxGraphic::fromClass(GraphicCursorCross::bitmapClass()));
    cameraFollowPointer->setGraphicSize(40, 40);
    cameraFollowPointer->updateHitbox();
    cameraFollowPointer->set_color(int32_t(0xFFFFFFFFu));
    add(cameraFollowPointer);

    changeBGbutton = PxButton::make(PxG::width - 360, 25, std::string(), [this] {
        onPixelBG = !onPixelBG;
        reloadBGs();
    });
    changeBGbutton->set_cameras(onCamera(camMenu));

    loadChar(daAnim.rfind("bf", 0) != 0, false);

    healthBarBG = std::make_shared<PxSprite>(30, PxG::height - 75);
    healthBarBG->loadGraphic(Paths::image("healthBar"));
    healthBarBG->scrollFactor->set(0, 0);
    add(healthBarBG);
    healthBarBG->set_cameras(onCamera(camHUD));

    leHealthIcon = std::make_shared<HealthIcon>(char_->healthIcon.toString(), false);
    leHealthIcon->set_y(PxG::height - 150);
    add(leHealthIcon);
    leHealthIcon->set_cameras(onCamera(camHUD));

    dumbTexts = std::make_shared<PxTypedGroup<PxText>>();
    add(dumbTexts);
    dumbTexts->set_cameras(onCamera(camHUD));

    textAnim = std::make_shared<PxText>(300, 16);
    textAnim->setFormat(Paths::font("vcr.ttf"), 16, int32_t(0xFFFFFFFFu), std::string("right"),
                        PxTextBorderStyle::OUTLINE, int32_t(0xFF000000u));
    textAnim->set_borderSize(1);
    textAnim->set_size(32);
    textAnim->scrollFactor->set(0, 0);
    textAnim->set_cameras(onCamera(camHUD));
    add(textAnim);

    genBoyOffsets();

    camFollow = std::make_shared<PxObject>(0, 0, 2, 2);
    camFollow->set_x((PxG::width - 2) / 2.0);
    camFollow->set_y((PxG::height - 2) / 2.0);
    add(camFollow);

    auto tipText = std::make_shared<PxText>(PxG::width - 20, PxG::height, 0, HELP_TEXT, 12);
    tipText->set_cameras(onCamera(camHUD));
    tipText->setFormat(std::nullopt, 12, int32_t(0xFFFFFFFFu), std::string("center"), PxTextBorderStyle::OUTLINE,
                       int32_t(0xFF000000u));
    tipText->scrollFactor->set(0, 0);
    tipText->set_borderSize(1);
    tipText->set_x(tipText->x - tipText->get_width());
    tipText->set_y(tipText->y - (tipText->get_height() - 10));
    add(tipText);

    PxG::camera->follow(camFollow);

    // Widgets load the toolkit's images by key; the ones the content does not ship are drawn.
    for (const char* key : {PxUIAssets::IMG_BOX, PxUIAssets::IMG_DROPDOWN, PxUIAssets::IMG_BUTTON_THIN,
                            PxUIAssets::IMG_HILIGHT, PxUIAssets::IMG_INVIS, PxUIAssets::IMG_CHECK_BOX,
                            PxUIAssets::IMG_CHECK_MARK, PxUIAssets::IMG_PLUS, PxUIAssets::IMG_MINUS})
        PxUIDefaultImages::get(key);
    const auto tabBox = [&](std::initializer_list<const char*> names, double width, double height) {
        rt::Array tabs = rt::makeArray();
        for (const char* n : names) tabs->push_back(rt::Dynamic(rt::makeRecord({{"name", n}, {"label", n}})));
        auto box = PxUITabMenu::make(nullptr, std::nullopt, tabs, nullptr, true);
        box->set_cameras(onCamera(camMenu));
        box->resize(width, height);
        return box;
    };
    UI_box = tabBox({"Settings"}, 250, 120);
    UI_box->set_x(PxG::width - 275);
    UI_box->set_y(25);
    UI_box->scrollFactor->set(0, 0);
    UI_characterbox = tabBox({"Character", "Animations"}, 350, 250);
    UI_characterbox->set_x(UI_box->x - 100);
    UI_characterbox->set_y(UI_box->y + UI_box->get_height());
    UI_characterbox->scrollFactor->set(0, 0);
    add(UI_characterbox);
    add(UI_box);
    add(changeBGbutton);

    addSettingsUI();
    addCharacterUI();
    addAnimationsUI();
    UI_characterbox->set_selected_tab_id("Character");

    // A failed save says so where the user looks: under the panels.
    saveStatusText = std::make_shared<PxText>(PxG::width - 375, 400, 350, std::string(), 12);
    saveStatusText->setFormat(std::nullopt, 12, int32_t(0xFFFF6060u), std::string("left"),
                              PxTextBorderStyle::OUTLINE, int32_t(0xFF000000u));
    saveStatusText->scrollFactor->set(0, 0);
    saveStatusText->set_cameras(onCamera(camHUD));
    add(saveStatusText);

    if (PxG::mouse) PxG::mouse->set_visible(true);
    reloadCharacterOptions();
    MusicBeatState::create();
}

void CharacterEditorState::destroy() {
    if (_file) removeSaveListeners();
    _file = nullptr;
    MusicBeatState::destroy();
}

void CharacterEditorState::update(double elapsed) {
    const rt::Array anims = char_ && char_->animationsArray.isArray() ? char_->animationsArray.asArray() : nullptr;
    const auto entryAt = [&](int32_t i) -> rt::Dynamic {
        return anims && i >= 0 && size_t(i) < anims->size() ? anims->at(size_t(i)) : rt::Dynamic();
    };
    if (const rt::Dynamic entry = entryAt(curAnim); !entry.isNull()) {
        std::string text = entry.field("anim").toString();
        const auto found = char_->animation->getByName(text);
        if (!found || found->get_numFrames() == 0) text += " (ERROR!)";
        textAnim->set_text(text);
    } else {
        textAnim->set_text("");
    }

    std::vector<PxUIInputTextPtr> typed = {animationInputText, imageInputText, healthIconInputText, animationNameInputText,
                                           animationIndicesInputText};
    for (const auto& f : EditorFile::stepperFields({singDurationStepper, scaleStepper, positionXStepper, positionYStepper,
                                                    positionCameraXStepper, positionCameraYStepper, healthColorStepperR,
                                                    healthColorStepperG, healthColorStepperB, animationNameFramerate}))
        typed.push_back(f);
    for (const auto& field : typed) {
        if (!field || !field->hasFocus) continue;
        // The toolkit's field pastes a Control+V itself; the editor pastes only where the field
        // merely typed the "v" (which ClipboardAdd drops), so the text is never pasted twice.
        const std::string before = field == lastFocusedField_ ? lastFocusedText_ : field->text;
        const bool typedV = field->text.size() == before.size() + 1 && field->text.compare(0, before.size(), before) == 0 &&
                            (field->text.back() == 'v' || field->text.back() == 'V');
        const bool fieldPasted = field->text != before && !typedV;
        if (keyHeld(PxKey::CONTROL) && keyJust(PxKey::V) && !fieldPasted) {
            if (platform::Clipboard::getText()) {
                field->set_text(ClipboardAdd(field->text));
                field->set_caretIndex(int32_t(field->text.size()));
                getEvent(PxUIInputText::CHANGE_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(field)),
                         rt::Dynamic(), rt::makeArray());
            }
        }
        if (keyJust(PxKey::ENTER)) field->set_hasFocus(false);
        lastFocusedField_ = field;
        lastFocusedText_ = field->text;
        EditorFile::volumeKeys(true);
        MusicBeatState::update(elapsed);
        return;
    }
    lastFocusedField_ = nullptr;
    EditorFile::volumeKeys(false);

    const bool listOpen = charDropDown && charDropDown->dropPanel && charDropDown->dropPanel->visible;
    if (!listOpen) {
        if (keyJust(PxKey::ESCAPE)) {
            leave();
            return;
        }
        PxCamera& cam = *PxG::camera;
        if (keyJust(PxKey::R)) cam.set_zoom(1);
        if (keyHeld(PxKey::E) && cam.zoom < 3) cam.set_zoom(std::min(3.0, cam.zoom + cam.zoom * elapsed));
        if (keyHeld(PxKey::Q) && cam.zoom > 0.1) cam.set_zoom(std::max(0.1, cam.zoom - cam.zoom * elapsed));

        if (keyHeld(PxKey::I) || keyHeld(PxKey::J) || keyHeld(PxKey::K) || keyHeld(PxKey::L)) {
            const double speed = 500 * elapsed * (keyHeld(PxKey::SHIFT) ? 4 : 1);
            if (keyHeld(PxKey::I)) camFollow->set_y(camFollow->y - speed);
            else if (keyHeld(PxKey::K)) camFollow->set_y(camFollow->y + speed);
            if (keyHeld(PxKey::J)) camFollow->set_x(camFollow->x - speed);
            else if (keyHeld(PxKey::L)) camFollow->set_x(camFollow->x + speed);
        }

        if (anims && !anims->empty()) {
            const int32_t count = int32_t(anims->size());
            if (keyJust(PxKey::W)) curAnim -= 1;
            if (keyJust(PxKey::S)) curAnim += 1;
            if (curAnim < 0) curAnim = count - 1;
            if (curAnim >= count) curAnim = 0;
            rt::Dynamic entry = anims->at(size_t(curAnim));
            const std::string anim = entry.isRecord() ? entry.field("anim").toString() : std::string();
            if (keyJust(PxKey::W) || keyJust(PxKey::S) || keyJust(PxKey::SPACE)) {
                char_->playAnim(anim, true);
                genBoyOffsets();
            }
            // The help names Z for the reset, so Z does it too; R keeps it as well.
            if ((keyJust(PxKey::R) || keyJust(PxKey::Z)) && entry.isRecord()) {
                entry.setField("offsets", rt::Dynamic(rt::makeArray({0, 0})));
                char_->addOffset(anim, 0, 0);
                ghostChar->addOffset(anim, 0, 0);
                genBoyOffsets();
            }
            const int32_t step = keyHeld(PxKey::SHIFT) ? 10 : 1;
            const std::pair<int32_t, std::pair<int, int>> arrows[] = {
                {PxKey::LEFT, {0, 1}}, {PxKey::RIGHT, {0, -1}}, {PxKey::UP, {1, 1}}, {PxKey::DOWN, {1, -1}}};
            for (const auto& [code, change] : arrows) {
                if (!keyJust(code) || !entry.isRecord()) continue;
                const rt::Dynamic old = entry.field("offsets");
                int32_t pair[2] = {intAt(old, 0), intAt(old, 1)};
                pair[change.first] = rt::addInt(pair[change.first], change.second * step);
                entry.setField("offsets", rt::Dynamic(rt::makeArray({pair[0], pair[1]})));
                char_->addOffset(anim, pair[0], pair[1]);
                ghostChar->addOffset(anim, pair[0], pair[1]);
                char_->playAnim(anim, false);
                const auto& mine = char_->animation->get_curAnim();
                const auto& ghosts = ghostChar->animation->get_curAnim();
                if (mine && ghosts && mine->name == ghosts->name && ghosts->name)
                    ghostChar->playAnim(*ghosts->name, false);
                genBoyOffsets();
            }
        }
    }
    camMenu->set_zoom(PxG::camera->zoom);
    ghostChar->setPosition(char_->x, char_->y);
    MusicBeatState::update(elapsed);
}

void CharacterEditorState::leave() {
    if (goToPlayState) {
        MusicBeatState::switchState(std::make_shared<PlayState>());
    } else {
        MusicBeatState::switchState(FrontScreenLinks::editorHub());
        if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
    }
    if (PxG::mouse) PxG::mouse->set_visible(false);
}

void CharacterEditorState::getEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic&,
                                    const rt::Array&) {
    if (!char_ || !sender.isObject()) return;
    const auto lengthen = [](rt::Dynamic& list, size_t index) {
        if (!list.isArray()) list = rt::Dynamic(rt::makeArray());
        auto& items = *list.asArray();
        while (items.size() <= index) items.push_back(rt::Dynamic(0));
        return &items[index];
    };
    if (name == PxUIInputText::CHANGE_EVENT) {
        const auto field = sender.asObject<PxUIInputText>();
        if (!field) return;
        if (field == healthIconInputText) {
            leHealthIcon->changeIcon(field->text);
            char_->healthIcon = rt::Dynamic(field->text);
            updatePresence();
        } else if (field == imageInputText) {
            char_->imageFile = rt::Dynamic(field->text);
        }
        return;
    }
    if (name != PxUINumericStepper::CHANGE_EVENT) return;
    const auto stepper = sender.asObject<PxUINumericStepper>();
    if (!stepper) return;
    const double value = stepper->get_value();
    if (stepper == scaleStepper) {
        reloadCharacterImage();
        char_->jsonScale = value;
        const double w = std::trunc(char_->width * char_->jsonScale);
        char_->setGraphicSize(std::isfinite(w) && std::fabs(w) < 1e9 ? int32_t(w) : 0);
        char_->updateHitbox();
        reloadGhost();
        updatePointerPos();
        if (const auto& cur = char_->animation->get_curAnim(); cur && cur->name) char_->playAnim(*cur->name, true);
    } else if (stepper == positionXStepper) {
        *lengthen(char_->positionArray, 0) = rt::Dynamic(value);
        char_->set_x(value + OFFSET_X + 100);
        updatePointerPos();
    } else if (stepper == positionYStepper) {
        *lengthen(char_->positionArray, 1) = rt::Dynamic(value);
        char_->set_y(value);
        updatePointerPos();
    } else if (stepper == positionCameraXStepper) {
        *lengthen(char_->cameraPosition, 0) = rt::Dynamic(value);
        updatePointerPos();
    } else if (stepper == positionCameraYStepper) {
        *lengthen(char_->cameraPosition, 1) = rt::Dynamic(value);
        updatePointerPos();
    } else if (stepper == singDurationStepper) {
        // Otherwise the stepper's value would never reach the saved file.
        char_->singDuration = value;
    } else if (stepper == healthColorStepperR || stepper == healthColorStepperG || stepper == healthColorStepperB) {
        const size_t index = stepper == healthColorStepperR ? 0 : stepper == healthColorStepperG ? 1 : 2;
        auto& colors = char_->healthColorArray;
        if (colors.size() <= index) colors.resize(index + 1, 0);
        colors[index] = rt::toInt(std::floor(value + 0.5));
        const auto component = [&](size_t i) { return i < colors.size() ? std::clamp(colors[i], 0, 255) : 0; };
        healthBarBG->set_color(int32_t(0xFF000000u + uint32_t(component(0)) * 65536u + uint32_t(component(1)) * 256u +
                                       uint32_t(component(2))));
    }
}

void CharacterEditorState::genBoyOffsets() {
    emptyGroup(*dumbTexts);
    int n = 0;
    char_->animOffsets->forEach([&](const std::string& anim, const rt::Dynamic& pair) {
        const std::string line =
            anim + ": [" + rt::floatToText(numberAt(pair, 0)) + "," + rt::floatToText(numberAt(pair, 1)) + "]";
        auto text = std::make_shared<PxText>(10, 20 + 18 * n, 0, line, 15);
        text->setFormat(std::nullopt, 16, int32_t(0xFFFFFFFFu), std::string("center"), PxTextBorderStyle::OUTLINE,
                        int32_t(0xFF000000u));
        text->scrollFactor->set(0, 0);
        text->set_borderSize(1);
        dumbTexts->add(text);
        text->set_cameras(onCamera(camHUD));
        ++n;
    });
    textAnim->set_visible(true);
    if (dumbTexts->length == 0) {
        auto text = std::make_shared<PxText>(10, 38, 0, std::string("ERROR! No animations found."), 15);
        text->scrollFactor->set(0, 0);
        text->set_borderSize(1);
        dumbTexts->add(text);
        textAnim->set_visible(false);
    }
}

void CharacterEditorState::updatePointerPos() {
    double x = char_->x + char_->width / 2;
    double y = char_->y + char_->height / 2;
    if (char_->isPlayer) x -= numberAt(char_->cameraPosition, 0) + 100;
    else x += numberAt(char_->cameraPosition, 0) + 150;
    y += numberAt(char_->cameraPosition, 1) - 100;
    x -= cameraFollowPointer->width / 2;
    y -= cameraFollowPointer->height / 2;
    cameraFollowPointer->setPosition(x, y);
}

void CharacterEditorState::updatePresence() {
    DiscordClient::changePresence(std::string("Character Editor"), "Character: " + daAnim,
                                  leHealthIcon ? leHealthIcon->getCharacter() : std::string());
}

void CharacterEditorState::reloadCharacterOptions() {
    if (!UI_characterbox) return;
    imageInputText->set_text(char_->imageFile.isString() ? char_->imageFile.asString() : std::string());
    healthIconInputText->set_text(char_->healthIcon.isString() ? char_->healthIcon.asString() : std::string());
    singDurationStepper->set_value(char_->singDuration);
    scaleStepper->set_value(char_->jsonScale);
    flipXCheckBox->set_checked(char_->originalFlipX);
    noAntialiasingCheckBox->set_checked(char_->noAntialiasing);
    resetHealthBarColor();
    leHealthIcon->changeIcon(healthIconInputText->text);
    positionXStepper->set_value(numberAt(char_->positionArray, 0));
    positionYStepper->set_value(numberAt(char_->positionArray, 1));
    positionCameraXStepper->set_value(numberAt(char_->cameraPosition, 0));
    positionCameraYStepper->set_value(numberAt(char_->cameraPosition, 1));
    reloadAnimationDropDown();
    updatePresence();
}

void CharacterEditorState::resetHealthBarColor() {
    const auto& colors = char_->healthColorArray;
    const auto at = [&](size_t i) { return i < colors.size() ? colors[i] : 0; };
    healthColorStepperR->set_value(at(0));
    healthColorStepperG->set_value(at(1));
    healthColorStepperB->set_value(at(2));
    const auto part = [&](size_t i) { return uint32_t(std::clamp(at(i), 0, 255)); };
    healthBarBG->set_color(int32_t(0xFF000000u + part(0) * 65536u + part(1) * 256u + part(2)));
}

rt::Dynamic CharacterEditorState::findAnimationByName(const std::optional<std::string>& name) const {
    if (!char_ || !char_->animationsArray.isArray()) return rt::Dynamic();
    for (const rt::Dynamic& entry : *char_->animationsArray.asArray()) {
        const rt::Dynamic anim = entry.isRecord() ? entry.field("anim") : rt::Dynamic();
        if (name ? (anim.isString() && anim.asString() == *name) : anim.isNull()) return entry;
    }
    return rt::Dynamic();
}

std::string CharacterEditorState::ClipboardAdd(const std::optional<std::string>& prefix) const {
    std::string text = prefix.value_or("");
    if (!text.empty() && (text.back() == 'v' || text.back() == 'V')) text.pop_back();
    std::string pasted = platform::Clipboard::getText().value_or("");
    pasted.erase(std::remove(pasted.begin(), pasted.end(), '\n'), pasted.end());
    return text + pasted;
}

void CharacterEditorState::describe(rt::ClassBuilder<CharacterEditorState>& c) {
    c.name("editors.CharacterEditorState").parent<MusicBeatState>();
    c.factory({"daAnim", "goToPlayState"}, [](std::span<const rt::Dynamic> args) {
        std::optional<std::string> name;
        if (!args.empty() && args[0].isString()) name = args[0].asString();
        const bool toPlay = args.size() < 2 || !args[1].isBool() || args[1].asBool();
        return std::make_shared<CharacterEditorState>(name, toPlay);
    });
    c.field("char", &CharacterEditorState::char_);
    c.field("ghostChar", &CharacterEditorState::ghostChar);
    c.field("textAnim", &CharacterEditorState::textAnim);
    c.field("curAnim", &CharacterEditorState::curAnim);
    c.field("daAnim", &CharacterEditorState::daAnim);
    c.field("goToPlayState", &CharacterEditorState::goToPlayState);
    c.field("camFollow", &CharacterEditorState::camFollow);
    c.field("camEditor", &CharacterEditorState::camEditor);
    c.field("camHUD", &CharacterEditorState::camHUD);
    c.field("camMenu", &CharacterEditorState::camMenu);
    c.field("changeBGbutton", &CharacterEditorState::changeBGbutton);
    c.field("leHealthIcon", &CharacterEditorState::leHealthIcon);
    c.field("characterList", &CharacterEditorState::characterList);
    c.field("cameraFollowPointer", &CharacterEditorState::cameraFollowPointer);
    c.field("healthBarBG", &CharacterEditorState::healthBarBG);
    c.field("onPixelBG", &CharacterEditorState::onPixelBG);
    c.field("OFFSET_X", &CharacterEditorState::OFFSET_X);
    c.field("TemplateCharacter", &CharacterEditorState::TemplateCharacter);
    c.method("genBoyOffsets", &CharacterEditorState::genBoyOffsets);
    c.method("updatePointerPos", &CharacterEditorState::updatePointerPos);
    c.method("updatePresence", &CharacterEditorState::updatePresence);
    c.method("reloadCharacterOptions", &CharacterEditorState::reloadCharacterOptions);
    c.method("resetHealthBarColor", &CharacterEditorState::resetHealthBarColor);
    c.method("findAnimationByName", &CharacterEditorState::findAnimationByName);
    c.method("ClipboardAdd", &CharacterEditorState::ClipboardAdd, {rt::Dynamic()});
    c.method("loadChar", &CharacterEditorState::loadChar, {true});
    c.method("reloadCharacterImage", &CharacterEditorState::reloadCharacterImage);
    c.method("reloadGhost", &CharacterEditorState::reloadGhost);
    c.method("reloadBGs", &CharacterEditorState::reloadBGs);
    c.method("reloadCharacterDropDown", &CharacterEditorState::reloadCharacterDropDown);
    c.method("reloadAnimationDropDown", &CharacterEditorState::reloadAnimationDropDown);
    c.method("saveCharacter", &CharacterEditorState::saveCharacter);
    c.method("characterFileText", &CharacterEditorState::characterFileText);
}
