#pragma once
// The toast announcing an unlocked achievement: a black box with the achievement's icon, name
// and description that fades in, stays, fades out and then calls onFinish. Building it saves the
// settings, which is how a fresh unlock reaches the save file.

#include "engine/PxCamera.h"
#include "engine/group/PxTypedSpriteGroup.h"
#include "engine/tweens/PxTween.h"
#include "runtime/Function.h"

#include <memory>
#include <string>

class AchievementObject : public PxTypedSpriteGroup<PxSprite> {
    RT_CLASS(AchievementObject)

public:
    // Built and started; the caller adds it to its state or group. A tag with no row of the table
    // gets an empty toast (traced) that still runs its timeline and calls onFinish.
    static std::shared_ptr<AchievementObject> make(const std::string& name, const PxCameraPtr& camera = nullptr);

    void destroy() override;

    rt::Function onFinish;
    PxTweenPtr alphaTween;

    // Use make(): the fade needs the toast as a shared object.
    AchievementObject();

private:
    void build(const std::string& name, const PxCameraPtr& camera);
};

using AchievementObjectPtr = std::shared_ptr<AchievementObject>;
