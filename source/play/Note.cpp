/*
 * Builds, times and draws a single note or one piece of a hold trail. The constructor places it,
 * loads its skin through set_texture and reloadNote, and turns the trail piece before it from an
 * end into a stretched body. A note owns its predecessor through prevNote_, while nextPiece_
 * points the other way without owning, so both links have to be undone together. In play, update
 * works out the hit flags from Conductor's clock, and fitDrawnQuad closes the gaps between
 * neighbouring pieces as they are drawn.
 */
#include "source/play/Note.h"
#include "source/play/NoteLanes.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "runtime/Num.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/editors/chart/ChartingState.h"

#include <algorithm>
#include <cmath>
#include <optional>

// The distance between lanes: lane 3 stands 3 * 112 = 336 to the right of lane 0.
int32_t Note::swagWidth = 112;
int32_t Note::PURP_NOTE = 0;
int32_t Note::BLUE_NOTE = 1;
int32_t Note::GREEN_NOTE = 2;
int32_t Note::RED_NOTE = 3;

// The names are the first part of the animation names, so they must match what loadNoteAnims and
// loadPixelNoteAnims register. Another lane gives an empty string, on which playLaneAnim plays
// nothing.
std::string Note::laneColour(int32_t lane) {
    static const char* const names[4] = {"purple", "blue", "green", "red"};
    return lane >= 0 && lane < 4 ? names[lane] : "";
}

Note::Note(double strumTime_, int32_t noteData_, NotePtr prevNote, bool sustainNote, bool inEditor_)
    : PxSprite(0, 0), prevNote_(std::move(prevNote)) {
    isSustainNote = sustainNote;
    inEditor = inEditor_;
    x += (ClientPrefs::middleScroll ? PlayState::STRUM_X_MIDDLESCROLL : PlayState::STRUM_X) + 50;
    y -= 2000;
    strumTime = strumTime_;
    // In play strumTime includes the player's offset; in the editor it stays the chart's own time.
    if (!inEditor) strumTime += ClientPrefs::noteOffset;
    noteData = noteData_;

    // A negative noteData makes a note with no skin, tint or lane position.
    if (noteData > -1) {
        // An empty name lets reloadNote choose the skin: the chart's, or else NOTE_assets.
        set_texture(std::string());
        colorSwap = std::make_shared<ColorSwap>();
        shader = colorSwap->shader;
        // Lanes repeat every four, so noteData 6 shares the column of lane 2, at 224.
        x += swagWidth * rt::modInt(noteData, 4);
        if (!isSustainNote) playLaneAnim("Scroll");
    }

    if (isSustainNote) {
        set_alpha(0.6);
        multAlpha = 0.6;
        if (ClientPrefs::downScroll) set_flipY(true);
        // Half the old width is added here and half the end piece's width taken off below, which
        // centres the narrow piece in the lane: 112 and then 36 wide gives 56 - 18 = 38. The
        // updateHitbox between the two is what brings width up to date.
        offsetX += width / 2;
        copyAngle = false;
        playLaneAnim("holdend");
        updateHitbox();
        offsetX -= width / 2;
        if (PlayState::isPixelStage) offsetX += 30;

        // Built without a predecessor, the piece is its own.
        Note& prev = prevNote_ ? *prevNote_ : *this;
        // A piece starts out as the end of its trail and becomes a body when the next one is built
        // on it. The head note is not a trail piece, so it is neither stretched nor given a
        // nextPiece_.
        if (prev.isSustainNote) {
            if (&prev != this) prev.nextPiece_ = this;
            prev.playLaneAnim("hold");
            // Stretches the body to about one step of scrolling: a stepCrochet of 150 gives 1.5 *
            // 1.05 = 1.575, and a song speed of 2 doubles that to 3.15.
            prev.scale->y *= Conductor::stepCrochet / 100 * 1.05;
            if (PlayState::instance) prev.scale->y *= PlayState::instance->songSpeed;
            if (PlayState::isPixelStage) prev.scale->y *= 1.19;
            prev.updateHitbox();
        }
        if (PlayState::isPixelStage) {
            scale->y *= PlayState::daPixelZoom;
            updateHitbox();
        }
    }
    // Trail pieces keep the field's initial value; other notes get the full zone on the early
    // side.
    if (!isSustainNote) earlyHitMult = 1;
    x += offsetX;
}

