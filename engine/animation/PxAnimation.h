#pragma once
// A list of frame positions played at a frame rate, once or looped, forward or reversed, with
// flips the sprite applies while the animation is current.

#include "engine/animation/PxBaseAnimation.h"

#include <vector>

class PxAnimation;
using PxAnimationPtr = std::shared_ptr<PxAnimation>;
// Shared by reference: clones and copies made without dropping a position hold the same list.
using PxFrameList = std::shared_ptr<std::vector<int32_t>>;

class PxAnimation : public PxBaseAnimation {
    RT_CLASS(PxAnimation)

public:
    PxAnimation(PxAnimationController* parent, std::optional<std::string> name, PxFrameList frames,
                double frameRate = 0, bool looped = true, bool flipX = false, bool flipY = false);

    void play(bool force = false, bool reversed = false, int32_t frame = 0);
    void restart();
    void stop();
    void reset();
    void finish();
    void pause();
    void resume();
    void reverse();

    double set_frameRate(double value);
    int32_t set_curFrame(int32_t frame);
    int32_t get_numFrames() const { return frames ? int32_t(frames->size()) : 0; }
    // A copy of the positions, for by-name readers.
    std::vector<int32_t> get_frames() const { return frames ? *frames : std::vector<int32_t>(); }

    // Final, so a step calls them directly.
    int32_t set_curIndex(int32_t value) final;
    void update(double elapsed) final;
    // Time does not move it on: no rate (or a delay written by name that is no length), finished
    // or paused.
    bool idle() const { return !(delay > 0) || finished || paused; }
    void destroy() override;
    PxBaseAnimationPtr clone(PxAnimationController* parent) override;

    // The fastest rate a write by name may give: more frames a second than any screen shows.
    static constexpr double kMaxFrameRate = 1000;
    // Frames one update steps through one by one, each shown and reported; when more are due the
    // animation jumps to where they lead, reporting the frame it lands on.
    static constexpr int kMaxStepsPerUpdate = 128;

    double frameRate = 0;
    int32_t curFrame = 0;
    double delay = 0;
    bool finished = true;
    bool paused = true;
    bool looped = true;
    bool reversed = false;
    bool flipX = false;
    bool flipY = false;
    PxFrameList frames;
    double _frameTimer = 0;

private:
    // 0 is the start of the run in either direction (wide: any Int may be written from outside).
    int64_t playOrder(int32_t frame) const { return reversed ? int64_t(get_numFrames()) - 1 - frame : frame; }
    void leap();
    // A write by name: a rate that is not a number, or faster than kMaxFrameRate, is refused.
    double setFrameRateByName(double value);
    int32_t endOfRun() const { return reversed ? 0 : get_numFrames() - 1; }
    // What every move to curFrame ends with: its frame shown (index 0 off the list), and a
    // finished run reported.
    void showCurFrame();
};
