// The chart turned into the song's notes, sustain pieces and pending events, and the scroll speed.

#include "source/play/PlayState.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/system/FileSystem.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/NoteLanes.h"
#include "source/content/FieldTrace.h"
#include "source/content/Paths.h"
#include "source/content/Song.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {
// Orders outside numbers totally: a NaN sorts after every number.
bool playStateChartBefore(double a, double b) {
    // std::stable_sort needs a strict weak ordering. A plain < would make NaN tie with both 3 and
    // 5 although those differ, and the sorted order would then be unreliable.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

int32_t playStateChartCompare(double a, double b) {
    if (playStateChartBefore(a, b)) return -1;
    if (playStateChartBefore(b, a)) return 1;
    return 0;
}

}  // namespace

std::string PlayState::songPathName() { return Paths::formatToSongPath(SONG.field("song").toString()); }

// Reads the chart's scroll speed. A value that is not a number is judged as 0, and a speed
// Song::isPlayableSpeed refuses is logged with the chart's name and replaced by 1, so generateSong
// has a usable number to multiply.
double PlayState::chartSpeed(const rt::Dynamic& song) {
    const rt::Dynamic v = song.field("speed");
    const double speed = v.isNumber() ? v.asFloat() : 0;
    if (Song::isPlayableSpeed(speed)) return speed;
    FieldTrace::badValue(Song::chartName(song), "speed", "is " + rt::traceValue(v) + ", which is not " + Song::speedRange(),
                         "speed 1 is used");
    return 1;
}

double PlayState::chartTempo(const rt::Dynamic& song) {
    const rt::Dynamic v = song.field("bpm");
    const double bpm = v.isNumber() ? v.asFloat() : 0;
    if (Conductor::isUsableTempo(bpm)) return bpm;
    FieldTrace::badValue(Song::chartName(song), "bpm", "is " + rt::traceValue(v) + ", which is not " + Conductor::tempoRange(),
                         "100 BPM is used");
    return 100;
}

namespace {
// The sections with their note lists copied and cut at the bound (the entries themselves are
// shared: nothing here changes them).
rt::Dynamic playableCopy(const rt::Dynamic& sections) {
    rt::Array copied = rt::makeArray();
    for (const rt::Dynamic& section : *sections.asArray()) {
        if (!section.isRecord()) {
            // An entry that is no record is still copied over, so the later sections keep their
            // index, on which beatHit's 16-step lookup depends.
            copied->push_back(section);
            continue;
        }
        // Copying the record alone would leave both copies sharing one note list, so the list is
        // copied as well; cutting it then leaves SONG's own list whole.
        rt::Record copy = std::make_shared<rt::RecordData>(*section.asRecord());
        const rt::Dynamic list = copy->get("sectionNotes");
        if (list.isArray()) copy->set("sectionNotes", rt::Dynamic(std::make_shared<rt::ArrayData>(*list.asArray())));
        copied->push_back(rt::Dynamic(std::move(copy)));
    }
    // Song::keepPlayableNotes takes a whole chart, so the copied sections are wrapped in one that
    // has nothing but notes, and the cut list is read back out of it.
    const rt::Dynamic chart(rt::makeRecord({{"notes", rt::Dynamic(copied)}}));
    Song::keepPlayableNotes(chart, Conductor::stepCrochet);
    return chart.field("notes");
}
}  // namespace

