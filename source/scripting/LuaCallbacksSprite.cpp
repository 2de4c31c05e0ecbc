// Script sprites: made and kept by tag in the play state, put in front of or behind the
// characters, and the sprite operations scripts run on them and on the game's own sprites.
#include "source/scripting/LuaCallbacks.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/group/PxTypedGroupBase.h"
#include "platform/display/BitmapData.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "source/input/ClientPrefs.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ModchartSprite.h"
#include "source/content/Paths.h"

namespace lualib {

namespace {

std::shared_ptr<PxTypedGroupBase> rootGroup() { return objectAs<PxTypedGroupBase>(pathRoot()); }

// Compares by pointer identity, not by value. A null group, or an object that is no PxBasic, gives
// -1 at once, so a null never gets compared with the slots. An object that isn't in the group also
// gives -1.
int32_t memberIndex(const std::shared_ptr<PxTypedGroupBase>& group, const rt::Dynamic& object) {
    const auto basic = objectAs<PxBasic>(object);
    if (!group || !basic) return -1;
    for (int32_t i = 0; i < group->slotCount(); ++i)
        if (group->memberAt(i) == basic) return i;
    return -1;
}

// An image key from a script names a file below the assets or mods folder, never outside.
bool safeImage(KelvorLua* host, const std::string& key) {
    if (Paths::isSafeKey(key)) return true;
    trace(host, "Image key leaves the assets and mods folders: " + key);
    return false;
}

// A new sprite under the tag (the old one there ended first); null when the script keeps as many
// sprites as it may.
ModchartSpritePtr freshSprite(KelvorLua* host, std::string_view callback, const std::string& givenTag, double x,
                              double y, std::string& tag) {
    // Dots go because paths are split into parts and only the first part is tried as a tag, so
    // "my.box" is kept as "mybox". The stripped name goes back through the out parameter, and
    // callers must register the sprite under that one.
    tag = rt::str::replace(givenTag, ".", "");
    // The old sprite ends before a share is taken, so a replacement isn't counted beside the
    // sprite it replaces. It also means that a refused share leaves the tag empty.
    resetSpriteTag(tag);
    ScriptKeeps::Share kept;
    // Without a host nothing is counted and `kept` stays empty. With one, a null share means the
    // script has reached its count.
    if (host && !(kept = host->keeps().take(ScriptKeeps::Kind::Sprite, host->log(), callback))) return nullptr;
    auto sprite = std::make_shared<ModchartSprite>(x, y);
    // The sprite owns its share, so the count is held for as long as the sprite object lives.
    sprite->kept = std::move(kept);
    sprite->set_antialiasing(ClientPrefs::globalAntialiasing);
    return sprite;
}

// Starts the named animation only while the sprite has no current one. The first animation added
// therefore begins by itself, and later additions don't interrupt what is playing.
void playNewAnimation(PxSprite& sprite, const std::string& name) {
    if (sprite.animation && !sprite.animation->get_curAnim()) sprite.animation->play(name, true);
}

// The fallback of 24 matches the default declared for fps in the library's animation callbacks.
int32_t frameRate(const rt::Dynamic& v) { return wholeOf(v, 24); }

}  // namespace

// A script's tag wins over a field of the same name on the root object. Null when neither is a
// sprite.
std::shared_ptr<PxSprite> spriteOrProperty(const std::string& name) {
    if (auto sprite = taggedSprite(name)) return sprite;
    return objectAs<PxSprite>(pathRoot().field(name));
}

// Like spriteOrProperty, but tagged texts are tried between the sprites and the root's fields, so
// a sprite tag hides a text with the same tag.
std::shared_ptr<PxSprite> spriteTextOrProperty(const std::string& name) {
    if (auto sprite = taggedSprite(name)) return sprite;
    if (auto text = objectAs<PxSprite>(taggedText(name))) return text;
    return objectAs<PxSprite>(pathRoot().field(name));
}

// Does nothing for a free tag, so freshSprite can call it without looking first. The local pointer
// keeps the sprite alive through the steps below, even after the group has let go of it, and the
// tag is freed last.
void resetSpriteTag(const std::string& tag) {
    auto sprite = taggedSprite(tag);
    if (!sprite) return;
    sprite->kill();
    if (sprite->wasAdded) {
        if (auto play = objectAs<PxTypedGroupBase>(playStateValue())) play->remove(sprite, true);
    }
    sprite->destroy();
    removeTagged(Tags::Sprites, tag);
}

// Upper and lower case are equal but spaces are not trimmed: "HUD" gives camHUD, while " hud"
// matches nothing. A missing or unknown name falls through to camGame.
PxCameraPtr cameraFromString(const std::optional<std::string>& name) {
    const std::string lower = name ? rt::str::toLowerCase(*name) : std::string();
    const rt::Dynamic play = playStateValue();
    if (lower == "camhud" || lower == "hud") return objectAs<PxCamera>(play.field("camHUD"));
    if (lower == "camother" || lower == "other") return objectAs<PxCamera>(play.field("camOther"));
    return objectAs<PxCamera>(play.field("camGame"));
}

void makeLuaSprite(KelvorLua* host, const std::string& givenTag, const std::optional<std::string>& image, double x,
                   double y) {
    std::string tag;
    auto sprite = freshSprite(host, "makeLuaSprite", givenTag, x, y, tag);
    if (!sprite) return;
    // A missing, empty or refused image only skips the loading; the sprite is still tagged, so a
    // script can give it a graphic later with makeGraphic.
    if (image && !image->empty() && safeImage(host, *image)) sprite->loadGraphic(Paths::image(*image));
    setTagged(Tags::Sprites, tag, rt::Dynamic(sprite));
}

void makeAnimatedLuaSprite(KelvorLua* host, const std::string& givenTag, const std::optional<std::string>& image,
                           double x, double y) {
    std::string tag;
    auto sprite = freshSprite(host, "makeAnimatedLuaSprite", givenTag, x, y, tag);
    if (!sprite) return;
    // Unlike makeLuaSprite, a missing image isn't skipped here: it becomes the key "null" and is
    // looked up as an atlas of that name.
    const std::string key = image.value_or("null");
    if (safeImage(host, key)) sprite->set_frames(Paths::getSparrowAtlas(key));
    setTagged(Tags::Sprites, tag, rt::Dynamic(sprite));
}

void makeGraphic(KelvorLua* host, const std::shared_ptr<PxSprite>& sprite, int32_t width, int32_t height,
                 const std::optional<std::string>& colour) {
    if (!sprite) return;
    // One call would otherwise hold the frame for seconds filling gigabytes.
    const Paths::ImageLimit limit = Paths::imageLimit(Paths::ImageKind::Layer);
    // The product is taken in 64 bits because two int32_t sides can exceed 32: 65536 x 65536 is
    // 4294967296. A size equal to a limit is still allowed.
    if (width > limit.side || height > limit.side || int64_t(width) * height > limit.pixels) {
        // Only the message depends on the host. The refusal holds without one too, and the sprite
        // keeps the graphic it had.
        if (host)
            host->log().write("Script " + host->scriptName + ": makeGraphic of " + std::to_string(width) + "x" +
                              std::to_string(height) + " is larger than " + limit.what + " may be (" +
                              std::to_string(limit.side) + " a side, " + std::to_string(limit.pixels) +
                              " pixels); nothing is made");
        return;
    }
    sprite->makeGraphic(width, height, colorFromText(colour));
}

void addAnimationByPrefix(const std::shared_ptr<PxSprite>& sprite, const std::string& name, const std::string& prefix,
                          const rt::Dynamic& fps, const rt::Dynamic& loop) {
    if (!sprite || !sprite->animation) return;
    sprite->animation->addByPrefix(name, prefix, frameRate(fps), flagOf(loop, true));
    playNewAnimation(*sprite, name);
}

void addAnimationByIndices(const std::shared_ptr<PxSprite>& sprite, const std::string& name, const std::string& prefix,
                           const std::optional<std::string>& indices, const rt::Dynamic& fps) {
    if (!sprite || !sprite->animation) return;
    std::vector<int32_t> frames;
    // Each piece between commas becomes one frame number, in the order written and with repeats
    // kept: "3,4,4" gives 3, 4, 4.
    for (const std::string& piece : rt::str::split(rt::str::trim(indices.value_or("null")), ","))
        frames.push_back(rt::parseIntClamped(piece));
    // The last argument is the loop flag: animations made from indices don't loop, whereas
    // addAnimationByPrefix loops unless told otherwise.
    sprite->animation->addByIndices(name, prefix, frames, "", frameRate(fps), false);
    playNewAnimation(*sprite, name);
}

void objectPlayAnimation(const std::shared_ptr<PxSprite>& sprite, const std::string& name, const rt::Dynamic& forced) {
    if (sprite && sprite->animation) sprite->animation->play(name, flagOf(forced, false));
}

// Looks for any PxObject, not just sprites, among the root's fields. Tagged texts are not
// searched, and an unknown name is ignored without a message.
void setScrollFactor(const std::string& name, double x, double y) {
    std::shared_ptr<PxObject> object = taggedSprite(name);
    if (!object) object = objectAs<PxObject>(pathRoot().field(name));
    if (object && object->scrollFactor) object->scrollFactor->set(x, y);
}

// A sprite already added is left where it is, so changing its layer takes removeLuaSprite with
// destroy off and then a second call here.
void addLuaSprite(const std::string& tag, bool front) {
    auto sprite = taggedSprite(tag);
    if (!sprite || sprite->wasAdded) return;
    const rt::Dynamic root = pathRoot();
    const auto group = objectAs<PxTypedGroupBase>(root);
    if (!group) return;
    if (front) {
        group->add(sprite);
    } else if (isDead()) {
        group->insert(memberIndex(group, root.field("boyfriend")), sprite);
    } else {
        // Inserting at a character group's index puts the sprite just before that group. With
        // gfGroup at 5, boyfriendGroup at 4 and dadGroup at 6, the player's 4 is below 5 and the
        // sprite goes in at 4.
        int32_t position = memberIndex(group, root.field("gfGroup"));
        const int32_t player = memberIndex(group, root.field("boyfriendGroup"));
        const int32_t opponent = memberIndex(group, root.field("dadGroup"));
        if (player < position) position = player;
        else if (opponent < position) position = opponent;
        group->insert(position, sprite);
    }
    // resetSpriteTag and removeLuaSprite read this flag to decide whether a group has to let go of
    // the sprite.
    sprite->wasAdded = true;
}

// Without `destroy` the sprite only leaves the group: it keeps its tag and state, and addLuaSprite
// can put it back. With it, the sprite is killed, destroyed and its tag freed.
void removeLuaSprite(const std::string& tag, bool destroy) {
    auto sprite = taggedSprite(tag);
    if (!sprite) return;
    if (destroy) sprite->kill();
    if (sprite->wasAdded) {
        if (auto group = rootGroup()) group->remove(sprite, true);
        sprite->wasAdded = false;
    }
    if (destroy) {
        sprite->destroy();
        removeTagged(Tags::Sprites, tag);
    }
}

void setGraphicSize(KelvorLua* host, const std::string& name, int32_t width, int32_t height) {
    if (auto sprite = spriteOrProperty(name)) {
        sprite->setGraphicSize(width, height);
        // The hitbox is refreshed after the size has changed, so it is worked out from the new
        // size.
        sprite->updateHitbox();
    } else {
        trace(host, "Couldnt find object: " + name);
    }
}

void scaleObject(KelvorLua* host, const std::string& name, double x, double y) {
    if (auto sprite = spriteOrProperty(name)) {
        sprite->scale->set(x, y);
        sprite->updateHitbox();
    } else {
        trace(host, "Couldnt find object: " + name);
    }
}

void updateHitbox(KelvorLua* host, const std::string& name) {
    if (auto sprite = spriteOrProperty(name)) sprite->updateHitbox();
    else trace(host, "Couldnt find object: " + name);
}

void updateHitboxFromGroup(const std::string& group, int32_t index) {
    if (auto sprite = objectAs<PxSprite>(elementAt(pathRoot().field(group), index))) sprite->updateHitbox();
}

bool setObjectCamera(KelvorLua* host, const std::string& name, const std::optional<std::string>& camera) {
    std::shared_ptr<PxObject> object = taggedSprite(name);
    if (!object) object = objectAs<PxSprite>(taggedText(name));
    if (!object) object = objectAs<PxObject>(pathRoot().field(name));
    if (!object) {
        trace(host, "Object " + name + " doesn't exist!");
        return false;
    }
    // The object's whole camera list is replaced by a list of one. An unknown camera name still
    // succeeds, since cameraFromString falls back to the game camera.
    object->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(1, cameraFromString(camera)));
    return true;
}

