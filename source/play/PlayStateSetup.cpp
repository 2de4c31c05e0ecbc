// The song's scene: settings, cameras, chart and clock, stage, layers, scripts, characters,
// dialogue, HUD, notes, the camera's start and the intro, in the order each step relies on.

#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/PxSprite.h"
#include "engine/addons/effects/PxTrail.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/sound/PxSound.h"
#include "engine/util/PxTimer.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/Assets.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/play/BGSprite.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/content/CoolUtil.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/cutscenes/DialogueBox.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/presence/DiscordClient.h"
#include "source/play/GameOverSubstate.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ModchartSprite.h"
#include "engine/util/PxColor.h"
#include "source/play/NoteSplash.h"
#include "source/content/Paths.h"
#include "source/play/PlaySongLoop.h"
#include "source/content/FieldTrace.h"
#include "source/content/Song.h"
#include "source/content/StageData.h"
#include "source/play/StrumNote.h"
#include "source/content/WeekData.h"

#include <algorithm>

namespace {
// A name in this list makes create() call buildStage(), and makes loadStageData() accept a missing
// stage file without reporting it. A stage outside the list gets its places from its file and no
// built-in pictures.
const char* const kPlayStateSetupBuiltInStages[] = {"stage", "mall", "mallEvil", "school", "schoolEvil",
                                                   "spooky", "philly", "limo"};

// Only a fallback: makeCharacters() uses it when the chart's "gfVersion" is null, empty or not a
// plain name. So "mallEvil" gives "gf-christmas", and "spooky", which no line here lists, gives
// "gf".
std::string playStateSetupGirlfriend(const std::string& stage) {
    if (stage == "limo") return "gf-car";
    if (stage == "mall" || stage == "mallEvil") return "gf-christmas";
    if (stage == "school" || stage == "schoolEvil") return "gf-pixel";
    return "gf";
}

// A name the chart's field gives for a file of its own kind: one plain name, else the fallback.
std::string playStateSetupSingleName(const rt::Dynamic& chart, const char* field, const std::string& fallback) {
    // A null or empty field takes the fallback quietly, since a chart may simply leave it out.
    // Only a name that is present but not plain is reported as a bad value.
    const rt::Dynamic value = chart.field(field);
    if (value.isNull()) return fallback;
    const std::string name = value.toString();
    if (name.empty()) return fallback;
    if (Paths::isSafeName(name)) return name;
    FieldTrace::badValue(Song::chartName(chart), field, "is " + rt::traceQuote(name) + ", which is not a plain name",
                         "\"" + fallback + "\" is used");
    return fallback;
}
}  // namespace

