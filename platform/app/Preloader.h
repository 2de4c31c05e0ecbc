#pragma once
// Shows a preloader screen while libraries load, then hands over to the program.
// start(): the screen joins the stage ("addedToStage"), each queued load runs with a
// "progress" event (loaded, total) on the screen after it, then a cancelable "complete". If no
// listener cancels it the preloader ends at once; otherwise it waits for the screen's own
// "unload" event. Ending removes the screen from the stage and calls onComplete, once.

#include "platform/events/EventListener.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DisplayObject;
class Stage;

class Preloader {
public:
    explicit Preloader(std::shared_ptr<DisplayObject> screen = nullptr);
    ~Preloader();

    // A load step (a library); its result is ignored: a failed library is the loader's concern.
    void addTask(std::string name, std::function<void()> load);
    void start(Stage& stage);
    bool finished() const { return finished_; }
    std::function<void()> onComplete;

private:
    void finish();

    std::shared_ptr<DisplayObject> screen_;
    std::vector<std::pair<std::string, std::function<void()>>> tasks_;
    Stage* stage_ = nullptr;
    EventListener unloadListener_;
    bool started_ = false;
    bool finished_ = false;
};

} // namespace platform
