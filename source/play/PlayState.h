#pragma once
// The screen on which one song is played: the stage, the characters, the two strum lines, the
// notes and the HUD built from the chart, and everything the song keeps while it runs. The
// statics outlive one song: the chart to play, story progress, the running play state.

#include "engine/group/PxSpriteGroup.h"
#include "engine/group/PxTypedGroup.h"
#include "runtime/Containers.h"
#include "runtime/Convert.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"
#include "source/play/NoteLanes.h"
#include "source/screens/MusicBeatState.h"

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AchievementObject;
class AttachedSprite;
class BGSprite;
class BackgroundDancer;
class BackgroundGirls;
class Boyfriend;
class Character;
class DebugLuaText;
class DialogueBox;
class DialogueBoxOrvel;
class HealthIcon;
class KelvorLua;
class ModchartSprite;
class Note;
class NoteSplash;
class PxBar;
class PxCamera;
class PxFramesCollection;
class PxObject;
class PxPoint;
class PxSound;
class PxSprite;
class PxText;
class PxTimer;
class PxTween;
class StrumNote;
class WiggleEffect;
class Controls;
namespace platform {
class KeyboardEvent;
}

// One pending chart event: firing time in ms (chart time + note offset - early trigger), the
// event's name and its two values. By name it is the array [time, name, value 1, value 2].
struct EventNote {
    double strumTime = 0;
    std::string event;
    std::string value1;
    std::string value2;
    // Where a chart's event stands, for the line about values it cannot use: the file, its entry
    // in "events", the [name, value 1, value 2] in that entry and the time written there. No
    // file: a script gave it.
    std::shared_ptr<const std::string> file{};
    int32_t entry = -1;
    int32_t triple = -1;
    double chartTime = 0;
};

namespace rt {
template <>
struct Convert<EventNote> {
    static bool from(const Dynamic& d, EventNote& out);
    static Dynamic to(const EventNote& v);
    static std::string name() { return "EventNote"; }
};
}  // namespace rt

class PlayState;
// Members declared in another area's file register from that file, once, at load time:
//   static const PlayStateMembers playStateUpdateMembers(&PlayState::describeUpdate);
struct PlayStateMembers {
    explicit PlayStateMembers(void (*describe)(rt::ClassBuilder<PlayState>&));
};

class PlayState : public MusicBeatState {
    RT_CLASS(PlayState)

public:
    template <class T>
    using Ptr = std::shared_ptr<T>;
    template <class T>
    using Group = std::shared_ptr<PxTypedGroup<T>>;
    using MapPtr = std::shared_ptr<rt::StringMap>;
    using LuaPtr = std::shared_ptr<KelvorLua>;

    PlayState();
    ~PlayState() override;

    // ---- statics (kept from one song to the next) ----
    static int32_t STRUM_X;
    static int32_t STRUM_X_MIDDLESCROLL;
    // Rows [name, accuracy bound below which the name applies].
    static rt::Array ratingStuff;
    static std::string curStage;
    static bool isPixelStage;
    // The chart record of the song to play (fields "song", "notes", ...), or null.
    static rt::Dynamic SONG;
    static bool isStoryMode;
    static int32_t storyWeek;
    static std::vector<std::string> storyPlaylist;
    static int32_t storyDifficulty;
    static Ptr<PxPoint> prevCamFollow;
    static Ptr<PxObject> prevCamFollowPos;
    static bool changedDifficulty;
    static bool chartingMode;
    static bool exploding;
    static int32_t campaignScore;
    static int32_t campaignMisses;
    static bool seenCutscene;
    static int32_t deathCounter;
    static double daPixelZoom;
    // The running play state, or null; kept after destroy until the next create (cleared only
    // when the object itself goes away, so it never dangles).
    static PlayState* instance;

    // A text field of the loaded chart ("arrowSkin", "splashSkin"); none when absent or not text.
    static std::optional<std::string> chartText(std::string_view key);