// The order matters throughout: the chart decides the stage, the stage record gives the places for
// the character groups, and the groups must be members before the overlay and the characters are
// placed around them.
void PlayState::create() {
    // Only restarts scripts asked for count in a row: another song, or the pause menu's restart,
    // starts again.
    if (!scriptRestartPending_) scriptRestarts = 0;
    // refusedRestartLoop() sets this flag when it lets a restart through. Clearing it here makes
    // it count for one create() only, so the next one starts from zero unless a script asks again.
    scriptRestartPending_ = false;
    Paths::destroyLoadedImages();
    exploding = false;
    instance = this;
    readBindingsAndSettings();
    if (PxG::sound && PxG::sound->music) PxG::sound->music->stop();
    makeCameras();

    grpNoteSplashes = std::make_shared<PxTypedGroup<NoteSplash>>();
    PxCamera::set_defaultCameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camGame}));
    CustomFadeTransition::nextCamera = camOther;
    persistentUpdate = true;
    persistentDraw = true;

    if (SONG.isNull()) {
        // The tutorial's chart lives in its own folder like every other song's.
        try {
            SONG = Song::loadFromJson("tutorial", std::string("tutorial"));
        } catch (const std::exception& e) {
            RT_TRACE(std::string("No chart to play and the tutorial's cannot be read (") + e.what() + "); an empty song is played");
            SONG = rt::Dynamic(rt::makeRecord({{"song", "Tutorial"}, {"bpm", 100}, {"speed", 1}, {"notes", rt::makeArray()}}));
        }
    }
    // Both calls read the chart, so they have to come after the fallback above has made sure that
    // SONG holds one.
    Conductor::mapBPMChanges(SONG);
    Conductor::changeBPM(chartTempo(SONG));

    storyDifficultyText = "-hard";
    if (isStoryMode) {
        const auto week = WeekData::getCurrentWeek();
        detailsText = "Story Mode: " + (week ? week->weekName : std::string());
    } else {
        detailsText = "Freeplay";
    }
    // Built from the finished detailsText, so it has to follow the branch: in freeplay it becomes
    // "Paused - Freeplay".
    detailsPausedText = "Paused - " + detailsText;
    GameOverSubstate::resetVariables();

    const std::string songName = songPathName();
    const rt::Dynamic chartStage = SONG.field("stage");
    // A chart without a stage gets one by its song's name. Since null and empty are handled here,
    // the "stage" fallback of the helper is reached only by a name that is not plain.
    curStage = chartStage.isNull() || chartStage.toString().empty()
                   ? StageData::stageForSong(SONG.field("song").toString())
                   : playStateSetupSingleName(SONG, "stage", "stage");
    // Sets the BF, DAD and GF places that the three groups just below are built with, and
    // isPixelStage for the intro's suffix.
    loadStageData();

    boyfriendGroup = std::make_shared<PxSpriteGroup>(BF_X, BF_Y);
    dadGroup = std::make_shared<PxSpriteGroup>(DAD_X, DAD_Y);
    gfGroup = std::make_shared<PxSpriteGroup>(GF_X, GF_Y);

    if (std::find(std::begin(kPlayStateSetupBuiltInStages), std::end(kPlayStateSetupBuiltInStages), curStage) !=
        std::end(kPlayStateSetupBuiltInStages))
        buildStage();
    if (isPixelStage) introSoundsSuffix = "-pixel";
    addCharacterLayers();
    // Has to exist before the first script starts: addTextToDebug() drops its message while there
    // is no group.
    makeDebugGroup();
    if (curStage == "philly") buildPhillyLightsEvent();

    std::vector<std::string> globalFolders;
    // The mod's name becomes part of a path, so a name that is not plain adds no folder. The order
    // is the current mod's own scripts, then those shared by all mods, then the game's.
    if (Paths::isSafeName(Paths::currentModDirectory))
        globalFolders.push_back("mods/" + Paths::currentModDirectory + "/scripts/");
    globalFolders.push_back("mods/scripts/");
    globalFolders.push_back("assets/scripts/");
    startScriptsIn(globalFolders);
    // Scripts started up to here run their top-level code before gf, dad and boyfriend are made.
    // Only the groups are there for them to work with.
    startScriptFile("stages/" + curStage + ".lua");

    // Follows the global and stage scripts because one of them may already have registered a
    // "blammedLightsBlack" of its own, which is then kept.
    makeBlackOverlay();
    makeCharacters();
    loadDialogue();
    // The clock is in milliseconds, so it stands five seconds before the song's zero point.
    Conductor::songPosition = -5000;

    buildTimeDisplay();
    opponentStrums = std::make_shared<PxTypedGroup<StrumNote>>();
    playerStrums = std::make_shared<PxTypedGroup<StrumNote>>();
    generateSong(SONG.field("song").toString());

    // The conditional yields a list of its own that lives as long as the loop, so a script that
    // changes or empties the map while it starts does not disturb the walk. The same holds for the
    // events below.
    for (const std::string& type : noteTypeMap ? noteTypeMap->keys() : std::vector<std::string>{})
        if (Paths::isSafeName(type)) startScriptFile("custom_notetypes/" + type + ".lua");
    for (const std::string& event : eventPushedMap ? eventPushedMap->keys() : std::vector<std::string>{})
        if (Paths::isSafeName(event)) startScriptFile("custom_events/" + event + ".lua");
    noteTypeMap = nullptr;
    eventPushedMap = nullptr;

    // Needs cameraStart_, which makeCharacters() works out from the girlfriend's position.
    startCamera();
    buildHealthDisplay();
    giveHudCamera();
    startingSong = true;

    std::vector<std::string> songFolders;
    if (Paths::isSafeName(Paths::currentModDirectory))
        songFolders.push_back("mods/" + Paths::currentModDirectory + "/data/" + songName + "/");
    songFolders.push_back("mods/data/" + songName + "/");
    songFolders.push_back("assets/data/" + songName + "/");
    // The song's own scripts start last, so unlike the global ones their top-level code already
    // finds the characters, the notes and the health display.
    startScriptsIn(songFolders);

    startIntro();
    // Gives the texts and the script globals their first values: while totalPlayed is below 1 the
    // rating name is "?". It also sends "onRecalculateRating", so scripts get that hook before
    // "onCreatePost".
    RecalculateRating();
    for (const char* miss : {"missnote1", "missnote2", "missnote3"}) CoolUtil::precacheSound(miss);
    DiscordClient::changePresence(detailsText, SONG.field("song").toString(),
                                  iconP2 ? std::optional<std::string>(iconP2->getCharacter()) : std::nullopt);
    // destroy() stops the listening under the same condition; the two belong together.
    if (!ClientPrefs::controllerMode) listenToKeys(true);
    // Turns a count of frames at 60 per second into milliseconds: 60 frames would be 1000 ms.
    Conductor::safeZoneOffset = ClientPrefs::safeFrames / 60 * 1000;
    // By now the intro has been started, but the two HUD overlays made below do not exist yet, so
    // a script cannot reach them from this hook.
    callOnLuas("onCreatePost");

    if (curStage == "tailsplace") {
        // Loads the exploding character's graphics before the event that needs them.
        auto preload = std::make_shared<Character>(0, 0, "bfexplode");
        // Added and taken out within the same call, so the character is never drawn; only the
        // loading matters.
        add(preload);
        remove(preload);
    }
    makeOverlays();
    CoolUtil::precacheSound("beep");
    reservePoolReturns();
    MusicBeatState::create();
}

