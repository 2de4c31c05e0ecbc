#pragma once
// The display root as the build makes it by name: a Main added to the given container, which
// then hears "addedToStage" from itself.

#include "source/startup/Main.h"

namespace platform { class DisplayObjectContainer; }

class DocumentClass : public Main {
public:
    // Adds itself to `current` (when given) once made; see make().
    static std::shared_ptr<DocumentClass> make(platform::DisplayObjectContainer* current);
};
