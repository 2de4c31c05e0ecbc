#pragma once
// The chart play-test: plays the chart the chart editor holds (PlayState::SONG) from a chart time,
// with both rows of receptors, the notes scrolling onto them, the opponent's notes hitting
// themselves and the player's keys judged; it counts hits and misses, shows the beat and step,
// and goes back to the editor on Esc or when the instrumental ends. No stage, characters, health,
// score or countdown; the only scripts it runs are the note types' scripts (EditorLua), once each
// while it is created.
//
// The lead-in: the song clock runs from the start time less one beat up to the start time, then
// both tracks play from there. A chart's scroll speed or tempo that is not a positive number is
// played as 1 and 100 BPM.
//
// The way back: `editorScreen` makes the chart editor's screen; when it gives nothing the
// play-test stays (with a trace line), so Esc never leaves the player without a screen.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Containers.h"
#include "runtime/Reflect.h"
#include "source/play/NoteLanes.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EditorLua;
class Note;
class NoteSplash;
class PxSound;
class PxSprite;
class PxText;
class StrumNote;
namespace platform { class KeyboardEvent; }

class EditorPlayState : public MusicBeatState {
    RT_CLASS(EditorPlayState)

public:
    explicit EditorPlayState(double startPos = 0);
    ~EditorPlayState() override;

    // The play-test being shown (the script host reaches it here); null once it is gone.
    static std::weak_ptr<EditorPlayState> instance;
    static std::shared_ptr<EditorPlayState> current() { return instance.lock(); }
    // Makes the chart editor's screen to return to.
    static std::function<PxStatePtr()> editorScreen;

    void create() override;
    void update(double elapsed) override;
    void destroy() override;
    void stepHit() override;
    void beatHit() override;
    void onFocus() override;
    void onFocusLost() override;

    void generateSong(const std::string& dataPath = "");
    void generateStaticArrows(int32_t player);
    void startSong();
    void resyncVocals();
    void endSong();
    void sayGo();
    void StrumPlayAnim(bool isDad, int32_t id, double time);
    int32_t sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) const;

    // Input and judgement.
    void onKeyPress(platform::KeyboardEvent& event);
    void onKeyRelease(platform::KeyboardEvent& event);
    int32_t getKeyFromEvent(int32_t key) const;
    void keyShit();
    void goodNoteHit(const std::shared_ptr<Note>& note);
    // The same hit judged at `time` ms of the song: a key's own time rather than the frame's.
    void goodNoteHitAt(const std::shared_ptr<Note>& note, double time);
    void noteMiss(int32_t direction = 1);
    void popUpScore(const std::shared_ptr<Note>& note);
    void popUpScoreAt(const std::shared_ptr<Note>& note, double time);
    void spawnNoteSplash(double x, double y, int32_t data, const std::shared_ptr<Note>& note = nullptr);
    void spawnNoteSplashOnNote(const std::shared_ptr<Note>& note);
    // The rating of a hit `diff` ms off its time: fractions of the safe zone, not the settings' windows.
    static std::string ratingOf(double diff);
    // What a hit on `note` at `time` ms of the song scores here (see ratingOf).
    static std::string ratingAt(const Note& note, double time);
    // The chart's scroll speed and tempo as played.
    double songSpeed() const;
    double songBpm() const;

    std::shared_ptr<PxSprite> strumLine;
    std::shared_ptr<PxTypedGroup<PxSprite>> comboGroup;
    std::shared_ptr<PxTypedGroup<StrumNote>> strumLineNotes;
    std::shared_ptr<PxTypedGroup<StrumNote>> opponentStrums;
    std::shared_ptr<PxTypedGroup<StrumNote>> playerStrums;
    std::shared_ptr<PxTypedGroup<NoteSplash>> grpNoteSplashes;
    std::shared_ptr<PxTypedGroup<Note>> notes;
    std::vector<std::shared_ptr<Note>> unspawnNotes;
    bool generatedMusic = false;
    std::shared_ptr<PxSound> vocals;
    double startOffset = 0;
    double startPos = 0;
    std::shared_ptr<PxText> scoreTxt;
    std::shared_ptr<PxText> stepTxt;
    std::shared_ptr<PxText> beatTxt;
    double timerToStart = 0;
    std::shared_ptr<rt::StringMap> noteTypeMap;
    std::vector<std::vector<int32_t>> keysArray;
    int32_t songHits = 0;
    int32_t songMisses = 0;
    bool startingSong = true;
    int32_t combo = 0;
    double COMBO_X = 400;
    double COMBO_Y = 340;

private:
    void listenToKeys(bool on);
    void updateNotes();
    void passNote(const std::shared_ptr<Note>& note, double beatMs, double speed);
    void removeNote(const std::shared_ptr<Note>& note);
    void requestEditor();
    bool listening_ = false;
    double speed_ = 1;
    double bpm_ = 100;
    std::vector<std::shared_ptr<Note>> candidates_;
    NoteLanes::Bounds noteBounds_;
};
