/*
 * Turns chart sections into heads and trail pieces, brings them into play as the song reaches
 * them, moves them with their strums and works out which ones a key press hits. addSection appends
 * to a waiting list, spawnDue moves the due front of that list into the live group, and place then
 * puts a live note by the distance between its time and Conductor::songPosition. For a press,
 * laneOfKey gives the lane, songPositionAt the moment, pressCandidates the notes within reach in
 * time order, and Bounds::press walks that list and limits how many one press hits. Little is
 * stored between calls: the functions work on the group and lists they are handed and on the
 * shared Conductor and ClientPrefs settings.
 */
#include "source/play/NoteLanes.h"

#include "engine/PxG.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/app/Timer.h"
#include "platform/display/Stage.h"
#include "platform/events/EventListener.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/media/SoundChannel.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/Song.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/play/Conductor.h"
#include "source/play/NoteSplash.h"
#include "source/play/PlaySongLoop.h"
#include "source/play/PlayState.h"
#include "source/play/StrumNote.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {
// A numeric note type in a chart is an index into this table, so reordering or removing entries
// changes what existing charts mean: 2 must stay "Hey!".
constexpr std::array<const char*, 6> kNoteLanesTypes = {"", "Alt Animation", "Hey!", "Hurt Note", "GF Sing",
                                                        "No Animation"};
// Only the addresses of these two tags count: they tell an owner's key-down listener from its
// key-up listener, so they must stay two separate objects although both hold 0.
const char noteLanesKeyDownTag = 0;
const char noteLanesKeyUpTag = 0;
}  // namespace

// A string is taken as it stands, even when it is not in the table. A number is cut to a whole
// index, so 3.7 gives "Hurt Note", while -1 or 6 gives no type. A null gives the first entry if
// untypedIsPlain is set, else no type.
std::optional<std::string> NoteLanes::noteTypeOf(const rt::Dynamic& type, bool untypedIsPlain) {
    if (type.isString()) return type.asString();
    if (untypedIsPlain && type.isNull()) return std::string(kNoteLanesTypes[0]);
    if (!type.isNumber()) return std::nullopt;
    const double index = type.asFloat();
    // Written as a negation so that NaN is refused too; converting NaN to an index below would be
    // undefined.
    if (!(index >= 0) || index >= static_cast<double>(kNoteLanesTypes.size())) return std::nullopt;
    return std::string(kNoteLanesTypes[static_cast<std::size_t>(index)]);
}

