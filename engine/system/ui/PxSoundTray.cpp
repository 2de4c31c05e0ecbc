/*
 * Builds the tray once and then runs it as a timed sequence. show() puts it at the top, starts the
 * timer and sets the brightness of the bars from the current sound front end. update() first
 * counts the timer down, then slides the tray up and, in the update in which it has left the view,
 * hides it and writes the preferences to the front end's save slot.
 */
#include "engine/system/ui/PxSoundTray.h"

#include "engine/PxG.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxSave.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"
#include "platform/utils/Assets.h"

#include <cmath>

namespace {
// The engine's embedded font family.
constexpr const char* kTrayFont = "Nokia Cellphone FC Small";
constexpr const char* kBeep = "engine/sounds/beep.ogg";
}  // namespace

PxSoundTray::PxSoundTray() {
    _defaultScale = 2.0;
    _width = 80;
    setVisible(false);
    setScaleX(_defaultScale);
    setScaleY(_defaultScale);
    auto panel = std::make_shared<platform::Bitmap>(std::make_shared<platform::BitmapData>(_width, 30, true, 0x7F000000));
    screenCenter();
    addChild(panel);

    auto caption = std::make_shared<platform::TextField>();
    caption->setWidth(panel->width());
    caption->setHeight(panel->height());
    caption->setMultiline(true);
    caption->setWordWrap(true);
    caption->setSelectable(false);
    caption->setDefaultTextFormat(platform::TextFormat(std::string(kTrayFont), 10.0, 0xFFFFFFu, std::nullopt,
                                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                       platform::TextFormatAlign::CENTER));
    addChild(caption);
    caption->setText("VOLUME");
    caption->setY(16);

    // Each bar is one pixel taller than the last and starts one pixel higher, so all share a
    // bottom edge at 15: the first has y 14 and height 1, the last y 5 and height 10.
    double bx = 10, by = 14;
    for (int i = 0; i < 10; ++i) {
        auto bar = std::make_shared<platform::Bitmap>(std::make_shared<platform::BitmapData>(4, i + 1, false, 0xFFFFFFFF));
        bar->setX(bx);
        bar->setY(by);
        addChild(bar);
        _bars.push_back(bar);
        bx += 6;
        by -= 1;
    }
    // Measured after all children are added, since the height depends on them; the tray starts
    // just above the top edge.
    setY(-height());
    setVisible(false);
}

// A volume of 0.25 gives floor(3.0) = 3 and 0.24 gives floor(2.9) = 2. The result is not clamped;
// show() only compares it with bar indices.
int PxSoundTray::litBars(double volume, bool muted) {
    if (muted) return 0;
    return static_cast<int>(std::floor(volume * 10 + 0.5));
}

// `silent` leaves out only the beep. A call while the tray is waiting or sliding starts the full
// second again from y 0. Without a front end all ten bars are lit.
void PxSoundTray::show(bool silent) {
    const SoundFrontEndPtr& front = SoundFrontEnd::current();
    if (!silent && front && platform::Assets::exists(kBeep)) {
        if (auto beep = platform::Assets::getSound(kBeep, true))
            if (PxSoundPtr s = front->load(beep)) s->play();
    }
    _timer = 1;
    setY(0);
    setVisible(true);
    active = true;
    const int lit = front ? litBars(front->volume, front->muted) : 10;
    for (int i = 0; i < static_cast<int>(_bars.size()); ++i) _bars[i]->setAlpha(i < lit ? 1.0 : 0.5);
}

void PxSoundTray::update(double ms) {
    if (_timer > 0) {
        _timer -= ms / 1000;
        return;
    }
    // Fully out of view is the resting state; returning here keeps later updates from saving
    // again.
    if (y() <= -height()) return;
    // The speed is two logical game heights per second: with a height of 480, an update of 16 ms
    // moves the tray by 15.36.
    setY(y() - ms / 1000 * PxG::height * 2);
    if (y() > -height()) return;
    setVisible(false);
    active = false;
    const SoundFrontEndPtr& front = SoundFrontEnd::current();
    if (!front || !front->save) return;
    PxSave& save = *front->save;
    if (save.data.isNull()) return;  // an unbound slot has nowhere to keep them
    save.data.setField("mute", front->muted);
    save.data.setField("volume", front->volume);
    save.flush();
}

void PxSoundTray::screenCenter() {
    setScaleX(_defaultScale);
    setScaleY(_defaultScale);
    const double stageWidth = stage() ? stage()->stageWidth() : PxG::width;
    // The tray is a child of the game sprite: its parent's x is the game's.
    const double gameX = parent() ? parent()->x() : 0.0;
    // With a stage width of 800 the scaled tray is 160 wide, which gives 320; a game at x 50 makes
    // that 270, so that the tray still lands at 320 on the stage.
    setX((stageWidth - _width * _defaultScale) * 0.5 - gameX);
}
