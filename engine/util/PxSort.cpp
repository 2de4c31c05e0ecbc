/*
 * Makes the sort order constants and both comparison functions callable by name; the by-name byY
 * compares the numeric `y` fields of two dynamic values.
 */
#include "engine/util/PxSort.h"

RT_REGISTER_CLASS(PxSort)

void PxSort::describe(rt::ClassBuilder<PxSort>& c) {
    c.name("engine.util.PxSort").parent<rt::Object>();
    c.constant("ASCENDING", ASCENDING);
    c.constant("DESCENDING", DESCENDING);
    c.staticFunction("byValues", &PxSort::byValues);
    c.staticFunction("byY", [](int32_t order, rt::Dynamic a, rt::Dynamic b) {
        return byValues(order, a.field("y").toNumber(), b.field("y").toNumber());
    });
}
