/*
 * Plays a dialogue described by a JSON record, with a bubble, sliding portraits and typed text.
 * parseDialogue reads a file and limits its speeds and line lengths; the constructor then spawns
 * one DialogueCharacter per speaker and shows the first line at once. From there update handles
 * accept presses, switches portraits and bubble between their animations and slides the portraits.
 * currentText is the index where the search for the next line starts, and lastCharacter is the
 * speaker's index in arrayCharacters. Closing has two stages: beginClosing runs once, then
 * closingStep runs on each update until bubble and backdrop are gone, and calls finishThing.
 */
#include "source/cutscenes/DialogueBoxOrvel.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxFactoryArgs.h"
#include "platform/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/screens/Alphabet.h"
#include "source/input/ClientPrefs.h"
#include "source/cutscenes/DialogueAccept.h"
#include "source/content/FieldTrace.h"
#include "source/content/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace {

// Bubble animations are named prefix + type, with "Open" added for the opening one, as in
// "center-angryOpen". The loops over these prefixes rely on that pattern.
const char* const kDialogueBubblePrefixes[] = {"", "center-"};

// A null record, an absent key and a null value all give an empty string; a value of another kind
// is turned into its text.
std::string dialogueText(const rt::Dynamic& record, const char* key) {
    const rt::Dynamic v = record.isNull() ? rt::Dynamic() : record.field(key);
    return v.isNull() ? std::string() : v.toString();
}

double dialogueNumber(const rt::Dynamic& value, double fallback) {
    return value.isNumber() ? value.asFloat() : fallback;
}

// Element i of a two-number array field; a missing array or element counts as 0.
double dialoguePairAt(const rt::Dynamic& record, const char* key, size_t i) {
    const rt::Dynamic v = record.isNull() ? rt::Dynamic() : record.field(key);
    if (!v.isArray() || i >= v.asArray()->size()) return 0;
    return dialogueNumber(v.asArray()->at(i), 0);
}

// The error_code overload keeps a bad or unreadable path from throwing; it simply counts as no
// file.
bool dialogueIsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Takes a member out of the box for good.
void dialogueDiscard(PxSpriteGroup& box, const PxSpritePtr& member) {
    // The member leaves the group before it is destroyed, so the group does not go on to update or
    // destroy a dead sprite.
    member->kill();
    box.remove(member);
    member->destroy();
}

// A null sprite or one with no current animation gives nullopt, which compares unequal to every
// name.
std::optional<std::string> dialogueAnimName(const PxSpritePtr& sprite) {
    const auto& anim = sprite ? sprite->animation->get_curAnim() : nullptr;
    return anim ? anim->name : std::nullopt;
}

// Lines for a portrait file's fields of the wrong kind and an image that is not there.
void checkPortraitRecord(const rt::Dynamic& record, const std::string& file) {
    // These checks only write trace lines and leave the record unchanged; the readers apply the
    // fallbacks themselves. The picture is looked up only when its key is safe, as the constructor
    // traces an unsafe one.
    const rt::Dynamic image = record.field("image");
    if (FieldTrace::text(file, "image", image, "the portrait has no picture") && image.isString() &&
        Paths::isSafeKey(image.asString()) && !Paths::imageExists("dialogue/" + image.asString()))
        FieldTrace::missingFile(file, "image", "images/dialogue/" + image.asString() + ".png", "the portrait has no picture");
    FieldTrace::text(file, "dialogue_pos", record.field("dialogue_pos"), "using the left side");
    FieldTrace::number(file, "scale", record.field("scale"), "using 0");
    FieldTrace::numbers(file, "position", record.field("position"), 2, "using 0 for what is missing");
    const rt::Dynamic list = record.field("animations");
    if (!FieldTrace::array(file, "animations", list, "the portrait has no expressions") || !list.isArray()) return;
    for (std::size_t i = 0; i < list.asArray()->size(); ++i) {
        const rt::Dynamic& entry = list.asArray()->at(i);
        const std::string at = FieldTrace::entryField("animations", i);
        if (!entry.isRecord()) {
            FieldTrace::wrongKind(file, at, entry, "an object", "it is left out");
            continue;
        }
        for (const char* key : {"anim", "loop_name", "idle_name"})
            FieldTrace::text(file, at + "." + key, entry.field(key), "using its text");
        for (const char* key : {"loop_offsets", "idle_offsets"})
            FieldTrace::numbers(file, at + "." + key, entry.field(key), 2, "using 0 for what is missing");
    }
}

