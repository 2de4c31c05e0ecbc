#pragma once
// Kills the selected objects on Delete (or when activated); with Shift also takes them out of the
// current state's groups.

#include "engine/system/debug/interaction/tools/Tool.h"

#include <memory>

class PxBasic;
class PxTypedGroupBase;

class Eraser : public Tool {
public:
    Eraser() = default;

    Tool& init(Interaction& brain) override;
    void update() override;
    void activate() override;

    void doDeletion(bool remove);
    void findAndDelete(const std::shared_ptr<PxTypedGroupBase>& items, bool removeFromMemory = false);
    void removeFromMemory(const std::shared_ptr<PxBasic>& item, const std::shared_ptr<PxTypedGroupBase>& parentGroup);
};
