#include "engine/animation/PxAnimation.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxRandom.h"
#include "runtime/Error.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// An empty list still gets position 0.
int32_t randomFrame(int32_t last) { return PxG::random->int_(0, std::max(last, 0)); }
}  // namespace

PxAnimation::PxAnimation(PxAnimationController* parent, std::optional<std::string> name, PxFrameList frames,
                         double frameRate, bool looped, bool flipX, bool flipY)
    : PxBaseAnimation(parent, std::move(name)), looped(looped), flipX(flipX), flipY(flipY),
      frames(frames ? std::move(frames) : std::make_shared<std::vector<int32_t>>()) {
    set_frameRate(frameRate);
}

void PxAnimation::play(bool force, bool reverse, int32_t frame) {
    if (!force && !finished) {
        paused = false;
        if (reverse == reversed) return;
    }
    paused = false;
    reversed = reverse;
    _frameTimer = 0;
    finished = delay == 0;

    const int32_t last = get_numFrames() - 1;
    if (frame < 0) {
        set_curFrame(randomFrame(last));
    } else {
        frame = std::min(frame, last);
        set_curFrame(reversed ? last - frame : frame);
    }
    // Playing a still animation reports its end once more, as a finished restart does.
    if (finished && parent) parent->fireFinishCallback(name);
}

void PxAnimation::restart() { play(true, reversed); }

void PxAnimation::stop() {
    finished = true;
    paused = true;
}

void PxAnimation::reset() {
    stop();
    set_curFrame(reversed ? get_numFrames() - 1 : 0);
}

void PxAnimation::finish() {
    stop();
    set_curFrame(endOfRun());
}

void PxAnimation::pause() { paused = true; }

void PxAnimation::resume() { paused = false; }

void PxAnimation::reverse() {
    reversed = !reversed;
    if (finished) play(false, reversed);
}

double PxAnimation::set_frameRate(double value) {
    frameRate = value;
    delay = value > 0 ? 1.0 / value : 0;
    return value;
}

double PxAnimation::setFrameRateByName(double value) {
    if (!std::isfinite(value) || value > kMaxFrameRate)
        throw rt::Error("PxAnimation.frameRate " + rt::Dynamic(value).toString() + " is not a frame rate of at most " +
                        rt::Dynamic(kMaxFrameRate).toString() + " a second; " + rt::Dynamic(frameRate).toString() +
                        " is kept");
    return set_frameRate(value);
}

// Inline: the animation step takes it on every frame a sprite moves on.
[[gnu::always_inline]] inline void PxAnimation::showCurFrame() {
    const bool inList = frames && curFrame >= 0 && curFrame < get_numFrames();
    set_curIndex(inList ? (*frames)[size_t(curFrame)] : 0);
    if (finished && parent) parent->fireFinishCallback(name);
}

int32_t PxAnimation::set_curFrame(int32_t frame) {
    const int32_t last = get_numFrames() - 1;
    const int64_t pos = playOrder(frame);
    if (pos < 0) {
        curFrame = randomFrame(last);
    } else if (!looped && pos > last) {
        finished = true;
        curFrame = endOfRun();
    } else {
        curFrame = frame;
    }
    showCurFrame();
    return frame;
}

int32_t PxAnimation::set_curIndex(int32_t value) { return showIndex(value); }

