/*
 * Lets keys and gamepads drive a pointing finger over a screen's widgets and turns their presses
 * into mouse events. Widgets are held in sorted lists; listIndex and location name the current
 * one, and _updateCursor turns that pair into position, flipping and visibility. Each frame,
 * update first follows a moved mouse, then reads the bindings: directions go to _doInput, which
 * picks the next widget, and clicks go through press, move and release. Code that writes location
 * directly has to call _updateCursor afterwards.
 */
#include "engine/addons/ui/PxUICursor.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIMouse.h"
#include "engine/addons/ui/interfaces/ICheckBox.h"
#include "engine/addons/ui/interfaces/ICursorPointable.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace pxui_cursor {

constexpr const char* kFingerSmall = "engine/engine-ui/img/finger_small.png";
constexpr const char* kFingerBig = "engine/engine-ui/img/finger_big.png";

// The finger, when no image of that name was shipped: a solid wedge pointing right.
std::string finger(const char* key, int side) {
    BitmapFrontEnd& cache = PxG::bitmap();
    // An image already stored under the key wins. A generated one is added under that same key, so
    // it is built once and then found here.
    if (cache.get(key)) return key;
    auto bmp = platform::BitmapData::create(side, side, true, 0);
    // Each row loses two pixels per step away from the middle. With side 12, row 6 has 12 pixels,
    // rows 1 and 11 have 2, and row 0 has none.
    const int mid = side / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side - std::abs(y - mid) * 2 && x < side; ++x) bmp->setPixel32(x, y, 0xFFFFFFFF);
    cache.add(PxGraphicAsset(bmp), false, std::string(key));
    return key;
}

// A null widget counts as invisible, so callers need no separate test.
bool isVisible(const PxSprite* w) { return w && w->visible; }

// Zero counts as positive, so the callers leave out a zero distance before comparing signs.
int32_t sgn(double v) { return v < 0 ? -1 : 1; }

// Visible widgets come first, then order is by y, then by x. The y values are compared exactly, so
// 10 and 10.5 are different rows.
int32_t sortXYVisible(const PxSpritePtr& a, const PxSpritePtr& b) {
    const bool va = isVisible(a.get()), vb = isVisible(b.get());
    if (va && !vb) return -1;
    if (!va && vb) return 1;
    if (!a || !b) return 0;
    if (a->y != b->y) return a->y < b->y ? -1 : 1;
    if (a->x != b->x) return a->x < b->x ? -1 : 1;
    return 0;
}

// The same rule for visibility, but creation ids take the place of position.
int32_t sortIDVisible(const PxSpritePtr& a, const PxSpritePtr& b) {
    const bool va = isVisible(a.get()), vb = isVisible(b.get());
    if (va && !vb) return -1;
    if (!va && vb) return 1;
    if (!a || !b) return 0;
    return a->ID < b->ID ? -1 : (a->ID > b->ID ? 1 : 0);
}

void sortList(std::vector<PxSpritePtr>& list, bool byID = false) {
    // A stable sort, so widgets that compare equal keep the order they had.
    std::stable_sort(list.begin(), list.end(), [byID](const PxSpritePtr& a, const PxSpritePtr& b) {
        return (byID ? sortIDVisible(a, b) : sortXYVisible(a, b)) < 0;
    });
}

// Infinity and NaN give 0. addWidgetList depends on this: an empty list leaves its bounds
// infinite.
int32_t toI(double v) { return std::isfinite(v) ? static_cast<int32_t>(std::trunc(v)) : 0; }

// Puts the engine mouse on a point of the game's display object. The pointer turns those pixels
// into the game's own by the game's scale itself; dividing here as well put it at a quarter of
// the way on a scaled window.
void putMouse(PxMouse& mouse, double px, double py) { mouse.setGlobalScreenPositionUnsafe(toI(px), toI(py)); }

}  // namespace pxui_cursor

using namespace pxui_cursor;

// Without an asset the finger depends on the game height: below 400 it is the small one of 12
// pixels, otherwise the big one of 20.
PxUICursor::PxUICursor(rt::Function cb, int32_t method, int32_t defaultKeys, const PxGraphicAsset& asset)
    : PxUISprite(0, 0, asset.isNull() ? PxGraphicAsset(PxG::height < 400 ? finger(kFingerSmall, 12)
                                                                          : finger(kFingerBig, 20))
                                      : asset),
      inputMethod(method) {
    // One empty list exists from the start, so the current-list accessor has something to refer to
    // before any widget is added.
    _lists.push_back(WidgetList{});
    _widgetsAt = 0;
    // The usual place is at the widget's left side, vertically centred; _flipAnchor derives the
    // others from it when the edge of the screen is in the way.
    anchor = std::make_shared<Anchor>(-2, 0, "left", "center", "right", "center");
    setDefaultKeys(defaultKeys);
    callback = std::move(cb);
    // Fixed to the screen at first; _updateCursor takes over the scroll factor of the selected
    // widget.
    scrollFactor->set(0, 0);
    if (PxG::mouse) {
        // The cursor needs a mouse whose own position updates it can suspend. A plain engine mouse
        // is therefore replaced for the whole game by one on the same container and stage.
        if (auto ui = std::dynamic_pointer_cast<PxUIMouse>(PxG::mouse)) {
            _newMouse = ui;
        } else {
            _newMouse = std::make_shared<PxUIMouse>(PxG::mouse->cursorContainer, PxG::mouse->listenedStage());
            PxG::set_mouse(_newMouse);
        }
    }
}