void PlayState::reservePoolReturns() {
    PxPoint::get_pool().reserveReturns();
    PxRect::get_pool().reserveReturns();
}

void PlayState::readBindingsAndSettings() {
    const auto binding = [](const char* name) {
        // Without a table of bindings each action gets an empty key list, so the lists below still
        // exist and keep their count.
        return ClientPrefs::keyBinds ? ClientPrefs::copyKey(ClientPrefs::keyBinds->get(name)) : std::vector<int32_t>{};
    };
    debugKeysChart = binding("debug_1");
    debugKeysCharacter = binding("debug_2");
    // The position in this list is the lane: 0 left, 1 down, 2 up, 3 right. keysPressed is sized
    // from it, so the two must keep the same length and order.
    keysArray = {binding("note_left"), binding("note_down"), binding("note_up"), binding("note_right")};
    keysPressed.assign(keysArray.size(), false);

    const auto number = [](const char* name) {
        // A setting that was never stored is 1.0, but one stored as something other than a number
        // counts as 0.0.
        const rt::Dynamic v = ClientPrefs::getGameplaySetting(name, rt::Dynamic(1.0));
        return v.isNumber() ? v.asFloat() : 0.0;
    };
    const auto flag = [](const char* name) {
        return ClientPrefs::getGameplaySetting(name, rt::Dynamic(false)).isTruthy();
    };
    healthGain = number("healthgain");
    healthLoss = number("healthloss");
    instakillOnMiss = flag("instakill");
    // Either this or cpuControlled keeps popUpScoreAt() from adding to the score, the hits and
    // totalPlayed; the judgement counters still go up.
    practiceMode = flag("practice");
    cpuControlled = flag("botplay");
}

