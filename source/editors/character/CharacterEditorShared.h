#pragma once
// Helpers the character editor's files share: reading the loosely typed number lists of a
// character record, and emptying a layer the way the editor does.

#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "runtime/Dynamic.h"
#include "runtime/Num.h"

#include <cmath>
#include <cstdint>

namespace charedit {

// Element i of a number list; 0 when the list is shorter or the element is no number.
inline double numberAt(const rt::Dynamic& list, size_t i) {
    if (!list.isArray() || i >= list.asArray()->size()) return 0;
    const rt::Dynamic& v = list.asArray()->at(i);
    return v.isNumber() ? v.asFloat() : 0;
}

inline double numberOf(const rt::Dynamic& v) { return v.isNumber() ? v.asFloat() : 0; }

// A record number as an integer, truncated (true counts 1), saturated.
inline int32_t wholeNumber(const rt::Dynamic& v) {
    if (v.isBool()) return v.asBool() ? 1 : 0;
    return rt::toInt(std::trunc(numberOf(v)));
}

inline size_t sizeOf(const rt::Dynamic& list) { return list.isArray() ? list.asArray()->size() : 0; }

// Kills, removes and destroys every member from the last to the first, then clears the group.
template <class T>
void emptyGroup(PxTypedGroup<T>& group) {
    for (int32_t i = int32_t(group.members ? group.members->size() : 0) - 1; i >= 0; --i) {
        auto member = group.memberAt(i);
        if (!member) continue;
        member->kill();
        group.remove(member, true);
        member->destroy();
    }
    group.clear();
}

// Sizes a sprite to a width, the height in proportion; a wild scale gives no size rather than
// an overflow.
inline void sizeTo(PxSprite& sprite, double width) {
    const double w = std::trunc(width);
    sprite.setGraphicSize(std::isfinite(w) && std::fabs(w) < 1e9 ? int32_t(w) : 0);
}

}  // namespace charedit
