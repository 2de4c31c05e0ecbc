/*
 * Runs the loading screen from a frame handler. onInit builds the display and starts the handler;
 * onLoaded merely records that loading is done. Each frame passes the progress on to update, and
 * the first frame with loading done and the minimum time over sends unload and tears the screen
 * down.
 */
#include "engine/system/PxBasePreloader.h"

#include "engine/system/PxAssets.h"
#include "platform/app/Timer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/events/EventListener.h"

namespace {
platform::EventListener frameListener(PxBasePreloader* self) {
    return platform::EventListener::method<PxBasePreloader, &PxBasePreloader::onEnterFrame>(self);
}
}  // namespace

PxBasePreloader::PxBasePreloader(double minDisplay) : minDisplayTime(minDisplay), _startTime(now()) {}

std::function<double()>& PxBasePreloader::clock() {
    static std::function<double()> source;
    return source;
}

double PxBasePreloader::now() {
    const auto& source = clock();
    return source ? source() : platform::Clock::epochMs();
}

void PxBasePreloader::onInit() {
    if (platform::Stage* s = stage()) {
        s->setScaleMode("noScale");
        s->setAlign("topLeft");
    }
    create();
    addEventListener(platform::Event::ENTER_FRAME, frameListener(this));
}

// Unload is not sent from here; onEnterFrame does that once the minimum time has passed.
void PxBasePreloader::onLoaded() {
    _loaded = true;
    _percent = 1;
}

void PxBasePreloader::onUpdate(int, int) {}

void PxBasePreloader::onEnterFrame(platform::Event&) {
    const double elapsed = now() - _startTime;
    const double minimum = minDisplayTime * 1000;
    double shown = _percent;
    // Progress may not run ahead of the minimum time. With minDisplayTime 2 and loading done after
    // 500 ms, _percent is 1 but 500 / 2000 = 0.25 is shown.
    if (minimum > 0 && _percent > elapsed / minimum) shown = elapsed / minimum;
    if (!_destroyed) update(shown);
    if (_loaded && (minimum <= 0 || elapsed / minimum >= 1)) {
        removeEventListener(platform::Event::ENTER_FRAME, frameListener(this));
        // The base version is named explicitly because it sends unload; a plain onLoaded() would
        // only set the flags again.
        DefaultPreloader::onLoaded();
        destroy();
        _destroyed = true;
    }
}

std::shared_ptr<platform::Bitmap> PxBasePreloader::createBitmap(
    const rt::ClassInfo* bitmapClass, const std::function<void(const std::shared_ptr<platform::Bitmap>&)>& onLoad) {
    // A class without a maker gives a null image here, and the callback still runs.
    auto bmp = platform::Bitmap::create(PxAssets::getBitmapFromClass(bitmapClass));
    if (onLoad) onLoad(bmp);
    return bmp;
}

std::shared_ptr<platform::BitmapData> PxBasePreloader::loadBitmapData(
    const rt::ClassInfo* bitmapClass, const std::function<void(const std::shared_ptr<platform::BitmapData>&)>& onLoad) {
    auto data = PxAssets::getBitmapFromClass(bitmapClass);
    if (onLoad) onLoad(data);
    return data;
}