// Notes are appended in the order the section lists them, each head directly followed by its
// trail; nothing is sorted here. A section of the wrong shape adds nothing, and an unusable entry
// is skipped without losing the rest.
void NoteLanes::addSection(const rt::Dynamic& section, std::vector<NotePtr>& unspawn, double speed,
                           rt::StringMap* types, double from, double songEnd, bool untypedIsPlain) {
    if (!section.isRecord() && !section.isObject()) return;
    const rt::Dynamic entries = section.field("sectionNotes");
    if (!entries.isArray() || !entries.asArray()) return;
    const bool mustHitSection = section.field("mustHitSection").isTruthy();
    const bool gfSection = section.field("gfSection").isTruthy();
    const double stepCrochet = Conductor::stepCrochet;
    const double roundedSpeed = PxMath::roundDecimal(speed, 2);
    // Trail pieces come this much later than their head, and less so at higher speed: a step of
    // 150 ms at speed 2.5 gives 60 ms. A speed that rounds to 0 gives no lead instead of a
    // division by zero.
    const double pieceLead = roundedSpeed > 0 ? stepCrochet / roundedSpeed : 0;

    for (const rt::Dynamic& entry : *entries.asArray()) {
        const rt::Dynamic timeValue = entry.at(0);
        const rt::Dynamic dataValue = entry.at(1);
        // Anything that is not a number becomes NaN, so the one test below refuses missing,
        // mistyped and infinite values alike.
        const double time = timeValue.isNumber() ? timeValue.asFloat() : NAN;
        const double data = dataValue.isNumber() ? dataValue.asFloat() : NAN;
        // A lane is what a note's lane field holds: a lane of 2^32 would play as lane 0.
        if (!std::isfinite(time) || !(data >= 0 && data <= kMaxLane)) {
            RT_TRACE("A chart note " + entry.toString() + " has no usable time or lane (lanes are from 0 to " +
                     rt::floatToText(kMaxLane) + "); it is left out");
            continue;
        }
        // A note that starts before the starting point is dropped with its whole trail, even if
        // the hold would reach past that point.
        if (time < from) continue;
        // Values 0 to 3 are the lanes of the side the section belongs to, 4 and up those of the
        // other side. In a mustHitSection, 6 becomes lane 2 for the opponent; in any other section
        // it becomes lane 2 for the player.
        const int32_t lane = PlayState::saturatingInt(std::fmod(data, 4.0));
        const bool mustPress = data > 3 ? !mustHitSection : mustHitSection;
        const rt::Dynamic sustainValue = entry.at(2);
        double sustain = sustainValue.isNumber() ? sustainValue.asFloat() : 0;
        if (!std::isfinite(sustain) || sustain < 0) sustain = 0;
        // A hold may not outlast the song: a note at 9000 ms held for 2000 ms in a song of 10000
        // ms keeps 1000 ms. A note after the end would give a negative length, hence the floor of
        // 0.
        if (sustain > songEnd - time) sustain = std::max(0.0, songEnd - time);

        // The predecessor is whatever was appended last, which may be a trail piece or a note of
        // an earlier section.
        auto head = std::make_shared<Note>(time, lane, unspawn.empty() ? nullptr : unspawn.back());
        head->mustPress = mustPress;
        head->sustainLength = sustain;
        head->gfNote = gfSection && data < 4;
        head->set_noteType(noteTypeOf(entry.at(3), untypedIsPlain));
        head->scrollFactor->set(0, 0);

        const int32_t pieces = Song::sustainSteps(sustain, stepCrochet);
        const double spacing = Song::pieceStep(stepCrochet);
        // Being at the limit is not enough for a message: a hold of exactly the limit loses
        // nothing, so it must be at least one whole piece longer.
        if (pieces == Song::kMaxSustainPieces && sustain / spacing >= Song::kMaxSustainPieces + 1)
            RT_TRACE("A held note at " + rt::floatToText(time) + " ms is longer than " +
                     std::to_string(Song::kMaxSustainPieces) + " steps; it is cut there");
        // The head has to be in the list before its trail is built, because the first piece takes
        // unspawn.back() as its predecessor.
        unspawn.push_back(head);

        // Moves a note to its side of the screen. The player's notes go half a screen right. With
        // middleScroll the opponent's lanes are split around the middle: on a screen 1280 wide,
        // lanes 0 and 1 move by 310 and lanes 2 and 3 by 310 + 640 + 25 = 975.
        const auto shift = [mustPress, lane](Note& note) {
            if (mustPress) {
                note.x += PxG::width * 0.5;
            } else if (ClientPrefs::middleScroll) {
                note.x += 310;
                if (lane > 1) note.x += PxG::width * 0.5 + 25;
            }
        };
        if (pieces > 0) {
            // The bound is inclusive, so a hold of 4 pieces builds 5. With a head at 1000 ms, a
            // spacing of 150 and a lead of 60 they fall at 1060, 1210, 1360, 1510 and 1660.
            for (int32_t j = 0; j <= pieces; ++j) {
                auto piece = std::make_shared<Note>(time + spacing * j + pieceLead, lane, unspawn.back(), true);
                piece->mustPress = mustPress;
                piece->gfNote = gfSection && data < 4;
                piece->set_noteType(head->noteType);
                piece->scrollFactor->set(0, 0);
                unspawn.push_back(piece);
                shift(*piece);
            }
        }
        shift(*head);
        // types serves as a set of the type names met. The head is enough, since its pieces were
        // given the same type.
        if (types && head->noteType && !types->exists(*head->noteType)) types->set(*head->noteType, rt::Dynamic(true));
    }
}

