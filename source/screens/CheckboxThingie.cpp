/*
 * Keeps the picture of a check box in step with its value through two resting poses and two
 * transitions. Setting the value starts a transition, and the controller's finish callback then
 * swaps in the matching pose. The name of the current animation is the state that decides whether
 * a transition is needed.
 */
#include "source/screens/CheckboxThingie.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

RT_REGISTER_CLASS(CheckboxThingie)

CheckboxThingie::CheckboxThingie(double x, double y, bool checked) : PxSprite(x, y) {
    if (auto atlas = Paths::getSparrowAtlas("checkboxanim")) set_frames(atlas);
    animation->addByPrefix("unchecked", "checkbox0", 24, false);
    animation->addByPrefix("unchecking", "checkbox anim reverse", 24, false);
    // The 0 at the end of the prefix matters: without it the prefix would also match the "checkbox
    // anim reverse" frames.
    animation->addByPrefix("checking", "checkbox anim0", 24, false);
    animation->addByPrefix("checked", "checkbox finish", 24, false);
    set_antialiasing(ClientPrefs::globalAntialiasing);
    setGraphicSize(static_cast<int32_t>(0.9 * get_width()));
    updateHitbox();
    // Ending a transition that was not played puts the box straight into its resting pose.
    // set_daValue() below then finds that pose in place and just stores the value.
    animationFinished(checked ? "checking" : "unchecking");
    animation->finishCallback = rt::func([this](const std::string& name) { animationFinished(name); });
    set_daValue(checked);
}

// The offset belongs to the animation, so the two are changed together. The animation is forced to
// restart from its beginning.
void CheckboxThingie::show(const char* anim, double x, double y) {
    animation->play(anim, true);
    offset->set(x, y);
}

bool CheckboxThingie::set_daValue(bool value) {
    const auto& cur = animation->get_curAnim();
    const std::string name = cur && cur->name ? *cur->name : std::string();
    // Setting the same value again leaves a running transition alone, while the opposite value
    // interrupts it: true during "unchecking" starts "checking" at once.
    if (value && name != "checked" && name != "checking") show("checking", 34, 25);
    if (!value && name != "unchecked" && name != "unchecking") show("unchecking", 25, 28);
    daValue = value;
    return value;
}

// The resting poses report their end here too; they match neither name, so the chain stops.
void CheckboxThingie::animationFinished(const std::string& name) {
    if (name == "checking") show("checked", 3, 12);
    else if (name == "unchecking") show("unchecked", 0, 2);
}

void CheckboxThingie::update(double elapsed) {
    if (sprTracker) {
        setPosition(sprTracker->x - 130 + offsetX, sprTracker->y + 30 + offsetY);
        if (copyAlpha) set_alpha(sprTracker->alpha);
    }
    PxSprite::update(elapsed);
}

void CheckboxThingie::describe(rt::ClassBuilder<CheckboxThingie>& c) {
    c.name("CheckboxThingie").parent<PxSprite>();
    c.constructor<double, double, bool>({"x", "y", "checked"}, {0.0, 0.0, false});
    c.field("sprTracker", &CheckboxThingie::sprTracker);
    c.property("daValue", &CheckboxThingie::get_daValue, &CheckboxThingie::set_daValue);
    c.field("copyAlpha", &CheckboxThingie::copyAlpha);
    c.field("offsetX", &CheckboxThingie::offsetX);
    c.field("offsetY", &CheckboxThingie::offsetY);
    c.method("set_daValue", &CheckboxThingie::set_daValue);
    c.method("animationFinished", &CheckboxThingie::animationFinished);
    c.method("update", &CheckboxThingie::update);
}
