/*
 * Shows a notice and waits for one answer, which plays an effect on the text before the title
 * screen is opened. create() builds the text through buildNotice(), and update() polls the
 * controls until the static leftState is set. The switch itself hangs on the end of the flicker
 * and timer, or of the fade.
 */
#include "source/screens/FlashingState.h"

#include "engine/PxG.h"
#include "engine/effects/PxFlicker.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "engine/util/PxTimer.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/content/Paths.h"
#include "source/startup/StartupClock.h"
#include "source/screens/TitleState.h"

RT_REGISTER_CLASS(FlashingState)

bool FlashingState::leftState = false;

// Adds the background first so that the text lies over it. The text is returned because the caller
// animates it later.
std::shared_ptr<PxText> FlashingState::buildNotice(MusicBeatState& screen, const std::string& text) {
    auto bg = std::make_shared<PxSprite>();
    bg->makeGraphic(PxG::width, PxG::height, static_cast<int32_t>(0xFF000000u));
    screen.add(bg);
    auto notice = std::make_shared<PxText>(0, 0, PxG::width, text, 32);
    // The game's VCR lettering is its font file; no font of that family name is installed.
    notice->setFormat(Paths::font("vcr.ttf"), 32, static_cast<int32_t>(0xFFFFFFFFu), "center");
    // Its lines begin with tabs. At the text field's usual stops, eight spaces apart, three of
    // them push a centred line about 190 pixels right; with a stop every pixel they take none.
    notice->_defaultFormat.tabStops = std::vector<int>{1};
    // The changed tab stops have to be applied before the text is centred, as the centring depends
    // on the height of the laid-out text.
    notice->updateDefaultFormat();
    notice->screenCenter(PxAxes::Y);
    screen.add(notice);
    return notice;
}

void FlashingState::create() {
    MusicBeatState::create();
    warnText = buildNotice(*this,
                           "Hey, watch out!\n\n\t\t\tThis Mod contains some flashing lights!\n\n\t\t\tPress ENTER to "
                           "disable them now or go to Options Menu.\n\n\t\t\tPress ESCAPE to ignore this message.\n\n\t\t\t"
                           "You've been warned!");
}

void FlashingState::update(double elapsed) {
    const auto c = get_controls();
    // The screen stays up for a second or more after the answer; leftState keeps further key
    // presses in that time from queuing a second switch.
    if (!leftState && c) {
        const bool back = c->get_BACK();
        // Back wins when both keys arrive together, and the settings then stay untouched.
        if (back || c->get_ACCEPT()) {
            leftState = true;
            PxTransitionableState::skipNextTransIn = true;
            PxTransitionableState::skipNextTransOut = true;
            const auto toTitle = rt::func([](rt::Dynamic) { MusicBeatState::switchState(std::make_shared<TitleState>()); });
            if (!back) {
                ClientPrefs::flashing = false;
                ClientPrefs::saveSettings();
                if (PxG::sound) PxG::sound->play(Paths::sound("confirmMenu"));
                // The title follows after about 1.5 seconds: one of flicker, then the timer's
                // half. The back branch needs only its one-second fade.
                PxFlicker::flicker(warnText, 1, 0.1, false, true, rt::func([toTitle](rt::Dynamic) {
                    auto timer = std::make_shared<PxTimer>();
                    timer->start(0.5, toTitle);
                }));
            } else {
                if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
                PxTween::tween(rt::Dynamic(warnText), rt::Dynamic(rt::makeRecord({{"alpha", 0}})), 1,
                               rt::makeRecord({{"onComplete", toTitle}}));
            }
        }
    }
    MusicBeatState::update(elapsed);
}

void FlashingState::draw() {
    MusicBeatState::draw();
    // Called after the base has drawn, so the clock is told once the picture is there. It is
    // called again on every later draw.
    StartupClock::firstScreenDrawn();
}

void FlashingState::describe(rt::ClassBuilder<FlashingState>& c) {
    c.name("FlashingState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("warnText", &FlashingState::warnText);
    c.staticField("leftState", &leftState);
    c.method("create", &FlashingState::create);
    c.method("update", &FlashingState::update);
}
