/*
 * Keeps a sprite's named animations, plays one of them at a time and puts frames of the sprite's
 * collection on the sprite. The building methods resolve names, prefixes or numbers to positions
 * in that collection at the moment of the call, so the sprite needs its frames first. play() makes
 * a stored animation current, update() passes it the elapsed time, and set_frameIndex() shows a
 * position and reports it to the frame callback. While no animation is current, update() lets the
 * prerotated copies follow the sprite's angle instead. The sprite is borrowed through a raw
 * pointer that destroy() clears, and callbacks may change or drop the controller in the middle of
 * a call.
 */
#include "engine/animation/PxAnimationController.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "engine/math/PxRandom.h"
#include "runtime/Containers.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {
// The number in a frame name between the prefix and the postfix, if there is one.
std::optional<int32_t> middleNumber(const std::string& name, size_t prefixLength, size_t postfixLength) {
    // Both cuts are clamped to the name, and swapped when prefix and postfix overlap, so substr
    // always gets a valid range. "run12.png" with lengths 3 and 4 gives start 3 and end 5, hence
    // "12".
    const int64_t len = int64_t(name.size());
    int64_t start = std::clamp<int64_t>(int64_t(prefixLength), 0, len);
    int64_t end = std::clamp<int64_t>(len - int64_t(postfixLength), 0, len);
    if (start > end) std::swap(start, end);
    return rt::parseInt(std::string_view(name).substr(size_t(start), size_t(end - start)));
}

// A string shorter than the prefix compares unequal, and an empty prefix matches every string.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The size test comes first because the unsigned subtraction would wrap for a shorter string and
// compare() would throw on that position.
bool endsWith(const std::string& s, const std::string& postfix) {
    return s.size() >= postfix.size() && s.compare(s.size() - postfix.size(), postfix.size(), postfix) == 0;
}

// Callbacks take the name as a Dynamic, so a missing name is passed as a default-constructed one
// rather than as an empty string.
rt::Dynamic nameValue(const std::optional<std::string>& name) { return name ? rt::Dynamic(*name) : rt::Dynamic(); }
}  // namespace

PxAnimationController::PxAnimationController(PxSprite* sprite)
    : _sprite(sprite), _animations(std::make_shared<AnimationMap>()) {}

// ---- sprite access ----

bool PxAnimationController::hasCollection() const { return _sprite && _sprite->frames; }

// Without a sprite the count is 0, which makes add() and append() drop every frame number from 0
// up.
int32_t PxAnimationController::spriteNumFrames() const { return _sprite ? _sprite->numFrames : 0; }

// An animation whose frame list is gone, as after its destroy(), counts as missing. The append
// methods rely on this when they dereference frames. The pointer is borrowed from the map and
// lasts no longer than the entry and its other holders.
PxAnimation* PxAnimationController::existing(const std::string& name) const {
    if (!_animations) return nullptr;
    auto it = _animations->find(name);
    return it == _animations->end() || !it->second->frames ? nullptr : it->second.get();
}

// Replaces an entry of the same name without stopping it. If the old animation is current,
// _curAnim still holds it and it plays on until another play() or removal.
void PxAnimationController::store(const std::string& name, PxFrameList frames, double frameRate, bool looped,
                                  bool flipX, bool flipY) {
    // destroy() leaves the map null, so adding afterwards starts a new one.
    if (!_animations) _animations = std::make_shared<AnimationMap>();
    (*_animations)[name] = std::make_shared<PxAnimation>(this, name, std::move(frames), frameRate, looped, flipX, flipY);
}

// ---- building ----

void PxAnimationController::add(const std::string& name, const PxFrameList& frames, double frameRate, bool looped,
                                bool flipX, bool flipY) {
    // Frame numbers at or past the sprite's frame count are dropped. When none is, the animation
    // keeps the caller's own list, and later changes to that list reach the animation.
    if (!frames) return;
    const int32_t numFrames = spriteNumFrames();
    PxFrameList kept = frames;
    // Walking from the back keeps the lower positions of kept in step with frames while entries
    // are erased. With 4 sprite frames, {0, 5, 2, 7} loses 7 at position 3, then 5 at position 1,
    // and {0, 2} remains.
    for (size_t i = frames->size(); i-- > 0;) {
        if ((*frames)[i] < numFrames) continue;
        // Copy once, so the caller's list never changes.
        if (kept == frames) kept = std::make_shared<std::vector<int32_t>>(*frames);
        // Position i is still the same entry in both lists here, because the erasures so far were
        // all behind it.
        kept->erase(kept->begin() + std::ptrdiff_t(i));
    }
    // With nothing left, an animation already stored under this name stays as it was.
    if (kept->empty()) return;
    store(name, std::move(kept), frameRate, looped, flipX, flipY);
}

