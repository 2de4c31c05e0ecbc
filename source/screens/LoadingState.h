#pragma once
// The step between a menu and a screen that needs a song's or a week's assets: getNextState picks
// the asset folder of the next screen (the week's, else "shared") and the switch follows. As a
// screen of its own it shows an image and a bar while it loads the song's audio, "shared" and the
// week's library, then switches to its target. A library or track that cannot be loaded is traced
// and counted as done, so the screen always goes on.

#include "runtime/Reflect.h"
#include "source/screens/MusicBeatState.h"
#include "engine/sound/PxSound.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MultiCallback;
class PxSprite;
namespace platform { class AssetLibrary; }

class LoadingState : public MusicBeatState {
    RT_CLASS(LoadingState)

public:
    LoadingState(PxStatePtr target, bool stopMusic, std::optional<std::string> directory);

    void create() override;
    void update(double elapsed) override;
    void destroy() override;

    void checkLoadSong(const PxSoundSource& path);
    void checkLibrary(const std::string& library);
    void onLoad();

    static void loadAndSwitchState(const PxStatePtr& target, bool stopMusic = false);
    static PxStatePtr getNextState(const PxStatePtr& target, bool stopMusic = false);
    static PxSoundSource getSongPath();
    static PxSoundSource getVocalPath();
    // Makes the "songs" library ready, then calls onReady (with null and a trace line when it
    // cannot be made ready).
    static void initSongsManifest(const std::function<void(const std::shared_ptr<platform::AssetLibrary>&)>& onReady);

    PxStatePtr target;
    bool stopMusic = false;
    std::optional<std::string> directory;
    std::shared_ptr<MultiCallback> callbacks;
    double targetShit = 0;
    std::shared_ptr<PxSprite> kelvay;
    std::shared_ptr<PxSprite> loadBar;

    static double MIN_TIME;

private:
    void startLoads();
};
