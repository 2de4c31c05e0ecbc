/*
 * Covers the region with a grid of sprites and runs them as one effect. The constructor lays out
 * the whole grid and gives each tile its own start delay. start() then passes the status to the
 * base class and to every tile, and update() polls the tiles until they have all settled before it
 * hands over to delayThenFinish(). The sprite group is the state these steps share, from
 * construction until destroy() drops it.
 */
#include "engine/addons/transition/TransitionTiles.h"

#include "engine/addons/transition/EffectStatus.h"
#include "engine/graphics/PxGraphic.h"
#include "runtime/Trace.h"
#include "runtime/Num.h"

#include <cmath>

namespace {
// A null record gives NaN. Every ordered comparison with NaN is false, which is why buildGrid()
// writes its size test as !(tw >= 1) and not as tw < 1.
double numberOf(const rt::Record& r, const char* key) { return r ? r->get(key).toNumber() : NAN; }

// The record's strip: a bitmap class, a graphic or an image key.
PxGraphicAsset stripOf(const rt::Dynamic& asset) {
    if (asset.isClass()) return PxGraphic::fromClass(asset.asClass());
    return PxGraphicAsset::fromDynamic(asset);
}

// A grid no larger than this: a tiny tile over a huge region would build millions of sprites.
constexpr double kMaxTiles = 65536;
}  // namespace

TransitionTiles::TransitionTiles(TransitionDataPtr data) : TransitionEffect(std::move(data)) {
    _grpSprites = std::make_shared<PxTypedSpriteGroup<PxTransitionSprite>>();
    buildGrid();
    add(_grpSprites);
    const PxPointPtr& dir = _data->direction;
    // No direction and a zero direction are the same case: buildGrid() gives every tile a delay of
    // 0, so nothing sweeps.
    _isCenter = !dir || (dir->x == 0 && dir->y == 0);
}

void TransitionTiles::buildGrid() {
    TransitionData& d = *_data;
    // The default is stored in the transition data itself, so whoever else holds that data sees
    // the 32 by 32 tile too.
    if (!d.tileData) d.tileData = rt::makeRecord({{"asset", rt::Dynamic()}, {"width", 32}, {"height", 32}});
    const rt::Record& tile = d.tileData;
    const double tw = numberOf(tile, "width"), th = numberOf(tile, "height");
    // A broken record makes no tiles, so the effect ends at once instead of dividing by zero.
    if (!(tw >= 1) || !(th >= 1)) {
        RT_TRACE("TransitionTiles: tile width and height must be at least 1");
        return;
    }
    const double rw = d.region ? d.region->width : 0, rh = d.region ? d.region->height : 0;
    // Rounding up covers a partial last tile: a region 100 wide with tiles of 32 gets 4 columns,
    // the last one overhanging by 28.
    const int32_t cols = rt::toInt(std::ceil(rw / tw)), rows = rt::toInt(std::ceil(rh / th));
    // The product is taken in double because two int32_t counts could overflow before the
    // comparison.
    if (double(cols) * rows > kMaxTiles) {
        RT_TRACE("TransitionTiles: too many tiles for the region");
        return;
    }
    // A null region has size 0 and leaves here, which keeps the d.region dereferences below valid.
    if (cols <= 0 || rows <= 0) return;
    const int32_t maxTiles = cols > rows ? cols : rows;
    const double dx = d.direction ? d.direction->x : 0, dy = d.direction ? d.direction->y : 0;
    // With duration 1, 4 columns and 3 rows, tileDelay is 0.25. For direction (1, 1) the tile in
    // column 3 of row 2 waits 2 * 0.25 + 3 * 0.25 = 1.25, so a diagonal sweep can start tiles
    // later than the duration.
    const double tileDelay = d.duration / maxTiles;
    const double xDelay = tileDelay * std::abs(dx), yDelay = tileDelay * std::abs(dy);
    int32_t xGap = rt::toInt(tw), yGap = rt::toInt(th);
    int32_t x0 = rt::toInt(d.region->x), y = rt::toInt(d.region->y);
    // A sweep to the left starts at the right edge and steps back. For a region at 0 that is 100
    // wide with tiles of 32, the columns sit at 68, 36, 4 and -28, so the overhang moves to the
    // left side.
    if (dx < 0) {
        xGap = -xGap;
        x0 += rt::toInt(rw + xGap);
    }
    if (dy < 0) {
        yGap = -yGap;
        y += rt::toInt(rh + yGap);
    }
    double delay = 0;
    for (int32_t r = 0; r < rows; ++r) {
        int32_t x = x0;
        for (int32_t c = 0; c < cols; ++c) {
            // The record is read afresh for every tile.
            const rt::Dynamic rate = tile->get("frameRate");
            const int32_t frameRate = rate.isNull() ? 40 : rt::toInt(rate.toNumber());
            auto sprite = std::make_shared<PxTransitionSprite>(
                x, y, delay, stripOf(tile->get("asset")), rt::toInt(numberOf(tile, "width")),
                rt::toInt(numberOf(tile, "height")), frameRate);
            sprite->set_color(d.color);
            _grpSprites->add(sprite);
            sprite->scrollFactor->set(0, 0);  // after adding, which hands down the group's
            delay += xDelay;
            x += xGap;
        }
        y += yGap;
        // The next row starts from its own base delay and drops what the columns added.
        delay = yDelay * (r + 1);
    }
}

void TransitionTiles::start(int32_t status) {
    TransitionEffect::start(status);
    _grpSprites->forEach([status](const PxTransitionSpritePtr& t) { t->start(status); });
}

void TransitionTiles::setStatus(int32_t status) {
    _grpSprites->forEach([status](const PxTransitionSpritePtr& t) { t->setStatus(status); });
}

// A tile counts as settled with NO_STATUS or the end status. An empty grid has nothing to wait
// for, so the first update after start() finishes the effect.
void TransitionTiles::update(double elapsed) {
    TransitionEffect::update(elapsed);
    if (!_started || !_grpSprites) return;
    bool done = true;
    _grpSprites->forEach([&](const PxTransitionSpritePtr& t) {
        if (t->status != EffectStatus::NO_STATUS && t->status != _endStatus) done = false;
    });
    if (!done) return;
    // Cleared first so that later updates return early and the finish is requested once per start.
    _started = false;
    delayThenFinish();
}

// update() tolerates the null group left here; start() and setStatus() dereference it and so
// belong before this call.
void TransitionTiles::destroy() {
    TransitionEffect::destroy();
    _grpSprites = nullptr;
}

RT_REGISTER_CLASS(TransitionTiles)

void TransitionTiles::describe(rt::ClassBuilder<TransitionTiles>& c) {
    c.name("engine.addons.transition.TransitionTiles").parent<TransitionEffect>();
    c.constructor<TransitionDataPtr>({"data"});
    c.field("_grpSprites", &TransitionTiles::_grpSprites);
    c.field("_isCenter", &TransitionTiles::_isCenter);
    c.method("start", &TransitionTiles::start);
    c.method("setStatus", &TransitionTiles::setStatus);
    c.method("update", &TransitionTiles::update);
    c.method("destroy", &TransitionTiles::destroy);
}