void PxAnimationController::add(const std::string& name, std::vector<int32_t> frames, double frameRate, bool looped,
                                bool flipX, bool flipY) {
    // The list is moved into a new shared one, so nobody else holds it.
    add(name, std::make_shared<std::vector<int32_t>>(std::move(frames)), frameRate, looped, flipX, flipY);
}

// Like the other adds that search the collection, this gathers positions in a fresh list and
// stores it if at least one was found. A search without a hit therefore keeps an existing
// animation of that name.
void PxAnimationController::addByNames(const std::string& name, const std::vector<std::string>& frameNames,
                                       int32_t frameRate, bool looped, bool flipX, bool flipY) {
    if (!hasCollection()) return;
    auto positions = std::make_shared<std::vector<int32_t>>();
    byNamesHelper(*positions, frameNames);
    if (!positions->empty()) store(name, std::move(positions), frameRate, looped, flipX, flipY);
}

// The indices are text and are joined as they stand: "run", "007" and ".png" look up "run007.png",
// while "7" would look up "run7.png".
void PxAnimationController::addByStringIndices(const std::string& name, const std::string& prefix,
                                               const std::vector<std::string>& indices, const std::string& postfix,
                                               int32_t frameRate, bool looped, bool flipX, bool flipY) {
    if (!hasCollection()) return;
    auto positions = std::make_shared<std::vector<int32_t>>();
    byStringIndicesHelper(*positions, prefix, indices, postfix);
    if (!positions->empty()) store(name, std::move(positions), frameRate, looped, flipX, flipY);
}

// The indices are compared as numbers, so 7 finds "run007.png" as well as "run7.png", whichever
// comes first in the collection.
void PxAnimationController::addByIndices(const std::string& name, const std::string& prefix,
                                         const std::vector<int32_t>& indices, const std::string& postfix,
                                         int32_t frameRate, bool looped, bool flipX, bool flipY) {
    if (!hasCollection()) return;
    auto positions = std::make_shared<std::vector<int32_t>>();
    byIndicesHelper(*positions, prefix, indices, postfix);
    if (!positions->empty()) store(name, std::move(positions), frameRate, looped, flipX, flipY);
}

void PxAnimationController::addByPrefix(const std::string& name, const std::string& prefix, int32_t frameRate,
                                        bool looped, bool flipX, bool flipY) {
    if (!hasCollection()) return;
    FrameVector found;
    // The matching frames are collected first because their order in the animation comes from
    // sorting them together, not from the collection.
    findByPrefix(found, prefix);
    if (found.empty()) return;
    auto positions = std::make_shared<std::vector<int32_t>>();
    byPrefixHelper(*positions, found, prefix);
    if (!positions->empty()) store(name, std::move(positions), frameRate, looped, flipX, flipY);
}

// ---- extending ----

void PxAnimationController::append(const std::string& name, const std::vector<int32_t>& frames) {
    // The new positions go into the list the animation holds. Clones, copies and a caller's list
    // passed to add() may share it, and they grow too.
    PxAnimation* anim = existing(name);
    if (!anim) return;
    const int32_t numFrames = spriteNumFrames();
    for (int32_t f : frames)
        if (f < numFrames) anim->frames->push_back(f);
}

void PxAnimationController::appendByNames(const std::string& name, const std::vector<std::string>& frameNames) {
    PxAnimation* anim = existing(name);
    // The helper writes straight into the animation's list, so an animation that is playing has
    // the longer run from its next step on.
    if (anim && hasCollection()) byNamesHelper(*anim->frames, frameNames);
}

void PxAnimationController::appendByStringIndices(const std::string& name, const std::string& prefix,
                                                  const std::vector<std::string>& indices,
                                                  const std::string& postfix) {
    PxAnimation* anim = existing(name);
    if (anim && hasCollection()) byStringIndicesHelper(*anim->frames, prefix, indices, postfix);
}

