#pragma once
// One line of text at the bottom of the screen telling the player why an action did nothing
// (a mod's file that was refused): shown on the top camera for a few seconds, then faded out.
// Every line posted is traced as well, so the log keeps it. A line too long for the screen at
// the smallest letters is cut where the screen ends, with an ellipsis; the log keeps it whole.

#include "engine/text/PxText.h"

#include <memory>
#include <string>

class PxState;

class ScreenNotice : public PxText {
    RT_CLASS(ScreenNotice)

public:
    // Seconds a line stays, the last of them fading.
    static constexpr double SHOW_SECONDS = 4;
    static constexpr double FADE_SECONDS = 1;

    ScreenNotice();

    // Traces the line and shows it on the current screen, replacing any line shown there.
    static void post(const std::string& line);
    // The current screen's notice, added to it on first use; null while there is no screen.
    static std::shared_ptr<ScreenNotice> ofCurrentScreen();

    // Whether the line shows whole on the screen at the notice's full letter size.
    static bool fitsWhole(const std::string& line);

    // Shows the line from now on (no trace).
    void show(const std::string& line);
    // Takes the shown line off at once.
    void hide();
    void update(double elapsed) override;

    // Seconds until the shown line is gone; 0 once it is.
    double remaining = 0;

private:
    static std::weak_ptr<ScreenNotice> current_;
    static std::weak_ptr<PxState> owner_;
};
