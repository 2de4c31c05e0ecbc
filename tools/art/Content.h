#pragma once
// The generators of each part of the game's art, writing under an assets folder: menus into
// images/ (the default library), what a song uses into shared/images/.
#include <filesystem>

namespace art {

void makeNotes(const std::filesystem::path& assets);       // notes, receptors, splashes
void makeCharacters(const std::filesystem::path& assets);  // atlases, character files, icons
void makeStage(const std::filesystem::path& assets);       // the stage and the play HUD
void makeMenus(const std::filesystem::path& assets);       // title, menus, story menu, lettering
void makeDialogue(const std::filesystem::path& assets);    // the speech bubble, the default portrait
void makeToolkit(const std::filesystem::path& assets);     // the widget toolkit's skins, engine/engine-ui/img/

}  // namespace art