void PxAnimationController::appendByIndices(const std::string& name, const std::string& prefix,
                                            const std::vector<int32_t>& indices, const std::string& postfix) {
    PxAnimation* anim = existing(name);
    if (anim && hasCollection()) byIndicesHelper(*anim->frames, prefix, indices, postfix);
}

void PxAnimationController::appendByPrefix(const std::string& name, const std::string& prefix) {
    PxAnimation* anim = existing(name);
    if (!anim || !hasCollection()) return;
    FrameVector found;
    findByPrefix(found, prefix);
    // Only the frames found by this call are sorted; they follow the existing positions, which
    // keep their order.
    if (!found.empty()) byPrefixHelper(*anim->frames, found, prefix);
}

// ---- helpers ----

void PxAnimationController::byNamesHelper(std::vector<int32_t>& target,
                                          const std::vector<std::string>& frameNames) const {
    if (!hasCollection()) return;
    const auto& hash = _sprite->frames->framesHash;
    // The order of the names becomes the order of play, a repeated name repeats its frame, and an
    // unknown name is skipped.
    for (const auto& frameName : frameNames) {
        auto it = hash.find(frameName);
        if (it == hash.end()) continue;
        // The hash yields the frame object but not its position, so the list is searched for it. A
        // frame in the hash but not in the list gives -1 and is left out.
        const int32_t position = getFrameIndex(it->second);
        if (position != -1) target.push_back(position);
    }
}

void PxAnimationController::byStringIndicesHelper(std::vector<int32_t>& target, const std::string& prefix,
                                                  const std::vector<std::string>& indices,
                                                  const std::string& postfix) const {
    if (!hasCollection()) return;
    const auto& hash = _sprite->frames->framesHash;
    // One buffer serves all lookups, and assign() discards the previous key while keeping its
    // storage.
    std::string key;
    for (const auto& index : indices) {
        key.assign(prefix).append(index).append(postfix);
        auto it = hash.find(key);
        if (it == hash.end()) continue;
        const int32_t position = getFrameIndex(it->second);
        if (position != -1) target.push_back(position);
    }
}

void PxAnimationController::byIndicesHelper(std::vector<int32_t>& target, const std::string& prefix,
                                            const std::vector<int32_t>& indices, const std::string& postfix) const {
    // Each index scans the collection again, so the cost grows with indices times frames.
    for (int32_t index : indices) {
        const int32_t position = findSpriteFrame(prefix, index, postfix);
        if (position != -1) target.push_back(position);
    }
}

void PxAnimationController::byPrefixHelper(std::vector<int32_t>& target, FrameVector& animFrames,
                                           const std::string& prefix) const {
    // The front frame's name is dereferenced below. findByPrefix() delivers named frames only, but
    // this check also covers a list filled in another way.
    if (animFrames.empty() || !animFrames.front() || !animFrames.front()->name) return;
    // The first frame's extension (from the first "." past the prefix) is taken as everyone's.
    const std::string& first = *animFrames.front()->name;
    // The search starts past the prefix so that a dot inside the prefix is not taken for the
    // extension. For prefix "run" and "run01.png" the dot is at 5 and the postfix length is 9 - 5
    // = 4.
    const size_t dot = prefix.size() <= first.size() ? first.find('.', prefix.size()) : std::string::npos;
    const size_t postfixLength = dot == std::string::npos ? 0 : first.size() - dot;
    // Reorders animFrames in place, after both lengths were taken from the frame that was in
    // front. The positions are then pushed in the sorted order.
    PxFrame::sort(animFrames, int(prefix.size()), int(postfixLength));
    for (const auto& frame : animFrames) {
        const int32_t position = getFrameIndex(frame);
        if (position != -1) target.push_back(position);
    }
}

// Appends matches in collection order and skips null and unnamed frames, which lets
// byPrefixHelper() read the front name.
void PxAnimationController::findByPrefix(FrameVector& animFrames, const std::string& prefix) const {
    if (!hasCollection()) return;
    for (const auto& frame : _sprite->frames->frames)
        if (frame && frame->name && startsWith(*frame->name, prefix)) animFrames.push_back(frame);
}

