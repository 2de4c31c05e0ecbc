/*
 * Turns a character name or a parsed record into a playable sprite, then decides frame by frame
 * what it plays. A name is resolved to a file, read and parsed, with the default character
 * standing in on failure; both constructors end in applyRecord(), which traces bad fields and then
 * applies each by its kind's rule. After that, update() ends sing and special poses through
 * dance(), and animation changes go through playAnim(), which keeps the draw offset in step. The
 * flags specialAnim, danced and danceIdle are the state these methods share.
 */
#include "source/play/Character.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxFactoryArgs.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/content/FieldTrace.h"
#include "source/content/Paths.h"
#include "source/screens/ScreenNotice.h"

#include <cmath>
#include <limits>

// Read afresh by each characterFilePath() and build() call, so a change affects the characters
// built afterwards.
std::string Character::DEFAULT_CHARACTER = "bf";

namespace {

// The value kinds of character files: a number is any JSON number (else 0), an integer the
// number truncated toward zero (true counts 1), a flag true or a number with a non-zero integer part.
double recordNumber(const rt::Dynamic& v) { return v.isNumber() ? v.asFloat() : 0.0; }

int32_t recordInt(const rt::Dynamic& v) {
    if (v.isBool()) return v.asBool() ? 1 : 0;
    const double d = std::trunc(recordNumber(v));
    // Out of range (or not finite) would be undefined as an int; clamp into range instead.
    if (!(d == d)) return 0;
    // Both bounds are exact as doubles. 3000000000 becomes 2147483647, while -2.7 has already been
    // cut to -2 and passes through.
    if (d >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (d <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(d);
}

// 0.5 truncates to 0 and is false, 1 is true, and a string such as "true" is false because it is
// neither a bool nor a number.
bool recordFlag(const rt::Dynamic& v) {
    if (v.isBool()) return v.asBool();
    return v.isNumber() && std::trunc(v.asFloat()) != 0.0;
}

// Gives 0 for anything that is not an array, so a size test also proves the kind. arrayAt() does
// no such check and must come after one.
size_t arraySize(const rt::Dynamic& v) { return v.isArray() ? v.asArray()->size() : 0; }
const rt::Dynamic& arrayAt(const rt::Dynamic& v, size_t i) { return v.asArray()->at(i); }
std::string recordString(const rt::Dynamic& v) { return v.isString() ? v.asString() : std::string(); }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Lets currentAnimName() return a reference even when nothing plays; a local string would dangle.
const std::string kNoAnimation;

// The animation's frame rate: a file's rate that nobody could watch (none, 0, negative, or millions
// a second) is refused for the default one.
int32_t frameRate(const rt::Dynamic& value, const std::string& file, std::size_t index) {
    const std::string field = FieldTrace::entryField("animations", index, "fps");
    const std::string outcome = "using " + std::to_string(Character::kDefaultFps);
    if (!value.isNumber()) {
        if (value.isNull()) FieldTrace::badValue(file, field, "is not given", outcome);
        else FieldTrace::wrongKind(file, field, value, "a number", outcome);
        return Character::kDefaultFps;
    }
    // Truncated before the range test: 23.9 plays at 23, while 0.5 becomes 0 and is refused.
    const double fps = std::trunc(value.asFloat());
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(fps >= 1 && fps <= Character::kMaxFps)) {
        FieldTrace::badValue(file, field, "is " + value.toString() + ", not a frame rate from 1 to " +
                                              std::to_string(Character::kMaxFps), outcome);
        return Character::kDefaultFps;
    }
    return int32_t(fps);
}

// Traces every field of a character record that is of the wrong kind or names a missing file;
// the record is then read as it stands, each such field by its kind's rule.
void checkCharacterRecord(const rt::Dynamic& record, const std::string& file) {
    // A record that is not an object yields null for each key, so the checks below treat its
    // fields as not given instead of failing.
    const auto field = [&](const char* key) { return record.isRecord() ? record.field(key) : rt::Dynamic(); };
    const rt::Dynamic image = field("image");
    // A key that fails isSafeKey is not looked up here; applyRecord() traces that refusal itself.
    if (image.isNull()) FieldTrace::badValue(file, "image", "is not given", "the character has no sheet");
    else if (FieldTrace::text(file, "image", image, "the character has no sheet") && Paths::isSafeKey(image.asString()) &&
             !Paths::imageExists(image.asString()))
        FieldTrace::missingFile(file, "image", "images/" + image.asString() + ".png", "the character has no sheet");
    FieldTrace::number(file, "scale", field("scale"), "using 0, which leaves the sheet's size");
    FieldTrace::numbers(file, "position", field("position"), 2, "using 0 for what is missing");
    FieldTrace::numbers(file, "camera_position", field("camera_position"), 2, "using 0 for what is missing");
    const rt::Dynamic icon = field("healthicon");
    if (FieldTrace::text(file, "healthicon", icon, "using the icon \"face\"") && icon.isString() &&
        HealthIcon::isMissing(icon.asString()))
        FieldTrace::missingFile(file, "healthicon", "images/icons/icon-" + icon.asString() + ".png", "using the icon \"face\"");
    FieldTrace::number(file, "sing_duration", field("sing_duration"), "using 0");
    FieldTrace::flag(file, "flip_x", field("flip_x"), "using false");
    FieldTrace::flag(file, "no_antialiasing", field("no_antialiasing"), "using false");
    const rt::Dynamic colors = field("healthbar_colors");
    // An empty list draws no trace about its length, yet it also leaves the default 255, 0, 0 in
    // place, since applyRecord() wants at least three entries.
    if (FieldTrace::array(file, "healthbar_colors", colors, "using 255, 0, 0") && arraySize(colors) > 0) {
        if (arraySize(colors) < 3)
            FieldTrace::badValue(file, "healthbar_colors", "has fewer than 3 entries", "using 255, 0, 0");
        else
            for (size_t i = 0; i < 3; ++i)
                FieldTrace::number(file, FieldTrace::entryField("healthbar_colors", i), arrayAt(colors, i), "using 0");
    }
    const rt::Dynamic animations = field("animations");
    if (!FieldTrace::array(file, "animations", animations, "using one \"idle\" animation of \"BF idle dance\""))
        return;
    // Stops at the same limit as applyRecord(), so entries that will be dropped are not traced.
    // The fps field is absent here because frameRate() traces it while reading it.
    for (size_t i = 0; i < std::min(arraySize(animations), Character::kMaxAnimations); ++i) {
        const rt::Dynamic& entry = arrayAt(animations, i);
        const std::string at = FieldTrace::entryField("animations", i);
        if (!entry.isRecord()) {
            FieldTrace::wrongKind(file, at, entry, "an object", "it is left out");
            continue;
        }
        FieldTrace::text(file, at + ".anim", entry.field("anim"), "using \"\"");
        FieldTrace::text(file, at + ".name", entry.field("name"), "using \"\"");
        FieldTrace::flag(file, at + ".loop", entry.field("loop"), "using false");
        const rt::Dynamic indices = entry.field("indices");
        if (FieldTrace::array(file, at + ".indices", indices, "using every frame of the prefix"))
            for (size_t k = 0; k < arraySize(indices); ++k)  // the first one only: a list may be long
                if (!FieldTrace::number(file, FieldTrace::entryField(at + ".indices", k), arrayAt(indices, k), "using 0"))
                    break;
        FieldTrace::numbers(file, at + ".offsets", entry.field("offsets"), 2, "using no offset");
    }
}

}  // namespace

Character::Character(double x, double y, const std::string& character, bool isPlayer) : PxSprite(x, y) {
    build(character, isPlayer, nullptr);
}

Character::Character(double x, double y, const std::string& character, bool isPlayer, const rt::Dynamic& record)
    : PxSprite(x, y) {
    // The record is only borrowed for the length of this call; build() takes a pointer so that
    // null can mean "read the file".
    build(character, isPlayer, &record);
}

std::string Character::characterFilePath(const std::string& name) {
    const std::string fallback = "assets/characters/" + DEFAULT_CHARACTER + ".json";
    // Checked before the name is joined into any path, so a refused name never reaches the file
    // system.
    if (!Paths::isSafeKey(name)) {
        RT_TRACE("Refused the character name " + rt::traceQuote(name) + " (it leaves the assets and mods trees); using " +
                 fallback);
        return fallback;
    }
    const std::string key = "characters/" + name + ".json";
    // The mods tree is asked first, so a mod's file wins over one of the same name in assets.
    const std::string inMods = Paths::modFolders(key);
    if (platform::FileSystem::exists(inMods)) return inMods;
    if (platform::FileSystem::exists("assets/" + key)) return "assets/" + key;
    // Returned without testing that it exists; if it does not, the read in build() is what fails.
    return fallback;
}

rt::Dynamic Character::parseCharacterFile(const std::string& text, const std::string& path) {
    return Paths::parseJsonObject(text, "character", path);
}

void Character::build(const std::string& character, bool player, const rt::Dynamic* given) {
    // Set before anything else because applyRecord() uses the name in its traces and, for a given
    // record, to work out sourceFile.
    curCharacter = character;
    isPlayer = player;
    antialiasing = ClientPrefs::globalAntialiasing;
    if (given) {
        applyRecord(*given);
        return;
    }
    const std::string path = characterFilePath(curCharacter);
    const std::string fallback = "assets/characters/" + DEFAULT_CHARACTER + ".json";
    // Getting the default's path for another name means that name has no file. Unsafe names are
    // left out since characterFilePath() has already traced them.
    if (path == fallback && curCharacter != DEFAULT_CHARACTER && Paths::isSafeKey(curCharacter)) {
        fallbackReason = "The character " + rt::traceQuote(curCharacter) + " has no file characters/" + rt::traceCut(curCharacter) +
                         ".json in the mods or the assets; using " + DEFAULT_CHARACTER;
        RT_TRACE(fallbackReason);
    }
    sourceFile = path;
    rt::Dynamic record;
    try {
        const auto text = platform::FileSystem::getContent(path, kMaxFileBytes);
        record = parseCharacterFile(text, path);
    } catch (const std::exception& e) {
        // A broken file of a mod or a character: say which, and stand in the default character.
        if (path == fallback) throw rt::Error(std::string("Cannot read the character file ") + path + ": " + e.what());
        // Reached only when the failed file is not the default's own, for which the error is
        // rethrown above because nothing is left to stand in. A default character whose mod copy
        // is broken also lands here and gets the assets copy.
        fallbackReason = std::string("Cannot read the character file ") + path + ": " + e.what() + "; using " + fallback;
        RT_TRACE(fallbackReason);
        // Must follow the file actually used, as applyRecord() names it in its traces. An error
        // from the read below is not caught here and leaves the constructor.
        sourceFile = fallback;
        record = parseCharacterFile(platform::FileSystem::getContent(fallback), fallback);
    }
    // The player sees another character than the one asked for: say why on the screen too.
    if (!fallbackReason.empty())
        if (auto notice = ScreenNotice::ofCurrentScreen()) notice->show(fallbackReason);
    applyRecord(record);
}

// The order matters: frames come before the scaling that reads their width and before the
// animations cut from them, and the dance and the player's mirroring come last, once animations
// and facing are known.
void Character::applyRecord(const rt::Dynamic& record) {
    // Empty only when the record was handed in directly; the file path in build() has set it by
    // now.
    if (sourceFile.empty()) sourceFile = characterFilePath(curCharacter);
    checkCharacterRecord(record, sourceFile);
    const auto field = [&](const char* key) { return record.isRecord() ? record.field(key) : rt::Dynamic(); };
    const rt::Dynamic image = field("image");
    std::string imageKey = recordString(image);
    if (!imageKey.empty() && !Paths::isSafeKey(imageKey)) {
        RT_TRACE("Refused the image " + rt::traceQuote(imageKey) + " of the character " + rt::traceQuote(curCharacter) +
                 " (it leaves the assets and mods trees)");
        // With the key cleared no frames are set, but the rest of the record still applies.
        // imageFile below keeps the value as the record gave it.
        imageKey.clear();
    }
    if (!imageKey.empty()) {
        // A text file beside the image selects the packer kind of atlas. Both the disk and the
        // asset library are asked, so either place is enough.
        const std::string txt = Paths::getPath("images/" + imageKey + ".txt", "TEXT");
        const bool packer = platform::FileSystem::exists(txt) || platform::Assets::exists(txt);
        setFrames(Paths::characterAtlas(imageKey, packer));
    }
    imageFile = image;

    const rt::Dynamic scaleValue = field("scale");
    // Exactly 1 is skipped because jsonScale already holds 1. A scale that is missing or not a
    // number does enter, as 0.
    if (!(scaleValue.isNumber() && scaleValue.asFloat() == 1.0)) {
        jsonScale = recordNumber(scaleValue);
        // Cut to whole pixels: a width of 101 at scale 1.5 gives 151.5 and so 151.
        const double w = std::trunc(width * jsonScale);
        // Converting a double outside the int32_t range is undefined, so a width that is not
        // finite or reaches 1e9 in size is passed as 0.
        setGraphicSize(std::isfinite(w) && std::fabs(w) < 1e9 ? int32_t(w) : 0, 0);
        updateHitbox();
    }

    positionArray = field("position");
    cameraPosition = field("camera_position");
    healthIcon = field("healthicon");
    singDuration = recordNumber(field("sing_duration"));

    set_flipX(recordFlag(field("flip_x")));
    // The flag is stored as well as applied because the final setting further down is worked out
    // again from it and the player's preference; either one can turn smoothing off.
    if (recordFlag(field("no_antialiasing"))) {
        set_antialiasing(false);
        noAntialiasing = true;
    }
    const rt::Dynamic colors = field("healthbar_colors");
    // Fewer than three entries leave the default colour whole instead of mixing it with the
    // file's. Entries past the third are kept too.
    if (arraySize(colors) >= 3) {
        healthColorArray.assign(arraySize(colors), 0);
        for (size_t i = 0; i < healthColorArray.size(); ++i) healthColorArray[i] = recordInt(arrayAt(colors, i));
    }
    set_antialiasing(!noAntialiasing && ClientPrefs::globalAntialiasing);

    animationsArray = field("animations");
    if (arraySize(animationsArray) > kMaxAnimations) {
        RT_TRACE("The character file " + sourceFile + " lists " + std::to_string(arraySize(animationsArray)) +
                 " animations, more than " + std::to_string(kMaxAnimations) + "; the first " +
                 std::to_string(kMaxAnimations) + " are kept");
        const rt::ArrayData& all = *animationsArray.asArray();
        // Builds a new array instead of shortening the old one, which the caller's record may
        // share. The copy is complete before the assignment, while the old array is still held.
        animationsArray = rt::makeArray(std::vector<rt::Dynamic>(all.begin(), all.begin() + kMaxAnimations));
    }
    if (arraySize(animationsArray) > 0) {
        const rt::Array entries = animationsArray.asArray();  // held: the range must outlive the loop
        // n counts skipped entries too, so a trace from frameRate() names the entry's true place
        // in the file.
        for (size_t n = 0; n < entries->size(); ++n) {
            const rt::Dynamic& entry = (*entries)[n];
            if (!entry.isRecord()) continue;
            const auto get = [&](const char* key) { return entry.field(key); };
            const std::string anim = recordString(get("anim"));
            const std::string prefix = recordString(get("name"));
            const int32_t rate = frameRate(get("fps"), sourceFile, n);
            const bool looped = recordFlag(get("loop"));
            const rt::Dynamic indices = get("indices");
            // A non-empty list picks single frames of the prefix; an empty or absent one plays
            // them all.
            if (arraySize(indices) > 0) {
                std::vector<int32_t> frames;
                frames.reserve(arraySize(indices));
                for (const rt::Dynamic& i : *indices.asArray()) frames.push_back(recordInt(i));
                animation->addByIndices(anim, prefix, frames, "", rate, looped);
            } else {
                animation->addByPrefix(anim, prefix, rate, looped);
            }
            const rt::Dynamic offsets = get("offsets");
            // With fewer than two values nothing is stored, and playAnim() then draws the
            // animation at 0, 0.
            if (arraySize(offsets) >= 2)
                addOffset(anim, recordNumber(arrayAt(offsets, 0)), recordNumber(arrayAt(offsets, 1)));
        }
    } else {
        quickAnimAdd("idle", "BF idle dance");
    }
    // Taken before the mirroring at the end, so it holds the file's own facing: with flip_x false,
    // a player ends with originalFlipX false and flipX true.
    originalFlipX = flipX;
    // Looks at the stored offsets, not the animations, so a miss animation counts only if its
    // entry gave two offsets.
    hasMissAnimations = animOffsets->exists("singLEFTmiss") || animOffsets->exists("singDOWNmiss") ||
                        animOffsets->exists("singUPmiss") || animOffsets->exists("singRIGHTmiss");
    // Must run after the animations are registered and before dance(), which chooses between the
    // two dance styles by the result.
    recalculateDanceIdle();
    dance();
    if (isPlayer) set_flipX(!flipX);
}

// The reference points into the current animation's own name, so use it before that animation can
// be replaced or removed.
const std::string& Character::currentAnimName() const {
    const auto& cur = animation->get_curAnim();
    return cur && cur->name ? *cur->name : kNoAnimation;
}

bool Character::currentAnimFinished() const {
    const auto& cur = animation->get_curAnim();
    return cur && cur->finished;
}

// A colour tween holds its character as its target: cancel and drop it, or the pair keeps itself alive.
void Character::destroy() {
    if (colorTween) colorTween->cancel();
    colorTween = nullptr;
    PxSprite::destroy();
}

void Character::update(double elapsed) {
    if (!debugMode && animation->get_curAnim()) {
        // While the timer runs, a finished special pose is not ended by the branch below. Once it
        // runs out, a special "hey" or any "cheer" goes back to dancing; another animation is left
        // as it is.
        if (heyTimer > 0) {
            heyTimer -= elapsed;
            if (heyTimer <= 0) {
                const std::string& name = currentAnimName();
                if ((specialAnim && name == "hey") || name == "cheer") {
                    // Cleared first, because dance() returns at once while specialAnim is set.
                    specialAnim = false;
                    dance();
                }
                heyTimer = 0;
            }
        } else if (specialAnim && currentAnimFinished()) {
            specialAnim = false;
            dance();
        }

        // Players are left out here; their sing pose is not ended by this timer.
        if (!isPlayer) {
            if (startsWith(currentAnimName(), "sing")) holdTimer += elapsed;
            // singDuration counts steps, and 0.001 turns stepCrochet into the unit of elapsed: at
            // 125 and a singDuration of 4 the pose ends after 0.5. A singDuration of 0 makes the
            // test true on each update.
            if (holdTimer >= Conductor::stepCrochet * 0.001 * singDuration) {
                dance();
                holdTimer = 0;
            }
        }

        if (currentAnimFinished()) {
            // Reused buffer: a finished idle stays finished for many frames.
            static std::string loop;
            // A finished "idle" moves on to "idle-loop" if that exists. The buffer is shared by
            // all characters, so updates must stay on one thread.
            loop.assign(currentAnimName()).append("-loop");
            if (animation->exists(loop)) playAnim(loop);
        }
    }
    // Runs last, so the sprite's own update sees the animation chosen above.
    PxSprite::update(elapsed);
}

void Character::dance() {
    // Neither the debug mode nor a special pose may be interrupted by the owner's regular dance
    // calls.
    if (debugMode || specialAnim) return;
    if (danceIdle) {
        // Flipped before use: danced starts false, so the first call plays danceRight and the next
        // danceLeft.
        danced = !danced;
        playAnim((danced ? "danceRight" : "danceLeft") + idleSuffix);
    } else if (animation->exists("idle" + idleSuffix)) {
        playAnim("idle" + idleSuffix);
    }
}

void Character::playAnim(const std::string& name, bool force, bool reversed, int32_t frame) {
    // Any new animation ends the special state, so a caller that wants a protected pose must set
    // specialAnim after this call, not before.
    specialAnim = false;
    animation->play(name, force, reversed, frame);
    double ox = 0, oy = 0;
    if (const rt::Dynamic* entry = animOffsets->find(name); entry && entry->isArray()) {
        if (arraySize(*entry) > 0) ox = recordNumber(arrayAt(*entry, 0));
        if (arraySize(*entry) > 1) oy = recordNumber(arrayAt(*entry, 1));
    }
    // Set even when no offset is stored, or the previous animation's shift would remain.
    offset->set(ox, oy);
    // Keeps the sway in step with the sing pose for names beginning with "gf". After singLEFT
    // danced is true, so the next dance() flips it to false and plays danceLeft; after singRIGHT
    // it plays danceRight.
    if (startsWith(curCharacter, "gf")) {
        if (name == "singLEFT") danced = true;
        else if (name == "singRIGHT") danced = false;
        else if (name == "singUP" || name == "singDOWN") danced = !danced;
    }
}

void Character::addOffset(const std::string& name, double x, double y) {
    // Stored in the two-entry form that playAnim() reads back; a second call for the same name
    // replaces the first.
    animOffsets->set(name, rt::Dynamic(rt::makeArray({x, y})));
}

void Character::quickAnimAdd(const std::string& name, const std::string& prefix) {
    animation->addByPrefix(name, prefix, 24, false);
}

void Character::recalculateDanceIdle() {
    // Both sides must exist, otherwise dance() uses the plain idle. Call this again after changing
    // idleSuffix or adding dance animations, as the result is stored and not looked up on each
    // dance.
    danceIdle = animation->exists("danceLeft" + idleSuffix) && animation->exists("danceRight" + idleSuffix);
}

RT_REGISTER_CLASS(Character)
void Character::describe(rt::ClassBuilder<Character>& c) {
    c.name("Character").parent<PxSprite>();
    // Offers the constructor that reads a file; the one taking a ready record is not reachable
    // through this factory.
    c.factory({"x", "y", "character", "isPlayer"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<Character>(argOr(args, 0, 0.0), argOr(args, 1, 0.0),
                                           argOr<std::string>(args, 2, "bf"), argOr(args, 3, false));
    });
    c.staticField("DEFAULT_CHARACTER", &DEFAULT_CHARACTER);
    c.field("animOffsets", &Character::animOffsets);
    c.field("debugMode", &Character::debugMode);
    c.field("isPlayer", &Character::isPlayer);
    c.field("curCharacter", &Character::curCharacter);
    c.field("colorTween", &Character::colorTween);
    c.field("holdTimer", &Character::holdTimer);
    c.field("heyTimer", &Character::heyTimer);
    c.field("specialAnim", &Character::specialAnim);
    c.field("animationNotes", &Character::animationNotes);
    c.field("stunned", &Character::stunned);
    c.field("singDuration", &Character::singDuration);
    c.field("idleSuffix", &Character::idleSuffix);
    c.field("danceIdle", &Character::danceIdle);
    c.field("healthIcon", &Character::healthIcon);
    c.field("animationsArray", &Character::animationsArray);
    c.field("positionArray", &Character::positionArray);
    c.field("cameraPosition", &Character::cameraPosition);
    c.field("hasMissAnimations", &Character::hasMissAnimations);
    c.field("imageFile", &Character::imageFile);
    c.field("jsonScale", &Character::jsonScale);
    c.field("noAntialiasing", &Character::noAntialiasing);
    c.field("originalFlipX", &Character::originalFlipX);
    c.field("healthColorArray", &Character::healthColorArray);
    c.field("danced", &Character::danced);
    c.method("update", &Character::update);
    c.method("dance", &Character::dance);
    // The list supplies the trailing force, reversed and frame, so a caller by name may pass the
    // animation alone.
    c.method("playAnim", &Character::playAnim, {false, false, 0});
    c.method("addOffset", &Character::addOffset, {0.0, 0.0});
    c.method("quickAnimAdd", &Character::quickAnimAdd);
    c.method("recalculateDanceIdle", &Character::recalculateDanceIdle);
}
