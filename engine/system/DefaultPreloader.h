#pragma once
// The bottom layer of the engine's loading screens: a display sprite that turns the platform
// preloader's events into three hooks. It listens for "progress" and "complete" only once it is
// on the stage; it cancels "complete" so the platform waits until the screen sends "unload".

#include "platform/display/Sprite.h"

namespace platform { class Event; }

class DefaultPreloader : public platform::Sprite {
public:
    DefaultPreloader();
    ~DefaultPreloader() override;

    // Once, when the screen joins the stage.
    virtual void onInit() {}
    // Sends "unload": the platform removes the screen and the game may start. Subclasses that
    // override it decide when that happens.
    virtual void onLoaded();
    virtual void onUpdate(int bytesLoaded, int bytesTotal) { (void)bytesLoaded, (void)bytesTotal; }

    void onAddedToStage(platform::Event& event);
    void onProgress(platform::Event& event);
    void onComplete(platform::Event& event);

    // What the screen's own loader reports when it joins the stage; the platform's start-up
    // loads nothing before the screen, so both stay 0 unless it says otherwise.
    struct LoaderInfo {
        double bytesLoaded = 0;
        double bytesTotal = 0;
    } loaderInfo;

private:
    void listen(const char* type, bool on);
};