// Lines for a dialogue file's fields of the wrong kind; for each key only its first such line,
// as a long file may repeat one mistake on every line.
void checkDialogueRecord(const rt::Dynamic& record, const std::string& file) {
    const rt::Dynamic lines = record.field("dialogue");
    if (lines.isNull()) FieldTrace::badValue(file, "dialogue", "is not given", "there is nothing to show");
    if (!FieldTrace::array(file, "dialogue", lines, "there is nothing to show") || !lines.isArray()) return;
    // One row per key of a line: number picks the kind of check, outcome is the wording of the
    // trace, and traced is set once that key has been reported.
    struct Key {
        const char* name;
        bool number;
        const char* outcome;
        bool traced;
    };
    Key keys[] = {{"portrait", false, "using its text", false}, {"expression", false, "using its text", false},
                  {"text", false, "using its text", false},     {"boxState", false, "using its text", false},
                  {"speed", true, "using 0.05", false}};
    // Entries that are not objects are reported once too, separately from the keys.
    bool entryTraced = false;
    for (std::size_t i = 0; i < lines.asArray()->size(); ++i) {
        const rt::Dynamic& line = lines.asArray()->at(i);
        if (!line.isRecord()) {
            if (!entryTraced) FieldTrace::wrongKind(file, FieldTrace::entryField("dialogue", i), line, "an object", "it is left out");
            entryTraced = true;
            continue;
        }
        for (Key& key : keys) {
            // If "text" is of the wrong kind in entries 3 and 9, only entry 3 gets a line, while
            // the other keys are still checked in every entry.
            if (key.traced) continue;
            const std::string field = FieldTrace::entryField("dialogue", i, key.name);
            key.traced = !(key.number ? FieldTrace::number(file, field, line.field(key.name), key.outcome)
                                      : FieldTrace::text(file, field, line.field(key.name), key.outcome));
        }
    }
}

}  // namespace

// ---- portraits ----

std::string DialogueCharacter::IDLE_SUFFIX = "-IDLE";
// Stands in both for a name that was not given and for a portrait whose file is not found.
std::string DialogueCharacter::DEFAULT_CHARACTER = "bf";
// Multiplied with the portrait file's own scale, so a file scale of 1 draws the picture at 0.7 of
// its size.
double DialogueCharacter::DEFAULT_SCALE = 0.7;

// The order matters: the JSON names the image, the image supplies the frames, and the animations
// are looked up among those frames. curCharacter keeps the requested name even when the default
// file is used, so lines still find their portrait by that name. Throws when no portrait file can
// be read.
DialogueCharacter::DialogueCharacter(double x, double y, std::optional<std::string> character) : PxSprite(x, y) {
    const std::string name = character.value_or(DEFAULT_CHARACTER);
    curCharacter = name;
    reloadCharacterJson(name);
    const std::string image = dialogueText(jsonFile, "image");
    if (Paths::isSafeKey(image)) setFrames(Paths::getSparrowAtlas("dialogue/" + image));
    else RT_TRACE("Dialogue portrait " + rt::traceQuote(name) + " names an image outside the assets and mods trees: " + rt::traceQuote(image));
    reloadAnimations();
}

// Tries the mod folders, then the assets, then the default character's file. An unsafe name goes
// straight to the default, and a default file that cannot be read throws.
void DialogueCharacter::reloadCharacterJson(const std::string& character) {
    const std::string fallback = "assets/images/dialogue/" + DEFAULT_CHARACTER + ".json";
    std::string path = fallback;
    if (Paths::isSafeKey(character)) {
        const std::string key = "images/dialogue/" + character + ".json";
        path = Paths::modFolders(key);
        if (!dialogueIsFile(path)) path = "assets/" + key;
        if (!dialogueIsFile(path)) path = fallback;
        // The default character reaches this path by the normal route, so only other names are
        // reported.
        if (path == fallback && character != DEFAULT_CHARACTER)
            RT_TRACE("The dialogue portrait " + rt::traceQuote(character) + " has no file images/dialogue/" + rt::traceCut(character) + ".json in the mods or the assets; using " +
                     DEFAULT_CHARACTER);
    } else {
        RT_TRACE("Dialogue portrait name leaves the portrait folder, using the default: " + rt::traceQuote(character));
    }
    const std::optional<std::string> text = Paths::readFile(path);
    if (!text) throw rt::Error("Dialogue portrait file not found: " + path);
    jsonFile = Paths::parseJsonObject(*text, "dialogue portrait", path);
    checkPortraitRecord(jsonFile, path);
}

// Each entry "happy" makes two animations, "happy" for talking and "happy-IDLE" for resting. The
// idle one loops; the talking one loops only for a ghost, so that update can see it finish. When
// two entries share a name, the map keeps the later one and its offsets.
void DialogueCharacter::reloadAnimations() {
    dialogueAnimations->clear();
    const rt::Dynamic list = jsonFile.isNull() ? rt::Dynamic() : jsonFile.field("animations");
    if (!list.isArray()) return;
    for (const rt::Dynamic& entry : *list.asArray()) {
        if (!entry.isRecord()) continue;
        const std::string anim = dialogueText(entry, "anim");
        animation->addByPrefix(anim, dialogueText(entry, "loop_name"), 24, isGhost);
        animation->addByPrefix(anim + IDLE_SUFFIX, dialogueText(entry, "idle_name"), 24, true);
        dialogueAnimations->set(anim, entry);
    }
}