// Returns the first position whose name has the prefix, the postfix and the given number between
// them, or -1. A name with no number there never matches, because an empty optional differs from
// every index.
int32_t PxAnimationController::findSpriteFrame(const std::string& prefix, int32_t index,
                                               const std::string& postfix) const {
    if (!hasCollection()) return -1;
    const auto& list = _sprite->frames->frames;
    // The search stays within both the list and the sprite's frame count. A negative count is
    // raised to 0 before the cast, which would otherwise turn it into a huge unsigned number.
    const size_t count = std::min(list.size(), size_t(std::max(spriteNumFrames(), 0)));
    for (size_t i = 0; i < count; ++i) {
        const auto& frame = list[i];
        if (!frame || !frame->name) continue;
        const std::string& name = *frame->name;
        if (!startsWith(name, prefix) || !endsWith(name, postfix)) continue;
        if (middleNumber(name, prefix.size(), postfix.size()) == index) return int32_t(i);
    }
    return -1;
}

// Compares frame pointers, not names or contents, so an equal frame from another collection gives
// -1. The search is linear and returns the first occurrence.
int32_t PxAnimationController::getFrameIndex(const std::shared_ptr<PxFrame>& frame) const {
    if (!hasCollection()) return -1;
    const auto& list = _sprite->frames->frames;
    auto it = std::find(list.begin(), list.end(), frame);
    return it == list.end() ? -1 : int32_t(it - list.begin());
}

// ---- playing ----

void PxAnimationController::play(const std::optional<std::string>& animName, bool force, bool reversed,
                                 int32_t frame) {
    // No name means no animation: the current one is stopped and released, and the sprite keeps
    // the frame it shows.
    if (!animName) {
        if (_curAnim) _curAnim->stop();
        _curAnim = nullptr;
        return;
    }
    // This reference keeps the animation alive through its own play(), even if a callback removes
    // it from the map.
    PxAnimationPtr anim;
    if (_animations) {
        auto it = _animations->find(*animName);
        if (it != _animations->end()) anim = it->second;
    }
    // An unknown name changes nothing, and the current animation goes on.
    if (!anim) return;

    // Callbacks run while the animation plays may drop this controller.
    auto keepAlive = weak_from_this().lock();
    // The old flips stay false when nothing was current or the same name is played again. A
    // flipped animation started from nothing, or replayed, therefore marks the sprite dirty below.
    bool oldFlipX = false;
    bool oldFlipY = false;
    if (_curAnim && _curAnim->name != animName) {
        oldFlipX = _curAnim->flipX;
        oldFlipY = _curAnim->flipY;
        _curAnim->stop();
    }
    // Set before play() runs, because callFrameCallback() takes the name and position it reports
    // from _curAnim.
    _curAnim = anim;
    anim->play(force, reversed, frame);
    // The sprite is tested after play(), since a callback may have destroyed this controller and
    // cleared the pointer. Going from a flipX animation to an unflipped one leaves true against
    // false and marks the sprite dirty.
    if ((anim->flipX != oldFlipX || anim->flipY != oldFlipY) && _sprite) _sprite->dirty = true;
}

void PxAnimationController::pause() {
    if (_curAnim) _curAnim->pause();
}

void PxAnimationController::resume() {
    if (_curAnim) _curAnim->resume();
}

// The animation stays current, so its name and position can still be read; play() without a name
// also releases it.
void PxAnimationController::stop() {
    if (_curAnim) _curAnim->stop();
}

void PxAnimationController::reset() {
    // The local reference is needed because reset() shows a frame and reports the finish, and a
    // callback may then replace _curAnim. The same holds for finish() and reverse(), while
    // pause(), resume() and stop() just set flags.
    if (auto anim = _curAnim) anim->reset();
}

void PxAnimationController::finish() {
    if (auto anim = _curAnim) anim->finish();
}

void PxAnimationController::reverse() {
    if (auto anim = _curAnim) anim->reverse();
}

void PxAnimationController::randomFrame() {
    // The animation is released first, or a later update could move the sprite off the random
    // frame.
    if (_curAnim) _curAnim->stop();
    _curAnim = nullptr;
    // The upper bound is kept at 0 when there are no frames; set_frameIndex() then returns without
    // showing anything.
    set_frameIndex(PxG::random->int_(0, std::max(spriteNumFrames() - 1, 0)));
}

