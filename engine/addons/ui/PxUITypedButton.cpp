/*
 * Runs the pointer handlers, label placement and skin building of the button. Each handler lets
 * the base class act first, then restyles the label and sends a widget event, while inputOver
 * separately holds the hover state. The skin loaders collect one bitmap per state, stack them into
 * a vertical sheet and pass that to loadGraphic with the size of one frame. The slice and source
 * settings kept by loadGraphicSlice9 are what doResize and copyGraphic rebuild from, so a loader
 * that replaces the skin must also reset them. Label placement needs the offset point that exists
 * between initButton and destroy.
 */
#include "engine/addons/ui/PxUITypedButton.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/addons/ui/U.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/input/PxInput.h"
#include "engine/math/PxRect.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "runtime/Trace.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(PxUITypedButtonBase)

namespace pxuibutton_skin {

// The three listText overloads turn skin settings into cache key text. A list that is not set
// gives "null" and an empty one "[]", so the two cases make different keys; {6, 6, 11, 11} gives
// "[6,6,11,11]".
std::string listText(const std::optional<std::vector<std::string>>& list) {
    if (!list) return "null";
    std::string out = "[";
    for (size_t i = 0; i < list->size(); ++i) out += (i ? "," : "") + (*list)[i];
    return out + "]";
}

std::string listText(const std::optional<std::vector<int32_t>>& list) {
    if (!list) return "null";
    std::string out = "[";
    for (size_t i = 0; i < list->size(); ++i) out += (i ? "," : "") + std::to_string((*list)[i]);
    return out + "]";
}

// Builds on the integer overload, so a list holding one set of slices and one gap reads
// "[[6,6,11,11],null]".
std::string listText(const PxUITypedButtonBase::SliceList& list) {
    if (!list) return "null";
    std::string out = "[";
    for (size_t i = 0; i < list->size(); ++i) out += (i ? "," : "") + listText((*list)[i]);
    return out + "]";
}

// One image painted by nine-slice rules to w by h; the image itself when it cannot be sliced.
std::shared_ptr<platform::BitmapData> sliced(const std::shared_ptr<platform::BitmapData>& src, const std::string& id,
                                             const std::optional<std::vector<int32_t>>& slices, int32_t w, int32_t h,
                                             int32_t tile) {
    // No source or a size below one pixel gives no bitmap at all, which callers treat as a missing
    // frame.
    if (!src || w <= 0 || h <= 0) return nullptr;
    auto canvas = std::make_shared<platform::BitmapData>(w, h, true, 0);
    PxRect rect(0, 0, w, h);
    // An empty result from the painter means nothing usable was drawn, so the source goes back at
    // its own size. Callers must therefore read the size from the result and not assume w by h.
    if (PxUI9SliceSprite::paintScale9(*canvas, id, slices, rect, tile, false, src).empty()) return src;
    return canvas;
}

}  // namespace pxuibutton_skin

// ---- construction and graphics ----

void PxUITypedButtonBase::initButton() {
    // The offset point and hover input are made before the base set-up, so any override it reaches
    // already finds them.
    _centerLabelOffset = PxPoint::get(0, 0);
    inputOver = std::make_shared<PxInput>(0);
    PxTypedButtonBase::initButton();
    // These names go after the ones the base class added. updateStatusAnimation finds them at
    // status + 3, so exactly three names must come before them, in the order normal, highlight,
    // pressed.
    statusAnimations.insert(statusAnimations.end(), {"normal_toggled", "highlight_toggled", "pressed_toggled"});
    labelAlphas = {1, 1, 1};
    updateLabelAlpha();
}

// Rows 3 to 5 of the sheet become the toggled animations. Once the sheet is in place, the single
// frames that grabButtonFrame cached along the way are no longer needed and are dropped, unless
// _autoCleanup is off.
void PxUITypedButtonBase::graphicLoaded() {
    PxTypedButtonBase::graphicLoaded();
    setupAnimation("normal_toggled", 3);
    setupAnimation("highlight_toggled", 4);
    setupAnimation("pressed_toggled", 5);
    if (_autoCleanup) cleanup();
}

// ---- pointer events ----

void PxUITypedButtonBase::sendEvent(const char* event) {
    if (!broadcastToPxUI || _uiDestroyed) return;
    // shared_from_this needs the button to be owned by a shared_ptr already, so no event can be
    // sent from a constructor.
    PxUI::event(event, rt::Dynamic(std::static_pointer_cast<rt::Object>(shared_from_this())), rt::Dynamic(), params);
}

