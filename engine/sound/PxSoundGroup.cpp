/*
 * Keeps a list of sounds under one volume factor and passes pause, resume and volume changes on to
 * its members. Membership is held on both sides, in this list and in the sound's own group link,
 * so add and remove change the two together.
 */
#include "engine/sound/PxSoundGroup.h"

#include "engine/sound/PxSound.h"

#include <algorithm>

// The list is still empty here, so set_volume only stores the factor.
PxSoundGroup::PxSoundGroup(double volume_) { set_volume(volume_); }

bool PxSoundGroup::contains(const PxSound* sound) const {
    return std::any_of(sounds.begin(), sounds.end(), [sound](const PxSoundPtr& s) { return s.get() == sound; });
}

void PxSoundGroup::eraseMember(const PxSound* sound) {
    auto it = std::find_if(sounds.begin(), sounds.end(), [sound](const PxSoundPtr& s) { return s.get() == sound; });
    if (it != sounds.end()) sounds.erase(it);
}

bool PxSoundGroup::add(const PxSoundPtr& sound) {
    if (!sound || contains(sound.get())) return false;
    sounds.push_back(sound);
    // shared_from_this needs the group to be owned by a shared_ptr already, so a group built on
    // the stack cannot take members.
    sound->set_group(std::static_pointer_cast<PxSoundGroup>(shared_from_this()));
    return true;
}

bool PxSoundGroup::remove(const PxSoundPtr& sound) {
    if (!sound || !contains(sound.get())) return false;
    if (sound->get_group().get() == this) sound->set_group(nullptr);
    eraseMember(sound.get());  // a member whose own link points elsewhere still leaves
    return true;
}

void PxSoundGroup::pause() {
    // Index and size are read afresh on each turn, so no iterator is held across the call into the
    // sound.
    for (std::size_t i = 0; i < sounds.size(); ++i) sounds[i]->pause();
}

void PxSoundGroup::resume() {
    for (std::size_t i = 0; i < sounds.size(); ++i) sounds[i]->resume();
}

double PxSoundGroup::set_volume(double value) {
    volume = value;
    // The factor is stored before this loop, so a member that reads it back while recomputing gets
    // the new one.
    for (std::size_t i = 0; i < sounds.size(); ++i) sounds[i]->updateTransform();
    return value;
}

RT_REGISTER_CLASS(PxSoundGroup)

void PxSoundGroup::describe(rt::ClassBuilder<PxSoundGroup>& c) {
    c.name("engine.sound.PxSoundGroup").parent<rt::Object>();
    c.constructor<double>({"volume"}, {1.0});
    c.field("sounds", &PxSoundGroup::sounds);
    c.property("volume", &PxSoundGroup::get_volume, &PxSoundGroup::set_volume);
    c.method("add", [](PxSoundGroup& g, PxSoundPtr s) { return g.add(s); });
    c.method("remove", [](PxSoundGroup& g, PxSoundPtr s) { return g.remove(s); });
    c.method("pause", [](PxSoundGroup& g) { g.pause(); });
    c.method("resume", [](PxSoundGroup& g) { g.resume(); });
}
