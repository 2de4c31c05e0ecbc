#pragma once
// The shared look of the debugger's text fields (debugger font at size 12, white, single line,
// left auto-sizing, not selectable) and the pass-through for icon bitmaps. Static only.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

namespace platform {
class BitmapData;
class TextField;
}

class DebuggerUtil : public rt::Object {
    RT_CLASS(DebuggerUtil)

public:
    DebuggerUtil() = delete;

    static std::shared_ptr<platform::TextField> createTextField(double x = 0, double y = 0,
                                                                uint32_t color = 0xFFFFFFFF, int32_t size = 12);
    // The colour's alpha byte becomes the field's alpha, the rest the text colour.
    static std::shared_ptr<platform::TextField> initTextField(const std::shared_ptr<platform::TextField>& field,
                                                              double x = 0, double y = 0,
                                                              uint32_t color = 0xFFFFFFFF, int32_t size = 12);
    static std::shared_ptr<platform::BitmapData> fixSize(const std::shared_ptr<platform::BitmapData>& bitmapData) {
        return bitmapData;
    }
};
