#pragma once
// The base of the debugger's icon classes: a bitmap whose pixels come from the debugger's
// resource store, under the id its class names at the moment of construction. A missing or
// undecodable entry leaves an empty 0 by 0 bitmap and no error. Nothing is cached: every icon
// decodes its image again (they are at most 12 by 12 and made once by their users).

#include "platform/display/BitmapData.h"
#include "runtime/Class.h"

#include <cstdint>
#include <string>

class DebugIcon : public platform::BitmapData {
protected:
    // The size arguments have no effect: an icon has its image's size.
    DebugIcon(const std::string& resourceName, bool transparent, uint32_t fillColor);
};

// One icon class: its own type, its resource id (writable) and its class value, registered under
// the full path `path` with the graphic cache's bitmap classes.
#define KELVOR_DEBUG_ICON(Name)                                                                            \
    class Name : public DebugIcon {                                                                      \
    public:                                                                                              \
        static std::string resourceName;                                                                 \
        explicit Name(int = 0, int = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF)        \
            : DebugIcon(resourceName, transparent, fillColor) {}                                         \
        static const rt::ClassInfo* bitmapClass();                                                       \
    }