Note::~Note() {
    // The chain is let go of one note at a time: a note freeing its predecessor from its own
    // destructor would go one stack frame deeper per note of the song (a chart has tens of thousands).
    unlinkFromPrev();
    NotePtr prev = std::move(prevNote_);
    // A count of 1 means this walk is the last owner. Its link is moved out first, so the note has
    // nothing further to free when it goes. A note that is still held elsewhere ends the walk and
    // keeps the chain before it.
    while (prev && prev.use_count() == 1) {
        NotePtr before = std::move(prev->prevNote_);
        // nextPiece_ does not own, so it has to be cleared before the note it names is gone.
        if (before && before->nextPiece_ == prev.get()) before->nextPiece_ = nullptr;
        prev = std::move(before);
    }
}

void Note::unlinkFromPrev() {
    // Several notes may share a predecessor, so the pointer is cleared only when it names this
    // one.
    if (prevNote_ && prevNote_->nextPiece_ == this) prevNote_->nextPiece_ = nullptr;
}

namespace {

// The rows a quad covers, and the middle and width of its columns. False for a turned quad.
struct QuadSpan {
    double lo = 0, hi = 0, centreX = 0, width = 0;
};
bool quadSpan(const platform::Matrix& m, double frameWidth, double frameHeight, QuadSpan& out) {
    // With b or c set the quad is turned or skewed and covers no plain span of rows. The negated
    // test refuses a NaN height along with zero and less.
    if (m.b != 0 || m.c != 0 || !(frameHeight > 0) || m.d == 0) return false;
    // A flipped quad has a negative d, so the ends are sorted: ty 200, d -2 and height 40 cover
    // the rows 120 to 200.
    const double y0 = m.ty, y1 = m.ty + m.d * frameHeight;
    out = {std::min(y0, y1), std::max(y0, y1), m.tx + m.a * frameWidth / 2, std::abs(m.a * frameWidth)};
    return std::isfinite(out.lo) && std::isfinite(out.hi) && std::isfinite(out.centreX);
}

// Where two trail pieces meet: the edge of each that faces the other, as they would be drawn.
struct Seam {
    double beforeEdge, afterEdge;
    // Says which edges face each other: when true, the bottom of the earlier piece meets the top
    // of the later one.
    bool afterBelow;
};

bool drawnInTrail(const Note& n) { return n.isSustainNote && n.exists && n.alive && n.visible && n.scale; }

// Pieces join when they stand in one column and the seam between them is a small part of
// either: one a script has moved away, or a trail drawn short on purpose, keeps its place.
std::optional<Seam> seamBetween(Note& before, Note& after, PxCamera& camera) {
    if (ClientPrefs::keSustains || !drawnInTrail(before) || !drawnInTrail(after)) return std::nullopt;
    platform::Matrix mb, ma;
    double wb = 0, hb = 0, wa = 0, ha = 0;
    if (!before.drawnQuadOn(camera, mb, wb, hb) || !after.drawnQuadOn(camera, ma, wa, ha)) return std::nullopt;
    QuadSpan sb, sa;
    if (!quadSpan(mb, wb, hb, sb) || !quadSpan(ma, wa, ha, sa)) return std::nullopt;
    if (std::abs(sb.centreX - sa.centreX) > 1 || std::abs(sb.width - sa.width) > 1) return std::nullopt;
    // Comparing the sums of the edges compares the middles without halving them.
    const bool below = sa.lo + sa.hi > sb.lo + sb.hi;
    const Seam seam{below ? sb.hi : sb.lo, below ? sa.lo : sa.hi, below};
    // Pieces 40 and 60 high may lie up to 2 + 6 = 8 apart or overlap by as much. The negated
    // comparison below also refuses a NaN.
    const double tolerance = 2 + 0.1 * std::max(sb.hi - sb.lo, sa.hi - sa.lo);
    if (!(std::abs(seam.beforeEdge - seam.afterEdge) <= tolerance)) return std::nullopt;
    return seam;
}

}  // namespace

