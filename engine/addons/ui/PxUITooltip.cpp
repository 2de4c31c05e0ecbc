/*
 * Builds a speech bubble out of a background, an arrow with an outline, a title and a body, and
 * places it next to an object. The constructor completes the style and has refresh create the
 * parts; show then measures the texts, sizes the background to them, attaches the arrow and
 * anchors the whole group. The background and outline bitmaps live in the PxG::bitmap() cache
 * under keys made from the style, so bubbles that look alike share them. The arrow has an anchor
 * of its own, derived from the tooltip's anchor.
 */
#include "engine/addons/ui/PxUITooltip.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxText.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pxui_tooltip {

// Goes through uint32_t so that negative colours print as their bits: -1 gives FFFFFFFF.
std::string hex8(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<uint32_t>(v));
    return buf;
}

// Cuts towards zero, so 3.9 gives 3 and -3.9 gives -3; NaN and infinity give 0. A finite value
// must lie within the int32_t range for the cast to be defined.
int32_t i(double v) { return std::isfinite(v) ? static_cast<int32_t>(std::trunc(v)) : 0; }

// The default arrow, when no image of that name was shipped: four 15 by 15 frames pointing
// right, down, left and up, white so the background colour tints them.
void ensureDefaultArrow() {
    BitmapFrontEnd& cache = PxG::bitmap();
    // An image already cached under this name is kept, which also makes repeated calls cheap.
    if (cache.get(PxUITooltip::DEFAULT_ARROW)) return;
    auto bmp = platform::BitmapData::create(60, 15, true, 0);
    for (int y = 0; y < 15; ++y) {
        // half is 0 in row 0, 7 in row 7 and 0 again in row 14. Row 7 therefore fills x 0 to 7 of
        // the right arrow and x 37 to 44 of the left one, whose frame starts at 30.
        const int half = 7 - std::abs(y - 7);
        for (int x = 0; x <= half; ++x) {
            bmp->setPixel32(x, y, 0xFFFFFFFF);            // right: wide at the left edge
            bmp->setPixel32(30 + 14 - x, y, 0xFFFFFFFF);  // left: wide at the right edge
        }
    }
    for (int x = 0; x < 15; ++x) {
        const int half = 7 - std::abs(x - 7);
        for (int y = 0; y <= half; ++y) {
            bmp->setPixel32(15 + x, y, 0xFFFFFFFF);       // down: wide at the top
            bmp->setPixel32(45 + x, 14 - y, 0xFFFFFFFF);  // up: wide at the bottom
        }
    }
    cache.add(PxGraphicAsset(bmp), false, std::string(PxUITooltip::DEFAULT_ARROW));
}

// In these four tests, outside means that side and flush name opposite edges, and inside means
// that they name the same edge. Any other value passes neither test.
bool isOutsideX(const AnchorPoint& p) {
    return (p.side == "left" && p.flush == "right") || (p.side == "right" && p.flush == "left");
}
bool isOutsideY(const AnchorPoint& p) {
    return (p.side == "top" && p.flush == "bottom") || (p.side == "bottom" && p.flush == "top");
}
bool isInsideX(const AnchorPoint& p) {
    return (p.side == "left" && p.flush == "left") || (p.side == "right" && p.flush == "right");
}
bool isInsideY(const AnchorPoint& p) {
    return (p.side == "top" && p.flush == "top") || (p.side == "bottom" && p.flush == "bottom");
}

}  // namespace pxui_tooltip

using namespace pxui_tooltip;

PxUITooltip::PxUITooltip(int32_t width, int32_t height, AnchorPtr a, PxUITooltipStylePtr s) : PxUIGroup(0, 0) {
    if (!a) a = std::make_shared<Anchor>(0, 0, "left", "top", "right", "top");
    // With no default style to draw from, gaps are filled with fixed values. This happens in the
    // caller's own style object, which refresh then keeps as style; pass a cloneStyle copy to
    // leave the original alone.
    s = styleFix(s, nullptr);
    refresh(std::max(1, width), std::max(1, height), "", "", a, s);
    setScrollFactor(0, 0);
}

