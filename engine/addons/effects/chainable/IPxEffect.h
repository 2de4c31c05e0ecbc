#pragma once
// One bitmap effect of an effect sprite's chain: it advances with time and turns a bitmap into
// the bitmap to show, lying at its offset from the input.

#include "engine/math/PxPoint.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>

namespace platform { class BitmapData; }

class IPxEffect : public rt::Object, public IPxDestroyable {
    RT_CLASS(IPxEffect)

public:
    using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;

    virtual void update(double elapsed) = 0;
    // Takes the input bitmap over (it may be disposed) and answers the bitmap to use from then on.
    virtual BitmapDataPtr apply(BitmapDataPtr bitmap) = 0;

    bool active = true;
    PxPointPtr offset;
};

using IPxEffectPtr = std::shared_ptr<IPxEffect>;