    // ---- instance fields, in the order the field list reports them ----
    // Script objects by tag, and the characters loaded so far by name.
    MapPtr modchartTweens;
    MapPtr modchartSprites;
    MapPtr modchartTimers;
    MapPtr modchartSounds;
    MapPtr modchartTexts;
    bool isCameraOnForcedPos = false;
    MapPtr boyfriendMap;
    MapPtr dadMap;
    MapPtr gfMap;
    double BF_X = 770;
    double BF_Y = 100;
    double DAD_X = 100;
    double DAD_Y = 100;
    double GF_X = 400;
    double GF_Y = 130;
    Ptr<PxTween> songSpeedTween;
    double songSpeed = 1;  // written through set_songSpeed by name

    // Characters, notes, receptors and camera target.
    PxSpriteGroupPtr boyfriendGroup;
    PxSpriteGroupPtr dadGroup;
    PxSpriteGroupPtr gfGroup;
    Ptr<PxSound> vocals;
    Ptr<Character> dad;
    Ptr<Character> gf;
    Ptr<Boyfriend> boyfriend;
    Group<Note> notes;
    std::vector<Ptr<Note>> unspawnNotes;  // ascending strumTime
    // Ascending firing time; a queue, as the due ones leave from its front every frame.
    std::deque<EventNote> eventNotes;
    Ptr<PxSprite> strumLine;
    Ptr<PxPoint> camFollow;
    Ptr<PxObject> camFollowPos;
    Group<StrumNote> strumLineNotes;
    Group<StrumNote> opponentStrums;
    Group<StrumNote> playerStrums;
    Group<NoteSplash> grpNoteSplashes;

    // Song state, score and the settings copied for the song.
    bool camZooming = false;
    std::string curSong;
    int32_t gfSpeed = 1;
    double health = 1;
    int32_t combo = 0;
    Ptr<AttachedSprite> healthBarBG;
    Ptr<PxBar> healthBar;
    double songPercent = 0;
    Ptr<AttachedSprite> timeBarBG;
    Ptr<PxBar> timeBar;
    int32_t sicks = 0;
    int32_t goods = 0;
    int32_t bads = 0;
    int32_t shits = 0;
    bool generatedMusic = false;
    bool endingSong = false;
    bool startingSong = false;
    bool updateTime = true;
    double healthGain = 1;
    double healthLoss = 1;
    bool instakillOnMiss = false;
    bool cpuControlled = false;
    bool practiceMode = false;
    double botplaySine = 0;
    Ptr<PxText> botplayTxt;
    int32_t explodeTimer = 0;
    Ptr<HealthIcon> iconP1;
    Ptr<HealthIcon> iconP2;
    Ptr<PxCamera> camHUD;
    Ptr<PxCamera> camGame;
    Ptr<PxCamera> camOther;
    double cameraSpeed = 1;
    std::vector<std::string> dialogue{"blah blah blah", "coolswag"};
    rt::Dynamic dialogueJson;

    // Props of the built-in stages and of the built-in light show.
    Ptr<BGSprite> halloweenBG;
    Ptr<BGSprite> halloweenWhite;
    Group<BGSprite> phillyCityLights;
    Ptr<BGSprite> phillyTrain;
    Ptr<ModchartSprite> blammedLightsBlack;
    Ptr<PxTween> blammedLightsBlackTween;
    Group<BGSprite> phillyCityLightsEvent;
    Ptr<PxTween> phillyCityLightsEventTween;
    Ptr<PxSound> trainSound;
    int32_t limoKillingState = 0;
    Ptr<BGSprite> limo;
    Ptr<BGSprite> limoMetalPole;
    Ptr<BGSprite> limoLight;
    Ptr<BGSprite> limoCorpse;
    Ptr<BGSprite> limoCorpseTwo;
    Ptr<BGSprite> bgLimo;
    Group<BGSprite> grpLimoParticles;
    Group<BackgroundDancer> grpLimoDancers;
    Ptr<BGSprite> fastCar;
    Ptr<BGSprite> upperBoppers;
    Ptr<BGSprite> bottomBoppers;
    Ptr<BGSprite> santa;
    double heyTimer = 0;
    Ptr<BackgroundGirls> bgGirls;
    Ptr<WiggleEffect> wiggleShit;
    Ptr<BGSprite> bgGhouls;

