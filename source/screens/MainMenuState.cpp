/*
 * Runs the main menu: layered background art, four buttons picked with the mouse, and an
 * achievement for opening the menu on a Friday evening. create builds the cameras, sprites and
 * buttons; update first finds the hovered button, then lets buttonHandler react to a press, and
 * openDestination switches screens once the flicker ends. A button's position in the table, its ID
 * and its destination are one number, and curSelected carries it between these steps.
 * selectedSomethin locks back, click and debug input once an exit has begun.
 */
#include "source/screens/MainMenuState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/effects/PxFlicker.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "runtime/Trace.h"
#include "source/screens/AchievementObject.h"
#include "source/content/Achievements.h"
#include "source/content/CoolUtil.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/FrontScreenLinks.h"
#include "source/screens/LoadingState.h"
#include "source/screens/StillLayers.h"
#include "source/content/Paths.h"
#include "source/screens/TitleState.h"

#include <algorithm>

RT_REGISTER_CLASS(MainMenuState)

int32_t MainMenuState::curSelected = 0;
std::string MainMenuState::orvelEngineVersion = "0.5.1-git";
const std::string MainMenuState::inviteAddress = CoolUtil::kInviteAddress;
// Kept in a replaceable function so that the date check in create can run against another clock.
// localtime_r fills the local struct instead of the buffer that localtime shares between callers.
std::function<std::tm()> MainMenuState::localTime = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
};

namespace {

// dx and dy shift the button from its centred place, while arrowX and arrowY are an absolute
// position for the arrow. " basic" and " white" are appended to prefix to find the two animations.
struct MainMenuButton {
    const char* atlas;
    const char* prefix;
    double dx, dy;
    double arrowX, arrowY;
};
// The order is fixed: the index becomes the button's ID, selects the field it is stored in, picks
// the arrow position in update and decides the case in openDestination.
const MainMenuButton kMainMenuButtons[] = {
    {"mainmenuAssets/menu_story_mode", "story mode", 375, -130, 1014, 73},
    {"mainmenuAssets/menu_freeplay", "freeplay", 375, -63, 1016, 181},
    {"mainmenuAssets/menu_option", "options", 375, 4, 1013, 277},
    {"mainmenuAssets/menu_more", "more", 340, 70, 985, 362},
};

struct MainMenuLayer {
    const char* image;
    double scaleX, scaleY, dx, dy;
};
// Listed from back to front, as the layers are added in this order.
const MainMenuLayer kMainMenuLayers[] = {
    {"mainmenuAssets/background", 0.72, 0.52, 0, -50},
    {"mainmenuAssets/files", 0.72, 0.52, 100, -100},
    {"mainmenuAssets/magnifying_glass", 0.6, 0.6, -275, -435},
    {"mainmenuAssets/light", 0.6, 0.6, 0, -75},
    {"mainmenuAssets/lamp", 0.6, 0.6, 0, -325},
    {"mainmenuAssets/effect", 1.2, 1.2, 0, -45},
};

}  // namespace

