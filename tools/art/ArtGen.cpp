// artgen: draws the game's images and atlases and writes the character files that name them.
//
//   artgen ASSETS_DIR
#include "tools/art/Content.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen ASSETS_DIR\n");
        return 1;
    }
    try {
        art::makeNotes(argv[1]);
        art::makeCharacters(argv[1]);
        art::makeStage(argv[1]);
        art::makeMenus(argv[1]);
        art::makeDialogue(argv[1]);
        art::makeToolkit(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
