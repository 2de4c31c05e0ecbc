/*
 * Holds the play state's shared statics, its construction and a set of helpers for charts, scripts
 * and input. The statics belong to the class, so the chart, the difficulty and the campaign totals
 * carry over when one PlayState replaces another, while instance points at a state without owning
 * it. EventNote converts to and from a four-element array for script and chart values. The script
 * helpers settle on a file path and leave the running to startLua, and listenToKeys ties the key
 * handlers to this object's lifetime.
 */
#include "source/play/PlayState.h"
#include "source/play/NoteLanes.h"

#include "engine/PxCamera.h"
#include "engine/PxObject.h"
#include "engine/PxSprite.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "engine/ui/PxBar.h"
#include "engine/util/PxTimer.h"
#include "source/screens/AchievementObject.h"
#include "source/screens/AttachedSprite.h"
#include "source/play/BGSprite.h"
#include "source/play/BackgroundDancer.h"
#include "source/play/BackgroundGirls.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/play/HealthIcon.h"
#include "source/play/Note.h"
#include "source/play/NoteSplash.h"
#include "source/play/StrumNote.h"
#include "source/play/WiggleEffect.h"
#include "source/scripting/DebugLuaText.h"
#include "source/cutscenes/DialogueBox.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ModchartSprite.h"
#include "engine/PxG.h"
#include "platform/display/Stage.h"
#include "platform/events/EventListener.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/FileSystem.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "source/content/Paths.h"

#include <algorithm>

RT_REGISTER_CLASS(PlayState)

namespace {
// Each row is a two-element array of name and bound, with the bounds in ascending order. The last
// two rows share the bound 1, so only their place and name tell them apart.
rt::Array playStateRatingRows() {
    auto rows = std::make_shared<rt::ArrayData>();
    const std::pair<const char*, rt::Dynamic> table[] = {
        {"You Suck!", rt::Dynamic(0.2)}, {"Shit", rt::Dynamic(0.4)}, {"Bad", rt::Dynamic(0.5)},
        {"Bruh", rt::Dynamic(0.6)},      {"Meh", rt::Dynamic(0.69)}, {"Nice", rt::Dynamic(0.7)},
        {"Good", rt::Dynamic(0.8)},      {"Great", rt::Dynamic(0.9)}, {"Sick!", rt::Dynamic(1)},
        {"Perfect!!", rt::Dynamic(1)},
    };
    for (const auto& [name, bound] : table)
        rows->push_back(rt::Dynamic(std::make_shared<rt::ArrayData>(rt::ArrayData{rt::Dynamic(name), bound})));
    return rows;
}
}  // namespace

int32_t PlayState::STRUM_X = 42;
int32_t PlayState::STRUM_X_MIDDLESCROLL = -278;
rt::Array PlayState::ratingStuff = playStateRatingRows();
std::string PlayState::curStage;
bool PlayState::isPixelStage = false;
rt::Dynamic PlayState::SONG;
bool PlayState::isStoryMode = false;
int32_t PlayState::storyWeek = 0;
std::vector<std::string> PlayState::storyPlaylist;
int32_t PlayState::storyDifficulty = 1;
std::shared_ptr<PxPoint> PlayState::prevCamFollow;
std::shared_ptr<PxObject> PlayState::prevCamFollowPos;
bool PlayState::changedDifficulty = false;
bool PlayState::chartingMode = false;
bool PlayState::exploding = false;
int32_t PlayState::campaignScore = 0;
int32_t PlayState::campaignMisses = 0;
bool PlayState::seenCutscene = false;
int32_t PlayState::deathCounter = 0;
int32_t PlayState::scriptRestarts = 0;
bool PlayState::scriptRestartPending_ = false;
double PlayState::daPixelZoom = 6;
// A plain pointer that keeps nothing alive; the destructor clears it, so code reading it has to
// allow for null.
PlayState* PlayState::instance = nullptr;

// Needs an array of at least four elements with a number first; elements past the fourth are
// ignored. Null texts become empty, so [1200, "A", null, "b"] gives time 1200, event "A", and the
// values "" and "b". The checks come before the first write, so a refused value leaves out
// untouched.
bool rt::Convert<EventNote>::from(const Dynamic& d, EventNote& out) {
    if (!d.isArray() || !d.asArray() || d.asArray()->size() < 4) return false;
    const ArrayData& a = *d.asArray();
    if (!a[0].isNumber()) return false;
    out.strumTime = a[0].asFloat();
    out.event = a[1].isNull() ? std::string() : a[1].toString();
    out.value1 = a[2].isNull() ? std::string() : a[2].toString();
    out.value2 = a[3].isNull() ? std::string() : a[3].toString();
    return true;
}

