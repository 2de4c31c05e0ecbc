#pragma once
// The layout container: a UI group that keeps its widgets by name, group and tag, the
// definitions, variables and modes of a layout document, forwards its widgets' events to its
// owner and builds its content from a layout element. Nested containers fall back on their
// parent for names, groups, definitions and variables.
//
// Layout documents are outside input (mods bring them): a bad value, reference or element is
// traced with the document and the element it came from, and the rest of the document loads.

#include "engine/addons/ui/Anchor.h"
#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/ButtonLabelStyle.h"
#include "engine/addons/ui/FontDef.h"
#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/Rounding.h"
#include "engine/addons/ui/interfaces/IEventGetter.h"
#include "engine/math/PxPoint.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Xml.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class BitmapData; }

class IFireTongue;
class IPxUIState;
class IPxUIWidget;
class PxUI;
class PxUITooltipInfo;
class PxUIText;
using PxUIPtr = std::shared_ptr<PxUI>;
using PxUITooltipInfoPtr = std::shared_ptr<PxUITooltipInfo>;

// The limits a layout element puts on a widget's size; unbounded maxima are infinite.
struct SizeLimits {
    double min_width = 0;
    double min_height = 0;
    double max_width = 0;
    double max_height = 0;
};

// A condition text split at its operator: variable, operator, value.
struct VariableCondition {
    std::string variable;
    std::string value;
    std::string op;
};

class PxUI : public PxUIGroup, public IEventGetter {
    RT_CLASS(PxUI)

public:
    // Builds a widget for one merged element of a layout; registered by the widget classes that
    // live outside this container (buttons, inputs, menus), looked up by element name.
    using WidgetLoader = std::function<PxSpritePtr(PxUI& ui, const rt::Xml& element, const std::string& tag)>;
    static std::map<std::string, WidgetLoader>& widgetLoaders();

    PxUI(std::weak_ptr<IEventGetter> ptr = {}, std::weak_ptr<PxUI> superIndex = {},
         std::shared_ptr<IFireTongue> tongue = nullptr, const std::string& liveFilePath = "",
         const std::optional<std::map<std::string, std::string>>& vars = std::nullopt);
    // The constructor and, when a document is given, its load (which needs the container owned).
    static PxUIPtr make(const rt::Xml& data = {}, std::weak_ptr<IEventGetter> ptr = {},
                        std::weak_ptr<PxUI> superIndex = {}, std::shared_ptr<IFireTongue> tongue = nullptr,
                        const std::string& liveFilePath = "",
                        const std::optional<std::map<std::string, std::string>>& vars = std::nullopt);

