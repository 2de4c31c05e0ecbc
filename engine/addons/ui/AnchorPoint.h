#pragma once
// One axis of an anchor: the side of the destination, the side of the placed object made flush
// with it, and an offset added after placing.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>

class AnchorPoint;
using AnchorPointPtr = std::shared_ptr<AnchorPoint>;

class AnchorPoint : public rt::Object {
    RT_CLASS(AnchorPoint)

public:
    using OptString = std::optional<std::string>;
    explicit AnchorPoint(double offset = 0, OptString side = std::string("center"),
                         OptString flush = std::string("center"))
        : offset(offset), side(std::move(side)), flush(std::move(flush)) {}

    double offset;
    OptString side;
    OptString flush;
};
