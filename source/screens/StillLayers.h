#pragma once
// Image layers that stand still against each other (a menu's backdrop), drawn as one picture.
// Without a GPU every large layer costs its whole area each frame, and a blended one (a light
// cone, a vignette over the screen) costs most: the picture, flattened once when the layers are
// set up, is one mostly opaque image instead. Each layer stays a sprite of its state as before;
// while every layer is as it was flattened, the first one draws the picture and the rest draw
// nothing. Once any of them changes (moved, scaled, tinted, hidden, given other pixels...) each
// draws itself again, so nothing a layer is given is lost.

#include "engine/PxSprite.h"

#include <cstdint>
#include <memory>
#include <vector>

class StillLayers;

// A layer of a StillLayers: a plain image sprite.
class StillLayer : public PxSprite {
public:
    using PxSprite::PxSprite;
    void draw() override;
    void destroy() override;

private:
    friend class StillLayers;
    std::shared_ptr<StillLayers> stack_;
};

class StillLayers {
public:
    // The largest picture made (texels); larger layers keep drawing one by one.
    static constexpr int64_t kMaxTexels = 4096LL * 1024;

    // Flattens the layers, in drawing order, into one picture, and hands each layer the stack.
    // Null when they cannot be (a layer rotated, flipped, tinted, see-through, blended, shaded,
    // clipped or cut from an atlas, layers of different scroll factors, cameras or smoothing, or
    // a picture over kMaxTexels): then every layer draws itself, as any sprite does.
    static std::shared_ptr<StillLayers> flatten(const std::vector<std::shared_ptr<StillLayer>>& layers);

    // Whether the picture stands in for the layers now: each is as it was flattened.
    bool current() const;
    const PxSpritePtr& picture() const { return picture_; }

private:
    // What a layer's drawn pixels depend on; equal while the picture still shows the layer.
    struct Look {
        const PxSprite* sprite = nullptr;
        const platform::BitmapData* pixels = nullptr;
        uint64_t version = 0;
        const void* frame = nullptr;
        const void* cameras = nullptr;
        double x = 0, y = 0, offsetX = 0, offsetY = 0, originX = 0, originY = 0, scaleX = 0, scaleY = 0;
        double scrollX = 0, scrollY = 0, angle = 0, alpha = 0;
        int32_t color = 0;
        bool visible = false, exists = false, antialiasing = false, flipX = false, flipY = false, wholePosition = false;
        bool blend = false, shader = false, clip = false, tint = false;
        bool operator==(const Look&) const = default;
    };
    static Look lookOf(const PxSprite& layer);
    void draw(StillLayer& layer);
    // Lets go of the picture (its graphic is then free to go from the cache).
    void release();
    friend class StillLayer;

    std::vector<std::weak_ptr<StillLayer>> layers_;
    std::vector<Look> looks_;
    PxSpritePtr picture_;
};
