/*
 * Packs many bitmaps into one growing image by cutting a tree of rectangles into ever smaller
 * parts. addNode returns an existing node for a known key; otherwise it fills the empty root,
 * grows the atlas through expand, or searches for the smallest free leaf. All three ways end in
 * divideNode, which cuts the rectangle, draws the pixels and records the node in `nodes` and
 * _nodeOrder. The bitmap may lag behind the root's size, and expandBitmapData catches up before
 * each draw. Frames and the text export are derived from _nodeOrder; clear starts over with a new
 * root, while destroy leaves none.
 */
#include "engine/graphics/atlas/PxAtlas.h"

#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxTileFrames.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/PxBitmapDataUtil.h"
#include "engine/util/PxDestroyUtil.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

RT_REGISTER_CLASS(PxAtlas)

namespace {

using platform::BitmapData;

int32_t whole(double v) { return rt::toInt(v); }
// Computed in 64 bits because two valid sides can overflow 32: 50000 by 50000 is already
// 2,500,000,000.
long long areaOf(const PxNode& n) { return (long long)n.get_width() * n.get_height(); }

// saveTo joins the name to a folder, so a separator or a dot name would lead away from a file
// directly inside that folder.
bool plainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
    for (char ch : name)
        if (ch == '/' || ch == '\\' || ch == '\0') return false;
    return true;
}

}  // namespace

// Scratch values shared by all atlases, to be set right before use. expandBitmapData resets the
// point to 0, 0, so divideNode must set its own target after calling it.
platform::Point PxAtlas::point(0, 0);
platform::Matrix PxAtlas::matrix;

const PxPointPtr& PxAtlas::defaultMinSize() {
    // The same point object is handed out every time; changing it changes the default for atlases
    // made later.
    static const PxPointPtr size = std::make_shared<PxPoint>(128, 128);
    return size;
}

const PxPointPtr& PxAtlas::defaultMaxSize() {
    static const PxPointPtr size = std::make_shared<PxPoint>(1024, 1024);
    return size;
}

PxAtlas::PxAtlas(std::string atlasName, bool powerOfTwoFlag, int32_t borderSize, bool rotate, PxPointPtr minSize,
                 PxPointPtr maxSize)
    : name(std::move(atlasName)), _self(std::make_shared<PxAtlas*>(this)) {
    // No root exists yet, so this setter and the size setters below only store their values and
    // resize nothing. initRoot must come after them, because it builds the first rectangle from
    // these numbers.
    set_powerOfTwo(powerOfTwoFlag);
    border = borderSize;
    if (!minSize) minSize = defaultMinSize();
    if (!maxSize) maxSize = defaultMaxSize();
    set_minWidth(whole(minSize->x));
    set_minHeight(whole(minSize->y));
    // A maximum that is not above the requested minimum is replaced by the minimum, separately for
    // each side.
    set_maxWidth(maxSize->x > minSize->x ? whole(maxSize->x) : minWidth);
    set_maxHeight(maxSize->y > minSize->y ? whole(maxSize->y) : minHeight);
    allowRotation = rotate;
    initRoot();

    // The listener reaches the atlas only while it lives, even if it dies during a dispatch.
    std::weak_ptr<PxAtlas*> self = _self;
    _onClearListener = rt::func([self](std::shared_ptr<PxState> state) {
        if (const auto atlas = self.lock()) (*atlas)->onClear(state);
    });
    if (PxG::signals) PxG::signals->preStateCreate.add(_onClearListener);
}

PxAtlas::~PxAtlas() {
    // Dropped first, so that a listener call arriving from here on finds no atlas to lock.
    _self.reset();
    if (PxG::signals && _onClearListener) PxG::signals->preStateCreate.remove(_onClearListener);
    deleteSubtree(root);
}

PxNodePtr PxAtlas::makeNode(double x, double y, double width, double height, bool filled, Key key, bool rotated) {
    return std::make_shared<PxNode>(PxRect::get(x, y, width, height), this, filled, std::move(key), rotated);
}

bool PxAtlas::fitsMaximum(long long width, long long height) const {
    // A limit of zero or less means no limit of the atlas's own. The sizes come in as 64-bit
    // values so that sums made by the callers are compared before they are narrowed.
    if (maxWidth > 0 && width > maxWidth) return false;
    if (maxHeight > 0 && height > maxHeight) return false;
    // Beyond this a bitmap has no pixels, and a placement would be lost without notice.
    return width <= BitmapData::kMaxSide && height <= BitmapData::kMaxSide;
}