// ---- widget lists ----

void PxUICursor::addTo(std::vector<PxSpritePtr>& list, const PxSpritePtr& widget, int32_t depth) {
    // The depth limit ends the descent for very deep groups, or for a group that contains itself.
    if (!widget || depth > 32) return;
    // Tested before the group case on purpose: a check box is both, and has to be one stop for the
    // cursor rather than have its inner button added as well.
    if (dynamic_cast<ICursorPointable*>(widget.get())) {
        list.push_back(widget);
    } else if (auto* group = dynamic_cast<PxUIGroup*>(widget.get())) {
        group->forEach([&](const PxSpritePtr& m) {
            // Inside a group just the toolkit's own widgets are followed; plain sprites used as
            // decoration are passed over.
            if (dynamic_cast<IPxUIWidget*>(m.get())) addTo(list, m, depth + 1);
        });
    }
}

void PxUICursor::addWidget(const PxSpritePtr& widget) {
    addTo(cur(), widget, 0);
    sortList(cur());
}

void PxUICursor::addWidgetList(const std::vector<PxSpritePtr>& list) {
    // A list equal to a stored one, element by element and in the same order, is not added again.
    for (const WidgetList& r : _lists)
        if (r.widgets == list) return;
    // Inverted infinities let the first widget set all four bounds. Widgets at 10, 20 (30 by 10)
    // and 50, 20 (20 by 10) give x 10, y 20, width 60, height 10.
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    for (const PxSpritePtr& w : list) {
        if (!w) continue;
        left = std::min(left, w->x);
        top = std::min(top, w->y);
        right = std::max(right, w->x + w->get_width());
        bottom = std::max(bottom, w->y + w->get_height());
    }
    WidgetList record{toI(left), toI(top), toI(right - left), toI(bottom - top), {}};
    size_t target;
    // The empty list from the constructor is replaced, not kept, so that navigation does not pass
    // through a list without widgets.
    if (_lists.size() == 1 && _lists[0].widgets.empty()) {
        _lists[0] = std::move(record);
        target = 0;
    } else {
        _lists.push_back(std::move(record));
        target = _lists.size() - 1;
    }
    for (const PxSpritePtr& w : list) addTo(_lists[target].widgets, w, 0);
    sortList(_lists[target].widgets);
    // Which record is current follows the record, not its place.
    const WidgetList* current = _widgetsAt < _lists.size() ? &_lists[_widgetsAt] : nullptr;
    // Positions are sorted instead of the records, so the current record can be recognised by its
    // old place. If record 0 at y 50 is current and record 1 is at y 10, the order becomes 1, 0
    // and the current place becomes 1.
    std::vector<size_t> order(_lists.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const WidgetList &ra = _lists[a], &rb = _lists[b];
        return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
    });
    std::vector<WidgetList> sorted;
    size_t newAt = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (current && order[i] == _widgetsAt) newAt = i;
        sorted.push_back(std::move(_lists[order[i]]));
    }
    _lists = std::move(sorted);
    _widgetsAt = newAt;
    for (WidgetList& r : _lists) sortList(r.widgets);
}

void PxUICursor::addWidgetsFromUI(const std::shared_ptr<PxUI>& ui) {
    if (!ui) return;
    // A screen that defines its own cursor lists has each one added as a separate list, and the
    // cursor starts at the first.
    if (ui->hasCursorLists) {
        for (const auto& list : ui->cursorLists) addWidgetList(list);
        // Set before set_location, which clamps against the size of the current list.
        _widgetsAt = 0;
        set_location(0);
        set_listIndex(0);
        set_location(0);
        _updateCursor();
        _updateCursor();
        return;
    }
    ui->forEach([&](const PxSpritePtr& m) {
        // Without lists, everything goes into the current list: pointable widgets directly, groups
        // by way of their members.
        if (dynamic_cast<ICursorPointable*>(m.get()) || dynamic_cast<PxUIGroup*>(m.get())) addWidget(m);
    });
}

bool PxUICursor::removeWidget(const PxSpritePtr& widget) {
    auto& list = cur();
    auto it = std::find(list.begin(), list.end(), widget);
    if (it == list.end()) return false;
    // Removes a single occurrence; the same widget may be in the list more than once, since adding
    // does not check for that.
    list.erase(it);
    sortList(list);
    return true;
}

