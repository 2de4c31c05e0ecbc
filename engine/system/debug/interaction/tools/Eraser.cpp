/*
 * Works on the shared selection, in two steps: each selected object is killed, and on request the
 * current state's tree of groups is then searched for it. The Delete key and activation lead to
 * the same doDeletion.
 */
#include "engine/system/debug/interaction/tools/Eraser.h"

#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/system/debug/interaction/Interaction.h"

namespace {
constexpr int kEraserShiftKey = 16;
constexpr int kEraserDeleteKey = 46;
}

Tool& Eraser::init(Interaction& brain) {
    Tool::init(brain);
    _name = "Eraser";
    return *this;
}

void Eraser::update() {
    if (_brain->keyJustPressed(kEraserDeleteKey)) doDeletion(_brain->keyPressed(kEraserShiftKey));
}

// Acts as a one-shot command: it deletes at once and then gives up being the active tool.
void Eraser::activate() {
    doDeletion(_brain->keyPressed(kEraserShiftKey));
    _brain->setActiveTool(nullptr);
}

void Eraser::doDeletion(bool remove) {
    if (!_brain->selectedItems) return;
    findAndDelete(_brain->selectedItems, remove);
    // Cleared only after the loop over it has ended, so the selection keeps no killed objects.
    _brain->selectedItems->clear();
}

void Eraser::findAndDelete(const std::shared_ptr<PxTypedGroupBase>& items, bool remove) {
    if (!items) return;
    for (const auto& member : items->membersValue()) {
        // Groups in the selection are passed over, so their members aren't killed through them.
        if (!member || std::dynamic_pointer_cast<PxTypedGroupBase>(member)) continue;
        member->kill();
        if (remove) removeFromMemory(member, PxG::get_state());
    }
}

void Eraser::removeFromMemory(const std::shared_ptr<PxBasic>& item, const std::shared_ptr<PxTypedGroupBase>& parentGroup) {
    if (!parentGroup) return;
    for (const auto& member : parentGroup->membersValue()) {
        if (!member) continue;
        if (auto group = std::dynamic_pointer_cast<PxTypedGroupBase>(member)) removeFromMemory(item, group);
        else if (member == item) parentGroup->remove(item, true);
    }
}