void PxUITypedButtonBase::styleLabel(bool visibleFlag, const Color& color) {
    if (!_spriteLabel) return;
    // This call may itself set the label visible, so the flag for the state has to be applied
    // after it.
    const PxSpritePtr shown = fetchAndShowCorrectLabel();
    if (!shown) return;
    shown->visible = visibleFlag;
    // A colour that is not set leaves the label in whatever colour it last had.
    if (color) shown->set_color(*color);
}

void PxUITypedButtonBase::onUpHandler() {
    // The flip comes before the base handler, so whatever that handler triggers already sees the
    // new toggled value, and the label style below is chosen from it too.
    if (has_toggle) {
        toggled = !toggled;
        updateStatusAnimation();
    }
    PxTypedButtonBase::onUpHandler();
    // The base handler can leave the button destroyed; the label and parameters must not be
    // touched after that. The other three handlers check the same flag at the same point.
    if (_uiDestroyed) return;
    styleLabel(toggled ? up_toggle_visible : up_visible, toggled ? up_toggle_color : up_color);
    sendEvent(CLICK_EVENT);
}

void PxUITypedButtonBase::onDownHandler() {
    PxTypedButtonBase::onDownHandler();
    if (_uiDestroyed) return;
    styleLabel(toggled ? down_toggle_visible : down_visible, toggled ? down_toggle_color : down_color);
    sendEvent(DOWN_EVENT);
}

void PxUITypedButtonBase::onOverHandler() {
    PxTypedButtonBase::onOverHandler();
    if (_uiDestroyed) return;
    // Pressing the hover input is what makes get_mouseIsOver and get_justMousedOver report the
    // pointer; onOutHandler releases it again.
    if (inputOver) inputOver->press();
    styleLabel(toggled ? over_toggle_visible : over_visible, toggled ? over_toggle_color : over_color);
    sendEvent(OVER_EVENT);
}

void PxUITypedButtonBase::onOutHandler() {
    PxTypedButtonBase::onOutHandler();
    if (_uiDestroyed) return;
    if (inputOver) inputOver->release();
    styleLabel(toggled ? up_toggle_visible : up_visible, toggled ? up_toggle_color : up_color);
    sendEvent(OUT_EVENT);
}

// Runs the real handler, so a forced click also flips a toggle button, restyles the label and
// sends the widget event. Names other than the four event constants do nothing.
void PxUITypedButtonBase::forceStateHandler(const std::string& event) {
    if (event == CLICK_EVENT) onUpHandler();
    else if (event == DOWN_EVENT) onDownHandler();
    else if (event == OUT_EVENT) onOutHandler();
    else if (event == OVER_EVENT) onOverHandler();
}

void PxUITypedButtonBase::updateButton() {
    // With the flag set, the base class's button handling is left out, but update still refreshes
    // the hover input and the label position.
    if (!skipButtonUpdate) PxTypedButtonBase::updateButton();
}

void PxUITypedButtonBase::updateStatusAnimation() {
    if (has_toggle && toggled) {
        // A toggled button with status 1 takes index 4, "highlight_toggled". A negative status
        // fails the check below before the index is used, so the animation stays as it is.
        const size_t i = static_cast<size_t>(status + 3);
        if (animation && status >= 0 && i < statusAnimations.size()) animation->play(statusAnimations[i]);
        return;
    }
    PxTypedButtonBase::updateStatusAnimation();
}

// Changes the state and its animation without running onUpHandler, so no click event is sent from
// here.
bool PxUITypedButtonBase::set_toggled(bool value) {
    toggled = value;
    updateStatusAnimation();
    return toggled;
}

PxSpritePtr PxUITypedButtonBase::set_toggle_label(PxSpritePtr value) {
    // The second label is refused while there is no main one: it takes its position from the main
    // label, and the update and styling code start from that label as well.
    if (!_spriteLabel) return nullptr;
    return toggle_label = std::move(value);
}

// Picks the label for the current toggle state and hides the other. A toggled button without a
// second label keeps showing the main one. On a button that cannot toggle, visibility is left
// alone.
PxSpritePtr PxUITypedButtonBase::fetchAndShowCorrectLabel() {
    if (!has_toggle) return _spriteLabel;
    if (toggled && toggle_label) {
        if (_spriteLabel) _spriteLabel->visible = false;
        toggle_label->visible = true;
        return toggle_label;
    }
    if (toggle_label) toggle_label->visible = false;
    if (_spriteLabel) _spriteLabel->visible = true;
    return _spriteLabel;
}

