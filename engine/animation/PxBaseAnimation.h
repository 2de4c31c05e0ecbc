#pragma once
// The base of everything a sprite's animation controller can play: it knows its controller, its
// name and the frame position it wants shown.

#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PxAnimationController;
class PxBaseAnimation;
using PxBaseAnimationPtr = std::shared_ptr<PxBaseAnimation>;

class PxBaseAnimation : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxBaseAnimation)

public:
    PxBaseAnimation(PxAnimationController* parent, std::optional<std::string> name);
    ~PxBaseAnimation() override = default;

    // Shows the value on the sprite while this animation is its controller's current one.
    virtual int32_t set_curIndex(int32_t value);
    // set_curIndex's own work, inline where the controller is known (PxAnimationController.h).
    inline int32_t showIndex(int32_t value);
    void destroy() override;
    virtual void update(double elapsed);
    // Null in the base: only playable kinds can be copied to another controller.
    virtual PxBaseAnimationPtr clone(PxAnimationController* parent);
    // The parent as a shared object for by-name readers; null when it is not shared.
    std::shared_ptr<PxAnimationController> get_parent() const;

    // Raw: the controller owns its animations, never the other way round.
    PxAnimationController* parent = nullptr;
    std::optional<std::string> name;
    int32_t curIndex = 0;
};
