#pragma once
// The rules of the note lanes that every screen playing a chart follows: chart sections turned
// into notes and hold pieces, notes spawned ahead of their time, a live note placed on its
// receptor (hold pieces clipped where they pass it), the hit window, notes taken out of play and
// the combo's digits.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "source/play/Note.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Controls;
class NoteSplash;
class StrumNote;
namespace platform { class KeyboardEvent; }

class NoteLanes {
public:
    NoteLanes() = delete;
    using NoteGroup = PxTypedGroup<Note>;

    // The chart editor's note types, by the number an old chart gives instead of a name; null for
    // a number out of range or anything that is neither. With untypedIsPlain, no type (a missing
    // element) counts as number 0, the plain type "".
    static std::optional<std::string> noteTypeOf(const rt::Dynamic& type, bool untypedIsPlain = false);

    // The highest lane a chart entry may give: what a note's lane field (32 bits) holds.
    static constexpr double kMaxLane = 2147483647;

    // Appends the notes and hold pieces of one chart section to `unspawn` (entries without a usable
    // time or lane are left out with a trace line, and so are entries before `from` ms). `speed` is
    // the scroll speed the pieces are led by; each head's note type goes into `types` when given.
    // Holds end at `songEnd` ms at the latest: nothing of them shows past the song. untypedIsPlain:
    // see noteTypeOf.
    static void addSection(const rt::Dynamic& section, std::vector<NotePtr>& unspawn, double speed,
                           rt::StringMap* types,
                           double from = -std::numeric_limits<double>::infinity(),
                           double songEnd = std::numeric_limits<double>::infinity(), bool untypedIsPlain = false);

    // Notes (and hold pieces) in play at once, well past any real chart's screenful: each is
    // placed and drawn every frame, so past it a stacked chart would hold the frame.
    static constexpr int32_t kMaxLiveNotes = 1000;
    // Moves the notes due within the spawn window of `speed` from the front of `unspawn` to the
    // front of `notes`; a note whose time is no number is dropped. While `notes` holds
    // kMaxLiveNotes the rest wait in `unspawn` (true when a due note had to wait).
    static bool spawnDue(NoteGroup& notes, std::vector<NotePtr>& unspawn, double speed);

    // Places a live note on its receptor: x, angle and alpha copied as the note asks, y from its
    // time at `speed` (rounded) with the hold piece corrections of `beatMs` and the chart tempo,
    // and hold pieces clipped at the receptor's centre once they are being hit.
    static void place(Note& note, const StrumNote& strum, double speed, double beatMs, double chartBpm);

    // The song position a key event happened at: the music's play head read now, less the time
    // the event waited for the frame's event poll (the song clock without music).
    static double songPositionAt(const platform::KeyboardEvent& event);

    // Whether a player note can be hit at a song position (its own window around its time).
    static bool hittableAt(const Note& note, double position);

    // The notes a press of `lane` at song position `time` may hit, into `sorted` in time order (a
    // tie keeps the group's order): live player notes, not hold pieces, neither hit nor too late,
    // hittable at that time. `found` sees each as it is taken. True when any lane has one.
    static bool pressCandidates(NoteGroup& notes, int32_t lane, double time, std::vector<NotePtr>& sorted,
                                const std::function<void(const Note&)>& found = {});

    // The most notes one press hits, well past any real chart's stack (a note doubled or tripled by
    // a paste): each hit sends its hooks and sets the rating, so a stack of thousands would hold
    // the frame. The rest of a stack stay as they are, for the next press or a miss as they pass.
    static constexpr int32_t kMaxStackHits = 32;
    // The most notes one frame's note pass judges (hits of the opponent and of bot play, misses:
    // each sends its hook, a miss sets the rating), well past any real chart's: past it the
    // frame's other notes only move, and a note due a judgement waits for the next frame. A miss
    // takes its twins with it however many; notes leaving play unjudged are not counted.
    static constexpr int32_t kMaxJudgedPerFrame = 128;

