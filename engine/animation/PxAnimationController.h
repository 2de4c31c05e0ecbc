#pragma once
// A sprite's animation player: keeps its named animations, builds them from the sprite's frames
// (by position, name, numbered name or prefix), plays one at a time and turns its progress into
// the frame the sprite shows.

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxPrerotatedAnimation.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxSprite;
class PxFrame;
class PxAnimationController;
using PxAnimationControllerPtr = std::shared_ptr<PxAnimationController>;

class PxAnimationController : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxAnimationController)

public:
    // Ordered by name so listing and copying are repeatable.
    using AnimationMap = std::map<std::string, PxAnimationPtr>;
    using AnimationMapPtr = std::shared_ptr<AnimationMap>;
    using FrameVector = std::vector<std::shared_ptr<PxFrame>>;

    explicit PxAnimationController(PxSprite* sprite);

    // Building. A builder that finds no usable frame adds nothing.
    void add(const std::string& name, const PxFrameList& frames, double frameRate = 30.0, bool looped = true,
             bool flipX = false, bool flipY = false);
    void add(const std::string& name, std::vector<int32_t> frames, double frameRate = 30.0, bool looped = true,
             bool flipX = false, bool flipY = false);
    void addByNames(const std::string& name, const std::vector<std::string>& frameNames, int32_t frameRate = 30,
                    bool looped = true, bool flipX = false, bool flipY = false);
    void addByStringIndices(const std::string& name, const std::string& prefix,
                            const std::vector<std::string>& indices, const std::string& postfix,
                            int32_t frameRate = 30, bool looped = true, bool flipX = false, bool flipY = false);
    void addByIndices(const std::string& name, const std::string& prefix, const std::vector<int32_t>& indices,
                      const std::string& postfix, int32_t frameRate = 30, bool looped = true, bool flipX = false,
                      bool flipY = false);
    void addByPrefix(const std::string& name, const std::string& prefix, int32_t frameRate = 30,
                     bool looped = true, bool flipX = false, bool flipY = false);

    // Extending an existing animation's own frame list.
    void append(const std::string& name, const std::vector<int32_t>& frames);
    void appendByNames(const std::string& name, const std::vector<std::string>& frameNames);
    void appendByStringIndices(const std::string& name, const std::string& prefix,
                               const std::vector<std::string>& indices, const std::string& postfix);
    void appendByIndices(const std::string& name, const std::string& prefix, const std::vector<int32_t>& indices,
                         const std::string& postfix);
    void appendByPrefix(const std::string& name, const std::string& prefix);

    void byNamesHelper(std::vector<int32_t>& target, const std::vector<std::string>& frameNames) const;
    void byStringIndicesHelper(std::vector<int32_t>& target, const std::string& prefix,
                               const std::vector<std::string>& indices, const std::string& postfix) const;
    void byIndicesHelper(std::vector<int32_t>& target, const std::string& prefix,
                         const std::vector<int32_t>& indices, const std::string& postfix) const;
    // Sorts animFrames in place by the number in the middle of their names.
    void byPrefixHelper(std::vector<int32_t>& target, FrameVector& animFrames, const std::string& prefix) const;
    void findByPrefix(FrameVector& animFrames, const std::string& prefix) const;
    int32_t findSpriteFrame(const std::string& prefix, int32_t index, const std::string& postfix) const;
    int32_t getFrameIndex(const std::shared_ptr<PxFrame>& frame) const;

    // Playing. An unknown name leaves the current animation as it was; null stops it.
    void play(const std::optional<std::string>& animName, bool force = false, bool reversed = false,
              int32_t frame = 0);
    void pause();
    void resume();
    void stop();
    void reset();
    void finish();
    void reverse();
    void randomFrame();
    void update(double elapsed);
    // update(0) after the sprite turned: a prerotated animation picks its copy for the angle; a
    // playing one moves on only when its timer is past its delay (after a rate change).
    void angleChanged() {
        // Every sprite turning every frame comes here: skip the call when it would do nothing.
        if (const PxAnimation* anim = _curAnim.get(); anim && (anim->idle() || !(anim->_frameTimer > anim->delay)))
            return;
        update(0);
    }

    // Managing.
    PxAnimationPtr getByName(const std::string& name) const;
    bool exists(const std::string& name) const;
    std::vector<std::string> getNameList() const;
    std::vector<PxAnimationPtr> getAnimationList() const;
    void rename(const std::string& oldName, const std::string& newName);
    void remove(const std::string& name);
    void clearAnimations();
    void clearPrerotated();
    void destroyAnimations();
    void createPrerotated(PxAnimationController* parent = nullptr);
    PxAnimationController* copyFrom(const PxAnimationController& other);
    void fireCallback();
    void fireFinishCallback(const std::optional<std::string>& name = std::nullopt);
    void destroy() override;

    // Properties.
    const PxAnimationPtr& get_curAnim() const { return _curAnim; }
    PxAnimationPtr set_curAnim(PxAnimationPtr anim);
    int32_t set_frameIndex(int32_t value);
    std::optional<std::string> get_frameName() const;
    std::optional<std::string> set_frameName(const std::optional<std::string>& value);
    std::optional<std::string> get_name() const;
    std::optional<std::string> set_name(const std::optional<std::string>& value);
    bool get_paused() const;
    bool set_paused(bool value);
    bool get_finished() const;
    bool set_finished(bool value);
    int32_t get_frames() const;
    // By-name readers get shared objects; null where the owner is not shared.
    std::shared_ptr<PxSprite> get_spriteObject() const;
    // A snapshot of the map for by-name readers (a "rt.StringMap").
    rt::ObjectPtr get_animationMap() const;

    int32_t frameIndex = -1;
    // (animation name or null, frame number within it, frame index)
    rt::Function callback;
    // (animation name)
    rt::Function finishCallback;
    // Raw: the sprite owns its controller.
    PxSprite* _sprite = nullptr;
    PxAnimationPtr _curAnim;
    // Null only while the sprite swaps its frames and keeps its animations.
    AnimationMapPtr _animations;
    PxPrerotatedAnimationPtr _prerotated;

private:
    void store(const std::string& name, PxFrameList frames, double frameRate, bool looped, bool flipX, bool flipY);
    PxAnimation* existing(const std::string& name) const;
    bool hasCollection() const;
    int32_t spriteNumFrames() const;
    void callFrameCallback(int32_t index);
};

inline int32_t PxBaseAnimation::showIndex(int32_t value) {
    curIndex = value;
    if (parent && parent->_curAnim.get() == this) parent->set_frameIndex(value);
    return value;
}
