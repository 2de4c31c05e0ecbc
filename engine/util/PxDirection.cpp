/*
 * Publishes the four direction bits to scripts and turns one into its letter. Combined bits such
 * as LEFT | UP (0x0101) match no case, so they give no text.
 */
#include "engine/util/PxDirection.h"

RT_REGISTER_CLASS(PxDirection)

void PxDirection::describe(rt::ClassBuilder<PxDirection>& c) {
    c.name("engine.util.PxDirection").parent<rt::Object>();
    c.constant("LEFT", LEFT);
    c.constant("RIGHT", RIGHT);
    c.constant("UP", UP);
    c.constant("DOWN", DOWN);
    c.staticFunction("toString", [](int32_t d) { return PxDirection::toString(d); });
}

std::optional<std::string> PxDirection::toString(int32_t direction) {
    switch (direction) {
        case LEFT: return "L";
        case RIGHT: return "R";
        case UP: return "U";
        case DOWN: return "D";
        default: return std::nullopt;
    }
}
