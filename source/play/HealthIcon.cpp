/*
 * Resolves a character's name to an icon image, cuts it into two frames and keeps it placed.
 * changeIcon does the loading and records the name last, which lets a repeated call for the same
 * character return at once. The updateHitbox override puts the icon's own offsets back after the
 * base class has run, so iconOffsets has to be set before it is called. When a sprTracker is set,
 * update moves the icon beside it each frame.
 */
#include "source/play/HealthIcon.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxFactoryArgs.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

#include <cmath>

HealthIcon::HealthIcon(const std::string& character, bool player) : PxSprite(0, 0) {
    // changeIcon leaves this flag alone, so it is set here for swapOldIcon to flip later.
    isOldIcon = character == "bf-old";
    isPlayer = player;
    changeIcon(character);
    // A zero scroll factor keeps the icon in place on the screen while the camera moves.
    scrollFactor->set(0, 0);
}

std::string HealthIcon::iconImageKey(const std::string& character) {
    // The name becomes part of a path, so it is checked before any image is looked up.
    if (!Paths::isSafeKey(character)) {
        RT_TRACE("Refused the icon " + rt::traceQuote(character) + " (it leaves the assets and mods trees)");
        return "icons/icon-face";
    }
    if (Paths::imageExists("icons/" + character)) return "icons/" + character;
    if (Paths::imageExists("icons/icon-" + character)) return "icons/icon-" + character;
    return "icons/icon-face";
}

bool HealthIcon::isMissing(const std::string& character) {
    // "face" is left out because the fallback image is its real icon. A refused name gives false
    // as well, although the face is shown for it.
    return character != "face" && Paths::isSafeKey(character) && iconImageKey(character) == "icons/icon-face";
}

void HealthIcon::changeIcon(const std::string& character) {
    if (char_ == character) return;
    const PxGraphicAsset graphic = Paths::image(iconImageKey(character), std::nullopt, Paths::ImageKind::Icon);
    // The first load is there to learn the full size; the second cuts it in half, so a 300 by 150
    // image becomes two frames of 150 by 150.
    loadGraphic(graphic);
    loadGraphic(graphic, true, int32_t(std::floor(width * 0.5)), int32_t(std::floor(height)));
    // Both from the width: the faces are centred on a square box of 150.
    iconOffsets = {(width - 150) * 0.5, (width - 150) * 0.5};
    // Has to follow the line above, whose offsets it applies: a frame 170 wide is shifted by 10 on
    // both axes.
    updateHitbox();
    animation->add(character, std::vector<int32_t>{0, 1}, 0, false, isPlayer);
    animation->play(character);
    char_ = character;
    antialiasing = ClientPrefs::globalAntialiasing;
    // A name ending in "-pixel" stays unsmoothed whatever the setting says. The length test comes
    // first so that size() - 6 cannot wrap below zero.
    if (character.size() >= 6 && character.compare(character.size() - 6, 6, "-pixel") == 0) antialiasing = false;
}

// Switches between "bf" and "bf-old" by the flag alone, whichever character was shown before.
void HealthIcon::swapOldIcon() {
    isOldIcon = !isOldIcon;
    changeIcon(isOldIcon ? "bf-old" : "bf");
}

void HealthIcon::update(double elapsed) {
    PxSprite::update(elapsed);
    // A group tracker (a menu row) knows its width only through the accessor.
    if (sprTracker) setPosition(sprTracker->x + sprTracker->get_width() + 10, sprTracker->y - 30);
}

void HealthIcon::updateHitbox() {
    PxSprite::updateHitbox();
    // Scripts can replace iconOffsets by name, so a list that is too short counts as zeros.
    offset->set(iconOffsets.size() > 0 ? iconOffsets[0] : 0, iconOffsets.size() > 1 ? iconOffsets[1] : 0);
}

RT_REGISTER_CLASS(HealthIcon)
void HealthIcon::describe(rt::ClassBuilder<HealthIcon>& c) {
    c.name("HealthIcon").parent<PxSprite>();
    c.factory({"char", "isPlayer"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<HealthIcon>(argOr<std::string>(args, 0, "bf"), argOr(args, 1, false));
    });
    c.field("sprTracker", &HealthIcon::sprTracker);
    c.field("isOldIcon", &HealthIcon::isOldIcon);
    c.field("isPlayer", &HealthIcon::isPlayer);
    c.field("char", &HealthIcon::char_);
    c.field("iconOffsets", &HealthIcon::iconOffsets);
    c.method("changeIcon", &HealthIcon::changeIcon);
    c.method("getCharacter", &HealthIcon::getCharacter);
    c.method("swapOldIcon", &HealthIcon::swapOldIcon);
    c.method("update", &HealthIcon::update);
    c.method("updateHitbox", &HealthIcon::updateHitbox);
}
