#pragma once
// Program-wide access to the running application: its stage, the display root ("current",
// the first child of the stage, where the program's own objects go) and the clock.

#include <memory>

namespace platform {

class Application;
class Sprite;
class Stage;

struct Lib {
    // Null before a window exists.
    static Stage* stage();
    static Sprite* current();
    static std::shared_ptr<Sprite> currentPtr();
    static Application* application();
    static int getTimer();
};

} // namespace platform