void PxAnimation::update(double elapsed) {
    if (idle()) return;
    _frameTimer += elapsed;
    if (!(_frameTimer > delay)) return;
    // More frames due than anyone could watch (a rate, delay or timer written from outside):
    // one jump to where stepping would have led, not billions of steps.
    if (!(_frameTimer / delay <= kMaxStepsPerUpdate + 1)) {
        leap();
        return;
    }
    const int32_t last = get_numFrames() - 1;
    while (_frameTimer > delay && !finished) {
        _frameTimer -= delay;
        // A frame written from outside at either end of Int wraps instead of overflowing.
        const int32_t next = reversed ? (looped && (curFrame == 0 || curFrame == INT32_MIN) ? last : curFrame - 1)
                                      : (looped && (curFrame == last || curFrame == INT32_MAX) ? 0 : curFrame + 1);
        // A looped step onto a position of the list is all set_curFrame does on most steps:
        // taken here without its call and its checks for the ends of the run.
        if (looped && frames && next >= 0 && size_t(next) < frames->size()) {
            curFrame = next;
            showCurFrame();
        } else {
            set_curFrame(next);
        }
        // A callback may have destroyed this animation or its list.
        if (!frames) return;
    }
}

void PxAnimation::leap() {
    // The loop above leaves the timer in (0, delay]; a timer no number can carry starts again.
    const double due = std::ceil(_frameTimer / delay) - 1;
    _frameTimer = std::isfinite(_frameTimer) ? std::fmod(_frameTimer, delay) : 0;
    const int32_t count = get_numFrames(), last = count - 1;
    const int64_t pos = playOrder(curFrame);
    int64_t target;
    if (!looped) {
        // Past the end of the run: the step that finishes it.
        target = due > double(last - pos) ? int64_t(last) + 1 : pos + int64_t(due);
    } else {
        // Whole turns of the loop change nothing; a count past any number's precision lands anywhere.
        const int64_t turn = count > 0 && std::isfinite(due) ? int64_t(std::fmod(due, double(count))) : 0;
        const int64_t from = pos >= 0 && pos <= last ? pos : 0;
        target = count > 0 ? (from + turn) % count : 0;
    }
    set_curFrame(int32_t(reversed ? int64_t(last) - target : target));
}

void PxAnimation::destroy() {
    frames.reset();
    name.reset();
    PxBaseAnimation::destroy();
}

PxBaseAnimationPtr PxAnimation::clone(PxAnimationController* newParent) {
    return std::make_shared<PxAnimation>(newParent, name, frames, frameRate, looped, flipX, flipY);
}

RT_REGISTER_CLASS(PxAnimation)

void PxAnimation::describe(rt::ClassBuilder<PxAnimation>& c) {
    c.name("engine.animation.PxAnimation").parent<PxBaseAnimation>();
    c.property("frameRate", &PxAnimation::frameRate, &PxAnimation::setFrameRateByName);
    c.property("curFrame", &PxAnimation::curFrame, &PxAnimation::set_curFrame);
    c.property("numFrames", &PxAnimation::get_numFrames);
    c.field("delay", &PxAnimation::delay);
    c.field("finished", &PxAnimation::finished);
    c.field("paused", &PxAnimation::paused);
    c.field("looped", &PxAnimation::looped);
    c.field("reversed", &PxAnimation::reversed);
    c.field("flipX", &PxAnimation::flipX);
    c.field("flipY", &PxAnimation::flipY);
    c.property("frames", &PxAnimation::get_frames);
    c.field("_frameTimer", &PxAnimation::_frameTimer);
    c.method("play", [](PxAnimation& a, std::optional<bool> force, std::optional<bool> reversed,
                        std::optional<int32_t> frame) {
        a.play(force.value_or(false), reversed.value_or(false), frame.value_or(0));
    });
    c.method("stop", [](PxAnimation& a) { a.stop(); });
    c.method("reset", [](PxAnimation& a) { a.reset(); });
    c.method("pause", [](PxAnimation& a) { a.pause(); });
    c.method("finish", [](PxAnimation& a) { a.finish(); });
    c.method("resume", [](PxAnimation& a) { a.resume(); });
    c.method("restart", [](PxAnimation& a) { a.restart(); });
    c.method("reverse", [](PxAnimation& a) { a.reverse(); });
    c.method("set_curFrame", &PxAnimation::set_curFrame);
    c.method("set_frameRate", &PxAnimation::set_frameRate);
    c.method("get_numFrames", &PxAnimation::get_numFrames);
}
