/*
 * Registers the axis record for reflection, with a factory that tells an argument left out from
 * one given as null.
 */
#include "engine/addons/ui/AnchorPoint.h"

#include <span>

RT_REGISTER_CLASS(AnchorPoint)

void AnchorPoint::describe(rt::ClassBuilder<AnchorPoint>& c) {
    c.name("engine.addons.ui.AnchorPoint").parent<rt::Object>();
    // A side or flush given as null stays null; one left out is "center".
    c.factory({"offset", "side", "flush"}, [](std::span<const rt::Dynamic> a) {
        auto text = [&](std::size_t i) -> OptString {
            if (i >= a.size()) return std::string("center");
            return a[i].isNull() ? OptString() : OptString(a[i].toString());
        };
        // An offset left out or null is 0, so a call without arguments gives offset 0 and "center"
        // for both words.
        return std::make_shared<AnchorPoint>(a.empty() || a[0].isNull() ? 0.0 : a[0].toNumber(), text(1), text(2));
    });
    c.field("offset", &AnchorPoint::offset);
    c.field("side", &AnchorPoint::side);
    c.field("flush", &AnchorPoint::flush);
}
