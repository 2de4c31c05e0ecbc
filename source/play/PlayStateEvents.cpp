// Timed chart events: the due ones fire in list order, the fourteen built-in names act on the
// cameras, characters, speed and stage props, and every event then goes to the scripts.
#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/play/BGSprite.h"
#include "source/play/BackgroundGirls.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/content/FieldTrace.h"
#include "source/content/Song.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/scripting/ModchartSprite.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Event values are texts; a null one (a script's nil) reads as no number.
std::string playEventText(const rt::Dynamic& value) {
    if (value.isNull()) return std::string();
    return value.isString() ? value.asString() : value.toString();
}

// Gives NaN for null and for text that holds no number, and the callers then put in their own
// default. A real number from a script skips the detour through text.
double playEventFloat(const rt::Dynamic& value) {
    if (value.isNull()) return NAN;
    if (value.isNumber()) return value.toNumber();
    return rt::parseFloat(playEventText(value));
}

// An empty result means no number was there, which is different from a written 0: "0" gives 0 and
// "" gives nothing, so each caller can pick its own default.
std::optional<int32_t> playEventInt(const rt::Dynamic& value) {
    if (value.isNull()) return std::nullopt;
    const std::string text = playEventText(value);
    if (!rt::parseInt(text)) return std::nullopt;
    // Saturated rather than wrapped, so a long number cannot turn into a surprise sign.
    return rt::parseIntClamped(text);
}

// Replaces NaN alone. An infinite value passes through, so callers that cannot take one have to
// test for it.
double playEventOr(double v, double fallback) { return std::isnan(v) ? fallback : v; }

// Charts leave a value empty (or blank) for the event's default: nothing to say about it.
bool playEventBlank(const rt::Dynamic& value) { return rt::str::trim(playEventText(value)).empty(); }

// Tells a mistake from a default: "abc" is true, while "" and "0.5" are false.
bool playEventNotNumber(const rt::Dynamic& value) { return !playEventBlank(value) && std::isnan(playEventFloat(value)); }

// "value 2 "abc"", as a line about the value starts.
std::string playEventValue(int32_t number, const rt::Dynamic& value) {
    return "value " + std::to_string(number) + " " + rt::traceQuote(playEventText(value));
}

// Whether a side's word or number (bf, gf, dad, or 1, 2, 0) is what the value holds: anything
// else falls to the event's catch-all side, which the line then says.
bool playEventNamesSide(const rt::Dynamic& value, bool trimmed) {
    if (playEventBlank(value)) return true;
    std::string who = rt::str::toLowerCase(playEventText(value));
    if (trimmed) who = rt::str::trim(who);
    for (const char* word : {"bf", "boyfriend", "gf", "girlfriend", "dad", "opponent"})
        if (who == word) return true;
    // A number outside 0 to 2, such as 3, is reported although eventTargetByWord will still send
    // it to the opponent.
    const std::optional<int32_t> n = playEventInt(value);
    return n && *n >= 0 && *n <= 2;
}

constexpr const char* kPlayEventSides = "(bf, gf, dad, or 1, 2, 0)";

// Lines about events' values a song names; past them one line says more were not named.
constexpr int32_t kNamedEventLines = 32;

// Camera zooms an event may leave: past these the screen shows nothing of the stage or the HUD.
constexpr double kPlayEventMaxZoom = 10;

// Options for a tween that eases in and out. An empty function leaves onComplete out.
rt::Record playEventEase(rt::Function onComplete) {
    auto options = rt::makeRecord({{"ease", rt::Dynamic(rt::staticFunction(&PxEase::quadInOut))}});
    if (onComplete) options->set("onComplete", rt::Dynamic(std::move(onComplete)));
    return options;
}

// Light n takes entry n - 1, so the light numbers run from 1 to 5.
constexpr std::array<uint32_t, 5> kPlayEventLightColors{0xFF31A2FD, 0xFF31FD8C, 0xFFF794F7, 0xFFF96D63, 0xFFFBA633};

}  // namespace

