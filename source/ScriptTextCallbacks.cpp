/*
 * Picks the path of a script's font, a mod's file before the game's own folder, and takes down a
 * script text by its tag. A text leaves the screen, if it was added, before it is destroyed.
 */
#include "source/ScriptTextCallbacks.h"

#include "platform/system/FileSystem.h"
#include "source/KelvorLua.h"
#include "source/ModchartText.h"
#include "source/Paths.h"
#include "source/PlayState.h"

#include "engine/group/PxTypedGroupBase.h"

std::string ScriptTexts::fontPath(const std::string& name) {
    const std::string modFile = Paths::modFolders("fonts/" + name);
    if (Paths::isSafeKey(name) && platform::FileSystem::exists(modFile)) return modFile;
    return "assets/fonts/" + name;
}

void ScriptTexts::reset(const std::string& tag) {
    const auto texts = KelvorLua::playStateMap("modchartTexts");
    if (!texts || !texts->exists(tag)) return;
    const rt::Dynamic entry = texts->get(tag);
    if (auto text = entry.isObject() ? entry.asObject<ModchartText>() : nullptr) {
        text->kill();
        if (text->wasAdded) {
            if (auto* state = dynamic_cast<PxTypedGroupBase*>(PlayState::instance)) state->remove(text, true);
        }
        text->destroy();
    }
    // Runs for an entry that is not a text too, so the tag is free afterwards.
    texts->remove(tag);
}

void registerScriptTextCallbacks(KelvorLua&) {}
