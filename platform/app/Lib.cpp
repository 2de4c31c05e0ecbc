/*
 * Forwards each lookup to whichever Application is current at the time of the call and keeps no
 * state of its own.
 */
#include "platform/app/Lib.h"

#include "platform/app/Application.h"
#include "platform/app/Timer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

namespace platform {

Stage* Lib::stage() {
    Application* app = Application::current();
    return app ? app->stage() : nullptr;
}

// The raw pointer does not keep the sprite alive; hold currentPtr() for that.
Sprite* Lib::current() { return currentPtr().get(); }

std::shared_ptr<Sprite> Lib::currentPtr() {
    Application* app = Application::current();
    return app ? app->displayRoot() : nullptr;
}

Application* Lib::application() { return Application::current(); }

int Lib::getTimer() { return platform::getTimer(); }

} // namespace platform
