#pragma once
// An image source as the cache accepts it: a graphic, a bitmap, or the id of an image asset.

#include "runtime/Dynamic.h"

#include <memory>
#include <optional>
#include <string>

namespace platform { class BitmapData; }
class PxGraphic;

struct PxGraphicAsset {
    PxGraphicAsset() = default;
    PxGraphicAsset(std::nullptr_t) {}
    PxGraphicAsset(std::shared_ptr<PxGraphic> g) : graphic(std::move(g)) {}
    PxGraphicAsset(std::shared_ptr<platform::BitmapData> b) : bitmap(std::move(b)) {}
    PxGraphicAsset(std::string id) : key(std::move(id)) {}
    PxGraphicAsset(const char* id) { if (id) key = id; }

    // A graphic object stays a graphic; any other non-null value counts by its text form.
    static PxGraphicAsset fromDynamic(const rt::Dynamic& value);

    bool isNull() const { return !graphic && !bitmap && !key; }

    std::shared_ptr<PxGraphic> graphic;
    std::shared_ptr<platform::BitmapData> bitmap;
    std::optional<std::string> key;
};