void PxUICursor::clearWidgets() { cur().clear(); }

void PxUICursor::sortWidgets(bool byID) { sortList(cur(), byID); }

PxSpritePtr PxUICursor::getCurrentWidget() const {
    const auto& list = cur();
    // -1 stands for "nothing selected" and gives null, as does an index past the end.
    if (location < 0 || location >= int32_t(list.size())) return nullptr;
    return list[size_t(location)];
}

// ---- position ----

int32_t PxUICursor::set_location(int32_t value) {
    const int32_t n = int32_t(cur().size());
    // Values past the end stop at the last widget: with three widgets, 5 becomes 2. An empty list
    // gives -1. Negative values are kept, and they hide the cursor.
    location = value < n ? value : n - 1;
    _updateCursor();
    return location;
}

int32_t PxUICursor::set_listIndex(int32_t value) {
    const int32_t L = int32_t(_lists.size());
    // Clamped at both ends: with three lists, 7 gives 2 and -1 gives 0. The location is reset as
    // well, so callers who want another widget set it after this call.
    listIndex = value >= L ? L - 1 : (value < 0 ? 0 : value);
    location = cur().empty() ? -1 : 0;
    _updateCursor();
    _updateCursor();
    return listIndex;
}

void PxUICursor::_updateCursor() {
    if (_lists.empty()) {
        set_visible(false);
        return;
    }
    // The current list follows listIndex here, clamped so that it stays a valid position.
    _widgetsAt = size_t(std::clamp(listIndex, 0, int32_t(_lists.size()) - 1));
    if (location < 0) {
        set_visible(false);
        return;
    }
    set_active(true);
    set_visible(true);
    PxSpritePtr w = getCurrentWidget();
    if (!w) return;
    // With the same scroll factor as the widget, the cursor stays beside it while the camera
    // scrolls.
    scrollFactor->set(w->scrollFactor->x, w->scrollFactor->y);
    PxObject* target = w.get();
    // A check box is pointed at by its box, not by the whole group with its label.
    if (auto* box = dynamic_cast<ICheckBox*>(w.get()))
        if (PxSpritePtr b = box->get_box()) target = b.get();
    anchor->anchorThing(*this, *target);
    bool fx = false, fy = false;
    // A widget close to the left edge leaves no room for the finger, so the anchor is mirrored to
    // the opposite side. The top edge is handled likewise.
    if (x < 0) {
        _flipAnchor("left", *target);
        fx = true;
    } else if (x > PxG::width + get_width()) {
        _flipAnchor("right", *target);
        fx = true;
    }
    if (y < 0) {
        _flipAnchor("top", *target);
        fy = true;
    } else if (y > PxG::height + get_height()) {
        _flipAnchor("bottom", *target);
        fy = true;
    }
    // Assigned on every update, so the picture turns back once the cursor returns to its normal
    // side.
    flipX = fx;
    flipY = fy;
}

// Flips only when the anchor really uses the side that ran off the screen; otherwise nothing
// moves. Each side keeps its flipped anchor for reuse, and the main anchor is not changed, so the
// next update starts from the normal side again.
void PxUICursor::_flipAnchor(const std::string& side, PxObject& target) {
    AnchorPtr* kept = nullptr;
    bool h = false;
    if (side == "left" && anchor->x->side == "left") kept = &_leftAnchor, h = true;
    else if (side == "right" && anchor->x->side == "right") kept = &_rightAnchor, h = true;
    else if (side == "top" && anchor->y->side == "top") kept = &_topAnchor;
    else if (side == "bottom" && anchor->y->side == "bottom") kept = &_bottomAnchor;
    if (!kept) return;
    *kept = anchor->getFlipped(h, !h, *kept);
    (*kept)->anchorThing(*this, target);
}

// Looks through the lists in order and takes the first match. If the widget is in none of them,
// the cursor stays where it is and the result is false.
bool PxUICursor::jumpTo(const PxSpritePtr& widget) {
    for (size_t r = 0; r < _lists.size(); ++r) {
        auto& list = _lists[r].widgets;
        auto it = std::find(list.begin(), list.end(), widget);
        if (it == list.end()) continue;
        const int32_t i = int32_t(it - list.begin());
        set_listIndex(int32_t(r));
        // Has to follow set_listIndex, which resets the location.
        location = std::min(i, int32_t(cur().size()) - 1);
        _updateCursor();
        return true;
    }
    return false;
}