void PlayState::makeCameras() {
    camGame = std::make_shared<PxCamera>();
    camHUD = std::make_shared<PxCamera>();
    camOther = std::make_shared<PxCamera>();
    // Clears the top byte, the alpha, and keeps the colour: 0xFF000000 becomes 0x00000000. With an
    // opaque background the HUD camera would cover the game camera beneath it.
    camHUD->bgColor &= 0x00FFFFFFu;
    camOther->bgColor &= 0x00FFFFFFu;
    if (!PxG::cameras) return;
    // The order is the stacking order: the game at the bottom, the HUD over it, and camOther,
    // which also carries the screen fade, on top.
    PxG::cameras->reset(camGame);
    PxG::cameras->add(camHUD);
    PxG::cameras->add(camOther);
}

void PlayState::loadStageData() {
    const bool builtIn = std::find(std::begin(kPlayStateSetupBuiltInStages), std::end(kPlayStateSetupBuiltInStages), curStage) !=
                         std::end(kPlayStateSetupBuiltInStages);
    // What a stage without a usable file gets: the default record's places and zoom, and the
    // pictures only a built-in stage builds.
    const std::string standIn = std::string("the song uses the default stage's places and camera zoom") +
                                (builtIn ? "" : ", with no stage pictures");
    rt::Dynamic stage;
    try {
        // A file that cannot be read throws and leaves the stage null, which leads to the default
        // record below, so a broken stage file does not stop the song.
        stage = StageData::getStageFile(curStage);
    } catch (const std::exception& e) {
        RT_TRACE(std::string(e.what()) + "; " + standIn);
    }
    // A missing file is reported only when the chart itself names the stage. Built-in stages can
    // do without a file, and a stage picked by the song's name is nothing the chart got wrong.
    if (stage.isNull() && !builtIn && !SONG.field("stage").isNull())
        FieldTrace::missingFile(Song::chartName(SONG), "stage", "stages/" + rt::traceCut(curStage) + ".json",
                                standIn);
    if (stage.isNull()) stage = StageData::defaultStageFile();
    const rt::Dynamic zoom = stage.field("defaultZoom");
    defaultCamZoom = zoom.isNumber() ? zoom.asFloat() : 0.9;
    isPixelStage = stage.field("isPixelStage").isTruthy();
    // Index 0 is x and index 1 is y in all three pairs. GF_X and GF_Y are used once more in
    // makeCharacters(), for an opponent who takes the girlfriend's place.
    BF_X = playloop::numberAt(stage.field("boyfriend"), 0);
    BF_Y = playloop::numberAt(stage.field("boyfriend"), 1);
    GF_X = playloop::numberAt(stage.field("girlfriend"), 0);
    GF_Y = playloop::numberAt(stage.field("girlfriend"), 1);
    DAD_X = playloop::numberAt(stage.field("opponent"), 0);
    DAD_Y = playloop::numberAt(stage.field("opponent"), 1);
}

// Members are drawn in the order they are added: the girlfriend at the back, then the opponent,
// then the player.
void PlayState::addCharacterLayers() {
    add(gfGroup);
    // The car goes between the groups, so it covers the girlfriend and the other two are drawn in
    // front of it.
    if (curStage == "limo" && limo) add(limo);
    add(dadGroup);
    add(boyfriendGroup);
    // Added last so that it lies over all the characters.
    if (curStage == "spooky" && halloweenWhite) add(halloweenWhite);
}

