#pragma once
// Anything that can paint itself into a BitmapData: bitmaps, display objects, text fields.

namespace platform {

class BitmapData;
struct Matrix;
struct ColorTransform;
struct Rectangle;
enum class BlendMode : int;

struct IBitmapDrawable {
    virtual ~IBitmapDrawable() = default;
    // Paints into target through matrix (local -> target pixels). The drawable's own transform
    // is not applied. clip is in target pixels; null means the whole target.
    virtual void drawInto(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                          BlendMode blendMode, const Rectangle* clip, bool smoothing) = 0;
};

} // namespace platform