// Of the visible widgets that contain the point, edges included, the one with the nearest centre
// wins. At 12, 12 a widget of 20 by 20 placed at 5, 5 has a squared distance of 18 and beats one
// of 100 by 100 at 0, 0 with 2888, so a small widget on top of a large one can be reached.
bool PxUICursor::jumpToXY(double px, double py) {
    int32_t bestList = -1, bestIndex = -1;
    double best = std::numeric_limits<double>::infinity();
    for (size_t r = 0; r < _lists.size(); ++r) {
        const auto& list = _lists[r].widgets;
        for (size_t i = 0; i < list.size(); ++i) {
            const PxSprite* w = list[i].get();
            if (!isVisible(w)) continue;
            const double ww = w->get_width(), wh = w->get_height();
            if (px < w->x || px > w->x + ww || py < w->y || py > w->y + wh) continue;
            const double dx = w->x + ww / 2 - px, dy = w->y + wh / 2 - py, d = dx * dx + dy * dy;
            // Strictly less, so between equal distances the widget found first is kept.
            if (d < best) {
                best = d;
                bestList = int32_t(r);
                bestIndex = int32_t(i);
            }
        }
    }
    if (bestList < 0) return false;
    set_listIndex(bestList);
    set_location(bestIndex);
    return true;
}

int32_t PxUICursor::findVisibleLocation(int32_t start, bool forward, bool wrapAround) {
    // Goes through the clamping, so a start past the end begins at the last widget; an empty list
    // gives -1 and ends the search at once.
    set_location(start);
    if (location == -1) return location;
    // Allows one trip round the end. Without it, a list of hidden widgets would be walked again
    // and again until the guard ran out.
    bool looped = false;
    // Each step either stops or moves; a full pass over the list ends it either way.
    for (size_t guard = 0; guard <= 2 * cur().size() + 2; ++guard) {
        const int32_t n = int32_t(cur().size());
        PxSpritePtr w = getCurrentWidget();
        if (w && w->visible) return location;
        if (forward) {
            if (location >= n - 1) {
                if (!wrapAround || looped) {
                    // No visible widget was found this way; -1 also makes _updateCursor hide the
                    // cursor.
                    location = -1;
                    _updateCursor();
                    return location;
                }
                location = n > 0 ? 0 : -1;
                looped = true;
                _updateCursor();
            } else {
                location = std::min(location + 1, n - 1);
                _updateCursor();
            }
        } else {
            if (location <= 0) {
                if (!wrapAround || looped) {
                    location = -1;
                    _updateCursor();
                    return location;
                }
                location = n - 1;
                looped = true;
                _updateCursor();
            } else {
                location = std::min(location, n) - 1;
                _updateCursor();
            }
        }
    }
    location = -1;
    _updateCursor();
    return location;
}

// Carries a step over the end to the other side: with three entries, 2 + 1 gives 0 and 0 - 1 gives
// 2. A step that stays in range returns the index unchanged, but _doInput calls this only for
// steps that leave it.
int32_t PxUICursor::_wrapX(int32_t dx, int32_t index, int32_t count) {
    const int32_t next = index + dx;
    if (next < 0) return next + count;
    if (next >= count) return next - count;
    return index;
}

namespace pxui_cursor {
// Reduces widgets and whole lists to points, so that the two vertical searches below work for
// both.
struct Item {
    int32_t x, y;
};
std::vector<Item> items(const std::vector<PxSpritePtr>* widgets, const std::vector<PxUICursor::WidgetList>* lists) {
    std::vector<Item> out;
    if (widgets)
        for (const PxSpritePtr& w : *widgets) out.push_back(w ? Item{toI(w->x), toI(w->y)} : Item{0, 0});
    else if (lists)
        for (const auto& r : *lists) out.push_back(Item{r.x, r.y});
    return out;
}
}  // namespace pxui_cursor

// Finds the nearest row in the given direction and, within it, the smallest sideways distance.
// From 0, 0 going down with entries at 50, 20 and 10, 20 and 0, 40 it picks 10, 20. Returns -1
// when nothing lies that way or the index is out of range.
int32_t PxUICursor::_findNextY(int32_t direction, int32_t index, const std::vector<PxSpritePtr>* widgets,
                               const std::vector<WidgetList>* lists) const {
    const std::vector<Item> all = items(widgets, lists);
    if (index < 0 || index >= int32_t(all.size())) return -1;
    const Item c = all[size_t(index)];
    int32_t best = -1;
    int64_t bdy = 0, bdx = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (int32_t(i) == index) continue;
        // Widened to 64 bits so that subtracting distant coordinates cannot overflow.
        const int64_t dy = int64_t(all[i].y) - c.y;
        // Entries at the same height are passed over; left and right reach those.
        if (dy == 0 || sgn(double(dy)) != sgn(direction)) continue;
        const int64_t ady = std::llabs(dy), adx = std::llabs(int64_t(c.x) - all[i].x);
        if (best < 0 || ady < bdy || (ady == bdy && adx < bdx)) {
            best = int32_t(i);
            bdy = ady;
            bdx = adx;
        }
    }
    return best;
}