void PlayState::generateSong(const std::string&) {
    const rt::Dynamic setting = ClientPrefs::getGameplaySetting("scrollspeed", rt::Dynamic(1.0));
    // A setting that is missing, not a number, zero, negative or infinite counts as 1. A chart
    // speed of 2 with a setting of 1.5 gives 3.
    const double multiplier = setting.isNumber() && setting.asFloat() > 0 && std::isfinite(setting.asFloat())
                                  ? setting.asFloat()
                                  : 1.0;
    // The speed has to be known before the notes are built, as addNotesOfSection passes it on.
    // generatedMusic is raised at the end of this method, so on a first run nothing is rescaled
    // here.
    set_songSpeed(chartSpeed(SONG) * multiplier);
    Conductor::changeBPM(chartTempo(SONG));
    curSong = SONG.field("song").toString();
    // Scripts started before this may have emptied the maps by name.
    if (!noteTypeMap) noteTypeMap = std::make_shared<rt::StringMap>();
    if (!eventPushedMap) eventPushedMap = std::make_shared<rt::StringMap>();

    vocals = std::make_shared<PxSound>();
    if (SONG.field("needsVoices").isTruthy()) vocals->loadEmbedded(Paths::voices(curSong));
    auto inst = std::make_shared<PxSound>();
    inst->loadEmbedded(Paths::inst(curSong));
    // The track is loaded here for its length, which addNotesOfSection needs below. A track
    // without a length leaves songEndMs as it was.
    if (inst->get_length() > 0) songEndMs = inst->get_length();
    if (PxG::sound && PxG::sound->list) {
        PxG::sound->list->add(vocals);
        PxG::sound->list->add(inst);
    }

    notes = std::make_shared<PxTypedGroup<Note>>();
    add(notes);

    const std::string songPath = Paths::formatToSongPath(curSong);
    const std::string eventsKey = "data/" + songPath + "/events.json";
    // The song's name is chart data, so the key is checked before it is used to look for a file.
    if (Paths::isSafeKey(eventsKey) && (platform::FileSystem::exists(Paths::modFolders(eventsKey)) ||
                                        platform::FileSystem::exists(Paths::getPath(eventsKey, "TEXT")))) {
        // A broken events file costs the song those events and a line in the log; the notes still
        // load.
        try {
            const rt::Dynamic file = Song::loadFromJson("events", songPath);
            // Events from the file go in before the chart's own. The stable sort below keeps that
            // order where times are equal, and the file's events are first to count against
            // Song::kMaxEvents.
            mergeEvents(file.field("events"), Song::chartName(file));
        } catch (const std::exception& e) {
            RT_TRACE(std::string("The song's events file is not used: ") + e.what());
        }
    }

    rt::Dynamic sections = SONG.field("notes");
    // Charts from files were cut when read; one handed over otherwise (the chart editor's, grown
    // past the bound) is cut here, in a copy: the editor keeps every note it holds.
    const int64_t made = Song::countNotesAndPieces(SONG, Conductor::stepCrochet);
    if (made > Song::kMaxNotesAndPieces) {
        RT_TRACE(Song::chartName(SONG) + ": its notes would make " + std::to_string(made) + " notes and hold pieces, more than " +
                 std::to_string(Song::kMaxNotesAndPieces) + "; its notes past that are left out");
        sections = playableCopy(sections);
    }
    if (sections.isArray() && sections.asArray())
        for (const rt::Dynamic& section : *sections.asArray()) addNotesOfSection(section);
    mergeEvents(SONG.field("events"), Song::chartName(SONG));

    // The sort is stable, so notes struck at the same time keep the order in which their sections
    // added them.
    std::stable_sort(unspawnNotes.begin(), unspawnNotes.end(),
                     [this](const Ptr<Note>& a, const Ptr<Note>& b) { return sortByShit(a, b) < 0; });
    if (eventNotes.size() > 1)
        std::stable_sort(eventNotes.begin(), eventNotes.end(),
                         [this](const EventNote& a, const EventNote& b) { return sortByTime(a, b) < 0; });

    checkEventNote();
    // Raised once the lists are filled and sorted: beatHit's note sort and camera, and the
    // rescaling in set_songSpeed, all wait for this flag.
    generatedMusic = true;
    followchars = true;
}

void PlayState::addNotesOfSection(const rt::Dynamic& section) {
    NoteLanes::addSection(section, unspawnNotes, songSpeed, noteTypeMap.get(), -std::numeric_limits<double>::infinity(),
                          songEndMs);
}

namespace {
// An event's name or value longer than this is no event of any real chart (an animation name, a
// character, a few numbers): the event is left out.
constexpr std::size_t kMaxEventText = 8192;
// Unusable events of one file named one by one in the log, each cut to a line's worth; the rest
// are counted, so a file of many cannot fill the log.
constexpr int64_t kNamedUnusableEvents = 10;
}  // namespace

