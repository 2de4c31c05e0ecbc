#pragma once
// The layout container at the root of a toolkit screen: a UI group that reports to an event
// getter. Only what the screens rely on lives here: loading reports "finish_load" to the event
// getter, layout variables, the focused widget and the cleanup of cached layout bitmaps. Reading
// widgets from a layout document belongs to the layout reader, which this does not include.

#include "engine/addons/ui/PxUIGroup.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Xml.h"

#include <memory>
#include <string>
#include <vector>

class IEventGetter;
class IFireTongue;
class IPxUIState;
class IPxUIWidget;
class PxUI;
using PxUIPtr = std::shared_ptr<PxUI>;

class PxUI : public PxUIGroup {
    RT_CLASS(PxUI)

public:
    // Loads nothing by itself; vars (texts by name) become its first layout variables.
    explicit PxUI(rt::Xml data = {}, std::weak_ptr<IEventGetter> ptr = {}, std::weak_ptr<PxUI> superIndex = {},
                  std::shared_ptr<IFireTongue> tongue = nullptr, std::string liveFilePath = "",
                  rt::Record vars = nullptr);

    // Resets the lookup tables, then reports "finish_load" (sender: this container).
    void load(const rt::Xml& data);
    void setVariable(const std::string& key, const std::string& value);
    std::string getVariable(const std::string& key) const;
    // Drops from the bitmap cache what loading cached by key, then forgets the keys.
    void cleanup();
    std::shared_ptr<IPxUIWidget> get_focus() const { return _focus; }
    std::shared_ptr<IPxUIWidget> set_focus(std::shared_ptr<IPxUIWidget> widget);
    void destroy() override;

    // Routed to the deepest open state when it is a UI state; dropped otherwise.
    static void event(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                      const rt::Array& params = nullptr);
    static void forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing);
    static std::shared_ptr<IPxUIState> getLeafUIState();

    rt::Function getTextFallback;
    std::string liveFilePath;
    bool loaded = false;
    std::weak_ptr<IEventGetter> _ptr;
    std::weak_ptr<PxUI> _superIndex;
    std::shared_ptr<IFireTongue> _tongue;
    rt::Record _variable_index;
    std::shared_ptr<IPxUIWidget> _focus;
    std::vector<std::string> _assetKeys;
    std::vector<std::string> _scaledAssetKeys;
};
