/*
 * Gives ranges of different element types one by-name face, and builds those created by name as
 * ranges of dynamic values. Reads and writes go through the virtual start and end accessors, so a
 * typed range converts or refuses each value itself. Comparison and text output use the same
 * accessors.
 */
#include "engine/util/PxRange.h"

#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"

#include <memory>
#include <vector>

RT_REGISTER_CLASS(PxRangeBase)

namespace {

using DynamicRange = PxRange<rt::Dynamic>;

std::shared_ptr<PxRangeBase> makeRange(std::span<const rt::Dynamic> args) {
    const rt::Dynamic start = args.empty() ? rt::Dynamic() : args[0];
    auto range = std::make_shared<DynamicRange>(start);
    // The constructor has already set end to start, so a missing or null end leaves a one-value
    // range: 3 alone gives 3 to 3.
    if (args.size() > 1 && !args[1].isNull()) range->end = args[1];
    return range;
}

}  // namespace

void PxRangeBase::describe(rt::ClassBuilder<PxRangeBase>& c) {
    c.name("engine.util.PxRange").parent<rt::Object>();
    c.factory({"start", "end"}, makeRange);
    // Made by name without construction: no start and no end.
    c.info().setEmptyFactory([] {
        auto range = std::make_shared<DynamicRange>();
        range->active = false;
        return range;
    });
    c.property("start", &PxRangeBase::get_start, &PxRangeBase::set_start);
    c.property("end", &PxRangeBase::get_end, &PxRangeBase::set_end);
    c.field("active", &PxRangeBase::active);
    c.method("set", [](PxRangeBase& r, rt::Dynamic start, rt::Dynamic end) {
        r.set_start(start);
        // Start goes first, so a refused start throws before end is touched.
        r.set_end(end.isNull() ? start : end);
        return std::static_pointer_cast<PxRangeBase>(r.shared_from_this());
    });
    c.method("equals", [](PxRangeBase& r, std::shared_ptr<PxRangeBase> other) {
        if (!other) throw rt::Error("Null argument: range");
        return r.equalsRange(*other);
    });
    c.method("toString", [](PxRangeBase& r) { return r.toString(); });
}

bool PxRangeBase::equalsRange(const PxRangeBase& other) const {
    // The active flag takes no part.
    return get_start().equals(other.get_start()) && get_end().equals(other.get_end());
}

std::string PxRangeBase::toString() const {
    return PxStringUtil::getDebugString({LabelValuePair::weak("start", get_start()), LabelValuePair::weak("end", get_end())});
}
