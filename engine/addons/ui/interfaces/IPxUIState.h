#pragma once
// A state or substate of the toolkit: an event getter that owns tooltips, an optional widget
// cursor and a localisation provider, and can move the layout's focus.

#include "engine/addons/ui/interfaces/IEventGetter.h"

#include <memory>

class IFireTongue;
class IPxUIWidget;
class PxUICursor;
class PxUITooltipManager;

class IPxUIState : public IEventGetter {
public:
    virtual void forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing) = 0;
    virtual std::shared_ptr<PxUITooltipManager> get_tooltips() const = 0;
    virtual std::shared_ptr<PxUICursor> get_cursor() const = 0;
    virtual std::shared_ptr<IFireTongue> get_tongue() const = 0;
};