// Writes the same four-element order that from reads. A text that was null on the way in comes
// back as an empty string.
rt::Dynamic rt::Convert<EventNote>::to(const EventNote& v) {
    return Dynamic(std::make_shared<ArrayData>(
        ArrayData{Dynamic(v.strumTime), Dynamic(v.event), Dynamic(v.value1), Dynamic(v.value2)}));
}

PlayStateMembers::PlayStateMembers(void (*describe)(rt::ClassBuilder<PlayState>&)) {
    // The descriptor is built on first use, so this runs whatever the order of load-time set-up.
    rt::ClassBuilder<PlayState> c(const_cast<rt::ClassInfo&>(*PlayState::staticClassInfo()));
    describe(c);
}

// Each map gets its own empty instance up front, so they can be filled and searched without a null
// check.
PlayState::PlayState()
    : modchartTweens(std::make_shared<rt::StringMap>()),
      modchartSprites(std::make_shared<rt::StringMap>()),
      modchartTimers(std::make_shared<rt::StringMap>()),
      modchartSounds(std::make_shared<rt::StringMap>()),
      modchartTexts(std::make_shared<rt::StringMap>()),
      boyfriendMap(std::make_shared<rt::StringMap>()),
      dadMap(std::make_shared<rt::StringMap>()),
      gfMap(std::make_shared<rt::StringMap>()),
      wiggleShit(std::make_shared<WiggleEffect>()),
      noteTypeMap(std::make_shared<rt::StringMap>()),
      eventPushedMap(std::make_shared<rt::StringMap>()) {}

PlayState::~PlayState() {
    // Cleared only if it still points here: when a newer state has already taken over, the old
    // one's destruction must not wipe the newer pointer.
    if (instance == this) instance = nullptr;
}

// Gives nothing when there is no chart or the field is not a string. An empty string is returned
// as it is, so a caller that wants a default for it has to test for that too, as
// NoteSplash::chartSkin does.
std::optional<std::string> PlayState::chartText(std::string_view key) {
    if (!SONG.isRecord() && !SONG.isObject()) return std::nullopt;
    const rt::Dynamic v = SONG.field(key);
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

// Earlier folders win: a file name already started is skipped in later ones, so if two folders
// both hold "x.lua" only the first folder's copy runs. Folder and name are joined directly, so
// each folder has to end with a separator.
void PlayState::startScriptsIn(const std::vector<std::string>& folders) {
    std::vector<std::string> started;
    for (const std::string& folder : folders) {
        if (!platform::FileSystem::isDirectory(folder)) continue;
        for (const std::string& name : platform::FileSystem::readDirectory(folder)) {
            if (!rt::str::endsWith(name, ".lua")) continue;
            if (std::find(started.begin(), started.end(), name) != started.end()) continue;
            startLua(folder + name);
            started.push_back(name);
        }
    }
}

void PlayState::startScriptFile(const std::string& key) {
    // Checked before the key becomes part of any path. After that the mod folder's file is
    // preferred, the preload path is the fallback, and if neither exists nothing is started.
    if (!Paths::isSafeKey(key)) return;
    std::string path = Paths::modFolders(key);
    if (!platform::FileSystem::exists(path)) path = Paths::getPreloadPath(key);
    if (platform::FileSystem::exists(path)) startLua(path);
}

// Gives -1 for a null object, before the member list exists, or when the object is not in it, so
// test the result before using it as an insert position.
int32_t PlayState::memberIndex(const PxBasicPtr& object) const {
    if (!object || !members) return -1;
    const auto it = std::find(members->begin(), members->end(), object);
    return it == members->end() ? -1 : static_cast<int32_t>(it - members->begin());
}

void PlayState::makeDebugGroup() {
    luaDebugGroup = std::make_shared<PxTypedGroup<DebugLuaText>>();
    // Uses camOther as the group's only camera, so that camera has to be created before this is
    // called.
    luaDebugGroup->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camOther}));
    add(luaDebugGroup);
}

void PlayState::listenToKeys(bool on) {
    // The handlers capture a bare this, and the weak pointer is what guards them once the state is
    // gone. It is empty until a shared_ptr owns this object, so calling this from the constructor
    // would leave the handlers without effect.
    NoteLanes::listenToKeys(this, weak_from_this(), on, [this](platform::KeyboardEvent& e) { onKeyPress(e); },
                            [this](platform::KeyboardEvent& e) { onKeyRelease(e); });
}