// Fires the events whose time has come and stops at the first later one, so the list has to be
// sorted by strumTime. With the song at 1000 and events at 900, 1000 and 1200, one call fires the
// first two.
void PlayState::checkEventNote() {
    while (!eventNotes.empty()) {
        if (Conductor::songPosition < eventNotes.front().strumTime) break;
        // Taken off before it fires, so a nested round never sees the same head again.
        const EventNote head = std::move(eventNotes.front());
        eventNotes.pop_front();
        // The pointer is to this loop's local copy and is good for the length of the call, so
        // nothing further down may keep it.
        fireEvent(head.event, rt::Dynamic(head.value1), rt::Dynamic(head.value2), &head, true);
    }
}

// Handlers leave their findings in eventProblems_, and fireEvent turns them into a single line
// when the event is done.
void PlayState::eventValueProblem(std::string problem) { eventProblems_.push_back(std::move(problem)); }

// Writes the findings as one trace line. A script's event has no place in a chart and is reported
// whenever it happens; a chart's event is named by file and entry, once, and within a limit for
// the song.
void PlayState::sayEventProblems(const std::string& eventName, const EventNote* from, const std::vector<std::string>& problems) {
    const auto joined = [&problems] {
        std::string said;
        for (const std::string& problem : problems) said += (said.empty() ? "" : "; ") + problem;
        return said;
    };
    if (!from || !from->file) {
        RT_TRACE("The event " + rt::traceQuote(eventName) + " a script gave (in no chart): " + joined());
        return;
    }
    // The counter runs to 33: values 0 to 31 give named lines, 32 gives the closing line below,
    // and after that this test keeps quiet.
    if (eventLinesNamed_ > kNamedEventLines) return;
    const std::string place = FieldTrace::entryField("events", static_cast<std::size_t>(from->entry)) + "[1][" +
                              std::to_string(from->triple) + "]";
    // Once an event: a chart's event that comes round again has had its line.
    const std::string key = *from->file + '\0' + place;
    // Tested before the counter moves, so a repeated event does not use up one of the named lines.
    if (std::find(eventLinesSaid_.begin(), eventLinesSaid_.end(), key) != eventLinesSaid_.end()) return;
    if (eventLinesNamed_++ == kNamedEventLines) {
        RT_TRACE("The song " + rt::traceQuote(curSong) + " has more events with values the game cannot use; past the first " +
                 std::to_string(kNamedEventLines) + " they are not named");
        return;
    }
    eventLinesSaid_.push_back(key);
    RT_TRACE(*from->file + ": \"" + place + "\" at " + rt::floatToText(from->chartTime) + " ms (" + rt::traceCut(eventName) +
             "): " + joined());
}

// The catch-all is the opponent: "dad", a blank and an unknown word hold no number, count as 0 and
// end there. Without trimming, " bf " matches no word and also means the opponent.
PlayState::EventTarget PlayState::eventTargetByWord(const rt::Dynamic& value, bool trimmed) const {
    std::string who = rt::str::toLowerCase(playEventText(value));
    if (trimmed) who = rt::str::trim(who);
    if (who == "bf" || who == "boyfriend") return EventTarget::Player;
    if (who == "gf" || who == "girlfriend") return EventTarget::Girlfriend;
    const int32_t n = playEventInt(value).value_or(0);
    return n == 1 ? EventTarget::Player : n == 2 ? EventTarget::Girlfriend : EventTarget::Opponent;
}

CharacterPtr PlayState::eventCharacter(EventTarget target) const {
    switch (target) {
        case EventTarget::Player: return boyfriend;
        case EventTarget::Girlfriend: return gf;
        case EventTarget::Opponent: return dad;
        default: return nullptr;
    }
}

// The way in for events that come from no chart: the null origin makes sayEventProblems describe
// the event as a script's.
void PlayState::triggerEventNote(const std::string& eventName, const rt::Dynamic& value1, const rt::Dynamic& value2) {
    fireEvent(eventName, value1, value2, nullptr, true);
}