// The four queries read the hover input's value: 2 is just over, 1 is still over, 0 is out and -1
// is just out. Both 1 and 2 count as over. Without an input the pointer is reported as out.
bool PxUITypedButtonBase::get_justMousedOver() const { return inputOver && inputOver->current == 2; }
bool PxUITypedButtonBase::get_mouseIsOver() const { return inputOver && (inputOver->current == 1 || inputOver->current == 2); }
bool PxUITypedButtonBase::get_mouseIsOut() const { return !inputOver || inputOver->current == 0 || inputOver->current == -1; }
bool PxUITypedButtonBase::get_justMousedOut() const { return inputOver && inputOver->current == -1; }

// ---- placement ----

void PxUITypedButtonBase::placeLabel(PxSprite& shown) {
    // Status is clamped to 0..2 because it indexes the per-state offsets; a status of -1 uses the
    // offset of the normal state.
    const size_t s = static_cast<size_t>(std::clamp(status, 0, 2));
    const PxPoint* o = s < labelOffsets.size() ? labelOffsets[s].get() : nullptr;
    double lx = _centerLabelOffset->x + x + (o ? o->x : 0);
    double ly = _centerLabelOffset->y + y + (o ? o->y : 0);
    if (round_labels) {
        // Rounds to whole pixels: 12.4 becomes 12 and 12.5 becomes 13.
        lx = std::trunc(lx + 0.5);
        ly = std::trunc(ly + 0.5);
    }
    shown.set_x(lx);
    shown.set_y(ly);
    shown.scrollFactor = scrollFactor;
}

void PxUITypedButtonBase::update(double elapsed) {
    PxTypedButtonBase::update(elapsed);
    if (_uiDestroyed) return;
    if (inputOver) {
        const bool overDown = inputOver->current == 1 || inputOver->current == 2;
        // Ends the hover when the button has fallen back to normal with the hover input still
        // held. The exception is the step in which the press input has just been released, so a
        // click does not by itself end the hover.
        if (status == NORMAL && overDown && !(input && input->current == -1)) inputOver->release();
        inputOver->update();
    }
    if (_spriteLabel)
        if (const PxSpritePtr shown = fetchAndShowCorrectLabel()) placeLabel(*shown);
}

double PxUITypedButtonBase::set_x(double value) {
    PxTypedButtonBase::set_x(value);
    // The position can be set before initButton has made the offset point or after destroy has
    // dropped it, hence the test on both pointers.
    if (_spriteLabel && _centerLabelOffset) {
        placeLabel(*_spriteLabel);
        // The second label copies the main label's place, so toggling does not make the text jump.
        if (has_toggle && toggle_label) toggle_label->set_x(_spriteLabel->x);
    }
    return value;
}

double PxUITypedButtonBase::set_y(double value) {
    PxTypedButtonBase::set_y(value);
    if (_spriteLabel && _centerLabelOffset) {
        placeLabel(*_spriteLabel);
        if (has_toggle && toggle_label) toggle_label->set_y(_spriteLabel->y);
    }
    return value;
}

void PxUITypedButtonBase::draw() {
    PxTypedButtonBase::draw();
    if (has_toggle && toggled && toggle_label && toggle_label->visible) {
        // The second label is drawn here by the button itself, so it has to be given the button's
        // cameras first.
        toggle_label->set_cameras(get_cameras());
        toggle_label->draw();
    }
}

bool PxUITypedButtonBase::set_visible(bool value) {
    // Tested against the old value, before the base class changes it. Hiding a hovered button ends
    // the hover, so it does not go on reporting the pointer as over.
    if (visible && !value && inputOver) inputOver->release();
    return PxTypedButtonBase::set_visible(value);
}

void PxUITypedButtonBase::autoCenterLabel() {
    if (!_spriteLabel || !_centerLabelOffset) return;
    const auto text = std::dynamic_pointer_cast<PxUIText>(_spriteLabel);
    // A text label is centred by its field width, other labels by their sprite width. A button 80
    // wide with a label 50 wide gets an x offset of 15. The point is only stored here; placeLabel
    // applies it.
    const double lw = text ? text->get_fieldWidth() : _spriteLabel->get_width();
    _centerLabelOffset->set((get_width() - lw) * 0.5, (get_height() - _spriteLabel->get_height()) * 0.5);
}

void PxUITypedButtonBase::setCenterLabelOffset(double cx, double cy) {
    if (_centerLabelOffset) _centerLabelOffset->set(cx, cy);
}

PxPointPtr PxUITypedButtonBase::getCenterLabelOffset() const {
    // Hands out a separate point, so changing it does not move the label. The caller gives it back
    // with put(), as copyStyle does.
    return PxPoint::get(_centerLabelOffset ? _centerLabelOffset->x : 0, _centerLabelOffset ? _centerLabelOffset->y : 0);
}

void PxUITypedButtonBase::setAllLabelOffsets(double ox, double oy) {
    for (auto& o : labelOffsets)
        if (o) o->set(ox, oy);
}

