#pragma once
// A watch window for one tracked object; nothing of its own beyond the watch.

#include "engine/system/debug/watch/Watch.h"

class Tracker : public Watch {
public:
    using Watch::Watch;
};
