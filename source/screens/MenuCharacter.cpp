/*
 * Turns a character name into a posed, animated sprite. changeCharacter resolves the name to a
 * JSON path with characterFilePath, parses that file and hands the record to applyRecord, which
 * loads the atlas, the two animations, the scale and the offset. The checks in applyRecord throw
 * before the sprite's frames are replaced, so changeCharacter can catch the error, try the default
 * character's file and hide the sprite when that fails too. What went wrong stays in
 * `fallbackReason` and `lacking` until the next change of name, for a screen to read and join with
 * lackingLine.
 */
#include "source/screens/MenuCharacter.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxFactoryArgs.h"
#include "platform/system/FileSystem.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/content/FieldTrace.h"
#include "source/content/Paths.h"
#include "source/screens/ScreenNotice.h"

#include <cmath>

RT_REGISTER_CLASS(MenuCharacter)

std::string MenuCharacter::DEFAULT_CHARACTER = "bf";

namespace {
const std::string menuCharacterFolder = "images/menucharacters/";

// A missing field or one of another kind counts as 0 instead of throwing; menuCharacterText does
// the same with an empty string.
double menuCharacterNumber(const rt::Dynamic& v) { return v.isNumber() ? v.toNumber() : 0; }

// The number, or `fallback` with a line naming the file when it is not one the character can be
// seen at.
double menuCharacterBounded(const std::string& file, const std::string& field, double value, bool usable,
                            const std::string& range, double fallback) {
    // The caller does the range test and passes its result as `usable`; `range` is only the
    // wording for the traced line.
    if (usable) return value;
    FieldTrace::badValue(file, field, "is " + rt::Dynamic(value).toString() + ", not " + range,
                         "using " + rt::Dynamic(fallback).toString());
    return fallback;
}
std::string menuCharacterText(const rt::Dynamic& v) { return v.isString() ? v.toString() : std::string(); }
}  // namespace

MenuCharacter::MenuCharacter(double x, const std::optional<std::string>& name) : PxSprite(x, 0) {
    // `character` holds no value yet, and that equals no name, so this first change goes through
    // even for an empty name.
    changeCharacter(name ? name : DEFAULT_CHARACTER);
}

std::string MenuCharacter::characterFilePath(const std::string& name) {
    // This path is returned without checking that it exists, so a caller must be ready for the
    // read to fail.
    const std::string fallback = Paths::getPreloadPath(menuCharacterFolder + DEFAULT_CHARACTER + ".json");
    // The name becomes part of a path, so it is tested before the first lookup; a refused one ends
    // at the default character in the assets.
    if (!Paths::isSafeKey(name)) {
        RT_TRACE("Refused the menu character name " + rt::traceQuote(name) + " (it leaves the assets and mods trees); using " + fallback);
        return fallback;
    }
    const std::string key = menuCharacterFolder + name + ".json";
    const std::string inMods = Paths::modFolders(key);
    if (platform::FileSystem::exists(inMods)) return inMods;
    if (platform::FileSystem::exists(Paths::getPreloadPath(key))) return Paths::getPreloadPath(key);
    return fallback;
}

void MenuCharacter::changeCharacter(const std::optional<std::string>& name) {
    const std::string wanted = name.value_or(DEFAULT_CHARACTER);
    // The same name again returns before the file is read, even when the last attempt ended in the
    // default character or a hidden sprite. Editing a file on disk therefore shows only after a
    // change to another name and back.
    if (character == wanted) return;
    character = wanted;
    fallbackReason.clear();
    lacking.clear();
    set_antialiasing(ClientPrefs::globalAntialiasing);
    set_visible(true);
    // applyRecord writes the scale only when it differs from 1, so the previous character's scale
    // has to be undone here: after one of 1.5, a file with scale 1 would otherwise still be drawn
    // at 1.5.
    scale->set(1, 1);
    updateHitbox();
    // Hiding on purpose is no failure: it returns before the lookup, with both report strings
    // empty.
    if (wanted.empty()) {
        set_visible(false);
        return;
    }
    const std::string path = characterFilePath(wanted);
    // The default name goes through the same search, so a copy of its file in the mods is
    // preferred to the one in the assets.
    const std::string fallback = characterFilePath(DEFAULT_CHARACTER);
    // A name that fails isSafeKey is left out because characterFilePath has already traced it.
    if (path == fallback && wanted != DEFAULT_CHARACTER && Paths::isSafeKey(wanted)) {
        // No line here: the story menu says so once per week file, naming the week's field. The
        // screen showing this character says so on its notice, from `lacking`.
        lacking = menuCharacterFolder + wanted + ".json";
        fallbackReason = "The menu character " + rt::traceQuote(wanted) + " has no file " + menuCharacterFolder + rt::traceCut(wanted) + ".json" +
                         " in the mods or the assets; using " + DEFAULT_CHARACTER;
    }
    // The named file comes first, then the default's. For a broken x.json the first pass traces
    // the error and the second applies the default; when both entries are the same path, the break
    // at the end of the loop stops it from being read twice.
    for (const std::string& file : {path, fallback}) {
        try {
            applyRecord(Paths::parseJsonObject(platform::FileSystem::getContent(file), "menu character", file), file);
            return;
        } catch (const std::exception& e) {
            // A broken file of a mod: say which, and stand in the default character.
            const std::string line = std::string("Cannot read the menu character file ") + file + ": " + e.what() +
                                     (file == fallback ? std::string() : "; using " + DEFAULT_CHARACTER);
            RT_TRACE(line);
            // The first cause is kept. If the default's file fails as well, its line is traced,
            // but these two fields still name what was wrong with the wanted character.
            if (fallbackReason.empty()) fallbackReason = line;
            if (lacking.empty()) lacking = "a usable " + file;
        }
        if (file == fallback) break;
    }
    // Reached only when no file could be applied. The sprite may still hold the previous
    // character's frames, so it is hidden.
    set_visible(false);
}

