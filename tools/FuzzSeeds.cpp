// fuzzseeds: writes the seed corpus of every fuzz target, one folder per target, made by the
// engine's own writers and the test fixtures (tests/data).
//
//   fuzzseeds OUT_DIR     (the checked-in corpus is tests/fuzz/corpus)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "runtime/Json.h"
#include "runtime/Serializer.h"
#include "tests/support/OggWriter.h"
#include "tests/support/PngWriter.h"
#include "tests/fuzz/LuaValueProgram.h"

namespace fs = std::filesystem;

namespace {

// Set by main before the first generator runs; put builds each path as this folder, then the
// target's folder, then the seed's name.
fs::path outRoot;
// Empty seeds are counted here instead of ending the run, so one pass reports them all; main turns
// a count above zero into exit code 1.
int failures = 0;

// An empty seed means that a writer or a file read gave nothing, so it is reported and counted and
// no file is made for it. A seed of the same target and name replaces an earlier file, so names
// must differ within a target.
void put(const std::string& target, const std::string& name, const std::string& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "fuzzseeds: %s/%s came out empty\n", target.c_str(), name.c_str());
        ++failures;
        return;
    }
    // The stream below cannot make folders itself. This call makes the target's folder on its
    // first seed and does nothing once it exists.
    fs::create_directories(outRoot / target);
    // Binary mode and an explicit length keep zero bytes and line ends as given, which matters for
    // seeds that begin with a zero byte. The temporary stream is flushed and closed at the end of
    // the statement.
    std::ofstream(outRoot / target / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Byte vectors go through the string overload, so both kinds of seed share one check for
// emptiness.
void put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    put(target, name, std::string(bytes.begin(), bytes.end()));
}