    // ---- events ----
    void getEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                  const rt::Array& params = nullptr) override;
    void callEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                   const rt::Array& params = nullptr) {
        getEvent(name, sender, data, params);
    }
    rt::Dynamic getRequest(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                           const rt::Array& params = nullptr) override;
    // Routed to the deepest open state when it is a UI state; dropped otherwise.
    static void event(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                      const rt::Array& params = nullptr);
    static rt::Dynamic request(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                               const rt::Array& params = nullptr);
    static void forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing);
    static std::shared_ptr<IPxUIState> getLeafUIState();
    static std::shared_ptr<IFireTongue> __getTongue();
    bool get_isRoot() const;

    // ---- registry ----
    bool addAsset(const PxSpritePtr& widget, const std::string& key, const std::string& groupName = "",
                  bool recursive = false);
    PxSpritePtr getAsset(const std::string& key, bool recursive = true) const;
    bool hasAsset(const std::string& key, bool recursive = true) const;
    std::vector<PxSpritePtr> getAllAssets() const;
    std::vector<std::string> getAssetKeys() const;
    PxUIGroupPtr getGroup(const std::string& key, bool recursive = true) const;
    PxUIGroupPtr getAssetGroup(const std::string& key = "", PxSpritePtr widget = nullptr) const;
    rt::Xml getDefinition(const std::string& key, bool recursive = true) const;
    rt::Xml getMode(const std::string& key, bool recursive = true) const;
    std::optional<std::string> getVariable(const std::string& key, bool recursive = true) const;
    void setVariable(const std::string& key, const std::string& value);
    std::shared_ptr<PxSprite> getPxText(const std::string& key, bool recursive = true) const;
    std::optional<std::vector<PxSpritePtr>> getAssetsWithTag(const std::string& tag) const;
    void _addTags(const std::vector<std::string>& tags, const std::string& name);
    void setSuperIndex(const std::weak_ptr<PxUI>& parent) { _superIndexUI = parent; }
    void showAsset(const std::string& key, bool show, std::optional<bool> active = std::nullopt);
    void showGroup(const std::string& key, bool show, std::optional<bool> active = std::nullopt);
    void showThing(const std::string& key, bool show, std::optional<bool> active = std::nullopt);
    bool toggleShow(const std::string& key);
    PxSpritePtr removeAsset(const std::string& key, bool destroy = true);
    PxSpritePtr replaceAsset(const std::string& key, const PxSpritePtr& replacement, bool centerX = true,
                             bool centerY = true, bool destroyOld = true);
    void replaceInGroup(const PxSpritePtr& original, const PxSpritePtr& replacement = nullptr, bool splice = false);
    void sendToFront(const std::string& key, bool recursive = true);
    void sendToBack(const std::string& key, bool recursive = true);
    void _sendTo(const PxSpritePtr& widget, int32_t direction);
    void setMode(const std::string& modeName, const std::string& target = "");
    const std::string& get_currMode() const { return _curr_mode; }
    const std::string& set_currMode(const std::string& mode) {
        setMode(mode);
        return _curr_mode;
    }
    void addToCleanup(const std::string& key);
    void addToScaledAssets(const std::string& key);
    // Drops from the bitmap cache what loading cached; later loads record no more keys.
    void cleanup();
    double thisWidth() const;
    double thisHeight() const;
    int32_t screenWidth() const;
    double screenHeight() const;
    rt::Xml unparentXML(const rt::Xml& element);

    // ---- focus and text ----
    std::shared_ptr<IPxUIWidget> get_focus() const { return focus; }
    std::shared_ptr<IPxUIWidget> set_focus(std::shared_ptr<IPxUIWidget> widget);
    void onFocus(const std::shared_ptr<IPxUIWidget>& widget);
    void onFocusLost(const std::shared_ptr<IPxUIWidget>& widget);
    void setWidgetSuppression(const PxSpritePtr& widget, const PxSpritePtr& except, bool suppressed = true);
    std::shared_ptr<IFireTongue> get_tongue() const { return _ptr_tongue; }
    std::shared_ptr<IFireTongue> set_tongue(std::shared_ptr<IFireTongue> tongue);
    void _tongueSet(const PxSpriteGroup& group, const std::shared_ptr<IFireTongue>& tongue);
    std::string getText(const std::string& flag, const std::string& context = "data", bool safe = true,
                        const std::string& code = "") const;
    static std::string formatFromCode(const std::string& text, const std::string& code);
    static std::string font(const std::string& name, const std::string& style = "",
                            const std::string& extension = ".ttf");
    static int32_t fontSize(const std::string& name, int32_t size);
    static std::string fontStr(const std::string& name, const std::string& style = "");

    // ---- values ----
    static Rounding getRound(const rt::Xml& data, const std::string& fallback = "");
    static double doRound(double value, Rounding rounding);
    double _getDataSize(const std::string& target, const std::string& text, double fallback = 0) const;
    double _getStretch(int32_t index, const std::string& target, const std::string& text) const;
    struct Operation {
        std::string reference;
        char op = 0;
        double operand = 0;
        bool pointUnits = false;
    };
    std::optional<Operation> _getOperation(const std::string& text) const;
    static double _doOperation(double value, char op, double operand);
    double getAssetProperty(int32_t index, const std::string& target, const std::string& reference) const;
    double _loadWidth(const rt::Xml& data, double fallback = 10, const std::string& attribute = "width",
                      const std::string& roundDefault = "") const;
    double _loadHeight(const rt::Xml& data, double fallback = 10, const std::string& attribute = "height",
                       const std::string& roundDefault = "") const;
    double _loadX(const rt::Xml& data, double fallback = 0) const { return _loadWidth(data, fallback, "x"); }
    double _loadY(const rt::Xml& data, double fallback = 0) const { return _loadHeight(data, fallback, "y"); }
    double _loadScale(const rt::Xml& data, double fallback = 1, const std::string& attribute = "scale") const {
        return _loadHeight(data, fallback, attribute, "none");
    }
    double _loadScaleX(const rt::Xml& data, double fallback = 1) const {
        return _loadWidth(data, fallback, "scale_x", "none");
    }
    double _loadScaleY(const rt::Xml& data, double fallback = 1) const {
        return _loadHeight(data, fallback, "scale_y", "none");
    }
    void _loadPointSize(const rt::Xml& data);
    int32_t _loadColor(const rt::Xml& data, const std::string& attribute = "color",
                       int32_t fallback = static_cast<int32_t>(0xFFFFFFFFu)) const;
    std::string _loadString(const rt::Xml& data, const std::string& attribute) const;
    std::optional<std::string> _loadFontFace(const rt::Xml& data) const;
    FontDefPtr _loadFontDef(const rt::Xml& data) const;
    BorderDefPtr _loadBorder(const rt::Xml& data) const;
    std::shared_ptr<ButtonLabelStyle> getLabelStyleFromData(const rt::Xml& data) const;
    std::shared_ptr<ButtonLabelStyle> getLabelStyleFromDefinition(const std::string& key, bool recursive = true) const;
    static rt::Array getParams(const rt::Xml& data);
    // A copy of the rectangle "x,y,width,height" of the image of the key; null when the image is
    // missing or the text is no rectangle within it.
    static std::shared_ptr<platform::BitmapData> _loadBitmapRect(const std::string& key, const std::string& rect);
    static int32_t sortParams(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
    void _changeParamsThing(const rt::Xml& data);
    static PxPointPtr _loadCompass(const rt::Xml& data, const std::string& attribute = "resize_point");
    AnchorPtr _loadAnchor(const rt::Xml& data) const;
    std::optional<SizeLimits> calcMaxMinSize(const rt::Xml& data, std::optional<double> width = std::nullopt,
                                             std::optional<double> height = std::nullopt) const;
    void _resizeThing(const PxSpritePtr& widget, const SizeLimits& limits);
    static PxPointPtr getResizeRatio(const rt::Xml& data, int32_t axis = 1);
    bool checkVariable(const std::string& name, const std::string& value, const std::string& type,
                       const std::string& op = "==", bool recursive = true) const;
    static std::optional<VariableCondition> parseVarValue(const std::string& text);
    static bool loadSmooth(const rt::Xml& data, bool fallback);
    static int32_t _loadTileRule(const rt::Xml& data);
    std::string loadScaledSrc(const rt::Xml& data, const std::string& attribute = "src",
                              const std::string& scaleName = "scale", int32_t tilesWide = 1, int32_t tilesTall = 1);
    // The nine-slice cuts of the image named by `attribute`, moved to match its scaled copy
    // `graphic`: the right and bottom cuts keep their scaled distance from those borders.
    static std::optional<std::vector<int32_t>> load9SliceSprite_scaleSub(std::optional<std::vector<int32_t>> slice9,
                                                                         const rt::Xml& data, const std::string& graphic,
                                                                         const std::string& attribute = "src");

    // ---- placement ----
    double _getAnchorPos(const PxSpritePtr& widget, const std::string& axis, const std::string& side) const;
    void _loadPosition(const rt::Xml& data, const PxSpritePtr& widget);
    static PxSpritePtr _center(const PxSpritePtr& widget, bool centerX = true, bool centerY = true);
    static void _delta(const PxSpritePtr& widget, double dx = 0, double dy = 0);
    void _alignThing(const rt::Xml& data, bool suppressError = false);
    void _doAlign(const std::vector<std::string>& names, const std::string& axis, double spacing, bool resize,
                  double boundMin, double boundMax, bool grow = true, bool shrink = true);

    // ---- documents ----
    void load(const rt::Xml& data);
    PxSpritePtr loadThing(const std::string& type, const rt::Xml& data) { return _loadThing(type, data); }
    PxSpritePtr _loadThing(const std::string& type, const rt::Xml& data);
    rt::Xml _loadThingGetInfo(const rt::Xml& data);
    static rt::Xml consolidateData(const rt::Xml& data, const rt::Xml& definition, bool combine = false);
    rt::Xml applyNodeConditionals(const rt::Xml& info) const;
    rt::Xml applyNodeChanges(const rt::Xml& data, const std::string& nodeName) const;
    PxUIPtr createUI(const rt::Xml& data);
    void _loadSub(const rt::Xml& data, int32_t depth = 0);
    bool _loadTest(const rt::Xml& data) const;
    bool _loadTestSub(const rt::Xml& data) const;
    void _loadGlobals(const rt::Xml& data, const PxSpritePtr& widget);
    void _postLoad(const rt::Xml& data);
    void _postLoadThing(const std::string& type, const rt::Xml& data, int32_t depth = 0);
    void _loadCursor(const rt::Xml& data);
    bool _checkFailure(const rt::Xml& data);
    void _changeThing(const rt::Xml& data);
    void _onFinishLoad();

    // ---- widget loaders ----
    static void _setWidgetName(const PxSpritePtr& widget, const std::string& key);
    PxSpritePtr _loadLayout(const rt::Xml& data);
    PxSpritePtr _loadRegion(const rt::Xml& data);
    PxSpritePtr _loadSprite(const rt::Xml& data);
    PxSpritePtr _load9SliceSprite(const rt::Xml& data, const std::string& loadCode = "");
    PxSpritePtr _loadBox(const rt::Xml& data);
    PxSpritePtr _loadLine(const rt::Xml& data);
    PxSpritePtr _loadBar(const rt::Xml& data);
    PxSpritePtr _loadText(const rt::Xml& data);
    PxSpritePtr _loadTileTest(const rt::Xml& data);
    PxSpritePtr _loadButton(const rt::Xml& data, bool setParams = true, bool isToggle = false,
                            const std::string& loadCode = "");
    PxSpritePtr _loadCheckBox(const rt::Xml& data);
    PxSpritePtr _loadDropDownMenu(const rt::Xml& data);
    PxSpritePtr _loadRadioGroup(const rt::Xml& data);
    PxSpritePtr _loadTabMenu(const rt::Xml& data);
    PxSpritePtr _loadInputText(const rt::Xml& data);
    PxSpritePtr _loadNumericStepper(const rt::Xml& data, bool allowParams = true);
    // Styles a button's (or check box's) label from the element's text child; the label, or null.
    std::shared_ptr<PxUIText> formatButtonText(const rt::Xml& data, const PxSpritePtr& widget);
    // An image named by the attribute, else a sprite loaded from the first child of that name.
    struct ImageOrSprite {
        PxSpritePtr sprite;
        std::string asset;
    };
    ImageOrSprite _loadImageOrChild(const rt::Xml& data, const std::string& attribute, const std::string& child);
    std::string _loadLabelText(const rt::Xml& data) const;

    // ---- tooltips ----
    void _loadTooltip(const PxSpritePtr& widget, const rt::Xml& data);
    PxUITooltipInfoPtr _loadTooltipData(const rt::Xml& tooltip);
    void _loadTooltipStyle(const rt::Xml& tooltip, PxUITooltipInfo& info);
    void _loadTooltipText(const rt::Xml& element, const std::string& attribute, PxUITooltipInfo& info);

    void update(double elapsed) override;
    void destroy() override;

    bool do_safe_input_delay = true;
    double safe_input_delay_time = 0.01;
    bool failed = false;
    double failed_by = 0;
    std::optional<std::string> liveFilePath;
    std::shared_ptr<IPxUIWidget> focus;
    // (flag, context, safe) -> text, used when there is no localisation provider.
    rt::Function getTextFallback;
    std::vector<std::vector<PxSpritePtr>> cursorLists;
    bool hasCursorLists = false;
    std::shared_ptr<IFireTongue> _ptr_tongue;
    rt::Xml _data;
    std::string _curr_mode;
    bool _postLoaded = false;
    bool loaded = false;
    double _pointX = 1;
    double _pointY = 1;
    bool _indexed = false;
    std::map<std::string, PxUIGroupPtr> _group_index;
    std::map<std::string, PxSpritePtr> _asset_index;
    std::map<std::string, std::vector<std::string>> _tag_index;
    std::map<std::string, rt::Xml> _definition_index;
    std::optional<std::map<std::string, std::string>> _variable_index;
    std::map<std::string, rt::Xml> _mode_index;
    std::vector<std::string> _mode_order;
    std::weak_ptr<IEventGetter> _ptr;
    std::weak_ptr<PxUI> _superIndexUI;
    double _safe_input_delay_elapsed = 0;
    std::optional<std::vector<rt::Xml>> _failure_checks;
    // Null after cleanup: later loading records nothing more.
    std::optional<std::vector<std::string>> _assetsToCleanUp = std::vector<std::string>();
    std::optional<std::vector<std::string>> _scaledAssets = std::vector<std::string>();

    // The id of the document being read, for traces; set by whoever reads the file.
    std::string sourceName;
    // Where a trace of a bad element points: the document being read.
    std::string _traceName() const;
    // Runs one element's step; an error there is traced with the element and the load goes on.
    template <class F>
    void guarded(const rt::Xml& element, const char* what, F&& step);

private:
    std::shared_ptr<PxUI> self() { return std::static_pointer_cast<PxUI>(shared_from_this()); }
    void readInjects(const rt::Xml& root);
    void readIncludes(const rt::Xml& root);
    bool _destroyed = false;
    bool _inPostLoad = false;

public:
    // Elements already traced: an element both passes meet is reported once.
    std::vector<rt::Xml> _tracedElements;
};

#include "runtime/Error.h"
#include "runtime/Trace.h"

#include <exception>

template <class F>
void PxUI::guarded(const rt::Xml& element, const char* what, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        for (const rt::Xml& seen : _tracedElements)
            if (seen == element) return;
        if (_tracedElements.size() < 256) _tracedElements.push_back(element);
        std::string tag = element && element.isElement() ? element.name() : std::string("?");
        rt::trace("PxUI", 0,
                  _traceName() + ": " + what + " <" + tag + (element && element.isElement() && element.exists("name")
                                                                 ? " name=\"" + element.get("name").value_or("") + "\""
                                                                 : std::string()) +
                      ">: " + e.what());
    }
}