void PxUITooltip::refresh(int32_t width, int32_t height, const std::string& t, const std::string& b,
                          const AnchorPtr& a, const PxUITooltipStylePtr& s) {
    // These flags let refresh run again: each part is created and added to the group once, while
    // texts, colours, background and anchor are renewed on every call. Formats of texts that
    // already exist are not applied here but in show.
    const bool hadBkg = _bkg != nullptr, hadArrow = _arrow != nullptr;
    const bool hadTitle = _titleText != nullptr, hadBody = _bodyText != nullptr;
    if (!_bkg) _bkg = std::make_shared<PxSprite>(0, 0);
    if (!_arrow) _arrow = std::make_shared<PxSprite>(0, 0);
    auto makeText = [&](std::shared_ptr<PxUIText>& text, const FontDefPtr& format, const BorderDefPtr& border) {
        if (text) return;
        text = std::make_shared<PxUIText>(0, 0, width);
        if (format) format->apply(nullptr, text.get());
        if (border) border->apply(*text);
    };
    makeText(_titleText, s->titleFormat, s->titleBorder);
    makeText(_bodyText, s->bodyFormat, s->bodyBorder);
    _titleText->set_text(t);
    _bodyText->set_text(b);
    _arrow->set_color(s->background.value_or(0x00FFFFCA));
    if (!s->arrow) s->arrow = std::string(DEFAULT_ARROW);
    if (*s->arrow == DEFAULT_ARROW) ensureDefaultArrow();
    // The image is cut into square frames as high as itself, so a strip of 60 by 15 gives four
    // frames of 15 by 15.
    if (PxGraphicPtr g = PxG::bitmap().add(PxGraphicAsset(*s->arrow))) {
        const int32_t side = std::max(1, g->height);
        _arrow->loadGraphic(PxGraphicAsset(g), true, side, side);
    }
    // Any arrow image must hold its frames in this order, because getArrowAnchor chooses the
    // direction by these names.
    if (!hadArrow && _arrow->animation) {
        _arrow->animation->add("right", std::vector<int32_t>{0}, 0, false);
        _arrow->animation->add("down", std::vector<int32_t>{1}, 0, false);
        _arrow->animation->add("left", std::vector<int32_t>{2}, 0, false);
        _arrow->animation->add("up", std::vector<int32_t>{3}, 0, false);
    }
    refreshBkg(width, height, s);
    // Has to be set before the steps below: getArrowAnchor takes the border size from style, and
    // arrowBkgKey reads it without a null check.
    style = s;
    // The outline is created on the first call only, and only for a style with a border. Elsewhere
    // _arrowBkg may therefore be null and is tested before use.
    if (!hadArrow && s->borderSize > 0) {
        _arrowBkg = std::make_shared<PxSprite>(0, 0);
        add(_arrowBkg);
    }
    anchor = a;
    _anchorArrow = getArrowAnchor(anchor, _anchorArrow);
    if (_arrowBkg) makeArrowBkg(_arrowBkg);
    if (!hadBkg) add(_bkg);
    if (!hadArrow) add(_arrow);
    if (!hadTitle) add(_titleText);
    if (!hadBody) add(_bodyText);
}

// The key must contain everything the background bitmap depends on, or a bubble would get the
// bitmap of another look. A 120 by 40 bubble with the default colours and a border of 1 gives
// 120,40,0x00FFFFCA,1,0xFF000000.
std::string PxUITooltip::getStyleKey(int32_t width, int32_t height, const PxUITooltipStyle& s) {
    return std::to_string(width) + "," + std::to_string(height) + ",0x" + hex8(s.background.value_or(0)) + "," +
           std::to_string(s.borderSize) + ",0x" + hex8(s.borderColor.value_or(0));
}

void PxUITooltip::refreshBkg(int32_t width, int32_t height, const PxUITooltipStylePtr& s) {
    // A bubble of no size would make no bitmap; the smallest is one pixel.
    width = std::clamp(width, 1, 4096);
    height = std::clamp(height, 1, 4096);
    const std::string key = getStyleKey(width, height, *s);
    BitmapFrontEnd& cache = PxG::bitmap();
    if (!cache.get(key)) {
        // Full alpha is forced on, so a style may leave it out: 0x00FFFFCA becomes 0xFFFFFFCA.
        const uint32_t bg = static_cast<uint32_t>(s->background.value_or(0x00FFFFCA)) | 0xFF000000u;
        const int32_t bs = s->borderSize;
        std::shared_ptr<platform::BitmapData> bmp;
        if (bs > 0) {
            bmp = platform::BitmapData::create(width, height, false,
                                               static_cast<uint32_t>(s->borderColor.value_or(0xFF000000)) | 0xFF000000u);
            // The bitmap starts out entirely in the border colour and the inside is painted over
            // it. 120 by 40 with a border of 1 gets an inner area of 118 by 38 at 1,1; if the
            // border leaves no inside, the border colour stays.
            const int32_t iw = width - 2 * bs, ih = height - 2 * bs;
            if (iw > 0 && ih > 0) bmp->fillRect(platform::Rectangle{double(bs), double(bs), double(iw), double(ih)}, bg);
        } else {
            bmp = platform::BitmapData::create(width, height, false, bg);
        }
        cache.add(PxGraphicAsset(bmp), true, key);
    }
    _bkg->loadGraphic(PxGraphicAsset(key));
}

