#pragma once
// The black wipe of every screen change: a black block led by a soft gradient edge slides down
// over the screen (closing: then finishCallback performs the switch) or off it (opening: then it
// closes itself).

#include "engine/tweens/PxTween.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "source/screens/MusicBeatSubstate.h"

#include <memory>

class PxCamera;
class PxSprite;

class CustomFadeTransition : public MusicBeatSubstate {
    RT_CLASS(CustomFadeTransition)

public:
    // Builds the sprites; make() also starts the wipe, as every caller wants.
    CustomFadeTransition(double duration, bool isTransIn);
    static std::shared_ptr<CustomFadeTransition> make(double duration, bool isTransIn);

    void destroy() override;
    void update(double elapsed) override;

    std::shared_ptr<PxTween> leTween;
    bool isTransIn = false;
    std::shared_ptr<PxSprite> transBlack;
    std::shared_ptr<PxSprite> transGradient;
    // The closing wipe has called finishCallback (it does so once).
    bool finished = false;

    static rt::Function finishCallback;
    static std::shared_ptr<PxCamera> nextCamera;

private:
    void start(double duration);
    void attachBlock();
    static void runFinishCallback();
};