// ---- placement ----

PxNodePtr PxAtlas::addNode(const PxAssets::Source& graphic, Key key) {
    // destroy leaves no root, and from then on nothing can be added.
    if (!root) return nullptr;
    const Key k = PxAssets::resolveKey(graphic, std::move(key));
    if (!k) return nullptr;
    // A key that is already packed returns its node at once; the bitmap passed with it is neither
    // resolved nor compared.
    if (const auto found = nodes.find(*k); found != nodes.end()) return found->second;
    const BitmapDataPtr data = PxAssets::resolveBitmapData(graphic);
    if (!data || !data->valid() || data->width() + border < 1 || data->height() + border < 1) return nullptr;

    // The tree's shape picks the way in. No left child means nothing is packed; no right child
    // means that side is free for expand to build on; with both present a free leaf is searched
    // for.
    if (!root->left) return insertFirstNodeInRoot(data, *k);
    if (!root->right) return expand(data, *k);
    if (PxNodePtr node = tryInsert(data, *k)) return node;
    // expand only works on a root without a right child, and wrapping provides one.
    wrapRoot();
    return expand(data, *k);
}

PxNodePtr PxAtlas::insertFirstNodeInRoot(const BitmapDataPtr& data, const std::string& key) {
    if (!root || root->left || !data) return nullptr;
    const int32_t insertWidth = data->width() + border, insertHeight = data->height() + border;
    long long w = insertWidth, h = insertHeight;
    if (powerOfTwo) {
        w = getNextPowerOfTwo(double(w));
        h = getNextPowerOfTwo(double(h));
    }
    w = std::max<long long>(w, minWidth);
    h = std::max<long long>(h, minHeight);
    // Rounded a second time because the minimum need not be a power of two: a width of 51 becomes
    // 64, a minimum of 100 lifts it to 100, and this makes it 128.
    if (powerOfTwo) {
        w = getNextPowerOfTwo(double(w));
        h = getNextPowerOfTwo(double(h));
    }
    if (!fitsMaximum(w, h)) return nullptr;
    // Nothing is placed yet, so the root's rectangle can be resized directly without moving
    // anything.
    root->rect->setSize(double(w), double(h));
    return divideNode(root, insertWidth, insertHeight, needToDivideHorizontally(*root, insertWidth, insertHeight), data,
                      key);
}

PxNodePtr PxAtlas::divideNode(const PxNodePtr& node, int32_t insertWidth, int32_t insertHeight,
                              bool divideHorizontally, const BitmapDataPtr& data, const Key& key, bool rotated) {
    if (!node || !node->rect) return nullptr;
    const int32_t x = node->get_x(), y = node->get_y(), w = node->get_width(), h = node->get_height();
    PxNodePtr first, second;
    // Two cuts are made. Placing 131 by 51 in a 256 by 128 node, cut horizontally, gives a column
    // of 131 by 128 and a remainder of 125 by 128; the column is then cut into the placed 131 by
    // 51 and a rest of 131 by 77. The other direction takes a full-width row first. Parts less
    // than one pixel wide or high are not created.
    if (divideHorizontally) {
        first = makeNode(x, y, insertWidth, h);
        if (w - insertWidth >= 1) second = makeNode(x + insertWidth, y, w - insertWidth, h);
    } else {
        first = makeNode(x, y, w, insertHeight);
        if (h - insertHeight >= 1) second = makeNode(x, y + insertHeight, w, h - insertHeight);
    }
    const int32_t fx = first->get_x(), fy = first->get_y(), fw = first->get_width(), fh = first->get_height();
    PxNodePtr placed = makeNode(fx, fy, insertWidth, insertHeight, key.has_value(), key, rotated);
    PxNodePtr rest;
    if (divideHorizontally) {
        if (fh - insertHeight >= 1) rest = makeNode(fx, fy + insertHeight, insertWidth, fh - insertHeight);
    } else {
        if (fw - insertWidth >= 1) rest = makeNode(fx + insertWidth, fy, fw - insertWidth, insertHeight);
    }
    first->left = placed;
    first->right = rest;
    node->left = first;
    node->right = second;

    // Without a key and data only the cutting is done. expandRoot and set_powerOfTwo use this to
    // make room, then put the old tree where the placed node was.
    if (key && data) {
        expandBitmapData();
        if (rotated) {
            matrix.identity();
            matrix.rotate(0.5 * M_PI);
            // A quarter turn sends x, y to -y, x, so the image lands left of the origin by its own
            // height. A 30 by 10 bitmap covers x from -10 to 0, and moving it by 10 brings it back
            // before the node's position is added.
            matrix.translate(double(data->height()) + placed->get_x(), placed->get_y());
            bitmapData->draw(*data, &matrix);
        } else {
            point.setTo(placed->get_x(), placed->get_y());
            bitmapData->copyPixels(*data, data->rect(), point);
        }
        nodes[*key] = placed;
        _nodeOrder.push_back(placed);
        // Frames already in use get the new node now; if there are none yet, getAtlasFrames adds
        // all nodes when it makes them.
        if (_graphic && _graphic->get_atlasFrames()) addNodeToAtlasFrames(placed);
    }
    return placed;
}