void PxAnimationController::update(double elapsed) {
    // Only a callback can destroy this controller or swap the animation while it runs; without
    // one, no reference needs holding (this runs for every animated sprite every frame).
    if (!callback && !finishCallback) {
        // With no current animation, control falls through to the prerotated branch below.
        if (PxAnimation* anim = _curAnim.get()) {
            anim->update(elapsed);
            return;
        }
    }
    // With callbacks set, the controller and the animation are each held by a local reference
    // until the update returns.
    auto keepAlive = weak_from_this().lock();
    if (auto anim = _curAnim) {
        anim->update(elapsed);
    } else if (auto prerotated = _prerotated; prerotated && _sprite && !std::isnan(_sprite->angle)) {
        // A NaN angle keeps the copy shown instead of failing every frame.
        prerotated->set_angle(_sprite->angle);
    }
}

// ---- properties ----

PxAnimationPtr PxAnimationController::set_curAnim(PxAnimationPtr anim) {
    // Assigning the animation that is already current does not restart it. Another one gets a
    // plain play(): unforced, forward, from frame 0. Null stops the current animation and leaves
    // none.
    if (anim != _curAnim) {
        if (_curAnim) _curAnim->stop();
        if (anim) anim->play();
    }
    _curAnim = anim;
    return anim;
}

// Shows a position of the collection, wrapped by remainder. With 4 frames, 6 becomes 2 and -4
// becomes 0, but -1 stays -1, as the remainder keeps its sign; no frame is found for it and the
// sprite gets a null one.
int32_t PxAnimationController::set_frameIndex(int32_t value) {
    if (!hasCollection()) return frameIndex;
    PxSprite* sprite = _sprite;
    const int32_t count = sprite->numFrames;
    // Also keeps the remainder below from dividing by zero.
    if (count <= 0) return frameIndex;
    // A remainder costs a division; a position already in range is its own.
    if (value < 0 || value >= count) value = value % count;
    const auto& list = sprite->frames->frames;
    // Borrowed from the list: the sprite's collection keeps its frames while the sprite holds it.
    PxFrame* shown = value >= 0 && size_t(value) < list.size() ? list[size_t(value)].get() : nullptr;
    // Null for a position outside the list or an empty entry in it, which can occur when the
    // sprite's count and the list's length differ.
    if (shown)
        sprite->showCollectionFrame(shown);
    else
        sprite->showFrameOf(nullptr);
    // Stored before the callback runs, so a callback that reads frameIndex sees the new value.
    frameIndex = value;
    if (callback) callFrameCallback(value);
    // Read again after the callback: if that set another index, the other one is returned.
    return frameIndex;
}

// Passes the animation's name, the position within the animation and the frame index on the
// sprite. An animation over {4, 5, 6} at its second entry reports 1 and 5. Without an animation
// the index is passed for both numbers.
void PxAnimationController::callFrameCallback(int32_t index) {
    if (!callback) return;
    if (_curAnim)
        callback(nameValue(_curAnim->name), _curAnim->curFrame, index);
    else
        callback(rt::Dynamic(), index, index);
}

std::optional<std::string> PxAnimationController::get_frameName() const {
    return _sprite && _sprite->frame ? _sprite->frame->name : std::nullopt;
}

// Returns the given value whether or not it was found. An unknown name leaves both the shown frame
// and the running animation alone.
std::optional<std::string> PxAnimationController::set_frameName(const std::optional<std::string>& value) {
    if (!value || !hasCollection()) return value;
    const auto& hash = _sprite->frames->framesHash;
    auto it = hash.find(*value);
    if (it == hash.end()) return value;
    auto frame = it->second;
    // A frame chosen by name replaces the animation, so the current one is released before the
    // frame is shown.
    if (_curAnim) _curAnim->stop();
    _curAnim = nullptr;
    set_frameIndex(getFrameIndex(frame));
    return value;
}

std::optional<std::string> PxAnimationController::get_name() const {
    return _curAnim ? _curAnim->name : std::nullopt;
}