// The path is relative to KELVOR_SOURCE_DIR, not to the working directory. A file that cannot be
// opened gives an empty string, which put counts as a failure when it is passed on as it is.
std::string readSource(const std::string& path) {
    std::ifstream in(fs::path(KELVOR_SOURCE_DIR) / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string readFixture(const std::string& name) { return readSource("tests/data/atlas/" + name); }

// Fills n bytes with a repeatable pattern, so each run gives the same seeds. Byte i is i * mul + i
// / 8, cut to eight bits: with mul 37, byte 1 is 37 and byte 8 is 296 + 1 = 297, stored as 41.
std::vector<uint8_t> bytePattern(std::size_t n, unsigned mul) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = uint8_t(i * mul + (i >> 3));
    return v;
}

// The first loop uses the engine's own encoder with and without alpha; the raw images then add
// grey, palette, 16-bit and interlaced forms.
void pngs() {
    using testsupport::RawPng;
    // The product is cut to 32 bits and XORed with a constant, so neighbouring pixels differ in
    // several channels: pixel 0 is 0x80FF00FF and pixel 1 is 0x81FC05F8.
    auto argb = [](int w, int h) {
        std::vector<uint32_t> px(std::size_t(w) * h);
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i * 0x01030507u) ^ 0x80FF00FFu;
        return px;
    };
    // The first entry has to name std::tuple: the bare braces after it take their type from it.
    for (auto [w, h, alpha] : {std::tuple{1, 1, true}, {7, 5, true}, {16, 16, false}, {64, 3, true}}) {
        const auto px = argb(w, h);
        put("fuzz_png", "engine-" + std::to_string(w) + "x" + std::to_string(h) + (alpha ? "-rgba" : "-rgb") + ".png",
            platform::encodePng(px.data(), w, h, alpha));
    }
    struct Raw { const char* name; RawPng png; };
    // Each pattern's length is the bytes in a row, rounded up, times the height. Nine 1-bit pixels
    // need 2 bytes, so grey1-9x3 takes 2 * 3; thirteen 8-bit RGBA pixels need 52, so the last
    // takes 52 * 11. Change a size or depth and its length must follow.
    std::vector<Raw> raws = {
        {"grey1-9x3", RawPng(9, 3, PNG_COLOR_TYPE_GRAY, 1, false, bytePattern(2 * 3, 37))},
        {"grey2-4x2", RawPng(4, 2, PNG_COLOR_TYPE_GRAY, 2, false, bytePattern(2, 53))},
        {"grey4-5x5-adam7", RawPng(5, 5, PNG_COLOR_TYPE_GRAY, 4, true, bytePattern(3 * 5, 29))},
        {"grey16-3x2", RawPng(3, 2, PNG_COLOR_TYPE_GRAY, 16, false, bytePattern(6 * 2, 71))},
        {"greyalpha8-4x4", RawPng(4, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, bytePattern(8 * 4, 17))},
        {"greyalpha16-2x2", RawPng(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, bytePattern(8 * 2, 13))},
        {"rgb16-3x3-adam7", RawPng(3, 3, PNG_COLOR_TYPE_RGB, 16, true, bytePattern(18 * 3, 11))},
        {"rgba16-2x3", RawPng(2, 3, PNG_COLOR_TYPE_RGBA, 16, false, bytePattern(16 * 3, 5))},
        {"rgba8-13x11-adam7", RawPng(13, 11, PNG_COLOR_TYPE_RGBA, 8, true, bytePattern(52 * 11, 3))},
    };
    {
        RawPng g(6, 2, PNG_COLOR_TYPE_GRAY, 8, false, bytePattern(12, 40));
        g.grayTrns = true;
        // With a multiplier of 40 the pattern's second byte is 40, so exactly one pixel of the
        // twelve matches the transparent grey.
        g.grayTrnsValue = 40;
        raws.push_back({"grey8-trns-6x2", g});
        RawPng p(8, 4, PNG_COLOR_TYPE_PALETTE, 8, false, bytePattern(32, 1));
        for (int i = 0; i < 8; ++i) p.palette.push_back({uint8_t(i * 30), uint8_t(255 - i * 30), uint8_t(i * 7)});
        // The rows hold palette indices, and the palette has eight colours, so each byte is
        // brought into 0 to 7.
        for (auto& b : p.rows) b %= 8;
        // Three alpha values for eight colours: PNG treats palette entries past the end of this
        // list as opaque.
        p.trnsAlpha = {0, 0x40, 0x80};
        raws.push_back({"palette8-trns-8x4", p});
        // Two 4-bit indices per byte, high half first. Seven pixels take 28 bits, so a row is 4
        // bytes and its last half byte is padding: the first row reads 0, 1, 2, 3, 1, 0, 3. No
        // index exceeds 3, the last of the four colours.
        RawPng q(7, 2, PNG_COLOR_TYPE_PALETTE, 4, false, {0x01, 0x23, 0x10, 0x32, 0x10, 0x23, 0x01, 0x00});
        q.palette = {{1, 2, 3}, {4, 5, 6}, {200, 100, 50}, {9, 9, 9}};
        raws.push_back({"palette4-7x2", q});
    }
    for (const Raw& r : raws) put("fuzz_png", std::string(r.name) + ".png", testsupport::writeRawPng(r.png));
}

void oggs() {
    struct Ogg { const char* name; double seconds; int channels, rate; float quality; const char* title; };
    // Short and long clips in mono and stereo, at differing rates and qualities; one of each
    // channel count has a title.
    const Ogg oggs[] = {
        {"mono-short", 0.05, 1, 22050, 0.0f, ""},
        {"stereo-short", 0.05, 2, 44100, 0.0f, "Tick"},
        {"mono-long", 2.5, 1, 22050, -0.1f, "Hum"},
        {"stereo-long", 0.6, 2, 11025, -0.1f, ""},
    };
    for (const Ogg& o : oggs) {
        testsupport::OggOptions options;
        options.channels = o.channels;
        options.rate = o.rate;
        options.quality = o.quality;
        options.title = o.title;
        // The artist goes with the title, so two of the four files carry one and two do not.
        if (*o.title) options.artist = "Kelvor";
        const auto samples = testsupport::sineWave(440.0, o.seconds, o.rate, o.channels, 0.5f, 0.25f);
        put("fuzz_ogg", std::string(o.name) + ".ogg", testsupport::encodeOgg(samples, options));
    }
}

