// The checked-in seed corpus of the fuzz targets: every target has seeds, and each seed is
// valid input its reader accepts (a seed that is refused at once teaches the fuzzer nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/Png.h"
#include "platform/media/VorbisDecoder.h"
#include "runtime/Json.h"
#include "runtime/Serializer.h"
#include "runtime/Xml.h"
#include "tests/fuzz/AtlasFuzzTargets.h"
#include "tests/fuzz/ConsoleFuzzTargets.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/LayoutFuzzTargets.h"
#include "tests/fuzz/LuaHostScript.h"
#include "tests/fuzz/LuaValueProgram.h"
#include "tests/fuzz/ManifestFuzzTargets.h"
#include "tests/fuzz/TilemapFuzzTargets.h"

namespace fs = std::filesystem;

namespace {

std::string readSeed(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const uint8_t* seedBytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

TEST(FuzzSeeds, EveryTargetHasSeedsItsReaderAccepts) {
    using Check = std::function<void(const std::string&)>;
    const std::map<std::string, Check> targets = {
        {"fuzz_png", [](const std::string& s) {
             const auto img = platform::decodePng(seedBytes(s), s.size(), 2048);
             EXPECT_GT(img.width, 0);
         }},
        {"fuzz_ogg", [](const std::string& s) {
             std::string error;
             auto decoder = platform::VorbisDecoder::openMemory(
                 std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end()), error);
             ASSERT_TRUE(decoder) << error;
             int16_t pcm[512 * 2];
             EXPECT_GT(decoder->read(pcm, 512), 0);
         }},
        {"fuzz_json", [](const std::string& s) {
             rt::json::parse(s);
             fuzz::json(seedBytes(s), s.size());
         }},
        {"fuzz_xml", [](const std::string& s) {
             rt::Xml::parse(s);
             fuzz::xml(seedBytes(s), s.size());
         }},
        {"fuzz_unserialize", [](const std::string& s) {
             rt::Unserializer::run(s);
             fuzz::unserialize(seedBytes(s), s.size());
         }},
        {"fuzz_atlas", [](const std::string& s) { fuzz::atlas(seedBytes(s), s.size()); }},
        {"fuzz_tilemap", [](const std::string& s) { fuzz::tilemap(seedBytes(s), s.size()); }},
        // The game's readers are above this layer: their seeds are checked to be JSON here (a chart
        // up to its last brace, as the chart reader cuts it).
        {"fuzz_week_file", [](const std::string& s) { rt::json::parse(s); }},
        // The editors' files are read as JSON; a pasted colour is plain text.
        {"fuzz_editor_file", [](const std::string& s) {
             if (s.find('{') != std::string::npos) rt::json::parse(s);
         }},
        {"fuzz_character_file", [](const std::string& s) { rt::json::parse(s); }},
        // Dialogue and portrait files are JSON; the pixel songs' dialogue is lines of ":who:text".
        {"fuzz_dialogue_file", [](const std::string& s) {
             if (s.front() == ':') EXPECT_NE(s.find(':', 1), std::string::npos);
             else rt::json::parse(s);
         }},
        {"fuzz_stage_file", [](const std::string& s) { EXPECT_TRUE(rt::json::parse(s).isRecord()); }},
        // The menus' files are JSON records or lines of text.
        {"fuzz_menu_files", [](const std::string& s) {
             if (s.front() == '{') EXPECT_TRUE(rt::json::parse(s).isRecord());
             else EXPECT_NE(s.find('\n'), std::string::npos);
         }},
        {"fuzz_save_slot", [](const std::string& s) { EXPECT_TRUE(rt::Unserializer::run(s).isRecord()); }},
        {"fuzz_chart_file", [](const std::string& s) { rt::json::parse(s.substr(0, s.rfind('}') + 1)); }},
        {"fuzz_layout", [](const std::string& s) {
             rt::Xml::parse(s);
             fuzz::layout(seedBytes(s), s.size());
         }},
        // The conversion is above this layer: a seed is a whole program that builds a table.
        {"fuzz_lua_values", [](const std::string& s) {
             const fuzz::LuaValueProgram p = fuzz::decodeLuaValueProgram(seedBytes(s), s.size());
             EXPECT_TRUE(p.complete);
             EXPECT_TRUE(std::any_of(p.steps.begin(), p.steps.end(),
                                     [](const fuzz::LuaValueStep& st) { return st.op == fuzz::LuaValueOp::Table; }));
         }},
        // The host is above this layer: a seed must give the host a script to run.
        {"fuzz_lua_host", [](const std::string& s) {
             EXPECT_NE(fuzz::luahost::script(seedBytes(s), s.size()).find_first_not_of(" \n"), std::string::npos);
         }},
        // A seed is a line the parser accepts whole.
        {"fuzz_console_command", [](const std::string& s) {
             ScriptParser parser;
             parser.allowJSON = true;
             parser.allowTypes = true;
             EXPECT_TRUE(parser.parseString(s));
         }},
        {"fuzz_action_manifest", [](const std::string& s) {
             rt::json::parse(s);
             fuzz::manifest(seedBytes(s), s.size());
         }},
    };
    const fs::path root = fs::path(KELVOR_SOURCE_DIR) / "tests/fuzz/corpus";
    std::uintmax_t total = 0;
    for (const auto& [target, check] : targets) {
        int seeds = 0;
        for (const auto& entry : fs::directory_iterator(root / target)) {
            SCOPED_TRACE(entry.path().string());
            const std::string s = readSeed(entry.path());
            total += s.size();
            EXPECT_LE(s.size(), 16u * 1024u) << "seeds stay small";
            try {
                check(s);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "refused or faulted: " << e.what();
            }
            ++seeds;
        }
        EXPECT_GE(seeds, 1) << target;
    }
    EXPECT_LE(total, 300u * 1024u);
    for (const auto& entry : fs::directory_iterator(fs::path(KELVOR_SOURCE_DIR) / "tests/fuzz")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".cpp" && stem.rfind("fuzz_", 0) == 0) {
            EXPECT_TRUE(targets.count(stem)) << entry.path() << " has no seed check";
        }
    }
}