// Plays an expression in its talking or idle form and applies the matching offsets. A missing or
// unknown name is replaced by a random expression of this portrait.
void DialogueCharacter::playAnim(std::optional<std::string> name, bool idle) {
    std::optional<std::string> chosen = name;
    if (!name || !dialogueAnimations->exists(*name)) {
        const std::vector<std::string> names = dialogueAnimations->keys();
        // The upper bound is size - 1 because the random range includes both ends.
        if (!names.empty() && PxG::random) chosen = names[size_t(PxG::random->int_(0, int32_t(names.size()) - 1))];
    }
    const rt::Dynamic entry = chosen && dialogueAnimations->exists(*chosen) ? dialogueAnimations->get(*chosen) : rt::Dynamic();
    if (!entry.isNull()) {
        const std::string loop = dialogueText(entry, "loop_name");
        // Without a talking animation of its own the expression is shown idle. Changing the flag
        // here also makes the offsets below follow the animation really played.
        if (loop.empty() || loop == dialogueText(entry, "idle_name")) idle = true;
    }
    const std::string shown = chosen.value_or("null");
    animation->play(idle ? shown + IDLE_SUFFIX : shown, false);

    if (!entry.isNull()) {
        const char* key = idle ? "idle_offsets" : "loop_offsets";
        offset->set(dialoguePairAt(entry, key, 0), dialoguePairAt(entry, key, 1));
    } else {
        // Reached when the portrait has no entry for the name, for instance when its file lists no
        // expressions.
        offset->set(0, 0);
        RT_TRACE("Offsets not found! Dialogue character is badly formatted, anim: " + shown + ", " +
                 (idle ? "idle anim" : "loop anim"));
    }
}

// True for a talking animation such as "happy" and false for "happy-IDLE" or when nothing is
// playing. The length test comes first because a name shorter than the suffix would make the
// unsigned subtraction wrap around.
bool DialogueCharacter::animationIsLoop() const {
    const auto& anim = animation ? animation->get_curAnim() : nullptr;
    if (!anim || !anim->name) return false;
    const std::string& name = *anim->name;
    return name.size() < IDLE_SUFFIX.size() ||
           name.compare(name.size() - IDLE_SUFFIX.size(), IDLE_SUFFIX.size(), IDLE_SUFFIX) != 0;
}

std::string DialogueCharacter::side() const { return dialogueText(jsonFile, "dialogue_pos"); }

RT_REGISTER_CLASS(DialogueCharacter)
void DialogueCharacter::describe(rt::ClassBuilder<DialogueCharacter>& c) {
    c.name("DialogueCharacter").parent<PxSprite>();
    c.constructor<double, double, std::optional<std::string>>({"x", "y", "character"}, {0.0, 0.0, rt::Dynamic()});
    c.staticField("IDLE_SUFFIX", &DialogueCharacter::IDLE_SUFFIX);
    c.staticField("DEFAULT_CHARACTER", &DialogueCharacter::DEFAULT_CHARACTER);
    c.staticField("DEFAULT_SCALE", &DialogueCharacter::DEFAULT_SCALE);
    c.field("jsonFile", &DialogueCharacter::jsonFile);
    c.field("dialogueAnimations", &DialogueCharacter::dialogueAnimations);
    c.field("startingPos", &DialogueCharacter::startingPos);
    c.field("isGhost", &DialogueCharacter::isGhost);
    c.field("curCharacter", &DialogueCharacter::curCharacter);
    c.field("skiptimer", &DialogueCharacter::skiptimer);
    c.field("skipping", &DialogueCharacter::skipping);
    c.method("reloadCharacterJson", &DialogueCharacter::reloadCharacterJson);
    c.method("reloadAnimations", &DialogueCharacter::reloadAnimations);
    c.method("playAnim", &DialogueCharacter::playAnim, {rt::Dynamic(), false});
    c.method("animationIsLoop", &DialogueCharacter::animationIsLoop);
}

// ---- the box ----

double DialogueBoxOrvel::LEFT_CHAR_X = -60;
// Added to the right-aligned position, so -100 leaves a gap of 100 pixels: on a 1280 wide screen a
// portrait 400 wide rests at x 780.
double DialogueBoxOrvel::RIGHT_CHAR_X = -100;
double DialogueBoxOrvel::DEFAULT_CHAR_Y = 60;
int32_t DialogueBoxOrvel::DEFAULT_TEXT_X = 90;
int32_t DialogueBoxOrvel::DEFAULT_TEXT_Y = 430;

