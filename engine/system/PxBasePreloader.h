#pragma once
// The base of the engine's loading screen. It keeps the loading state, hands a progress value
// to its subclass every frame, holds the screen for a minimum time counted from construction,
// and then lets the platform go on to the game. Byte progress does not move the value: it is 0
// while loading and 1 once loading is complete, held back by the minimum time.

#include "engine/system/DefaultPreloader.h"

#include <functional>
#include <memory>

namespace platform {
class Bitmap;
class BitmapData;
class Event;
}
namespace rt { class ClassInfo; }

class PxBasePreloader : public DefaultPreloader {
public:
    explicit PxBasePreloader(double minDisplayTime = 0);

    void onInit() override;
    void onLoaded() override;
    void onUpdate(int bytesLoaded, int bytesTotal) override;

    // What a subclass builds, redraws for a progress of 0 to 1, and releases.
    virtual void create() {}
    virtual void destroy() {}
    virtual void update(double percent) { (void)percent; }

    void onEnterFrame(platform::Event& event);

    // An image of a bitmap class in a display bitmap, handed to the callback at once.
    std::shared_ptr<platform::Bitmap> createBitmap(
        const rt::ClassInfo* bitmapClass,
        const std::function<void(const std::shared_ptr<platform::Bitmap>&)>& onLoad = {});
    std::shared_ptr<platform::BitmapData> loadBitmapData(
        const rt::ClassInfo* bitmapClass,
        const std::function<void(const std::shared_ptr<platform::BitmapData>&)>& onLoad = {});

    // Milliseconds since 1970; replaceable so that tests can step time by hand. Null: wall clock.
    static std::function<double()>& clock();
    static double now();

    double minDisplayTime = 0;
    double _percent = 0;
    int _width = 0;
    int _height = 0;
    bool _loaded = false;
    bool _destroyed = false;
    double _startTime = 0;
};
