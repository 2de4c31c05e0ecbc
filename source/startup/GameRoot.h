#pragma once
// The game's root folder holds manifest/, assets/ and mods/, and the game reads them from its
// working folder. Started from elsewhere (a desktop launcher, a path typed from home), it would
// find none of its content, so it moves into its own folder first when that is a game root.

#include <string>

namespace GameRoot {

// True when `folder` holds the default library's manifest.
bool isGameRoot(const std::string& folder);

// Changes the working folder to `programFolder` when the working folder is not a game root and
// `programFolder` is; answers whether the working folder is a game root afterwards.
bool enter(const std::string& programFolder);

}  // namespace GameRoot