PxNodePtr PxAtlas::findNodeToInsert(int32_t insertWidth, int32_t insertHeight) {
    PxNode* best = nullptr;
    // A leaf must be smaller than the largest atlas; without a maximum any leaf will do.
    long long bestArea = (maxWidth > 0 && maxHeight > 0) ? (long long)maxWidth * maxHeight + 1 : LLONG_MAX;
    _searchStack.clear();
    // A child that cannot take the size is skipped with everything below it, since its parts lie
    // inside its own rectangle.
    auto fits = [&](const PxNodePtr& n) { return n && n->rect && n->canPlace(insertWidth, insertHeight); };
    PxNode* node = root.get();
    while (node) {
        if (node->get_isEmpty() && node->canPlace(insertWidth, insertHeight)) {
            const long long area = areaOf(*node);
            // The smallest leaf wins, which saves larger ones for larger bitmaps. On equal areas
            // the first one found stays.
            if (area < bestArea) {
                best = node;
                bestArea = area;
            }
        }
        const bool leftFits = fits(node->left), rightFits = fits(node->right);
        if (leftFits && rightFits) {
            // Both sides may hold a fit: the right one waits on the stack while the left one is
            // walked, so depth costs no recursion.
            _searchStack.push_back(node->right.get());
            node = node->left.get();
        } else if (leftFits) {
            node = node->left.get();
        } else if (rightFits) {
            node = node->right.get();
        } else if (!_searchStack.empty()) {
            node = _searchStack.back();
            _searchStack.pop_back();
        } else {
            node = nullptr;
        }
    }
    if (!best) return nullptr;
    return std::static_pointer_cast<PxNode>(best->shared_from_this());
}

PxNodePtr PxAtlas::tryInsert(const BitmapDataPtr& data, const std::string& key) {
    int32_t insertWidth = data->width() + border, insertHeight = data->height() + border;
    PxNodePtr n = findNodeToInsert(insertWidth, insertHeight);
    bool rotated = false;
    if (allowRotation) {
        PxNodePtr r = findNodeToInsert(insertHeight, insertWidth);
        // Turning is chosen only for a strictly smaller leaf or when nothing fits upright. The
        // swapped sizes must then also be used for the cut, because the node describes the turned
        // image.
        if (r && (!n || areaOf(*n) > areaOf(*r))) {
            n = r;
            rotated = true;
            std::swap(insertWidth, insertHeight);
        }
    }
    if (!n) return nullptr;
    return divideNode(n, insertWidth, insertHeight, (n->get_width() - insertWidth) > (n->get_height() - insertHeight),
                      data, key, rotated);
}

void PxAtlas::wrapRoot() {
    if (!root) return;
    // The new root has the same size and an empty right side; the old tree hangs unchanged on its
    // left.
    PxNodePtr wrapped = makeNode(0, 0, root->get_width(), root->get_height());
    wrapped->left = root;
    root = wrapped;
}

void PxAtlas::expandRoot(double newWidth, double newHeight, bool divideHorizontally, bool decideAgain) {
    if (!root) return;
    // A root is only ever enlarged here; when neither side grows the call does nothing.
    if (!(newWidth > root->get_width()) && !(newHeight > root->get_height())) return;
    PxNodePtr old = root;
    root = makeNode(0, 0, newWidth, newHeight);
    const int32_t oldWidth = old->get_width(), oldHeight = old->get_height();
    if (decideAgain) divideHorizontally = needToDivideHorizontally(*root, oldWidth, oldHeight);
    divideNode(root, oldWidth, oldHeight, divideHorizontally);
    // The old tree takes the place of the empty node that divideNode made. Both start at 0, 0, so
    // the positions of packed images stay correct.
    root->left->left = old;
}