void atlases() {
    // The first byte picks the reader: Sparrow, packer text, libGDX, TexturePacker XML and JSON.
    struct Atlas { char format; const char* file; };
    // The numbers are the reader's choice in the order given above. Formats with two files show
    // that reader two variants, one of them a truncated Sparrow file.
    const Atlas atlases[] = {
        {0, "sparrow.xml"},          {0, "sparrow-truncated.xml"}, {1, "packer.txt"},
        {2, "libgdx4.atlas"},        {2, "libgdx5.atlas"},         {3, "texturepacker.xml"},
        {4, "texturepacker-hash.json"}, {4, "texturepacker-array.json"},
    };
    // The prefix is a byte with the value 0 to 4, not a digit character. The seed keeps the
    // fixture's name although its content is one byte longer.
    for (const Atlas& a : atlases) put("fuzz_atlas", a.file, std::string(1, a.format) + readFixture(a.file));
}

void texts() {
    // The numbers mix whole and fractional values, one note has a fourth item that is text, and
    // the event's tempo is a number written as a string.
    const rt::Dynamic chart = rt::Dynamic(rt::makeRecord({
        {"song", rt::makeRecord({{"song", "Seed"}, {"bpm", 150.5}, {"needsVoices", true}, {"speed", 2.25},
                                 {"notes", rt::makeArray({rt::makeRecord({{"sectionNotes",
                                                                           rt::makeArray({rt::makeArray({0, 1, 0}),
                                                                                          rt::makeArray({250.5, 2, 100, "Hurt Note"})})},
                                                                          {"mustHitSection", false},
                                                                          {"lengthInSteps", 16}})})},
                                 {"events", rt::makeArray({rt::makeArray({1200, "Change BPM", "170"})})}})},
    }));
    // The same chart is written compact and then indented with tabs, so the parser also meets
    // white space between tokens.
    put("fuzz_json", "chart.json", rt::json::stringify(chart));
    put("fuzz_json", "chart-pretty.json", rt::json::stringify(chart, "\t"));
    // A raw string, so the escapes reach the parser unresolved, among them a surrogate pair.
    // -2147483648 is the lowest 32-bit integer, and 3000000000 lies above the highest, 2147483647.
    put("fuzz_json", "values.json",
        std::string(R"([null,true,false,0,-0.0,1e-7,-2147483648,3000000000,"caf\u00e9 \"q\"\n","\ud83d\ude00",{},[],{"a":{"b":[1,2.5]}}])"));

    // These are the fixtures as they stand, without the reader byte that atlases() puts in front.
    put("fuzz_xml", "sparrow.xml", readFixture("sparrow.xml"));
    put("fuzz_xml", "texturepacker.xml", readFixture("texturepacker.xml"));
    // Covers what the fixtures may lack: a comment, CDATA, a processing instruction, both quote
    // styles, and named, decimal and hexadecimal character references.
    put("fuzz_xml", "mixed.xml",
        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- seed -->\n<data><group name=\"g&amp;h\">"
                    "<chrome id=\"box\" width=\"100\"><![CDATA[raw <text>]]></chrome><text x='1'>hi &lt;there&gt; &#233;&#x41;</text>"
                    "<?pi target?></group><mode name=\"m\" is_default=\"true\"/></data>\n"));

    // Awkward values for the serializer: text with a space, a percent sign and UTF-8 bytes, a null
    // inside an array, a number one above the 32-bit maximum, and NaN with both infinities.
    const rt::Dynamic save = rt::Dynamic(rt::makeRecord({
        {"volume", 0.5}, {"mute", false}, {"fps", 60}, {"name", "a b%c\xc3\xa9"},
        {"keys", rt::makeArray({37, 40, "a b", rt::Dynamic(), -1.5e-5, 2147483648.0})},
        {"scores", rt::makeRecord({{"week1", 12000}, {"week2", 0}})},
        {"nan", std::nan("")}, {"inf", HUGE_VAL}, {"ninf", -HUGE_VAL},
    }));
    put("fuzz_unserialize", "settings.sol", rt::Serializer::run(save));
    // The same bytes as settings.sol above, here given to the slot reader, which meets fields such
    // as "nan" and "keys" that the slot in gameFiles() does not have.
    put("fuzz_save_slot", "odd-values.sol", rt::Serializer::run(save));
    put("fuzz_unserialize", "empty.sol", rt::Serializer::run(rt::Dynamic(rt::makeRecord())));
    // "again" occurs twice as a value and once as a field name, which exercises any handling of
    // repeated strings.
    put("fuzz_unserialize", "shared.sol",
        rt::Serializer::run(rt::Dynamic(rt::makeArray({"again", "again", rt::makeRecord({{"again", 1}}), 0.1, 1e300}))));

    put("fuzz_layout", "text.xml",
        std::string("<layout><font name=\"plain\" size=\"12\" style=\"bold\" color=\"0xFF112233\" align=\"center\">"
                    "<border style=\"outline\" color=\"#ff0000\" size=\"2\" quality=\"1\"/></font>"
                    "<text id=\"title\" x=\"10%\" y=\"(16 x 32)\" width=\"200\" font=\"plain\" visible=\"true\"/></layout>\n"));
    // Colours appear in both the 0x and the # notation, and the frame list mixes single numbers
    // with a range.
    put("fuzz_layout", "chrome.xml",
        std::string("<data><chrome id=\"box\" src=\"ui/box\" slice9=\"6,6,11,11\" frames=\"1,3-5,9\" blend=\"add\" "
                    "colors=\"0xff00ff00,#123456\" alpha=\"0.5\"><group name=\"Ok-Button\" x=\"-4\" y=\"2.5\"/></chrome></data>\n"));

    // The game's own week files.
    for (const char* week : {"tutorial.json", "week1.json"})
        put("fuzz_week_file", week, readSource(std::string("assets/weeks/") + week));

    // Dialogue files: lines with and without their optional keys, a null among them.
    put("fuzz_dialogue_file", "lines.json",
        std::string("{\"dialogue\": [{\"portrait\": \"bf\", \"expression\": \"talk\", \"text\": \"Hey there\", "
                    "\"boxState\": \"normal\", \"speed\": 0.05}, {\"portrait\": \"gf\", \"text\": \"\", "
                    "\"boxState\": \"angry\"}, null, {\"portrait\": \"bf\", \"speed\": -1}]}\n"));
    put("fuzz_dialogue_file", "one.json", std::string("{\"dialogue\": [{\"portrait\": \"dad\", \"text\": \"Go\"}]}\n"));

    // Tile maps: the first byte's low bit picks CSV text (0) or bytes as pixels (1); the next two
    // bits pick the auto-tiling mode.
    for (int mode = 0; mode < 4; ++mode)
        put("fuzz_tilemap", "csv-mode" + std::to_string(mode) + ".txt",
            std::string(1, char(mode << 1)) + "0,1,1,0\n1,1,1,1\n0,1,0,2\r\n1,0,1,1\n");
    // The zero byte is built separately because a literal starting with one would be taken as an
    // empty C string. It selects CSV text and mode 0.
    put("fuzz_tilemap", "csv-wide.txt", std::string(1, '\0') + "3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,12\n" + "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
    // The shift binds before the OR, so this is 1 | 4 = 5: the low bit selects pixels and the next
    // two bits select mode 2.
    std::string image(1, char(1 | 2 << 1));
    image += char(7);  // 8 wide, with the two-colour table
    // The test for 3 comes first, so byte 5 is 200 but byte 15 is 0; bytes divisible by neither
    // are 120.
    for (int i = 0; i < 48; ++i) image += char(i % 3 == 0 ? 0 : i % 5 == 0 ? 200 : 120);
    put("fuzz_tilemap", "image.bin", image);
}

