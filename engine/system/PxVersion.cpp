/*
 * Builds the engine's version text and registers the version class for reflection.
 */
#include "engine/system/PxVersion.h"

std::string PxVersion::toString() const {
    std::string mark;
    // substr stops at the end of the string, so a mark shorter than seven characters is taken
    // whole.
    if (!sha.empty()) mark = "@" + sha.substr(0, 7);
    return std::string(PRODUCT) + " " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(patch) + mark;
}

RT_REGISTER_CLASS(PxVersion)

void PxVersion::describe(rt::ClassBuilder<PxVersion>& c) {
    c.name("engine.system.PxVersion").parent<rt::Object>();
    c.constructor<int32_t, int32_t, int32_t>({"major", "minor", "patch"}, {0, 0, 0});
    c.field("major", &PxVersion::major);
    c.field("minor", &PxVersion::minor);
    c.field("patch", &PxVersion::patch);
    c.staticField("sha", &PxVersion::sha);
    c.method("toString", &PxVersion::toString);
}