// The first line is shown before this returns, so callbacks set by the owner afterwards miss that
// line. finishThing can still be set in time, even for an empty dialogue, because it is called
// from update.
DialogueBoxOrvel::DialogueBoxOrvel(rt::Dynamic record, std::optional<std::string> song)
    : PxTypedSpriteGroup<PxSprite>(0, 0) {
    if (song && !song->empty() && PxG::sound) {
        PxG::sound->playMusic(Paths::music(*song), 0);
        if (PxG::sound->music) PxG::sound->music->fadeIn(2, 0, 1);
    }

    bgFade = std::make_shared<PxSprite>(-500, -500);
    // Twice the screen size from -500 covers 1280x720 with room to spare: it reaches x 2060 and y
    // 940. update raises its alpha from 0.
    bgFade->makeGraphic(PxG::width * 2, PxG::height * 2, static_cast<int32_t>(0xFFFFFFFFu));
    bgFade->scrollFactor->set(0, 0);
    bgFade->set_visible(true);
    bgFade->set_alpha(0);
    add(bgFade);

    // The record must be stored before the portraits are spawned, since spawnCharacters reads it
    // through lines().
    dialogueList = std::move(record);
    // Portraits join the group before the bubble, so the bubble is drawn over them.
    spawnCharacters();

    box = std::make_shared<PxSprite>(70, 370);
    box->setFrames(Paths::getSparrowAtlas("speech_bubble"));
    box->scrollFactor->set(0, 0);
    box->set_antialiasing(ClientPrefs::globalAntialiasing);
    struct Bubble {
        const char* name;
        const char* prefix;
        bool loop;
    };
    // Every type needs four entries: plain and centred, each resting and opening. Resting ones
    // loop and opening ones play once, which lets settleBubble notice their end.
    for (const Bubble& b : {Bubble{"normal", "speech bubble normal", true},
                            Bubble{"normalOpen", "Speech Bubble Normal Open", false},
                            Bubble{"angry", "AHH speech bubble", true},
                            Bubble{"angryOpen", "speech bubble loud open", false},
                            Bubble{"center-normal", "speech bubble middle", true},
                            Bubble{"center-normalOpen", "Speech Bubble Middle Open", false},
                            Bubble{"center-angry", "AHH Speech Bubble middle", true},
                            Bubble{"center-angryOpen", "speech bubble Middle loud open", false}})
        box->animation->addByPrefix(b.name, b.prefix, 24, b.loop);
    box->animation->play("normal", true);
    // Stays hidden until startNextDialog has a line to show, so an empty dialogue never displays a
    // bubble.
    box->set_visible(false);
    box->setGraphicSize(int32_t(box->width * 0.9));
    box->updateHitbox();
    add(box);

    startNextDialog();
}

// Gives an empty array when the record is null or its "dialogue" is not an array, so callers can
// loop without a null check.
rt::Array DialogueBoxOrvel::lines() const {
    const rt::Dynamic v = dialogueList.isNull() ? rt::Dynamic() : dialogueList.field("dialogue");
    return v.isArray() ? v.asArray() : std::make_shared<std::vector<rt::Dynamic>>();
}

// The set yields one portrait per distinct name, in sorted order rather than order of speech.
// Portrait 0, which also stands in for unknown speakers, is therefore the first name in that order
// that loaded.
void DialogueBoxOrvel::spawnCharacters() {
    std::set<std::string> names;
    const rt::Array all = lines();  // held: the range must outlive the loop
    for (const rt::Dynamic& line : *all)
        if (line.isRecord()) names.insert(dialogueText(line, "portrait"));

    for (const std::string& name : names) {
        DialogueCharacterPtr portrait;
        try {
            // Portraits start out of place by offsetPos. With an offset of -600 a left one starts
            // 600 pixels left of its resting place and a right one 600 pixels to the right of it.
            portrait = std::make_shared<DialogueCharacter>(LEFT_CHAR_X + offsetPos, DEFAULT_CHAR_Y, name);
        } catch (const std::exception& e) {
            // A broken portrait file leaves that speaker out; its lines show portrait 0.
            RT_TRACE("Dialogue portrait " + rt::traceQuote(name) + " could not be loaded: " + e.what());
            continue;
        }
        const double scale = dialogueNumber(portrait->jsonFile.field("scale"), 0);
        // A picture 400 wide with a file scale of 1 becomes 280 wide. The hitbox is refreshed next
        // because the placement below uses the new width.
        portrait->setGraphicSize(int32_t(portrait->width * DialogueCharacter::DEFAULT_SCALE * scale));
        portrait->updateHitbox();
        portrait->set_antialiasing(ClientPrefs::globalAntialiasing);
        portrait->scrollFactor->set(0, 0);
        // The same floor that movePortraits fades silent portraits down to.
        portrait->set_alpha(0.00001);
        add(portrait);

        // x and y collect the resting place, while the portrait itself is put at its starting
        // place.
        double x = LEFT_CHAR_X, y = DEFAULT_CHAR_Y;
        const std::string side = portrait->side();
        if (side == "center") {
            // A centred portrait is already at its final x and rises from 50 pixels below the
            // screen to the y it was made with.
            portrait->set_x(PxG::width / 2.0 - portrait->width / 2.0);
            y = portrait->y;
            portrait->set_y(PxG::height + 50);
        } else if (side == "right") {
            x = PxG::width - portrait->width + RIGHT_CHAR_X;
            portrait->set_x(x - offsetPos);
        }
        const double dx = dialoguePairAt(portrait->jsonFile, "position", 0);
        const double dy = dialoguePairAt(portrait->jsonFile, "position", 1);
        x += dx;
        y += dy;
        // The file's position shifts start and rest alike, so the slide keeps its length.
        portrait->set_x(portrait->x + dx);
        portrait->set_y(portrait->y + dy);
        // Only the coordinate that slides is kept: y for a centred portrait, x for the others.
        portrait->startingPos = side == "center" ? y : x;
        arrayCharacters.push_back(portrait);
    }
}