// With three items and the subject "Week", the result is "Week lacks a, b, c", or "Week lacks 3
// files: a and 2 more" when that is too wide. A single item is returned whole at whatever width,
// since a count would not shorten it.
std::string MenuCharacter::lackingLine(const std::string& subject, const std::vector<std::string>& items) {
    if (items.empty()) return {};
    std::string all = subject + " lacks " + items[0];
    for (std::size_t i = 1; i < items.size(); ++i) all += ", " + items[i];
    if (items.size() == 1 || ScreenNotice::fitsWhole(all)) return all;
    return subject + " lacks " + std::to_string(items.size()) + " files: " + items[0] + " and " +
           std::to_string(items.size() - 1) + " more";
}

void MenuCharacter::applyRecord(const rt::Dynamic& record, const std::string& file) {
    // The image is the one field the character cannot do without: a bad one throws, while a bad
    // value in the fields further down is traced and replaced.
    const rt::Dynamic imageValue = record.field("image");
    if (!imageValue.isString()) throw rt::Error(FieldTrace::wrongKindText("image", imageValue, "a string"));
    const std::string image = imageValue.asString();
    if (!Paths::isSafeKey(image)) throw rt::Error("the image \"" + image + "\" leaves the assets and mods trees");
    const std::string key = "menucharacters/" + image;
    if (!Paths::imageExists(key))
        throw rt::Error("\"image\" names images/" + key + ".png, which is not there");
    auto atlas = Paths::getSparrowAtlas(key);
    if (!atlas) throw rt::Error("no atlas for the image \"" + image + "\"");
    // These four calls report bad fields under the file's name; their results are not used. The
    // values are read again below, with the replacements the messages announce.
    FieldTrace::text(file, "idle_anim", record.field("idle_anim"), "using \"\"");
    FieldTrace::text(file, "confirm_anim", record.field("confirm_anim"), "using \"\"");
    FieldTrace::number(file, "scale", record.field("scale"), "using 0");
    FieldTrace::numbers(file, "position", record.field("position"), 2, "using 0 for what is missing");
    // The frames go in before the animations, which pick theirs by name prefix from this atlas.
    set_frames(atlas);
    animation->addByPrefix("idle", menuCharacterText(record.field("idle_anim")), 24);
    animation->addByPrefix("confirm", menuCharacterText(record.field("confirm_anim")), 24, false);
    // The file's own rule: a missing scale counts as 0.
    const double given = menuCharacterNumber(record.field("scale"));
    // The test is on the size without its sign, so -2 passes and is applied as -2. A scale of
    // 0.005 or 250 is replaced by 1, and so is a NaN, which fails every comparison.
    const double size = std::fabs(given);
    const double s = menuCharacterBounded(file, "scale", given, size == 0 || (size >= kMinScale && size <= kMaxScale),
                                          "0 or from " + rt::Dynamic(kMinScale).toString() + " to " +
                                              rt::Dynamic(kMaxScale).toString() + " either way",
                                          1);
    if (s != 1) {
        scale->set(s, s);
        updateHitbox();
    }
    const rt::Dynamic position = record.field("position");
    // Reads one entry of the position: no array, a short one or an entry that is not a number
    // gives 0. [20, 20000] becomes (20, 0), with a line for the second entry.
    const auto at = [&position, &file](size_t i) {
        const auto& a = position.isArray() ? position.asArray() : nullptr;
        const double v = a && i < a->size() ? menuCharacterNumber((*a)[i]) : 0.0;
        return menuCharacterBounded(file, FieldTrace::entryField("position", i), v, std::fabs(v) <= kMaxOffset,
                                    "from " + rt::Dynamic(-kMaxOffset).toString() + " to " +
                                        rt::Dynamic(kMaxOffset).toString(),
                                    0);
    };
    // Written after updateHitbox, so that the offset from the file is the last one set.
    offset->set(at(0), at(1));
    animation->play("idle");
}

void MenuCharacter::describe(rt::ClassBuilder<MenuCharacter>& c) {
    c.name("MenuCharacter").parent<PxSprite>();
    c.factory({"x", "character"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        // A null or other non-string name from a script falls back to the default character; an
        // empty string is passed on and hides the sprite.
        const bool given = args.size() > 1 && args[1].isString();
        return std::make_shared<MenuCharacter>(argOr(args, 0, 0.0),
                                               given ? std::optional<std::string>(args[1].toString()) : DEFAULT_CHARACTER);
    });
    c.field("character", &MenuCharacter::character);
    c.method("changeCharacter", &MenuCharacter::changeCharacter, {rt::Dynamic("bf")});
    c.staticField("DEFAULT_CHARACTER", &DEFAULT_CHARACTER);
    c.staticFunction("characterFilePath", &MenuCharacter::characterFilePath);
}
