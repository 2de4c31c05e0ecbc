/*
 * Converts frame collection kinds to and from the runtime's enum values and to text, passing a
 * kind as its bare index, so the Kind constants, the registered list and the name table must keep
 * the same order.
 */
#include "engine/graphics/frames/PxFrameCollectionType.h"

#include "runtime/Reflect.h"

namespace {
const rt::EnumRegistrar& registrar() {
    // The number beside each name is how many arguments the value carries; USER alone has one, its
    // tag.
    static const rt::EnumRegistrar r("engine.graphics.frames.PxFrameCollectionType",
                                     {{"IMAGE", 0}, {"TILES", 0}, {"ATLAS", 0}, {"FONT", 0}, {"USER", 1}, {"FILTER", 0}});
    return r;
}
// Runs the registration at load time; the function-local static also serves a static initializer
// that asks earlier.
[[maybe_unused]] const rt::EnumRegistrar& registered = registrar();
}  // namespace

PxFrameCollectionType PxFrameCollectionType::user(std::string tag) {
    PxFrameCollectionType t(USER);
    t.tag = std::move(tag);
    return t;
}

rt::EnumValue PxFrameCollectionType::toValue() const {
    const rt::EnumInfo* info = registrar().info();
    if (kind == USER) {
        const rt::Dynamic args[] = {rt::Dynamic(tag)};
        return info->create(int(kind), args);
    }
    return info->value(int(kind));
}

std::optional<PxFrameCollectionType> PxFrameCollectionType::fromValue(const rt::Dynamic& value) {
    // The enum type is checked first because the index is then cast to Kind without a range check.
    if (!value.isEnum() || !value.asEnum() || value.asEnum()->type != registrar().info()) return std::nullopt;
    const auto& v = *value.asEnum();
    PxFrameCollectionType t(static_cast<Kind>(v.index));
    if (t.kind == USER && !v.args.empty()) t.tag = v.args[0].toString();
    return t;
}

std::string PxFrameCollectionType::toString() const {
    static const char* const names[] = {"IMAGE", "TILES", "ATLAS", "FONT", "USER", "FILTER"};
    std::string s = names[kind];
    if (kind == USER) s += "(" + tag + ")";
    return s;
}