// Carries out one event: the built-in action for its name, then the report, then the scripts. An
// unknown name matches no branch but still reaches the scripts, which is how a script can define
// events of its own. With report false, the findings are dropped.
void PlayState::fireEvent(const std::string& eventName, const rt::Dynamic& value1, const rt::Dynamic& value2,
                          const EventNote* from, bool report) {
    // A nested event (the explosion's swap) keeps its findings apart from the one that fired it.
    std::vector<std::string> outer;
    // Starts this event with an empty list and keeps the caller's aside. Without the swap, a
    // nested event would report the outer event's findings as its own.
    outer.swap(eventProblems_);
    if (eventName == "Add Camera Zoom") {
        // Decided once for both cameras, so the first bump cannot block the second: at 1.34 the
        // game camera goes to 1.355 and the HUD still gets its step.
        const bool zooms = ClientPrefs::camZooms && PxG::camera && PxG::camera->get_zoom() < 1.35;
        const auto bump = [this, zooms](const PxCameraPtr& camera, const rt::Dynamic& value, int32_t number, double fallback) {
            const char* const which = number == 1 ? "the game camera's" : "the HUD camera's";
            // Comes before the zooms test, so an unreadable value is reported even when the player
            // has camera zooms switched off.
            if (playEventNotNumber(value))
                eventValueProblem(playEventValue(number, value) + " is not a number, so " + which + " zoom step is " +
                                  rt::floatToText(fallback));
            if (!zooms || !camera) return;
            const double zoom = camera->get_zoom() + playEventOr(playEventFloat(value), fallback);
            // An infinite step fails this range too, so it leaves the zoom as it was.
            if (zoom > 0 && zoom <= kPlayEventMaxZoom) camera->set_zoom(zoom);
            else eventValueProblem(playEventValue(number, value) + " would take " + which + " zoom to " + rt::floatToText(zoom) +
                                   ", not above 0 and at most " + rt::floatToText(kPlayEventMaxZoom) + ", so it stays " +
                                   rt::floatToText(camera->get_zoom()));
        };
        bump(PxG::camera, value1, 1, 0.015);
        bump(camHUD, value2, 2, 0.03);
    } else if (eventName == "Alt Idle Animation") {
        // Passes the same trimming choice as the lookup below, so the warning and the character
        // picked agree.
        if (!playEventNamesSide(value1, false))
            eventValueProblem(playEventValue(1, value1) + " names no character " + kPlayEventSides + ", so the opponent's idle changes");
        if (auto who = eventCharacter(eventTargetByWord(value1, false))) {
            who->idleSuffix = playEventText(value2);
            // Has to follow the new suffix, because the check below reads danceIdle.
            who->recalculateDanceIdle();
            const std::string& suffix = who->idleSuffix;
            if (!playEventBlank(value2) && !who->danceIdle && !who->animation->exists("idle" + suffix))
                eventValueProblem(playEventValue(2, value2) + " gives no animation of " + rt::traceQuote(who->curCharacter) +
                                  " (" + rt::traceQuote("idle" + suffix) + ", or " + rt::traceQuote("danceLeft" + suffix) +
                                  " and " + rt::traceQuote("danceRight" + suffix) + "), so it does not dance until another suffix");
        }
    } else if (eventName == "BG Freaks Expression") {
        if (bgGirls) bgGirls->swapDanceType();
    } else if (eventName == "Blammed Lights") {
        if (!playEventBlank(value1) && !playEventInt(value1))
            eventValueProblem(playEventValue(1, value1) + " is not a light number, so it counts as 0: the lights are off");
        blammedLights(playEventInt(value1).value_or(0));
    } else if (eventName == "Camera Follow Pos") {
        // One readable number is enough to pin the camera: "500" and a blank give the point 500,
        // 0. Two blanks let the camera go again.
        const double x = playEventFloat(value1), y = playEventFloat(value2);
        // Refused before isCameraOnForcedPos is touched, so an earlier pin stays in force.
        if (std::isinf(x) || std::isinf(y)) {
            eventValueProblem(playEventValue(std::isinf(x) ? 1 : 2, std::isinf(x) ? value1 : value2) +
                              " is not a finite position, so the camera stays where it aims");
        } else {
            const bool pinned = !std::isnan(x) || !std::isnan(y);
            for (const auto& [number, value] : {std::pair<int32_t, const rt::Dynamic*>{1, &value1}, {2, &value2}})
                if (playEventNotNumber(*value))
                    eventValueProblem(playEventValue(number, *value) + " is not a number, so " +
                                      (pinned ? std::string(number == 1 ? "x" : "y") + " 0 is used"
                                              : std::string("the camera is let go to follow the song")));
            isCameraOnForcedPos = false;
            if (pinned && camFollow) {
                camFollow->x = playEventOr(x, 0);
                camFollow->y = playEventOr(y, 0);
                isCameraOnForcedPos = true;
            }
        }
    } else if (eventName == "Change Character") {
        changeCharacter(value1, value2);
    } else if (eventName == "Change Scroll Speed") {
        changeScrollSpeed(value1, value2);
    } else if (eventName == "ExplosionEvent") {
        // The nested call tells the scripts about "Change Character" before they hear of
        // "ExplosionEvent". Its findings are not reported, since no chart value caused them.
        fireEvent("Change Character", rt::Dynamic("BF"), rt::Dynamic("bfexplode"), nullptr, false);
        explodeTimer = 3;
        exploding = true;
    } else if (eventName == "Hey!") {
        hey(value1, value2);
    } else if (eventName == "Kill Henchmen") {
        killHenchmen();
    } else if (eventName == "Play Animation") {
        // The values are the other way round from "Alt Idle Animation": here the first is the
        // animation and the second the character.
        if (auto who = eventCharacter(eventTargetByWord(value2, true))) {
            const std::string anim = playEventText(value1);
            if (!playEventBlank(value1) && !who->animation->exists(anim))
                eventValueProblem(playEventValue(1, value1) + " is no animation of " + rt::traceQuote(who->curCharacter) +
                                  ", so nothing plays");
            who->playAnim(anim, true);
            who->specialAnim = true;
        }
        if (!playEventNamesSide(value2, true))
            eventValueProblem(playEventValue(2, value2) + " names no character " + kPlayEventSides + ", so the opponent plays it");
    } else if (eventName == "Screen Shake") {
        // Each value drives one camera, so either can shake alone when the other is blank.
        screenShake(camGame, value1, 1);
        screenShake(camHUD, value2, 2);
    } else if (eventName == "Set GF Speed") {
        if (!playEventBlank(value1) && !playEventInt(value1))
            eventValueProblem(playEventValue(1, value1) + " is not a whole number, so the speed is 1");
        gfSpeed = playEventInt(value1).value_or(1);
    } else if (eventName == "Trigger BG Ghouls") {
        if (curStage == "schoolEvil" && !ClientPrefs::lowQuality && bgGhouls) {
            bgGhouls->dance(true);
            bgGhouls->set_visible(true);
        }
    }
    // Takes this event's findings and gives the caller's list back before the scripts run, so an
    // event fired from a script's onEvent does not mix with either.
    std::vector<std::string> problems;
    problems.swap(eventProblems_);
    eventProblems_.swap(outer);
    if (report && !problems.empty()) sayEventProblems(eventName, from, problems);
    // Scripts hear of the event after the built-in action, so they see its result and can change
    // it.
    callOnLuas("onEvent", {rt::Dynamic(eventName), value1, value2});
}