// The animation name is part of the key because the outline is stamped from the frame the arrow
// shows, so each direction needs its own bitmap.
std::string PxUITooltip::arrowBkgKey() const {
    std::optional<std::string> anim = _arrow && _arrow->animation ? _arrow->animation->get_name() : std::nullopt;
    return "arrowBkg:" + std::to_string(style->background.value_or(0)) + "," + std::to_string(style->borderSize) +
           "," + std::to_string(style->borderColor.value_or(0)) + "," + anim.value_or("null");
}

// Gives p the outline for the arrow's current direction, creating a sprite if p is null. For a key
// not yet cached, an empty transparent bitmap is added and loaded into p first, because the stamps
// are drawn through p.
PxSpritePtr PxUITooltip::makeArrowBkg(PxSpritePtr p) {
    if (!p) p = std::make_shared<PxSprite>(0, 0);
    const std::string key = arrowBkgKey();
    BitmapFrontEnd& cache = PxG::bitmap();
    if (!cache.get(key)) {
        const int32_t bs = std::max(0, style->borderSize);
        const int32_t w = std::clamp(i(_arrow->frameWidth + bs), 1, 4096), h = std::clamp(i(_arrow->frameHeight + bs), 1, 4096);
        cache.add(PxGraphicAsset(platform::BitmapData::create(w, h, true, 0)), false, key);
        p->loadGraphic(PxGraphicAsset(key));
        // The arrow is recoloured just for stamping, and its own colour is put back afterwards.
        const int32_t tint = _arrow->color;
        _arrow->set_color(style->borderColor.value_or(0xFF000000));
        // The arrow is stamped at eight offsets around n,n. With a border of 1 these are all pairs
        // from 0 to 2 except 1,1, which is where the arrow itself comes to lie, since show puts
        // the outline one border width up and left of it.
        const int32_t n = bs;
        // Stamping clips to the outline's bitmap.
        for (auto [dx, dy] : {std::pair{0, 0}, {n, 0}, {2 * n, 0}, {0, n}, {2 * n, n}, {0, 2 * n}, {n, 2 * n},
                              {2 * n, 2 * n}})
            p->stamp(_arrow, dx, dy);
        _arrow->set_color(tint);
    }
    p->loadGraphic(PxGraphicAsset(key));
    return p;
}

// Works out how the arrow attaches to the background and plays the animation that points it the
// right way. The tooltip's anchor is flipped on the axis where the tooltip lies outside its
// object, then shifted by the border width. A null a returns b unchanged; if there is no b in the
// end, a itself is returned.
AnchorPtr PxUITooltip::getArrowAnchor(const AnchorPtr& a, AnchorPtr b) {
    if (!a) return b;
    const double bs = style ? std::max(0, style->borderSize) : 0;
    const bool outX = isOutsideX(*a->x), outY = isOutsideY(*a->y);
    // Outside on both axes means a corner position, where no single direction fits; the anchor is
    // not flipped and the animation stays as it was.
    if (!(outX && outY)) {
        if (outX) {
            b = a->getFlipped(true, false, b);
            // The flush edge of the flipped anchor decides the direction: flush left points right,
            // flush right points left. The shift by bs moves the arrow over the bubble's border.
            if (b->x->flush == "left") {
                b->x->offset -= bs;
                if (_arrow && _arrow->animation) _arrow->animation->play(std::string("right"));
            } else if (b->x->flush == "right") {
                b->x->offset += bs;
                if (_arrow && _arrow->animation) _arrow->animation->play(std::string("left"));
            }
        }
        if (outY) {
            b = a->getFlipped(false, true, b);
            if (b->y->flush == "top") {
                b->y->offset -= bs;
                if (_arrow && _arrow->animation) _arrow->animation->play(std::string("down"));
            } else if (b->y->flush == "bottom") {
                b->y->offset += bs;
                if (_arrow && _arrow->animation) _arrow->animation->play(std::string("up"));
            }
        }
    }
    // On an axis where the tooltip lines up with the same edge of the object, the arrow moves
    // inwards by the border width: with a border of 1, flush left adds 1 and flush right subtracts
    // 1.
    if (!(isInsideX(*a->x) && isInsideY(*a->y)) && b) {
        if (isInsideX(*a->x)) b->x->offset += b->x->flush == "left" ? bs : (b->x->flush == "right" ? -bs : 0);
        if (isInsideY(*a->y)) b->y->offset += b->y->flush == "top" ? bs : (b->y->flush == "bottom" ? -bs : 0);
    }
    return b ? b : a;
}