// Moves the edges of a trail piece onto whole rows it shares with its neighbours by changing ty
// and d of the matrix. Notes that are not trail pieces, and pieces with no seam, stay as placed.
void Note::fitDrawnQuad(PxCamera& camera, platform::Matrix& matrix, double frameHeight) {
    if (!isSustainNote) return;
    // The predecessor counts as a neighbour only if it points back here, which rules out the head
    // note and a link that has been undone.
    Note* before = prevNote_ && prevNote_->nextPiece_ == this ? prevNote_.get() : nullptr;
    const std::optional<Seam> toBefore = before ? seamBetween(*before, *this, camera) : std::nullopt;
    const std::optional<Seam> toAfter = nextPiece_ ? seamBetween(*this, *nextPiece_, camera) : std::nullopt;
    if (!toBefore && !toAfter) return;
    // The seams are worked out from the quad as placed, so both pieces of a seam round the same
    // number; matrix holds that quad again now.
    QuadSpan own;
    // Just the rows are used, so a width of 1 will do.
    if (!quadSpan(matrix, 1, frameHeight, own)) return;
    double lo = own.lo, hi = own.hi;
    // Both pieces of a seam round the later piece's edge: if that lies at 100.4, the body stops at
    // 100 and the next piece starts at 100.
    if (toBefore) (toBefore->afterBelow ? lo : hi) = std::round(toBefore->afterEdge);
    // Without a seam to the next piece there must be one to the previous, or the function would
    // have returned above, so toBefore can be read in the branches below.
    if (toAfter) {
        // A body reaches to where the next piece starts.
        (toAfter->afterBelow ? hi : lo) = std::round(toAfter->afterEdge);
    } else if (toBefore->afterBelow) {
        hi += lo - own.lo;  // the end keeps its height: moved onto the grid, not stretched
    } else {
        lo += hi - own.hi;
    }
    if (lo == own.lo && hi == own.hi) return;
    // Rounding can push the edges of a very short piece past each other; a height of 0 keeps the
    // quad from turning over.
    const double h = std::max(0.0, hi - lo);
    // The sign of d is kept, so a flipped piece stays flipped with its origin on the lower edge.
    // Rows 100 to 150 with a frame height of 25 give ty 100 and d 2, or ty 150 and d -2.
    if (matrix.d > 0) {
        matrix.ty = lo;
        matrix.d = h / frameHeight;
    } else {
        matrix.ty = lo + h;
        matrix.d = -h / frameHeight;
    }
}

void Note::playLaneAnim(const std::string& suffix) {
    const std::string colour = laneColour(rt::modInt(noteData, 4));
    if (!colour.empty()) animation->play(colour + suffix);
}

// A note with no predecessor reports itself. It is stored as null because a note owning itself
// would not be freed.
NotePtr Note::get_prevNote() {
    return prevNote_ ? prevNote_ : std::static_pointer_cast<Note>(shared_from_this());
}

// Undoes the old link before the pointer is replaced. The new predecessor's nextPiece_ is not set
// here, so fitDrawnQuad does not join the two.
NotePtr Note::set_prevNote(NotePtr value) {
    unlinkFromPrev();
    prevNote_ = value.get() == this ? nullptr : value;
    return value;
}

// The order matters: the lane's tint is applied first, a Hurt Note then clears it, and the splash
// colours are copied last so that they match the final tint.
std::optional<std::string> Note::set_noteType(std::optional<std::string> value) {
    noteSplashTexture = PlayState::chartText("splashSkin");
    if (colorSwap) colorSwap->setLaneTint(noteData);

    if (noteData > -1 && value != noteType) {
        if (value == "GF Sing") {
            gfNote = true;
        } else if (value == "Hurt Note") {
            // mustPress is read at this moment, so it has to be set before the type.
            ignoreNote = mustPress;
            // The prefix goes before the file name, so NOTE_assets is loaded as HURTNOTE_assets.
            reloadNote("HURT");
            noteSplashTexture = "HURTnoteSplashes";
            if (colorSwap) colorSwap->clear();
            missHealth = isSustainNote ? 0.1 : 0.3;
            hitCausesMiss = true;
        } else if (value == "No Animation") {
            noAnimation = true;
        }
        noteType = value;
    }
    if (colorSwap) {
        noteSplashHue = colorSwap->hue;
        noteSplashSat = colorSwap->saturation;
        noteSplashBrt = colorSwap->brightness;
    }
    return value;
}

// reloadNote gets the new name as an argument, since texture still holds the old one while it
// runs. An unchanged name costs no reload.
std::optional<std::string> Note::set_texture(std::optional<std::string> value) {
    if (value != texture) reloadNote(std::string(), value, std::string());
    texture = value;
    return value;
}

void Note::loadPixelGrid(PxSprite& sprite, const std::string& key, int columns, int rows) {
    const PxGraphicAsset sheet = Paths::image("pixelUI/" + key);
    sprite.loadGraphic(sheet);
    // After the first load the size is the whole sheet's; dividing it gives one cell. A 68 by 85
    // sheet with 4 columns and 5 rows has cells of 17 by 17.
    sprite.width /= columns;
    sprite.height /= rows;
    sprite.loadGraphic(sheet, true, rt::toInt(std::floor(sprite.width)), rt::toInt(std::floor(sprite.height)));
}