// Returns true only when a due note had to stay behind because the group is full; it remains at
// the front for the next call. The list must be in time order, because the search stops at the
// first note that is not yet due.
bool NoteLanes::spawnDue(NoteGroup& notes, std::vector<NotePtr>& unspawn, double speed) {
    if (unspawn.empty() || !unspawn.front()) return false;
    const double rounded = PxMath::roundDecimal(speed, 2);
    double window = 1500;
    // Slow notes need longer to cross the screen and so must enter earlier: at speed 0.5 the
    // window is 3000 ms instead of 1500.
    if (rounded < 1) window /= rounded;
    // The due notes leave the list in one cut: one at a time from its front would move the
    // whole list once per note.
    std::size_t due = 0;
    bool full = false;
    for (; due < unspawn.size() && unspawn[due]; ++due) {
        const NotePtr& next = unspawn[due];
        // A time that is no number is never due and would hold back every note after it.
        if (std::isnan(next->strumTime)) continue;
        if (!(next->strumTime - Conductor::songPosition < window)) break;
        if (notes.slotCount() >= kMaxLiveNotes) {
            full = true;
            break;
        }
        notes.insert(0, next);
    }
    // The cut also takes the notes without a valid time that the loop stepped over, so they leave
    // the list without ever entering the group.
    unspawn.erase(unspawn.begin(), unspawn.begin() + static_cast<std::ptrdiff_t>(due));
    return full;
}

// Each copy flag lets a script keep control of that one property. Without copyY the note is
// neither moved vertically nor clipped, since clipping depends on the y set here.
void NoteLanes::place(Note& n, const StrumNote& strum, double speed, double beatMs, double chartBpm) {
    const double rounded = PxMath::roundDecimal(speed, 2);
    const double targetY = strum.y + n.offsetY;
    if (n.copyX) n.set_x(strum.x + n.offsetX);
    if (n.copyAngle) n.set_angle(strum.angle + n.offsetAngle);
    if (n.copyAlpha) n.set_alpha(strum.alpha * n.multAlpha);
    if (!n.copyY) return;
    const double centre = targetY + Note::swagWidth / 2.0;
    // Zero at the moment the note is due, negative before. At speed 2 and 1000 ms early it is
    // -900, which puts the note 900 px below its target when scrolling up and 900 px above when
    // scrolling down.
    const double travel = (Conductor::songPosition - n.strumTime) * 0.45 * rounded;
    const bool clips = n.isSustainNote && !ClientPrefs::keSustains;
    if (ClientPrefs::downScroll) {
        double y = targetY + travel;
        if (clips) {
            // The last piece of a trail needs its own correction when scrolling down. At speed 1
            // with beats of 600 ms the first line adds 23.625, the second nothing, and the skin's
            // constant takes 19, or adds 8 for pixel skins.
            if (playloop::endsWith(playloop::animName(n), "end")) {
                y += (beatMs / 400) * 10.5 * 1.5 * rounded + (rounded - 1) * 46;
                y -= 46 * (1 - beatMs / 600) * rounded;
                y += PlayState::isPixelStage ? 8 : -19;
            }
            // Applies to every clipped piece, the end included. At speed 1 only the half note
            // width remains, as both speed terms vanish.
            y += Note::swagWidth / 2.0 - (rounded - 1) * 60.5;
            y += (rounded - 1) * ((chartBpm / 100 - 1) * 27.5);
        }
        n.set_y(y);
    } else {
        n.set_y(targetY - travel);
    }
    // Comes last because the clip is measured from the x, y and scale the note has this frame.
    if (clips) clipSustain(n, centre, ClientPrefs::downScroll);
}

