/*
 * Ties a tool to its window: init stores the window, setButton and setCursor register the tool's
 * button and cursor, and a click makes it the active tool. Both setters read the name at the
 * moment of the call, so a subclass sets its name after the base init and before calling them.
 */
#include "engine/system/debug/interaction/tools/Tool.h"

#include "engine/system/PxAssets.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/ui/PxSystemButton.h"

Tool::Tool() = default;

Tool& Tool::init(Interaction& brain) {
    _brain = &brain;
    return *this;
}

bool Tool::isActive() const {
    return _brain && _brain->activeTool.get() == this && _brain->visible();
}

void Tool::setButton(const rt::ClassInfo* iconClass) {
    auto icon = PxAssets::getBitmapFromClass(iconClass);
    // The handler holds a plain pointer to this tool, so the button must not be clicked after the
    // tool is gone.
    button = std::make_shared<PxSystemButton>(icon, [this] { onButtonClicked(); }, true);
    button->set_toggled(true);
    std::string text = _name;
    if (_shortcut) text += " (" + *_shortcut + ")";
    Tooltip::add(button, text);
}

void Tool::setCursor(const std::shared_ptr<platform::BitmapData>& icon) {
    cursor = icon;
    if (_brain) _brain->registerCustomCursor(_name, icon);
}

void Tool::onButtonClicked() {
    if (_brain) _brain->setActiveTool(this);
}

void Tool::destroy() {
    if (button) {
        Tooltip::remove(button);
        button->destroy();
    }
    // With no window, isActive gives false and a late click does nothing.
    _brain = nullptr;
}