void Note::reloadNote(const std::optional<std::string>& prefix, const std::optional<std::string>& texture_,
                      const std::optional<std::string>& suffix) {
    std::string skin = texture_.value_or("");
    if (skin.empty()) skin = PlayState::chartText("arrowSkin").value_or("");
    if (skin.empty()) skin = "NOTE_assets";

    const auto& current = animation ? animation->get_curAnim() : nullptr;
    // The name is copied before the new frames are loaded, so that the same animation can be
    // started again on them.
    const std::optional<std::string> lastAnim = current ? std::optional(current->name) : std::nullopt;

    const size_t cut = skin.rfind('/');
    const size_t last = cut == std::string::npos ? 0 : cut + 1;
    // Prefix and suffix go around the file name and not the folder: "skins/arrows" with "HURT"
    // becomes "skins/HURTarrows".
    const std::string key = skin.substr(0, last) + prefix.value_or("") + skin.substr(last) + suffix.value_or("");
    // setGraphicSize writes the scale below, which would lose the stretch of a trail body; the
    // saved height is put back afterwards.
    const double lastScaleY = scale->y;

    if (PlayState::isPixelStage) {
        if (isSustainNote)
            loadPixelGrid(*this, key + "ENDS", 4, 2);
        else
            loadPixelGrid(*this, key, 4, 5);
        setGraphicSize(rt::toInt(width * PlayState::daPixelZoom));
        loadPixelNoteAnims();
        set_antialiasing(false);
    } else {
        set_frames(Paths::getSparrowAtlas(key));
        loadNoteAnims();
        set_antialiasing(ClientPrefs::globalAntialiasing);
    }
    if (isSustainNote) {
        scale->y = lastScaleY;
        if (ClientPrefs::keSustains) scale->y *= 0.75;
    }
    updateHitbox();
    if (lastAnim) animation->play(*lastAnim, true);
    if (inEditor) {
        // Comes last because in the editor a note fills one grid cell, whatever scale was worked
        // out above.
        setGraphicSize(ChartingState::GRID_SIZE, ChartingState::GRID_SIZE);
        updateHitbox();
    }
}

void Note::loadNoteAnims() {
    // The 0 limits the match to frames numbered right after the colour, so "purple hold piece" is
    // not taken for the note itself.
    for (int lane = 0; lane < 4; ++lane) animation->addByPrefix(laneColour(lane) + "Scroll", laneColour(lane) + "0");
    if (isSustainNote) {
        // Lane 0 is kept out of the loop below because its frames are looked up under a prefix of
        // another form. It has to match the atlas letter for letter.
        animation->addByPrefix("purpleholdend", "pruple end hold");
        for (int lane : {2, 3, 1}) animation->addByPrefix(laneColour(lane) + "holdend", laneColour(lane) + " hold end");
        for (int lane : {0, 2, 3, 1}) animation->addByPrefix(laneColour(lane) + "hold", laneColour(lane) + " hold piece");
    }
    setGraphicSize(rt::toInt(width * 0.7));
    updateHitbox();
}

// Cells are counted row by row, four to a row, so lane + 4 is in the second row. For lane 2 of a
// trail the body is cell 2 and the end cell 6.
void Note::loadPixelNoteAnims() {
    if (isSustainNote) {
        for (int lane : {0, 2, 3, 1}) animation->add(laneColour(lane) + "holdend", std::vector<int32_t>{lane + 4});
        for (int lane : {0, 2, 3, 1}) animation->add(laneColour(lane) + "hold", std::vector<int32_t>{lane});
    } else {
        for (int lane : {2, 3, 1, 0}) animation->add(laneColour(lane) + "Scroll", std::vector<int32_t>{lane + 4});
    }
}

void Note::update(double elapsed) {
    PxSprite::update(elapsed);
    const double position = Conductor::songPosition, zone = Conductor::safeZoneOffset;
    if (mustPress) {
        // The early side shrinks with earlyHitMult. With a zone of 166.7 ms and a multiplier of
        // 0.5, a note at 1000 can be hit between the positions 916.7 and 1166.7.
        canBeHit = strumTime > position - zone && strumTime < position + zone * earlyHitMult;
        // Once set, tooLate is not taken back here; a note that was hit in time does not get it.
        if (strumTime < position - zone && !wasGoodHit) tooLate = true;
    } else {
        canBeHit = false;
        // A note the player need not press counts as hit as soon as its time is reached.
        if (strumTime <= position) wasGoodHit = true;
    }
    // Lowers the alpha but does not raise it: a note already fainter than 0.3 stays as it is.
    if (tooLate && !inEditor && alpha > 0.3) set_alpha(0.3);
}

