#include "engine/system/frontEnds/BitmapLogFrontEnd.h"

#include "runtime/Dynamic.h"

RT_REGISTER_CLASS(BitmapLogFrontEnd)

void BitmapLogFrontEnd::describe(rt::ClassBuilder<BitmapLogFrontEnd>& c) {
    c.name("engine.system.frontEnds.BitmapLogFrontEnd").parent<rt::Object>();
    c.constructor<>();
    // Bitmaps are not script values: by name any value is taken and ignored.
    c.method("add", [](BitmapLogFrontEnd&, rt::Dynamic, rt::Dynamic) {});
    c.method("clear", &BitmapLogFrontEnd::clear);
    c.method("clearAt", &BitmapLogFrontEnd::clearAt);
    c.method("viewCache", &BitmapLogFrontEnd::viewCache);
}
