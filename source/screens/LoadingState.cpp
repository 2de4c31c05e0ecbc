/*
 * Prepares assets before a screen opens, by one of two routes. The static route only sets the
 * asset folder, optionally stops the music and switches at once. The screen route draws an image
 * and a bar, readies the "songs" library, then registers each load with a shared MultiCallback
 * whose completion runs onLoad and the switch to the target. update reads the same counter to size
 * the bar, so it has to cope with the time before the counter exists.
 */
#include "source/screens/LoadingState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxTimer.h"
#include "platform/utils/Assets.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/screens/MultiCallback.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/content/StageData.h"

RT_REGISTER_CLASS(LoadingState)

double LoadingState::MIN_TIME = 1.0;

LoadingState::LoadingState(PxStatePtr targetState, bool stop, std::optional<std::string> dir)
    : MusicBeatState(), target(std::move(targetState)), stopMusic(stop), directory(std::move(dir)) {}

namespace {
void stopPlayingMusic() {
    if (PxG::sound && PxG::sound->music && PxG::sound->music->get_playing()) PxG::sound->music->stop();
}
}  // namespace

void LoadingState::loadAndSwitchState(const PxStatePtr& target, bool stopMusic) {
    MusicBeatState::switchState(getNextState(target, stopMusic));
}

// The folder request in StageData is used up here: it is copied and then reset, so it steers one
// switch and the next falls back to "shared". An empty request counts as none. The level is set
// before the target is returned, so the folder is in place when the caller switches to it.
PxStatePtr LoadingState::getNextState(const PxStatePtr& target, bool stopMusic) {
    std::string dir = "shared";
    const std::optional<std::string> weekDir = StageData::forceNextDirectory;
    StageData::forceNextDirectory.reset();
    if (weekDir && !weekDir->empty()) dir = *weekDir;
    Paths::setCurrentLevel(dir);
    RT_TRACE("Setting asset folder to " + dir);
    if (stopMusic) stopPlayingMusic();
    return target;
}

// Both paths read the song name straight from PlayState::SONG, so a chart has to be set first;
// startLoads checks that before it calls them.
PxSoundSource LoadingState::getSongPath() { return Paths::inst(PlayState::SONG.field("song").toString()); }
PxSoundSource LoadingState::getVocalPath() { return Paths::voices(PlayState::SONG.field("song").toString()); }

// Calls onReady once, whether the library is already there, loads now, fails or gives no answer.
// The callbacks hold references to locals of this function, so they may run only while loadLibrary
// is running.
void LoadingState::initSongsManifest(const std::function<void(const std::shared_ptr<platform::AssetLibrary>&)>& onReady) {
    if (auto songs = platform::Assets::getLibrary("songs")) {
        onReady(songs);
        return;
    }
    platform::LibraryLoadCallbacks callbacks;
    bool done = false;
    callbacks.onComplete = [&](const platform::AssetLibraryPtr& library) {
        done = true;
        onReady(library);
    };
    callbacks.onError = [&](const std::string& message) {
        // An error that follows a completed load is ignored, otherwise onReady would start the
        // loads a second time.
        if (done) return;
        done = true;
        RT_TRACE(message + "; loading goes on without it");
        onReady(nullptr);
    };
    platform::Assets::loadLibrary("songs", callbacks);
    // A loader that returned without reporting counts as a failure; without this the screen would
    // wait for ever.
    if (!done) onReady(nullptr);
}

void LoadingState::create() {
    // No root container, tooltips or fade: the loading screen builds only its own sprites.
    auto bg = std::make_shared<PxSprite>();
    bg->makeGraphic(PxG::width, PxG::height, static_cast<int32_t>(0xFFCAFF4Du));
    add(bg);
    kelvay = std::make_shared<PxSprite>();
    kelvay->loadGraphic(PxGraphicAsset(Paths::getPath("images/kelvay.png", "IMAGE")));
    kelvay->setGraphicSize(0, PxG::height);
    kelvay->updateHitbox();
    kelvay->antialiasing = ClientPrefs::globalAntialiasing;
    add(kelvay);
    kelvay->scrollFactor->set(0, 0);
    kelvay->screenCenter();
    // The bar is 10 pixels high and its top is 20 above the bottom edge, which leaves a 10 pixel
    // gap below it.
    loadBar = std::make_shared<PxSprite>(0, PxG::height - 20);
    loadBar->makeGraphic(PxG::width, 10, static_cast<int32_t>(0xFFFF16D2u));
    loadBar->screenCenter(PxAxes::X);
    loadBar->antialiasing = ClientPrefs::globalAntialiasing;
    add(loadBar);
    // The callback holds the screen weakly, so a late answer neither keeps a closed screen alive
    // nor starts loads for it.
    std::weak_ptr<LoadingState> self = std::static_pointer_cast<LoadingState>(shared_from_this());
    initSongsManifest([self](const std::shared_ptr<platform::AssetLibrary>&) {
        if (auto s = self.lock()) s->startLoads();
    });
}