// Reads "duration, intensity" from one text: "0.5, 0.01" shakes for half a second at 0.01. Blank
// text, a missing part or a duration of 0 or less gives no shake.
void PlayState::screenShake(const PxCameraPtr& camera, const rt::Dynamic& value, int32_t valueNumber) {
    const std::string text = playEventText(value);
    const size_t comma = text.find(',');
    const double duration = rt::parseFloat(rt::str::trim(text.substr(0, comma)));
    // Without a comma there is no second part to cut out, so the intensity is unknown and becomes
    // 0 below.
    const double intensity = comma == std::string::npos ? NAN : rt::parseFloat(rt::str::trim(text.substr(comma + 1)));
    const double d = playEventOr(duration, 0), i = playEventOr(intensity, 0);
    const char* const which = valueNumber == 1 ? "the game camera" : "the HUD camera";
    // A duration of 0 or less asks for no shake: only a shake asked for and not readable is said.
    if (!playEventBlank(value) && (std::isnan(duration) || (duration > 0 && std::isnan(intensity))))
        eventValueProblem(playEventValue(valueNumber, value) + " is not a duration and an intensity (as in \"0.5, 0.01\"), so " +
                          which + " does not shake");
    // A shake of more than the camera's size, or one without end, takes the whole view away.
    if (d > 0 && i != 0 && (!std::isfinite(d) || !(std::abs(i) <= 1))) {
        eventValueProblem(playEventValue(valueNumber, value) + " is refused: a shake needs a finite duration and an intensity from -1 to 1, so " +
                          which + " does not shake");
        return;
    }
    // The camera takes the intensity first, the reverse of the order in the event's text.
    if (camera && d > 0 && i != 0) camera->shake(i, d);
}