// Hides the part of a trail piece that has crossed centre, the middle line of the strum, so that a
// held trail seems to be consumed there.
void NoteLanes::clipSustain(Note& n, double centre, bool downScroll) {
    if (!(n.mustPress || !n.ignoreNote)) return;
    const NotePtr prev = n.get_prevNote();
    // An opponent's piece is always cut. A player's piece is cut once it was hit, or while its
    // predecessor was hit and it cannot be hit itself; a missed trail therefore slides past whole.
    const bool passed = !n.mustPress || n.wasGoodHit || (prev && prev->wasGoodHit && !n.canBeHit);
    if (!passed) return;
    const double sy = n.scale->y, sx = n.scale->x;
    if (sy == 0 || sx == 0) return;
    double top = 0, height = 0, width = 0;
    if (downScroll) {
        // The rectangle is in unscaled frame pixels, hence the divisions by scale. With y 100,
        // centre 160, scale 1.5 and a frame 44 high, 40 rows stay and the rectangle starts at row
        // 4.
        if (n.y - n.offset->y * sy + n.height < centre) return;
        width = n.frameWidth;
        height = (centre - n.y) / sy;
        top = n.frameHeight - height;
    } else {
        // Scrolling up, the rows above the line go: with y 100, centre 160, scale 1.5 and a height
        // of 90, the top 40 of 60 rows are cut and 20 stay.
        if (n.y + n.offset->y * sy > centre) return;
        width = n.width / sx;
        top = (centre - n.y) / sy;
        height = n.height / sy - top;
    }
    // A rectangle already given is reused; else the note's own, kept frame after frame, so
    // clipping allocates nothing.
    const PxRectPtr rect = n.clipRect ? n.clipRect : n.playClip();
    rect->set(0, top, width, height);
    n.set_clipRect(rect);
}

// Judges a press by when the key went down, not by when the frame got to it: with the channel at
// 5000 ms and an event 12 ms old the result is 4988. A negative time stamp counts as no wait, and
// the wait is capped at one second.
double NoteLanes::songPositionAt(const platform::KeyboardEvent& event) {
    const PxSoundPtr music = PxG::sound ? PxG::sound->music : nullptr;
    if (!music) return Conductor::songPosition;
    const auto& channel = music->get_channel();
    if (!channel) return music->get_time();
    // The play head now, less the time the key waited in the queue for this frame's poll.
    const double waited = event.timeStamp >= 0 ? std::clamp(platform::Clock::now() - event.timeStamp, 0.0, 1000.0) : 0;
    return channel->get_position() - waited;
}

// The late side gets the full zone, the early side only earlyHitMult of it. With a zone of 160, a
// multiplier of 0.5 and a position of 1000, times strictly between 840 and 1080 can be hit.
bool NoteLanes::hittableAt(const Note& n, double position) {
    const double zone = Conductor::safeZoneOffset;
    return n.strumTime > position - zone && n.strumTime < position + zone * n.earlyHitMult;
}

// The result says whether the player has a hittable head in any lane, while sorted receives only
// those of the pressed lane. So true with an empty list means the press met notes elsewhere.
// sorted is not cleared here, and whatever it already holds must be in time order.
bool NoteLanes::pressCandidates(NoteGroup& notes, int32_t lane, double time, std::vector<NotePtr>& sorted,
                                const std::function<void(const Note&)>& found) {
    bool any = false;
    notes.forEachAlive([&](const NotePtr& n) {
        if (!n->mustPress || n->tooLate || n->wasGoodHit || n->isSustainNote) return;
        if (!hittableAt(*n, time)) return;
        any = true;
        if (n->noteData != lane) return;
        if (found) found(*n);
        // Kept in time order as they come (an insertion: no buffer is made). By the exact time,
        // so the earliest note of a stack comes first and is always hit.
        const auto at = std::upper_bound(sorted.begin(), sorted.end(), n->strumTime,
                                         [](double t, const NotePtr& b) { return t < b->strumTime; });
        sorted.insert(at, n);
    });
    return any;
}

