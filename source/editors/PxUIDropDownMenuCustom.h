#pragma once
// The game's drop-down list of the editors: a header showing the selected row's label and, when
// opened, a column of row buttons over a box, scrolled by the wheel or the arrow keys, opening
// down or up. Choosing a row selects it, closes the list, calls the callback with the row's id
// and sends the UI event "click_dropdown".

#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/StrNameLabel.h"
#include "runtime/Dynamic.h"
#include "source/editors/PxUIDropDownMenuDropDirection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DropDownButton;
class PxUI9SliceSprite;
class PxUIDropDownHeader;

class PxUIDropDownMenuCustom : public PxUIGroup {
    RT_CLASS(PxUIDropDownMenuCustom)

public:
    using Rows = std::vector<StrNameLabelPtr>;
    using Callback = std::function<void(const std::string&)>;
    static const std::string CLICK_EVENT;

    // `buttons` are used only when `rows` is null.
    PxUIDropDownMenuCustom(double x = 0, double y = 0, const std::optional<Rows>& rows = std::nullopt,
                           Callback callback = nullptr, std::shared_ptr<PxUIDropDownHeader> header = nullptr,
                           std::shared_ptr<PxUI9SliceSprite> dropPanel = nullptr,
                           const std::vector<std::shared_ptr<DropDownButton>>& buttons = {});

    static Rows makeStrIdLabelArray(const std::vector<std::string>& texts, bool indexIds = false);

    void setData(const std::optional<Rows>& rows);
    void selectSomething(const std::string& id, const std::string& label);
    std::string set_selectedId(const std::string& id);
    std::string set_selectedLabel(const std::string& label);
    // Selects the row of that label, or shows the label with no row selected (empty id) when no
    // row holds it: a name read from a file shows as the file will keep it.
    void showLabel(const std::string& label);
    const std::string& get_selectedId() const { return _selectedId; }
    const std::string& get_selectedLabel() const { return _selectedLabel; }
    void showList(bool open);
    void onDropdown();
    void onClickItem(int32_t index);
    void updateButtonPositions();
    bool dropsUp() const;
    bool exceedsHeight() const;
    double getPanelHeight() const;
    std::shared_ptr<DropDownButton> getBtnById(const std::string& id) const;
    std::shared_ptr<DropDownButton> getBtnByIndex(int32_t index) const;
    void changeLabelById(const std::string& id, const std::string& label);
    void changeLabelByIndex(int32_t index, const std::string& label);
    std::shared_ptr<DropDownButton> makeListButton(int32_t index, const std::string& label, const std::string& id);
    PxUIDropDownMenuDropDirection set_dropDirection(PxUIDropDownMenuDropDirection direction);
    PxUIDropDownMenuDropDirection get_dropDirection() const { return dropDirection; }
    rt::Array set_params(rt::Array value);
    rt::Array get_params() const { return params; }
    bool set_skipButtonUpdate(bool flag);
    bool get_skipButtonUpdate() const { return skipButtonUpdate; }
    bool set_visible(bool value) override;
    void update(double elapsed) override;
    void destroy() override;

    bool skipButtonUpdate = false;
    std::string _selectedId;
    std::string _selectedLabel;
    int32_t currentScroll = 0;
    bool canScroll = true;
    std::shared_ptr<PxUIDropDownHeader> header;
    std::vector<std::shared_ptr<DropDownButton>> list;
    std::shared_ptr<PxUI9SliceSprite> dropPanel;
    rt::Array params;
    PxUIDropDownMenuDropDirection dropDirection = PxUIDropDownMenuDropDirection::Down;
    Callback callback;

private:
    double rowWidth() const;
    double rowHeight() const;
    void selectRow(const std::string& id, const std::string& label);
};
