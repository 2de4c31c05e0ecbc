#pragma once
// What one screen transition looks like: the effect ("fade" or "tiles"), its colour, length,
// sweep direction, the fade tween's options, the tile record and the screen region it covers.
// The effects write into it (the default tile record, the fade's completion handler), so one
// description carries what its first use settled.

#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TransitionData;
using TransitionDataPtr = std::shared_ptr<TransitionData>;

class TransitionData : public rt::Object, public IPxDestroyable {
    RT_CLASS(TransitionData)

public:
    // A missing type is "fade"; a missing direction (0, 0); a missing region the game's screen now.
    explicit TransitionData(std::optional<std::string> type = std::nullopt,
                            int32_t color = static_cast<int32_t>(0xFFFFFFFFu), double duration = 1.0,
                            PxPointPtr direction = nullptr, rt::Record tileData = nullptr, PxRectPtr region = nullptr);

    void destroy() override;

    std::string type;
    // Keys "asset", "width", "height" and "frameRate"; null until a tile effect fills in its default.
    rt::Record tileData;
    int32_t color;
    double duration;
    PxPointPtr direction;
    rt::Record tweenOptions;
    PxRectPtr region;
};
