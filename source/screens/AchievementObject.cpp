/*
 * Builds a toast from one row of the achievement table and runs its timeline on two chained
 * tweens. make() creates the object and calls build(), which saves the settings, looks the name
 * up, places the sprites, hands them the cameras and starts the fade in. The end of that tween
 * starts the fade out, whose end calls onFinish. alphaTween holds whichever tween is current, so
 * destroy() can cancel it.
 */
#include "source/screens/AchievementObject.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxFactoryArgs.h"
#include "runtime/Trace.h"
#include "source/content/Achievements.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

AchievementObject::AchievementObject() : PxTypedSpriteGroup<PxSprite>(0, 0) {}

// build() calls shared_from_this(), which works only once a shared_ptr owns the toast. That is why
// it runs here and not in the constructor.
std::shared_ptr<AchievementObject> AchievementObject::make(const std::string& name, const PxCameraPtr& camera) {
    auto toast = std::make_shared<AchievementObject>();
    toast->build(name, camera);
    return toast;
}

void AchievementObject::build(const std::string& name, const PxCameraPtr& camera) {
    ClientPrefs::saveSettings();
    const int32_t id = Achievements::getAchievementIndex(name);
    const rt::Array& rows = Achievements::achievementsStuff;
    // The sign is tested before the cast: an id of -1 turned into size_t would be a huge index.
    const bool known = id >= 0 && rows && size_t(id) < rows->size() && rows->at(size_t(id)).isArray();

    std::vector<PxSpritePtr> members;
    if (known) {
        const rt::Array row = rows->at(size_t(id)).asArray();
        // A row with too few columns gives an empty string instead of reading past its end.
        const auto text = [&](size_t i) { return i < row->size() ? row->at(i).toString() : std::string(); };

        auto background = std::make_shared<PxSprite>(60, 50);
        background->makeGraphic(420, 120, static_cast<int32_t>(0xFF000000u));
        background->scrollFactor->set(0, 0);

        auto icon = std::make_shared<PxSprite>(background->x + 10, background->y + 10);
        icon->loadGraphic(Paths::image("achievementgrid"), true, 150, 150);
        icon->animation->add("icon", std::vector<int32_t>{id}, 0, false, false);
        icon->animation->play("icon");
        icon->scrollFactor->set(0, 0);
        // The 150 px cell shrinks to 100 px. updateHitbox() has to follow, because the title is
        // placed from icon->width: 70 + 100 + 20 = 190, so its 280 px column ends at 470, inside
        // the box's right edge at 480.
        icon->setGraphicSize(int32_t(icon->width * (2.0 / 3.0)));
        icon->updateHitbox();
        icon->antialiasing = ClientPrefs::globalAntialiasing;

        auto title = std::make_shared<PxText>(icon->x + icon->width + 20, icon->y + 16, 280, text(0), 16);
        title->setFormat(Paths::font("vcr.ttf"), 16, static_cast<int32_t>(0xFFFFFFFFu), std::string("left"));
        title->scrollFactor->set(0, 0);

        auto description = std::make_shared<PxText>(title->x, title->y + 32, 280, text(1), 16);
        description->setFormat(Paths::font("vcr.ttf"), 16, static_cast<int32_t>(0xFFFFFFFFu), std::string("left"));
        description->scrollFactor->set(0, 0);

        // The background goes in first so that it lies under the texts and the icon.
        members = {background, title, description, icon};
        for (const auto& m : members) add(m);
    } else {
        // No row to show: an empty toast, so whoever waits on onFinish still goes on.
        RT_TRACE("No achievement \"" + name + "\" in the table; its toast stays empty");
    }

    PxCameraList cameras;
    if (camera) cameras = std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camera});
    else cameras = PxCamera::get_defaultCameras();
    // The fade in runs from the current alpha up to 1, so the toast must be at 0 before the tween
    // starts.
    set_alpha(0);
    for (const auto& m : members) m->set_cameras(cameras);

    // The callbacks hold the toast weakly. The toast owns the tween and the tween owns its
    // callbacks, so a strong capture would close a cycle.
    const std::weak_ptr<AchievementObject> weak = std::static_pointer_cast<AchievementObject>(shared_from_this());
    // alphaTween is cleared before onFinish runs, so a handler that destroys the toast finds no
    // finished tween to cancel. The locked self keeps the toast alive during the call.
    const auto finished = rt::func([weak](const rt::Dynamic&) {
        auto self = weak.lock();
        if (!self) return;
        self->alphaTween = nullptr;
        if (self->onFinish) self->onFinish.invoke({});
    });
    const auto fadeOut = rt::func([weak, finished](const rt::Dynamic&) {
        auto self = weak.lock();
        if (!self) return;
        self->alphaTween = PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(self)),
                                          rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 0.5,
                                          rt::makeRecord({{"startDelay", 2.5}, {"onComplete", rt::Dynamic(finished)}}));
    });
    // The whole timeline takes 3.5 seconds: 0.5 fading in, 2.5 of start delay before the second
    // tween, 0.5 fading out.
    alphaTween = PxTween::tween(rt::Dynamic(shared_from_this()), rt::Dynamic(rt::makeRecord({{"alpha", 1.0}})), 0.5,
                                rt::makeRecord({{"onComplete", rt::Dynamic(fadeOut)}}));
}

void AchievementObject::destroy() {
    if (alphaTween) alphaTween->cancel();
    // The tween holds the toast: keeping it would keep both once the screen lets go.
    alphaTween = nullptr;
    PxTypedSpriteGroup<PxSprite>::destroy();
}

RT_REGISTER_CLASS(AchievementObject)
void AchievementObject::describe(rt::ClassBuilder<AchievementObject>& c) {
    c.name("AchievementObject").parent<PxSpriteGroup>();
    // Creation by reflection goes through make() too, so the toast comes back built and running.
    // Without a camera argument it uses the default cameras.
    c.factory({"name", "camera"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return make(argOr<std::string>(args, 0, ""), argOr<PxCameraPtr>(args, 1, nullptr));
    });
    c.field("onFinish", &AchievementObject::onFinish);
    c.field("alphaTween", &AchievementObject::alphaTween);
    c.method("destroy", &AchievementObject::destroy);
}