// Builds the new speed from the setting, the chart's speed and the multiplier, not from the
// current speed, so repeated events do not compound. With a setting of 1 and a chart speed of 2.4,
// a multiplier of 1.5 gives 3.6, and a later 1 returns to 2.4.
void PlayState::changeScrollSpeed(const rt::Dynamic& value1, const rt::Dynamic& value2) {
    const double multiplier = playEventOr(playEventFloat(value1), 1), duration = playEventOr(playEventFloat(value2), 0);
    if (playEventNotNumber(value1)) eventValueProblem(playEventValue(1, value1) + " is not a number, so the multiplier is 1");
    if (playEventNotNumber(value2)) eventValueProblem(playEventValue(2, value2) + " is not a number, so the change is made at once");
    const rt::Dynamic setting = ClientPrefs::getGameplaySetting("scrollspeed", rt::Dynamic(1));
    // The chart's speed as the song uses it (a broken one already fell back at the song's start).
    const double newSpeed = setting.toNumber() * chartSpeed(SONG) * multiplier;
    // Both refusals return before the running tween is cancelled, so a bad event leaves an earlier
    // change going.
    if (!Song::isPlayableSpeed(newSpeed)) {
        eventValueProblem(playEventValue(1, value1) + " is refused: it gives the scroll speed " + rt::floatToText(newSpeed) +
                          ", not " + Song::speedRange() + ", so the speed stays " + rt::floatToText(songSpeed));
        return;
    }
    if (std::isinf(duration)) {
        eventValueProblem(playEventValue(2, value2) + " is refused: a change of speed needs a finite duration, so the speed stays " +
                          rt::floatToText(songSpeed));
        return;
    }
    // Two changes running at once would fight over the speed frame by frame, a long one holding
    // it for good: the latest change wins.
    if (songSpeedTween) {
        songSpeedTween->cancel();
        songSpeedTween = nullptr;
    }
    if (duration <= 0) {
        set_songSpeed(newSpeed);
        return;
    }
    std::weak_ptr<PlayState> weak = std::static_pointer_cast<PlayState>(shared_from_this());
    auto options = rt::makeRecord({{"ease", rt::Dynamic(rt::staticFunction(&PxEase::linear))}});
    options->set("onComplete", rt::Dynamic(rt::func([weak](const rt::Dynamic&) {
                     // Drops the finished tween, so a non-null songSpeedTween means a change is
                     // still under way.
                     if (auto self = weak.lock()) self->songSpeedTween = nullptr;
                 })));
    songSpeedTween = PxTween::tween(rt::Dynamic(shared_from_this()), rt::Dynamic(rt::makeRecord({{"songSpeed", newSpeed}})),
                                    duration, options);
}

