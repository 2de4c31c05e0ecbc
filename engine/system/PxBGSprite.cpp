/*
 * Fills each visible, existing camera's view with a single white pixel, scaled per camera and
 * coloured by the sprite's colour transform.
 */
#include "engine/system/PxBGSprite.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"

PxBGSprite::PxBGSprite() : PxSprite(0, 0) {
    // The unique key keeps the graphic cache from sharing one pixel between backgrounds.
    makeGraphic(1, 1, static_cast<int32_t>(0xFFFFFFFFu), true, PxG::bitmap().getUniqueKey(std::string("bg_graphic_")));
    scrollFactor->set(0, 0);
}

void PxBGSprite::draw() {
    const PxCameraList list = get_cameras();
    if (!list || !frame) return;
    for (const PxCameraPtr& camera : *list) {
        if (!camera || !camera->visible || !camera->exists) continue;
        // The matrix is reused, so the last camera's scale must be cleared first. A 640 by 480
        // view then scales the pixel by 640 and 480.
        _matrix.identity();
        _matrix.scale(camera->viewWidth, camera->viewHeight);
        camera->drawPixels(frame.get(), nullptr, _matrix, colorTransform.get());
    }
}

RT_REGISTER_CLASS(PxBGSprite)

void PxBGSprite::describe(rt::ClassBuilder<PxBGSprite>& c) {
    c.name("engine.system.PxBGSprite").parent<PxSprite>();
    c.constructor<>();
    c.method("draw", &PxBGSprite::draw);
}
