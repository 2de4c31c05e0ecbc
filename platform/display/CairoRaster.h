#pragma once
// Draws recorded vector commands into a BitmapData on the CPU (through Cairo).

#include "platform/display/BlendMode.h"
#include "platform/display/GraphicsCommands.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

namespace platform {

class BitmapData;

// Replays commands through matrix (local -> target pixels) into target. Fills use the even-odd
// rule; each fill is closed by the next fill, by EndFill or by the end of the list. clip is in
// target pixels. Shape edges are always antialiased; bitmap fills sample bilinear when the fill
// or `smoothing` asks for it. The commands are drawn as one layer, then blended into target.
void rasterizeGraphics(BitmapData& target, const GraphicsCommandList& commands, const Matrix& matrix,
                       const ColorTransform* colorTransform = nullptr, BlendMode blendMode = BlendMode::NORMAL,
                       const Rectangle* clip = nullptr, bool smoothing = false);

// Local-space bounds of what the commands draw (lines included, by half their thickness).
// False when they draw nothing.
bool graphicsBounds(const GraphicsCommandList& commands, Rectangle& out);

// True when the local point lies inside a filled shape (or on a line).
bool graphicsHitTest(const GraphicsCommandList& commands, double x, double y);

} // namespace platform