MainMenuState::MainMenuState(TransitionDataPtr transIn, TransitionDataPtr transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

void MainMenuState::create() {
    if (PxG::mouse) {
        PxG::mouse->set_visible(true);
        auto cursor = std::make_shared<PxSprite>();
        cursor->loadGraphic(Paths::image("mainmenuAssets/mouse_texture"));
        // A copy: the sprite's cached picture is disposed once nothing uses it.
        const auto pixels = cursor->get_pixels();
        PxG::mouse->load(pixels ? pixels->clone() : nullptr);
    }
    FrontScreenLinks::changePresence("In the Menus");
    // Takes a copy of the key list, or an empty one when no bindings exist, so the debug shortcut
    // then never fires.
    debugKeys = ClientPrefs::keyBinds ? ClientPrefs::copyKey(ClientPrefs::keyBinds->get("debug_1")) : std::vector<int32_t>{};

    camGame = std::make_shared<PxCamera>();
    camAchievement = std::make_shared<PxCamera>();
    // Clears the alpha byte and keeps the colour, so this camera's background is transparent and
    // the menu shows beneath it.
    camAchievement->bgColor &= 0x00FFFFFFu;
    if (PxG::cameras) {
        PxG::cameras->reset(camGame);
        PxG::cameras->add(camAchievement);
    }
    // Only camGame becomes a default camera; camAchievement is left for sprites assigned to it,
    // such as the achievement popup.
    PxCamera::set_defaultCameras(std::make_shared<std::vector<PxCameraPtr>>(1, camGame));
    if (PxG::camera) PxG::camera->set_zoom(PxG::camera->zoom - 0.15);

    transIn = PxTransitionableState::defaultTransIn;
    transOut = PxTransitionableState::defaultTransOut;
    persistentUpdate = persistentDraw = true;

    // Four options give 0.25, six give 0.15, and from seven on the floor of 0.1 holds. The size is
    // cast before 4 is subtracted, because an unsigned size below 4 would wrap to a huge number.
    const double yScroll = std::max(0.25 - 0.05 * (static_cast<double>(optionShit.size()) - 4), 0.1);
    std::vector<std::shared_ptr<StillLayer>> layers;
    for (const MainMenuLayer& layer : kMainMenuLayers) {
        const bool preload = std::string(layer.image) == "mainmenuAssets/effect";
        auto sprite = std::make_shared<StillLayer>();
        sprite->loadGraphic(preload ? Paths::image(layer.image, "preload") : Paths::image(layer.image));
        sprite->scrollFactor->set(0, yScroll);
        sprite->scale->set(layer.scaleX, layer.scaleY);
        // The hitbox has to take the new scale before centring, or the layer would be centred by
        // its unscaled size. The table's offsets are applied last, since centring would overwrite
        // them.
        sprite->updateHitbox();
        sprite->screenCenter();
        sprite->set_x(sprite->x + layer.dx);
        sprite->set_y(sprite->y + layer.dy);
        sprite->set_antialiasing(ClientPrefs::globalAntialiasing);
        // Added before the move below, which leaves sprite empty.
        add(sprite);
        layers.push_back(std::move(sprite));
    }
    // Nothing moves one layer against another: they draw as one picture.
    StillLayers::flatten(layers);

    menuItems = std::make_shared<PxTypedGroup<PxSprite>>();
    add(menuItems);
    // Pointers to the named fields in table order, so the loop can fill each one by its index.
    std::shared_ptr<PxSprite>* fields[] = {&storyButton, &freeplayButton, &optionsButton, &moreButton};
    for (int32_t id = 0; id < 4; ++id) {
        const MainMenuButton& b = kMainMenuButtons[id];
        auto button = std::make_shared<PxSprite>();
        button->set_frames(Paths::getSparrowAtlas(b.atlas));
        // Unlike the layers, a button is centred at full size and its hitbox is refreshed only at
        // the end of the loop, after the halving. The offsets in the table rely on this order; an
        // earlier updateHitbox would shift the buttons.
        button->screenCenter();
        button->set_x(button->x + b.dx);
        button->set_y(button->y + b.dy);
        button->scale->set(0.5, 0.5);
        button->animation->addByPrefix("idle", std::string(b.prefix) + " basic", 24);
        button->animation->addByPrefix("selected", std::string(b.prefix) + " white", 24);
        button->animation->play("idle");
        button->ID = id;
        menuItems->add(button);
        button->scrollFactor->set(0, 0);
        button->set_antialiasing(ClientPrefs::globalAntialiasing);
        button->updateHitbox();
        *fields[id] = button;
    }
    // curSelected is static and outlives the screen, so this call without a step brings the value
    // from the last visit back into range.
    changeItem();

    Achievements::loadAchievements();
    const std::tm now = localTime();
    // tm_wday counts from Sunday as 0, so 5 is Friday, and the window runs from 18:00 to midnight
    // local time.
    if (now.tm_wday == 5 && now.tm_hour >= 18) {
        // The tag is the third column of the achievement's row. An unknown name, an absent table
        // or a short row leaves it null, and the award is skipped.
        const int32_t index = Achievements::getAchievementIndex("mardock_night_play");
        const rt::Dynamic row = index >= 0 && Achievements::achievementsStuff ? Achievements::achievementsStuff->at(index) : rt::Dynamic();
        const rt::Dynamic tag = row.isArray() && row.asArray()->size() > 2 ? row.asArray()->at(2) : rt::Dynamic();
        if (tag.isString() && !Achievements::isAchievementUnlocked(tag.asString())) {
            // The tag is marked before saving, so the unlock is stored and the check above fails
            // on the next visit.
            Achievements::achievementsMap->set(tag.asString(), true);
            giveAchievement();
            ClientPrefs::saveSettings();
        }
    }

    MusicBeatState::create();

    // Added after the buttons so that it draws over them. It stays invisible until update finds a
    // hovered button and places it.
    menuArrow = std::make_shared<PxSprite>(0, 0, Paths::image("mainmenuAssets/arrow"));
    add(menuArrow);
    menuArrow->scrollFactor->set(0, 0);
    menuArrow->set_alpha(0);
    menuArrow->set_antialiasing(true);
}

// Works on menuItems and menuArrow without null checks, so create must have run first.
void MainMenuState::update(double elapsed) {
    // Raises quiet music by 0.5 per second: from silence it takes about 1.6 seconds to reach 0.8.
    // Louder music is left alone.
    if (PxG::sound && PxG::sound->music && PxG::sound->music->get_volume() < 0.8)
        PxG::sound->music->set_volume(PxG::sound->music->get_volume() + 0.5 * PxG::elapsed);

    // Hovering is live in every state of the screen, leaving too: only the other input stops.
    for (int32_t i = 0; i < menuItems->length; ++i) {
        // The last overlapping button wins, because each hit overwrites curSelected. This runs
        // before the press is handled, so a click acts on what is under the pointer in this frame.
        // The index also reads kMainMenuButtons, so the group must keep the table's order and
        // length.
        const auto button = menuItems->memberAt(i);
        if (!button || !PxG::mouse || !PxG::mouse->overlaps(button)) continue;
        curSelected = i;
        menuArrow->set_alpha(1);
        menuArrow->setPosition(kMainMenuButtons[i].arrowX, kMainMenuButtons[i].arrowY);
    }

    if (!selectedSomethin) {
        const auto c = get_controls();
        if ((c && c->get_BACK()) || (PxG::mouse && PxG::mouse->get_justPressedRight())) {
            selectedSomethin = true;
            if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
            MusicBeatState::switchState(std::make_shared<TitleState>());
        }
        menuItems->forEach([this](const std::shared_ptr<PxSprite>& button) { buttonHandler(button); });
    }
    MusicBeatState::update(elapsed);
}

// Called for each button in every frame until an exit begins. The accept key works only while the
// pointer is over a button. The debug keys don't depend on a button; the first one that isn't
// being pressed handles them, and the lock stops the rest.
void MainMenuState::buttonHandler(const std::shared_ptr<PxSprite>& button) {
    // Once the screen is leaving (back, or another button this frame), a second destination
    // would be opened after this screen is gone.
    if (selectedSomethin) return;
    const auto c = get_controls();
    const bool over = PxG::mouse && PxG::mouse->overlaps(button);
    if (over && ((PxG::mouse && PxG::mouse->get_justPressed()) || (c && c->get_ACCEPT()))) {
        selectedSomethin = true;
        if (PxG::sound) PxG::sound->play(Paths::sound("confirmMenu"));
        if (PxG::camera) PxG::camera->fade();
        if (PxG::mouse) {
            PxG::mouse->set_visible(false);
            PxG::mouse->unload();
        }
        // Uses the hovered index rather than the button passed in, so where two overlap, the one
        // marked by the arrow is opened.
        const auto chosen = menuItems->memberAt(curSelected);
        if (!chosen) return;
        const int32_t id = chosen->ID;
        const std::weak_ptr<MainMenuState> self = std::static_pointer_cast<MainMenuState>(shared_from_this());
        // The switch waits for the flicker to end. The ID is copied and the menu held weakly, so
        // nothing happens if the screen has gone by then.
        PxFlicker::flicker(chosen, 1, 0.06, false, false, rt::func([self, id](rt::Dynamic) {
            if (auto menu = self.lock()) menu->openDestination(id);
        }));
    } else if (PxG::keys && PxG::keys->anyJustPressed(&debugKeys)) {
        selectedSomethin = true;
        // Without a hub the menu is built anew, because this instance has already locked its
        // input.
        if (PxStatePtr hub = FrontScreenLinks::editorHub()) {
            MusicBeatState::switchState(hub);
        } else {
            RT_TRACE("The editor hub is not in this build");
            LoadingState::loadAndSwitchState(std::make_shared<MainMenuState>());
        }
    }
}

// Story and free play switch directly, while the options go through LoadingState, which also sets
// the asset folder. Where there is no screen to open, a new menu replaces this one, whose input is
// locked and whose camera has faded.
void MainMenuState::openDestination(int32_t id) {
    const auto menuAgain = [] { LoadingState::loadAndSwitchState(std::make_shared<MainMenuState>()); };
    switch (id) {
        case 0:
            if (PxStatePtr story = FrontScreenLinks::storyMenu()) MusicBeatState::switchState(story);
            else {
                RT_TRACE("The story menu is not in this build");
                menuAgain();
            }
            break;
        case 1: MusicBeatState::switchState(std::make_shared<FreeplayState>()); break;
        case 2:
            if (PxStatePtr options = FrontScreenLinks::options()) LoadingState::loadAndSwitchState(options);
            else {
                RT_TRACE("The options are not in this build");
                menuAgain();
            }
            break;
        // Takes in the fourth button, ID 3: it opens an address outside the game, so the menu has
        // to come back as well.
        default:
            CoolUtil::openGameAddress(inviteAddress);
            menuAgain();
            break;
    }
}

// Zooms in a little on each fourth beat. A beat that is not above the last one handled is ignored,
// so a repeated call can't zoom twice.
void MainMenuState::beatHit() {
    MusicBeatState::beatHit();
    if (lastBeatHit >= curBeat) return;
    // The steps add up: ten of them, spread over 40 beats, equal the 0.15 that create takes off.
    if (curBeat % 4 == 0 && PxG::camera) PxG::camera->set_zoom(PxG::camera->zoom + 0.015);
    lastBeatHit = curBeat;
}

// Wraps at both ends: with four buttons, 3 plus 1 gives 0, and 0 minus 1 gives 3. A larger step
// past an end also lands on the first or last button instead of carrying the excess over.
void MainMenuState::changeItem(int32_t step) {
    const int32_t count = menuItems ? menuItems->length : 0;
    curSelected += step;
    if (curSelected >= count) curSelected = 0;
    if (curSelected < 0) curSelected = count - 1;
    if (menuItems) menuItems->forEach([](const std::shared_ptr<PxSprite>& button) { button->updateHitbox(); });
}

// Only shows the popup and plays its sound; the unlock itself is recorded in create.
// camAchievement must exist before this is called.
void MainMenuState::giveAchievement() {
    add(AchievementObject::make("mardock_night_play", camAchievement));
    if (PxG::sound) PxG::sound->play(Paths::sound("confirmMenu"), 0.7);
    RT_TRACE("Giving achievement \"mardock_night_play\"");
}

void MainMenuState::describe(rt::ClassBuilder<MainMenuState>& c) {
    c.name("MainMenuState").parent<MusicBeatState>();
    c.constructor<TransitionDataPtr, TransitionDataPtr>({"TransIn", "TransOut"}, {rt::Dynamic(), rt::Dynamic()});
    c.field("menuItems", &MainMenuState::menuItems);
    c.field("camGame", &MainMenuState::camGame);
    c.field("camAchievement", &MainMenuState::camAchievement);
    c.field("optionShit", &MainMenuState::optionShit);
    c.field("debugKeys", &MainMenuState::debugKeys);
    c.field("storyButton", &MainMenuState::storyButton);
    c.field("freeplayButton", &MainMenuState::freeplayButton);
    c.field("optionsButton", &MainMenuState::optionsButton);
    c.field("moreButton", &MainMenuState::moreButton);
    c.field("menuArrow", &MainMenuState::menuArrow);
    c.field("selectedSomethin", &MainMenuState::selectedSomethin);
    c.field("lastBeatHit", &MainMenuState::lastBeatHit);
    c.staticField("curSelected", &curSelected);
    c.staticField("orvelEngineVersion", &orvelEngineVersion);
    c.staticField("inviteAddress", &inviteAddress);
    c.method("create", &MainMenuState::create);
    c.method("update", &MainMenuState::update);
    c.method("beatHit", &MainMenuState::beatHit);
    // A reflected call without a step uses 0, which only checks the range and refreshes the
    // hitboxes.
    c.method("changeItem", &MainMenuState::changeItem, {0});
    c.method("giveAchievement", &MainMenuState::giveAchievement);
}
