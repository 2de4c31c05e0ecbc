// The layout container's reading of a widget's tooltip element into a tooltip record, and its
// registration with the tooltip manager of the deepest open UI state.
#include "engine/addons/ui/PxUI.h"

#include "engine/addons/ui/PxUITooltip.h"
#include "engine/addons/ui/PxUITooltipManager.h"
#include "engine/addons/ui/U.h"
#include "engine/addons/ui/interfaces/ICheckBox.h"
#include "engine/addons/ui/interfaces/IPxUIState.h"

#include <cmath>

// Turns the first tooltip child of a widget's data into a tooltip record and hands it to the
// tooltip manager of the deepest open UI state; without such an element, a widget or a manager,
// nothing is registered. A check box that has a button is registered through that button. The
// record is filled in layers, definitions first, then texts, anchor and style, all written into
// one info, so a later step overwrites what an earlier one set. Sizes are clamped on the way in,
// and -1 stands for unset.
void PxUI::_loadTooltip(const PxSpritePtr& widget, const rt::Xml& data) {
    std::vector<rt::Xml> tips = data.elementsNamed("tooltip");
    if (tips.empty() || !widget) return;
    PxUITooltipInfoPtr info = _loadTooltipData(tips.front());
    std::shared_ptr<IPxUIState> leaf = getLeafUIState();
    if (!leaf || !leaf->get_tooltips()) return;
    PxSpritePtr target = widget;
    if (auto* box = dynamic_cast<ICheckBox*>(widget.get()))
        if (PxSpritePtr button = box->get_button()) target = button;
    leaf->get_tooltips()->add(target, info);
}

PxUITooltipInfoPtr PxUI::_loadTooltipData(const rt::Xml& tooltip) {
    auto info = std::make_shared<PxUITooltipInfo>();
    rt::Xml e = tooltip;
    // Definitions are merged before any value is read. The shared default goes first, and use_def
    // is then looked up in the merged element.
    if (rt::Xml def = getDefinition("default:tooltip")) e = consolidateData(e, def, true);
    if (const std::string use = U::xml_str(e, "use_def", true); !use.empty())
        if (rt::Xml def = getDefinition(use)) e = consolidateData(e, def, true);
    // The tooltip's own text fills the title slots. A title child read after it replaces offset,
    // format, width and border even when its text is empty; only the title string is kept in that
    // case.
    if (e.exists("text")) _loadTooltipText(e, "text", *info);
    if (auto titles = e.elementsNamed("title"); !titles.empty()) _loadTooltipText(titles.front(), "text", *info);
    if (auto bodies = e.elementsNamed("body"); !bodies.empty()) _loadTooltipText(bodies.front(), "text", *info);
    info->anchor = _loadAnchor(e);
    _loadTooltipStyle(e, *info);
    return info;
}

void PxUI::_loadTooltipText(const rt::Xml& element, const std::string& attribute, PxUITooltipInfo& info) {
    const std::string kind = element.name();
    const std::string text = _loadString(element, attribute);
    PxPointPtr offset = PxPoint::get(_loadX(element, 0), _loadY(element, 0));
    // Kind, text and offset were taken from the bare element above, so a definition named here can
    // supply only border, font, colour and width.
    rt::Xml e = element;
    if (const std::string use = U::xml_str(e, "use_def", true); !use.empty())
        if (rt::Xml def = getDefinition(use)) e = consolidateData(e, def, false);
    BorderDefPtr border = _loadBorder(e);
    FontDefPtr format = _loadFontDef(e);
    if (format) format->format.color = static_cast<uint32_t>(U::xml_color(e, "color", true, 0xFF000000).value_or(0));
    const double w = _loadWidth(e, -1);
    // A width of 5000 becomes 4096. A non-finite one becomes -1 before the cast, which would be
    // undefined for it.
    const int32_t width = std::isfinite(w) ? static_cast<int32_t>(std::clamp(w, -1.0, 4096.0)) : -1;
    PxUITooltipStyle& s = *info.style;
    if (kind == "body") {
        if (!text.empty()) info.body = text;
        s.bodyOffset = offset;
        s.bodyFormat = format;
        s.bodyWidth = width;
        s.bodyBorder = border;
    } else if (kind == "title" || kind == "tooltip") {
        if (!text.empty()) info.title = text;
        s.titleOffset = offset;
        s.titleFormat = format;
        s.titleWidth = width;
        s.titleBorder = border;
    }
}

void PxUI::_loadTooltipStyle(const rt::Xml& e, PxUITooltipInfo& info) {
    PxUITooltipStyle& s = *info.style;
    if (!U::xml_str(e, "background").empty()) s.background = U::xml_color(e, "background");
    s.borderSize = std::clamp(U::xml_i(e, "border", -1), -1, 64);
    if (!U::xml_str(e, "border_color").empty()) s.borderColor = U::xml_color(e, "border_color");
    // An absent attribute leaves the field unset for a fallback to fill; a present but empty one
    // stores an empty string, which counts as set.
    if (e.exists("arrow")) s.arrow = U::xml_str(e, "arrow").empty() ? std::string() : U::xml_gfx(e, "arrow");
    s.autoSizeHorizontal = U::xml_bool(e, "auto_size_horizontal", true);
    s.autoSizeVertical = U::xml_bool(e, "auto_size_vertical", true);
    auto pad = [](double v) { return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -1.0, 1024.0)) : 0; };
    // Any result but -1 sets all four sides and the single-side attributes are not read. A
    // non-finite value gives 0, so it counts as given.
    const int32_t all = pad(_loadHeight(e, -1, "pad_all"));
    if (all != -1) {
        s.leftPadding = s.rightPadding = s.topPadding = s.bottomPadding = all;
    } else {
        // A missing side defaults to 0, not -1, so it counts as set.
        s.leftPadding = pad(_loadWidth(e, 0, "pad_left"));
        s.rightPadding = pad(_loadWidth(e, 0, "pad_right"));
        s.topPadding = pad(_loadHeight(e, 0, "pad_top"));
        s.bottomPadding = pad(_loadHeight(e, 0, "pad_bottom"));
    }
}