// Skips entries that are not objects: with an object, a string and an object in the list and
// currentText at 1, the answer is 2. Returns -1 when nothing is left; a negative currentText
// counts as 0.
int32_t DialogueBoxOrvel::nextLineIndex() const {
    const rt::Array all = lines();
    for (int32_t i = std::max(currentText, 0); i < int32_t(all->size()); ++i)
        if (all->at(size_t(i)).isRecord()) return i;
    return -1;
}

// Shows the next usable line: fills in its missing fields, sets the bubble, starts the typing and
// gives the speaker an expression. With no line left it starts closing instead.
void DialogueBoxOrvel::startNextDialog() {
    const int32_t index = nextLineIndex();
    if (index < 0) {
        // Nothing (left) to show: close as after the last line.
        if (!dialogueEnded) beginClosing();
        return;
    }
    currentText = index;
    rt::Dynamic line = lines()->at(size_t(index));
    // The defaults are written into the line's own record, so the reads below, and anyone else
    // reading dialogueList, see the filled-in values.
    const rt::Record fields = line.asRecord();
    if (dialogueText(line, "text").empty()) fields->set("text", " ");
    if (line.field("boxState").isNull()) fields->set("boxState", "normal");
    // NaN counts as a number, so it needs its own test; left in, it would spread into the typing
    // delay and the frame rate.
    const rt::Dynamic speedValue = line.field("speed");
    if (!speedValue.isNumber() || std::isnan(speedValue.asFloat())) fields->set("speed", 0.05);
    const double speed = line.field("speed").asFloat();

    // An unknown boxState falls back to the first bubble type.
    std::string boxType = textBoxTypes.empty() ? std::string("normal") : textBoxTypes[0];
    const std::string state = dialogueText(line, "boxState");
    if (std::find(textBoxTypes.begin(), textBoxTypes.end(), state) != textBoxTypes.end()) boxType = state;

    box->set_visible(true);
    const std::string portraitName = dialogueText(line, "portrait");
    // A line whose portrait name matches none of the loaded ones is given to portrait 0.
    int32_t speaker = 0;
    for (size_t i = 0; i < arrayCharacters.size(); ++i)
        if (arrayCharacters[i]->curCharacter == portraitName) {
            speaker = int32_t(i);
            break;
        }
    // Null when no portrait could be loaded; the bubble and text still appear.
    const DialogueCharacterPtr portrait = size_t(speaker) < arrayCharacters.size() ? arrayCharacters[size_t(speaker)] : nullptr;
    const std::string side = portrait ? portrait->side() : std::string();
    const std::string prefix = side == "center" ? "center-" : "";

    // A new speaker makes the bubble open again. The same speaker with another bubble type goes
    // straight to its resting animation, and with the same type the bubble is left alone.
    if (speaker != lastCharacter) {
        box->animation->play(prefix + boxType + "Open", true);
        // Flipped first, so the offset is the one of the bubble as shown.
        box->set_flipX(side == "left");
        updateBoxOffsets(box);
    } else if (boxType != lastBoxType) {
        box->animation->play(prefix + boxType, true);
        updateBoxOffsets(box);
    }
    lastCharacter = speaker;
    lastBoxType = boxType;

    // Must be set before replaceText, which types this member.
    textToType = dialogueText(line, "text");
    replaceText(speed);

    if (portrait) {
        // A line without an expression passes nullopt, which makes playAnim choose one at random.
        portrait->playAnim(dialogueText(line, "expression").empty() ? std::nullopt : std::optional(dialogueText(line, "expression")),
                           daText->finishedText);
        // Slower typing slows the mouth: a delay of 0.05 gives 24 frames a second, 0.1 gives 19.2,
        // and 0.2 would give 9.6 but is held at 12.
        if (const auto& anim = portrait->animation->get_curAnim())
            anim->set_frameRate(std::clamp(24 - ((speed - 0.05) / 5) * 480, 12.0, 48.0));
    }
    // Moved past the shown line before the callback runs, so the callback already sees the next
    // index.
    currentText = index + 1;
    if (nextDialogueThing) nextDialogueThing.invoke({});
}

