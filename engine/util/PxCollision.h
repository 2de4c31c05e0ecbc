#pragma once
// Pixel-level hit tests between sprites and between a point and a sprite, and four solid walls
// around a camera's view. Static only; the scratch objects are shared, so the tests are not
// re-entrant (main thread only).

#include "engine/PxBasic.h"
#include "engine/math/PxMatrix.h"
#include "engine/math/PxRect.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxSprite;
template <class T>
class PxTypedGroup;

class PxCollision : public rt::Object {
    RT_CLASS(PxCollision)

public:
    using SpritePtr = std::shared_ptr<PxSprite>;
    using WallGroup = std::shared_ptr<PxTypedGroup<PxBasic>>;

    PxCollision() = delete;

    // True when some pixel of the two sprites' on-screen overlap has an alpha of at least the
    // tolerance in both.
    static bool pixelPerfectCheck(const SpritePtr& contact, const SpritePtr& target, int32_t alphaTolerance = 1,
                                  const PxCameraPtr& camera = nullptr);
    // True when the point lies on the sprite's unscaled frame at its hitbox position and that
    // pixel's alpha reaches the tolerance.
    static bool pixelPerfectPointCheck(int32_t pointX, int32_t pointY, const SpritePtr& target,
                                       int32_t alphaTolerance = 1);
    // Left, right, top and bottom walls, outside the view or just inside its edges.
    static WallGroup createCameraWall(const PxCameraPtr& camera, bool placeOutside, int32_t thickness,
                                      bool adjustWorldBounds = false);

    static PxMatrix matrixA;
    static PxMatrix matrixB;
    static PxMatrix testMatrix;
    static PxRectPtr boundsA;
    static PxRectPtr boundsB;
    static PxRectPtr intersect;
    static platform::Rectangle flashRect;
};