// The anchor comes first because it sets the arrow's animation, and the outline is looked up by
// that animation's name. Nothing moves on screen until show lays the parts out again.
AnchorPtr PxUITooltip::set_anchor(AnchorPtr value) {
    anchor = std::move(value);
    _anchorArrow = getArrowAnchor(anchor, _anchorArrow);
    if (_arrowBkg) makeArrowBkg(_arrowBkg);
    return anchor;
}

void PxUITooltip::show(const PxObjectPtr& object, const std::string& t, const std::string& b, bool autoV, bool autoH,
                       bool showArrow) {
    set_visible(true);
    set_active(true);
    // Positions left by an earlier show are cleared, because many of the steps below add to the
    // current position.
    set_x(0);
    set_y(0);
    _bkg->set_x(0);
    _bkg->set_y(0);
    _arrow->set_x(0);
    _arrow->set_y(0);
    if (_arrowBkg) {
        _arrowBkg->set_x(0);
        _arrowBkg->set_y(0);
        _arrowBkg = makeArrowBkg(_arrowBkg);
    }
    _arrow->set_color(style->background.value_or(0x00FFFFCA));
    if (_arrowBkg) _arrowBkg->set_visible(showArrow);
    _arrow->set_visible(showArrow);
    // A width of 0 keeps the field width the text already has; styleFix turns negative widths into
    // 100.
    if (style->titleWidth > 0) _titleText->set_fieldWidth(style->titleWidth);
    if (style->bodyWidth > 0) _bodyText->set_fieldWidth(style->bodyWidth);
    if (style->titleFormat) style->titleFormat->apply(nullptr, _titleText.get());
    if (style->bodyFormat) style->bodyFormat->apply(nullptr, _bodyText.get());
    if (style->titleBorder) style->titleBorder->apply(*_titleText);
    if (style->bodyBorder) style->bodyBorder->apply(*_bodyText);
    _titleText->set_text(t);
    _bodyText->set_text(b);
    // Text, format and field width must be final before this point, since the measurements below
    // depend on them.
    _titleText->update(0);
    _bodyText->update(0);
    const int32_t titleH = i((_titleText->textField ? _titleText->textField->textHeight() : 0) + 4);
    if (style->titleOffset) {
        _titleText->set_x(i(style->titleOffset->x));
        _titleText->set_y(i(style->titleOffset->y));
    }
    if (style->bodyOffset) {
        _bodyText->set_x(i(style->bodyOffset->x));
        // The body hangs below the title: a titleH of 16, a title at y 2 and a body offset of 3
        // put it at 21.
        _bodyText->set_y(i(titleH + _titleText->y + style->bodyOffset->y));
    }
    int32_t w = i(_bkg->get_width()), h = i(_bkg->get_height());
    // The width reaches to the right edge of the wider text, and an empty text counts as 0. A
    // title 100 wide at x 0 and a body 100 wide at x 5 give 105; paddings of 5 on both sides then
    // make W 115.
    if (autoH)
        w = i(std::max(t.empty() ? 0 : _titleText->x + _titleText->get_width(),
                       b.empty() ? 0 : _bodyText->x + _bodyText->get_width()));
    if (autoV) {
        h = i(std::max(t.empty() ? 0 : _titleText->y + titleH, b.empty() ? 0 : _bodyText->y + _bodyText->get_height()));
        if (_arrowBkg) h = i(std::max<double>(h, _arrowBkg->get_height()));
    }
    for (int32_t* pad : {&style->leftPadding, &style->rightPadding, &style->topPadding, &style->bottomPadding})
        if (*pad < 0) *pad = 0;
    const int32_t W = w + style->leftPadding + style->rightPadding, H = h + style->topPadding + style->bottomPadding;
    refreshBkg(W, H, style);
    // The arrow is attached after refreshBkg because it is placed against the new background size.
    // The changed offsets serve this one placement; afterwards the earlier ones return, cut to
    // whole numbers, so that repeated calls do not add up.
    if (_anchorArrow && anchor) {
        const double kx = i(_anchorArrow->x->offset), ky = i(_anchorArrow->y->offset);
        _anchorArrow->x->offset = i(_anchorArrow->x->offset - anchor->x->offset);
        _anchorArrow->y->offset = i(_anchorArrow->y->offset + anchor->y->offset);
        _anchorArrow->anchorThing(*_arrow, *_bkg);
        _anchorArrow->x->offset = kx;
        _anchorArrow->y->offset = ky;
    }
    // An arrow that sticks out to the left would have a negative position, so the other parts move
    // right instead. With the arrow at -15 they move by 15 and the arrow goes to 0. The outline is
    // left out here because it is placed from the arrow later.
    if (_arrow->x < 0) {
        const int32_t d = i(std::fabs(_arrow->x));
        for (PxSprite* m : {_bkg.get(), static_cast<PxSprite*>(_titleText.get()), static_cast<PxSprite*>(_bodyText.get())})
            m->set_x(m->x + d);
        _arrow->set_x(0);
    }
    if (_arrow->y < 0) {
        const int32_t d = i(std::fabs(_arrow->y));
        for (PxSprite* m : {_bkg.get(), static_cast<PxSprite*>(_titleText.get()), static_cast<PxSprite*>(_bodyText.get())})
            m->set_y(m->y + d);
        _arrow->set_y(0);
    }
    // A title without a body is centred in the space inside the padding: H 50, paddings of 5 and a
    // titleH of 20 move it down by 10. The top padding is added afterwards.
    if (!t.empty() && b.empty())
        _titleText->set_y(_titleText->y + i((H - style->topPadding - style->bottomPadding - titleH) * 0.5));
    _titleText->set_x(_titleText->x + style->leftPadding);
    _bodyText->set_x(_bodyText->x + style->leftPadding);
    _titleText->set_y(_titleText->y + style->topPadding);
    _bodyText->set_y(_bodyText->y + style->topPadding);
    // An empty text is laid over the background at the same width, so that it does not widen the
    // bounds calculated next.
    auto fit = [&](PxUIText& text) {
        text.set_x(_bkg->x);
        text.set_y(_bkg->y);
        text.set_fieldWidth(_bkg->get_width());
    };
    if (t.empty()) fit(*_titleText);
    if (b.empty()) fit(*_bodyText);
    // The group's size follows its members' new places before it is placed by it.
    calcBounds();
    // Without an object or an anchor this step is skipped and the group keeps its position, cut to
    // whole pixels like the parts below.
    if (object && anchor) anchor->anchorThing(*this, *object);
    set_x(i(x));
    set_y(i(y));
    if (_arrowBkg) {
        _arrowBkg->set_x(i(_arrow->x - style->borderSize));
        _arrowBkg->set_y(i(_arrow->y - style->borderSize));
    }
    _titleText->set_x(i(_titleText->x));
    _bodyText->set_x(i(_bodyText->x));
    for (PxSprite* m : {_bkg.get(), _arrowBkg.get(), _arrow.get()}) {
        if (!m) continue;
        m->set_x(i(m->x));
        m->set_y(i(m->y));
    }
}