    // HUD, presence, input and scripts.
    int32_t songScore = 0;
    int32_t songHits = 0;
    int32_t songMisses = 0;
    Ptr<PxText> scoreTxt;
    Ptr<PxText> infoTxt;
    Ptr<PxText> timeTxt;
    Ptr<PxTween> scoreTxtTween;
    Ptr<PxTween> infoTxtTween;
    double defaultCamZoom = 1.05;
    std::vector<std::string> singAnimations{"singLEFT", "singDOWN", "singUP", "singRIGHT"};
    bool inCutscene = false;
    double songLength = 0;
    std::string storyDifficultyText;
    std::string detailsText;
    std::string detailsPausedText;
    std::vector<bool> keysPressed;
    double boyfriendIdleTime = 0;
    bool boyfriendIdled = false;
    std::vector<LuaPtr> luaArray;
    Group<DebugLuaText> luaDebugGroup;
    std::string introSoundsSuffix;
    std::vector<int32_t> debugKeysChart;
    std::vector<int32_t> debugKeysCharacter;
    std::vector<std::vector<int32_t>> keysArray;
    Ptr<PxSprite> redVignette;
    Ptr<PxSprite> micWarning;
    bool followchars = false;
    bool fuckYouCamera = false;
    int32_t dialogueCount = 0;
    Ptr<DialogueBoxOrvel> orvelDialogue;
    Ptr<PxTimer> startTimer;
    Ptr<PxTimer> finishTimer;
    Ptr<PxSprite> countdownReady;
    Ptr<PxSprite> countdownSet;
    Ptr<PxSprite> countdownGo;
    int32_t previousFrameTime = 0;
    int32_t lastReportedPlayheadPosition = 0;
    double songTime = 0;
    int32_t debugNum = 0;
    MapPtr noteTypeMap;
    MapPtr eventPushedMap;
    bool paused = false;
    bool startedCountdown = false;
    bool canPause = true;
    double limoSpeed = 0;
    bool isDead = false;
    Ptr<PxTween> cameraTwn;
    bool transitioning = false;
    Ptr<AchievementObject> achievementObj;
    int32_t totalPlayed = 0;
    double totalNotesHit = 0;
    bool fastCarCanDrive = true;
    Ptr<PxTimer> carTimer;
    bool trainMoving = false;
    double trainFrameTiming = 0;
    int32_t trainCars = 8;
    bool trainFinishing = false;
    int32_t trainCooldown = 0;
    bool startedMoving = false;
    bool preventLuaRemove = false;
    // While the screen is being destroyed its scripts' "onDestroy" may still ask to end, leave or
    // restart the song: refused with a trace naming the script (true when refused).
    bool refusedWhileLeaving(const std::string& what) const;
    // Restarts scripts asked for, in a row, each before kRestartSpacingMs of the song had played
    // (since it started, or since the script's last ask; the count-in and pauses are no play): a
    // script restarting the song from "onCreate", "onSongStart" or a timer would restart it for
    // good and keep the player from pausing. Past kMaxScriptRestarts the next is refused with a
    // trace naming the script (true when refused). A restart asked for later starts the count again.
    static int32_t scriptRestarts;
    static constexpr int32_t kMaxScriptRestarts = 3;
    static constexpr double kRestartSpacingMs = 2000;
    bool refusedRestartLoop(const std::string& script);
    int32_t lastStepHit = -1;
    int32_t lightningStrikeBeat = 0;
    int32_t lightningOffset = 8;
    int32_t lastBeatHit = -1;
    std::vector<LuaPtr> closeLuas;
    std::string ratingName = "?";
    double ratingPercent = 0;
    std::optional<std::string> ratingFC;
    int32_t curLight = 0;
    int32_t curLightEvent = 0;

    // The pixel-style dialogue box every song builds; only the school intro shows it.
    Ptr<DialogueBox> legacyDialogueBox;

    // ---- scene set-up, HUD, chart to notes, countdown and song start ----
    void create() override;
    void destroy() override;

