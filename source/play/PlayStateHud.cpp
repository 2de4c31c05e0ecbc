// The flat layer in front of the stage: the receptor line, the time display, the health bar with
// the two icons, the score and info lines and the bot-play marker; and character placement.

#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "engine/text/PxTextBorderStyle.h"
#include "engine/ui/PxBar.h"
#include "engine/util/PxColor.h"
#include "runtime/Str.h"
#include "source/screens/AttachedSprite.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/cutscenes/DialogueBox.h"
#include "source/play/HealthIcon.h"
#include "source/play/Note.h"
#include "source/play/NoteSplash.h"
#include "source/content/Paths.h"
#include "source/play/PlaySongLoop.h"
#include "source/play/StrumNote.h"

#include <algorithm>

namespace {
// Opaque white with all 32 bits set, kept as a signed int (so its value is -1) because the colour
// parameters here are signed.
constexpr int32_t kPlayStateHudWhite = static_cast<int32_t>(0xFFFFFFFFu);

// Builds a centred, black-outlined text with scroll factor 0, so it stays put on screen while the
// stage scrolls. The result belongs to no group yet: the caller has to add() it, and that moment
// decides its draw order.
PxTextPtr playStateHudText(double x, double y, double fieldWidth, const std::string& text, int32_t size,
                           double borderSize) {
    auto t = std::make_shared<PxText>(x, y, fieldWidth, text, size);
    t->setFormat(Paths::font("vcr.ttf"), size, kPlayStateHudWhite, std::string("center"), PxTextBorderStyle::OUTLINE,
                 PxColor::BLACK);
    t->scrollFactor->set(0, 0);
    t->set_borderSize(borderSize);
    return t;
}

// A missing entry counts as 0, and values are clamped to 0..255 so that one channel can't spill
// into its neighbour's bits.
int32_t playStateHudChannel(const std::vector<int32_t>& rgb, std::size_t i) {
    return i < rgb.size() ? std::clamp(rgb[i], 0, 255) : 0;
}

// Packs red, green and blue under a full alpha byte: {49, 176, 209} becomes 0xFF31B0D1. An empty
// list gives opaque black.
int32_t playStateHudColour(const std::vector<int32_t>& rgb) {
    const uint32_t c = 0xFF000000u | static_cast<uint32_t>(playStateHudChannel(rgb, 0)) << 16 |
                       static_cast<uint32_t>(playStateHudChannel(rgb, 1)) << 8 |
                       static_cast<uint32_t>(playStateHudChannel(rgb, 2));
    return static_cast<int32_t>(c);
}

}  // namespace

// Run this before buildHealthDisplay, which places the bot-play text from timeBarBG.
// grpNoteSplashes must already exist, as it is dereferenced without a check. The order of the
// add() calls is the draw order: background, bar, text, receptors, splashes.
void PlayState::buildTimeDisplay() {
    strumLine = std::make_shared<PxSprite>(ClientPrefs::middleScroll ? STRUM_X_MIDDLESCROLL : STRUM_X,
                                           ClientPrefs::downScroll ? PxG::height - 150 : 50);
    strumLine->makeGraphic(PxG::width, 10);
    strumLine->scrollFactor->set(0, 0);

    const bool showTime = ClientPrefs::timeBarType != "Disabled";
    timeTxt = playStateHudText(STRUM_X + PxG::width / 2.0 - 248, 19, 400, "", 32, 2);
    timeTxt->set_alpha(0);
    timeTxt->set_visible(showTime);
    // Moved before the background and bar are built, because both take their position from the
    // text.
    if (ClientPrefs::downScroll) timeTxt->set_y(PxG::height - 44);
    updateTime = showTime;

    timeBarBG = std::make_shared<AttachedSprite>(std::string("timeBar"));
    timeBarBG->set_x(timeTxt->x);
    timeBarBG->set_y(timeTxt->y + timeTxt->get_height() / 4);
    timeBarBG->scrollFactor->set(0, 0);
    timeBarBG->set_alpha(0);
    timeBarBG->set_visible(showTime);
    timeBarBG->set_color(PxColor::BLACK);
    timeBarBG->xAdd = -4;
    timeBarBG->yAdd = -4;
    add(timeBarBG);

    // The bar sits 4 pixels inside its background on each side, hence 8 off the width and height;
    // the -4 offsets above mirror that inset. It reads songPercent from this state by name over
    // the range 0 to 1, and gets its pointer through weak_from_this, so the state must already be
    // owned by a shared_ptr.
    timeBar = std::make_shared<PxBar>(timeBarBG->x + 4, timeBarBG->y + 4, PxBarFillDirection::LEFT_TO_RIGHT,
                                      saturatingInt(timeBarBG->get_width() - 8), saturatingInt(timeBarBG->get_height() - 8),
                                      rt::Dynamic(weak_from_this().lock()), "songPercent", 0, 1);
    timeBar->scrollFactor->set(0, 0);
    timeBar->createFilledBar(PxColor::BLACK, kPlayStateHudWhite);
    timeBar->set_numDivisions(800);
    timeBar->set_alpha(0);
    timeBar->set_visible(showTime);
    add(timeBar);
    add(timeTxt);
    timeBarBG->sprTracker = timeBar;

    strumLineNotes = std::make_shared<PxTypedGroup<StrumNote>>();
    add(strumLineNotes);
    add(grpNoteSplashes);
    if (ClientPrefs::timeBarType == "Song Name") {
        timeTxt->set_size(24);
        // Only the text is nudged for the smaller size; the bar was placed from its earlier y and
        // stays where it is.
        timeTxt->set_y(timeTxt->y + 3);
    }
    auto splash = std::make_shared<NoteSplash>(100, 100, 0);
    grpNoteSplashes->add(splash);
    splash->set_alpha(0);
}

