/*
 * Places lettering at an offset from a tracked sprite, again at each update while a tracker is
 * set. The constructor's x and y become the offsets and the lettering itself starts at 0, 0, where
 * this class leaves it until sprTracker is assigned.
 */
#include "source/screens/AttachedText.h"

#include "engine/util/PxFactoryArgs.h"

RT_REGISTER_CLASS(AttachedText)

AttachedText::AttachedText(const std::string& text, double x, double y, bool bold, double scale)
    : Alphabet(0, 0, text, bold, false, 0.05, scale), offsetX(x), offsetY(y) {
    isMenuItem = false;
}

void AttachedText::update(double elapsed) {
    if (sprTracker) {
        setPosition(sprTracker->x + offsetX, sprTracker->y + offsetY);
        if (copyVisible) set_visible(sprTracker->visible);
        if (copyAlpha) set_alpha(sprTracker->alpha);
    }
    // The base update comes last and so works with the position, visibility and opacity just taken
    // from the tracker, not with those of the update before.
    Alphabet::update(elapsed);
}

void AttachedText::describe(rt::ClassBuilder<AttachedText>& c) {
    c.name("AttachedText").parent<Alphabet>();
    c.factory({"text", "offsetX", "offsetY", "bold", "scale"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<AttachedText>(argOr<std::string>(args, 0, ""), argOr(args, 1, 0.0), argOr(args, 2, 0.0),
                                              argOr(args, 3, false), argOr(args, 4, 1.0));
    });
    c.field("offsetX", &AttachedText::offsetX);
    c.field("offsetY", &AttachedText::offsetY);
    c.field("sprTracker", &AttachedText::sprTracker);
    c.field("copyVisible", &AttachedText::copyVisible);
    c.field("copyAlpha", &AttachedText::copyAlpha);
    c.method("update", &AttachedText::update);
}
