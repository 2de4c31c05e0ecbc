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
double PlayState::daPixelZoom = 6;
PlayState* PlayState::instance = nullptr;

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

rt::Dynamic rt::Convert<EventNote>::to(const EventNote& v) {
    return Dynamic(std::make_shared<ArrayData>(
        ArrayData{Dynamic(v.strumTime), Dynamic(v.event), Dynamic(v.value1), Dynamic(v.value2)}));
}

PlayStateMembers::PlayStateMembers(void (*describe)(rt::ClassBuilder<PlayState>&)) {
    // The descriptor is built on first use, so this runs whatever the order of load-time set-up.
    rt::ClassBuilder<PlayState> c(const_cast<rt::ClassInfo&>(*PlayState::staticClassInfo()));
    describe(c);
}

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
    if (instance == this) instance = nullptr;
}

std::optional<std::string> PlayState::chartText(std::string_view key) {
    if (!SONG.isRecord() && !SONG.isObject()) return std::nullopt;
    const rt::Dynamic v = SONG.field(key);
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

void PlayState::describe(rt::ClassBuilder<PlayState>& c) {
    c.name("PlayState").parent<MusicBeatState>();
    c.constructor<>();
    c.looseWrites();
    c.field("modchartTweens", &PlayState::modchartTweens);
    c.field("modchartSprites", &PlayState::modchartSprites);
    c.field("modchartTimers", &PlayState::modchartTimers);
    c.field("modchartSounds", &PlayState::modchartSounds);
    c.field("modchartTexts", &PlayState::modchartTexts);
    c.field("isCameraOnForcedPos", &PlayState::isCameraOnForcedPos);
    c.field("boyfriendMap", &PlayState::boyfriendMap);
    c.field("dadMap", &PlayState::dadMap);
    c.field("gfMap", &PlayState::gfMap);
    c.field("BF_X", &PlayState::BF_X);
    c.field("BF_Y", &PlayState::BF_Y);
    c.field("DAD_X", &PlayState::DAD_X);
    c.field("DAD_Y", &PlayState::DAD_Y);
    c.field("GF_X", &PlayState::GF_X);
    c.field("GF_Y", &PlayState::GF_Y);
    c.field("songSpeedTween", &PlayState::songSpeedTween);
    c.property("songSpeed", &PlayState::songSpeed, &PlayState::set_songSpeed);
    c.field("boyfriendGroup", &PlayState::boyfriendGroup);
    c.field("dadGroup", &PlayState::dadGroup);
    c.field("gfGroup", &PlayState::gfGroup);
    c.field("vocals", &PlayState::vocals);
    c.field("dad", &PlayState::dad);
    c.field("gf", &PlayState::gf);
    c.field("boyfriend", &PlayState::boyfriend);
    c.field("notes", &PlayState::notes);
    c.field("unspawnNotes", &PlayState::unspawnNotes);
    c.field("eventNotes", &PlayState::eventNotes);
    c.field("strumLine", &PlayState::strumLine);
    c.field("camFollow", &PlayState::camFollow);
    c.field("camFollowPos", &PlayState::camFollowPos);
    c.field("strumLineNotes", &PlayState::strumLineNotes);
    c.field("opponentStrums", &PlayState::opponentStrums);
    c.field("playerStrums", &PlayState::playerStrums);
    c.field("grpNoteSplashes", &PlayState::grpNoteSplashes);
    c.field("camZooming", &PlayState::camZooming);
    c.field("curSong", &PlayState::curSong);
    c.field("gfSpeed", &PlayState::gfSpeed);
    c.field("health", &PlayState::health);
    c.field("combo", &PlayState::combo);
    c.field("healthBarBG", &PlayState::healthBarBG);
    c.field("healthBar", &PlayState::healthBar);
    c.field("songPercent", &PlayState::songPercent);
    c.field("timeBarBG", &PlayState::timeBarBG);
    c.field("timeBar", &PlayState::timeBar);
    c.field("sicks", &PlayState::sicks);
    c.field("goods", &PlayState::goods);
    c.field("bads", &PlayState::bads);
    c.field("shits", &PlayState::shits);
    c.field("generatedMusic", &PlayState::generatedMusic);
    c.field("endingSong", &PlayState::endingSong);
    c.field("startingSong", &PlayState::startingSong);
    c.field("updateTime", &PlayState::updateTime);
    c.field("healthGain", &PlayState::healthGain);
    c.field("healthLoss", &PlayState::healthLoss);
    c.field("instakillOnMiss", &PlayState::instakillOnMiss);
    c.field("cpuControlled", &PlayState::cpuControlled);
    c.field("practiceMode", &PlayState::practiceMode);
    c.field("botplaySine", &PlayState::botplaySine);
    c.field("botplayTxt", &PlayState::botplayTxt);
    c.field("explodeTimer", &PlayState::explodeTimer);
    c.field("iconP1", &PlayState::iconP1);
    c.field("iconP2", &PlayState::iconP2);
    c.field("camHUD", &PlayState::camHUD);
    c.field("camGame", &PlayState::camGame);
    c.field("camOther", &PlayState::camOther);
    c.field("cameraSpeed", &PlayState::cameraSpeed);
    c.field("dialogue", &PlayState::dialogue);
    c.field("dialogueJson", &PlayState::dialogueJson);
    c.field("halloweenBG", &PlayState::halloweenBG);
    c.field("halloweenWhite", &PlayState::halloweenWhite);
    c.field("phillyCityLights", &PlayState::phillyCityLights);
    c.field("phillyTrain", &PlayState::phillyTrain);
    c.field("blammedLightsBlack", &PlayState::blammedLightsBlack);
    c.field("blammedLightsBlackTween", &PlayState::blammedLightsBlackTween);
    c.field("phillyCityLightsEvent", &PlayState::phillyCityLightsEvent);
    c.field("phillyCityLightsEventTween", &PlayState::phillyCityLightsEventTween);
    c.field("trainSound", &PlayState::trainSound);
    c.field("limoKillingState", &PlayState::limoKillingState);
    c.field("limo", &PlayState::limo);
    c.field("limoMetalPole", &PlayState::limoMetalPole);
    c.field("limoLight", &PlayState::limoLight);
    c.field("limoCorpse", &PlayState::limoCorpse);
    c.field("limoCorpseTwo", &PlayState::limoCorpseTwo);
    c.field("bgLimo", &PlayState::bgLimo);
    c.field("grpLimoParticles", &PlayState::grpLimoParticles);
    c.field("grpLimoDancers", &PlayState::grpLimoDancers);
    c.field("fastCar", &PlayState::fastCar);
    c.field("upperBoppers", &PlayState::upperBoppers);
    c.field("bottomBoppers", &PlayState::bottomBoppers);
    c.field("santa", &PlayState::santa);
    c.field("heyTimer", &PlayState::heyTimer);
    c.field("bgGirls", &PlayState::bgGirls);
    c.field("wiggleShit", &PlayState::wiggleShit);
    c.field("bgGhouls", &PlayState::bgGhouls);
    c.field("songScore", &PlayState::songScore);
    c.field("songHits", &PlayState::songHits);
    c.field("songMisses", &PlayState::songMisses);
    c.field("scoreTxt", &PlayState::scoreTxt);
    c.field("infoTxt", &PlayState::infoTxt);
    c.field("timeTxt", &PlayState::timeTxt);
    c.field("scoreTxtTween", &PlayState::scoreTxtTween);
    c.field("infoTxtTween", &PlayState::infoTxtTween);
    c.field("defaultCamZoom", &PlayState::defaultCamZoom);
    c.field("singAnimations", &PlayState::singAnimations);
    c.field("inCutscene", &PlayState::inCutscene);
    c.field("songLength", &PlayState::songLength);
    c.field("storyDifficultyText", &PlayState::storyDifficultyText);
    c.field("detailsText", &PlayState::detailsText);
    c.field("detailsPausedText", &PlayState::detailsPausedText);
    c.field("keysPressed", &PlayState::keysPressed);
    c.field("boyfriendIdleTime", &PlayState::boyfriendIdleTime);
    c.field("boyfriendIdled", &PlayState::boyfriendIdled);
    c.field("luaArray", &PlayState::luaArray);
    c.field("luaDebugGroup", &PlayState::luaDebugGroup);
    c.field("introSoundsSuffix", &PlayState::introSoundsSuffix);
    c.field("debugKeysChart", &PlayState::debugKeysChart);
    c.field("debugKeysCharacter", &PlayState::debugKeysCharacter);
    c.field("keysArray", &PlayState::keysArray);
    c.field("redVignette", &PlayState::redVignette);
    c.field("micWarning", &PlayState::micWarning);
    c.field("followchars", &PlayState::followchars);
    c.field("fuckYouCamera", &PlayState::fuckYouCamera);
    c.field("dialogueCount", &PlayState::dialogueCount);
    c.field("orvelDialogue", &PlayState::orvelDialogue);
    c.field("startTimer", &PlayState::startTimer);
    c.field("finishTimer", &PlayState::finishTimer);
    c.field("countdownReady", &PlayState::countdownReady);
    c.field("countdownSet", &PlayState::countdownSet);
    c.field("countdownGo", &PlayState::countdownGo);
    c.field("previousFrameTime", &PlayState::previousFrameTime);
    c.field("lastReportedPlayheadPosition", &PlayState::lastReportedPlayheadPosition);
    c.field("songTime", &PlayState::songTime);
    c.field("debugNum", &PlayState::debugNum);
    c.field("noteTypeMap", &PlayState::noteTypeMap);
    c.field("eventPushedMap", &PlayState::eventPushedMap);
    c.field("paused", &PlayState::paused);
    c.field("startedCountdown", &PlayState::startedCountdown);
    c.field("canPause", &PlayState::canPause);
    c.field("limoSpeed", &PlayState::limoSpeed);
    c.field("isDead", &PlayState::isDead);
    c.field("cameraTwn", &PlayState::cameraTwn);
    c.field("transitioning", &PlayState::transitioning);
    c.field("achievementObj", &PlayState::achievementObj);
    c.field("totalPlayed", &PlayState::totalPlayed);
    c.field("totalNotesHit", &PlayState::totalNotesHit);
    c.field("fastCarCanDrive", &PlayState::fastCarCanDrive);
    c.field("carTimer", &PlayState::carTimer);
    c.field("trainMoving", &PlayState::trainMoving);
    c.field("trainFrameTiming", &PlayState::trainFrameTiming);
    c.field("trainCars", &PlayState::trainCars);
    c.field("trainFinishing", &PlayState::trainFinishing);
    c.field("trainCooldown", &PlayState::trainCooldown);
    c.field("startedMoving", &PlayState::startedMoving);
    c.field("preventLuaRemove", &PlayState::preventLuaRemove);
    c.field("lastStepHit", &PlayState::lastStepHit);
    c.field("lightningStrikeBeat", &PlayState::lightningStrikeBeat);
    c.field("lightningOffset", &PlayState::lightningOffset);
    c.field("lastBeatHit", &PlayState::lastBeatHit);
    c.field("closeLuas", &PlayState::closeLuas);
    c.field("ratingName", &PlayState::ratingName);
    c.field("ratingPercent", &PlayState::ratingPercent);
    c.field("ratingFC", &PlayState::ratingFC);
    c.field("curLight", &PlayState::curLight);
    c.field("curLightEvent", &PlayState::curLightEvent);

    c.method("create", &PlayState::create);
    c.method("set_songSpeed", &PlayState::set_songSpeed);
    c.method("reloadHealthBarColors", &PlayState::reloadHealthBarColors);
    c.method("startCharacterPos", &PlayState::startCharacterPos, {false});
    c.method("startCountdown", &PlayState::startCountdown);
    c.method("startSong", &PlayState::startSong);
    c.method("generateSong", &PlayState::generateSong);
    c.method("eventPushed", &PlayState::eventPushed);
    c.method("eventNoteEarlyTrigger", &PlayState::eventNoteEarlyTrigger);
    c.method("sortByShit", &PlayState::sortByShit);
    c.method("sortByTime", &PlayState::sortByTime);
    c.method("generateStaticArrows", &PlayState::generateStaticArrows);
    c.method("resyncVocals", &PlayState::resyncVocals);
    c.method("destroy", &PlayState::destroy);

    c.staticField("STRUM_X", &STRUM_X);
    c.staticField("STRUM_X_MIDDLESCROLL", &STRUM_X_MIDDLESCROLL);
    c.staticField("ratingStuff", &ratingStuff);
    c.staticField("curStage", &curStage);
    c.staticField("isPixelStage", &isPixelStage);
    c.staticField("SONG", &SONG).keepsKind();  // the chart record; its parts are read as such
    c.staticField("isStoryMode", &isStoryMode);
    c.staticField("storyWeek", &storyWeek);
    c.staticField("storyPlaylist", &storyPlaylist);
    c.staticField("storyDifficulty", &storyDifficulty);
    c.staticField("prevCamFollow", &prevCamFollow);
    c.staticField("prevCamFollowPos", &prevCamFollowPos);
    c.staticField("changedDifficulty", &changedDifficulty);
    c.staticField("chartingMode", &chartingMode);
    c.staticField("exploding", &exploding);
    c.staticField("campaignScore", &campaignScore);
    c.staticField("campaignMisses", &campaignMisses);
    c.staticField("seenCutscene", &seenCutscene);
    c.staticField("deathCounter", &deathCounter);
    c.staticField("daPixelZoom", &daPixelZoom);
    c.staticProperty(
        "instance",
        []() -> std::shared_ptr<PlayState> {
            return instance ? std::static_pointer_cast<PlayState>(instance->weak_from_this().lock()) : nullptr;
        },
        [](std::shared_ptr<PlayState> state) { instance = state.get(); });
    c.staticFunction("cancelMusicFadeTween", &PlayState::cancelMusicFadeTween);
}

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
    if (!Paths::isSafeKey(key)) return;
    std::string path = Paths::modFolders(key);
    if (!platform::FileSystem::exists(path)) path = Paths::getPreloadPath(key);
    if (platform::FileSystem::exists(path)) startLua(path);
}

int32_t PlayState::memberIndex(const PxBasicPtr& object) const {
    if (!object || !members) return -1;
    const auto it = std::find(members->begin(), members->end(), object);
    return it == members->end() ? -1 : static_cast<int32_t>(it - members->begin());
}

void PlayState::makeDebugGroup() {
    luaDebugGroup = std::make_shared<PxTypedGroup<DebugLuaText>>();
    luaDebugGroup->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camOther}));
    add(luaDebugGroup);
}

void PlayState::listenToKeys(bool on) {
    NoteLanes::listenToKeys(this, weak_from_this(), on, [this](platform::KeyboardEvent& e) { onKeyPress(e); },
                            [this](platform::KeyboardEvent& e) { onKeyRelease(e); });
}