    // HUD: the bar's two parts in the characters' colours; a character placed by its own offset
    // (a "gf" character at the girlfriend's spot when asked).
    void reloadHealthBarColors();
    void startCharacterPos(const Ptr<Character>& character, bool checkGirlfriendName = false);

    // Chart to notes.
    void generateSong(const std::string& dataPath);
    // The song's notes and sprites give their points and rectangles back to the pools as they
    // go: room for them is made while loading, so the pools' storage does not grow in play.
    void reservePoolReturns();
    void eventPushed(const EventNote& event);
    // Adds the events of a chart's or events file's list (entries without a finite time or a list
    // of events are left out with a trace line) and pushes each; each keeps the file `from` and
    // its place there, which a line about its values names.
    void mergeEvents(const rt::Dynamic& events, const std::string& from);
    double eventNoteEarlyTrigger(const EventNote& event);
    int32_t sortByShit(const Ptr<Note>& obj1, const Ptr<Note>& obj2);
    int32_t sortByTime(const EventNote& obj1, const EventNote& obj2);
    double set_songSpeed(double value);

    // Receptors, countdown and song start.
    void generateStaticArrows(int32_t player);
    void startCountdown();
    // One beat of the count-in: tick 0 to 4, with the timer's loops still to run after it.
    void countdownTick(int32_t tick, int32_t loopsLeft);
    void startSong();
    void resyncVocals();
    void playSilently();
    static void cancelMusicFadeTween();

    // The song path name of the loaded chart: lower case, spaces as "-".
    static std::string songPathName();
    // The chart's speed and tempo as the song uses them: a speed or tempo that is not a
    // positive finite number falls back to 1 and 100 (with a trace line).
    static double chartSpeed(const rt::Dynamic& song);
    static double chartTempo(const rt::Dynamic& song);

private:
    void readBindingsAndSettings();
    void makeCameras();
    void loadStageData();
    void addCharacterLayers();
    void makeDebugGroup();
    void makeCharacters();
    void makeBlackOverlay();
    void loadDialogue();
    void buildTimeDisplay();
    void buildHealthDisplay();
    void giveHudCamera();
    void startCamera();
    void startIntro();
    void whiteFlashOpening();
    void darkOpening();
    void makeOverlays();
    void listenToKeys(bool on);
    // Position of a member in the drawing order; -1 when it is not one.
    int32_t memberIndex(const PxBasicPtr& object) const;
    void addNotesOfSection(const rt::Dynamic& section);
    // The instrumental's length once generateSong loaded it (infinite when it has none): holds
    // are cut there, as nothing past it is shown.
    double songEndMs = std::numeric_limits<double>::infinity();
    void startScriptsIn(const std::vector<std::string>& folders);
    void startScriptFile(const std::string& key);
    std::pair<double, double> cameraStart_{0, 0};

public:

    // ---- end of set-up block ----


    // ---- per-frame update, key input, judgement, end of song, beat and step ----

    void update(double elapsed) override;
    void stepHit() override;
    void beatHit() override;

    // End of the song, death and achievements.
    void finishSong();
    void endSong();
    void KillNotes();
    bool doDeathCheck(bool skipHealthCheck = false);
    void die(const std::string& character = "");
    std::optional<std::string> checkForAchievement(const std::vector<std::string>& achievesToCheck);
    void startAchievement(const std::string& achieve);
    void achievementEnd();

    // Keys and the three note outcomes.
    void onKeyPress(platform::KeyboardEvent& event);
    void onKeyRelease(platform::KeyboardEvent& event);
    int32_t getKeyFromEvent(int32_t key) const;
    void keyShit();
    void goodNoteHit(const Ptr<Note>& note);
    // The same hit judged at `time` ms of the song: a key's own time rather than the frame's.
    void goodNoteHitAt(const Ptr<Note>& note, double time);
    void opponentNoteHit(const Ptr<Note>& note);
    void noteMiss(const Ptr<Note>& daNote);
    void noteMissPress(int32_t direction = 1);
    void StrumPlayAnim(bool isDad, int32_t id, double time);
    void spawnNoteSplashOnNote(const Ptr<Note>& note);
    void spawnNoteSplash(double x, double y, int32_t data, const Ptr<Note>& note = nullptr);
    bool getControl(const std::string& key) const;

