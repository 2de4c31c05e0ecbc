// Runs the parser fuzz targets over mutated copies of valid samples (fixed
// seed), so every normal test run exercises them.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTargets.h"

namespace {

// The runs are shared out round robin, so three samples get 667, 667 and 666 mutated copies each.
constexpr int kRuns = 2000;

const std::vector<std::string> kJson = {
    R"({"song":{"song":"Test","bpm":150.5,"needsVoices":true,"notes":[{"sectionNotes":[[0,1,0],[250.5,2,100,"Hurt Note"]],"mustHitSection":false,"lengthInSteps":16}],"player1":"bf","speed":2.25,"events":[[1200,[["Change BPM","170",""]]]]}})",
    "{\n\t\"name\": \"caf\\u00e9 \\\"q\\\"\",\n\t\"scale\": 1e-7,\n\t\"flip\": [null, false, -2147483648, 3000000000],\n\t\"e\": {}\n}",
    "[[[[[1]]]],{\"a\":{\"b\":{\"c\":[]}}},\"\\ud83d\\ude00\",-0.0]",
};

const std::vector<std::string> kXml = {
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TextureAtlas imagePath=\"bf.png\">\n"
    "  <!-- generated -->\n  <SubTexture name=\"idle0000\" x=\"0\" y=\"0\" width=\"10\" height=\"12\"/>\n"
    "  <SubTexture name=\"idle&amp;0001\" x=\"10\" y=\"0\" width=\"10\" height=\"12\" frameX=\"-1\"/>\n"
    "</TextureAtlas>",
    "<data><group name=\"g\"><chrome id=\"box\" width=\"100\"><![CDATA[raw <text>]]></chrome>"
    "<text x=\"1\">hi &lt;there&gt;</text><?pi target?></group><mode name=\"m\" is_default=\"true\"/></data>",
};

const std::vector<std::string> kSaves = {
    "oy6:volumed0.5y4:mutefg",
    "oy8:settingsby4:modey6:casualy5:leveli3hy4:keysq:37ai1i2h:-1ahhy3:nanky3:infpy4:ninfmg",
    "ai1u2y5:a%25bR0nzd-1.5e-05d2147483648ahs4:AQIDs3:::8v1500000000000h",
    "oy10:weekScoresby6:week1-i12000y6:week2-zhy4:tagsay3:%C3%A9R0R2hg",
    "d.9999999999999999x1",  // written with 15 digits it reads back as 1: rounded once, then stable
};

// Makes one to four random edits to a copy of the sample. Earlier edits can leave the text empty,
// which is why replace, flip, delete and duplicate check for that first. The standard does not fix
// the output of uniform_int_distribution, so the same seed can give other inputs with another
// standard library.
std::string mutate(const std::string& sample, std::mt19937& rng) {
    static const std::string interesting = "{}[]\":,\\<>&;/=?!-0123456789aeiouyzRnhgbqsvdtfkpmxu%\x00\xff\xc3";
    std::string s = sample;
    // Returns an index from 0 to n - 1. The distribution includes its upper bound, hence the - 1,
    // and n == 0 is caught because the unsigned subtraction would wrap.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n == 0 ? 0 : n - 1)(rng); };
    const int ops = 1 + int(pick(4));
    for (int k = 0; k < ops; ++k) {
        switch (pick(6)) {
            case 0:  // replace a byte
                if (!s.empty()) s[pick(s.size())] = interesting[pick(interesting.size())];
                break;
            case 1:  // flip a bit
                if (!s.empty()) s[pick(s.size())] ^= char(1 << pick(8));
                break;
            case 2:  // insert
                s.insert(s.begin() + long(pick(s.size() + 1)), interesting[pick(interesting.size())]);
                break;
            case 3:  // delete
                if (!s.empty()) s.erase(pick(s.size()), 1);
                break;
            case 4:  // truncate
                // The + 1 lets the new length be anything from 0 to the current size, so this
                // never grows the text.
                s.resize(pick(s.size() + 1));
                break;
            default: {  // duplicate a slice somewhere
                if (s.empty()) break;
                const size_t from = pick(s.size());
                // The slice stays inside the text: with 20 bytes and from = 15, min(16, 5) gives a
                // length of 1 to 5.
                const size_t len = 1 + pick(std::min<size_t>(16, s.size() - from));
                s.insert(pick(s.size() + 1), s.substr(from, len));
            }
        }
    }
    return s;
}

// A target reports a fault by throwing a std::exception. The untouched samples go first, so a
// broken target shows up as a failed valid sample and not only as odd mutated input.
void runCorpus(const std::vector<std::string>& samples, uint32_t seed,
               const std::function<void(const uint8_t*, size_t)>& target) {
    std::mt19937 rng(seed);
    int faults = 0;
    for (const std::string& s : samples) {
        try {
            target(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "valid sample failed: " << e.what();
        }
    }
    // Stops after five faults, so one broken target does not flood the log. Failed valid samples
    // do not count towards the five.
    for (int i = 0; i < kRuns && faults < 5; ++i) {
        // Each run mutates the original sample, not the previous result, but the generator carries
        // on between runs. Repeating run i therefore needs all the runs before it.
        const std::string input = mutate(samples[size_t(i) % samples.size()], rng);
        try {
            target(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        } catch (const std::exception& e) {
            ++faults;
            ADD_FAILURE() << "run " << i << ": " << e.what() << "\ninput: " << testing::PrintToString(input);
        }
    }
}

TEST(FuzzCorpus, Json) { runCorpus(kJson, 101, fuzz::json); }
TEST(FuzzCorpus, Xml) { runCorpus(kXml, 202, fuzz::xml); }
TEST(FuzzCorpus, Unserialize) { runCorpus(kSaves, 303, fuzz::unserialize); }

}  // namespace