void PlayState::makeBlackOverlay() {
    // A script may have emptied the field by name; the map is the play state's own.
    if (!modchartSprites) modchartSprites = std::make_shared<rt::StringMap>();
    if (!modchartSprites->exists("blammedLightsBlack")) {
        // Starts half a screen up and left and is two screens large, leaving half a screen to
        // spare on each side. On a 1280 wide screen it runs from x -640 to 1920.
        auto overlay = std::make_shared<ModchartSprite>(PxG::width * -0.5, PxG::height * -0.5);
        overlay->makeGraphic(PxG::width * 2, PxG::height * 2, PxColor::BLACK);
        // Goes in at the index of a character group, which pushes that group up one place and
        // leaves the overlay behind it. In the order of addCharacterLayers() gfGroup has the
        // lowest index, so the overlay ends up behind all three.
        int32_t position = memberIndex(gfGroup);
        if (memberIndex(boyfriendGroup) < position) position = memberIndex(boyfriendGroup);
        else if (memberIndex(dadGroup) < position) position = memberIndex(dadGroup);
        insert(position, overlay);
        overlay->wasAdded = true;
        modchartSprites->set("blammedLightsBlack", rt::Dynamic(std::static_pointer_cast<rt::Object>(overlay)));
    }
    // A script's own overlay may be none of the members: the lights then go first.
    blammedLightsBlack = modchartSprites->get("blammedLightsBlack").asObject<ModchartSprite>();
    // One place above the overlay, so the city lights stay bright while it darkens what lies
    // behind.
    if (curStage == "philly" && phillyCityLightsEvent) insert(memberIndex(blammedLightsBlack) + 1, phillyCityLightsEvent);
    // Fully transparent until something raises its alpha. This applies to an overlay made by a
    // script as well.
    if (blammedLightsBlack) blammedLightsBlack->set_alpha(0);
}

void PlayState::makeCharacters() {
    const std::string gfVersion = playStateSetupSingleName(SONG, "gfVersion", playStateSetupGirlfriend(curStage));
    // Writes the resolved name back, so whoever reads the chart later gets the girlfriend in use
    // and not an empty or refused name.
    SONG.setField("gfVersion", rt::Dynamic(gfVersion));

    gf = std::make_shared<Character>(0, 0, gfVersion);
    startCharacterPos(gf);
    // She moves a little less than the camera: a scroll of 100 pixels shifts her by 95, which
    // makes her seem farther away.
    gf->scrollFactor->set(0.95, 0.95);
    // Each character's script starts right after its character is placed, so this one runs before
    // dad and boyfriend are made.
    startCharacterLua(gf->curCharacter);

    dad = std::make_shared<Character>(0, 0, playStateSetupSingleName(SONG, "player2", "dad"));
    startCharacterPos(dad, true);
    dadGroup->add(dad);
    startCharacterLua(dad->curCharacter);

    boyfriend = std::make_shared<Boyfriend>(0, 0, playStateSetupSingleName(SONG, "player1", "bf"));
    startCharacterPos(boyfriend);
    boyfriendGroup->add(boyfriend);
    startCharacterLua(boyfriend->curCharacter);

    const PxPointPtr mid = gf->getGraphicMidpoint();
    // Kept for startCamera(), which runs much later. The coordinates are copied out because the
    // point goes back to its pool on the next line and must not be read after that.
    cameraStart_ = {mid->x + playloop::numberAt(gf->cameraPosition, 0), mid->y + playloop::numberAt(gf->cameraPosition, 1)};
    mid->put();

    // An opponent such as "gf" or "gf-pixel" is the girlfriend herself: she is moved to the
    // girlfriend's place, and the separate gf is hidden so that she does not show twice.
    if (rt::str::startsWith(dad->curCharacter, "gf")) {
        dad->setPosition(GF_X, GF_Y);
        gf->set_visible(false);
    }
    if (curStage == "limo") {
        resetFastCar();
        // One below the group's index puts the car behind the member just behind the girlfriend:
        // with gfGroup at 5 it goes in at 4, and the old member 4 moves to 5. The lower limit
        // keeps the index from going negative.
        if (fastCar) insert(std::max(memberIndex(gfGroup) - 1, 0), fastCar);
    } else if (curStage == "schoolEvil") {
        // The trail follows dad, so he must exist first. It goes in below dadGroup to be drawn
        // behind him.
        auto trail = std::make_shared<PxTrail>(dad, PxGraphicAsset(), 4, 24, 0.3, 0.069);
        insert(std::max(memberIndex(dadGroup) - 1, 0), trail);
    }
}

