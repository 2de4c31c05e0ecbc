// What the play screens show stays in view. Each default song played through with a player's keys,
// its events firing as they come: on every frame the song line and the time bar, as the HUD camera
// shows them (its beat zoom, the line's pulse on a hit), lie inside the 1280 x 720 screen, in
// up-scroll and down-scroll. The normal difficulty has the longest song line ("NORMAL" against
// "EASY" and "HARD"); the pieces of every held note's trail meet end to end. And the game-over
// camera comes to rest on the fallen player, who gets up on retry on the floor he lay on.
#include "tests/e2e/PlaySongFixture.h"
#include "tests/support/PixelAssert.h"

#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxBar.h"
#include "platform/text/TextField.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/math/PxRect.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Boyfriend.h"
#include "source/play/GameOverSubstate.h"
#include "source/play/Note.h"
#include "source/screens/AttachedSprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace playview {

struct ScreenBox {
    double left, top, right, bottom;
};

// A world box as the camera shows it: scroll factor 0, zoomed about the view's centre.
ScreenBox throughCamera(const PxCamera& cam, double l, double t, double r, double b) {
    const double cx = cam.width / 2.0, cy = cam.height / 2.0, z = cam.zoom;
    return {cx + (l - cx) * z, cy + (t - cy) * z, cx + (r - cx) * z, cy + (b - cy) * z};
}

// A world box as a scrolled camera shows the sprite (its scroll factor, no scale).
ScreenBox throughCameraScrolled(const PxCamera& cam, const PxSprite& s, double l, double t, double r, double b) {
    const double dx = cam.scroll->x * s.scrollFactor->x, dy = cam.scroll->y * s.scrollFactor->y;
    return throughCamera(cam, l - dx, t - dy, r - dx, b - dy);
}

// A sprite's drawn box, scaled about its origin.
ScreenBox spriteBox(const PxCamera& cam, const PxSprite& s, double l, double t, double r, double b) {
    const double ox = s.x - s.offset->x + s.origin->x, oy = s.y - s.offset->y + s.origin->y;
    const double sx = std::abs(s.scale->x), sy = std::abs(s.scale->y);
    return throughCamera(cam, ox + (l - ox) * sx, oy + (t - oy) * sy, ox + (r - ox) * sx, oy + (b - oy) * sy);
}

// The text's letters (centred in its field, with their outline), not its whole field.
ScreenBox textBox(const PxCamera& cam, const PxText& text) {
    const double w = text.textField->textWidth() + 2 * text.borderSize;
    const double left = text.x + (text.get_fieldWidth() - w) / 2;
    return spriteBox(cam, text, left, text.y, left + w, text.y + text.get_height());
}

ScreenBox frameBox(const PxCamera& cam, const PxSprite& s) {
    return spriteBox(cam, s, s.x - s.offset->x, s.y - s.offset->y, s.x - s.offset->x + s.frameWidth,
                     s.y - s.offset->y + s.frameHeight);
}

std::string outside(const ScreenBox& b) {
    if (b.left >= 0 && b.top >= 0 && b.right <= 1280 && b.bottom <= 720) return "";
    std::ostringstream out;
    out << "box " << b.left << "," << b.top << " to " << b.right << "," << b.bottom;
    return out.str();
}

struct Case {
    const char* song;
    bool downScroll;
    bool zooms;  // whether the HUD zooms at all in this song
};

struct HudInView : e2e::PlaySongTest, testing::WithParamInterface<Case> {};

TEST_P(HudInView, TheSongLineAndTheTimeBarStayOnScreenAtEveryZoomTheSongReaches) {
    const Case c = GetParam();
    ClientPrefs::downScroll = c.downScroll;
    auto play = startSong(c.song);
    ASSERT_TRUE(play);
    const std::vector<e2e::SongPress> presses = e2e::pressesFor(*play);
    std::weak_ptr<PlayState> weak = play;
    play.reset();

    double maxZoom = 0, maxLineScale = 0;
    int checked = 0, failures = 0, joints = 0, jointFailures = 0;
    playUntil(presses, [&] {
        auto p = weak.lock();
        if (!p || p->endingSong || !p->camHUD) return true;
        if (p->startingSong || p->timeBar->alpha <= 0) return false;
        const PxCamera& hud = *p->camHUD;
        maxZoom = std::max(maxZoom, hud.zoom);
        maxLineScale = std::max(maxLineScale, p->infoTxt->scale->x);
        ++checked;
        const struct {
            const char* what;
            ScreenBox box;
        } parts[] = {{"the song line", textBox(hud, *p->infoTxt)},
                     {"the time bar", frameBox(hud, *p->timeBar)},
                     {"the time bar's frame", frameBox(hud, *p->timeBarBG)}};
        for (const auto& part : parts) {
            const std::string where = outside(part.box);
            if (!where.empty() && failures++ < 5)
                ADD_FAILURE() << part.what << " \"" << p->infoTxt->text << "\" at HUD zoom " << hud.zoom << ", song time "
                              << Conductor::songPosition << ": " << where;
        }
        // Up-scroll: a trail's pieces stand one above the next (the later lower), each ending
        // where the next begins, neither gap nor overlap (under the trail's 0.6 alpha an overlap
        // shows as a darker band, a gap as a lighter one).
        if (!c.downScroll)
            p->notes->forEachAlive([&](const NotePtr& n) {
                const NotePtr prev = n->isSustainNote ? n->get_prevNote() : nullptr;
                if (!prev || !prev->isSustainNote || !prev->alive || !prev->visible || !n->visible) return;
                const ScreenBox a = frameBox(hud, *prev), b = frameBox(hud, *n);
                const double step = a.bottom - a.top;
                ++joints;
                if (std::abs(a.bottom - b.top) > 0.01 * step && jointFailures++ < 5)
                    ADD_FAILURE() << "a trail piece ends at " << a.bottom << ", the next begins at " << b.top
                                  << " (a piece is " << step << " tall)";
            });
        return false;
    }, 60 * 90);
    if (!c.downScroll) {
        EXPECT_GT(joints, 100) << "the song's held notes were seen";
        EXPECT_EQ(jointFailures, 0);
    }
    EXPECT_GT(checked, 60 * 20) << "the song played with its time bar shown";
    EXPECT_EQ(failures, 0);
    if (c.zooms) {
        EXPECT_GT(maxZoom, 1.025) << "the HUD zoomed on the beat, so the check above saw it zoomed";
        EXPECT_GT(maxLineScale, 1.05) << "the song line pulsed on hits";
    } else {
        EXPECT_DOUBLE_EQ(maxZoom, 1) << "no zoom where play never eases the HUD back";
    }
}

