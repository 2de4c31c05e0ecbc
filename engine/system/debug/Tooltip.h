#pragma once
// The debugger's tooltip registry: makes tooltips into one container and removes them by owner.
// Static only.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>
#include <vector>

namespace platform { class Sprite; }
class TooltipOverlay;

class Tooltip : public rt::Object {
    RT_CLASS(Tooltip)

public:
    Tooltip() = delete;

    static void init(const std::shared_ptr<platform::Sprite>& container);
    // Without a container (before init) the tooltip is made and listed but put nowhere.
    static std::shared_ptr<TooltipOverlay> add(const std::shared_ptr<platform::Sprite>& target, const std::string& text);
    // Destroys the first tooltip of the target; false when it has none. The emptied sprite is
    // also taken out of its container.
    static bool remove(const std::shared_ptr<platform::Sprite>& target);

    static std::vector<std::shared_ptr<TooltipOverlay>> _tooltips;
    static std::shared_ptr<platform::Sprite> _container;
};
