#pragma once
// The debugger's cross-hair: an 11 by 11 white plus with a clear centre, drawn in code. A bitmap
// class, so the graphic cache can make it by name whatever size is asked.

#include "platform/display/BitmapData.h"
#include "runtime/Class.h"

#include <cstdint>

class GraphicCursorCross : public platform::BitmapData {
public:
    static constexpr int SIZE = 11;

    // The size arguments are ignored: the bitmap always has the cross's size.
    explicit GraphicCursorCross(int width = 0, int height = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);

    // The class value ("engine.system.debug.GraphicCursorCross") the graphic cache takes.
    static const rt::ClassInfo* bitmapClass();
};