void LoadingState::startLoads() {
    std::weak_ptr<LoadingState> self = std::static_pointer_cast<LoadingState>(shared_from_this());
    callbacks = std::make_shared<MultiCallback>(rt::func([self] {
        if (auto s = self.lock()) s->onLoad();
    }));
    // Registered ahead of the loads because a track completes inside checkLoadSong itself. This
    // open entry keeps the count above zero until the timer fires, so onLoad can't run while later
    // loads are still being added.
    rt::Function introComplete = callbacks->add("introComplete");
    if (!PlayState::SONG.isNull()) {
        checkLoadSong(getSongPath());
        if (PlayState::SONG.field("needsVoices").isTruthy()) checkLoadSong(getVocalPath());
    }
    checkLibrary("shared");
    // "shared" has just been requested, so a week that uses it must not queue it twice.
    if (directory && !directory->empty() && *directory != "shared") checkLibrary(*directory);
    if (PxG::camera) PxG::camera->fade(PxG::camera->bgColor, 0.5, true);
    auto timer = std::make_shared<PxTimer>();
    // With MIN_TIME at 1.0 the screen stays for at least 1.5 seconds: half a second for the fade
    // and one more after it, however fast the loads are.
    timer->start(0.5 + MIN_TIME, rt::func([introComplete](rt::Dynamic) { introComplete(); }));
}

// Adds an entry to the counter only when a load really starts. A library that is already loaded or
// not registered returns early, since an entry that nobody completes would block the switch.
void LoadingState::checkLibrary(const std::string& library) {
    RT_TRACE(platform::Assets::hasLibrary(library));
    if (platform::Assets::getLibrary(library)) return;
    if (!platform::Assets::libraryPaths().count(library)) {
        // Nothing would ever complete it; the screen goes on without it.
        RT_TRACE("Missing library: " + library);
        return;
    }
    rt::Function callback = callbacks->add("library:" + library);
    platform::LibraryLoadCallbacks done;
    done.onComplete = [callback](const platform::AssetLibraryPtr&) { callback(); };
    done.onError = [callback, library](const std::string& message) {
        RT_TRACE("Library " + library + " not loaded: " + message);
        // A failure completes the entry just as success does, so one bad library can't hold up the
        // screen.
        callback();
    };
    platform::Assets::loadLibrary(library, done);
}

// Loads the track during the call and completes its entry straight after, without looking at the
// result, so a track that fails is also counted as done. A cached track adds no entry.
void LoadingState::checkLoadSong(const PxSoundSource& path) {
    // A song of the mods folders comes already loaded.
    if (!path.key) return;
    const std::string& id = *path.key;
    if (platform::Assets::cache().hasSound(id)) return;
    rt::Function callback = callbacks->add("song:" + id);
    platform::Assets::getSound(id, true);
    callback();
}

void LoadingState::update(double elapsed) {
    MusicBeatState::update(elapsed);
    // Each update keeps 90% of the distance between the image's width and 88% of the screen. On a
    // 1280 wide screen the goal is 1126.4, so a width of 1226.4 becomes 1216. The step doesn't use
    // elapsed, so its speed follows the frame rate. updateHitbox has to follow, because the next
    // step starts from the width it refreshes.
    const double w = PxG::width * 0.88;
    // Through the language's int rule: a picture that failed to load has no finite width.
    kelvay->setGraphicSize(rt::toInt(w + 0.9 * (kelvay->width - w)));
    kelvay->updateHitbox();
    if (auto c = get_controls(); c && c->get_ACCEPT()) {
        // Accept only makes the image jump 60 pixels wider; the easing above then draws it back.
        kelvay->setGraphicSize(rt::toInt(kelvay->width + 60));
        kelvay->updateHitbox();
    }
    // callbacks is null until startLoads has run, and the length test keeps the division below
    // from dividing by zero.
    if (callbacks && callbacks->length > 0) {
        // Turns the share still open into the share done: with 1 of 4 entries left, 0.25 becomes
        // 0.75. The bar then covers half of the remaining gap, so a scale of 0.5 moves to 0.625.
        targetShit = PxMath::remapToRange(static_cast<double>(callbacks->numRemaining) / callbacks->length, 1, 0, 0, 1);
        loadBar->scale->x += 0.5 * (targetShit - loadBar->scale->x);
    }
}

void LoadingState::onLoad() {
    if (stopMusic) stopPlayingMusic();
    MusicBeatState::switchState(target);
}

void LoadingState::destroy() {
    PxUIState::destroy();
    // update tests this pointer before use, and the callbacks given out by startLoads hold the
    // screen only weakly.
    callbacks = nullptr;
}

void LoadingState::describe(rt::ClassBuilder<LoadingState>& c) {
    c.name("LoadingState").parent<MusicBeatState>();
    c.constructor<PxStatePtr, bool, std::optional<std::string>>({"target", "stopMusic", "directory"});
    c.field("target", &LoadingState::target);
    c.field("stopMusic", &LoadingState::stopMusic);
    c.field("directory", &LoadingState::directory);
    c.field("callbacks", &LoadingState::callbacks);
    c.field("targetShit", &LoadingState::targetShit);
    c.field("kelvay", &LoadingState::kelvay);
    c.field("loadBar", &LoadingState::loadBar);
    c.staticField("MIN_TIME", &MIN_TIME);
    c.method("create", &LoadingState::create);
    c.method("update", &LoadingState::update);
    c.method("destroy", &LoadingState::destroy);
    c.method("checkLibrary", &LoadingState::checkLibrary);
    c.method("onLoad", &LoadingState::onLoad);
    c.staticFunction("loadAndSwitchState", &LoadingState::loadAndSwitchState);
    c.staticFunction("getNextState", &LoadingState::getNextState);
    // The reflected form takes no callback: it makes the library ready and drops the result.
    c.staticFunction("initSongsManifest", [] { initSongsManifest([](const auto&) {}); });
}
