#pragma once
// The toolkit's button: an engine button that reports its four pointer events to the screen as
// widget events, can toggle (a second set of three frames and an optional second label),
// colours and shows its label per state, tracks hovering through a second input, and redraws
// its skin when resized. Skins come from images, nine-sliced to the button's size and cached
// under a key that names everything they were built from.

#include "engine/addons/ui/interfaces/ICursorPointable.h"
#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/IPxUIButton.h"
#include "engine/addons/ui/interfaces/IPxUIClickable.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/addons/ui/interfaces/IResizable.h"
#include "engine/graphics/PxGraphicAsset.h"
#include "engine/ui/PxTypedButton.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform { class BitmapData; }

class PxUITypedButtonBase : public PxTypedButtonBase, public IPxUIWidget, public IResizable, public IHasParams,
                            public IPxUIClickable, public IPxUIButton, public ICursorPointable {
    RT_CLASS(PxUITypedButtonBase)

public:
    using BitmapPtr = std::shared_ptr<platform::BitmapData>;
    using Color = std::optional<int32_t>;
    using SliceList = std::optional<std::vector<std::optional<std::vector<int32_t>>>>;

    static constexpr const char* CLICK_EVENT = "click_button";
    static constexpr const char* OVER_EVENT = "over_button";
    static constexpr const char* DOWN_EVENT = "down_button";
    static constexpr const char* OUT_EVENT = "out_button";

    using PxTypedButtonBase::PxTypedButtonBase;

    void initButton() override;
    void graphicLoaded() override;
    void update(double elapsed) override;
    void draw() override;
    void destroy() override;
    bool set_visible(bool value) override;
    double set_x(double value) override;
    double set_y(double value) override;
    void updateButton() override;
    void updateStatusAnimation() override;
    void onUpHandler() override;
    void onDownHandler() override;
    void onOverHandler() override;
    void onOutHandler() override;

    void resize(double width, double height) override { doResize(width, height, true); }
    void doResize(double width, double height, bool redraw = true);
    virtual void autoCenterLabel();
    void setCenterLabelOffset(double x, double y);
    PxPointPtr getCenterLabelOffset() const;
    void setAllLabelOffsets(double x, double y);
    virtual void copyStyle(const PxUITypedButtonBase& other);
    // Takes the other button's skin: rebuilt from the same images when it was built from images,
    // else its very graphic at its size.
    void copyGraphic(const PxUITypedButtonBase& other);
    void forceStateHandler(const std::string& event);
    PxSpritePtr fetchAndShowCorrectLabel();
    bool set_toggled(bool value);
    PxSpritePtr set_toggle_label(PxSpritePtr value);
    bool get_skipButtonUpdate() const override { return skipButtonUpdate; }
    bool set_skipButtonUpdate(bool value) override { return skipButtonUpdate = value; }

    bool get_justMousedOver() const override;
    bool get_mouseIsOver() const override;
    bool get_mouseIsOut() const override;
    bool get_justMousedOut() const override;

    // ---- skins ----
    void loadGraphicSlice9(std::optional<std::vector<std::string>> assets = std::nullopt, int32_t W = 80, int32_t H = 20,
                           SliceList slice9 = std::nullopt, int32_t tile = 0, double resizeRatio = -1,
                           bool isToggle = false, int32_t srcW = 0, int32_t srcH = 0,
                           std::optional<std::vector<int32_t>> frameIndices = std::nullopt);
    // One image of stacked frames: normal, highlight, pressed (and the toggled three).
    void loadGraphicsUpOverDown(const BitmapPtr& image, bool forToggle = false,
                                const std::optional<std::string>& key = std::nullopt);
    void loadGraphicsUpOverDown(const std::string& asset, bool forToggle = false,
                                const std::optional<std::string>& key = std::nullopt);
    // One image per state: up to three, or four to six for a toggle button.
    void loadGraphicsMultiple(std::vector<std::optional<std::string>> assets, std::optional<std::string> key = "");
    BitmapPtr grabButtonFrame(const BitmapPtr& image, int32_t state, bool toggle = false, int32_t W = 0, int32_t H = 0,
                              const std::optional<std::string>& key = std::nullopt);
    static BitmapPtr assembleButtonFrames(const BitmapPtr& flat, const BitmapPtr& hilight, const BitmapPtr& pressed);
    static BitmapPtr combineToggleBitmaps(const BitmapPtr& normal, const BitmapPtr& toggled);
    static BitmapPtr getBmp(const std::string& asset);
    void addToCleanup(const std::string& key);
    void cleanup();

    // ---- widget faces ----
    double get_width() const override { return PxTypedButtonBase::get_width(); }
    double set_width(double value) override { return PxTypedButtonBase::set_width(value); }
    double get_height() const override { return PxTypedButtonBase::get_height(); }
    double set_height(double value) override { return PxTypedButtonBase::set_height(value); }
    std::optional<std::string> get_name() const override { return name; }
    bool get_broadcastToPxUI() const override { return broadcastToPxUI; }
    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array list) override { return params = std::move(list); }

    // ---- fields ----
    std::optional<std::string> name;
    double resize_ratio = -1;
    int32_t resize_ratio_axis = 1;
    PxPointPtr resize_point;
    int32_t tile = 0;
    bool has_toggle = false;
    bool toggled = false;
    bool broadcastToPxUI = true;
    std::shared_ptr<PxInput> inputOver;
    Color up_color, over_color, down_color, up_toggle_color, over_toggle_color, down_toggle_color;
    bool up_visible = true, over_visible = true, down_visible = true;
    bool up_toggle_visible = true, over_toggle_visible = true, down_toggle_visible = true;
    PxSpritePtr toggle_label;
    bool round_labels = true;
    bool skipButtonUpdate = false;
    rt::Array params;
    bool autoResizeLabel = false;
    bool _autoCleanup = true;
    std::vector<std::string> _assetsToCleanup;
    bool _no_graphic = false;
    int32_t _src_w = 0, _src_h = 0;
    std::optional<std::vector<int32_t>> _frame_indeces;
    SliceList _slice9_arrays;
    std::optional<std::vector<std::string>> _slice9_assets;
    PxPointPtr _centerLabelOffset;

protected:
    void sendEvent(const char* event);
    void styleLabel(bool visibleFlag, const Color& color);
    void placeLabel(PxSprite& shown);

private:
    void loadSheet(const BitmapPtr& sheet, const std::string& key, int32_t W, int32_t H);
    bool _uiDestroyed = false;
};

// The toolkit button with its label typed.
template <class T>
class PxUITypedButton : public PxTypedLabel<PxUITypedButtonBase, T> {
public:
    using PxTypedLabel<PxUITypedButtonBase, T>::PxTypedLabel;
};