    // Judgement, score and rating.
    // Rating pictures and combo digits in the air at once, well past a real chart's (a few hundred
    // at the densest and slowest): past it a hit starts one of them again rather than adding one,
    // so notes hit together by the thousand draw no more than this.
    static constexpr std::size_t kMaxPopUps = 512;
    void popUpScore(const Ptr<Note>& note);
    void popUpScoreAt(const Ptr<Note>& note, double time);
    // What a hit on `note` at `time` ms of the song scores: "sick", "good", "bad" or "shit".
    static std::string ratingAt(const Note& note, double time);
    void RecalculateRating();

    // The game camera's target.
    void moveCameraSection(int32_t id = 0);
    void moveCamera(bool isDad);
    void tweenCamIn();
    void snapCamFollowToPos(double x, double y);

    // Registers the members above for access by name.
    static void describeSongLoop(rt::ClassBuilder<PlayState>& c);

private:
    // The song position a key event happened at: the music's play head read now, less the time
    // the event waited for the frame's event poll.
    double songPositionAt(const platform::KeyboardEvent& event) const;
    void updateCameraAndIdle(double elapsed);
    void updateScoreLine();
    void updateIcons(double elapsed);
    void updatePauseAndEditorKeys();
    void updateSongClock();
    void updateZooms(double elapsed);
    void spawnNotes();
    void updateSpecialCamera();
    void updateNotes();
    void updateNote(const Ptr<Note>& note, double fakeCrochet, double speed);
    void removeNote(const Ptr<Note>& note);
    void danceWhenSingingIsOver(Character& singer);
    // Slot of a note in the live group, -1 when it is not there.
    int32_t noteIndex(const Ptr<Note>& note) const;
    // A note outcome's hook: [slot in the live group, lane, note type, sustain piece].
    void sendNoteHook(const char* hook, const Ptr<Note>& note, int32_t lane);
    bool controlHeld(bool (Controls::*control)()) const;
    void throwBomb();
    // On the tutorial song: one zoom tween of the game camera at a time.
    void tutorialZoomTo(double zoom);
    const std::string& singName(int32_t lane, std::string_view suffix);
    bool usedPractice() const;
    bool achievementHolds(const std::string& tag, bool usedPractice) const;
    // A rating picture or combo digit on its way up and out, kept for a later hit once faded.
    struct PopUp {
        std::shared_ptr<PxSprite> sprite;
        int32_t key = -1;  // picture index, see popUpKey
        double age = 0;
        double delay = 0;  // seconds shown before the fade
        bool free = false;  // in the free list of its picture
    };
    static constexpr int32_t kPopUpPictures = 14;  // four ratings, ten digits
    static int32_t popUpKey(bool pixel, int32_t picture);
    std::size_t takePopUp(int32_t key, double delay);
    // A free pop-up of the picture (or, turned to it, of another of its kind); none when no
    // picture of the kind is free.
    std::optional<std::size_t> takeFreePopUp(int32_t key);
    // Turns a pop-up to another picture; false when that picture's graphic is gone.
    bool showPopUpPicture(PxSprite& sprite, int32_t key);
    // Loads the picture into the sprite, sized, and keeps its frames for showPopUpPicture.
    void loadPopUpPicture(PxSprite& sprite, int32_t key);
    void sizePopUp(PxSprite& sprite, int32_t key);
    void updatePopUps(double elapsed);
    void bumpScoreTexts();
    std::vector<PopUp> popUps_;
    // The pop-ups of each picture that have faded, by popUpKey: a hit takes one without a search.
    std::array<std::vector<std::size_t>, 2 * kPopUpPictures> freePopUps_{};
    // While all kMaxPopUps fly, the one a hit starts again (round the pool, so about the oldest).
    std::size_t restartedPopUp_ = 0;
    // The frames each picture was loaded as, by popUpKey.
    std::array<std::shared_ptr<PxFramesCollection>, 2 * kPopUpPictures> popUpPictures_{};
    // Seconds since the score line's bump on a hit; negative when it rests at scale 1.
    double scoreBumpAge_ = -1;
    void savePlayedWeek();
    void leaveToNextSong();
    // A hook round and a global write only while a script runs: without scripts a frame builds no
    // argument list.
    rt::Dynamic callHook(const char* name, std::initializer_list<rt::Dynamic> args = {});
    void setGlobal(const char* name, const rt::Dynamic& value);