// Makes the player, the girlfriend or both cheer. The numbers differ from the other events: here 0
// is the player and 1 the girlfriend, while eventTargetByWord uses 1 and 2. A blank or unknown
// name means both.
void PlayState::hey(const rt::Dynamic& value1, const rt::Dynamic& value2) {
    const std::string who = rt::str::trim(rt::str::toLowerCase(playEventText(value1)));
    const int side = (who == "0" || who == "bf" || who == "boyfriend") ? 0
                     : (who == "1" || who == "gf" || who == "girlfriend") ? 1
                                                                          : 2;
    if (side == 2 && !who.empty()) eventValueProblem(playEventValue(1, value1) + " names no one (bf, gf, or 0, 1), so both cheer");
    const double durationValue = playEventFloat(value2);
    // "abc", "0" and "-1" all become 0.6 seconds.
    const double duration = std::isnan(durationValue) || durationValue <= 0 ? 0.6 : durationValue;
    // NaN compares unequal even to itself, so this one test catches both an unreadable value and a
    // replaced number.
    if (!playEventBlank(value2) && duration != durationValue)
        eventValueProblem(playEventValue(2, value2) + " is not a duration above 0, so it is 0.6 s");
    if (side != 0) {
        // When the opponent is a "gf" character, that one cheers in place of gf, whom
        // changeCharacter hides in the same case.
        CharacterPtr girl = dad && rt::str::startsWith(dad->curCharacter, "gf") ? CharacterPtr(dad) : gf;
        if (girl) {
            girl->playAnim("cheer", true);
            girl->specialAnim = true;
            girl->heyTimer = duration;
        }
        if (curStage == "mall" && bottomBoppers) {
            bottomBoppers->animation->play(std::string("hey"), true);
            // This timer belongs to the state and goes with the crowd's animation; the characters
            // carry their own.
            heyTimer = duration;
        }
    }
    if (side != 1 && boyfriend) {
        boyfriend->playAnim("hey", true);
        boyfriend->specialAnim = true;
        boyfriend->heyTimer = duration;
    }
}

namespace {

// Makes the side's character of that name current (built into its map first when missing); the
// new one takes the old one's alpha and the old one stays, almost invisible.
template <class T>
bool playEventsSwapIn(PlayState& play, std::shared_ptr<T>& current, const PlayState::MapPtr& map, int32_t type,
                      const std::string& name) {
    // addCharacterToList may decline to build the character. The lookup below then finds nothing,
    // and false is returned with the old character untouched.
    if (!map->exists(name)) play.addCharacterToList(name, type);
    auto next = map->get(name).asObject<T>();
    if (!next) return false;
    // Read before the old character is dimmed, or the new one would inherit 0.00001. The callers
    // make sure that current is not null.
    const double alpha = current->alpha;
    current->set_alpha(0.00001);
    current = next;
    current->set_alpha(alpha);
    return true;
}

}  // namespace