// The counterpart for running off the end: it looks the opposite way and takes the farthest row.
// With rows at 0, 20 and 40, going down from 40 lands on 0; equal rows are settled by the smaller
// sideways distance. When nothing else qualifies, the index comes back unchanged.
int32_t PxUICursor::_wrapY(int32_t direction, int32_t index, const std::vector<PxSpritePtr>* widgets,
                           const std::vector<WidgetList>* lists) const {
    const std::vector<Item> all = items(widgets, lists);
    if (index < 0 || index >= int32_t(all.size())) return index;
    const Item c = all[size_t(index)];
    int32_t best = -1;
    int64_t bdy = 0, bdx = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (int32_t(i) == index) continue;
        const int64_t dy = int64_t(all[i].y) - c.y;
        if (dy == 0 || sgn(double(dy)) == sgn(direction)) continue;
        const int64_t ady = std::llabs(dy), adx = std::llabs(int64_t(c.x) - all[i].x);
        if (best < 0 || ady > bdy || (ady == bdy && adx < bdx)) {
            best = int32_t(i);
            bdy = ady;
            bdx = adx;
        }
    }
    return best < 0 ? index : best;
}

void PxUICursor::_doInput(int32_t dx, int32_t dy, int32_t recursion) {
    // Swallows a single input and then clears itself.
    if (ignoreNextInput) {
        ignoreNextInput = false;
        return;
    }
    const int32_t n = int32_t(cur().size());
    const int32_t L = int32_t(_lists.size());
    if (dy == 0) {
        // Sideways steps follow the list's order, not geometry. As lists are normally sorted by y
        // and then x, stepping right at the end of a row goes on to the start of the next one.
        const int32_t next = location + dx;
        if (next >= 0 && next < n) {
            location = next;
            _updateCursor();
        } else if (wrap && L == 1) {
            set_location(_wrapX(dx, location, n));
        } else if (wrap && L > 1) {
            // With several lists, running off one leads into its neighbour, and past the last into
            // the first: with three lists, left from 0 gives 2 and right from 2 gives 0.
            const int32_t nl = listIndex + dx;
            if (nl < 0) set_listIndex(listIndex + dx + L);
            else if (nl >= L) set_listIndex(listIndex + dx - L);
            else {
                listIndex = nl;
                // Updated by hand so that cur() on the next line already refers to the new list.
                _widgetsAt = size_t(nl);
                location = cur().empty() ? -1 : 0;
                _updateCursor();
                _updateCursor();
            }
            // Entering a list leftwards lands on its last widget, so the walk continues backwards
            // without a gap.
            if (dx == -1) {
                location = int32_t(cur().size()) - 1;
                _updateCursor();
            }
        }
    } else {
        // Vertical steps go by position, first within the current list.
        const int32_t next = _findNextY(dy, location, &cur(), nullptr);
        if (next != -1) {
            location = std::min(next, n - 1);
            _updateCursor();
        } else if (wrap && L == 1) {
            set_location(_wrapY(dy, location, &cur(), nullptr));
        } else if (wrap && L > 1) {
            // Nothing further in this list, so the same search is run over the lists' own
            // positions, wrapping round when it finds none.
            int32_t nl = _findNextY(dy, listIndex, nullptr, &_lists);
            if (nl == -1) nl = _wrapY(dy, listIndex, nullptr, &_lists);
            set_listIndex(nl);
            // Moving up enters the new list from its end, matching the leftward case.
            if (dy == -1) {
                location = int32_t(cur().size()) - 1;
                _updateCursor();
            }
        } else {
            // Reached only with wrapping off: the listener gets a jump without a widget, a sign
            // that there was nowhere to go.
            send("cursor_jump", nullptr);
            return;
        }
    }
    PxSpritePtr reached = getCurrentWidget();
    // A hidden widget is stepped over by repeating the same move. The recursion count stops this
    // when nothing in the list is visible.
    if (reached && !reached->visible && recursion < int32_t(cur().size())) {
        _doInput(dx, dy, recursion + 1);
        return;
    }
    send("cursor_jump", reached);
}

void PxUICursor::send(const char* code, const PxSpritePtr& widget) {
    // The callback is optional, and a null widget is passed on as a null value.
    if (callback) callback(std::string(code), widget ? rt::Dynamic(widget) : rt::Dynamic());
}

// ---- bindings ----

void PxUICursor::addToKeys(std::vector<PxBaseMultiInputPtr>& list, PxBaseMultiInputPtr binding) {
    // Several key sets bring the same Enter binding with them; equal bindings are dropped so that
    // the list holds one.
    for (const auto& b : list)
        if (binding->equals(b)) return;
    list.push_back(std::move(binding));
}

