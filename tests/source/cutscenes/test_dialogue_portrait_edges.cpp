// The default dialogue portraits as the speech-bubble box shows them during a song: no edge of a
// portrait's picture shows beside the bubble.
#include "tests/source/play/PlaySceneFixture.h"
#include "tests/source/SpriteInk.h"

#include "engine/PxCamera.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/input/keyboard/PxKey.h"
#include "source/input/PlayerSettings.h"
#include "runtime/Json.h"
#include "source/cutscenes/DialogueBoxOrvel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs the box inside a real song, with the portraits and bubble that ship with the game, so the
// positions checked are the ones a player sees.
struct DialoguePortraitEdgeTest : playscene::PlaySceneFixture {};

// Empty when nothing plays. Such a name matches no entry of the wanted set, so it cannot count as
// a shown expression.
std::string portraitAnim(const PxSprite& s) {
    const auto& cur = s.animation->get_curAnim();
    return cur && cur->name ? *cur->name : "";
}

// Every default portrait file and each expression it lists, a line each.
rt::Dynamic everyDefaultExpression(std::set<std::string>& wanted) {
    // Reads the portrait files of the content folder itself, so a portrait added there is covered
    // without a change here. Every file must have an "animations" list, as the loop reads through
    // it unchecked.
    std::string lines;
    const std::filesystem::path dir = std::filesystem::path(KELVOR_CONTENT_ROOT) / "assets/images/dialogue";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const rt::Dynamic file = rt::json::parse(text.str());
        const std::string name = entry.path().stem().string();
        for (const rt::Dynamic& anim : *file.field("animations").asArray()) {
            const std::string expression = anim.field("anim").asString();
            // Both the talking and the idle run are expected. An expression with the same frames
            // for both plays only its idle run, so such a file would leave its talking entry
            // unseen and fail the last check.
            for (const std::string& shown : {expression, expression + DialogueCharacter::IDLE_SUFFIX})
                wanted.insert(name + " " + shown);
            // The names go into the JSON unescaped. The text has 35 letters, so at 0.02 s each it
            // types for about 0.7 s, which leaves most of the line's 120 frames for the resting
            // portrait.
            lines += std::string(lines.empty() ? "" : ",") + R"({"portrait": ")" + name + R"(", "expression": ")" +
                     expression + R"(", "text": "A line long enough to talk a while.", "speed": 0.02})";
        }
    }
    return rt::json::parse(R"({"dialogue": [)" + lines + "]}");
}

TEST_F(DialoguePortraitEdgeTest, APortraitEndsBelowTheScreenOrUnderTheBubbleAlongItsWholeWidth) {
    auto p = play(playscene::simpleChart(150, 32));
    ASSERT_TRUE(p);
    PlayerSettings::init();  // the player's accept key
    std::set<std::string> wanted, seen;
    const rt::Dynamic record = everyDefaultExpression(wanted);
    ASSERT_GE(wanted.size(), 4u) << "two portraits, each talking and resting";
    p->startDialogue(record, std::nullopt);
    const auto box = p->orvelDialogue;
    ASSERT_TRUE(box);
    PxCamera& camera = *p->camHUD;
    const int lines = int(record.field("dialogue").asArray()->size());
    for (int line = 0; line < lines; ++line) {
        // Stops the test if an accept press was lost or taken twice, as the frames after it would
        // be checked against the wrong line.
        ASSERT_EQ(box->currentText, line + 1) << "the box counts the line it shows";
        // Typing, then resting once the line is out; then on to the next line.
        for (int i = 0; i < 120; ++i) {
            frame(17);
            for (const auto& portrait : box->arrayCharacters) {
                // Portraits that are hidden or less than half faded in are passed over; one
                // sliding in is checked from half alpha on, while it is still moving.
                if (!portrait->visible || portrait->alpha < 0.5) continue;
                const std::string shown = portrait->curCharacter + " " + portraitAnim(*portrait);
                SCOPED_TRACE(shown + ", line " + std::to_string(line) + ", step " + std::to_string(i));
                seen.insert(shown);
                const gametest::InkRow bottom = gametest::bottomRowOf(*portrait);
                ASSERT_TRUE(bottom.found);
                // The box's sprites stand still on the HUD camera, unzoomed: their world is the screen.
                if (bottom.y >= camera.height) continue;
                int bare = 0;
                // Looks at the bubble half a pixel above the portrait's lowest row, once per pixel
                // across the part that is on screen. Anything below alpha 250 counts as bare, so
                // the bubble's soft edge does not count as cover.
                for (double x = std::max(0.0, bottom.left); x <= std::min<double>(camera.width, bottom.right); x += 1)
                    bare += gametest::alphaAt(*box->box, x, bottom.y - 0.5) < 250;
                EXPECT_EQ(bare, 0) << "the picture's bottom edge at y " << bottom.y << " (x " << bottom.left << "-"
                                   << bottom.right << ") shows beside the bubble";
                // One failure is enough; without this the same gap would be reported again on
                // every later frame.
                if (bare) return;
            }
        }
        // The press goes through the stage like a real key. The release needs a frame of its own,
        // so that the next line's press is seen as a new one and not as the key still being held.
        stage->dispatchKey(true, PxKey::ENTER, 0, {}, false, false, false, false);
        frame(17);
        stage->dispatchKey(false, PxKey::ENTER, 0, {}, false, false, false, false);
        frame(17);
    }
    // Guards against a test that passes because some portrait or expression never appeared and so
    // was never measured.
    for (const std::string& w : wanted) EXPECT_TRUE(seen.count(w)) << w << " was never shown";
}

}  // namespace