std::optional<std::string> PxAnimationController::set_name(const std::optional<std::string>& value) {
    // Uses an unforced play(), so assigning the name of the running animation does not restart it,
    // and an empty optional stops it.
    play(value);
    return value;
}

bool PxAnimationController::get_paused() const { return _curAnim ? _curAnim->paused : false; }

bool PxAnimationController::set_paused(bool value) {
    // Without a current animation the write has no effect, and get_paused() goes on answering
    // false.
    if (_curAnim) value ? _curAnim->pause() : _curAnim->resume();
    return value;
}

// Having no animation counts as finished, though not as paused.
bool PxAnimationController::get_finished() const { return _curAnim ? _curAnim->finished : true; }

bool PxAnimationController::set_finished(bool value) {
    // Only true acts, jumping to the end of the run; false does not restart anything.
    if (value) finish();
    return value;
}

// The number of frames the sprite has, not a list and not the length of the current animation.
int32_t PxAnimationController::get_frames() const { return spriteNumFrames(); }

std::shared_ptr<PxSprite> PxAnimationController::get_spriteObject() const {
    // Turns the raw pointer into a shared one through the sprite's own weak reference; null if no
    // shared pointer owns the sprite.
    return _sprite ? std::static_pointer_cast<PxSprite>(_sprite->weak_from_this().lock()) : nullptr;
}

// Builds a new map on each call. Adding or removing entries in it does not affect the controller,
// but the animations in it are the live ones.
rt::ObjectPtr PxAnimationController::get_animationMap() const {
    if (!_animations) return nullptr;
    auto map = std::make_shared<rt::StringMap>();
    for (const auto& [name, anim] : *_animations) map->set(name, rt::Dynamic(rt::ObjectPtr(anim)));
    return map;
}

// ---- managing ----

PxAnimationPtr PxAnimationController::getByName(const std::string& name) const {
    if (!_animations) return nullptr;
    auto it = _animations->find(name);
    return it == _animations->end() ? nullptr : it->second;
}

bool PxAnimationController::exists(const std::string& name) const {
    return _animations && _animations->count(name) > 0;
}

std::vector<std::string> PxAnimationController::getNameList() const {
    std::vector<std::string> names;
    if (_animations)
        for (const auto& entry : *_animations) names.push_back(entry.first);
    return names;
}

// The list holds its own references, so a caller can remove animations while walking through it.
std::vector<PxAnimationPtr> PxAnimationController::getAnimationList() const {
    std::vector<PxAnimationPtr> list;
    if (_animations)
        for (const auto& entry : *_animations) list.push_back(entry.second);
    return list;
}

void PxAnimationController::rename(const std::string& oldName, const std::string& newName) {
    // Renaming to the same name keeps the entry instead of dropping it.
    if (!_animations || oldName == newName) return;
    auto it = _animations->find(oldName);
    if (it == _animations->end()) return;
    // Held here because erasing the entry may release the last other reference.
    PxAnimationPtr anim = it->second;
    _animations->erase(it);
    (*_animations)[newName] = anim;
    // The animation's own name must match its key: play() compares it with the requested name, and
    // the callbacks report it. An entry that was already stored under the new name has been
    // replaced.
    anim->name = newName;
}

void PxAnimationController::remove(const std::string& name) {
    if (!_animations) return;
    auto it = _animations->find(name);
    if (it == _animations->end()) return;
    // Keeps the animation alive between leaving the map and its destroy() below.
    PxAnimationPtr anim = it->second;
    _animations->erase(it);
    // A destroyed animation must never be advanced or shown again.
    if (anim == _curAnim) _curAnim = nullptr;
    anim->destroy();
}

void PxAnimationController::clearAnimations() {
    // Both branches destroy every animation and leave an empty map; they differ in whether the map
    // object itself is kept.
    if (_animations && _animations.use_count() == 1) {
        // Ours alone: emptied in place, so a sprite's destroy or new frames allocate nothing.
        const AnimationMapPtr map = _animations;
        for (const auto& entry : *map) entry.second->destroy();
        map->clear();
    } else {
        // Someone else holds the map: it keeps its (destroyed) entries and we start a new one.
        if (_animations) {
            // Moving the map out leaves the member null during the loop, so the controller no
            // longer offers entries that are being destroyed.
            auto old = std::move(_animations);
            for (const auto& entry : *old) entry.second->destroy();
        }
        _animations = std::make_shared<AnimationMap>();
    }
    _curAnim = nullptr;
}