    // Reused buffers: a key press and a frame fill them without allocating.
    std::vector<Ptr<Note>> pressCandidates_;
    // The notes a press hits and a frame ends, bounded.
    NoteLanes::Bounds noteBounds_;
    std::string animNameBuf_;
    std::string scoreLine_;
    int32_t shownScore_ = -1;
    int32_t shownMisses_ = -1;
    double shownPercent_ = -1;
    std::string shownRating_;
    std::optional<std::string> shownFC_;
    double shownSeconds_ = -1;
    // Clock time of the previous song-clock step (ms), negative before the first.
    double songClockStamp_ = -1;
    // The instrumental could not be played: the song runs on the program clock in silence and
    // ends after its last note.
    bool silentInst_ = false;
    // The line saying notes waited for room in play was written (once a song).
    bool liveNotesCapped_ = false;
    // Song time played (ms of frames after the count-in, not paused) since the song started or a
    // script last asked to restart it; whether a refused restart was said.
    double playedSinceRestartAsk_ = 0;
    bool restartRefusalTraced_ = false;
    // The screen being made is the restart a script asked for: its count goes on.
    static bool scriptRestartPending_;
    bool leaving_ = false;         // destroy() has begun
    std::string leavingScript_;    // the script whose "onDestroy" runs now

public:
    // ---- end of update block ----


    // ---- stages, chart events, characters, script bridge, cutscenes, sub-screens ----

    // Registers this block's methods for by-name access.
    static void describeStage(rt::ClassBuilder<PlayState>& c);

    // Script bridge. A hook goes to every host in start order; the last answer that is not a
    // continue (null included) is the combined one.
    rt::Dynamic callOnLuas(const std::string& event, const std::vector<rt::Dynamic>& args = {});
    void setOnLuas(const std::string& variable, const rt::Dynamic& value);
    void addTextToDebug(const std::string& text);
    void removeLua(const std::shared_ptr<KelvorLua>& lua);
    // A song runs at most this many scripts (each a Lua state of its own that every hook visits).
    static constexpr std::size_t kMaxScripts = 128;
    // Characters a song builds for its swaps, well past any real song's: each holds its sheet in
    // memory and costs load time, and a chart may name hundreds.
    static constexpr std::size_t kMaxSwapCharacters = 16;
    // Starts the script at the path and appends its host; a hook sent from its top-level code or
    // "onCreate" retires no host before the script has run. Null, with a trace, past kMaxScripts;
    // null too while this frame's script budget is spent: the start waits for the next update.
    std::shared_ptr<KelvorLua> startLua(const std::string& path);
    // A hook answer read as a number: numbers as they are, flags 1/0, texts as the number they
    // spell (NaN when none), null NaN, anything else 0.
    static double luaAnswerNumber(const rt::Dynamic& answer);
    // The combined answer asks to skip the default action: not null and reads as 1.
    static bool isLuaStop(const rt::Dynamic& answer);
    // An amount a hook answered (milliseconds early for "eventEarlyTrigger"): none for null, 0
    // or an answer that reads as no number.
    static std::optional<double> luaAnswerAmount(const rt::Dynamic& answer);
    // Float to Int for numbers from outside (charts, scripts, image sizes): NaN 0, beyond the
    // range the nearest limit.
    static int32_t saturatingInt(double v) noexcept;
    // Calls a method of this state by name (null when it has none).
    rt::Dynamic callOwnMethod(const std::string& method, const std::vector<rt::Dynamic>& args = {});

