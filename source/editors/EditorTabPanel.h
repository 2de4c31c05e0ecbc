#pragma once
// The editors' side panel: a row of tab buttons over a dark back, one content page per tab, only
// the selected page shown. Pages are bare layout containers named after their tab; their widgets
// report to the screen as usual.

#include "engine/addons/ui/PxUIGroup.h"
#include "runtime/Reflect.h"

#include <memory>
#include <string>
#include <vector>

class PxButton;
class PxSprite;
class PxUI;

class EditorTabPanel : public PxUIGroup {
    RT_CLASS(EditorTabPanel)

public:
    static constexpr double TAB_HEIGHT = 20;

    // One tab per name (the name is its label too), spread over the panel's width.
    explicit EditorTabPanel(const std::vector<std::string>& tabNames = {});
    static std::shared_ptr<EditorTabPanel> make(const std::vector<std::string>& tabNames);

    void resize(double width, double height);
    // The page whose name matches a tab; the first page added is shown, later ones start hidden.
    void addGroup(const std::shared_ptr<PxUI>& page);
    std::string get_selected_tab_id() const { return selected; }
    std::string set_selected_tab_id(const std::string& name);
    std::shared_ptr<PxUI> page(const std::string& name) const;

    double panelWidth = 0;
    double panelHeight = 0;

private:
    void build();
    void layoutTabs();

    std::vector<std::string> names;
    std::shared_ptr<PxSprite> back;
    std::vector<std::shared_ptr<PxButton>> tabs;
    std::vector<std::shared_ptr<PxUI>> pages;
    std::string selected;
};

using EditorTabPanelPtr = std::shared_ptr<EditorTabPanel>;