void PxUITypedButtonBase::copyStyle(const PxUITypedButtonBase& other) {
    up_color = other.up_color;
    over_color = other.over_color;
    down_color = other.down_color;
    up_toggle_color = other.up_toggle_color;
    over_toggle_color = other.over_toggle_color;
    down_toggle_color = other.down_toggle_color;
    up_visible = other.up_visible;
    over_visible = other.over_visible;
    down_visible = other.down_visible;
    up_toggle_visible = other.up_toggle_visible;
    over_toggle_visible = other.over_toggle_visible;
    down_toggle_visible = other.down_toggle_visible;
    const PxPointPtr c = other.getCenterLabelOffset();
    setCenterLabelOffset(c->x, c->y);
    c->put();
    // Offsets are copied value by value into this button's own points, up to the shorter list, so
    // the two buttons never share a point.
    for (size_t i = 0; i < other.labelOffsets.size() && i < labelOffsets.size(); ++i)
        if (other.labelOffsets[i] && labelOffsets[i]) labelOffsets[i]->set(other.labelOffsets[i]->x, other.labelOffsets[i]->y);
    for (size_t i = 0; i < other.labelAlphas.size() && i < labelAlphas.size(); ++i) labelAlphas[i] = other.labelAlphas[i];
}

void PxUITypedButtonBase::copyGraphic(const PxUITypedButtonBase& other) {
    // These settings must be in place before the resize below, because doResize passes them on to
    // loadGraphicSlice9 when it rebuilds the skin.
    _src_w = other._src_w;
    _src_h = other._src_h;
    _frame_indeces = other._frame_indeces;
    tile = other.tile;
    resize_ratio = other.resize_ratio;
    // The label is placed from this point every frame: it takes the other's values, never goes.
    if (_centerLabelOffset)
        _centerLabelOffset->set(other._centerLabelOffset ? other._centerLabelOffset->x : 0,
                                other._centerLabelOffset ? other._centerLabelOffset->y : 0);
    _no_graphic = other._no_graphic;
    if (other._slice9_arrays) _slice9_arrays = other._slice9_arrays;
    if (other._slice9_assets) _slice9_assets = other._slice9_assets;
    if (_slice9_arrays && _slice9_assets) {
        resize(other.get_width(), other.get_height());
    } else if (other.graphic) {
        loadGraphic(PxGraphicAsset(other.graphic), true, static_cast<int32_t>(other.get_width()),
                    static_cast<int32_t>(other.get_height()));
    }
}

// ---- resizing ----

void PxUITypedButtonBase::doResize(double W, double H, bool redraw) {
    // The old size is taken before anything is redrawn: it gives the label's margins here and the
    // shift around resize_point at the end.
    const double oldW = get_width(), oldH = get_height();
    double dx = 0, dy = 0;
    if (_spriteLabel) {
        dx = oldW - _spriteLabel->get_width();
        dy = oldH - _spriteLabel->get_height();
    }
    if (W <= 0) W = 80;
    if (H <= 0) H = 20;
    if (redraw) {
        // Three cases: a skin with known images is rebuilt from them, a button without a picture
        // gets a transparent sheet with one row per state, and anything else gets the default
        // skin.
        if (_slice9_assets) {
            loadGraphicSlice9(_slice9_assets, static_cast<int32_t>(W), static_cast<int32_t>(H), _slice9_arrays, tile,
                              resize_ratio, has_toggle, _src_w, _src_h, _frame_indeces);
        } else if (_no_graphic) {
            const int32_t frames = has_toggle ? 6 : 3;
            const auto w = static_cast<int32_t>(W), h = static_cast<int32_t>(H);
            if (w > 0 && h > 0) {
                auto blank = std::make_shared<platform::BitmapData>(w, h * frames, true, 0);
                loadGraphic(PxGraphicAsset(blank), true, w, h);
            }
        } else {
            loadGraphicSlice9(std::nullopt, static_cast<int32_t>(W), static_cast<int32_t>(H), std::nullopt, tile);
        }
    }
    if (_spriteLabel && autoResizeLabel)
        if (auto* r = dynamic_cast<IResizable*>(_spriteLabel.get())) r->resize(W - dx, H - dy);
    // Has to follow the label's own resize, since centring uses the label's new size.
    autoCenterLabel();
    if (resize_point) {
        // Keeps the chosen point of the button in place. Growing from 80 to 120 with resize_point
        // x at 0.5 moves the button 20 to the left, so its centre stays put. The actual width is
        // used because the loader may settle on another size than the one asked for.
        set_x(x - (get_width() - oldW) * resize_point->x);
        set_y(y - (get_height() - oldH) * resize_point->y);
    }
}

// ---- skins ----

