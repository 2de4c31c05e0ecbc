#pragma once
// The engine's own assets and the ways of naming an image: a bitmap, a bitmap class (a class
// whose construction yields a bitmap, as the engine's embedded images are) or the id of an
// image asset. Also the engine's sounds and font names, the on-screen pad's atlas and the
// engine logo drawn as vector shapes. Static only.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace platform {
class BitmapData;
class Graphics;
class Sound;
}
class PxAtlasFrames;

class PxAssets : public rt::Object {
    RT_CLASS(PxAssets)

public:
    using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;
    using Key = std::optional<std::string>;
    using BitmapMaker = std::function<BitmapDataPtr()>;

    // One way of naming an image; at most one member is set.
    struct Source {
        Source() = default;
        Source(std::nullptr_t) {}
        Source(BitmapDataPtr b) : bitmap(std::move(b)) {}
        Source(const rt::ClassInfo* c) : bitmapClass(c) {}
        Source(std::string id) : assetId(std::move(id)) {}
        Source(const char* id) { if (id) assetId = std::string(id); }
        // A script's value: a text is an asset id, a class value a class; anything else is none.
        static Source fromDynamic(const rt::Dynamic& value);

        BitmapDataPtr bitmap;
        const rt::ClassInfo* bitmapClass = nullptr;
        Key assetId;
    };

    PxAssets() = delete;

    static std::string FONT_DEFAULT;
    static std::string FONT_DEBUGGER;

    // The image asset, loaded past the asset library's cache (the engine's cache keeps it);
    // null, silently, when there is no such asset.
    static BitmapDataPtr getBitmapData(const std::string& id);
    // A new image of a bitmap class; null for a class that makes no bitmap.
    static BitmapDataPtr getBitmapFromClass(const rt::ClassInfo* bitmapClass);
    // The sound asset id + ".ogg", through the asset library's cache.
    static std::shared_ptr<platform::Sound> getSound(const std::string& id);
    static BitmapDataPtr resolveBitmapData(const Source& source);
    static Key resolveKey(const Source& source, Key key = std::nullopt);
    static std::shared_ptr<PxAtlasFrames> getVirtualInputFrames();
    // Five filled polygons inside (0, 0) - (100, 100).
    static void drawLogo(platform::Graphics& graphics);

    // Binds a class name to the maker of its image; the class is then a bitmap class for the
    // helpers above and for the graphic cache. A taken name keeps its first class.
    static const rt::ClassInfo* registerBitmapClass(std::type_index type, const std::string& fullName,
                                                    BitmapMaker make);
    static bool isBitmapClass(const rt::ClassInfo* cls);

    // Adds the engine's own files ("engine/sounds/engine.ogg", "engine/sounds/beep.ogg") to the
    // "default" library (made when missing), found under `folder`, relative to that library's
    // root. Then registers the fonts.
    static void registerEngineAssets(const std::string& folder = "assets/engine");
    // Makes FONT_DEFAULT and FONT_DEBUGGER name real faces (DejaVu, from fonts-dejavu-core, or
    // a copy under the engine folder). Without them the text layout's default family stands in.
    // True when both were registered; safe to call again.
    static bool registerFonts(const std::string& folder = "assets/engine");
};
