/*
 * Keeps the debugger's tooltips in one static list that shares ownership of them. init should come
 * before add, since a later init does not place tooltips already listed.
 */
#include "engine/system/debug/Tooltip.h"

#include "engine/system/debug/TooltipOverlay.h"

std::vector<std::shared_ptr<TooltipOverlay>> Tooltip::_tooltips;
std::shared_ptr<platform::Sprite> Tooltip::_container;

void Tooltip::init(const std::shared_ptr<platform::Sprite>& container) { _container = container; }

std::shared_ptr<TooltipOverlay> Tooltip::add(const std::shared_ptr<platform::Sprite>& target, const std::string& text) {
    auto tooltip = std::make_shared<TooltipOverlay>(target, text);
    if (_container) _container->addChild(tooltip);
    _tooltips.push_back(tooltip);
    return tooltip;
}

bool Tooltip::remove(const std::shared_ptr<platform::Sprite>& target) {
    for (auto it = _tooltips.begin(); it != _tooltips.end(); ++it) {
        const auto& t = *it;
        // A null target picks the first tooltip made without an owner. hasOwner tells that case
        // from an owner since freed, whose lock() is null too.
        const bool match = target ? (t->hasOwner && t->owner.lock() == target) : !t->hasOwner;
        if (!match) continue;
        // A copy, because erase ends the reference t; it keeps the tooltip alive through the calls
        // below.
        auto found = t;
        _tooltips.erase(it);
        found->destroy();
        if (auto* p = found->parent()) p->removeChild(found.get());
        return true;
    }
    return false;
}

RT_REGISTER_CLASS(Tooltip)

void Tooltip::describe(rt::ClassBuilder<Tooltip>& c) {
    c.name("engine.system.debug.Tooltip").parent<rt::Object>();
}