// Swaps one side's character and tells the icons, the scripts and the health bar. This event has
// its own numbering: 0 is the player, 1 the opponent and 2 the girlfriend. The words are not
// trimmed, so " gf" is no word and falls to the player.
void PlayState::changeCharacter(const rt::Dynamic& value1, const rt::Dynamic& value2) {
    const std::string word = playEventText(value1);
    const std::string name = playEventText(value2);
    int32_t type;
    if (word == "gf" || word == "girlfriend")
        type = 2;
    else if (word == "dad" || word == "opponent")
        type = 1;
    else
        type = playEventInt(value1).value_or(0);
    // The side's words are matched as written: "Dad" or "GF" is no word and swaps the player.
    const std::string lower = rt::str::trim(rt::str::toLowerCase(word));
    // A number outside the range matches no branch below, so no character changes.
    if (type < 0 || type > 2)
        eventValueProblem(playEventValue(1, value1) + " names no side (gf, girlfriend, dad, opponent, or 0, 1, 2), so no character changes");
    else if (!playEventInt(value1) && type == 0 && !lower.empty() && lower != "bf" && lower != "boyfriend")
        eventValueProblem(playEventValue(1, value1) +
                          " names no side (gf, girlfriend, dad, opponent in lower case, or 0, 1, 2), so the player's character changes");
    bool swapped = false;
    CharacterPtr now;
    MapPtr map;
    if (type == 0 && boyfriend) {
        // The name test comes first, so asking for the character already on stage does no work and
        // leaves swapped false.
        swapped = boyfriend->curCharacter != name && playEventsSwapIn(*this, boyfriend, boyfriendMap, 0, name);
        if (swapped && iconP1) iconP1->changeIcon(boyfriend->healthIcon.toString());
        // Set even when nothing was swapped, so the scripts' copy matches the character that
        // really stands there.
        setOnLuas("boyfriendName", rt::Dynamic(boyfriend->curCharacter));
        now = boyfriend;
        map = boyfriendMap;
    } else if (type == 1 && dad) {
        // Noted before the swap, because dad is replaced in the next line. An opponent who becomes
        // a "gf" character hides gf, and one who stops being one brings her back.
        const bool wasGf = rt::str::startsWith(dad->curCharacter, "gf");
        swapped = dad->curCharacter != name && playEventsSwapIn(*this, dad, dadMap, 1, name);
        if (swapped) {
            if (gf && rt::str::startsWith(dad->curCharacter, "gf"))
                gf->set_visible(false);
            else if (gf && wasGf)
                gf->set_visible(true);
            if (iconP2) iconP2->changeIcon(dad->healthIcon.toString());
        }
        setOnLuas("dadName", rt::Dynamic(dad->curCharacter));
        now = dad;
        map = dadMap;
    } else if (type == 2 && gf) {
        swapped = gf->curCharacter != name && playEventsSwapIn(*this, gf, gfMap, 2, name);
        setOnLuas("gfName", rt::Dynamic(gf->curCharacter));
        now = gf;
        map = gfMap;
    }
    if (now && !playEventBlank(value2)) {
        const std::string standIn = "assets/characters/" + Character::DEFAULT_CHARACTER + ".json";
        // A swap that went through but whose sourceFile is the default character's means the
        // wanted file could not be used. The other case is a name that never reached the map, so
        // the old character stayed.
        if (swapped && now->curCharacter != Character::DEFAULT_CHARACTER && now->sourceFile == standIn)
            eventValueProblem(playEventValue(2, value2) + " has no usable character file, so " + Character::DEFAULT_CHARACTER +
                              " stands in");
        else if (!swapped && now->curCharacter != name && !map->exists(name))
            eventValueProblem(playEventValue(2, value2) + " was not built to swap in (a song builds at most " +
                              std::to_string(kMaxSwapCharacters) + " characters for its swaps), so no character changes");
    }
    reloadHealthBarColors();
}

