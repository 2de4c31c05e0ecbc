#pragma once
// A mod song made to hold the game: a chart of a hundred thousand events and more, scroll speed
// events of values no song plays at, an instrumental with no samples and a vocal track that
// claims a length of centuries. Written into a scratch working directory's mods folder, where
// free play finds it.
#include "tests/support/OggWriter.h"

#include "runtime/Num.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace hostile {

inline const std::string kSong = "hostile-song";
constexpr double kBpm = 150;
constexpr double kCrochet = 60000 / kBpm;

// One event entry of a chart: its time and one [name, value 1, value 2] triple.
inline std::string eventEntry(double time, const std::string& name, const std::string& v1, const std::string& v2) {
    return "[" + rt::floatToText(time) + ",[[\"" + name + "\",\"" + v1 + "\",\"" + v2 + "\"]]]";
}

// The chart: a player note on each beat for `beats` beats (and the `extraNotes` entries), then the
// given event entries, at the scroll speed `speed` (as the file writes it).
inline std::string chart(int beats, const std::vector<std::string>& events, const std::string& speed = "1",
                         const std::string& extraNotes = "") {
    std::string notes;
    for (int i = 0; i < beats; ++i)
        notes += (i ? "," : "") + std::string("[") + rt::floatToText(kCrochet * (i + 1)) + "," + std::to_string(i % 4) + ",0]";
    if (!extraNotes.empty()) notes += "," + extraNotes;
    std::string list;
    list.reserve(events.size() * 48);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i) list += ',';
        list += events[i];
    }
    return R"({"song":{"song":"Hostile Song","bpm":)" + rt::floatToText(kBpm) +
           R"(,"speed":)" + speed + R"(,"needsVoices":true,"player1":"bf","player2":"dad","gfVersion":"gf",)"
           R"("notes":[{"mustHitSection":true,"sectionNotes":[)" +
           notes + R"(]}],"events":[)" + list + "]}}";
}

// The 102,601 events of the stalling chart, all in its first 40 s: 2,400 built-in events with
// absurd values, 200 character swaps to names of no file, one animation of a 1 MB name and
// 100,000 events of names nothing knows.
inline std::vector<std::string> floodEvents() {
    static const char* const builtIns[] = {"Add Camera Zoom",  "Alt Idle Animation", "BG Freaks Expression",
                                           "Blammed Lights",   "Camera Follow Pos",  "Hey!",
                                           "Kill Henchmen",    "Play Animation",     "Screen Shake",
                                           "Set GF Speed",     "Trigger BG Ghouls"};
    static const char* const absurd[] = {"1e308", "-1e308", "nan", "-1", "0", "99999999999999999999999", "1e-320",
                                         "-0", "inf", "0x7fffffff", "1e308,1e308", "-1e308,-1"};
    std::vector<std::string> events;
    events.reserve(102601);
    for (int i = 0; i < 2400; ++i) {
        const double t = 40000.0 * i / 2400;
        events.push_back(eventEntry(t, builtIns[i % 11], absurd[i % 12], absurd[(i / 11) % 12]));
    }
    for (int i = 0; i < 200; ++i)
        events.push_back(eventEntry(200.0 * i, "Change Character", std::to_string(i % 3), "nobody" + std::to_string(i)));
    events.push_back(eventEntry(1000, "Play Animation", std::string(1 << 20, 'a'), "bf"));
    for (int i = 0; i < 100000; ++i)
        events.push_back(eventEntry(40000.0 * i / 100000, "Unknown " + std::to_string(i % 5000), "x", "y"));
    return events;
}

// An Ogg stream with its three headers and an end-of-stream page that carries no audio.
inline std::vector<uint8_t> silentOgg() { return testsupport::encodeOgg({}, testsupport::OggOptions{}); }

// The stream of a short tone whose last page claims granule position 2^63 - 1.
inline std::vector<uint8_t> endlessOgg() {
    std::vector<uint8_t> ogg = testsupport::encodeOgg(testsupport::sineWave(440, 0.5, 44100, 1), testsupport::OggOptions{});
    testsupport::setLastGranule(ogg, INT64_MAX);
    return ogg;
}

}  // namespace hostile