// The game's small files: stages, portraits, plain-text dialogue, the menus' files, a save slot.
void gameFiles() {
    put("fuzz_stage_file", "stage.json", readSource("assets/stages/stage.json"));
    // The three character fields hold a one-item list, a string and a three-item list, so the
    // reader meets differing shapes for like fields.
    put("fuzz_stage_file", "loose.json",
        std::string(R"({"directory":"week1","defaultZoom":1.05,"boyfriend":[10],"girlfriend":"left","opponent":[1.5,2,3]})"));

    put("fuzz_dialogue_file", "portrait-bf.json", readSource("assets/images/dialogue/bf.json"));
    put("fuzz_dialogue_file", "portrait-gf.json", readSource("assets/images/dialogue/gf.json"));
    // The last line has extra spaces after its second colon and at its end, to exercise trimming.
    put("fuzz_dialogue_file", "plain-lines.txt", std::string(":dad:Beep boop, little one.\n:bf:Beep!\n:dad:   Sing it back, then.  \n"));

    put("fuzz_menu_files", "introText.txt", readSource("assets/data/introText.txt"));
    put("fuzz_menu_files", "gfDanceTitle.json", readSource("assets/images/gfDanceTitle.json"));
    put("fuzz_menu_files", "weekList.txt", readSource("assets/weeks/weekList.txt"));
    // As the art generator writes the story menu's characters.
    put("fuzz_menu_files", "menucharacter-bf.json",
        rt::json::stringify(rt::Dynamic(rt::makeRecord({{"image", "Menu_bf"}, {"scale", 1}, {"position", rt::makeArray({0, 0})},
                                                        {"idle_anim", "M bf idle"}, {"confirm_anim", "M bf confirm"}})),
                            "\t") + "\n");
    put("fuzz_menu_files", "modsList.txt", std::string("mymod|1\nother|0\n"));
    put("fuzz_menu_files", "characterList.txt", std::string("bf\ngf\n"));

    // Builds a string map instead of a record, for the slot's fields that are keyed by names such
    // as songs, weeks or controls.
    const auto table = [](std::initializer_list<std::pair<const char*, rt::Dynamic>> entries) {
        auto map = std::make_shared<rt::StringMap>();
        for (const auto& [key, value] : entries) map->set(key, value);
        return rt::Dynamic(map);
    };
    // Puts a hue in a three-number list with zeros after it: lane(-20) gives [-20, 0, 0].
    const auto lane = [](int hue) { return rt::makeArray({hue, 0, 0}); };
    // The game's slot as the title screen and the menus write it, with the key-binding slot's field.
    const rt::Dynamic slot = rt::Dynamic(rt::makeRecord({
        {"downScroll", false}, {"middleScroll", false}, {"showFPS", true}, {"flashing", true}, {"framerate", 120},
        {"noteOffset", 25}, {"arrowHSV", rt::makeArray({lane(10), lane(0), lane(-20), lane(0)})},
        {"comboOffset", rt::makeArray({0, 0, 0, 0})}, {"healthBarAlpha", 0.75}, {"timeBarType", "Song Name"},
        {"ratingOffset", 0}, {"sickWindow", 45}, {"goodWindow", 90}, {"badWindow", 135}, {"safeFrames", 10},
        {"gameplaySettings", table({{"scrollspeed", 1.5}, {"botplay", false}})},
        {"songScores", table({{"tutorial", 12500}, {"copper-line-hard", 80200}})},
        {"songRating", table({{"tutorial", 0.9625}, {"copper-line-hard", 0.81}})},
        {"weekScores", table({{"week1", 40000}})},
        {"achievementsMap", table({{"mardock_night_play", true}})}, {"henchmenDeath", 3},
        {"customControls", table({{"note_left", rt::makeArray({65, 37})}, {"note_down", rt::makeArray({83, 40})},
                                  {"reset", rt::makeArray({82, -1})}})},
    }));
    put("fuzz_save_slot", "settings.sol", rt::Serializer::run(slot));
}

}  // namespace

// The seeds come from the header as pairs of name and bytes, so new ones are added there and need
// no change here.
void luaValues() {
    for (const auto& [name, bytes] : fuzz::luaValueSeeds()) put("fuzz_lua_values", name, bytes);
}

// Exit codes are 0 when all seeds had content, 1 when any came out empty and 2 for wrong
// arguments. Files already in OUT_DIR are not removed, so a renamed seed leaves its old file
// behind.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseeds OUT_DIR\n");
        return 2;
    }
    // This must come before the generators, which write below it; they do not depend on each
    // other's order.
    outRoot = argv[1];
    pngs();
    oggs();
    atlases();
    texts();
    gameFiles();
    luaValues();
    return failures == 0 ? 0 : 1;
}
