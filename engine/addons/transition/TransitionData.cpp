/*
 * Fills in the defaults of a transition's description, releases its parts and makes it available
 * to reflection. Scripted construction goes through the factory, which turns loosely typed
 * arguments into the constructor's, so the defaults for type, direction and region are settled in
 * one place.
 */
#include "engine/addons/transition/TransitionData.h"

#include "engine/PxG.h"
#include "runtime/Num.h"

// A direction, region or tile record that is passed in is shared with the caller, not copied, so
// later changes to it show here too. The options record is new for each description.
TransitionData::TransitionData(std::optional<std::string> type_, int32_t color_, double duration_,
                               PxPointPtr direction_, rt::Record tileData_, PxRectPtr region_)
    : type(type_.value_or("fade")),
      tileData(std::move(tileData_)),
      color(color_),
      duration(duration_),
      direction(direction_ ? std::move(direction_) : std::make_shared<PxPoint>(0, 0)),
      tweenOptions(rt::makeRecord({{"onComplete", rt::Dynamic()}})),
      region(region_ ? std::move(region_) : std::make_shared<PxRect>(0, 0, PxG::width, PxG::height)) {}

void TransitionData::destroy() {
    tileData = nullptr;
    direction = nullptr;
    // A running tween may still hold the options record; it must see the handlers gone.
    if (tweenOptions) {
        tweenOptions->set("onComplete", rt::Dynamic());
        tweenOptions->set("ease", rt::Dynamic());
    }
    tweenOptions = nullptr;
    region = nullptr;
}

RT_REGISTER_CLASS(TransitionData)

void TransitionData::describe(rt::ClassBuilder<TransitionData>& c) {
    c.name("engine.addons.transition.TransitionData").parent<rt::Object>();
    c.factory({"type", "color", "duration", "direction", "tileData", "region"}, [](std::span<const rt::Dynamic> args) {
        // Missing trailing arguments read as null and so take the same defaults as an explicit
        // null.
        auto at = [&](size_t i) { return i < args.size() ? args[i] : rt::Dynamic(); };
        std::optional<std::string> type;
        // Anything but a string counts as a missing type, which the constructor turns into "fade".
        if (at(0).isString()) type = at(0).asString();
        // This colour and the duration below repeat the constructor's default arguments and must
        // be kept equal to them.
        const int32_t color = at(1).isNull() ? static_cast<int32_t>(0xFFFFFFFFu) : rt::toInt(at(1).toNumber());
        const double duration = at(2).isNull() ? 1.0 : at(2).toNumber();
        PxPointPtr direction;
        rt::Convert<PxPointPtr>::from(at(3), direction);
        rt::Record tile = at(4).isRecord() ? at(4).asRecord() : nullptr;
        PxRectPtr region;
        rt::Convert<PxRectPtr>::from(at(5), region);
        return std::make_shared<TransitionData>(type, color, duration, direction, tile, region);
    });
    c.field("type", &TransitionData::type);
    c.field("tileData", &TransitionData::tileData);
    c.field("color", &TransitionData::color);
    c.field("duration", &TransitionData::duration);
    c.field("direction", &TransitionData::direction);
    c.field("tweenOptions", &TransitionData::tweenOptions);
    c.field("region", &TransitionData::region);
    c.method("destroy", &TransitionData::destroy);
}
