/*
 * Exposes the side sets and their bit operations to scripts, and writes a set as readable text.
 */
#include "engine/util/PxDirectionFlags.h"

RT_REGISTER_CLASS(PxDirectionFlags)

void PxDirectionFlags::describe(rt::ClassBuilder<PxDirectionFlags>& c) {
    c.name("engine.util.PxDirectionFlags").parent<rt::Object>();
    c.constant("LEFT", LEFT);
    c.constant("RIGHT", RIGHT);
    c.constant("UP", UP);
    c.constant("DOWN", DOWN);
    c.constant("NONE", NONE);
    c.constant("CEILING", CEILING);
    c.constant("FLOOR", FLOOR);
    c.constant("WALL", WALL);
    c.constant("ANY", ANY);
    c.staticFunction("has", [](int32_t flags, int32_t dir) { return has(flags, dir); });
    c.staticFunction("with", [](int32_t flags, int32_t dir) { return with(flags, dir); });
    c.staticFunction("without", [](int32_t flags, int32_t dir) { return without(flags, dir); });
    c.staticFunction("toString", [](int32_t flags) { return toString(flags); });
}

std::string PxDirectionFlags::toString(int32_t flags) {
    if (flags == NONE) return "NONE";
    std::string text;
    if (has(flags, LEFT)) text += " | L";
    if (has(flags, RIGHT)) text += " | R";
    if (has(flags, UP)) text += " | U";
    if (has(flags, DOWN)) text += " | D";
    // Each part was added with a leading " | " of three characters, and the first one is cut off
    // here: LEFT | UP builds " | L | U" and returns "L | U". A value with none of the four bits,
    // such as 0x0002, gives an empty string.
    return text.size() > 3 ? text.substr(3) : std::string();
}
