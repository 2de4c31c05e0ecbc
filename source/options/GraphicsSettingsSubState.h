#pragma once
// The graphics page: detail level, smoothing, frame rate and image caching.

#include "source/options/BaseOptionsMenu.h"

class GraphicsSettingsSubState : public BaseOptionsMenu {
    RT_CLASS(GraphicsSettingsSubState)

public:
    GraphicsSettingsSubState();

    void onChangeAntiAliasing();
    void onChangeFramerate();
    void onChangePersistentData();
};