PxNodePtr PxAtlas::expand(const BitmapDataPtr& data, const std::string& key) {
    if (!root || root->right) return nullptr;
    const long long iw = data->width() + border, ih = data->height() + border;
    const long long W = root->get_width(), H = root->get_height();

    struct Size { long long w, h; long long area() const { return w * h; } };
    // Two ways to grow are compared: a strip on the right or one at the bottom, each also with the
    // image turned if allowed. The sums are 64-bit, so the limit check sees the true size.
    Size right{W + iw, std::max(H, ih)}, bottom{std::max(W, iw), H + ih};
    Size rightRotated = right, bottomRotated = bottom;
    if (allowRotation) {
        rightRotated = {W + ih, std::max(H, iw)};
        bottomRotated = {std::max(W, ih), H + iw};
    }
    if (powerOfTwo) {
        for (Size* s : {&right, &bottom, &rightRotated, &bottomRotated}) {
            s->w = getNextPowerOfTwo(double(s->w));
            s->h = getNextPowerOfTwo(double(s->h));
        }
    }
    bool canRight = fitsMaximum(right.w, right.h), canBottom = fitsMaximum(bottom.w, bottom.h);
    const bool canRightRotated = allowRotation && fitsMaximum(rightRotated.w, rightRotated.h);
    const bool canBottomRotated = allowRotation && fitsMaximum(bottomRotated.w, bottomRotated.h);
    if (!canRight && !canBottom && !canRightRotated && !canBottomRotated) return nullptr;

    // A turned image replaces the upright one only if it gives a smaller atlas or is the only one
    // that fits; the same rule holds for the bottom strip.
    const bool rotateRight = canRightRotated && (!canRight || right.area() > rightRotated.area());
    if (rotateRight) {
        right = rightRotated;
        canRight = true;
    }
    const bool rotateBottom = canBottomRotated && (!canBottom || bottom.area() > bottomRotated.area());
    if (rotateBottom) {
        bottom = bottomRotated;
        canBottom = true;
    }
    // The smaller total area wins and a tie goes right. With powers of two, adding 60 by 60 to 256
    // by 128 gives 512 by 128 on the right or 256 by 256 at the bottom, both 65536, so it grows
    // right.
    const bool growRight = canRight && (!canBottom || right.area() <= bottom.area());

    const bool turn = growRight ? rotateRight : rotateBottom;
    const long long nw = turn ? ih : iw, nh = turn ? iw : ih;
    if (growRight)
        expandRoot(double(W + nw), double(std::max(H, nh)), true);
    else
        expandRoot(double(std::max(W, nw)), double(H + nh), false);
    // expandRoot has just put the new strip in root->right, and the image goes into its top left
    // corner.
    PxNodePtr node = divideNode(root->right, int32_t(nw), int32_t(nh), true, data, key, turn);
    const Size& chosen = growRight ? right : bottom;
    // The first growth was only as large as the image needed; this adds the rounding to powers of
    // two, for example from 316 to 512 wide. Without rounding the size is already reached and
    // nothing happens.
    expandRoot(double(chosen.w), double(chosen.h), false, true);
    return node;
}

void PxAtlas::expandBitmapData() {
    if (!root) return;
    const int32_t w = root->get_width(), h = root->get_height();
    if (bitmapData && bitmapData->width() == w && bitmapData->height() == h) return;
    BitmapDataPtr grown = BitmapData::create(w, h, true, 0);
    if (bitmapData) {
        point.setTo(0, 0);
        // Growth goes only right and down, so the old pixels keep their place. They must be copied
        // before the old bitmap is disposed.
        grown->copyPixels(*bitmapData, bitmapData->rect(), point);
    }
    bitmapData = PxDestroyUtil::dispose(bitmapData);
    set_bitmapData(grown);
}

int32_t PxAtlas::getNextPowerOfTwo(double number) {
    const int32_t n = rt::toInt(number);
    // Zero and negative numbers give 1, and a power of two gives itself: 100 becomes 128, 128
    // stays 128.
    if (n <= 0) return 1;
    if ((n & (n - 1)) == 0) return n;
    long long power = 1;
    while (power <= n) power *= 2;
    // 2^31 has no 32-bit form; any limit refuses the largest whole number just as well.
    return power > INT32_MAX ? INT32_MAX : int32_t(power);
}

