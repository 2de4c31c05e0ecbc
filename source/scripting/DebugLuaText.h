#pragma once
// One on-screen script message line: fully shown for five seconds, fading over the sixth, then
// gone from its group (its slot left empty).
#include "engine/text/PxText.h"

class PxTypedGroupBase;

class DebugLuaText : public PxText {
    RT_CLASS(DebugLuaText)

public:
    DebugLuaText(const std::string& text, const std::shared_ptr<PxTypedGroupBase>& parentGroup);

    void update(double elapsed) override;

    std::shared_ptr<PxTypedGroupBase> get_parentGroup() const { return parentGroup.lock(); }
    std::shared_ptr<PxTypedGroupBase> set_parentGroup(std::shared_ptr<PxTypedGroupBase> group);

    // Seconds of life left.
    double disableTime = 6;
    // The group holding the line (held weakly: the group owns its lines).
    std::weak_ptr<PxTypedGroupBase> parentGroup;
};