// Reads two independent forms of dialogue, a JSON file and a plain text file. A song may have
// either, both or none.
void PlayState::loadDialogue() {
    const std::string songName = songPathName();
    const std::string dialogueFile = Paths::json(songName + "/dialogue");
    if (platform::Assets::exists(dialogueFile)) {
        try {
            dialogueJson = DialogueBoxOrvel::parseDialogue(dialogueFile);
        } catch (const std::exception& e) {
            RT_TRACE(std::string("The song's dialogue is not used: ") + e.what());
        }
    }
    const std::string legacyFile = Paths::txt(songName + "/" + songName + "Dialogue");
    if (platform::Assets::exists(legacyFile)) {
        dialogue = CoolUtil::coolTextFile(legacyFile);
        std::size_t cut = 0;
        // fitLine() shortens the line in place, and what it returns is added up, so a file with
        // many long lines gives one message and not one for each.
        for (std::string& line : dialogue) cut += DialogueBoxOrvel::fitLine(line);
        if (cut > 0)
            RT_TRACE("The dialogue file " + legacyFile + " has " + std::to_string(cut) + " lines longer than " +
                     std::to_string(DialogueBoxOrvel::kMaxLineLength) + " bytes; they are cut there");
    }

    // Made after the text has been read, because it takes the lines here. It is built even without
    // a dialogue file, so startIntro() has a box to hand to schoolIntro().
    legacyDialogueBox = std::make_shared<DialogueBox>(false, dialogue);
    legacyDialogueBox->scrollFactor->set(0, 0);
    // Gives a usable pointer only while the state is owned by a shared_ptr, so the state must be
    // created through one.
    const auto self = std::static_pointer_cast<PlayState>(weak_from_this().lock());
    legacyDialogueBox->finishThing = rt::method(self, &PlayState::startCountdown);
    legacyDialogueBox->nextDialogueThing = rt::method(self, &PlayState::startNextDialogue);
    legacyDialogueBox->skipDialogueThing = rt::method(self, &PlayState::skipDialogue);
}

void PlayState::startCamera() {
    camFollow = std::make_shared<PxPoint>();
    camFollowPos = std::make_shared<PxObject>(0, 0, 1, 1);
    // Comes before the carried-over targets are taken, so that it moves the new objects and a
    // camera position brought from an earlier screen keeps its place.
    snapCamFollowToPos(cameraStart_.first, cameraStart_.second);
    if (prevCamFollow) {
        camFollow = prevCamFollow;
        // Cleared once taken, so the position is handed over a single time and a later song starts
        // from its own cameraStart_.
        prevCamFollow = nullptr;
    }
    if (prevCamFollowPos) {
        camFollowPos = prevCamFollowPos;
        prevCamFollowPos = nullptr;
    }
    add(camFollowPos);
    if (PxG::camera) {
        PxG::camera->follow(camFollowPos, PxCameraFollowStyle::LOCKON, 1);
        PxG::camera->set_zoom(defaultCamZoom);
        // Jumps straight to the target, so the song does not open with the camera travelling
        // there.
        PxG::camera->focusOn(camFollow);
    }
    if (PxG::worldBounds) PxG::worldBounds->set(0, 0, PxG::width, PxG::height);
    // Updates then receive the real time since the last frame instead of fixed steps, which the
    // ages in updatePopUps() add up.
    PxG::fixedTimestep = false;
    // Needs camFollow, so it comes after the targets have been settled.
    moveCameraSection(0);
}

void PlayState::startIntro() {
    // Opening scenes belong to story mode and play while seenCutscene is unset. In every other
    // case the countdown starts at once.
    if (!isStoryMode || seenCutscene) {
        startCountdown();
        return;
    }
    const std::string name = Paths::formatToSongPath(curSong);
    if (name == "best-friends") {
        startVideo("cutscene");
    } else if (name == "monster") {
        whiteFlashOpening();
    } else if (name == "winter-horrorland") {
        darkOpening();
    } else if (name == "senpai" || name == "thorns" || name == "roses") {
        if (name == "roses" && PxG::sound) PxG::sound->play(Paths::sound("ANGRY"));
        // The countdown is not started here; the box's finishThing, set in loadDialogue(), leads
        // to it.
        schoolIntro(legacyDialogueBox);
    } else {
        startCountdown();
    }
    // While this stays set, a restart of the song skips the scene and goes straight to the
    // countdown.
    seenCutscene = true;
}