// Covers three cases: lights coming on from the dark fade in over a second, a change while lit is
// immediate, and the rest switches them off. Off means a number below 1 or the light already on,
// so 3 followed by 3 turns the lights off.
void PlayState::blammedLights(int32_t lightId) {
    if (!blammedLightsBlack) return;
    std::weak_ptr<PlayState> weak = std::static_pointer_cast<PlayState>(shared_from_this());
    const rt::Dynamic black(std::static_pointer_cast<rt::Object>(blammedLightsBlack));
    const auto blackDone = rt::func([weak](const rt::Dynamic&) {
        if (auto self = weak.lock()) self->blammedLightsBlackTween = nullptr;
    });
    const std::array<CharacterPtr, 3> chars{CharacterPtr(boyfriend), gf, dad};
    // Cancels the character's earlier colour tween first, as two of them would both be writing the
    // colour. The callback holds the character weakly because the character owns the tween.
    const auto colorTo = [](const CharacterPtr& who, int32_t from, int32_t to) {
        if (!who) return;
        if (who->colorTween) who->colorTween->cancel();
        std::weak_ptr<Character> w = who;
        who->colorTween = PxTween::color(who, 1, from, to, playEventEase(rt::func([w](const rt::Dynamic&) {
                                             if (auto c = w.lock()) c->colorTween = nullptr;
                                         })));
    };
    if (lightId >= 1 && lightId != curLightEvent) {
        // A number above 5 asks for a random light other than the current one: with 2 lit, the
        // choice is among 1, 3, 4 and 5. With none lit, the excluded 0 lies outside the range and
        // rules nothing out.
        if (lightId > 5) {
            const int32_t exclude[] = {curLightEvent};
            lightId = PxG::random->int_(1, 5, exclude);
        }
        const int32_t color = static_cast<int32_t>(kPlayEventLightColors[static_cast<size_t>(lightId - 1)]);
        curLightEvent = lightId;
        // Tests for exactly 0, so a backdrop still partway through a fade counts as lit and jumps
        // to full in the other branch.
        if (blammedLightsBlack->alpha == 0) {
            if (blammedLightsBlackTween) blammedLightsBlackTween->cancel();
            blammedLightsBlackTween =
                PxTween::tween(black, rt::Dynamic(rt::makeRecord({{"alpha", 1.0}})), 1, playEventEase(blackDone));
            for (const auto& who : chars) colorTo(who, static_cast<int32_t>(0xFFFFFFFFu), color);
        } else {
            if (blammedLightsBlackTween) blammedLightsBlackTween->cancel();
            blammedLightsBlackTween = nullptr;
            blammedLightsBlack->set_alpha(1);
            for (const auto& who : chars)
                if (who && who->colorTween) {
                    // A fade left running would overwrite the colour set just below.
                    who->colorTween->cancel();
                    who->colorTween = nullptr;
                }
            for (const CharacterPtr& who : {dad, CharacterPtr(boyfriend), gf})
                if (who) who->set_color(color);
        }
        if (curStage == "philly" && phillyCityLightsEvent) {
            phillyCityLightsEvent->forEach([](const BGSpritePtr& light) { light->set_visible(false); });
            // The stage's lights are held in the same order as the colours, so light 1 is member
            // 0.
            if (auto lit = phillyCityLightsEvent->memberAt(lightId - 1)) {
                lit->set_visible(true);
                lit->set_alpha(1);
            }
        }
        return;
    }
    if (blammedLightsBlack->alpha != 0) {
        if (blammedLightsBlackTween) blammedLightsBlackTween->cancel();
        blammedLightsBlackTween =
            PxTween::tween(black, rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 1, playEventEase(blackDone));
    }
    if (curStage == "philly") {
        const auto hide = [](const BGSpritePtr& light) { light->set_visible(false); };
        if (phillyCityLights) phillyCityLights->forEach(hide);
        if (phillyCityLightsEvent) {
            phillyCityLightsEvent->forEach(hide);
            // Still needs the old curLightEvent to find the light that was on, which is why it is
            // cleared at the very end. That light alone is shown again and fades out over a
            // second.
            if (auto lit = phillyCityLightsEvent->memberAt(curLightEvent - 1)) {
                lit->set_visible(true);
                lit->set_alpha(1);
                if (phillyCityLightsEventTween) phillyCityLightsEventTween->cancel();
                phillyCityLightsEventTween = PxTween::tween(
                    rt::Dynamic(std::static_pointer_cast<rt::Object>(lit)), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})),
                    1, playEventEase(rt::func([weak](const rt::Dynamic&) {
                        if (auto self = weak.lock()) self->phillyCityLightsEventTween = nullptr;
                    })));
            }
        }
    }
    // Sets the alpha bits so that the fade starts from an opaque colour, and runs back to plain
    // white, the colour the characters have when no light is on.
    for (const auto& who : chars)
        if (who) colorTo(who, static_cast<int32_t>(0xFF000000u) | who->color, static_cast<int32_t>(0xFFFFFFFFu));
    curLight = 0;
    // With no light current, the next event may use the same number again and turn it on.
    curLightEvent = 0;
}
