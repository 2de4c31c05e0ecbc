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
#include "source/MusicBeatState.h"

#include <cstdint>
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
class PxObject;
class PxPoint;
class PxSound;
class PxSprite;
class PxText;
class PxTimer;
class PxTween;
class StrumNote;
class WiggleEffect;

// One pending chart event: firing time in ms (chart time + note offset - early trigger), the
// event's name and its two values. By name it is the array [time, name, value 1, value 2].
struct EventNote {
    double strumTime = 0;
    std::string event;
    std::string value1;
    std::string value2;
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
    std::vector<EventNote> eventNotes;    // ascending firing time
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
    void eventPushed(const EventNote& event);
    double eventNoteEarlyTrigger(const EventNote& event);
    int32_t sortByShit(const Ptr<Note>& obj1, const Ptr<Note>& obj2);
    int32_t sortByTime(const EventNote& obj1, const EventNote& obj2);
    double set_songSpeed(double value);

    // Receptors, countdown and song start.
    void generateStaticArrows(int32_t player);
    void startCountdown();
    void startSong();
    void resyncVocals();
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
    void addNotesOfSection(const rt::Dynamic& section);
    void mergeEvents(const rt::Dynamic& events);
    void countdownTick(int32_t tick, int32_t loopsLeft);
    void startScriptsIn(const std::vector<std::string>& folders);
    void startScriptFile(const std::string& key);
    // The script bridge's hook round and global write, reached by name so that set-up runs
    // before the bridge exists.
    rt::Dynamic hook(const std::string& event, rt::Array args);
    void global(const std::string& variable, const rt::Dynamic& value);
    bool hookStops(const rt::Dynamic& answer) const;


public:

    // ---- end of set-up block ----


    // ---- per-frame update, key input, judgement, end of song, beat and step ----

    // ---- end of update block ----


    // ---- stages, chart events, characters, script bridge, cutscenes, sub-screens ----

    // ---- end of stage block ----
};