// Needs buildTimeDisplay to have run. The characters should be loaded too, since the icons and bar
// colours are taken from them here.
void PlayState::buildHealthDisplay() {
    const bool showHud = !ClientPrefs::hideHud;
    healthBarBG = std::make_shared<AttachedSprite>(std::string("healthBar"));
    healthBarBG->set_y(PxG::height * 0.89);
    healthBarBG->screenCenter(PxAxes::X);
    healthBarBG->scrollFactor->set(0, 0);
    healthBarBG->set_visible(showHud);
    healthBarBG->xAdd = -4;
    healthBarBG->yAdd = -4;
    add(healthBarBG);
    // Set before the bar is built, because the bar, icons and both text lines derive their y from
    // it. On a 720-pixel-high screen this is 79.2 instead of 640.8.
    if (ClientPrefs::downScroll) healthBarBG->set_y(PxG::height * 0.11);

    // Fills from the right over the range 0 to 2, so a health of 1 covers half the bar.
    healthBar = std::make_shared<PxBar>(healthBarBG->x + 4, healthBarBG->y + 4, PxBarFillDirection::RIGHT_TO_LEFT,
                                        saturatingInt(healthBarBG->get_width() - 8), saturatingInt(healthBarBG->get_height() - 8),
                                        rt::Dynamic(weak_from_this().lock()), "health", 0, 2);
    healthBar->scrollFactor->set(0, 0);
    healthBar->set_visible(showHud);
    healthBar->set_alpha(ClientPrefs::healthBarAlpha);
    add(healthBar);
    healthBarBG->sprTracker = healthBar;

    // Without a character the icon falls back to "face". Both icons start 75 pixels above the top
    // of the bar.
    const auto icon = [&](const Ptr<Character>& who, bool isPlayer) {
        auto i = std::make_shared<HealthIcon>(who ? who->healthIcon.toString() : std::string("face"), isPlayer);
        i->set_y(healthBar->y - 75);
        i->set_visible(showHud);
        i->set_alpha(ClientPrefs::healthBarAlpha);
        add(i);
        return i;
    };
    iconP1 = icon(boyfriend, true);
    iconP2 = icon(dad, false);
    reloadHealthBarColors();

    scoreTxt = playStateHudText(0, healthBarBG->y + 36, PxG::width, "", 20, 1.25);
    scoreTxt->set_visible(showHud);
    add(scoreTxt);
    infoTxt = playStateHudText(0, healthBarBG->y + 36, PxG::width, "", 20, 1.25);
    // Same full-width centred field as the score line, so shifting it by 525 moves the centre of
    // its text that far left of the screen's centre.
    infoTxt->set_x(infoTxt->x - 525);
    infoTxt->set_visible(showHud);
    add(infoTxt);
    botplayTxt = playStateHudText(400, timeBarBG->y + 55, PxG::width - 800, "BOTPLAY", 32, 1.25);
    botplayTxt->set_visible(cpuControlled);
    add(botplayTxt);
    if (ClientPrefs::downScroll) botplayTxt->set_y(timeBarBG->y - 78);
}

// Call after both builders: a field that is still null is skipped, and would then keep whatever
// cameras it gets later. That skip also lets the dialogue box be absent.
void PlayState::giveHudCamera() {
    const PxCameraList hud = std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camHUD});
    const PxBasicPtr objects[] = {strumLineNotes, grpNoteSplashes, notes,   healthBar, healthBarBG, iconP1,  iconP2,
                                  scoreTxt,       infoTxt,         botplayTxt, timeBar, timeBarBG,   timeTxt,
                                  legacyDialogueBox};
    for (const PxBasicPtr& o : objects)
        if (o) o->set_cameras(hud);
}

// The first colour is the empty part and the second the filled part, so dad shows on the left and
// boyfriend on the right. Call it again after swapping either character; a missing one gives
// black.
void PlayState::reloadHealthBarColors() {
    if (!healthBar) return;
    healthBar->createFilledBar(playStateHudColour(dad ? dad->healthColorArray : std::vector<int32_t>{}),
                               playStateHudColour(boyfriend ? boyfriend->healthColorArray : std::vector<int32_t>{}));
    healthBar->updateBar();
}

// Adds the character's own offset to where it stands, so a second call shifts it again, except for
// a "gf" character with the check on, which is first put back at GF_X, GF_Y. An offset of {0, 350}
// on a y of 100 gives 450.
void PlayState::startCharacterPos(const Ptr<Character>& character, bool checkGirlfriendName) {
    if (!character) return;
    if (checkGirlfriendName && rt::str::startsWith(character->curCharacter, "gf")) {
        character->setPosition(GF_X, GF_Y);
        character->scrollFactor->set(0.95, 0.95);
    }
    character->set_x(character->x + playloop::numberAt(character->positionArray, 0));
    character->set_y(character->y + playloop::numberAt(character->positionArray, 1));
}