// Rebuilds all five lists from the flag bits, which can be combined. Whatever was in them is
// destroyed, including bindings added by other code, so custom ones have to be added after this
// call.
void PxUICursor::setDefaultKeys(int32_t code) {
    _defaultCode = code;
    for (auto* list : {&keysUp, &keysDown, &keysLeft, &keysRight, &keysClick}) {
        for (auto& b : *list) b->destroy();
        list->clear();
    }
    if (!_gamepad) _gamepad = getGamepad(true);
    auto key = [](int32_t k, PxBaseMultiInput::Codes combos = std::nullopt,
                  PxBaseMultiInput::Codes forbiddens = std::nullopt) {
        return std::make_shared<PxMultiKey>(k, std::move(combos), std::move(forbiddens));
    };
    constexpr int32_t TAB = 9, ENTER = 13, SHIFT = 16;
    if (code & KEYS_TAB) {
        // Shift is forbidden here because Shift+Tab means left; otherwise that one combination
        // would trigger both directions.
        addToKeys(keysRight, key(TAB, std::nullopt, std::vector<int32_t>{SHIFT}));
        addToKeys(keysLeft, key(TAB, std::vector<int32_t>{SHIFT}));
        addToKeys(keysClick, key(ENTER));
    }
    // The argument order is right, left, down, up, and the number lists below depend on it. Each
    // set also brings Enter as its click key.
    auto four = [&](int32_t right, int32_t left, int32_t down, int32_t up) {
        addToKeys(keysRight, key(right));
        addToKeys(keysLeft, key(left));
        addToKeys(keysDown, key(down));
        addToKeys(keysUp, key(up));
        addToKeys(keysClick, key(ENTER));
    };
    if (code & KEYS_ARROWS) four(39, 37, 40, 38);
    if (code & KEYS_WASD) four(68, 65, 83, 87);
    if (code & KEYS_NUMPAD) four(102, 100, 98, 104);
    // The bindings take the gamepad known at this moment, which is why set_gamepad builds them
    // again.
    auto pad = [&](int32_t id) { return std::make_shared<PxMultiGamepad>(_gamepad, id); };
    auto stick = [&](int32_t id, XY axis, bool positive) {
        return std::make_shared<PxMultiGamepadAnalogStick>(_gamepad, StickInput{id, axis, positive});
    };
    constexpr int32_t A = 0, LS = 4, RS = 5, UP = 11, DOWN = 12, LEFT = 13, RIGHT = 14;
    if (code & GAMEPAD_DPAD) {
        addToKeys(keysLeft, pad(LEFT));
        addToKeys(keysRight, pad(RIGHT));
        addToKeys(keysDown, pad(DOWN));
        addToKeys(keysUp, pad(UP));
        addToKeys(keysClick, pad(A));
    }
    if (code & GAMEPAD_SHOULDER_BUTTONS) {
        addToKeys(keysLeft, pad(LS));
        addToKeys(keysRight, pad(RS));
        addToKeys(keysClick, pad(A));
    }
    // Both sticks are treated alike: the negative direction means left on X and up on Y.
    for (auto [bit, id] : {std::pair{GAMEPAD_LEFT_STICK, 19}, {GAMEPAD_RIGHT_STICK, 20}}) {
        if (!(code & bit)) continue;
        addToKeys(keysLeft, stick(id, XY::X, false));
        addToKeys(keysRight, stick(id, XY::X, true));
        addToKeys(keysUp, stick(id, XY::Y, false));
        addToKeys(keysDown, stick(id, XY::Y, true));
        addToKeys(keysClick, pad(A));
    }
}

std::shared_ptr<PxGamepad> PxUICursor::getGamepad(bool exhaustive) const {
    std::shared_ptr<PxGamepad> pad;
    if (!PxG::gamepads) return pad;
    switch (gamepadAutoConnect.kind) {
        case GamepadAutoConnectPreference::Kind::Never: break;
        case GamepadAutoConnectPreference::Kind::FirstActive: pad = PxG::gamepads->getFirstActiveGamepad(); break;
        case GamepadAutoConnectPreference::Kind::LastActive: pad = PxG::gamepads->lastActive; break;
        case GamepadAutoConnectPreference::Kind::GamepadID: pad = PxG::gamepads->getByID(gamepadAutoConnect.id); break;
    }
    // The preference is tried first; an exhaustive search then goes through the ids from 0 upwards
    // and stops at the first gamepad it finds.
    if (!pad && exhaustive)
        for (int32_t i = 0; i < PxG::gamepads->get_numActiveGamepads() && !pad; ++i) pad = PxG::gamepads->getByID(i);
    return pad;
}

std::shared_ptr<PxGamepad> PxUICursor::set_gamepad(std::shared_ptr<PxGamepad> value) {
    // Stored before the rebuild, because setDefaultKeys creates the bindings from this field and
    // searches for a gamepad only when it is null.
    _gamepad = value;
    setDefaultKeys(_defaultCode);
    for (auto* list : {&keysUp, &keysDown, &keysLeft, &keysRight, &keysClick})
        for (auto& b : *list)
            if (auto* g = dynamic_cast<PxMultiGamepad*>(b.get())) g->gamepad = _gamepad;
    return value;
}

