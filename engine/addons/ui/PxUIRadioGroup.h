#pragma once
// A column of check boxes drawn as radios, of which at most one is checked. Each choice has an
// id (reported) and a label (shown). A click selects the choice, calls the callback with its id
// and reports "click_radio_group"; selecting from code reports nothing. The choices sit in a
// paged list: a group given a fixed size pages them when they do not fit.

#include "engine/addons/ui/CheckStyle.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/PxUIList.h"
#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/IPxUIClickable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using CheckStylePtr = std::shared_ptr<CheckStyle>;

class PxUIRadioGroup : public PxUIGroup, public IHasParams, public IPxUIClickable {
    RT_CLASS(PxUIRadioGroup)

public:
    static constexpr const char* CLICK_EVENT = "click_radio_group";
    using Ids = std::vector<std::string>;
    using Labels = std::optional<std::vector<std::string>>;
    using Callback = std::function<void(const std::optional<std::string>&)>;

    PxUIRadioGroup(double x, double y, Ids ids = {}, Labels labels = Ids{}, Callback callback = nullptr,
                   double ySpace = 25, int32_t width = 100, int32_t height = 20, int32_t labelWidth = 100,
                   std::string moreString = "<X> more...", PxPointPtr prevButtonOffset = nullptr,
                   PxPointPtr nextButtonOffset = nullptr, PxUIList::ButtonPtr prevButton = nullptr,
                   PxUIList::ButtonPtr nextButton = nullptr);
    static std::shared_ptr<PxUIRadioGroup> make(double x, double y, Ids ids = {}, Labels labels = Ids{},
                                                Callback callback = nullptr, double ySpace = 25, int32_t width = 100,
                                                int32_t height = 20, int32_t labelWidth = 100,
                                                std::string moreString = "<X> more...",
                                                PxPointPtr prevButtonOffset = nullptr,
                                                PxPointPtr nextButtonOffset = nullptr,
                                                PxUIList::ButtonPtr prevButton = nullptr,
                                                PxUIList::ButtonPtr nextButton = nullptr);
    void build();

    void updateRadios(Ids ids, Labels labels);
    // Null images fall back to the toolkit's radio box and dot.
    void loadGraphics(PxUICheckBox::Image box = {}, PxUICheckBox::Image dot = {});
    const std::vector<PxUICheckBoxPtr>& getRadios() const { return _list_radios; }
    int32_t get_numRadios() const { return static_cast<int32_t>(_list_radios.size()); }
    std::optional<std::string> getId(int32_t index) const;
    std::optional<std::string> getLabel(int32_t index) const;
    bool updateId(int32_t index, const std::string& id);
    bool updateLabel(int32_t index, const std::string& label);
    bool getIsVisible(int32_t index) const;
    void show(bool value);
    void setRadioActive(int32_t index, bool value);
    void updateActives();
    CheckStylePtr makeActiveStyle() const;

    bool get_clickable() const { return _clickable; }
    bool set_clickable(bool value);
    int32_t get_selectedIndex() const { return _selected; }
    int32_t set_selectedIndex(int32_t value);
    std::optional<std::string> get_selectedId() const;
    std::optional<std::string> set_selectedId(const std::optional<std::string>& value);
    std::optional<std::string> get_selectedLabel() const;
    std::optional<std::string> set_selectedLabel(const std::optional<std::string>& value);
    CheckStylePtr set_activeStyle(CheckStylePtr style);
    CheckStylePtr set_inactiveStyle(CheckStylePtr style);
    bool get_skipButtonUpdate() const override { return skipButtonUpdate; }
    bool set_skipButtonUpdate(bool value) override;
    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array list) override { return params = std::move(list); }
    // With a fixed size the size goes to the list, which pages the choices.
    double set_width(double value) override;
    double set_height(double value) override;
    // Scrolls the list to the index (and, for a line count, sizes it to that many choices); the
    // point holds the choices hidden before and after. The caller puts the point back.
    PxPointPtr setLineScroll(int32_t index, std::optional<int32_t> lines = std::nullopt);
    void destroy() override;

    void _onCheckBoxEvent(const PxUICheckBoxPtr& box) { _onClick(box, true); }
    bool _onClick(const PxUICheckBoxPtr& box, bool doCallbacks);

    CheckStylePtr activeStyle;
    CheckStylePtr inactiveStyle;
    bool skipButtonUpdate = false;
    Callback callback;
    rt::Array params;
    // When set, the size is imposed from outside and the list pages; otherwise the group grows.
    bool fixedSize = false;

    // Holds the radios; the group's only direct member.
    PxUIListPtr _list;

private:
    void _refreshRadios();
    void _checkOnly(int32_t index);
    // Checks every radio whose entry equals the value; the last match is selected.
    void _selectMatching(std::optional<std::string> (PxUIRadioGroup::*read)(int32_t) const,
                         const std::optional<std::string>& value);

    std::vector<bool> _list_active;
    PxGraphicAsset _box_asset, _dot_asset;
    Labels _labels;
    Ids _ids;
    int32_t _label_width = 100;
    int32_t _width = 100;
    int32_t _height = 20;
    double _y_space = 25;
    int32_t _selected = 0;
    bool _clickable = true;
    std::vector<PxUICheckBoxPtr> _list_radios;
    double _x, _y;
    std::string _moreString;
    PxPointPtr _prevOffset, _nextOffset;
    PxUIList::ButtonPtr _prevButton, _nextButton;
    bool _built = false, _destroyed = false;
};

using PxUIRadioGroupPtr = std::shared_ptr<PxUIRadioGroup>;
