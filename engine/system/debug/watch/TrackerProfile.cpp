/*
 * Gives a tracker profile its text form and registers its fields, constructor and toString with
 * the runtime's reflection.
 */
#include "engine/system/debug/watch/TrackerProfile.h"

#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"

// The text lists the variables and extensions but leaves out objectClass, so profiles of different
// classes can read the same.
std::string TrackerProfile::toString() const {
    auto vars = LabelValuePair::weak("variables", variables);
    auto exts = LabelValuePair::weak("extensions", extensions);
    return PxStringUtil::getDebugString({vars, exts});
}

RT_REGISTER_CLASS(TrackerProfile)

void TrackerProfile::describe(rt::ClassBuilder<TrackerProfile>& c) {
    c.name("engine.system.debug.watch.TrackerProfile").parent<rt::Object>();
    // All three arguments default to null.
    c.constructor<rt::Dynamic, rt::Dynamic, rt::Dynamic>({"objectClass", "variables", "extensions"}, {{}, {}, {}});
    c.field("objectClass", &TrackerProfile::objectClass);
    c.field("variables", &TrackerProfile::variables);
    c.field("extensions", &TrackerProfile::extensions);
    c.method("toString", &TrackerProfile::toString);
}
