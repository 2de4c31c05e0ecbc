#pragma once
// A pooled label and value, the unit engine debug texts are built from. Take one with weak(),
// hand it to PxStringUtil::getDebugString, which puts it back.

#include "engine/util/IPxDestroyable.h"
#include "engine/util/PxPool.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>

class LabelValuePair;
using LabelValuePairPtr = std::shared_ptr<LabelValuePair>;

class LabelValuePair : public rt::Object, public IPxDestroyable {
    RT_CLASS(LabelValuePair)

public:
    LabelValuePair() = default;

    static PxPool<LabelValuePair>& _pool();
    static LabelValuePairPtr weak(std::string label, rt::Dynamic value);

    LabelValuePair& create(std::string label, rt::Dynamic value);
    // Back to the pool (which destroys it on the way in).
    void put();
    void destroy() override;

    std::string label;
    rt::Dynamic value;
};
