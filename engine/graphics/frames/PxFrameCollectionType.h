#pragma once
// The kind of cut a frame collection is (whole image, tile grid, atlas...). USER kinds are told
// apart by their tag; two values are equal when kind and tag are.

#include "runtime/Dynamic.h"

#include <optional>
#include <string>

class PxFrameCollectionType {
public:
    enum Kind { IMAGE = 0, TILES = 1, ATLAS = 2, FONT = 3, USER = 4, FILTER = 5 };

    constexpr PxFrameCollectionType(Kind k = IMAGE) : kind(k) {}
    static PxFrameCollectionType user(std::string tag);

    bool operator==(const PxFrameCollectionType& other) const {
        return kind == other.kind && (kind != USER || tag == other.tag);
    }

    // The registered enum value ("engine.graphics.frames.PxFrameCollectionType").
    rt::EnumValue toValue() const;
    // None for a value that is not of this enum.
    static std::optional<PxFrameCollectionType> fromValue(const rt::Dynamic& value);
    std::string toString() const;

    Kind kind;
    std::string tag;
};