PxUITypedButtonBase::BitmapPtr PxUITypedButtonBase::getBmp(const std::string& asset) {
    return PxUIDefaultImages::get(asset);
}

void PxUITypedButtonBase::loadSheet(const BitmapPtr& sheet, const std::string& key, int32_t W, int32_t H) {
    // Without a sheet the current graphic stays as it is.
    if (!sheet || W <= 0 || H <= 0) return;
    // An entry already stored under the key is reused and the new sheet ignored, so the key must
    // name everything that affects the pixels.
    if (!PxG::bitmap().checkCache(key)) PxG::bitmap().add(PxGraphicAsset(sheet), false, key);
    loadGraphic(PxGraphicAsset(key), true, W, H);
}

void PxUITypedButtonBase::loadGraphicSlice9(std::optional<std::vector<std::string>> assets, int32_t W, int32_t H,
                                            SliceList slice9, int32_t tileMode, double resizeRatio, bool isToggle,
                                            int32_t srcW, int32_t srcH, std::optional<std::vector<int32_t>> frameIndices) {
    using namespace pxuibutton_skin;
    // Stores the settings for later resizes, works out the final size and the cache key, then
    // loads the cached sheet or paints one bitmap per state and stacks them. A source size of 0
    // keeps the one set earlier.
    if (srcW != 0) _src_w = srcW;
    if (srcH != 0) _src_h = srcH;
    resize_ratio = resizeRatio;
    tile = tileMode;
    has_toggle = isToggle;
    _slice9_assets = assets;
    _slice9_arrays = slice9;

    std::vector<int32_t> fi;
    if (!frameIndices) {
        fi = has_toggle ? std::vector<int32_t>{0, 1, 2, 3, 4, 5} : std::vector<int32_t>{0, 1, 2};
    } else {
        fi = *frameIndices;
        const size_t want = has_toggle ? 6 : 3;
        while (fi.size() < want) fi.push_back(static_cast<int32_t>(fi.size()) - 1);
        // Indices are held to 0..5. A plain button given {0, 7} is first filled up to {0, 7, 1}
        // and ends as {0, 5, 1}.
        for (auto& v : fi) v = std::clamp(v, 0, 5);
    }
    _frame_indeces = fi;

    if (W == 0) W = 80;
    if (H == 0) H = 20;
    // The ratio is applied before the key is built, so the key carries the size really painted.
    // The point is pooled and is given back once read.
    const PxPointPtr sized = U::applyResize(resize_ratio, resize_ratio_axis, W, H);
    W = static_cast<int32_t>(sized->x);
    H = static_cast<int32_t>(sized->y);
    sized->put();

    std::vector<std::string> images;
    if (!assets) {
        const std::string def = has_toggle ? PxUIAssets::IMG_BUTTON_TOGGLE : PxUIAssets::IMG_BUTTON;
        images = {def};
        // The default image and slices go into the local variables only. _slice9_assets stays
        // unset, which sends a later doResize back to the default skin.
        slice9 = std::vector<std::optional<std::vector<int32_t>>>{std::vector<int32_t>{6, 6, 11, 11}};
        if (const auto b = getBmp(def)) {
            _src_w = b->width();
            _src_h = b->height() / (has_toggle ? 6 : 3);
        }
    } else {
        images = *assets;
    }
    // More than three images make this a toggle button, whatever isToggle said.
    if (images.size() > 3) has_toggle = true;
    const size_t states = has_toggle ? 6 : 3;
    std::vector<BitmapPtr> frames(states);

    std::string key = listText(std::optional<std::vector<std::string>>(images)) + "_slice9=" + listText(slice9) + "_src=" +
                      std::to_string(_src_w) + "x" + std::to_string(_src_h);
    // Frames cut from the image do not depend on the final size, so their key leaves it out and
    // buttons of different sizes can share them. Only the finished sheet's key gets the size and
    // frame order from tail.
    std::string frameKey = key;
    const std::string tail = "_final=" + std::to_string(W) + "x" + std::to_string(H) + "_fi=" + listText(_frame_indeces);
    // Sizes that leave nothing to show make no graphic.
    if (W <= 0 || H <= 0) return;

    if (images.size() == 1) {
        const BitmapPtr img = getBmp(images[0]);
        // The frame size is the one thing that tells a stack from a single picture.
        if (_src_w == 0 || _src_h == 0) {
            RT_TRACE("Ambiguous situation! If you only provide one asset, you MUST provide src_w and src_h. Otherwise I "
                     "can't tell if it's a stacked set of frames or a single frame.");
            return;
        }
        if (!img) {
            RT_TRACE("Button skin image not found: " + images[0]);
            return;
        }
        // An image 54 high with a source height of 18 is a stack; one exactly 18 high is a single
        // frame.
        const bool stacked = img->height() > _src_h;
        key += tail + "_all" + (stacked ? "_multiframe" : "");
        frameKey += std::string("_all") + (stacked ? "_multiframe" : "");
        if (PxG::bitmap().checkCache(key)) {
            loadGraphic(PxGraphicAsset(key), true, W, H);
            return;
        }
        if (stacked) {
            for (size_t i = 0; i < states; ++i)
                frames[i] = grabButtonFrame(img, static_cast<int32_t>(i), has_toggle, _src_w, _src_h, frameKey);
            if (slice9 && !slice9->empty() && (*slice9)[0]) {
                // Every state is painted with the first slice list. The state number in the id
                // keeps frames of the same image apart.
                for (size_t i = 0; i < states; ++i)
                    frames[i] = sliced(frames[i], images[0] + ":" + std::to_string(i), (*slice9)[0], W, H, tile);
                if (frames[0]) {
                    // sliced may have returned the frame unpainted, so the size is read back
                    // before the sheet is cut into frames.
                    W = frames[0]->width();
                    H = frames[0]->height();
                }
            }
        } else {
            frames[0] = img;
        }
    } else {
        key += tail;
        if (PxG::bitmap().checkCache(key)) {
            loadGraphic(PxGraphicAsset(key), true, W, H);
            return;
        }
        // Missing names become empty strings, so each state has a slot to look at below.
        images.resize(std::max(images.size(), states));
        if (images.empty() || images[0].empty()) {
            // An empty first name asks for a button without a picture. This bitmap is already a
            // whole sheet of three rows, which is why it skips the stacking step further down.
            frames[0] = std::make_shared<platform::BitmapData>(W, 3 * H, true, 0);
            _no_graphic = true;
        } else if (slice9 && !slice9->empty() && (*slice9)[0] && !(*slice9)[0]->empty()) {
            slice9->resize(std::max(slice9->size(), images.size()));
            for (size_t i = 0; i < images.size() && i < states; ++i) {
                if (images[i].empty()) continue;
                const BitmapPtr img = getBmp(images[i]);
                // The first image uses the first slice list. A later one is painted only if it has
                // a list of its own, otherwise it goes in at its own size.
                frames[i] = (i == 0 || (*slice9)[i]) ? sliced(img, "", (*slice9)[i == 0 ? 0 : i], W, H, tile) : img;
            }
        } else {
            for (size_t i = 0; i < images.size() && i < states; ++i) frames[i] = getBmp(images[i]);
        }
        if (frames[0] && !_no_graphic) {
            // The first image decides the frame size, as it does in assembleButtonFrames.
            W = frames[0]->width();
            H = frames[0]->height();
        }
    }

    // Maps a sheet row to a bitmap through the frame indices. A row beyond the index list takes
    // frame 0, while an index beyond the frames gives no bitmap, and the assembly then makes a
    // shorter sheet.
    const auto pick = [&](size_t slot) -> BitmapPtr {
        const size_t at = slot < fi.size() ? static_cast<size_t>(fi[slot]) : 0;
        return at < frames.size() ? frames[at] : nullptr;
    };
    BitmapPtr sheet;
    if (_no_graphic && images.size() > 1 && images[0].empty()) {
        sheet = frames[0];
    } else if (!has_toggle) {
        sheet = assembleButtonFrames(pick(0), pick(1), pick(2));
    } else {
        sheet = combineToggleBitmaps(assembleButtonFrames(pick(0), pick(1), pick(2)),
                                     assembleButtonFrames(pick(3), pick(4), pick(5)));
    }
    loadSheet(sheet, key, W, H);
}