bool PxUICursor::_clickKeysPressed() const {
    for (const auto& b : keysClick)
        if (b->pressed()) return true;
    return false;
}

bool PxUICursor::_clickKeysJustPressed() const {
    for (const auto& b : keysClick)
        if (b->justPressed()) return true;
    return false;
}

// ---- per frame ----

void PxUICursor::update(double elapsed) {
    // Keeps looking on each frame until a gamepad turns up, so one connected later is picked up
    // too.
    if (!_gamepad)
        if (auto pad = getGamepad(false)) set_gamepad(pad);
    // The mouse is followed only when it has moved; a resting mouse would otherwise pull the
    // cursor back after each key press.
    if (PxG::mouse && (lastMouseX != PxG::mouse->x || lastMouseY != PxG::mouse->y)) {
        const bool wasVisible = visible;
        jumpToXY(PxG::mouse->x, PxG::mouse->y);
        // jumpToXY makes the cursor visible, so the earlier visibility is restored and moving the
        // mouse does not reveal a hidden finger.
        set_visible(wasVisible);
        lastMouseX = PxG::mouse->x;
        lastMouseY = PxG::mouse->y;
    }
    // Runs before the click time is advanced. A press sets that time to 0 and a release needs it
    // above 0, so the two cannot fall in the same frame.
    _checkKeys();
    _clickTime += elapsed;
    PxSprite::update(elapsed);
}

void PxUICursor::_checkKeys() {
    const int32_t wasLocation = location;
    const bool wasVisible = visible;
    auto first = [](const std::vector<PxBaseMultiInputPtr>& list) {
        for (const auto& b : list)
            if (b->justPressed()) return true;
        return false;
    };
    if (first(keysUp)) _doInput(0, -1);
    if (first(keysDown)) _doInput(0, 1);
    if (first(keysLeft)) _doInput(-1, 0);
    if (first(keysRight)) _doInput(1, 0);
    // When a direction key brings back a hidden cursor, it only reveals it: the move is undone and
    // the finger appears where it was.
    if (!wasVisible && visible && wasLocation != -1) {
        set_location(wasLocation);
        _updateCursor();
    }
    if (first(keysClick)) {
        // A click can be the swallowed input too; then no press is started.
        if (ignoreNextInput) {
            ignoreNextInput = false;
        } else {
            _clickPressed = true;
            _clickTime = 0;
            _doPress();
        }
    }
    if (_clickKeysPressed()) {
        _clickPressed = true;
        // Repeated while the key is held, so the engine mouse stays on the widget until the
        // release.
        _doMouseMove();
    } else if (_clickTime > 0 && _clickPressed) {
        _doRelease();
        // Cleared after the release, because _doRelease reads it to decide whether a click event
        // follows.
        _clickPressed = false;
    }
}

// Gives a point for the mouse events to aim at on the current widget, or null when none is
// selected. The position is scaled by the camera, falling back on the default camera when none is
// passed.
PxPointPtr PxUICursor::_getWidgetPoint(const PxCameraPtr& camera) const {
    PxCameraPtr cam = camera ? camera : PxG::camera;
    PxSpritePtr w = getCurrentWidget();
    if (!w) return nullptr;
    PxPointPtr p = w->getScreenPosition(nullptr, cam);
    if (cam) p->set(p->x * cam->totalScaleX, p->y * cam->totalScaleY);
    p->set(p->x + w->get_width() / 2, p->y + w->get_height() / 2);
    return p;
}

void PxUICursor::mouseEvent(const char* type, double px, double py) {
    platform::Stage* stage = PxG::get_stage();
    // Without a stage there is nothing to dispatch to, so the event is dropped.
    if (!stage) return;
    auto held = [](int32_t k) { return PxG::keys && PxG::keys->checkStatus(k, PxInputStatus::PRESSED); };
    // Carries the modifier keys held at this moment, so listeners see them as with a real mouse.
    platform::MouseEvent e(type, true, false, px, py, stage, held(17), held(18), held(16));
    stage->dispatchEvent(e);
}

void PxUICursor::_doMouseMove(PxPointPtr point) {
    // A point fetched here goes back to its pool at the end; one passed in still belongs to the
    // caller.
    const bool made = !point;
    if (made) point = _getWidgetPoint();
    if (!point) return;
    if (dispatchEvents) {
        if (PxG::mouse) putMouse(*PxG::mouse, point->x, point->y);
        // Suspends the mouse's own position updates, so that the real pointer does not override
        // the cursor. _doRelease switches them on again.
        if (_newMouse) _newMouse->updateGlobalScreenPosition = false;
        mouseEvent(platform::MouseEvent::MOUSE_MOVE, point->x, point->y);
    }
    if (made) point->put();
}

