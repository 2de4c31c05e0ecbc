/*
 * Does the game's start-up work when the first screen is created. The order matters: the mod
 * folder is chosen before the title layout is looked up, and the save slot is bound before the
 * settings and scores are loaded. A missing mod list, a broken layout or a failed save slot does
 * not stop the start.
 */
#include "source/TitleState.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxSave.h"
#include "platform/system/FileSystem.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"
#include "source/ClientPrefs.h"
#include "source/CoolUtil.h"
#include "source/Highscore.h"
#include "source/Paths.h"
#include "source/PlayerSettings.h"

RT_REGISTER_CLASS(TitleState)

std::vector<int32_t> TitleState::muteKeys = {PxKey::ZERO};
std::vector<int32_t> TitleState::volumeDownKeys = {PxKey::NUMPADMINUS, PxKey::MINUS};
std::vector<int32_t> TitleState::volumeUpKeys = {PxKey::NUMPADPLUS, PxKey::PLUS};

void TitleState::readModList() {
    if (!platform::FileSystem::isFile("modsList.txt")) return;
    const auto content = Paths::readFile("modsList.txt");
    if (!content) return;
    // The first fitting line wins: with "a|0", "b|1" and "c|1" the folder becomes b, and c is not
    // looked at. If none fits, currentModDirectory is left as it was.
    for (const std::string& line : CoolUtil::listFromString(*content)) {
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        const std::size_t next = line.find('|', bar + 1);
        // Compares just the text between the first bar and the next one or the line's end, so
        // "name|1|more" counts as switched on, while "name|10" and a line without a bar do not.
        if (line.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1) != "1") continue;
        const std::string name = line.substr(0, bar);
        if (!Paths::isSafeName(name)) {
            RT_TRACE("Mod name \"" + name + "\" in modsList.txt is not a plain folder name; skipped");
            // A refused name does not end the search; a later line may still supply the folder.
            continue;
        }
        Paths::currentModDirectory = name;
        return;
    }
}

void TitleState::create() {
    readModList();
    if (auto text = Paths::getTextFromFile("images/gfDanceTitle.json")) {
        // A parse error is caught here, so titleJSON keeps its earlier value, null on a new
        // screen, and the start goes on.
        try {
            titleJSON = rt::json::parse(*text);
        } catch (const std::exception& e) {
            RT_TRACE(std::string("The title layout images/gfDanceTitle.json is not valid JSON: ") + e.what());
        }
    }
    if (PxG::game) PxG::game->focusLostFramerate = 60;
    if (PxG::sound) {
        PxG::sound->muteKeys = muteKeys;
        PxG::sound->volumeDownKeys = volumeDownKeys;
        PxG::sound->volumeUpKeys = volumeUpKeys;
    }
    if (PxG::keys) PxG::keys->preventDefaultKeys = {PxKey::TAB};
    PlayerSettings::init();
    MusicBeatState::create();
    // A save object that already exists is kept and only bound to the slot.
    if (!PxG::save) PxG::save = std::make_shared<PxSave>();
    if (!PxG::save->bind("kelvor", "brasshound42"))
        RT_TRACE("The game's save slot cannot be opened; the settings stay at their defaults and are not saved");
    ClientPrefs::loadPrefs();
    Highscore::load();
}

void TitleState::describe(rt::ClassBuilder<TitleState>& c) {
    c.name("TitleState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("titleJSON", &TitleState::titleJSON);
    c.staticField("muteKeys", &muteKeys);
    c.staticField("volumeDownKeys", &volumeDownKeys);
    c.staticField("volumeUpKeys", &volumeUpKeys);
}