// Flattens the chart's nested events into eventNotes. An entry is a time and a list of name and
// two values, so [5000, [["A", "1", ""], ["B", "", ""]]] gives two events at 5000 ms. generateSong
// calls this for the events file and for the chart, and sorts afterwards.
void PlayState::mergeEvents(const rt::Dynamic& events, const std::string& from) {
    if (!events.isArray() || !events.asArray()) return;
    int64_t leftOut = 0, unusable = 0;
    // One string shared by the events made here, so they do not each carry a copy of the name.
    const auto file = std::make_shared<const std::string>(from);
    const rt::Array list = events.asArray();  // held: the range must outlive the loop
    for (std::size_t at = 0; at < list->size(); ++at) {
        const rt::Dynamic event = (*list)[at];
        const std::string field = FieldTrace::entryField("events", at);
        const rt::Dynamic timeValue = event.at(0);
        const rt::Dynamic triples = event.at(1);
        // NAN stands for a time that is no number, so the one isfinite test below catches a
        // missing, textual or infinite time.
        const double time = timeValue.isNumber() ? timeValue.asFloat() : NAN;
        if (!std::isfinite(time) || !triples.isArray() || !triples.asArray()) {
            if (++unusable <= kNamedUnusableEvents)
                FieldTrace::badValue(from, field, rt::traceValue(event) + " has no usable time or list", "it is left out");
            continue;
        }
        const rt::Array entries = triples.asArray();
        for (std::size_t k = 0; k < entries->size(); ++k) {
            const rt::Dynamic& triple = (*entries)[k];
            const auto text = [&triple](std::size_t i) {
                const rt::Dynamic v = triple.at(i);
                // A missing value becomes empty text, where toString would be asked to put null
                // into words.
                return v.isNull() ? std::string() : v.toString();
            };
            // The list is shared by both calls, so the bound covers the whole song. The loop goes
            // on counting instead of stopping, so that the log can give the full number left out.
            if (eventNotes.size() >= static_cast<std::size_t>(Song::kMaxEvents)) {
                ++leftOut;
                continue;
            }
            // The chart's time goes in twice: strumTime is replaced below, and the other copy
            // keeps the time as the chart wrote it.
            EventNote note{time, text(0), text(1), text(2), file, static_cast<int32_t>(at), static_cast<int32_t>(k), time};
            // Checked before eventPushed, so an overlong name reaches neither the scripts nor
            // addCharacterToList.
            const std::size_t longest = std::max({note.event.size(), note.value1.size(), note.value2.size()});
            if (longest > kMaxEventText) {
                FieldTrace::badValue(from, field + "[1][" + std::to_string(k) + "]",
                                     "at " + rt::floatToText(time) + " ms (" + rt::traceQuote(note.event) +
                                         ") has a name or value of " + std::to_string(longest) + " bytes, longer than " +
                                         std::to_string(kMaxEventText),
                                     "it is left out");
                continue;
            }
            // The firing time is the chart's time plus the player's offset, less the early start.
            // "Kill Henchmen" at 5000 ms with an offset of 20 and no script answer fires at 4740.
            note.strumTime = time + ClientPrefs::noteOffset - eventNoteEarlyTrigger(note);
            eventNotes.push_back(note);
            eventPushed(note);
        }
    }
    // With 13 unusable events, ten have been named in the log above and this line reports the
    // other 3.
    if (unusable > kNamedUnusableEvents)
        RT_TRACE(from + ": " + std::to_string(unusable - kNamedUnusableEvents) +
                 " more \"events\" have no usable time or list; they are left out");
    if (leftOut > 0)
        RT_TRACE(from + ": the song " + rt::traceQuote(curSong) + " has more than " + std::to_string(Song::kMaxEvents) +
                 " events; " + std::to_string(leftOut) + " of this file's \"events\" are left out");
}

double PlayState::eventNoteEarlyTrigger(const EventNote& event) {
    // A script's non-number (or infinity) would make the firing time useless; it counts as no answer.
    const std::optional<double> early = luaAnswerAmount(callOnLuas("eventEarlyTrigger", {rt::Dynamic(event.event)}));
    // Any finite answer wins, 0 included: a script that returns 0 for "Kill Henchmen" takes away
    // its 280 ms head start.
    if (early && std::isfinite(*early)) return *early;
    return event.event == "Kill Henchmen" ? 280 : 0;
}

void PlayState::eventPushed(const EventNote& event) {
    // The new character is built now, while the song loads, so the swap itself does not have to
    // wait for it.
    if (event.event == "Change Character") {
        const std::string who = rt::str::toLowerCase(event.value1);
        int32_t kind = 0;
        // The digits in the chart are not the types of addCharacterToList: "1" means the
        // girlfriend, type 2, and "0" the opponent, type 1. Other text is read as a type number,
        // so "2" also gives the girlfriend, and text with no number, such as "bf", gives 0, the
        // player.
        if (who == "1" || who == "gf" || who == "girlfriend") kind = 2;
        else if (who == "0" || who == "dad" || who == "opponent") kind = 1;
        else kind = rt::parseInt(event.value1).value_or(0);
        addCharacterToList(event.value2, kind);
    }
    if (!eventPushedMap->exists(event.event)) eventPushedMap->set(event.event, rt::Dynamic(true));
}

int32_t PlayState::sortByShit(const Ptr<Note>& obj1, const Ptr<Note>& obj2) {
    // An empty pointer is given NAN as its time and so sorts behind the notes that have one.
    return playStateChartCompare(obj1 ? obj1->strumTime : NAN, obj2 ? obj2->strumTime : NAN);
}

int32_t PlayState::sortByTime(const EventNote& obj1, const EventNote& obj2) {
    return playStateChartCompare(obj1.strumTime, obj2.strumTime);
}

double PlayState::set_songSpeed(double value) {
    if (generatedMusic) {
        // Uses the old speed, so songSpeed must not be assigned before the rescaling. Going from 2
        // to 3 gives 1.5, and the hold pieces grow by half to span the longer distance between
        // notes.
        const double ratio = value / songSpeed;
        // From or to a speed of 0 there is no ratio to scale by; the pieces keep their length.
        if (std::isfinite(ratio) && ratio > 0) {
            const auto rescale = [ratio](const Ptr<Note>& note) {
                if (!note || !note->isSustainNote || !note->animation) return;
                const auto& anim = note->animation->get_curAnim();
                // The end cap of a hold keeps its size; only the pieces that fill the length are
                // stretched.
                if (anim && anim->name && rt::str::endsWith(*anim->name, "end")) return;
                note->scale->y *= ratio;
                note->updateHitbox();
            };
            // Covers the notes on screen and those still waiting. A note must be in one list only,
            // or it would be scaled twice.
            if (notes) notes->forEach(rescale);
            for (const Ptr<Note>& note : unspawnNotes) rescale(note);
        }
    }
    songSpeed = value;
    return value;
}