    // Built-in stages: props (create), frame and beat effects, and the stage operations.
    void buildStage();
    void buildPhillyLightsEvent();
    void updateStage(double elapsed);
    void beatHitStage();
    void fastCarDrive();
    void resetFastCar();
    void trainStart();
    void updateTrainPos();
    void trainReset();
    void lightningStrikeShit();
    void killHenchmen();
    void resetLimoKill();

    // Chart events.
    void checkEventNote();
    void triggerEventNote(const std::string& eventName, const rt::Dynamic& value1, const rt::Dynamic& value2);

    // Characters during play; type 0 the player, 1 the opponent, 2 the girlfriend.
    void addCharacterToList(const std::string& newCharacter, int32_t type);
    void startCharacterLua(const std::string& name);

    // Cutscenes.
    void startDialogue(const rt::Dynamic& dialogueFile, const std::optional<std::string>& song = std::nullopt);
    void startNextDialogue();
    void skipDialogue();
    void schoolIntro(const std::shared_ptr<DialogueBox>& dialogueBox);
    void startVideo(const std::string& name);

    // Sub-screens, pause and focus.
    void openSubState(const PxSubStatePtr& subState) override;
    void closeSubState() override;
    void onFocus() override;
    void onFocusLost() override;
    void openChartEditor();

private:
    // Hooks being delivered now (nested deliveries count); hosts retire when it returns to 0.
    int32_t luaDeliveryDepth = 0;
    std::vector<std::shared_ptr<KelvorLua>> pendingLuaRemovals;
    std::vector<std::string> waitingLuaStarts;
    int32_t luaStarting = 0;  // hosts being built (their scripts may start more)
    bool scriptCapSaid = false;
    void startWaitingLuas();
    enum class EventTarget { Player, Opponent, Girlfriend, Nobody };
    void retireLuas();
    void eraseLua(const std::shared_ptr<KelvorLua>& lua);
    void buildStageDefault();
    void buildStageSpooky();
    void buildStagePhilly();
    void buildStageLimo();
    void buildStageMall();
    void buildStageMallEvil();
    void buildStageSchool();
    void buildStageSchoolEvil();
    void setPixelGameOverNames();
    void updateStageLimo(double elapsed);
    void hitLimoDancers();
    void spawnLimoParticles(double x, double y, const std::string& middle);
    void beatHitPhilly();
    EventTarget eventTargetByWord(const rt::Dynamic& value, bool trimmed) const;
    std::shared_ptr<Character> eventCharacter(EventTarget target) const;
    // Fires one event; `from` is the chart's event (null: a script's), and `report` says whether
    // values it cannot use get their line (not for the events the game fires itself).
    void fireEvent(const std::string& eventName, const rt::Dynamic& value1, const rt::Dynamic& value2,
                   const EventNote* from, bool report);
    // What the firing event cannot use of its values and does instead, for its one line.
    void eventValueProblem(std::string problem);
    void sayEventProblems(const std::string& eventName, const EventNote* from, const std::vector<std::string>& problems);
    std::vector<std::string> eventProblems_;
    // The chart events whose line was said (by file and place), and how many lines this song said.
    std::vector<std::string> eventLinesSaid_;
    int32_t eventLinesNamed_ = 0;
    void screenShake(const std::shared_ptr<PxCamera>& camera, const rt::Dynamic& value, int32_t valueNumber);
    void changeScrollSpeed(const rt::Dynamic& value1, const rt::Dynamic& value2);
    void hey(const rt::Dynamic& value1, const rt::Dynamic& value2);
    void changeCharacter(const rt::Dynamic& value1, const rt::Dynamic& value2);
    void blammedLights(int32_t lightId);
    void continueAfterCutscene();
    void thornsIntro(const std::shared_ptr<DialogueBox>& dialogueBox, const std::shared_ptr<PxSprite>& red,
                     const std::shared_ptr<PxSprite>& senpaiEvil);
    static bool isGameOverScreen(const PxSubStatePtr& subState);
    void setSongObjectsActive(bool on, bool scriptObjects);
    void songPresence(const std::string& details, bool withTimeLeft) const;

public:
    // ---- end of stage block ----
};
