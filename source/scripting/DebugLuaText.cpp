/*
 * Draws one script message as outlined text fixed to the screen and ages it every frame. update
 * does all the work: it counts the life down, fades the last second, then detaches the line from
 * its group and destroys it.
 */
#include "source/scripting/DebugLuaText.h"

#include "engine/group/PxTypedGroupBase.h"
#include "engine/math/PxPoint.h"
#include "source/scripting/ScriptTextCallbacks.h"

RT_REGISTER_CLASS(DebugLuaText)

DebugLuaText::DebugLuaText(const std::string& text, const std::shared_ptr<PxTypedGroupBase>& group)
    : PxText(10, 10, 0, text, 16), parentGroup(group) {
    setFormat(ScriptTexts::fontPath("vcr.ttf"), 20, static_cast<int32_t>(0xFFFFFFFFu), std::string("left"),
              PxTextBorderStyle::OUTLINE, static_cast<int32_t>(0xFF000000u));
    scrollFactor->set(0, 0);
    set_borderSize(1);
}

std::shared_ptr<PxTypedGroupBase> DebugLuaText::set_parentGroup(std::shared_ptr<PxTypedGroupBase> group) {
    parentGroup = group;
    return group;
}

void DebugLuaText::update(double elapsed) {
    PxText::update(elapsed);
    disableTime -= elapsed;
    if (disableTime <= 0) {
        kill();
        // The group may hold the last reference: keep the line until its own update ends.
        const auto self = shared_from_this();
        // The false leaves an empty slot instead of closing the gap, so the other lines keep their
        // indices.
        if (auto group = parentGroup.lock()) group->remove(std::static_pointer_cast<PxBasic>(self), false);
        destroy();
    } else if (disableTime < 1) {
        // The seconds left serve directly as the alpha: 0.25 s left draws the line at a quarter
        // opacity.
        set_alpha(disableTime);
    }
}

void DebugLuaText::describe(rt::ClassBuilder<DebugLuaText>& c) {
    c.name("DebugLuaText").parent<PxText>();
    c.field("disableTime", &DebugLuaText::disableTime);
    c.property("parentGroup", &DebugLuaText::get_parentGroup, &DebugLuaText::set_parentGroup);
}