INSTANTIATE_TEST_SUITE_P(DefaultSongs, HudInView,
                         testing::Values(Case{"tutorial", false, false}, Case{"tutorial", true, false},
                                         Case{"best-friends", false, true}, Case{"best-friends", true, true},
                                         Case{"copper-line", false, true}, Case{"copper-line", true, true},
                                         Case{"night-circuit", false, true}, Case{"night-circuit", true, true}),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.song;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + (info.param.downScroll ? "_down" : "_up");
                         });

struct GameOverView : e2e::PlaySongTest {
    // The tutorial played with no keys until the player dies, then ten seconds of the game-over
    // screen: the death, the loop, and the camera's ease of 1 % a frame all but done.
    std::shared_ptr<GameOverSubstate> lyingStill() {
        std::weak_ptr<PlayState> weak = startSong("tutorial");
        EXPECT_FALSE(weak.expired());
        playUntil({}, [&] { return weak.expired() || weak.lock()->isDead; }, 60 * 60);
        app->runFrames(2);
        auto over = GameOverSubstate::instance;
        if (over) app->runFrames(600);
        return over;
    }
};

TEST_F(GameOverView, TheCameraComesToRestOnTheFallenPlayer) {
    auto over = lyingStill();
    ASSERT_TRUE(over);
    ASSERT_EQ(over->boyfriend->animation->get_curAnim()->name, std::optional<std::string>("deathLoop"));
    const PxSprite& who = *over->boyfriend;
    const auto frame = who.get_frame();
    ASSERT_TRUE(frame);
    // The frame's inked part (the atlas keeps only that), where the camera shows it.
    const double left = who.x - who.offset->x + frame->offset->x, top = who.y - who.offset->y + frame->offset->y;
    const ScreenBox ink = throughCameraScrolled(*PxG::camera, who, left, top, left + frame->frame->width, top + frame->frame->height);
    EXPECT_EQ(outside(ink), "") << "the fallen player is in view";
    EXPECT_NEAR((ink.left + ink.right) / 2, 640, 40) << "centred across";
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 360, 40) << "centred up and down";
}


// The lowest screen row where the game-over figure is drawn solid: a point counts when it shows
// the same colour over a black and over a white background, which only an opaque point does
// (the glow about the figure lets the background through). -1 when no row is.
int lowestSolidRow(platform::Application& app, PxSprite& who) {
    const auto& anim = who.animation->get_curAnim();
    const bool wasPaused = anim && anim->paused;
    if (anim) anim->paused = true;  // the same frame of the figure in both pictures
    std::shared_ptr<platform::BitmapData> shots[2];
    for (int i = 0; i < 2; ++i) {
        PxG::camera->bgColor = i ? 0xFFFFFFFF : 0xFF000000;
        PxGame::drawing = true;
        app.setDrawing(true);
        app.runFrames(1);
        shots[i] = app.window()->captureFrame();
        app.setDrawing(false);
        PxGame::drawing = false;
    }
    PxG::camera->bgColor = 0xFF000000;
    if (anim) anim->paused = wasPaused;
    if (!shots[0] || !shots[1]) return -1;
    for (int y = shots[0]->height() - 1; y >= 0; --y) {
        int solid = 0;
        for (int x = 0; x < shots[0]->width(); ++x)
            solid += static_cast<bool>(testsupport::pixelNear(shots[0]->getPixel32(x, y), shots[1]->getPixel32(x, y), 24));
        if (solid >= 3) return y;
    }
    return -1;
}

TEST_F(GameOverView, OnRetryTheFigureGetsUpOnTheFloorItLayOn) {
    if (Main::fpsVar) Main::fpsVar->setVisible(false);
    auto over = lyingStill();
    ASSERT_TRUE(over);
    PxSprite& who = *over->boyfriend;
    ASSERT_EQ(who.animation->get_curAnim()->name, std::optional<std::string>("deathLoop"));
    const int floor = lowestSolidRow(*app, who);
    ASSERT_GT(floor, 0) << "the lying figure is drawn";

    e2e::laneKey(*app, SDLK_RETURN, true);
    app->runFrames(1);
    e2e::laneKey(*app, SDLK_RETURN, false);
    ASSERT_EQ(who.animation->get_curAnim()->name, std::optional<std::string>("deathConfirm"));
    std::set<int> seen;
    for (int guard = 0; guard < 60 && !who.animation->get_curAnim()->finished; ++guard) {
        const int frame = who.animation->get_curAnim()->curFrame;
        if (seen.insert(frame).second) {
            const int lowest = lowestSolidRow(*app, who);
            EXPECT_NEAR(lowest, floor, 4) << "confirm frame " << frame << ": the figure's lowest row against the lying one's";
        }
        app->runFrames(1);
    }
    EXPECT_GE(seen.size(), 6u) << "the rise was looked at frame by frame";
}

}  // namespace playview
