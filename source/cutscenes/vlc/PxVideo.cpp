/*
 * Plays one video file as a cutscene on the game's display list, leaving decoding and drawing to a
 * VlcBitmap. make builds the object, and start sizes the bitmap, puts it on the stage, checks the
 * name and plays it. The end and a failure both come back through the bitmap's callbacks and run
 * endVideo, then finish. Those callbacks hold the cutscene by shared_ptr, so it stays alive
 * without another owner until the bitmap is disposed.
 */
#include "source/cutscenes/vlc/PxVideo.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxFactoryArgs.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/cutscenes/vlc/VlcBitmap.h"

#include <filesystem>

std::shared_ptr<VlcBitmap> PxVideo::vlcBitmap;

// The stage listener that keeps the video's volume in step, one per running cutscene.
struct PxVideoVolumeListener {
    platform::Stage* stage = nullptr;
    platform::EventListener listener;
};

namespace {

// Compares component by component, so "/game/assets2/a.mp4" is not inside "/game/assets" although
// the text begins alike. The root itself does not count, because nothing of the path is left after
// it.
bool pxVideoInside(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return p != path.end();
}

}  // namespace

PxVideo::PxVideo() = default;

// start calls shared_from_this, which needs a shared_ptr that already owns the object, so this
// work cannot move into the constructor.
std::shared_ptr<PxVideo> PxVideo::make(const std::string& name) {
    auto video = std::make_shared<PxVideo>();
    video->start(name);
    return video;
}

std::optional<std::string> PxVideo::checkFile(const std::string& name) {
    std::string path = name;
    if (path.rfind("file://", 0) == 0) path = rt::str::urlDecode(path.substr(7));
    else if (path.find("://") != std::string::npos) return std::nullopt;  // nothing remote
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;

    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::current_path(ec), ec);
    // Links and ".." are resolved before the tree test: "assets/../save.dat" comes out beside
    // assets and is refused. The weak form accepts a file that does not exist, so such a name
    // passes here and fails later, when it is opened.
    const fs::path full = fs::weakly_canonical(fs::path(path).is_absolute() ? fs::path(path) : base / path, ec);
    if (ec) return std::nullopt;
    // A device or pipe would be read without end.
    if (fs::exists(full, ec) && !fs::is_regular_file(full, ec)) return std::nullopt;
    for (const char* tree : {"assets", "mods"})
        if (pxVideoInside(full, base / tree)) return full.string();
    return std::nullopt;
}

// An audible volume is mapped onto the upper half of the range: 0.5 gives 0.75 and 1 gives 1. At
// 0.01 or less the result is 0, not 0.505.
double PxVideo::volumeFor(bool muted, double gameVolume) {
    return !muted && gameVolume > 0.01 ? gameVolume * 0.5 + 0.5 : 0;
}

void PxVideo::start(const std::string& name) {
    bitmap_ = std::make_shared<VlcBitmap>();
    vlcBitmap = bitmap_;
    const double height = PxG::height;
    bitmap_->setHeight(height);
    bitmap_->setWidth(height * 1.7777777777777777);

    // The cutscene lives through its bitmap's callbacks until the video ends.
    const auto self = std::static_pointer_cast<PxVideo>(shared_from_this());
    bitmap_->onComplete = [self] { self->onVLCComplete(); };
    bitmap_->onError = [self] { self->onVLCError(); };
    bitmap_->repeat = 0;
    bitmap_->inWindow = false;
    bitmap_->fullscreen = false;
    fixVolume();

    // Must come before play: the bitmap creates its native player when it is added to the stage,
    // and play does nothing without one.
    PxG::addChildBelowMouse(bitmap_);
    if (platform::Stage* stage = bitmap_->stage()) {
        // Weak, so that the stage's listener does not keep the cutscene alive by itself.
        const std::weak_ptr<PxVideo> weak = self;
        volumeListener_ = std::make_shared<PxVideoVolumeListener>();
        volumeListener_->stage = stage;
        volumeListener_->listener = platform::EventListener([weak](platform::Event&) {
            if (auto video = weak.lock()) video->fixVolume();
        });
        stage->addEventListener(platform::Event::ENTER_FRAME, volumeListener_->listener);
    }
    if (!bitmap_->libvlc) {
        RT_TRACE("The video cannot play without the game on a stage: " + name);
        return;
    }
    const std::optional<std::string> file = checkFile(name);
    if (file) {
        bitmap_->play(*file);
    } else {
        RT_TRACE("Videos are played only from the assets and mods folders: " + name);
        bitmap_->libvlc->flagError = 1;  // fails on the next frame, through the error road
    }
}

void PxVideo::fixVolume() {
    if (!bitmap_ || bitmap_->isDisposed) return;
    const bool muted = PxG::sound ? PxG::sound->muted : false;
    const double volume = PxG::sound ? PxG::sound->get_volume() : 1;
    bitmap_->set_volume(0);
    bitmap_->set_volume(volumeFor(muted, volume));
}

void PxVideo::onVLCComplete() {
    endVideo();
    finish();
}

void PxVideo::onVLCError() {
    RT_TRACE("An error has occured while trying to load the video.\nPlease, check if the file you're loading exists.");
    endVideo();
    finish();
}

// dispose clears the bitmap's callbacks, which breaks the ownership cycle between cutscene and
// bitmap.
void PxVideo::endVideo() {
    if (!bitmap_) return;
    bitmap_->stop();
    bitmap_->dispose();
    if (bitmap_->parent()) PxG::removeChild(bitmap_);
}

void PxVideo::finish() {
    if (finished_) return;
    finished_ = true;
    if (volumeListener_ && volumeListener_->stage)
        volumeListener_->stage->removeEventListener(platform::Event::ENTER_FRAME, volumeListener_->listener);
    volumeListener_ = nullptr;
    // A later cutscene may have put its own bitmap here, and that one must stay reachable for the
    // focus hooks.
    if (vlcBitmap == bitmap_) vlcBitmap = nullptr;
    // Invoked from a copy and after the state is cleared, so the callback may replace
    // finishCallback or start another cutscene.
    if (rt::Function done = finishCallback) done.invoke({});
}

void PxVideo::onFocus() {
    if (vlcBitmap) vlcBitmap->resume();
}

void PxVideo::onFocusLost() {
    if (vlcBitmap) vlcBitmap->pause();
}

RT_REGISTER_CLASS(PxVideo)
void PxVideo::describe(rt::ClassBuilder<PxVideo>& c) {
    c.name("vlc.PxVideo").parent<PxBasic>();
    c.factory({"name"}, [](std::span<const rt::Dynamic> args) {
        return make(PxFactoryArgs::argOr<std::string>(args, 0, ""));
    });
    c.field("finishCallback", &PxVideo::finishCallback);
    c.method("fixVolume", &PxVideo::fixVolume);
    c.method("onVLCComplete", &PxVideo::onVLCComplete);
    c.method("onVLCError", &PxVideo::onVLCError);
    c.staticFunction("checkFile", &PxVideo::checkFile);
    c.staticFunction("onFocus", &PxVideo::onFocus);
    c.staticFunction("onFocusLost", &PxVideo::onFocusLost);
}
