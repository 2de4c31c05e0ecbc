// Characters a song may swap in, built ahead of time into their side's group and map, nearly
// invisible, and each character's script started once.
#include "source/play/PlayState.h"

#include "engine/math/PxPoint.h"
#include "platform/system/FileSystem.h"
#include "runtime/Trace.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/scripting/KelvorLua.h"
#include "source/content/Paths.h"

#include <algorithm>

void PlayState::addCharacterToList(const std::string& newCharacter, int32_t type) {
    // Type 0 is the player, 1 the opponent and 2 the girlfriend. Another number leaves both
    // pointers null and the request is ignored. So is a name its map already holds, so a chart
    // that swaps to one character ten times builds it once.
    const MapPtr map = type == 0 ? boyfriendMap : type == 1 ? dadMap : type == 2 ? gfMap : nullptr;
    const PxSpriteGroupPtr group = type == 0 ? boyfriendGroup : type == 1 ? dadGroup : type == 2 ? gfGroup : nullptr;
    if (!map || !group || map->exists(newCharacter)) return;
    // The bound is on the three maps together, so characters built for one side use up room for
    // the others.
    if (boyfriendMap->size() + dadMap->size() + gfMap->size() >= kMaxSwapCharacters) {
        RT_TRACE("The character " + rt::traceQuote(newCharacter) + " is not built to swap in: a song builds at most " +
                 std::to_string(kMaxSwapCharacters) + " characters for its swaps");
        return;
    }
    CharacterPtr character;
    if (type == 0)
        character = std::make_shared<Boyfriend>(0, 0, newCharacter);
    else
        character = std::make_shared<Character>(0, 0, newCharacter);
    if (type == 2) character->scrollFactor->set(0.95, 0.95);
    map->set(newCharacter, rt::Dynamic(std::static_pointer_cast<rt::Object>(character)));
    group->add(character);
    startCharacterPos(character, type == 1);
    character->set_alpha(0.00001);
    // Goes by the name the built character carries, not the one asked for, so if the two differ it
    // is the carried name's script that starts.
    startCharacterLua(character->curCharacter);
}

void PlayState::startCharacterLua(const std::string& name) {
    // The name comes from chart or script data: one file name inside the characters folders.
    if (!Paths::isSafeName(name)) {
        RT_TRACE("Character script name refused: " + name);
        return;
    }
    const std::string key = "characters/" + name + ".lua";
    // A script in the mod folders is taken before the one in assets; a character with neither
    // simply has none.
    std::string path = Paths::modFolders(key);
    if (!platform::FileSystem::exists(path)) {
        path = "assets/" + key;
        if (!platform::FileSystem::exists(path)) return;
    }
    // Scripts are told apart by full path, so two sides that share a character start its script
    // once.
    for (const auto& host : luaArray)
        if (host && host->scriptName == path) return;
    startLua(path);
}
