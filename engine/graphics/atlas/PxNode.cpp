/*
 * Gives an atlas's tree rectangles their size test, their teardown and their conversion into
 * frames. A node stores no frame: both frame getters go through frameOf, which finds the frame in
 * the atlas's shared collection by the node's key. They therefore need a filled node whose atlas
 * pointer is still set, and return null otherwise.
 */
#include "engine/graphics/atlas/PxNode.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/atlas/PxAtlas.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxImageFrame.h"
#include "engine/graphics/frames/PxTileFrames.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "runtime/Num.h"

RT_REGISTER_CLASS(PxNode)

namespace {

// The frame the atlas holds under the node's key, after making sure its graphic is cached.
PxFramePtr frameOf(const PxNode& node) {
    PxAtlas* atlas = node.atlas;
    if (!atlas || !node.filled) return nullptr;
    if (atlas->bitmapData) PxG::bitmap().add(atlas->bitmapData, false, atlas->name);
    const std::shared_ptr<PxAtlasFrames> frames = atlas->getAtlasFrames();
    if (!frames) return nullptr;
    // A lookup with find leaves the shared hash unchanged when the key is absent.
    const auto found = frames->framesHash.find(node.key);
    return found == frames->framesHash.end() ? nullptr : found->second;
}

}  // namespace

// A missing key is stored as an empty string, so filled, not key, marks a node as holding a
// bitmap.
PxNode::PxNode(PxRectPtr rect, PxAtlas* atlas, bool filled, std::optional<std::string> key, bool rotated)
    : rect(std::move(rect)), key(key.value_or("")), filled(filled), atlas(atlas), rotated(rotated) {}

// Equal sizes fit: a 64 x 32 rectangle takes 64 x 32 but not 32 x 64, so a turned bitmap must be
// tested with its sizes swapped. Neither filled nor the children are checked here.
bool PxNode::canPlace(double width, double height) const {
    return rect && rect->width >= width && rect->height >= height;
}

// Does not recurse: a child still referenced elsewhere keeps its own atlas pointer, so children
// must be destroyed before these links are dropped.
void PxNode::destroy() {
    key.clear();
    left = nullptr;
    right = nullptr;
    rect = nullptr;
    atlas = nullptr;
}

std::shared_ptr<PxImageFrame> PxNode::getImageFrame() {
    const PxFramePtr frame = frameOf(*this);
    return frame ? PxImageFrame::fromFrame(frame) : nullptr;
}

std::shared_ptr<PxTileFrames> PxNode::getTileFrames(const PxPointPtr& tileSize, const PxPointPtr& tileSpacing,
                                                    const PxPointPtr& tileBorder) {
    const PxFramePtr frame = frameOf(*this);
    if (!frame) return nullptr;
    std::shared_ptr<PxTileFrames> tiles = PxTileFrames::fromFrame(frame, tileSize, tileSpacing);
    // The cast gives null if addBorder returns some other kind of frame collection.
    if (tiles && tileBorder) tiles = std::dynamic_pointer_cast<PxTileFrames>(tiles->addBorder(tileBorder));
    return tiles;
}

int32_t PxNode::get_x() const { return rect ? rt::toInt(rect->x) : 0; }
int32_t PxNode::get_y() const { return rect ? rt::toInt(rect->y) : 0; }
int32_t PxNode::get_width() const { return rect ? rt::toInt(rect->width) : 0; }
int32_t PxNode::get_height() const { return rect ? rt::toInt(rect->height) : 0; }

// Without a rectangle the value is returned but not stored, and get_width still gives 0.
double PxNode::set_width(double value) {
    if (rect) rect->width = value;
    return value;
}

double PxNode::set_height(double value) {
    if (rect) rect->height = value;
    return value;
}

void PxNode::describe(rt::ClassBuilder<PxNode>& c) {
    c.name("engine.graphics.atlas.PxNode").parent<rt::Object>();
    c.field("left", &PxNode::left);
    c.field("right", &PxNode::right);
    c.field("rect", &PxNode::rect);
    c.field("key", &PxNode::key);
    c.field("filled", &PxNode::filled);
    c.field("rotated", &PxNode::rotated);
    c.property("x", &PxNode::get_x);
    c.property("y", &PxNode::get_y);
    c.property("width", &PxNode::get_width, &PxNode::set_width);
    c.property("height", &PxNode::get_height, &PxNode::set_height);
    c.property("isEmpty", &PxNode::get_isEmpty);
    c.method("canPlace", &PxNode::canPlace);
    c.method("destroy", &PxNode::destroy);
    c.method("getImageFrame", &PxNode::getImageFrame);
    c.method("getTileFrames", &PxNode::getTileFrames);
}