void PxUITypedButtonBase::loadGraphicsUpOverDown(const std::string& asset, bool forToggle,
                                                 const std::optional<std::string>& key) {
    loadGraphicsUpOverDown(getBmp(asset), forToggle, key);
}

void PxUITypedButtonBase::loadGraphicsUpOverDown(const BitmapPtr& image, bool forToggle,
                                                 const std::optional<std::string>& key) {
    // A later resize redraws with the default skin.
    _slice9_assets.reset();
    _slice9_arrays.reset();
    resize_ratio = -1;
    // The flag is only ever switched on here: a button that can already toggle has its image cut
    // into six rows even when forToggle is false.
    if (forToggle) has_toggle = true;
    if (!image) return;
    // Zero sizes let grabButtonFrame divide the image evenly, so a plain 20 by 60 image gives
    // three 20 by 20 frames.
    const BitmapPtr up = grabButtonFrame(image, 0, has_toggle, 0, 0, key);
    if (!up) return;
    const BitmapPtr over = grabButtonFrame(image, 1, has_toggle, 0, 0, key);
    const BitmapPtr down = grabButtonFrame(image, 2, has_toggle, 0, 0, key);
    // An empty key counts as no key for the finished sheet.
    const std::optional<std::string> sheetKey = key && !key->empty() ? key : std::nullopt;
    if (!has_toggle) {
        if (sheetKey && PxG::bitmap().checkCache(*sheetKey)) {
            loadGraphic(PxGraphicAsset(*sheetKey), true, up->width(), up->height());
            return;
        }
        loadGraphic(PxGraphicAsset(assembleButtonFrames(up, over, down)), true, up->width(), up->height(), false,
                    sheetKey);
        return;
    }
    const BitmapPtr normal = assembleButtonFrames(up, over, down);
    const BitmapPtr t3 = grabButtonFrame(image, 3, true, 0, 0, key);
    const BitmapPtr toggled =
        assembleButtonFrames(t3, grabButtonFrame(image, 4, true, 0, 0, key), grabButtonFrame(image, 5, true, 0, 0, key));
    const BitmapPtr sheet = combineToggleBitmaps(normal, toggled);
    if (!sheet || !t3) return;
    loadGraphic(PxGraphicAsset(sheet), true, t3->width(), t3->height(), false, sheetKey);
}