bool PxAtlas::needToDivideHorizontally(const PxNode& node, int32_t insertWidth, int32_t insertHeight) const {
    // When more width than height would be left over, a column is cut, which keeps the larger
    // remainder in one piece. Equal leftovers give a row.
    return (node.get_height() - insertHeight) < (node.get_width() - insertWidth);
}

void PxAtlas::initRoot() {
    // The previous root is simply replaced, so callers that have one must delete its nodes first,
    // as clear does.
    const int32_t w = powerOfTwo ? getNextPowerOfTwo(minWidth) : minWidth;
    const int32_t h = powerOfTwo ? getNextPowerOfTwo(minHeight) : minHeight;
    root = makeNode(0, 0, w, h);
}

PxNodePtr PxAtlas::getNode(const std::string& key) const {
    const auto found = nodes.find(key);
    return found == nodes.end() ? nullptr : found->second;
}

// ---- properties ----

int32_t PxAtlas::get_width() const { return root ? root->get_width() : 0; }
int32_t PxAtlas::get_height() const { return root ? root->get_height() : 0; }

int32_t PxAtlas::set_width(int32_t value) {
    // The atlas never shrinks through this setter. The value returned is the requested one,
    // rounded if needed, even when a limit stopped the growth; get_width tells the real size.
    if (value <= get_width()) return value;
    if (powerOfTwo) value = getNextPowerOfTwo(value);
    if (root && value <= maxWidth && root->get_width() < value && fitsMaximum(value, root->get_height()))
        expandRoot(value, root->get_height(), false);
    return value;
}

int32_t PxAtlas::set_height(int32_t value) {
    if (value <= get_height()) return value;
    if (powerOfTwo) value = getNextPowerOfTwo(value);
    if (root && value <= maxHeight && root->get_height() < value && fitsMaximum(root->get_width(), value))
        expandRoot(root->get_width(), value, false);
    return value;
}

int32_t PxAtlas::set_minWidth(int32_t value) {
    // A minimum above the maximum is refused, and the return value shows the one still in force.
    // An accepted one enlarges the root at once if it is too small.
    if (value > maxWidth) return minWidth;
    minWidth = value;
    if (!root || root->get_width() < value) set_width(value);
    return minWidth;
}

int32_t PxAtlas::set_minHeight(int32_t value) {
    if (value > maxHeight) return minHeight;
    minHeight = value;
    if (!root || root->get_height() < value) set_height(value);
    return minHeight;
}

int32_t PxAtlas::set_maxWidth(int32_t value) {
    // The maximum may not fall below the minimum or below what the root already takes up;
    // otherwise the old one stays.
    if (value < minWidth || (root && root->get_width() > value)) return maxWidth;
    maxWidth = value;
    return maxWidth;
}

int32_t PxAtlas::set_maxHeight(int32_t value) {
    if (value < minHeight || (root && root->get_height() > value)) return maxHeight;
    maxHeight = value;
    return maxHeight;
}

bool PxAtlas::set_powerOfTwo(bool value) {
    if (value && value != powerOfTwo && root) {
        const int32_t oldWidth = root->get_width(), oldHeight = root->get_height();
        const int32_t w = getNextPowerOfTwo(oldWidth), h = getNextPowerOfTwo(oldHeight);
        if (w != oldWidth || h != oldHeight) {
            // If the rounded size breaks a limit, the flag keeps its old value and the tree is
            // untouched.
            if (!fitsMaximum(w, h)) return false;
            PxNodePtr old = root;
            root = makeNode(0, 0, w, h);
            // A tree with images is hung into the larger root with its positions intact. An empty
            // one is dropped instead, so that addNode still sees an empty root and takes the
            // first-image path.
            if (old->left) {
                divideNode(root, oldWidth, oldHeight, needToDivideHorizontally(*root, oldWidth, oldHeight));
                root->left->left = old;
            } else {
                old->destroy();
            }
        }
    }
    powerOfTwo = value;
    return value;
}

PxAtlas::BitmapDataPtr PxAtlas::set_bitmapData(BitmapDataPtr value) {
    // The graphic has to follow each new bitmap, since the old one is disposed when the atlas
    // grows. Null is not passed on to it.
    if (value && _graphic) _graphic->set_bitmap(value);
    bitmapData = std::move(value);
    return bitmapData;
}

