#pragma once
// A list of sounds sharing a volume factor. A sound belongs to at most one group; the sound's
// `group` and the group's add/remove keep each other in step.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <vector>

class PxSound;
class PxSoundGroup;
using PxSoundPtr = std::shared_ptr<PxSound>;
using PxSoundGroupPtr = std::shared_ptr<PxSoundGroup>;

class PxSoundGroup : public rt::Object {
    RT_CLASS(PxSoundGroup)

public:
    explicit PxSoundGroup(double volume = 1);

    // False when the sound is already a member (or null); moves it out of its old group.
    bool add(const PxSoundPtr& sound);
    bool remove(const PxSoundPtr& sound);
    void pause();
    void resume();

    double get_volume() const { return volume; }
    // Not clamped; every member hears the new factor at once.
    double set_volume(double value);
    bool contains(const PxSound* sound) const;

    std::vector<PxSoundPtr> sounds;
    double volume = 1;

private:
    friend class PxSound;
    void eraseMember(const PxSound* sound);
};