int32_t NoteLanes::Bounds::press(const std::vector<NotePtr>& sorted, const std::function<void(const NotePtr&)>& hit) {
    int32_t hits = 0;
    double earliest = 0, latest = 0;
    for (const NotePtr& n : sorted) {
        // Read before the hit: a hook may move the note.
        const double t = n->strumTime;
        // Less than 1 ms from every note hit so far is less than 1 ms from the earliest and the latest.
        if (hits > 0 && !(t - earliest < 1 && latest - t < 1)) break;
        if (hits == kMaxStackHits) {
            if (!saidPress_) {
                saidPress_ = true;
                RT_TRACE(Song::chartName(PlayState::SONG) + ": a press meets more than " + std::to_string(kMaxStackHits) +
                         " notes stacked within 1 ms in lane " + std::to_string(n->noteData) + "; it hits " +
                         std::to_string(kMaxStackHits) + " of them, the others stay for the next presses");
            }
            break;
        }
        hit(n);
        // Both ends are tracked although the list came sorted, because a hook may have moved a
        // later note to an earlier time meanwhile.
        earliest = hits == 0 ? t : std::min(earliest, t);
        latest = hits == 0 ? t : std::max(latest, t);
        ++hits;
    }
    return hits;
}

// Only asks whether the frame's allowance is used up; it takes nothing from it. The message is
// given once, not on every refusal.
bool NoteLanes::Bounds::frameHasRoom() {
    if (frameLeft_ > 0) return true;
    if (!saidFrame_) {
        saidFrame_ = true;
        RT_TRACE(Song::chartName(PlayState::SONG) + ": more than " + std::to_string(kMaxJudgedPerFrame) +
                 " notes are due a hit or a miss in one frame; the others wait for the next frames");
    }
    return false;
}

// Works out coveredBy afresh for the whole group. A covered head does not become the one to
// compare with, so in a stack of three alike the second and third both point at the first.
void NoteLanes::coverStacked(NoteGroup& notes) {
    // The last head drawn of each lane, the opponent's first.
    Note* drawn[8] = {};
    for (int32_t i = 0; i < notes.slotCount(); ++i) {
        const NotePtr n = notes.memberAt(i);
        if (!n) continue;
        // Cleared before the tests below, so a note that is now hidden or out of range keeps no
        // cover from an earlier call.
        n->coveredBy.reset();
        if (n->isSustainNote || !n->exists || !n->visible || n->noteData < 0 || n->noteData > 3) continue;
        Note*& last = drawn[(n->mustPress ? 4 : 0) + n->noteData];
        if (last && covers(*last, *n))
            n->coveredBy = std::static_pointer_cast<Note>(last->shared_from_this());
        else
            last = n.get();
    }
}

// True only if both heads would look the same in nearly the same place, so leaving one out cannot
// be seen. Anything new that changes how a note looks has to be compared here as well.
bool NoteLanes::covers(const Note& over, const Note& note) {
    if (!over.exists || !over.visible || over.isSustainNote || note.isSustainNote) return false;
    if (over.mustPress != note.mustPress || over.noteData != note.noteData) return false;
    if (!(std::abs(over.x - note.x) < kCoveredPx && std::abs(over.y - note.y) < kCoveredPx)) return false;
    if (over._frame.get() != note._frame.get() || !over._frame.get() || over.clipRect || note.clipRect) return false;
    if (over.alpha != note.alpha || over.angle != note.angle || over.flipX != note.flipX || over.flipY != note.flipY)
        return false;
    if (over.scale->x != note.scale->x || over.scale->y != note.scale->y || over.blend != note.blend) return false;
    if (over.useColorTransform != note.useColorTransform ||
        (over.useColorTransform && !(over.colorTransform && note.colorTransform && *over.colorTransform == *note.colorTransform)))
        return false;
    const ColorSwap* a = over.colorSwap.get();
    const ColorSwap* b = note.colorSwap.get();
    // Notes with their own ColorSwap have different shader objects even when they look alike. If
    // each uses the shader of its own swap, the hue, saturation and brightness are compared
    // instead of the pointers.
    const bool ownShaders = a && b && over.shader == a->shader && note.shader == b->shader;
    if (!(over.shader == note.shader || ownShaders)) return false;
    return !ownShaders || (a->hue == b->hue && a->saturation == b->saturation && a->brightness == b->brightness);
}

