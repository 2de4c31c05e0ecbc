/*
 * Shows the version notice and waits for accept or back. The first press opens the release page
 * and fades the text out, and the end of that fade switches to the main menu. The static
 * `leftState` marks the press as handled.
 */
#include "source/screens/OutdatedState.h"

#include "engine/PxG.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "source/input/Controls.h"
#include "source/content/CoolUtil.h"
#include "source/screens/FlashingState.h"
#include "source/screens/MainMenuState.h"
#include "source/content/Paths.h"
#include "source/screens/TitleState.h"

RT_REGISTER_CLASS(OutdatedState)

bool OutdatedState::leftState = false;
const std::string OutdatedState::releasePage = CoolUtil::kReleasePage;

void OutdatedState::create() {
    MusicBeatState::create();
    // Both version strings are copied into the text here, so TitleState::updateVersion has to be
    // set before this screen is created.
    warnText = FlashingState::buildNotice(
        *this, "Sup bro, looks like you're running an   \n\n\t\t\toutdated version of Orvel Engine (" +
                   MainMenuState::orvelEngineVersion + "),\n\n\t\t\tplease update to " + TitleState::updateVersion +
                   "!\n\n\t\t\t\n\n\t\t\tThank you for using the Engine!");
}

void OutdatedState::update(double elapsed) {
    const auto c = get_controls();
    if (!leftState && c && (c->get_ACCEPT() || c->get_BACK())) {
        // Set before anything else, so that further presses during the one-second fade do not open
        // the page again.
        leftState = true;
        CoolUtil::openGameAddress(releasePage);
        if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
        // The switch waits for the tween to complete. Its callback captures nothing, so it does
        // not rely on this object's members.
        PxTween::tween(rt::Dynamic(warnText), rt::Dynamic(rt::makeRecord({{"alpha", 0}})), 1,
                       rt::makeRecord({{"onComplete", rt::func([](rt::Dynamic) {
                                            MusicBeatState::switchState(std::make_shared<MainMenuState>());
                                        })}}));
    }
    MusicBeatState::update(elapsed);
}

void OutdatedState::describe(rt::ClassBuilder<OutdatedState>& c) {
    c.name("OutdatedState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("warnText", &OutdatedState::warnText);
    c.staticField("leftState", &leftState);
    c.staticField("releasePage", &releasePage);
    c.method("create", &OutdatedState::create);
    c.method("update", &OutdatedState::update);
}