// Swaps the text on screen for a new one made from textToType. startNextDialog passes the line's
// own speed, while update passes 0 when accept is pressed on a half-typed line.
void DialogueBoxOrvel::replaceText(double speed) {
    dropText();
    const double typing = speed;
    daText = std::make_shared<Alphabet>(DEFAULT_TEXT_X, DEFAULT_TEXT_Y, textToType, false, true, typing, 0.7);
    add(daText);
}

void DialogueBoxOrvel::dropText() {
    if (!daText) return;
    // The typing timer is stopped before the text is destroyed so that it cannot fire on a dead
    // object. Clearing the pointer afterwards lets this be called again without effect, as happens
    // when destroy follows a normal close.
    daText->killTheTimer();
    dialogueDiscard(*this, daText);
    daText = nullptr;
}

void DialogueBoxOrvel::update(double elapsed) {
    // Skips one frame of input and movement; only the group update at the end still runs.
    if (ignoreThisFrame) {
        ignoreThisFrame = false;
    } else if (dialogueEnded) {
        closingStep(elapsed);
    } else {
        // Rises by 0.5 a second up to 0.5, so the backdrop is at full strength after one second.
        bgFade->set_alpha(std::min(bgFade->alpha + 0.5 * elapsed, 0.5));
        const DialogueCharacterPtr speaker = lastCharacter >= 0 && size_t(lastCharacter) < arrayCharacters.size()
                                                 ? arrayCharacters[size_t(lastCharacter)]
                                                 : nullptr;
        const auto& speakerAnim = speaker ? speaker->animation->get_curAnim() : nullptr;
        if (dialogueAcceptPressed()) {
            // The first press finishes a line that is still typing; only a press on a finished
            // line moves on or closes.
            if (daText && !daText->finishedText) {
                replaceText(0);
                if (skipDialogueThing) skipDialogueThing.invoke({});
            } else if (nextLineIndex() < 0) {
                beginClosing();
            } else {
                startNextDialog();
            }
            if (PxG::sound) PxG::sound->play(Paths::sound("dialogueClose"));
        } else if (daText && daText->finishedText) {
            // Once the text is complete the talking animation plays to its end and then changes to
            // idle. Its name can be passed on as it is, because animationIsLoop has just shown
            // that it carries no idle suffix.
            if (speakerAnim && speaker->animationIsLoop() && speakerAnim->finished)
                speaker->playAnim(speakerAnim->name, true);
        } else if (speakerAnim && speakerAnim->finished) {
            // While the text is still typing, a talking animation that has ended is started again.
            speakerAnim->play(true);
        }
        if (box) settleBubble();
        movePortraits(elapsed);
    }
    // By the time finished_ is set the members have been discarded and finishThing has been
    // called, so the group must not be updated any more.
    if (!finished_) PxTypedSpriteGroup<PxSprite>::update(elapsed);
}

// When an opening animation ends, the bubble moves to its resting one, for example from
// "center-angryOpen" to "center-angry".
void DialogueBoxOrvel::settleBubble() {
    const auto& anim = box->animation->get_curAnim();
    if (!anim || !anim->finished) return;
    // Copied rather than referenced, so the comparisons keep the name from before play changes the
    // current animation.
    const std::optional<std::string> name = anim->name;
    for (const std::string& type : textBoxTypes)
        for (const char* prefix : kDialogueBubblePrefixes) {
            const std::string rest = prefix + type;
            if (name == rest || name == rest + "Open") box->animation->play(rest, true);
        }
    updateBoxOffsets(box);
}

// Slides the speaker towards its resting place and the others back to where they started. The min
// and max clamp each step, so a long frame cannot carry a portrait past its target.
void DialogueBoxOrvel::movePortraits(double elapsed) {
    if (lastCharacter == -1 || arrayCharacters.empty()) return;
    const double s = scrollSpeed * elapsed;
    for (size_t i = 0; i < arrayCharacters.size(); ++i) {
        const DialogueCharacterPtr& p = arrayCharacters[i];
        if (!p) continue;
        const std::string side = p->side();
        if (int32_t(i) == lastCharacter) {
            if (side == "left") p->set_x(std::min(p->x + s, p->startingPos));
            else if (side == "center") p->set_y(std::max(p->y - s, p->startingPos));
            else if (side == "right") p->set_x(std::max(p->x - s, p->startingPos));
            // At 3 a second a portrait is fully visible after a third of a second, and fades back
            // as fast.
            p->set_alpha(std::min(p->alpha + 3 * elapsed, 1.0));
        } else {
            if (side == "left") p->set_x(std::max(p->x - s, p->startingPos + offsetPos));
            else if (side == "center") p->set_y(std::min(p->y + s, p->startingPos + PxG::height));
            else if (side == "right") p->set_x(std::min(p->x + s, p->startingPos - offsetPos));
            p->set_alpha(std::max(p->alpha - 3 * elapsed, 0.00001));
        }
    }
}

