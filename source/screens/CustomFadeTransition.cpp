/*
 * Runs a wipe by tweening one sprite, the gradient, and hanging the black block on its opaque
 * edge. The constructor lays out both sprites and start() sets them moving; make() does the two in
 * order. A closing wipe ends in the static finishCallback, reached from the tween's end or from
 * destroy(), with the finished flag keeping it to one run. An opening wipe just closes itself.
 */
#include "source/screens/CustomFadeTransition.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/math/PxPoint.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxGradient.h"

#include <algorithm>
#include <utility>

RT_REGISTER_CLASS(CustomFadeTransition)

rt::Function CustomFadeTransition::finishCallback;
std::shared_ptr<PxCamera> CustomFadeTransition::nextCamera;

CustomFadeTransition::CustomFadeTransition(double, bool transIn) : isTransIn(transIn) {
    // A camera zoomed out shows more than the screen size: zoom 0.5 on a width of 1280 needs 2560.
    // Zooms above 1 count as 1, and the lower limit keeps the division away from zero.
    const double zoom = std::clamp(PxG::camera ? PxG::camera->get_zoom() : 1.0, 0.05, 1.0);
    const auto w = static_cast<int32_t>(PxG::width / zoom);
    const auto h = static_cast<int32_t>(PxG::height / zoom);
    const PxGradient::Colors colours =
        isTransIn ? PxGradient::Colors{0x00000000, 0xFF000000} : PxGradient::Colors{0xFF000000, 0x00000000};
    // A one-pixel column and a one-pixel block, stretched: the wipe is uniform across, and a
    // bitmap of the whole (zoomed-out) view would cost a frame's time to fill at every switch.
    transGradient = PxGradient::createGradientPxSprite(1, h, colours);
    transGradient->setGraphicSize(w, h);
    transGradient->updateHitbox();
    transGradient->scrollFactor->set(0, 0);
    add(transGradient);
    transBlack = std::make_shared<PxSprite>();
    transBlack->makeGraphic(1, 1, static_cast<int32_t>(0xFF000000u));
    // The extra 400 keeps the block over the view when a closing wipe ends. With h at 720 the
    // gradient stops at y 770, so the block reaches from -350 to 770.
    transBlack->setGraphicSize(w, h + 400);
    transBlack->updateHitbox();
    transBlack->scrollFactor->set(0, 0);
    add(transBlack);
    // Centres the widened sprites on the screen: a width of 2560 over 1280 moves them 640 to the
    // left.
    transGradient->set_x(transGradient->x - (w - PxG::width) / 2.0);
    transBlack->set_x(transGradient->x);
    if (isTransIn) transGradient->set_y(transBlack->y - transBlack->get_height());
    else transGradient->set_y(-transGradient->get_height());
    attachBlock();
    if (nextCamera) {
        auto only = std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{nextCamera});
        transBlack->set_cameras(only);
        transGradient->set_cameras(only);
    }
    // The camera choice serves one wipe; the next must be given its own.
    nextCamera = nullptr;
}

std::shared_ptr<CustomFadeTransition> CustomFadeTransition::make(double duration, bool isTransIn) {
    auto fade = std::make_shared<CustomFadeTransition>(duration, isTransIn);
    fade->start(duration);
    return fade;
}

void CustomFadeTransition::start(double duration) {
    const rt::Record target = rt::makeRecord({{"y", transGradient->get_height() + 50}});
    // Needs an owning shared_ptr, so this cannot run from the constructor. The callbacks hold the
    // wipe weakly and do not keep it alive.
    std::weak_ptr<CustomFadeTransition> self = std::static_pointer_cast<CustomFadeTransition>(shared_from_this());
    rt::Record options = rt::makeRecord({{"ease", rt::staticFunction(&PxEase::linear)}});
    if (isTransIn) {
        options->set("onComplete", rt::func([self](rt::Dynamic) {
            if (auto s = self.lock()) s->close();
        }));
        // leTween stays null for an opening wipe, which is how destroy() knows that there is no
        // switch to perform.
        PxTween::tween(rt::Dynamic(transGradient), rt::Dynamic(target), duration, options);
    } else {
        options->set("onComplete", rt::func([self](rt::Dynamic) {
            auto s = self.lock();
            // Marked before the callback runs, so that a destroy() caused by the switch does not
            // start another.
            if (s) s->finished = true;
            runFinishCallback();
        }));
        leTween = PxTween::tween(rt::Dynamic(transGradient), rt::Dynamic(target), duration, options);
    }
}

// The switch is taken out before it runs: it is done once, and the screen it names is not kept
// alive by the static after the switch.
void CustomFadeTransition::runFinishCallback() {
    const rt::Function callback = std::exchange(finishCallback, rt::Function());
    if (callback) callback();
}

void CustomFadeTransition::attachBlock() {
    if (isTransIn) transBlack->set_y(transGradient->y + transGradient->get_height());
    else transBlack->set_y(transGradient->y - transBlack->get_height());
}

void CustomFadeTransition::update(double elapsed) {
    // The tween moves the gradient alone. Placing the block both before and after the base update
    // keeps the two joined, whichever side the movement came from.
    attachBlock();
    MusicBeatSubstate::update(elapsed);
    attachBlock();
}

void CustomFadeTransition::destroy() {
    if (leTween) {
        // A wipe cut short still performs its switch; one that ended has already done it, and
        // a second switch would rebuild the new screen.
        if (!finished) runFinishCallback();
        finished = true;
        leTween->cancel();
    }
    MusicBeatSubstate::destroy();
}

void CustomFadeTransition::describe(rt::ClassBuilder<CustomFadeTransition>& c) {
    c.name("CustomFadeTransition").parent<MusicBeatSubstate>();
    c.factory({"duration", "isTransIn"}, [](std::span<const rt::Dynamic> args) {
        // Going through make() means that an instance created by reflection starts moving at once.
        // A missing duration counts as 0 and a missing flag as a closing wipe.
        return make(args.size() > 0 ? args[0].toNumber() : 0, args.size() > 1 && args[1].isTruthy());
    });
    c.field("leTween", &CustomFadeTransition::leTween);
    c.field("isTransIn", &CustomFadeTransition::isTransIn);
    c.field("transBlack", &CustomFadeTransition::transBlack);
    c.field("transGradient", &CustomFadeTransition::transGradient);
    c.staticField("finishCallback", &finishCallback);
    c.staticField("nextCamera", &nextCamera);
}