bool setBlendMode(KelvorLua* host, const std::string& name, const std::optional<std::string>& blend) {
    auto sprite = spriteOrProperty(name);
    if (!sprite) {
        trace(host, "Object " + name + " doesn't exist!");
        return false;
    }
    // An unknown blend name sets NORMAL and still returns true; false means that the sprite wasn't
    // found.
    sprite->set_blend(blendModeByName(blend));
    return true;
}

void screenCenter(KelvorLua* host, const std::string& name, const std::optional<std::string>& axes) {
    auto sprite = spriteTextOrProperty(name);
    if (!sprite) {
        trace(host, "Object " + name + " doesn't exist!");
        return;
    }
    // Trimmed and lowered, so " X " centres on X alone. Anything other than "x" or "y", a missing
    // value included, centres on both axes.
    const std::string which = rt::str::toLowerCase(rt::str::trim(axes.value_or("xy")));
    sprite->screenCenter(which == "x" ? PxAxes::X : which == "y" ? PxAxes::Y : PxAxes::XY);
}

bool isColliding(const std::string& first, const std::string& second) {
    auto a = spriteTextOrProperty(first);
    auto b = spriteTextOrProperty(second);
    return a && b && PxG::collide(a, b);
}

int32_t getPixelColor(const std::string& name, int32_t x, int32_t y) {
    auto sprite = spriteTextOrProperty(name);
    if (!sprite) return 0;
    const auto pixels = sprite->get_pixels();
    // The unsigned pixel is returned as a signed number, so 0xffff0000 reaches the script as
    // -65536. A missing sprite or bitmap gives 0, which a script can't tell from a pixel whose
    // value is 0.
    return pixels ? static_cast<int32_t>(pixels->getPixel32(x, y)) : 0;
}

}  // namespace lualib
