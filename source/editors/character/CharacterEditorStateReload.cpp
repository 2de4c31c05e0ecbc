// The character editor's rebuilding of the character, its ghost, the backdrop and the lists from
// the character's data, and the writer of the character file.

#include "source/editors/character/CharacterEditorState.h"
#include "source/editors/character/CharacterEditorShared.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "platform/events/Event.h"
#include "platform/net/FileReference.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/Assets.h"
#include "runtime/Json.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/play/BGSprite.h"
#include "source/play/Character.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace {

using namespace charedit;

// An entry that is not a record still gives an empty name instead of being skipped. The names
// become list rows, and row n has to stand for animationsArray[n]; leaving one out would shift the
// rows after it.
std::vector<std::string> animationNames(const Character& who) {
    std::vector<std::string> names;
    if (!who.animationsArray.isArray()) return names;
    for (const rt::Dynamic& entry : *who.animationsArray.asArray())
        names.push_back(entry.isRecord() ? entry.field("anim").toString() : std::string());
    return names;
}

}  // namespace

// Throws away the current character and ghost and builds both again from daAnim, so edits that
// were not saved are lost. The constructor takes the side as "is player", hence the inverted
// asOpponent. With refreshOffsets false the offset texts are left as they are.
void CharacterEditorState::loadChar(bool asOpponent, bool refreshOffsets) {
    emptyGroup(*charLayer);
    ghostChar = std::make_shared<Character>(0, 0, daAnim, !asOpponent);
    ghostChar->debugMode = true;
    ghostChar->set_alpha(0.6);
    char_ = std::make_shared<Character>(0, 0, daAnim, !asOpponent);
    if (sizeOf(char_->animationsArray) > 0) {
        const rt::Dynamic first = char_->animationsArray.asArray()->at(0);
        char_->playAnim(first.isRecord() ? first.field("anim").toString() : std::string(), true);
    }
    char_->debugMode = true;
    // The ghost is added first and the character second, so the character is drawn over it.
    charLayer->add(ghostChar);
    charLayer->add(char_);
    placeCharacterFromPosition(*char_);
    if (refreshOffsets) genBoyOffsets();
    reloadCharacterOptions();
    // Needs the new char_, because the backdrop's place depends on whether it is a player.
    reloadBGs();
    updatePointerPos();
}

// Turns the character's stored position into a place in the editor, x shifted by OFFSET_X + 100
// and y unchanged. A position of [20, -30] gives x = OFFSET_X + 120 and y = -30.
void CharacterEditorState::placeCharacterFromPosition(Character& who) const {
    who.setPosition(OFFSET_X + numberAt(who.positionArray, 0) + 100, numberAt(who.positionArray, 1));
}

// The list is read from char_ whichever character is the target, so the ghost gets the same
// animations as the character being edited. The target must already have its frames, since
// prefixes are looked up in them. Entries that are not records are skipped.
void CharacterEditorState::registerAnimations(Character& target) const {
    if (!char_->animationsArray.isArray()) return;
    for (const rt::Dynamic& entry : *char_->animationsArray.asArray()) {
        if (!entry.isRecord()) continue;
        const std::string anim = entry.field("anim").toString();
        const std::string prefix = entry.field("name").toString();
        const int32_t fps = wholeNumber(entry.field("fps"));
        const rt::Dynamic loopValue = entry.field("loop");
        // Accepts a number in place of a boolean, where anything but zero means looping.
        const bool loop = loopValue.isBool() ? loopValue.asBool() : wholeNumber(loopValue) != 0;
        const rt::Dynamic indices = entry.field("indices");
        // An empty or missing index list means the whole prefix: with [0, 1, 2] just those three
        // frames of the prefix are used, with [] all of them.
        if (sizeOf(indices) > 0) {
            std::vector<int32_t> frames;
            for (const rt::Dynamic& i : *indices.asArray()) frames.push_back(wholeNumber(i));
            target.animation->addByIndices(anim, prefix, frames, "", fps, loop);
        } else {
            target.animation->addByPrefix(anim, prefix, fps, loop);
        }
    }
}

