#pragma once
// The toolkit's drop-down menu: a header showing the selected entry and, while open, one button
// per entry over a panel, below or above the header. Choosing an entry selects it, closes the
// list, calls the callback with the entry's id and reports "click_dropdown"; a press outside
// the menu closes the list. Selecting from code reports nothing. An empty entry list selects
// nothing and leaves the header blank.

#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUIDropDownHeader.h"
#include "engine/addons/ui/PxUIDropDownMenuDropDirection.h"
#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/StrNameLabel.h"
#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/IPxUIClickable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxUIDropDownMenu : public PxUIGroup, public IPxUIClickable, public IHasParams {
    RT_CLASS(PxUIDropDownMenu)

public:
    using Direction = pxui::PxUIDropDownMenuDropDirection;
    using Entries = std::vector<StrNameLabelPtr>;
    using Callback = std::function<void(const std::string&)>;

    static constexpr const char* CLICK_EVENT = "click_dropdown";

    // Without entries, the given buttons are the entries (their names the ids).
    PxUIDropDownMenu(double x = 0, double y = 0, std::optional<Entries> entries = std::nullopt,
                     Callback callback = nullptr, pxui::PxUIDropDownHeaderPtr header = nullptr,
                     std::shared_ptr<PxUI9SliceSprite> dropPanel = nullptr, std::vector<PxUIButtonPtr> buttons = {});
    static std::shared_ptr<PxUIDropDownMenu> make(double x = 0, double y = 0,
                                                  std::optional<Entries> entries = std::nullopt,
                                                  Callback callback = nullptr,
                                                  pxui::PxUIDropDownHeaderPtr header = nullptr,
                                                  std::shared_ptr<PxUI9SliceSprite> dropPanel = nullptr,
                                                  std::vector<PxUIButtonPtr> buttons = {});
    void build();
    // Entries from plain texts; ids are the texts, or their indices.
    static Entries makeStrIdLabelArray(const std::vector<std::string>& texts, bool useIndexID = false);

    void setData(const std::optional<Entries>& entries);
    void selectSomething(const std::optional<std::string>& id, const std::optional<std::string>& label);
    void showList(bool open);
    void onDropdown();
    void onClickItem(int32_t index);
    PxUIButtonPtr makeListButton(int32_t index, const std::string& label, const std::string& id);
    PxUIButtonPtr getBtnById(const std::string& id) const;
    PxUIButtonPtr getBtnByIndex(int32_t index) const;
    void changeLabelById(const std::string& id, const std::string& label);
    void changeLabelByIndex(int32_t index, const std::string& label);
    double getPanelHeight() const;
    bool exceedsHeight() const;
    bool dropsUp() const;
    void updateButtonPositions();
    bool isOpen() const { return dropPanel && dropPanel->visible; }

    std::optional<std::string> get_selectedId() const { return _selectedId; }
    std::optional<std::string> set_selectedId(const std::optional<std::string>& id);
    std::optional<std::string> get_selectedLabel() const { return _selectedLabel; }
    std::optional<std::string> set_selectedLabel(const std::optional<std::string>& label);
    Direction get_dropDirection() const { return dropDirection; }
    Direction set_dropDirection(Direction direction);
    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array list) override { return params = std::move(list); }
    bool get_skipButtonUpdate() const override { return skipButtonUpdate; }
    bool set_skipButtonUpdate(bool value) override;
    bool get_isDropDownMenu() const override { return true; }
    bool set_visible(bool value) override;
    void update(double elapsed) override;
    void destroy() override;

    bool skipButtonUpdate = false;
    pxui::PxUIDropDownHeaderPtr header;
    std::vector<PxUIButtonPtr> list;
    std::shared_ptr<PxUI9SliceSprite> dropPanel;
    rt::Array params;
    Direction dropDirection = Direction::Automatic;
    Callback callback;

private:
    double rowWidth() const { return header->background->get_width(); }
    double rowHeight() const { return header->background->get_height(); }
    static std::string labelOf(const PxUIButtonPtr& button);
    void clearSelection();

    std::optional<std::string> _selectedId;
    std::optional<std::string> _selectedLabel;
    std::optional<Entries> _entries;
    std::vector<PxUIButtonPtr> _givenButtons;
    double _x, _y;
    bool _built = false, _destroyed = false;
};

using PxUIDropDownMenuPtr = std::shared_ptr<PxUIDropDownMenu>;