void PlayState::whiteFlashOpening() {
    auto white = std::make_shared<PxSprite>();
    white->makeGraphic(PxG::width * 2, PxG::height * 2, static_cast<int32_t>(0xFFFFFFFFu));
    add(white);
    white->scrollFactor->set(0, 0);
    // Adding white brightens the picture to full white, and as the alpha falls the scene comes
    // back out of the glare.
    white->set_blend(platform::BlendMode::ADD);
    if (camHUD) camHUD->set_visible(false);
    if (dad) {
        const PxPointPtr mid = dad->getMidpoint();
        snapCamFollowToPos(mid->x + 150, mid->y - 100);
        mid->put();
    }
    inCutscene = true;
    // Weak pointers, because the tween may finish after the screen has been left. Strong ones
    // would keep the state and the sprite alive until then.
    std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(weak_from_this().lock());
    std::weak_ptr<PxSprite> weakWhite = white;
    const auto done = rt::func([self, weakWhite](const rt::Dynamic&) {
        auto s = self.lock();
        if (!s) return;
        if (s->camHUD) s->camHUD->set_visible(true);
        if (auto w = weakWhite.lock()) s->remove(w);
        s->startCountdown();
    });
    // Waits 0.1 s and fades for 1 s, so the HUD returns and the countdown begins about 1.1 s after
    // the scene opens.
    PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(white)), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 1,
                   rt::makeRecord({{"startDelay", 0.1},
                                   {"ease", rt::staticFunction(&PxEase::linear)},
                                   {"onComplete", rt::Dynamic(done)}}));
    if (PxG::sound) PxG::sound->play(Paths::soundRandom("thunder_", 1, 2));
    if (gf) gf->playAnim("scared", true);
    if (boyfriend) boyfriend->playAnim("scared", true);
}

void PlayState::darkOpening() {
    auto black = std::make_shared<PxSprite>();
    black->makeGraphic(PxG::width * 2, PxG::height * 2, static_cast<int32_t>(0xFF000000u));
    add(black);
    black->scrollFactor->set(0, 0);
    if (camHUD) camHUD->set_visible(false);
    inCutscene = true;
    std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(weak_from_this().lock());
    std::weak_ptr<PxSprite> weakBlack = black;
    // Called from both the fade's end at 0.7 s and the timer at 0.8 s, so it has to cope with a
    // sprite or a state that is already gone.
    const auto removeBlack = [self, weakBlack]() {
        auto s = self.lock();
        auto b = weakBlack.lock();
        if (s && b) s->remove(b);
    };
    PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(black)), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 0.7,
                   rt::makeRecord({{"ease", rt::staticFunction(&PxEase::linear)},
                                   {"onComplete", rt::Dynamic(rt::func([removeBlack](const rt::Dynamic&) { removeBlack(); }))}}));
    if (PxG::sound) PxG::sound->play(Paths::sound("Lights_Turn_On"));
    // Far above the stage, where the scene opens; the zoom below brings the view closer until the
    // timer pulls it back.
    snapCamFollowToPos(400, -2050);
    if (PxG::camera) {
        if (camFollow) PxG::camera->focusOn(camFollow);
        PxG::camera->set_zoom(1.5);
    }
    auto timer = std::make_shared<PxTimer>();
    // At 0.8 s the HUD returns and the camera begins a zoom of 2.5 s, whose end starts the
    // countdown, about 3.3 s after the opening.
    timer->start(0.8, rt::func([self, removeBlack](const rt::Dynamic&) {
        auto s = self.lock();
        if (!s) return;
        if (s->camHUD) s->camHUD->set_visible(true);
        removeBlack();
        if (!PxG::camera) return;
        const auto countdown = rt::func([self](const rt::Dynamic&) {
            if (auto again = self.lock()) again->startCountdown();
        });
        // defaultCamZoom is read when the timer fires, so a zoom changed in the meantime is the
        // one the camera eases to.
        PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(PxG::camera)),
                       rt::Dynamic(rt::makeRecord({{"zoom", s->defaultCamZoom}})), 2.5,
                       rt::makeRecord({{"ease", rt::staticFunction(&PxEase::quadInOut)}, {"onComplete", rt::Dynamic(countdown)}}));
    }));
}

