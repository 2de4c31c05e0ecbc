/*
 * Turns platform events into the three hooks of a loading screen. The constructor waits for the
 * stage; that handler removes itself, runs onInit, hands out a first onUpdate and only then
 * listens for progress and completion. Completion ends the listening and calls onLoaded, whose
 * default sends the unload event.
 */
#include "engine/system/DefaultPreloader.h"

#include "platform/events/Event.h"
#include "platform/events/EventListener.h"
#include "runtime/Num.h"

#include <cstring>

namespace {
using platform::EventListener;
EventListener addedListener(DefaultPreloader* self) {
    return EventListener::method<DefaultPreloader, &DefaultPreloader::onAddedToStage>(self);
}
EventListener progressListener(DefaultPreloader* self) {
    return EventListener::method<DefaultPreloader, &DefaultPreloader::onProgress>(self);
}
EventListener completeListener(DefaultPreloader* self) {
    return EventListener::method<DefaultPreloader, &DefaultPreloader::onComplete>(self);
}
}  // namespace

DefaultPreloader::DefaultPreloader() { listen(platform::Event::ADDED_TO_STAGE, true); }

DefaultPreloader::~DefaultPreloader() = default;

// The listener is built anew for adding and for removing alike, so removal relies on two listeners
// for the same object and method being equal. A type that is neither of the two tested gets the
// progress listener.
void DefaultPreloader::listen(const char* type, bool on) {
    EventListener l = std::strcmp(type, platform::Event::ADDED_TO_STAGE) == 0 ? addedListener(this)
                      : std::strcmp(type, platform::Event::COMPLETE) == 0    ? completeListener(this)
                                                                              : progressListener(this);
    if (on) addEventListener(type, l);
    else removeEventListener(type, l);
}

void DefaultPreloader::onAddedToStage(platform::Event&) {
    listen(platform::Event::ADDED_TO_STAGE, false);
    // onInit comes before the first onUpdate, so a subclass has built its display by the time it
    // is asked to show progress.
    onInit();
    onUpdate(rt::toInt(loaderInfo.bytesLoaded), rt::toInt(loaderInfo.bytesTotal));
    listen(platform::ProgressEvent::PROGRESS, true);
    listen(platform::Event::COMPLETE, true);
}

void DefaultPreloader::onProgress(platform::Event& event) {
    auto* progress = dynamic_cast<platform::ProgressEvent*>(&event);
    if (!progress) return;
    onUpdate(rt::toInt(progress->bytesLoaded), rt::toInt(progress->bytesTotal));
}

void DefaultPreloader::onComplete(platform::Event& event) {
    event.preventDefault();
    // Both listeners go before onLoaded runs, so a repeated completion event does not reach the
    // hook again.
    listen(platform::ProgressEvent::PROGRESS, false);
    listen(platform::Event::COMPLETE, false);
    onLoaded();
}

void DefaultPreloader::onLoaded() {
    platform::Event unload(platform::Event::UNLOAD, false, false);
    dispatchEvent(unload);
}