void PxUITypedButtonBase::loadGraphicsMultiple(std::vector<std::optional<std::string>> assets,
                                               std::optional<std::string> key) {
    _slice9_assets.reset();
    _slice9_arrays.reset();
    resize_ratio = -1;
    if (!key) key = "";
    if (assets.size() > 6) return;
    const bool toggle = assets.size() > 3;
    assets.resize(toggle ? 6 : 3);
    if (toggle) {
        // Gaps take the picture of the slot before, so the order matters: {a, b, c, d} gets d for
        // both remaining toggled states. For a plain button {a} becomes {a, a, a}.
        if (!assets[4]) assets[4] = assets[3];
        if (!assets[5]) assets[5] = assets[4];
    } else {
        if (!assets[1]) assets[1] = assets[0];
        if (!assets[2]) assets[2] = assets[1];
    }
    // Built after the gaps are filled, so {a} and {a, a, a} share the key "a,a,a" and the same
    // cached sheet.
    if (key->empty())
        for (size_t i = 0; i < assets.size(); ++i) *key += (i ? "," : "") + assets[i].value_or("null");
    const auto bmp = [&](size_t i) { return assets[i] ? getBmp(*assets[i]) : nullptr; };
    if (!toggle) {
        if (PxG::bitmap().checkCache(*key)) loadGraphicsUpOverDown(*key, false, key);
        else loadGraphicsUpOverDown(assembleButtonFrames(bmp(0), bmp(1), bmp(2)), false, key);
        return;
    }
    if (PxG::bitmap().checkCache(*key)) {
        loadGraphicsUpOverDown(*key, true, key);
        return;
    }
    const BitmapPtr normal = assembleButtonFrames(bmp(0), bmp(1), bmp(2));
    const BitmapPtr toggled = assembleButtonFrames(bmp(3), bmp(4), bmp(5));
    // The joined sheet is cut by even division again, so the rows must all have the same height.
    loadGraphicsUpOverDown(combineToggleBitmaps(normal, toggled), true, key);
}

PxUITypedButtonBase::BitmapPtr PxUITypedButtonBase::grabButtonFrame(const BitmapPtr& image, int32_t state, bool toggle,
                                                                    int32_t W, int32_t H,
                                                                    const std::optional<std::string>& key) {
    if (!image) return nullptr;
    // Without a height the image is taken as a full stack of 3 or 6 equal rows.
    if (H == 0) H = image->height() / (toggle ? 6 : 3);
    if (W == 0) W = image->width();
    if (W <= 0 || H <= 0) return nullptr;
    int32_t y = H * state;
    // A sheet of four rows has a single toggled picture, so the last two states borrow rows. With
    // H 20 and an image 80 high, state 4 would start at 80 and uses row 3 at 60, and state 5 uses
    // the pressed row at 40.
    if (y >= image->height() && image->height() / H == 4) {
        if (state == 4) y = 3 * H;
        else if (state == 5) y = 2 * H;
    }
    std::string frameKey;
    if (key) {
        // The rectangle is part of the key, so different rows of one image do not collide.
        frameKey = *key + "{x:0y:" + std::to_string(y) + "w:" + std::to_string(W) + "h:" + std::to_string(H) + "}";
        if (const auto g = PxG::bitmap().get(frameKey)) return g->bitmap;
    }
    auto out = std::make_shared<platform::BitmapData>(W, H, true, 0);
    out->copyPixels(*image, platform::Rectangle(0, y, W, H), platform::Point(0, 0));
    if (key) {
        PxG::bitmap().add(PxGraphicAsset(out), false, frameKey);
        // Noted only by the button that added the entry; a frame found in the cache above is not
        // put on this button's list.
        addToCleanup(frameKey);
    }
    return out;
}