void PlayState::makeOverlays() {
    const auto overlay = [this](const char* image) {
        auto sprite = std::make_shared<PxSprite>(0, 0, Paths::image(image, std::string("shared")));
        add(sprite);
        // Loaded and added now but transparent, so showing one later only takes a change of alpha.
        sprite->set_alpha(0);
        sprite->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camHUD}));
        return sprite;
    };
    redVignette = overlay("red_bruh");
    micWarning = overlay("mic_warning_at_start_of_song");
}

// For actions a script asks for: true means the caller must not carry them out. destroy() sets
// leaving_ and keeps leavingScript_ on the script whose hook is running, so the message can name
// it.
bool PlayState::refusedWhileLeaving(const std::string& what) const {
    if (!leaving_) return false;
    RT_TRACE("Script " + (leavingScript_.empty() ? std::string("(none)") : leavingScript_) + ": " + what +
             " in \"onDestroy\" is refused: the song is being left");
    return true;
}

bool PlayState::refusedRestartLoop(const std::string& script) {
    // Each ask, refused or not, starts the spacing again: a script asking every frame stays refused.
    const bool tooSoon = playedSinceRestartAsk_ < kRestartSpacingMs;
    playedSinceRestartAsk_ = 0;
    // An ask after enough of the song has played begins a new row. Quick ones count up: with a
    // limit of 3, three in a row pass and the fourth is refused, until one comes after the
    // spacing.
    if (!tooSoon) scriptRestarts = 0;
    if (scriptRestarts < kMaxScriptRestarts) {
        if (tooSoon) ++scriptRestarts;
        scriptRestartPending_ = true;
        return false;
    }
    if (!restartRefusalTraced_)
        RT_TRACE("Script " + script + ": restartSong is refused: the song was restarted " + std::to_string(scriptRestarts) +
                 " times in a row, each before " + rt::floatToText(kRestartSpacingMs / 1000) + " s of the song had played");
    restartRefusalTraced_ = true;
    return true;
}

void PlayState::destroy() {
    // Makes removeLua() return at once, so a script removing itself or another in "onDestroy" does
    // not shift the list during the walk.
    preventLuaRemove = true;
    leaving_ = true;
    // The count is taken beforehand, so a host added by an "onDestroy" hook is not visited; the
    // second bound covers a list that has become shorter.
    const std::size_t count = luaArray.size();
    for (std::size_t i = 0; i < count && i < luaArray.size(); ++i) {
        // A copy of the pointer keeps the host alive through its own call, even if the list
        // changes meanwhile.
        const LuaPtr host = luaArray[i];
        if (!host) continue;
        leavingScript_ = host->scriptName;
        host->call("onDestroy");
        // Stopped only after its hook has returned, since the hook still needs the running script.
        host->stop();
    }
    leavingScript_.clear();
    // Emptied before the base class is torn down, so a hook sent from there reaches no stopped
    // host.
    luaArray.clear();
    // What the scripts made last goes with the screen: a tween, timer or sound of theirs would
    // run on into the next one.
    for (const MapPtr& map : {modchartTweens, modchartTimers, modchartSounds}) {
        if (!map) continue;
        map->forEach([](const std::string&, const rt::Dynamic& v) {
            if (const auto tween = v.asObject<PxTween>()) tween->cancel();
            if (const auto timer = v.asObject<PxTimer>()) timer->cancel();
            if (const auto sound = v.asObject<PxSound>()) sound->stop();
        });
    }
    if (!ClientPrefs::controllerMode) listenToKeys(false);
    MusicBeatState::destroy();
    // The notes not yet spawned go with the screen, not with the last holder of the state.
    unspawnNotes = {};
    eventNotes = {};
    // Comes last, because images held by members or waiting notes are still in use until those
    // have been let go above.
    Paths::clearUnusedImages();
}