void PxUICursor::_doPress(PxPointPtr point) {
    PxSpritePtr w = getCurrentWidget();
    if (!w) return;
    const bool made = !point;
    if (made) point = _getWidgetPoint();
    if (!point) return;
    const double z = PxG::camera ? PxG::camera->zoom : 1;
    if (dispatchEvents) mouseEvent(platform::MouseEvent::MOUSE_DOWN, point->x * z, point->y * z);
    // Sent even when dispatchEvents is off, so a listener can work from the callback alone.
    send("cursor_down", w);
    if (made) point->put();
}

void PxUICursor::_doRelease(PxPointPtr point) {
    PxSpritePtr w = getCurrentWidget();
    if (!w) return;
    const bool made = !point;
    if (made) point = _getWidgetPoint();
    if (!point) return;
    const double z = PxG::camera ? PxG::camera->zoom : 1;
    if (dispatchEvents) {
        mouseEvent(platform::MouseEvent::MOUSE_UP, point->x * z, point->y * z);
        // Follows the up event, as with a real mouse, and only when a press came before it.
        if (_clickPressed) mouseEvent(platform::MouseEvent::CLICK, point->x * z, point->y * z);
    }
    send("cursor_click", w);
    if (made) point->put();
    if (_newMouse) {
        // Gives control back to the real mouse and puts the pointer where the game last saw it.
        _newMouse->updateGlobalScreenPosition = true;
        putMouse(*_newMouse, toI(PxG::game ? PxG::game->mouseX() : 0), toI(PxG::game ? PxG::game->mouseY() : 0));
    }
}

bool PxUICursor::set_visible(bool value) { return PxUISprite::set_visible(value); }

void PxUICursor::destroy() {
    PxUISprite::destroy();
    if (PxG::mouse == _newMouse) _newMouse = nullptr;
    for (auto* list : {&keysUp, &keysDown, &keysLeft, &keysRight, &keysClick}) {
        for (auto& b : *list) b->destroy();
        list->clear();
    }
    if (anchor) anchor->destroy();
    anchor = nullptr;
    for (WidgetList& r : _lists) r.widgets.clear();
    // With no lists left, a later _updateCursor merely hides the cursor.
    _lists.clear();
    callback = rt::Function();
    _gamepad = nullptr;
}

RT_REGISTER_CLASS(PxUICursor)

void PxUICursor::describe(rt::ClassBuilder<PxUICursor>& c) {
    c.name("engine.addons.ui.PxUICursor").parent<PxUISprite>();
    c.factory({"callback", "inputMethod", "defaultKeys", "asset"}, [](std::span<const rt::Dynamic> a) {
        // Arguments that are missing or of the wrong type fall back to no callback, INPUT_KEYS and
        // KEYS_TAB.
        rt::Function cb = a.size() > 0 && a[0].isFunction() ? a[0].asFunction() : rt::Function();
        const int32_t method = a.size() > 1 && a[1].isNumber() ? a[1].asInt() : INPUT_KEYS;
        const int32_t keys = a.size() > 2 && a[2].isNumber() ? a[2].asInt() : KEYS_TAB;
        return std::make_shared<PxUICursor>(cb, method, keys);
    });
    c.field("callback", &PxUICursor::callback);
    c.field("wrap", &PxUICursor::wrap);
    // Bound to the setters, so a value written by name is clamped and moves the cursor at once.
    c.property("location", &PxUICursor::get_location, &PxUICursor::set_location);
    c.property("listIndex", &PxUICursor::get_listIndex, &PxUICursor::set_listIndex);
    c.field("ignoreNextInput", &PxUICursor::ignoreNextInput);
    c.field("dispatchEvents", &PxUICursor::dispatchEvents);
    c.field("inputMethod", &PxUICursor::inputMethod);
    c.method("addWidgetsFromUI", &PxUICursor::addWidgetsFromUI);
    // Wrapped in a lambda because a method pointer does not carry default arguments; the same goes
    // for _doInput, whose recursion count stays out of a caller's reach.
    c.method("findVisibleLocation", [](PxUICursor& u, int32_t start) { return u.findVisibleLocation(start); });
    c.method("setDefaultKeys", &PxUICursor::setDefaultKeys);
    c.method("addWidget", [](PxUICursor& u, PxSpritePtr w) { u.addWidget(w); });
    c.method("removeWidget", [](PxUICursor& u, PxSpritePtr w) { return u.removeWidget(w); });
    c.method("clearWidgets", &PxUICursor::clearWidgets);
    c.method("getCurrentWidget", &PxUICursor::getCurrentWidget);
    c.method("jumpTo", [](PxUICursor& u, PxSpritePtr w) { return u.jumpTo(w); });
    c.method("jumpToXY", &PxUICursor::jumpToXY);
    c.method("_doInput", [](PxUICursor& u, int32_t dx, int32_t dy) { u._doInput(dx, dy); });
    c.method("_updateCursor", &PxUICursor::_updateCursor);
    c.method("destroy", &PxUICursor::destroy);
}
