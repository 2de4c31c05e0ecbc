// Body of the character file fuzz target, shared by the libFuzzer entry and the corpus test of
// the game suite. The bytes are read as a character file: a refused file throws rt::Error naming
// it; an accepted record is built into a character (the atlas it names need not exist), which
// then dances and sings. Anything else thrown is a fault, and so is a character whose fields the
// play state reads came out of range, or an animation playing at a rate nobody could watch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "runtime/Error.h"
#include "source/play/Character.h"

namespace fuzz {

struct CharacterFault : std::logic_error {
    using std::logic_error::logic_error;
};

// True when the bytes were accepted as a character file.
inline bool characterFile(const uint8_t* data, size_t size) {
    rt::Dynamic record;
    try {
        record = Character::parseCharacterFile(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    } catch (const rt::Error& e) {
        if (std::string(e.what()).find("fuzz.json") == std::string::npos) throw CharacterFault("an error without the file name");
        return false;
    }
    // First byte picks the side, so both update rules run.
    auto c = std::make_shared<Character>(0, 0, size > 0 && (data[0] & 1) ? "gf-fuzz" : "fuzz", size > 1 && (data[1] & 1), record);
    if (c->healthColorArray.size() < 3) throw CharacterFault("a health colour of fewer than three parts");
    for (const auto& animation : c->animation->getAnimationList())
        if (!(animation->frameRate >= 1 && animation->frameRate <= Character::kMaxFps))
            throw CharacterFault("an animation whose frame rate nobody could watch");
    for (const char* anim : {"singLEFT", "singDOWN", "singUP", "singRIGHT", "singLEFTmiss", "hey", "idle"}) {
        c->playAnim(anim);
        c->update(0.05);
        c->dance();
    }
    c->destroy();
    return true;
}

}  // namespace fuzz
