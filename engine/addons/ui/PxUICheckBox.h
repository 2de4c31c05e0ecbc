#pragma once
// A labelled check box: a box, a mark drawn over it while checked, and an invisible button that
// spans box and label and takes the clicks. A click toggles the state, calls the callback and
// reports "click_check_box" to the screen; setting the state from code reports nothing.

#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/interfaces/ICheckBox.h"
#include "engine/addons/ui/interfaces/ICursorPointable.h"
#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/ILabeled.h"
#include "engine/addons/ui/interfaces/IPxUIClickable.h"
#include "engine/graphics/PxGraphicAsset.h"

#include <functional>
#include <memory>
#include <string>

class PxUICheckBox : public PxUIGroup, public IHasParams, public ILabeled, public IPxUIClickable, public ICheckBox,
                     public ICursorPointable {
    RT_CLASS(PxUICheckBox)

public:
    static constexpr const char* CLICK_EVENT = "click_check_box";

    // A sprite given as box or check is used as it is; anything else is loaded.
    struct Image {
        Image() = default;
        Image(PxSpritePtr s) : sprite(std::move(s)) {}
        Image(PxGraphicAsset a) : asset(std::move(a)) {}
        Image(const char* id) : asset(id) {}
        Image(std::string id) : asset(std::move(id)) {}
        PxSpritePtr sprite;
        PxGraphicAsset asset;
    };

    explicit PxUICheckBox(double x = 0, double y = 0, Image box = {}, Image check = {}, std::string label = "",
                          int32_t labelW = 100, rt::Array params = nullptr, std::function<void()> callback = nullptr);
    static std::shared_ptr<PxUICheckBox> make(double x = 0, double y = 0, Image box = {}, Image check = {},
                                              std::string label = "", int32_t labelW = 100, rt::Array params = nullptr,
                                              std::function<void()> callback = nullptr);
    void build();

    bool set_checked(bool value);
    std::string get_text() const;
    std::string set_text(const std::string& value);
    std::shared_ptr<PxUIText> getLabel() const override;
    std::shared_ptr<PxUIText> setLabel(std::shared_ptr<PxUIText> label);
    double set_textX(double value);
    double set_textY(double value);
    void anchorLabelX();
    void anchorLabelY();
    // For a timer's completion: places the label again once the timer fires.
    void anchorTime(const rt::Dynamic& timer);
    bool get_skipButtonUpdate() const override { return skipButtonUpdate; }
    bool set_skipButtonUpdate(bool value) override;
    PxSpritePtr get_box() const override { return box; }
    PxSpritePtr get_button() const override { return button; }
    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array list) override;
    int32_t set_color(int32_t value) override;
    bool set_visible(bool value) override;
    void update(double elapsed) override;
    void destroy() override;
    void _clickCheck();

    PxSpritePtr box;
    PxSpritePtr mark;
    PxUIButtonPtr button;
    double max_width = -1;
    bool checked = false;
    rt::Array params;
    bool textIsClickable = true;
    bool checkbox_dirty = false;
    double textX = 0;
    double textY = 0;
    double box_space = 2;
    bool skipButtonUpdate = false;
    std::function<void()> callback;

private:
    Image _box, _check;
    std::string _label;
    int32_t _labelW;
    double _x, _y;
    bool _built = false, _destroyedBox = false;
};

using PxUICheckBoxPtr = std::shared_ptr<PxUICheckBox>;