// Stacks the states downwards in rows of the flat image's height, so all three should share its
// size. A missing highlight also leaves out the pressed image, giving one row, because rows may
// not have gaps.
PxUITypedButtonBase::BitmapPtr PxUITypedButtonBase::assembleButtonFrames(const BitmapPtr& flat, const BitmapPtr& hilight,
                                                                         const BitmapPtr& pressed) {
    if (!flat || flat->width() <= 0 || flat->height() <= 0) return nullptr;
    const int32_t h = flat->height();
    const int32_t count = !hilight ? 1 : (!pressed ? 2 : 3);
    auto out = std::make_shared<platform::BitmapData>(flat->width(), h * count, true, 0);
    out->copyPixels(*flat, platform::Rectangle(0, 0, flat->width(), h), platform::Point(0, 0));
    if (hilight) out->copyPixels(*hilight, platform::Rectangle(0, 0, hilight->width(), hilight->height()), platform::Point(0, h));
    if (hilight && pressed)
        out->copyPixels(*pressed, platform::Rectangle(0, 0, pressed->width(), pressed->height()), platform::Point(0, 2 * h));
    return out;
}

// Puts the toggled rows under the normal ones. The toggled animations start at row 3, so the
// normal part needs three rows for them to line up. With one side missing the other is returned
// itself, not a copy.
PxUITypedButtonBase::BitmapPtr PxUITypedButtonBase::combineToggleBitmaps(const BitmapPtr& normal, const BitmapPtr& toggled) {
    if (!normal) return toggled;
    if (!toggled) return normal;
    auto out = std::make_shared<platform::BitmapData>(normal->width(), normal->height() + toggled->height(), true, 0);
    out->copyPixels(*normal, platform::Rectangle(0, 0, normal->width(), normal->height()), platform::Point(0, 0));
    out->copyPixels(*toggled, platform::Rectangle(0, 0, toggled->width(), toggled->height()),
                    platform::Point(0, normal->height()));
    return out;
}

void PxUITypedButtonBase::addToCleanup(const std::string& key) {
    if (std::find(_assetsToCleanup.begin(), _assetsToCleanup.end(), key) == _assetsToCleanup.end())
        _assetsToCleanup.push_back(key);
}

void PxUITypedButtonBase::cleanup() {
    // The list holds single frames from grabButtonFrame; finished sheets are not added to it by
    // the loaders and stay cached for other buttons.
    for (const auto& key : _assetsToCleanup) PxG::bitmap().removeByKey(key);
    // An empty list, not none, so later loads can add to it.
    _assetsToCleanup.clear();
}

void PxUITypedButtonBase::destroy() {
    if (_uiDestroyed) return;
    // Set before anything is released, so a handler reached during the base class's destroy stops
    // before using the label or sending an event. It also makes a second call harmless to the
    // pooled points, which must be given back once.
    _uiDestroyed = true;
    if (resize_point) resize_point->put();
    resize_point = nullptr;
    if (_centerLabelOffset) _centerLabelOffset->put();
    _centerLabelOffset = nullptr;
    toggle_label = nullptr;
    inputOver = nullptr;
    PxTypedButtonBase::destroy();
}

void PxUITypedButtonBase::describe(rt::ClassBuilder<PxUITypedButtonBase>& c) {
    c.name("engine.addons.ui.PxUITypedButton").parent<PxTypedButtonBase>();
    c.field("name", &PxUITypedButtonBase::name);
    c.field("has_toggle", &PxUITypedButtonBase::has_toggle);
    // Registered as a property so that a write through reflection goes through set_toggled and
    // updates the animation; a plain field would change the flag alone.
    c.property("toggled", &PxUITypedButtonBase::toggled, &PxUITypedButtonBase::set_toggled);
    c.field("broadcastToPxUI", &PxUITypedButtonBase::broadcastToPxUI);
    c.property("skipButtonUpdate", &PxUITypedButtonBase::skipButtonUpdate, &PxUITypedButtonBase::set_skipButtonUpdate);
    c.field("round_labels", &PxUITypedButtonBase::round_labels);
    c.method("resize", &PxUITypedButtonBase::resize);
    c.method("autoCenterLabel", &PxUITypedButtonBase::autoCenterLabel);
    c.method("forceStateHandler", &PxUITypedButtonBase::forceStateHandler);
}