bool PxAtlas::set_persist(bool value) {
    if (_graphic) _graphic->persist = value;
    persist = value;
    return value;
}

// ---- batches ----

PxAtlas& PxAtlas::createQueue() {
    // Also discards entries that were queued but not yet packed.
    _tempStorage.emplace();
    return *this;
}

PxAtlas& PxAtlas::addToQueue(const BitmapDataPtr& data, Key key) {
    if (!_tempStorage) _tempStorage.emplace();
    _tempStorage->push_back({data, std::move(key)});
    return *this;
}

PxAtlas& PxAtlas::generateFromQueue() {
    if (_tempStorage) addFromAtlasObjects(*_tempStorage);
    return *this;
}

PxAtlas* PxAtlas::addNodes(const std::vector<BitmapDataPtr>& bitmaps, const std::vector<Key>& keys) {
    // Lists of different length are refused before the queue is touched. Otherwise this call
    // reuses the queue, and entries waiting there are lost.
    if (bitmaps.size() != keys.size()) return nullptr;
    _tempStorage.emplace();
    for (size_t i = 0; i < bitmaps.size(); ++i) _tempStorage->push_back({bitmaps[i], keys[i]});
    addFromAtlasObjects(*_tempStorage);
    return this;
}

void PxAtlas::addFromAtlasObjects(std::vector<AtlasQueueEntry>& entries) {
    // Stable, so equal-ranked bitmaps keep the order they were queued in.
    std::stable_sort(entries.begin(), entries.end(),
                     [this](const AtlasQueueEntry& a, const AtlasQueueEntry& b) { return bitmapSorter(a, b) < 0; });
    // Packed from a copy: the queue itself is dropped below and may be the list given.
    const std::vector<AtlasQueueEntry> ordered = entries;
    // Entries without a bitmap are skipped, and one that cannot be placed is passed over without
    // notice; getNode shows whether a key made it in.
    for (const AtlasQueueEntry& entry : ordered)
        if (entry.bmd) addNode(entry.bmd, entry.keyStr);
    _tempStorage.reset();
}

