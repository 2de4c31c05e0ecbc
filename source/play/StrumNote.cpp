#include "source/play/StrumNote.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "runtime/Num.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Note.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"

namespace {

// Atlas prefixes of a lane's poses, by the absolute lane.
struct ReceptorLane {
    const char* rest;
    const char* dir;
};
const ReceptorLane kReceptorLanes[4] = {{"arrowLEFT", "left"}, {"arrowDOWN", "down"}, {"arrowUP", "up"}, {"arrowRIGHT", "right"}};

}  // namespace

StrumNote::StrumNote(double x_, double y_, int32_t leData, int32_t player_) : PxSprite(x_, y_) {
    colorSwap = std::make_shared<ColorSwap>();
    shader = colorSwap->shader;
    noteData = leData;
    player = player_;
    std::string skin = "NOTE_assets";
    const std::optional<std::string> chartSkin = PlayState::chartText("arrowSkin");
    if (chartSkin && chartSkin->size() > 1) skin = *chartSkin;
    set_texture(skin);
    scrollFactor->set(0, 0);
}

std::optional<std::string> StrumNote::set_texture(std::optional<std::string> value) {
    if (value != texture) {
        texture = value;
        reloadNote();
    }
    return value;
}

void StrumNote::addPoses() {
    const int32_t lane = rt::absInt(noteData);
    if (lane < 0 || lane > 3) return;
    if (PlayState::isPixelStage) {
        animation->add("static", std::vector<int32_t>{lane});
        animation->add("pressed", std::vector<int32_t>{lane + 4, lane + 8}, 12, false);
        animation->add("confirm", std::vector<int32_t>{lane + 12, lane + 16}, lane == 2 ? 12 : 24, false);
    } else {
        const ReceptorLane& l = kReceptorLanes[lane];
        animation->addByPrefix("static", l.rest);
        animation->addByPrefix("pressed", std::string(l.dir) + " press", 24, false);
        animation->addByPrefix("confirm", std::string(l.dir) + " confirm", 24, false);
    }
}

void StrumNote::reloadNote() {
    const auto& current = animation->get_curAnim();
    const std::optional<std::string> lastAnim = current ? std::optional(current->name) : std::nullopt;
    const std::string key = texture.value_or("null");
    if (PlayState::isPixelStage) {
        Note::loadPixelGrid(*this, key, 4, 5);
        set_antialiasing(false);
        setGraphicSize(rt::toInt(width * PlayState::daPixelZoom));
        animation->add("green", std::vector<int32_t>{6});
        animation->add("red", std::vector<int32_t>{7});
        animation->add("blue", std::vector<int32_t>{5});
        animation->add("purple", std::vector<int32_t>{4});
    } else {
        set_frames(Paths::getSparrowAtlas(key));
        animation->addByPrefix("green", "arrowUP");
        animation->addByPrefix("blue", "arrowDOWN");
        animation->addByPrefix("purple", "arrowLEFT");
        animation->addByPrefix("red", "arrowRIGHT");
        set_antialiasing(ClientPrefs::globalAntialiasing);
        setGraphicSize(rt::toInt(width * 0.7));
    }
    addPoses();
    updateHitbox();
    if (lastAnim) playAnim(*lastAnim, true);
}

void StrumNote::postAddedToGroup() {
    playAnim("static");
    x += static_cast<double>(Note::swagWidth) * noteData;
    x += 50;
    x += (PxG::width / 2.0) * player;
    ID = noteData;
}

void StrumNote::playAnim(const std::string& anim, bool force) {
    animation->play(anim, force);
    centerOffsets();
    centerOrigin();
    const auto& current = animation->get_curAnim();
    if (!current || current->name == "static")
        colorSwap->clear();
    else
        colorSwap->setLaneTint(noteData);
}

void StrumNote::update(double elapsed) {
    if (resetAnim > 0) {
        resetAnim -= elapsed;
        if (resetAnim <= 0) {
            playAnim("static");
            resetAnim = 0;
        }
    }
    const auto& current = animation->get_curAnim();
    if (current && current->name == "confirm" && !PlayState::isPixelStage) centerOrigin();
    PxSprite::update(elapsed);
}

RT_REGISTER_CLASS(StrumNote)

void StrumNote::describe(rt::ClassBuilder<StrumNote>& c) {
    c.name("StrumNote").parent<PxSprite>();
    c.constructor<double, double, int32_t, int32_t>({"x", "y", "leData", "player"});
    c.field("colorSwap", &StrumNote::colorSwap);
    c.field("resetAnim", &StrumNote::resetAnim);
    c.field("noteData", &StrumNote::noteData);
    c.field("direction", &StrumNote::direction);
    c.field("player", &StrumNote::player);
    c.property("texture", &StrumNote::texture, &StrumNote::set_texture);
    c.method("playAnim", &StrumNote::playAnim, {false});
    c.method("postAddedToGroup", &StrumNote::postAddedToGroup);
    c.method("reloadNote", &StrumNote::reloadNote);
    c.method("set_texture", &StrumNote::set_texture);
}