void PxAnimationController::clearPrerotated() {
    if (_prerotated) _prerotated->destroy();
    _prerotated = nullptr;
}

void PxAnimationController::destroyAnimations() {
    clearAnimations();
    clearPrerotated();
}

void PxAnimationController::createPrerotated(PxAnimationController* parent) {
    // The old animations go even if one of the checks below returns early, and the controller is
    // then left with neither animations nor prerotated copies.
    destroyAnimations();
    // Without a parent the controller serves as its own. With one, the baked angle step comes from
    // the parent's sprite, while the angle shown comes from this sprite.
    if (!parent) parent = this;
    if (!parent->_sprite || !_sprite) return;
    auto prerotated = std::make_shared<PxPrerotatedAnimation>(parent, parent->_sprite->bakedRotationAngle);
    // Without whole copies every later update would fail: such a sprite has no baked rotations.
    if (prerotated->rotations < 1) return;
    _prerotated = prerotated;
    if (!std::isnan(_sprite->angle)) prerotated->set_angle(_sprite->angle);
}

PxAnimationController* PxAnimationController::copyFrom(const PxAnimationController& other) {
    // Copying from itself would destroy the animations before they are read.
    if (&other == this) return this;
    destroyAnimations();
    if (other._animations)
        for (const auto& [name, anim] : *other._animations)
            add(name, anim->frames, anim->frameRate, anim->looped, anim->flipX, anim->flipY);
    if (other._prerotated) createPrerotated();
    if (auto name = other.get_name()) play(*name);
    // Comes after play(), which starts the animation at its beginning and would otherwise override
    // the copied index.
    set_frameIndex(other.frameIndex);
    return this;
}

// Reports the current index again without showing anything or changing state.
void PxAnimationController::fireCallback() { callFrameCallback(frameIndex); }

// PxAnimation calls this when its run ends, and again when an animation without a rate is played.
void PxAnimationController::fireFinishCallback(const std::optional<std::string>& name) {
    if (finishCallback) finishCallback(nameValue(name));
}

void PxAnimationController::destroy() {
    // Must precede clearing the map, because clearAnimations() always leaves one in place. With
    // the sprite gone as well, later lookups find no collection and return early.
    destroyAnimations();
    _animations = nullptr;
    callback = rt::Function();
    _sprite = nullptr;
}

// ---- reflection ----

RT_REGISTER_CLASS(PxAnimationController)

