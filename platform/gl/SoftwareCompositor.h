#pragma once
// Paints a display object's content and children into a BitmapData on the CPU (the path behind
// BitmapData.draw(displayObject)). Shaders do not run here: quads draw their texture with the
// colour transform only.

#include "platform/display/BlendMode.h"

namespace platform {

class BitmapData;
class DisplayObject;
struct ColorTransform;
struct Matrix;
struct Rectangle;

struct SoftwareCompositor {
    // The object's own transform is not applied: matrix maps its content space to target pixels.
    static void drawObject(DisplayObject& obj, BitmapData& target, const Matrix& matrix,
                           const ColorTransform* colorTransform, BlendMode blendMode, const Rectangle* clip,
                           bool smoothing);
};

} // namespace platform
