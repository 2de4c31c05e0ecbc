#pragma once
// One batch of textured geometry for one graphic and one set of render settings; a camera
// collects them while the state draws and renders each as one fill-and-draw call.

#include "engine/graphics/tile/PxDrawItemType.h"
#include "platform/display/BlendMode.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform { struct ColorTransform; }
class PxCamera;
class PxFrame;
class PxGraphic;
class PxMatrix;
class PxDrawBaseItem;
using PxDrawBaseItemPtr = std::shared_ptr<PxDrawBaseItem>;

class PxDrawBaseItem : public rt::Object {
    RT_CLASS(PxDrawBaseItem)

public:
    using Blend = std::optional<platform::BlendMode>;

    // Items rendered since the frame's draw began; the game's draw zeroes it.
    static int32_t drawCalls;
    // Blend modes never split batches by key.
    static int32_t blendToInt(const Blend& blend) { (void)blend; return 0; }

    PxDrawBaseItem() = default;
    ~PxDrawBaseItem() override = default;

    virtual void reset();
    virtual void dispose();
    virtual void render(PxCamera& camera);
    virtual void addQuad(const PxFrame& frame, const PxMatrix& matrix, const platform::ColorTransform* transform);
    virtual int32_t get_numVertices() const { return 0; }
    virtual int32_t get_numTriangles() const { return 0; }

    // Same concrete kind: the camera's per-kind lists and free lists run through it.
    PxDrawBaseItemPtr nextTyped;
    // Render order within a camera's draw stack. Not owning: the per-kind lists own the items,
    // and two owning chains through the same items would make cycles that outlive the camera.
    PxDrawBaseItem* next = nullptr;
    std::shared_ptr<PxGraphic> graphics;
    bool antialiasing = false;
    bool colored = false;
    bool hasColorOffsets = false;
    int32_t blending = 0;
    Blend blend;
    // Empty only after dispose.
    std::optional<PxDrawItemType> type;
};