// Removes the other living notes of the same lane and kind, head or trail piece, that lie less
// than withinMs from the given one, which itself stays.
int32_t NoteLanes::removeTwins(NoteGroup& notes, const NotePtr& note, double withinMs) {
    int32_t removed = 0;
    for (int32_t i = 0; i < notes.slotCount();) {
        // A copy of the pointer, so that the note outlives its removal from the group.
        NotePtr other = notes.memberAt(i);
        if (other && other != note && other->exists && other->alive && other->noteData == note->noteData &&
            other->isSustainNote == note->isSustainNote && std::abs(other->strumTime - note->strumTime) < withinMs) {
            remove(&notes, other);
            ++removed;
            // The index stays put: removal closes the gap, and the next note now sits in this
            // slot.
            continue;
        }
        ++i;
    }
    return removed;
}

// The note is destroyed after it has left the group. The caller must pass a pointer of its own,
// not a reference to the group's slot, because it is still used once the group has let go. Without
// a group the note is just killed and destroyed.
void NoteLanes::remove(NoteGroup* notes, const NotePtr& note) {
    note->active = false;
    note->visible = false;
    note->kill();
    if (notes) notes->remove(note, true);
    note->destroy();
}

// Writes at least three digits, highest first, and returns how many: 57 gives 0, 5, 7 and 1234
// gives 1, 2, 3, 4. Above 9999 only the last four remain. The sign is dropped digit by digit, so
// even the lowest integer cannot overflow.
int32_t NoteLanes::comboDigits(int32_t combo, int32_t (&digits)[4]) {
    int32_t count = 0;
    if (combo >= 1000) digits[count++] = std::abs((combo / 1000) % 10);
    digits[count++] = std::abs((combo / 100) % 10);
    digits[count++] = std::abs((combo / 10) % 10);
    digits[count++] = std::abs(combo % 10);
    return count;
}

int32_t NoteLanes::laneOfKey(const std::vector<std::vector<int32_t>>& keys, int32_t key) {
    // Refused up front, so a -1 among the bindings never matches. For a key bound twice, the lower
    // lane wins.
    if (key == -1) return -1;
    const int32_t lanes = static_cast<int32_t>(std::min<std::size_t>(keys.size(), 4));
    for (int32_t i = 0; i < lanes; ++i)
        for (int32_t k : keys[static_cast<std::size_t>(i)])
            if (k == key) return i;
    return -1;
}

void NoteLanes::spawnSplash(PxTypedGroup<NoteSplash>& splashes, double x, double y, int32_t data, const NotePtr& note) {
    std::string skin = PlayState::chartText("splashSkin").value_or("");
    if (skin.empty()) skin = "noteSplashes";
    std::optional<std::string> texture = skin;
    // Keeps the row within 0 to 3 for negative data as well: -1 gives 3, where a plain remainder
    // would give -1.
    const std::size_t row = static_cast<std::size_t>(((data % 4) + 4) % 4);
    const rt::Dynamic hsv = ClientPrefs::arrowHSV ? rt::Dynamic(ClientPrefs::arrowHSV).at(row) : rt::Dynamic();
    // The setting holds degrees and percentages, the splash takes fractions: 90, 50 and -20 become
    // 0.25, 0.5 and -0.2.
    double hue = playloop::numberAt(hsv, 0) / 360;
    double sat = playloop::numberAt(hsv, 1) / 100;
    double brt = playloop::numberAt(hsv, 2) / 100;
    // A note's own values replace all four, including a texture that is not set.
    if (note) {
        texture = note->noteSplashTexture;
        hue = note->noteSplashHue;
        sat = note->noteSplashSat;
        brt = note->noteSplashBrt;
    }
    std::shared_ptr<NoteSplash> splash;
    // At the limit with no free splash, one still playing is restarted rather than the group
    // growing further.
    if (splashes.length >= kMaxSplashes && !splashes.getFirstAvailable())
        splash = splashes.getFirstAlive();
    else
        splash = splashes.recycle([] { return std::make_shared<NoteSplash>(); });
    if (!splash) return;
    splash->setupNoteSplash(x, y, data, texture, hue, sat, brt);
    splashes.add(splash);
}