int32_t PxAtlas::bitmapSorter(const AtlasQueueEntry& a, const AtlasQueueEntry& b) const {
    const long long aw = a.bmd ? a.bmd->width() : 0, ah = a.bmd ? a.bmd->height() : 0;
    const long long bw = b.bmd ? b.bmd->width() : 0, bh = b.bmd ? b.bmd->height() : 0;
    long long order;
    // Large images go first, while there is room. With turning allowed only area counts: 64x64,
    // 64x32, 100x10. Without it width decides, then height: 100x10, 64x64, 64x32.
    if (allowRotation)
        order = bh * bw - ah * aw;
    else
        order = bw == aw ? bh - ah : bw - aw;
    // Only the sign is returned, because an area difference may not fit in 32 bits.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// ---- frames and export ----

std::shared_ptr<PxGraphic> PxAtlas::get_graphic() {
    if (!_graphic) {
        // Nothing packed yet: there is no bitmap to make a graphic of.
        if (!bitmapData) return nullptr;
        const std::shared_ptr<PxGraphic> cached = PxG::bitmap().get(name);
        if (cached && cached->bitmap != bitmapData) {
            // Another image holds the name: sharing its graphic would show its pixels as ours.
            _graphic = PxGraphic::fromBitmapData(bitmapData, false, PxG::bitmap().getUniqueKey(name));
        } else {
            _graphic = PxG::bitmap().add(bitmapData, false, name);
        }
        if (_graphic) _graphic->persist = persist;
    }
    return _graphic;
}

std::shared_ptr<PxAtlasFrames> PxAtlas::getAtlasFrames() {
    const std::shared_ptr<PxGraphic> g = get_graphic();
    if (!g) return nullptr;
    std::shared_ptr<PxAtlasFrames> frames = g->get_atlasFrames();
    if (!frames) frames = PxFramesCollection::make<PxAtlasFrames>(g);
    // Nodes that already have a frame are skipped in addNodeToAtlasFrames, so calling this again
    // adds only what is new.
    for (const PxNodePtr& node : _nodeOrder) addNodeToAtlasFrames(node);
    return frames;
}

void PxAtlas::addNodeToAtlasFrames(const PxNodePtr& node) {
    if (!_graphic || !node) return;
    const std::shared_ptr<PxAtlasFrames> frames = _graphic->get_atlasFrames();
    if (!frames || !node->filled || frames->framesHash.count(node->key)) return;
    const int32_t x = node->get_x(), y = node->get_y(), w = node->get_width(), h = node->get_height();
    // The border lies to the right of and below the image and is cut off here. A 30 by 10 image
    // with border 2, packed turned, has a node of 12 by 32: its region is 10 by 30, while the
    // source size is given upright as 30 by 10.
    const PxRectPtr region = PxRect::get(x, y, w - border, h - border);
    const PxPointPtr sourceSize = node->rotated ? PxPoint::get(h - border, w - border) : PxPoint::get(w - border, h - border);
    frames->addAtlasFrame(region, sourceSize, PxPoint::get(0, 0), node->key, node->rotated ? -90 : 0);
}

std::shared_ptr<PxTileFrames> PxAtlas::addNodeWithSpacesAndBorders(const PxAssets::Source& graphic, Key key,
                                                                   const PxPointPtr& tileSize,
                                                                   const PxPointPtr& tileSpacing,
                                                                   const PxPointPtr& tileBorder,
                                                                   const std::shared_ptr<PxRect>& region) {
    Key k = PxAssets::resolveKey(graphic, std::move(key));
    if (!k) return nullptr;
    // The tile layout becomes part of the key, so one image packed with different spacings gives
    // separate nodes.
    k = PxG::bitmap().getKeyWithSpacesAndBorders(*k, tileSize, tileSpacing, tileBorder, region);
    // The sheet is cut with tiles grown by the border, whether it is packed now or was before.
    auto growTileSize = [&] {
        if (tileBorder && tileSize) {
            // This changes the caller's own point: 16 by 16 with a border of 1 becomes 18 by 18.
            // It must run after the sheet is built, which needs the original tile size, and just
            // once per call.
            tileSize->set_x(tileSize->x + 2 * tileBorder->x);
            tileSize->set_y(tileSize->y + 2 * tileBorder->y);
        }
    };
    if (const PxNodePtr found = getNode(*k)) {
        growTileSize();
        return found->getTileFrames(tileSize, tileSpacing, tileBorder);
    }
    const BitmapDataPtr data = PxAssets::resolveBitmapData(graphic);
    if (!data) return nullptr;
    BitmapDataPtr sheet;
    try {
        sheet = PxBitmapDataUtil::addSpacesAndBorders(*data, tileSize, tileSpacing, tileBorder, region);
    } catch (const rt::Error&) {
        return nullptr;   // a tile layout that cannot be built packs nothing
    }
    const PxNodePtr node = addNode(sheet, k);
    if (!node) return nullptr;
    growTileSize();
    return node->getTileFrames(tileSize, tileSpacing, tileBorder);
}

std::string PxAtlas::getLibGdxData() const {
    std::string text = "\n" + name + "\n";
    text += "format: RGBA8888\n";
    text += "filter: Linear,Linear\n";
    text += "repeat: none\n";
    for (const PxNodePtr& node : _nodeOrder) {
        if (!node->rect) continue;
        const int32_t w = node->get_width() - border, h = node->get_height() - border;
        // `size` is the area as it lies in the atlas, `orig` the upright image, so the two are
        // swapped for a turned node.
        const int32_t origW = node->rotated ? h : w, origH = node->rotated ? w : h;
        text += node->key + "\n";
        text += std::string("  rotate: ") + (node->rotated ? "true" : "false") + "\n";
        text += "  xy: " + rt::intToText(node->get_x()) + ", " + rt::intToText(node->get_y()) + "\n";
        text += "size: " + rt::intToText(w) + ", " + rt::intToText(h) + "\n";
        text += "orig: " + rt::intToText(origW) + ", " + rt::intToText(origH) + "\n";
        text += "  offset: 0, 0\n";
        text += "  index: -1\n";
    }
    return text;
}

void PxAtlas::saveTo(const std::string& folder) const {
    // All checks and the encoding come before the folder is created, so a refusal here leaves
    // nothing on disk. The image is written before the text that describes it.
    if (!plainFileName(name)) throw rt::Error("Atlas name is not a plain file name: " + name);
    if (!bitmapData || !bitmapData->valid()) throw rt::Error("Atlas " + name + " has nothing packed to save");
    const std::vector<uint8_t> png = bitmapData->encodePng();
    if (png.empty()) throw rt::Error("Atlas " + name + ": the image could not be encoded");
    platform::FileSystem::createDirectory(folder);
    platform::FileSystem::saveAtomically(platform::Path::join(folder, name + ".png"),
                                         std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    platform::FileSystem::saveAtomically(platform::Path::join(folder, name + ".atlas"), getLibGdxData());
}

// ---- lifetime ----

void PxAtlas::deleteSubtree(const PxNodePtr& node) {
    if (!node) return;
    // Walked with a list rather than recursion: a tree grown by many wraps is deep.
    std::vector<PxNodePtr> pending{node};
    while (!pending.empty()) {
        PxNodePtr n = std::move(pending.back());
        pending.pop_back();
        // The children are collected before the node is destroyed, so the walk does not depend on
        // what links it has afterwards.
        if (n->left) pending.push_back(n->left);
        if (n->right) pending.push_back(n->right);
        n->destroy();
    }
}

void PxAtlas::removeGraphic() {
    // Only this atlas's own graphic leaves the cache, never another image cached under the name.
    const auto ours = [this](const std::shared_ptr<PxGraphic>& g) {
        return g && (g == _graphic || (bitmapData && g->bitmap == bitmapData));
    };
    // The graphic may be cached under a unique key instead of the atlas name, so its own key is
    // preferred.
    const Key key = _graphic && _graphic->key ? _graphic->key : Key(name);
    if (ours(PxG::bitmap().get(key))) PxG::bitmap().removeByKey(key);
}

void PxAtlas::clear() {
    deleteSubtree(root);
    initRoot();
    // Must run while bitmapData and _graphic are still set, since they are how it recognises the
    // atlas's own graphic.
    removeGraphic();
    bitmapData = nullptr;
    nodes.clear();
    _nodeOrder.clear();
    _graphic = nullptr;
}

void PxAtlas::destroy() {
    _tempStorage.reset();
    deleteSubtree(root);
    // Unlike clear, no new root is made, so addNode returns null from now on. The listener is
    // removed below as well, as there is nothing left to clean up when states change.
    root = nullptr;
    removeGraphic();
    bitmapData = nullptr;
    nodes.clear();
    _nodeOrder.clear();
    _graphic = nullptr;
    if (PxG::signals && _onClearListener) PxG::signals->preStateCreate.remove(_onClearListener);
}

void PxAtlas::onClear(const std::shared_ptr<PxState>&) {
    // An atlas that does not persist goes with each new state. A persistent one goes only if it
    // has a graphic that nobody uses; if no graphic was ever asked for, it stays.
    if (!persist || (_graphic && _graphic->get_useCount() <= 0)) destroy();
}

void PxAtlas::describe(rt::ClassBuilder<PxAtlas>& c) {
    c.name("engine.graphics.atlas.PxAtlas").parent<rt::Object>();
    c.field("root", &PxAtlas::root);
    c.field("name", &PxAtlas::name);
    c.field("border", &PxAtlas::border);
    c.field("allowRotation", &PxAtlas::allowRotation);
    // Reads take the field directly, while writes go through the setter, so callers by name meet
    // the same limits and the graphic follows the flag.
    c.property("persist", &PxAtlas::persist, &PxAtlas::set_persist);
    c.property("powerOfTwo", &PxAtlas::powerOfTwo, &PxAtlas::set_powerOfTwo);
    c.property("minWidth", &PxAtlas::minWidth, &PxAtlas::set_minWidth);
    c.property("minHeight", &PxAtlas::minHeight, &PxAtlas::set_minHeight);
    c.property("maxWidth", &PxAtlas::maxWidth, &PxAtlas::set_maxWidth);
    c.property("maxHeight", &PxAtlas::maxHeight, &PxAtlas::set_maxHeight);
    c.property("width", &PxAtlas::get_width, &PxAtlas::set_width);
    c.property("height", &PxAtlas::get_height, &PxAtlas::set_height);
    c.property("graphic", &PxAtlas::get_graphic);
    c.method("getNode", &PxAtlas::getNode);
    c.method("hasNodeWithName", &PxAtlas::hasNodeWithName);
    c.method("getAtlasFrames", &PxAtlas::getAtlasFrames);
    c.method("getLibGdxData", &PxAtlas::getLibGdxData);
    c.method("clear", &PxAtlas::clear);
    c.method("destroy", &PxAtlas::destroy);
    c.staticFunction("getNextPowerOfTwo", &PxAtlas::getNextPowerOfTwo);
}
