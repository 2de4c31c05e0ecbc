#pragma once
// The engine's start-up splash: a state that draws the logo in five coloured steps under a
// caption, plays a short jingle, fades out and hands over to the game's first state. The logo
// and caption sit on the stage above the game; the cameras show black behind them.

#include "engine/PxGame.h"
#include "engine/PxState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Graphics;
class Sprite;
class TextField;
}
class PxTimer;
class PxTween;

class PxSplash : public PxState {
    RT_CLASS(PxSplash)

public:
    // The state made when the splash ends; the game object sets it.
    static PxGame::StateClass nextState;
    // Suppresses the jingle.
    static bool muted;
    // The caption under the logo.
    static std::string caption;

    // Lets the game object schedule this splash before its first state.
    static void install();

    explicit PxSplash(int32_t maxSize = 0);

    void create() override;
    void destroy() override;
    void onResize(int32_t width, int32_t height) override;

    // One logo part per timer, in time order.
    void timerCallback(PxTimer* timer);
    // The end of the fade: settings restored, the next state requested.
    void onComplete(PxTween* tween);

    void drawGreen();
    void drawYellow();
    void drawRed();
    void drawBlue();
    void drawLightBlue();

    std::shared_ptr<platform::Sprite> _sprite;
    platform::Graphics* _gfx = nullptr;
    std::shared_ptr<platform::TextField> _text;
    std::vector<double> _times;
    std::vector<int32_t> _colors;
    std::vector<std::function<void()>> _functions;
    int32_t _curPart = 0;
    uint32_t _cachedBgColor = 0;
    bool _cachedTimestep = false;
    bool _cachedAutoPause = false;

private:
    void fill(uint32_t color, std::initializer_list<std::pair<double, double>> points);
};