// Setting dialogueEnded sends later updates to closingStep. The bubble closes by playing its
// opening animation backwards.
void DialogueBoxOrvel::beginClosing() {
    dialogueEnded = true;
    if (box) {
        const std::optional<std::string> name = dialogueAnimName(box);
        for (const std::string& type : textBoxTypes)
            for (const char* prefix : kDialogueBubblePrefixes) {
                const std::string rest = prefix + type;
                if (name == rest || name == rest + "Open") box->animation->play(rest + "Open", true);
            }
        if (const auto& anim = box->animation->get_curAnim()) {
            // Playing the opening animation starts it at its beginning, so it is moved to its last
            // frame before being reversed. It then counts down to frame 0, which closingStep takes
            // as closed.
            anim->set_curFrame(anim->get_numFrames() - 1);
            anim->reverse();
        }
        updateBoxOffsets(box);
    }
    dropText();
    if (PxG::sound && PxG::sound->music) PxG::sound->music->fadeOut(1, 0);
}

// Fades and slides everything out a step per frame. Bubble and backdrop are each set to null when
// done, and the dialogue ends only when both are.
void DialogueBoxOrvel::closingStep(double elapsed) {
    if (box) {
        const auto& anim = box->animation->get_curAnim();
        if (!anim || anim->curFrame <= 0) {
            dialogueDiscard(*this, box);
            box = nullptr;
        }
    }
    if (bgFade) {
        // From the full alpha of 0.5 this takes one second.
        bgFade->set_alpha(bgFade->alpha - 0.5 * elapsed);
        if (bgFade->alpha <= 0) {
            dialogueDiscard(*this, bgFade);
            bgFade = nullptr;
        }
    }
    for (const DialogueCharacterPtr& p : arrayCharacters) {
        if (!p) continue;
        const std::string side = p->side();
        const double s = scrollSpeed * elapsed;
        // There is no stopping point here: portraits keep moving outwards until they are
        // discarded, and at 10 a second they are invisible after a tenth of a second.
        if (side == "left") p->set_x(p->x - s);
        else if (side == "center") p->set_y(p->y + s);
        else if (side == "right") p->set_x(p->x + s);
        p->set_alpha(p->alpha - 10 * elapsed);
    }
    if (box || bgFade || finished_) return;
    for (const DialogueCharacterPtr& p : arrayCharacters) {
        if (p) dialogueDiscard(*this, p);
    }
    arrayCharacters.clear();
    // Set before finishThing runs, so a callback that leads back into update cannot end the
    // dialogue a second time.
    finished_ = true;
    if (finishThing) finishThing.invoke({});
    kill();
}

void DialogueBoxOrvel::destroy() {
    // The typing timer must be stopped before the group destroys its members.
    dropText();
    PxTypedSpriteGroup<PxSprite>::destroy();
}

// Prefers a file on disk and falls back to the platform's assets; throws when neither has the
// path. The returned record has already been adjusted: overlong lines are cut and positive speeds
// brought into range.
rt::Dynamic DialogueBoxOrvel::parseDialogue(const std::string& path) {
    std::optional<std::string> text;
    if (dialogueIsFile(path)) text = Paths::readFile(path);
    else if (platform::Assets::exists(path)) text = platform::Assets::getText(path);
    if (!text) throw rt::Error("Dialogue file not found: " + path);
    const rt::Dynamic record = Paths::parseJsonObject(*text, "dialogue", path);
    checkDialogueRecord(record, path);
    const rt::Dynamic lines = record.field("dialogue");
    std::size_t cut = 0, held = 0;
    if (lines.isArray() && lines.asArray())
        for (const rt::Dynamic& line : *lines.asArray()) {
            const rt::Dynamic speed = line.isRecord() ? line.field("speed") : rt::Dynamic();
            // Speeds of 0 or less are left as they are. NaN also fails the first comparison and is
            // left for startNextDialog to replace.
            if (speed.isNumber() && speed.asFloat() > 0 &&
                !(speed.asFloat() >= kMinTypingSpeed && speed.asFloat() <= kMaxTypingSpeed)) {
                line.setField("speed", std::clamp(speed.asFloat(), kMinTypingSpeed, kMaxTypingSpeed));
                ++held;
            }
            const rt::Dynamic said = line.isRecord() ? line.field("text") : rt::Dynamic();
            if (!said.isString()) continue;
            std::string fitted = said.asString();
            // fitLine shortens the copy in place and reports whether it did, so the record is
            // written only when something was cut.
            if (!fitLine(fitted)) continue;
            line.setField("text", fitted);
            ++cut;
        }
    // Cuts and held speeds are counted and reported once per file instead of once per line.
    if (cut > 0)
        RT_TRACE("The dialogue file " + path + " has " + std::to_string(cut) + " lines longer than " +
                 std::to_string(kMaxLineLength) + " bytes; they are cut there");
    if (held > 0)
        RT_TRACE("The dialogue file " + path + " has " + std::to_string(held) + " lines whose typing speed is not from " +
                 rt::floatToText(kMinTypingSpeed) + " to " + rt::floatToText(kMaxTypingSpeed) +
                 " s a letter; they type at the nearer of the two");
    return record;
}