// Puts the atlas named by char_->imageFile on the character, registers its animations again and
// goes on with the one that was playing. Its name is taken first, before the frames and the
// animations tied to them are replaced. A refused key returns before anything is changed.
void CharacterEditorState::reloadCharacterImage() {
    const auto& cur = char_->animation->get_curAnim();
    const std::string remembered = cur && cur->name ? *cur->name : std::string();
    const std::string image = char_->imageFile.isString() ? char_->imageFile.asString() : std::string();
    if (!Paths::isSafeKey(image)) {
        // The same rule the character loader keeps: an image key never leaves the two trees.
        RT_TRACE("Refused the image \"" + image + "\" (it leaves the assets and mods trees)");
        return;
    }
    const std::string key = "images/" + image + ".txt";
    // A .txt file next to the image marks a packer atlas. For the image "characters/BF" the file
    // is images/characters/BF.txt, looked for in the current mod, then in mods/, then in the
    // assets.
    const bool packer = (!Paths::currentModDirectory.empty() && Paths::isSafeName(Paths::currentModDirectory) &&
                         platform::FileSystem::exists("mods/" + Paths::currentModDirectory + "/" + key)) ||
                        platform::FileSystem::exists("mods/" + key) || Paths::fileExists(key, "TEXT");
    char_->set_frames(Paths::characterAtlas(image, packer));
    // A character without an animation list gets a single idle animation, so that there is
    // something to register.
    if (sizeOf(char_->animationsArray) > 0) registerAnimations(*char_);
    else char_->quickAnimAdd("idle", "BF idle dance");
    if (!remembered.empty()) char_->playAnim(remembered, true);
    else char_->dance();
    // Clearing the choice has to come before reloadGhost, which reads the selected label to decide
    // whether the ghost is shown. A new image therefore starts with the ghost hidden.
    if (ghostDropDown) ghostDropDown->set_selectedLabel("");
    reloadGhost();
}

// Gives the ghost the character's current frames, animations and offsets. Called after a new image
// and after each rebuild of the animation lists, so that every row of the ghost list can be
// played.
void CharacterEditorState::reloadGhost() {
    ghostChar->set_frames(char_->frames);
    // Taken before the resize at the end, which works from this width: 400 with a scale of 1.5
    // asks for 600.
    const double atlasWidth = ghostChar->width;
    if (char_->animationsArray.isArray()) {
        registerAnimations(*ghostChar);
        for (const rt::Dynamic& entry : *char_->animationsArray.asArray()) {
            if (!entry.isRecord()) continue;
            const rt::Dynamic offsets = entry.field("offsets");
            // Entries with fewer than two offset values are left without an offset.
            if (sizeOf(offsets) >= 2)
                ghostChar->addOffset(entry.field("anim").toString(), numberAt(offsets, 0), numberAt(offsets, 1));
        }
    }
    char_->set_alpha(0.85);
    ghostChar->set_visible(true);
    // With no ghost list yet, or with its blank row selected, the ghost is hidden and the
    // character is opaque again. This matches the state onGhostChosen leaves for the blank row.
    if (!ghostDropDown || ghostDropDown->get_selectedLabel().empty()) {
        ghostChar->set_visible(false);
        char_->set_alpha(1);
    }
    ghostChar->set_color(int32_t(0xFF666688u));
    sizeTo(*ghostChar, atlasWidth * char_->jsonScale);
    ghostChar->updateHitbox();
}

