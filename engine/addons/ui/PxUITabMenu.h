#pragma once
// A tabbed panel: a background, a row of toggle buttons (the tabs) along its top edge, and one
// page per tab. A page is a UI group named like its tab; only the selected tab's pages are shown
// and active. A click on a tab selects it and reports "tab_menu_click" with the tab's name;
// selecting from code reports nothing. Tabs are kept sorted by name, so indices follow name order.
// Make it with PxUITabMenu::make(...).

#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/PxUITypedButton.h"
#include "engine/addons/ui/interfaces/IEventGetter.h"
#include "engine/addons/ui/interfaces/IPxUIClickable.h"
#include "engine/addons/ui/interfaces/IResizable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxUITabMenu : public PxUIGroup, public IResizable, public IPxUIClickable, public IEventGetter {
    RT_CLASS(PxUITabMenu)

public:
    using TabPtr = std::shared_ptr<PxUITypedButtonBase>;
    using Tabs = std::vector<TabPtr>;

    static constexpr const char* CLICK_EVENT = "tab_menu_click";
    static constexpr const char* STACK_FRONT = "front";
    static constexpr const char* STACK_BACK = "back";

    // Tabs given are used as they are; otherwise one tab is made per description, a record (or
    // object) with the fields "name" and "label". With neither the menu has no tabs.
    explicit PxUITabMenu(PxSpritePtr back = nullptr, std::optional<Tabs> tabs = std::nullopt,
                         rt::Array tabInfo = nullptr, PxPointPtr tabOffset = nullptr, bool stretch = false,
                         std::optional<double> spacing = std::nullopt,
                         std::optional<std::vector<std::string>> stacking = std::nullopt);
    static std::shared_ptr<PxUITabMenu> make(PxSpritePtr back = nullptr, std::optional<Tabs> tabs = std::nullopt,
                                             rt::Array tabInfo = nullptr, PxPointPtr tabOffset = nullptr,
                                             bool stretch = false, std::optional<double> spacing = std::nullopt,
                                             std::optional<std::vector<std::string>> stacking = std::nullopt);
    void build();

    void addGroup(const PxUIGroupPtr& page);
    void resize(double width, double height) override;
    void distributeTabs(double width = -1);
    void showTabId(const std::optional<std::string>& name);
    void showTabInt(int32_t index);
    void stackTabs();
    TabPtr getTab(const std::optional<std::string>& name, int32_t index = -1) const;
    PxUIGroupPtr getTabGroup(const std::optional<std::string>& name, int32_t index = -1) const;
    TabPtr getFirstTab() const { return _tabs.empty() ? nullptr : _tabs.front(); }
    PxSpritePtr getBack() const { return _back; }
    void replaceBack(const PxSpritePtr& newBack);
    const Tabs& getTabs() const { return _tabs; }
    const std::vector<PxUIGroupPtr>& getTabGroups() const { return _tab_groups; }

    int32_t get_numTabs() const { return static_cast<int32_t>(_tabs.size()); }
    int32_t get_selected_tab() const { return _selected_tab; }
    int32_t set_selected_tab(int32_t index);
    std::string get_selected_tab_id() const { return _selected_tab_id; }
    std::string set_selected_tab_id(const std::string& name);
    const std::vector<std::string>& get_tab_stacking() const { return _tab_stacking; }

    double get_width() const override;
    double get_height() const override;
    bool get_skipButtonUpdate() const override { return skipButtonUpdate; }
    bool set_skipButtonUpdate(bool value) override;
    void getEvent(const std::string&, const rt::Dynamic&, const rt::Dynamic&, const rt::Array& = nullptr) override {}
    rt::Dynamic getRequest(const std::string&, const rt::Dynamic&, const rt::Dynamic&,
                           const rt::Array& = nullptr) override {
        return rt::Dynamic();
    }
    void destroy() override;

    void _onTabEvent(const std::optional<std::string>& name);

    bool skipButtonUpdate = false;

private:
    void _showOnlyGroup(const std::optional<std::string>& name);
    TabPtr makeTab(const rt::Dynamic& info) const;

    PxSpritePtr _back;
    Tabs _tabs;
    std::vector<PxUIGroupPtr> _tab_groups;
    bool _stretch_tabs = false;
    std::optional<double> _tab_spacing;
    std::vector<std::string> _tab_stacking;
    PxPointPtr _tab_offset;
    std::string _selected_tab_id;
    int32_t _selected_tab = -1;
    rt::Array _tabInfo;
    bool _built = false, _destroyed = false;
};

using PxUITabMenuPtr = std::shared_ptr<PxUITabMenu>;