void NoteLanes::heldLanes(Controls& c, bool (&held)[4]) {
    held[0] = c.get_NOTE_LEFT();
    held[1] = c.get_NOTE_DOWN();
    held[2] = c.get_NOTE_UP();
    held[3] = c.get_NOTE_RIGHT();
}

// Presents Controls' presses or releases as keyboard events carrying the lane's first bound key,
// so one handler serves both kinds of input. A lane without a bound key sends nothing.
void NoteLanes::sendControllerKeys(Controls& c, const std::vector<std::vector<int32_t>>& keys, bool down,
                                   const std::function<void(platform::KeyboardEvent&)>& handler) {
    const bool lanes[4] = {down ? c.get_NOTE_LEFT_P() : c.get_NOTE_LEFT_R(), down ? c.get_NOTE_DOWN_P() : c.get_NOTE_DOWN_R(),
                           down ? c.get_NOTE_UP_P() : c.get_NOTE_UP_R(), down ? c.get_NOTE_RIGHT_P() : c.get_NOTE_RIGHT_R()};
    for (int32_t i = 0; i < 4; ++i) {
        if (!lanes[i]) continue;
        const std::size_t lane = static_cast<std::size_t>(i);
        if (lane >= keys.size() || keys[lane].empty()) continue;
        platform::KeyboardEvent e(down ? platform::KeyboardEvent::KEY_DOWN : platform::KeyboardEvent::KEY_UP, true,
                                  false, 0, keys[lane].front());
        // Stamped with the present moment, so songPositionAt takes off next to no waiting time.
        e.timeStamp = platform::Clock::now();
        handler(e);
    }
}

// Adding and removing must be called with the same owner, as it is part of the key that identifies
// the listeners. Without a stage nothing happens.
void NoteLanes::listenToKeys(const void* owner, const std::weak_ptr<const void>& life, bool on,
                             const std::function<void(platform::KeyboardEvent&)>& down,
                             const std::function<void(platform::KeyboardEvent&)>& up) {
    platform::Stage* stage = PxG::get_stage();
    if (!stage) return;
    // The listener is keyed by owner and tag address, so the one built anew for removal stands for
    // the one added earlier. The handler is copied into it and may go out of scope at the caller.
    const auto listener = [owner](const char& tag, const std::function<void(platform::KeyboardEvent&)>& handler) {
        return platform::EventListener::keyed(owner, reinterpret_cast<std::uintptr_t>(&tag), [handler](platform::Event& e) {
            if (auto* key = dynamic_cast<platform::KeyboardEvent*>(&e)) handler(*key);
        });
    };
    auto downListener = listener(noteLanesKeyDownTag, down);
    auto upListener = listener(noteLanesKeyUpTag, up);
    if (on) {
        stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, downListener.whileAlive(life));
        stage->addEventListener(platform::KeyboardEvent::KEY_UP, upListener.whileAlive(life));
    } else {
        stage->removeEventListener(platform::KeyboardEvent::KEY_DOWN, downListener);
        stage->removeEventListener(platform::KeyboardEvent::KEY_UP, upListener);
    }
}
