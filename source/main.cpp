// Process entry of the game.
#include <cstdio>

int main() {
    std::printf("kelvor: the game itself is not built yet; this build holds the runtime and the "
                "layers beneath the game. Run scripts/test.sh to see what works.\n");
    return 0;
}
