/*
 * Shows the icon of one achievement, or a lock, and can follow another sprite. The constructor and
 * changeAchievement() set the tag and then call reloadAchievementImage(), which picks the picture.
 * update() places the icon beside sprTracker when there is one.
 */
#include "source/screens/AttachedAchievement.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxFactoryArgs.h"
#include "source/content/Achievements.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

AttachedAchievement::AttachedAchievement(double x, double y, const std::string& name) : PxSprite(x, y), tag(name) {
    reloadAchievementImage();
    antialiasing = ClientPrefs::globalAntialiasing;
}

void AttachedAchievement::changeAchievement(const std::string& newTag) {
    tag = newTag;
    reloadAchievementImage();
}

void AttachedAchievement::reloadAchievementImage() {
    const int32_t cell = Achievements::getAchievementIndex(tag);
    // An unlocked tag without a row of the table has no cell to show: it keeps the lock.
    if (Achievements::isAchievementUnlocked(tag) && cell >= 0) {
        // The table index doubles as the cell number in the grid of 150 px cells.
        loadGraphic(Paths::image("achievementgrid"), true, 150, 150);
        animation->add("icon", std::vector<int32_t>{cell}, 0, false, false);
        animation->play("icon");
    } else {
        loadGraphic(Paths::image("lockedachievement"));
    }
    // Both pictures are scaled, and the hitbox follows the new size: a 150 px cell ends up 105 px
    // wide.
    scale->set(0.7, 0.7);
    updateHitbox();
}

void AttachedAchievement::update(double elapsed) {
    // A tracker at (400, 200) puts the icon at (270, 225). Without one, the icon stays where it
    // was placed.
    if (sprTracker) setPosition(sprTracker->x - 130, sprTracker->y + 25);
    PxSprite::update(elapsed);
}

RT_REGISTER_CLASS(AttachedAchievement)
void AttachedAchievement::describe(rt::ClassBuilder<AttachedAchievement>& c) {
    c.name("AttachedAchievement").parent<PxSprite>();
    c.factory({"x", "y", "name"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        // Omitted coordinates become 0.
        return std::make_shared<AttachedAchievement>(argOr(args, 0, 0.0), argOr(args, 1, 0.0), argOr<std::string>(args, 2, ""));
    });
    c.field("sprTracker", &AttachedAchievement::sprTracker);
    c.field("tag", &AttachedAchievement::tag);
    c.method("changeAchievement", &AttachedAchievement::changeAchievement);
    c.method("reloadAchievementImage", &AttachedAchievement::reloadAchievementImage);
    c.method("update", &AttachedAchievement::update);
}