// Empties the layer first, so repeated calls do not pile up sprites. Sprites are added from back
// to front. For a player the scene is shifted left: the regular back wall stands at OFFSET_X - 600
// for an opponent and at OFFSET_X - 1270 for a player.
void CharacterEditorState::reloadBGs() {
    emptyGroup(*bgLayer);
    // Built either way (the engine's stand-in shows), but say which picture the content lacks.
    const auto prop = [](const std::string& image, double x, double y, double sx, double sy) {
        if (!Paths::imageExists(image)) RT_TRACE("Backdrop image missing: " + image);
        return std::make_shared<BGSprite>(image, x, y, sx, sy);
    };
    const bool player = char_ && char_->isPlayer;
    if (!onPixelBG) {
        const double dx = player ? 670 : 0;
        auto back = prop("stageback", OFFSET_X - 600 - dx, -300, 0.9, 0.9);
        bgLayer->add(back);
        auto front = prop("stagefront", OFFSET_X - 650 - dx, 500, 0.9, 0.9);
        sizeTo(*front, front->width * 1.1);
        front->updateHitbox();
        bgLayer->add(front);
        // The button names the backdrop a press would switch to, not the one on show. It is tested
        // for null because this method can run before the button is made.
        if (changeBGbutton) changeBGbutton->set_text(std::string("Pixel BG"));
        return;
    }
    const double dx = player ? 870 : 0;
    const double dy = player ? 220 : 0;
    // The shared left edge of school and street: OFFSET_X - 200 for an opponent, OFFSET_X - 1070
    // for a player. The sky moves by half of dx, from OFFSET_X - 300 to OFFSET_X - 735.
    const double r = OFFSET_X - 200 - dx;
    auto sky = prop("weeb/weebSky", OFFSET_X - dx / 2 - 300, 0 - dy, 0.1, 0.1);
    auto school = prop("weeb/weebSchool", r, 6 - dy, 0.6, 0.9);
    auto street = prop("weeb/weebStreet", r, -dy, 0.95, 0.95);
    auto trees = std::make_shared<PxSprite>(r - 380, -800 - dy);
    trees->set_frames(Paths::getPackerAtlas("weeb/weebTrees"));
    // Frames 0 to 18 at 12 per second, so one round of the trees takes about 1.6 seconds.
    std::vector<int32_t> loop;
    for (int32_t i = 0; i < 19; ++i) loop.push_back(i);
    trees->animation->add("treeLoop", loop, 12, true);
    trees->animation->play("treeLoop");
    trees->scrollFactor->set(0.85, 0.85);
    for (const PxSpritePtr& s : {PxSpritePtr(sky), PxSpritePtr(school), PxSpritePtr(street), trees}) {
        s->set_antialiasing(false);
        bgLayer->add(s);
    }
    // Measured once before any resizing, since the sky itself is one of the sprites that get
    // resized. A sky 300 wide gives 1800 for sky, school and street, and 2520 for the trees.
    const double w = std::trunc(sky->width * 6);
    for (const PxSpritePtr& s : {PxSpritePtr(sky), PxSpritePtr(school), PxSpritePtr(street)}) sizeTo(*s, w);
    sizeTo(*trees, w * 1.4);
    // Hitboxes are updated after the sizes are final.
    for (const PxSpritePtr& s : {PxSpritePtr(sky), PxSpritePtr(school), PxSpritePtr(street), trees}) s->updateHitbox();
    if (changeBGbutton) changeBGbutton->set_text(std::string("Regular BG"));
}

// Collects the names from the mods folder, the current mod's folder and the assets, in that order,
// and lists a name found more than once just once. characterList and the rows on screen must come
// from the same list, because onCharacterChosen uses the row id as an index into it. The order
// inside a folder is whatever the file system gives.
void CharacterEditorState::reloadCharacterDropDown() {
    characterList.clear();
    std::set<std::string> seen;
    const std::vector<std::string> folders = {Paths::mods("characters/"),
                                              Paths::mods(Paths::currentModDirectory + "/characters/"),
                                              Paths::getPreloadPath("characters/")};
    for (size_t f = 0; f < folders.size(); ++f) {
        // The mod's own folder is only looked in for a mod name that is one folder below mods/.
        if (f == 1 && (Paths::currentModDirectory.empty() || !Paths::isSafeName(Paths::currentModDirectory))) continue;
        std::error_code ec;
        if (!std::filesystem::is_directory(folders[f], ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folders[f], ec)) {
            if (entry.is_directory(ec)) continue;
            const std::string file = entry.path().filename().string();
            // The length test comes first, as size() - 5 would wrap around for a shorter name.
            // "dad.json" passes and gives "dad"; "dad.JSON" does not.
            if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) continue;
            const std::string name = file.substr(0, file.size() - 5);
            if (seen.insert(name).second) characterList.push_back(name);
        }
    }
    // A character with no file of its own (the editor shows the fallback) still shows its name,
    // the one a save proposes.
    if (!daAnim.empty() && seen.insert(daAnim).second) characterList.push_back(daAnim);
    // characterList is complete by now, even when the widget does not exist yet.
    if (!charDropDown) return;
    charDropDown->setData(PxUIDropDownMenuCustom::makeStrIdLabelArray(characterList, true));
    charDropDown->set_selectedLabel(daAnim);
}

// Has to run after each change to animationsArray, since both lists address it by position.
void CharacterEditorState::reloadAnimationDropDown() {
    std::vector<std::string> anims = animationNames(*char_);
    std::vector<std::string> ghosts{""};
    ghosts.insert(ghosts.end(), anims.begin(), anims.end());
    // Added after the ghost rows were copied, so the filler text shows up just in the animation
    // list.
    if (anims.empty()) anims.push_back("NO ANIMATIONS");
    if (animationDropDown) animationDropDown->setData(PxUIDropDownMenuCustom::makeStrIdLabelArray(anims, true));
    if (ghostDropDown) ghostDropDown->setData(PxUIDropDownMenuCustom::makeStrIdLabelArray(ghosts, true));
    reloadGhost();
}