bool DialogueBoxOrvel::fitLine(std::string& line) { return rt::str::cutUtf8(line, kMaxLineLength); }

// The bubble pictures differ in size, so each kind gets a fixed offset. The values are set after
// centerOffsets and updateHitbox, which would otherwise overwrite them.
void DialogueBoxOrvel::updateBoxOffsets(const PxSpritePtr& box) {
    if (!box) return;
    box->centerOffsets();
    box->updateHitbox();
    const std::string name = dialogueAnimName(box).value_or("");
    // These are starts-with tests, so "angryOpen" is treated like "angry", while "center-angry"
    // falls through to the next case.
    if (name.rfind("angry", 0) == 0) box->offset->set(50, 65);
    else if (name.rfind("center-angry", 0) == 0) box->offset->set(50, 30);
    else box->offset->set(10, 0);
    // A bubble that is not flipped gets 10 more: an angry one ends at (50, 75) instead of (50,
    // 65). The flip must therefore be set before this is called.
    if (!box->flipX) box->offset->y += 10;
}

RT_REGISTER_CLASS(DialogueBoxOrvel)
void DialogueBoxOrvel::describe(rt::ClassBuilder<DialogueBoxOrvel>& c) {
    // The steps that depend on being run in order, such as replaceText, beginClosing and
    // closingStep, are not registered; reflection reaches them only through startNextDialog and
    // update.
    c.name("DialogueBoxOrvel").parent<PxSpriteGroup>();
    c.constructor<rt::Dynamic, std::optional<std::string>>({"dialogueList", "song"}, {rt::Dynamic()});
    c.staticField("LEFT_CHAR_X", &DialogueBoxOrvel::LEFT_CHAR_X);
    c.staticField("RIGHT_CHAR_X", &DialogueBoxOrvel::RIGHT_CHAR_X);
    c.staticField("DEFAULT_CHAR_Y", &DialogueBoxOrvel::DEFAULT_CHAR_Y);
    c.staticField("DEFAULT_TEXT_X", &DialogueBoxOrvel::DEFAULT_TEXT_X);
    c.staticField("DEFAULT_TEXT_Y", &DialogueBoxOrvel::DEFAULT_TEXT_Y);
    c.field("dialogue", &DialogueBoxOrvel::dialogue);
    c.field("dialogueList", &DialogueBoxOrvel::dialogueList);
    c.field("finishThing", &DialogueBoxOrvel::finishThing);
    c.field("nextDialogueThing", &DialogueBoxOrvel::nextDialogueThing);
    c.field("skipDialogueThing", &DialogueBoxOrvel::skipDialogueThing);
    c.field("bgFade", &DialogueBoxOrvel::bgFade);
    c.field("box", &DialogueBoxOrvel::box);
    c.field("textToType", &DialogueBoxOrvel::textToType);
    c.field("arrayCharacters", &DialogueBoxOrvel::arrayCharacters);
    c.field("currentText", &DialogueBoxOrvel::currentText);
    c.field("offsetPos", &DialogueBoxOrvel::offsetPos);
    c.field("textBoxTypes", &DialogueBoxOrvel::textBoxTypes);
    c.field("dialogueStarted", &DialogueBoxOrvel::dialogueStarted);
    c.field("dialogueEnded", &DialogueBoxOrvel::dialogueEnded);
    c.field("scrollSpeed", &DialogueBoxOrvel::scrollSpeed);
    c.field("daText", &DialogueBoxOrvel::daText);
    c.field("ignoreThisFrame", &DialogueBoxOrvel::ignoreThisFrame);
    c.field("lastCharacter", &DialogueBoxOrvel::lastCharacter);
    c.field("lastBoxType", &DialogueBoxOrvel::lastBoxType);
    c.method("spawnCharacters", &DialogueBoxOrvel::spawnCharacters);
    c.method("startNextDialog", &DialogueBoxOrvel::startNextDialog);
    c.method("update", &DialogueBoxOrvel::update);
    c.staticFunction("parseDialogue", &DialogueBoxOrvel::parseDialogue);
    c.staticFunction("updateBoxOffsets", &DialogueBoxOrvel::updateBoxOffsets);
}
