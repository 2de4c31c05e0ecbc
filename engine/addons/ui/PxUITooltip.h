#pragma once
// The tooltip bubble: a title and a body on a filled, bordered rectangle with an arrow on the
// edge facing the object it describes, placed against that object by an anchor. Its look is a
// style record whose unset fields take the bubble's defaults. Backgrounds and arrow outlines
// are cached by their colours and sizes and shared between bubbles.

#include "engine/addons/ui/Anchor.h"
#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/FontDef.h"
#include "engine/addons/ui/PxUIGroup.h"
#include "engine/math/PxPoint.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PxUIText;

// Every field may be unset; the seven numbers count as unset when negative too.
class PxUITooltipStyle : public rt::Object {
    RT_CLASS(PxUITooltipStyle)

public:
    FontDefPtr titleFormat;
    FontDefPtr bodyFormat;
    BorderDefPtr titleBorder;
    BorderDefPtr bodyBorder;
    PxPointPtr titleOffset;
    PxPointPtr bodyOffset;
    int32_t titleWidth = -1;
    int32_t bodyWidth = -1;
    std::optional<int32_t> background;
    int32_t borderSize = -1;
    std::optional<int32_t> borderColor;
    std::optional<std::string> arrow;
    std::optional<bool> autoSizeHorizontal;
    std::optional<bool> autoSizeVertical;
    int32_t leftPadding = -1;
    int32_t rightPadding = -1;
    int32_t topPadding = -1;
    int32_t bottomPadding = -1;
};
using PxUITooltipStylePtr = std::shared_ptr<PxUITooltipStyle>;

// One tooltip: its texts, where its bubble sits and how it looks; the manager adds its timing.
class PxUITooltipInfo : public rt::Object {
    RT_CLASS(PxUITooltipInfo)

public:
    std::string title;
    std::string body;
    AnchorPtr anchor;
    PxUITooltipStylePtr style = std::make_shared<PxUITooltipStyle>();
    std::optional<double> delay;
    std::optional<bool> moving;
    bool init = false;
};
using PxUITooltipInfoPtr = std::shared_ptr<PxUITooltipInfo>;

class PxUITooltip : public PxUIGroup {
    RT_CLASS(PxUITooltip)

public:
    static constexpr const char* DEFAULT_ARROW = "engine/engine-ui/img/tooltip_arrow.png";

    PxUITooltip(int32_t width, int32_t height, AnchorPtr anchor = nullptr, PxUITooltipStylePtr style = nullptr);

    void show(const PxObjectPtr& object, const std::string& title = "", const std::string& body = "",
              bool autoSizeVertical = true, bool autoSizeHorizontal = true, bool showArrow = true);
    void hide();
    void refresh(int32_t width, int32_t height, const std::string& title, const std::string& body,
                 const AnchorPtr& anchor, const PxUITooltipStylePtr& style);
    void refreshBkg(int32_t width, int32_t height, const PxUITooltipStylePtr& style);
    static std::string getStyleKey(int32_t width, int32_t height, const PxUITooltipStyle& style);
    std::string arrowBkgKey() const;
    PxSpritePtr makeArrowBkg(PxSpritePtr sprite = nullptr);
    AnchorPtr getArrowAnchor(const AnchorPtr& anchor, AnchorPtr reuse = nullptr);
    AnchorPtr set_anchor(AnchorPtr value);
    PxUITooltipStylePtr set_style(PxUITooltipStylePtr value) { return style = std::move(value); }
    double get_height() const override;

    static PxUITooltipStylePtr styleFix(PxUITooltipStylePtr style, const PxUITooltipStylePtr& fallback);
    static PxUITooltipStylePtr cloneStyle(const PxUITooltipStylePtr& style);
    static void fillFontDefNulls(FontDef& target, const FontDef& source);
    // Every member of the format that the target leaves unset takes the source's.
    static void fillFormatNulls(platform::TextFormat& target, const platform::TextFormat& source);

    PxUITooltipStylePtr style;
    AnchorPtr anchor;
    std::string title;
    std::string body;
    PxSpritePtr _bkg;
    std::shared_ptr<PxUIText> _titleText;
    std::shared_ptr<PxUIText> _bodyText;
    PxSpritePtr _arrow;
    PxSpritePtr _arrowBkg;
    AnchorPtr _anchorArrow;
};
using PxUITooltipPtr = std::shared_ptr<PxUITooltip>;