void PxUITooltip::hide() {
    set_visible(false);
    set_active(false);
}

// Measures from the highest top to the lowest bottom of the sprites, leaving texts out. A
// background from 0 to 40 and an arrow from 40 to 55 give 55. Visibility is not checked, so a
// hidden arrow still counts; with no sprite the result is 0.
double PxUITooltip::get_height() const {
    const auto& members = get_members();
    if (!members || members->empty()) return 0;
    double top = 0, bottom = 0;
    bool any = false;
    for (const PxBasicPtr& m : *members) {
        auto* s = dynamic_cast<PxSprite*>(m.get());
        if (!s || dynamic_cast<PxText*>(s)) continue;
        top = any ? std::min(top, s->y) : s->y;
        bottom = any ? std::max(bottom, s->y + s->get_height()) : s->y + s->get_height();
        any = true;
    }
    return any ? bottom - top : 0;
}

// Completes t in place and returns it, taking gaps first from d, if given, and then from fixed
// values. Null pointers, empty optionals and negative numbers mean not set, so a border or padding
// of 0 is a real choice and stays. Objects taken from d are shared with it, not copied.
PxUITooltipStylePtr PxUITooltip::styleFix(PxUITooltipStylePtr t, const PxUITooltipStylePtr& d) {
    if (!t) t = std::make_shared<PxUITooltipStyle>();
    if (d) {
        if (!t->titleFormat) t->titleFormat = d->titleFormat;
        if (!t->bodyFormat) t->bodyFormat = d->bodyFormat;
        if (!t->titleBorder) t->titleBorder = d->titleBorder;
        if (!t->bodyBorder) t->bodyBorder = d->bodyBorder;
        if (!t->titleOffset) t->titleOffset = d->titleOffset;
        if (!t->bodyOffset) t->bodyOffset = d->bodyOffset;
        if (!t->background) t->background = d->background;
        if (!t->borderColor) t->borderColor = d->borderColor;
        if (!t->arrow) t->arrow = d->arrow;
        // A borderSize of -1 becomes 2 if d has 2. If d has -1 as well it stays negative here and
        // gets the fixed value 1 further down.
        for (auto [mine, theirs] : {std::pair{&t->borderSize, d->borderSize}, {&t->titleWidth, d->titleWidth},
                                    {&t->bodyWidth, d->bodyWidth}})
            if (*mine < 0) *mine = theirs;
        if (!t->autoSizeHorizontal) t->autoSizeHorizontal = d->autoSizeHorizontal;
        if (!t->autoSizeVertical) t->autoSizeVertical = d->autoSizeVertical;
        for (auto [mine, theirs] : {std::pair{&t->leftPadding, d->leftPadding}, {&t->rightPadding, d->rightPadding},
                                    {&t->topPadding, d->topPadding}, {&t->bottomPadding, d->bottomPadding}})
            if (*mine < 0) *mine = theirs;
        for (auto [mine, theirs] : {std::pair{t->titleFormat, d->titleFormat}, {t->bodyFormat, d->bodyFormat}}) {
            // A format just taken over from d is the same object and has no gaps to fill from
            // itself. Only a format that t brought along is completed, and that changes the object
            // itself.
            if (!mine || !theirs || mine == theirs) continue;
            fillFontDefNulls(*mine, *theirs);
            fillFormatNulls(mine->format, theirs->format);
        }
    }
    // Runs separately for each text, so title and body get format objects of their own.
    auto defaultFormat = [] {
        platform::TextFormat format;
        format.size = 8;
        format.color = 0xFF000000;
        return std::make_shared<FontDef>("", "", "", format, nullptr);
    };
    if (!t->titleFormat) t->titleFormat = defaultFormat();
    if (!t->bodyFormat) t->bodyFormat = defaultFormat();
    if (!t->titleBorder) t->titleBorder = std::make_shared<BorderDef>(PxTextBorderStyle::NONE, 0, 0, 1);
    if (!t->bodyBorder) t->bodyBorder = std::make_shared<BorderDef>(PxTextBorderStyle::NONE, 0, 0, 1);
    if (t->titleWidth < 0) t->titleWidth = 100;
    if (t->bodyWidth < 0) t->bodyWidth = 100;
    if (!t->titleOffset) t->titleOffset = PxPoint::get(0, 0);
    if (!t->bodyOffset) t->bodyOffset = PxPoint::get(0, 0);
    if (!t->background) t->background = 0x00FFFFCA;
    if (t->borderSize < 0) t->borderSize = 1;
    if (!t->borderColor) t->borderColor = static_cast<int32_t>(0xFF000000u);
    if (!t->arrow) t->arrow = std::string(DEFAULT_ARROW);
    if (!t->autoSizeVertical) t->autoSizeVertical = true;
    if (!t->autoSizeHorizontal) t->autoSizeHorizontal = true;
    for (int32_t* pad : {&t->leftPadding, &t->rightPadding, &t->topPadding, &t->bottomPadding})
        if (*pad < 0) *pad = 0;
    return t;
}