    // How one screen's presses and frames keep to the two bounds above; each bound says once, the
    // first time it holds notes back, which chart it is.
    class Bounds {
    public:
        // The notes one press hits, from its sorted candidates: the earliest, then each next one
        // less than 1 ms from every note hit so far, at most kMaxStackHits; the first farther away
        // ends the press. Gives how many were hit.
        int32_t press(const std::vector<NotePtr>& sorted, const std::function<void(const NotePtr&)>& hit);
        // A new frame: its note pass may judge kMaxJudgedPerFrame notes.
        void beginFrame() { frameLeft_ = kMaxJudgedPerFrame; }
        // Whether the frame can still judge a note.
        bool frameHasRoom();
        void ended(int32_t notes) { frameLeft_ -= notes; }

    private:
        int32_t frameLeft_ = kMaxJudgedPerFrame;
        bool saidPress_ = false;
        bool saidFrame_ = false;
    };

    // Heads of one lane closer than this in both directions, alike in picture and look, are drawn as
    // one: the later ones would show nothing new, and a stack of a thousand would fill each of its
    // pixels a thousand times (a frame's time on a software rasteriser). Real notes this close
    // (under 9 ms apart at speed 1) cannot be seen apart anyway.
    static constexpr double kCoveredPx = 4;
    // After the frame's pass: each live head that the last head drawn before it of its lane and
    // side covers (see covers) is drawn not at all this frame; the others are drawn as ever.
    static void coverStacked(NoteGroup& notes);
    // Whether `over`, drawn, shows all that `note` would: both heads of one lane and side, shown
    // with the same picture, alpha, angle, scale, flips, tint, colour shift and blend, within
    // kCoveredPx of each other and neither clipped.
    static bool covers(const Note& over, const Note& note);

    // Takes a note out of play: inactive, hidden, killed, out of the group (its slot removed), destroyed.
    static void remove(NoteGroup* notes, const NotePtr& note);
    // Takes out of play the note's twins, a doubled chart note: the other live notes of its lane and
    // kind (note or hold piece) less than `withinMs` from its time. Gives how many.
    static int32_t removeTwins(NoteGroup& notes, const NotePtr& note, double withinMs);

    // The lane (0 to 3) whose key list holds the key code; -1 for none (and for the code -1).
    static int32_t laneOfKey(const std::vector<std::vector<int32_t>>& keys, int32_t key);

    // Splashes in play at once, well past a real chart's (one a lane, a few while they fade): past
    // it a splash starts one of those in play again, so notes hit together by the thousand make
    // and draw no more than this.
    static constexpr int32_t kMaxSplashes = 64;
    // Shows a splash from the group's pool at (x, y) for a lane: the note's own skin and colour
    // when one is given, else the chart's splash skin with the lane's colour settings.
    static void spawnSplash(PxTypedGroup<NoteSplash>& splashes, double x, double y, int32_t lane,
                            const NotePtr& note);

    // The lanes whose note action the player holds.
    static void heldLanes(Controls& controls, bool (&held)[4]);
    // Controller mode: the note actions just pressed (or just released) sent to `handler` as key
    // events of each lane's first key code; a lane without keys sends none.
    static void sendControllerKeys(Controls& controls, const std::vector<std::vector<int32_t>>& keys, bool down,
                                   const std::function<void(platform::KeyboardEvent&)>& handler);

    // Adds (or removes) a screen's key-down and key-up handlers on the stage. While added they
    // live only as long as `life`: a listener left behind by a screen that is gone does nothing.
    static void listenToKeys(const void* owner, const std::weak_ptr<const void>& life, bool on,
                             const std::function<void(platform::KeyboardEvent&)>& down,
                             const std::function<void(platform::KeyboardEvent&)>& up);

    // The digits a combo pop-up shows, most significant first: at least three, four from 1000 on.
    // Gives how many were written.
    static int32_t comboDigits(int32_t combo, int32_t (&digits)[4]);

private:
    static void clipSustain(Note& note, double centre, bool downScroll);
};