void Note::draw() {
    // coveredBy does not keep the other note alive. Once that one is gone, lock gives nothing and
    // this note is drawn again.
    if (const NotePtr over = coveredBy.lock(); over && NoteLanes::covers(*over, *this)) return;
    PxSprite::draw();
}

void Note::destroy() {
    PxSprite::destroy();
    // Each piece holds the one before it: a destroyed note lets go, so the notes a song has
    // played are freed instead of staying reachable, one after another, from the last one.
    unlinkFromPrev();
    // Must follow unlinkFromPrev, which still reads this pointer.
    prevNote_.reset();
    if (!playClip_) return;
    // The sprite has to let go of the rectangle before it is handed back with put. A clip set by
    // someone else is left alone.
    if (clipRect == playClip_) set_clipRect(nullptr);
    playClip_->put();
    playClip_.reset();
}

// Taken on first use, so a note that is not clipped holds no rectangle; destroy hands it back.
const PxRectPtr& Note::playClip() {
    if (!playClip_) playClip_ = PxRect::get();
    return playClip_;
}

RT_REGISTER_CLASS(Note)

void Note::describe(rt::ClassBuilder<Note>& c) {
    c.name("Note").parent<PxSprite>();
    c.constructor<double, int32_t, NotePtr, bool, bool>({"strumTime", "noteData", "prevNote", "sustainNote", "inEditor"},
                                                        {rt::Dynamic(), false, false});
    c.staticField("swagWidth", &swagWidth);
    c.staticField("PURP_NOTE", &PURP_NOTE);
    c.staticField("BLUE_NOTE", &BLUE_NOTE);
    c.staticField("GREEN_NOTE", &GREEN_NOTE);
    c.staticField("RED_NOTE", &RED_NOTE);
    c.field("strumTime", &Note::strumTime);
    c.field("mustPress", &Note::mustPress);
    c.field("noteData", &Note::noteData);
    c.field("canBeHit", &Note::canBeHit);
    c.field("tooLate", &Note::tooLate);
    c.field("wasGoodHit", &Note::wasGoodHit);
    c.field("ignoreNote", &Note::ignoreNote);
    c.field("hitByOpponent", &Note::hitByOpponent);
    c.field("noteWasHit", &Note::noteWasHit);
    // Goes through the accessors, so a script's write also undoes the old link and a read gives
    // the note itself in place of null.
    c.property("prevNote", &Note::get_prevNote, &Note::set_prevNote);
    c.field("sustainLength", &Note::sustainLength);
    c.field("isSustainNote", &Note::isSustainNote);
    // Writing the type by name runs the setter, so the type's flags, skin and splash colours
    // follow.
    c.property("noteType", &Note::noteType, &Note::set_noteType);
    c.field("eventName", &Note::eventName);
    c.field("eventLength", &Note::eventLength);
    c.field("eventVal1", &Note::eventVal1);
    c.field("eventVal2", &Note::eventVal2);
    c.field("colorSwap", &Note::colorSwap);
    c.field("inEditor", &Note::inEditor);
    c.field("gfNote", &Note::gfNote);
    c.field("earlyHitMult", &Note::earlyHitMult);
    c.field("noteSplashDisabled", &Note::noteSplashDisabled);
    c.field("noteSplashTexture", &Note::noteSplashTexture);
    c.field("noteSplashHue", &Note::noteSplashHue);
    c.field("noteSplashSat", &Note::noteSplashSat);
    c.field("noteSplashBrt", &Note::noteSplashBrt);
    c.field("offsetX", &Note::offsetX);
    c.field("offsetY", &Note::offsetY);
    c.field("offsetAngle", &Note::offsetAngle);
    c.field("multAlpha", &Note::multAlpha);
    c.field("copyX", &Note::copyX);
    c.field("copyY", &Note::copyY);
    c.field("copyAngle", &Note::copyAngle);
    c.field("copyAlpha", &Note::copyAlpha);
    c.field("hitHealth", &Note::hitHealth);
    c.field("missHealth", &Note::missHealth);
    c.property("texture", &Note::texture, &Note::set_texture);
    c.field("noAnimation", &Note::noAnimation);
    c.field("hitCausesMiss", &Note::hitCausesMiss);
    c.field("distance", &Note::distance);
    c.method("loadNoteAnims", &Note::loadNoteAnims);
    c.method("loadPixelNoteAnims", &Note::loadPixelNoteAnims);
    c.method("reloadNote", &Note::reloadNote, {rt::Dynamic(), rt::Dynamic(), rt::Dynamic()});
    c.method("set_noteType", &Note::set_noteType);
    c.method("set_texture", &Note::set_texture);
}