// Collects what a save writes, under the keys that onLoadTemplate reads back. flip_x is
// originalFlipX and not flipX, because the latter also depends on the side chosen in the editor. A
// missing animation list is written as an empty array.
rt::Dynamic CharacterEditorState::characterRecord() const {
    rt::Array colors = rt::makeArray();
    for (int32_t c : char_->healthColorArray) colors->push_back(rt::Dynamic(c));
    const rt::Dynamic anims =
        char_->animationsArray.isArray() ? char_->animationsArray : rt::Dynamic(rt::makeArray());
    return rt::Dynamic(rt::makeRecord({{"animations", anims},
                                       {"no_antialiasing", char_->noAntialiasing},
                                       {"image", char_->imageFile},
                                       {"position", char_->positionArray},
                                       {"healthicon", char_->healthIcon},
                                       {"flip_x", char_->originalFlipX},
                                       {"healthbar_colors", rt::Dynamic(colors)},
                                       {"camera_position", char_->cameraPosition},
                                       {"sing_duration", char_->singDuration},
                                       {"scale", char_->jsonScale}}));
}

std::string CharacterEditorState::characterFileText() const {
    std::string text = rt::json::stringify(characterRecord(), "\t");
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    // For text that is all blanks start equals size(), and substr then gives an empty string,
    // which saveCharacter takes as nothing to save.
    return text.substr(start);
}

// "weeb/senpai" gives "senpai.json", and a name without a slash is taken whole. An empty or dot
// name, such as the rest of "weeb/", falls back to the default character.
std::string CharacterEditorState::proposedFileName() const {
    // A character of a sub-folder proposes its own name; the dialog starts in its folder.
    std::string name = daAnim.substr(daAnim.find_last_of('/') == std::string::npos ? 0 : daAnim.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == "..") name = Character::DEFAULT_CHARACTER;
    return name + ".json";
}

// A set _file means that a save is under way. It stays set until one of the three listeners calls
// finishSave, which makes the next save possible.
void CharacterEditorState::saveCharacter() {
    const std::string text = characterFileText();
    if (text.empty()) return;
    // The game goes on while the dialog is up; a second save would take the first one's listeners.
    if (_file) return;
    // Clears the message of an earlier failed save.
    if (saveStatusText) saveStatusText->set_text("");
    _file = std::make_shared<platform::FileReference>();
    using Self = CharacterEditorState;
    // The listeners are attached before save() is called, so an event sent during the call is not
    // missed.
    _file->addEventListener(platform::Event::COMPLETE, platform::EventListener::method<Self, &Self::onSaveComplete>(this));
    _file->addEventListener(platform::Event::CANCEL, platform::EventListener::method<Self, &Self::onSaveCancel>(this));
    _file->addEventListener(platform::IOErrorEvent::IO_ERROR, platform::EventListener::method<Self, &Self::onSaveError>(this));
    // A listener may run inside save() and reset _file through finishSave. This copy keeps the
    // object alive until the call has returned.
    const auto file = _file;
    file->save(text, proposedFileName());
}

// The counterpart to saveCharacter: event, method and object must match what was added there.
// _file must not be null, which finishSave checks.
void CharacterEditorState::removeSaveListeners() {
    using Self = CharacterEditorState;
    _file->removeEventListener(platform::Event::COMPLETE, platform::EventListener::method<Self, &Self::onSaveComplete>(this));
    _file->removeEventListener(platform::Event::CANCEL, platform::EventListener::method<Self, &Self::onSaveCancel>(this));
    _file->removeEventListener(platform::IOErrorEvent::IO_ERROR, platform::EventListener::method<Self, &Self::onSaveError>(this));
}

// Does nothing when no save is open, so a second call is harmless. The listeners are removed while
// _file still points to the object.
void CharacterEditorState::finishSave() {
    if (!_file) return;
    removeSaveListeners();
    _file = nullptr;
}

void CharacterEditorState::onSaveComplete(platform::Event&) { finishSave(); }

// Cancelling is not an error: it ends the save without a message.
void CharacterEditorState::onSaveCancel(platform::Event&) { finishSave(); }

void CharacterEditorState::onSaveError(platform::Event& e) {
    // A failed save must not pass for a written file: say why, the edits stay in the editor.
    const auto* io = dynamic_cast<platform::IOErrorEvent*>(&e);
    // An event of another type has no text to show, so a general wording takes its place.
    const std::string why = io ? io->text : std::string("unknown error");
    RT_TRACE("The character was not saved: " + why);
    if (saveStatusText) saveStatusText->set_text("Not saved: " + why);
    finishSave();
}