// Plain assignment would leave both styles pointing at the same formats, borders and offsets, so
// each of these is copied on its own. A null s gives a new style that styleFix still has to
// complete.
PxUITooltipStylePtr PxUITooltip::cloneStyle(const PxUITooltipStylePtr& s) {
    auto c = std::make_shared<PxUITooltipStyle>();
    if (!s) return c;
    *c = *s;
    c->titleFormat = s->titleFormat ? s->titleFormat->clone() : nullptr;
    c->bodyFormat = s->bodyFormat ? s->bodyFormat->clone() : nullptr;
    c->titleBorder = s->titleBorder ? s->titleBorder->clone() : nullptr;
    c->bodyBorder = s->bodyBorder ? s->bodyBorder->clone() : nullptr;
    c->titleOffset = s->titleOffset ? PxPoint::get(s->titleOffset->x, s->titleOffset->y) : nullptr;
    c->bodyOffset = s->bodyOffset ? PxPoint::get(s->bodyOffset->x, s->bodyOffset->y) : nullptr;
    return c;
}

// Size 0 and empty strings count as not set. The border is cloned so that later changes to one
// definition do not reach the other.
void PxUITooltip::fillFontDefNulls(FontDef& a, const FontDef& b) {
    if (a._size == 0) a._size = b._size;
    if (a.name.empty()) a.name = b.name;
    if (a.file.empty()) a.file = b.file;
    if (a.extension.empty()) a.extension = b.extension;
    if (!a.border && b.border) a.border = b.border->clone();
}

