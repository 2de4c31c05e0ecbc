/*
 * Runs the queued load steps one after another inside start(), reports progress to an optional
 * screen and ends through finish(). That end can come from start() itself or from the screen's
 * unload listener, so finished_ lets only the first arrival detach the screen and call onComplete.
 */
#include "platform/app/Preloader.h"

#include "platform/display/Stage.h"

namespace platform {

Preloader::Preloader(std::shared_ptr<DisplayObject> screen) : screen_(std::move(screen)) {}

Preloader::~Preloader() {
    // The listener captures this, so it must come off a screen that outlives the preloader.
    if (screen_ && unloadListener_) screen_->removeEventListener(Event::UNLOAD, unloadListener_);
}

void Preloader::addTask(std::string name, std::function<void()> load) {
    tasks_.emplace_back(std::move(name), std::move(load));
}

void Preloader::start(Stage& stage) {
    if (started_) return;
    started_ = true;
    stage_ = &stage;
    if (screen_) stage.addChild(screen_);
    const double total = static_cast<double>(tasks_.size());
    double loaded = 0;
    for (auto& t : tasks_) {
        if (t.second) t.second();
        // Four tasks report 1/4, 2/4, 3/4 and 4/4; an empty queue reports nothing.
        loaded += 1;
        if (screen_) {
            ProgressEvent p(ProgressEvent::PROGRESS, false, false, loaded, total);
            screen_->dispatchEvent(p);
        }
    }
    if (!screen_) {
        finish();
        return;
    }
    // Listening before "complete" goes out: a screen may answer with "unload" from inside it.
    unloadListener_ = EventListener([this](Event&) { finish(); });
    screen_->addEventListener(Event::UNLOAD, unloadListener_);
    Event complete(Event::COMPLETE, false, true);
    screen_->dispatchEvent(complete);
    if (!complete.isDefaultPrevented()) finish();
}

void Preloader::finish() {
    if (finished_) return;
    finished_ = true;
    if (screen_) {
        if (unloadListener_) screen_->removeEventListener(Event::UNLOAD, unloadListener_);
        if (auto* p = screen_->parent()) p->removeChild(screen_.get());
    }
    // Last, so the callback finds the screen already off the stage.
    if (onComplete) onComplete();
}

} // namespace platform