void PxAnimationController::describe(rt::ClassBuilder<PxAnimationController>& c) {
    using C = PxAnimationController;
    using OptS = std::optional<std::string>;
    using OptI = std::optional<int32_t>;
    using OptB = std::optional<bool>;
    using OptD = std::optional<double>;
    using Names = std::vector<std::string>;
    using Ints = std::vector<int32_t>;
    c.name("engine.animation.PxAnimationController").parent<rt::Object>();
    c.property("curAnim", &C::get_curAnim, &C::set_curAnim);
    // Reads take the field directly, while writes go through the setter, so a write by name also
    // shows the frame and runs the callback.
    c.property("frameIndex", &C::frameIndex, &C::set_frameIndex);
    c.property("frameName", &C::get_frameName, &C::set_frameName);
    c.property("name", &C::get_name, &C::set_name);
    c.property("paused", &C::get_paused, &C::set_paused);
    c.property("finished", &C::get_finished, &C::set_finished);
    c.property("frames", &C::get_frames);
    // The member is a raw pointer, so by-name readers get the shared form, without a setter.
    c.property("_sprite", &C::get_spriteObject);
    // Gives direct access to the member: a write here neither stops the old animation nor plays
    // the new one, unlike curAnim.
    c.field("_curAnim", &C::_curAnim);
    c.property("_animations", &C::get_animationMap);
    c.field("_prerotated", &C::_prerotated);
    c.field("callback", &C::callback);
    c.field("finishCallback", &C::finishCallback);

    // add() is overloaded, and this lambda takes the form with its own vector. Omitted arguments
    // become 30 frames a second, looped and unflipped, as in the other adds below.
    c.method("add", [](C& a, std::string n, Ints f, OptD rate, OptB loop, OptB fx, OptB fy) {
        a.add(n, std::move(f), rate.value_or(30.0), loop.value_or(true), fx.value_or(false), fy.value_or(false));
    });
    c.method("addByNames", [](C& a, std::string n, Names f, OptI rate, OptB loop, OptB fx, OptB fy) {
        a.addByNames(n, f, rate.value_or(30), loop.value_or(true), fx.value_or(false), fy.value_or(false));
    });
    c.method("addByStringIndices",
             [](C& a, std::string n, std::string pre, Names idx, std::string post, OptI rate, OptB loop, OptB fx,
                OptB fy) {
                 a.addByStringIndices(n, pre, idx, post, rate.value_or(30), loop.value_or(true), fx.value_or(false),
                                      fy.value_or(false));
             });
    c.method("addByIndices", [](C& a, std::string n, std::string pre, Ints idx, std::string post, OptI rate,
                                OptB loop, OptB fx, OptB fy) {
        a.addByIndices(n, pre, idx, post, rate.value_or(30), loop.value_or(true), fx.value_or(false),
                       fy.value_or(false));
    });
    c.method("addByPrefix", [](C& a, std::string n, std::string pre, OptI rate, OptB loop, OptB fx, OptB fy) {
        a.addByPrefix(n, pre, rate.value_or(30), loop.value_or(true), fx.value_or(false), fy.value_or(false));
    });
    c.method("append", [](C& a, std::string n, Ints f) { a.append(n, f); });
    c.method("appendByNames", [](C& a, std::string n, Names f) { a.appendByNames(n, f); });
    c.method("appendByStringIndices", [](C& a, std::string n, std::string pre, Names idx, std::string post) {
        a.appendByStringIndices(n, pre, idx, post);
    });
    c.method("appendByIndices", [](C& a, std::string n, std::string pre, Ints idx, std::string post) {
        a.appendByIndices(n, pre, idx, post);
    });
    c.method("appendByPrefix", [](C& a, std::string n, std::string pre) { a.appendByPrefix(n, pre); });
    c.method("findSpriteFrame", &C::findSpriteFrame);
    c.method("getFrameIndex", &C::getFrameIndex);
    // A call with no name, or a null one, reaches play() as an empty optional and stops the
    // current animation.
    c.method("play", [](C& a, OptS n, OptB force, OptB rev, OptI frame) {
        a.play(n, force.value_or(false), rev.value_or(false), frame.value_or(0));
    });
    c.method("pause", [](C& a) { a.pause(); });
    c.method("resume", [](C& a) { a.resume(); });
    c.method("stop", [](C& a) { a.stop(); });
    c.method("reset", [](C& a) { a.reset(); });
    c.method("finish", [](C& a) { a.finish(); });
    c.method("reverse", [](C& a) { a.reverse(); });
    c.method("randomFrame", [](C& a) { a.randomFrame(); });
    c.method("update", [](C& a, double e) { a.update(e); });
    c.method("set_curAnim", &C::set_curAnim);
    c.method("set_frameIndex", &C::set_frameIndex);
    c.method("set_frameName", &C::set_frameName);
    c.method("getByName", &C::getByName);
    c.method("exists", &C::exists);
    c.method("getNameList", &C::getNameList);
    c.method("getAnimationList", &C::getAnimationList);
    c.method("rename", &C::rename);
    c.method("remove", &C::remove);
    c.method("clearAnimations", &C::clearAnimations);
    c.method("clearPrerotated", &C::clearPrerotated);
    c.method("destroyAnimations", &C::destroyAnimations);
    // A null parent is allowed and makes the controller its own parent.
    c.method("createPrerotated", [](C& a, std::shared_ptr<C> parent) { a.createPrerotated(parent.get()); });
    // A null source copies nothing. Either way the result is this controller as a shared pointer,
    // so calls by name can be chained.
    c.method("copyFrom", [](C& a, std::shared_ptr<C> other) {
        if (other) a.copyFrom(*other);
        return std::static_pointer_cast<C>(a.weak_from_this().lock());
    });
    c.method("fireCallback", &C::fireCallback);
    c.method("fireFinishCallback", [](C& a, OptS n) { a.fireFinishCallback(n); });
    c.method("destroy", [](C& a) { a.destroy(); });
}