// Works field by field: a format that sets just a size keeps it and takes colour, font and the
// rest from b. A field added to TextFormat needs its own line here to be inherited.
void PxUITooltip::fillFormatNulls(platform::TextFormat& a, const platform::TextFormat& b) {
    const auto fill = [](auto& mine, const auto& theirs) {
        if (!mine) mine = theirs;
    };
    fill(a.align, b.align);
    fill(a.blockIndent, b.blockIndent);
    fill(a.bold, b.bold);
    fill(a.bullet, b.bullet);
    fill(a.color, b.color);
    fill(a.font, b.font);
    fill(a.indent, b.indent);
    fill(a.italic, b.italic);
    fill(a.kerning, b.kerning);
    fill(a.leading, b.leading);
    fill(a.leftMargin, b.leftMargin);
    fill(a.letterSpacing, b.letterSpacing);
    fill(a.rightMargin, b.rightMargin);
    fill(a.size, b.size);
    fill(a.tabStops, b.tabStops);
    fill(a.target, b.target);
    fill(a.underline, b.underline);
    fill(a.url, b.url);
}

RT_REGISTER_CLASS(PxUITooltipStyle)
void PxUITooltipStyle::describe(rt::ClassBuilder<PxUITooltipStyle>& c) {
    // Registers the integer settings; formats, borders, colours, offsets and the arrow name are
    // not registered here.
    c.name("engine.addons.ui.PxUITooltipStyle").parent<rt::Object>();
    c.field("titleWidth", &PxUITooltipStyle::titleWidth);
    c.field("bodyWidth", &PxUITooltipStyle::bodyWidth);
    c.field("borderSize", &PxUITooltipStyle::borderSize);
    c.field("leftPadding", &PxUITooltipStyle::leftPadding);
    c.field("rightPadding", &PxUITooltipStyle::rightPadding);
    c.field("topPadding", &PxUITooltipStyle::topPadding);
    c.field("bottomPadding", &PxUITooltipStyle::bottomPadding);
}

RT_REGISTER_CLASS(PxUITooltipInfo)
void PxUITooltipInfo::describe(rt::ClassBuilder<PxUITooltipInfo>& c) {
    c.name("engine.addons.ui.PxUITooltipInfo").parent<rt::Object>();
    c.field("title", &PxUITooltipInfo::title);
    c.field("body", &PxUITooltipInfo::body);
    c.field("init", &PxUITooltipInfo::init);
}

RT_REGISTER_CLASS(PxUITooltip)
void PxUITooltip::describe(rt::ClassBuilder<PxUITooltip>& c) {
    c.name("engine.addons.ui.PxUITooltip").parent<PxUIGroup>();
    c.field("title", &PxUITooltip::title);
    c.field("body", &PxUITooltip::body);
    c.method("hide", &PxUITooltip::hide);
}
