/*
 * Resolves the ways of naming an image to pixels and a cache key, and supplies what the engine
 * draws or registers for itself. Bitmap classes live in one registry that maps a class to a maker
 * function; registerBitmapClass fills it and also connects it to the graphic cache. The pad sheet
 * is drawn from code, kept as pixels and offered as such a class, with an atlas text computed from
 * the same button list. Sounds and fonts are added by registerEngineAssets, which must run before
 * they are looked up.
 */
#include "engine/system/PxAssets.h"

#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/system/Path.h"
#include "platform/text/Font.h"
#include "platform/utils/Assets.h"

#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

// registerFonts binds a face to whatever names these two strings hold when it runs, so a name
// changed later needs another call.
std::string PxAssets::FONT_DEFAULT = "Nokia Cellphone FC Small";
std::string PxAssets::FONT_DEBUGGER = "Monsterrat";

namespace {

// A static inside the function is built on first use, so classes can be registered from static
// initialisers in any source file, whatever order those run in.
std::unordered_map<const rt::ClassInfo*, PxAssets::BitmapMaker>& bitmapMakers() {
    static std::unordered_map<const rt::ClassInfo*, PxAssets::BitmapMaker> makers;
    return makers;
}

// ---- the on-screen pad: nine round buttons in a 3 by 3 sheet ----

constexpr int kPadCell = 48;
// The position in this list picks the cell: column i % 3, row i / 3. padSheetText and
// padSheetPixels both walk it in this order, which keeps the names and the pictures matched.
const char* const kPadButtons[] = {"a", "b", "c", "down", "left", "right", "up", "x", "y"};

// Draws in the coordinates of a single cell, 0 to 48 with the middle at (24, 24). Arrows are
// filled triangles and letters are open strokes; a name without a branch leaves the button blank.
void drawPadGlyph(platform::Graphics& g, const std::string& name) {
    if (name == "up" || name == "down" || name == "left" || name == "right") {
        // Drops the grey outline that the caller set for the circle; otherwise the triangle would
        // be edged with it.
        g.lineStyle();
        g.beginFill(0xFFFFFF, 1);
        if (name == "up") {
            g.moveTo(24, 13); g.lineTo(34, 31); g.lineTo(14, 31);
        } else if (name == "down") {
            g.moveTo(24, 35); g.lineTo(14, 17); g.lineTo(34, 17);
        } else if (name == "left") {
            g.moveTo(13, 24); g.lineTo(31, 14); g.lineTo(31, 34);
        } else {
            g.moveTo(35, 24); g.lineTo(17, 14); g.lineTo(17, 34);
        }
        g.endFill();
        return;
    }
    g.lineStyle(3, 0xFFFFFF, 1);
    if (name == "a") {
        g.moveTo(17, 34); g.lineTo(24, 14); g.lineTo(31, 34);
        g.moveTo(20, 27); g.lineTo(28, 27);
    } else if (name == "b") {
        g.moveTo(18, 34); g.lineTo(18, 14); g.lineTo(25, 14);
        // Each curveTo takes a control point and then an end point: the first runs from (25, 14)
        // towards (30, 14) and ends at (30, 19), a quarter of the upper bowl.
        g.curveTo(30, 14, 30, 19); g.curveTo(30, 24, 25, 24); g.lineTo(18, 24);
        g.moveTo(25, 24); g.curveTo(31, 24, 31, 29); g.curveTo(31, 34, 25, 34); g.lineTo(18, 34);
    } else if (name == "c") {
        g.moveTo(31, 17); g.curveTo(28, 14, 24, 14); g.curveTo(17, 14, 17, 24);
        g.curveTo(17, 34, 24, 34); g.curveTo(28, 34, 31, 31);
    } else if (name == "x") {
        g.moveTo(17, 14); g.lineTo(31, 34);
        g.moveTo(31, 14); g.lineTo(17, 34);
    } else if (name == "y") {
        g.moveTo(17, 14); g.lineTo(24, 24); g.lineTo(31, 14);
        g.moveTo(24, 24); g.lineTo(24, 34);
    }
    g.lineStyle();
}

// Writes one line per button, "name = x y width height", for the sprite sheet packer reader.
// "right" has index 5, so x = (5 % 3) * 48 = 96 and y = (5 / 3) * 48 = 48, giving "right = 96 48
// 48 48".
std::string padSheetText() {
    std::string text;
    int i = 0;
    for (const char* name : kPadButtons) {
        const int x = (i % 3) * kPadCell, y = (i / 3) * kPadCell;
        text += std::string(name) + " = " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(kPadCell) + " " + std::to_string(kPadCell) + "\n";
        ++i;
    }
    return text;
}

// The sheet is drawn on the first call and kept for the rest of the run: 144 by 144 pixels, row by
// row.
const std::vector<uint32_t>& padSheetPixels() {
    static const std::vector<uint32_t> pixels = [] {
        auto bmp = platform::BitmapData::create(kPadCell * 3, kPadCell * 3, true, 0);
        int i = 0;
        for (const char* name : kPadButtons) {
            platform::Sprite button;
            platform::Graphics& g = button.graphics();
            g.lineStyle(2, 0xD8D8D8, 1);
            g.beginFill(0x303030, 0.75);
            // Radius 21 plus half of the 2 wide outline reaches 22 from the middle, which leaves 2
            // pixels free at each side of the cell, so neighbours do not bleed into each other's
            // frames.
            g.drawCircle(24, 24, 21);
            g.endFill();
            drawPadGlyph(g, name);
            platform::Matrix at;
            // The button is drawn around its own cell's origin; this moves it to its place. "x",
            // index 7, lands at (48, 96).
            at.translate((i % 3) * kPadCell, (i / 3) * kPadCell);
            bmp->draw(button, &at, nullptr, platform::BlendMode::NORMAL, nullptr, true);
            ++i;
        }
        // The pixels are copied out because the bitmap they were drawn into goes away when this
        // function ends.
        return std::vector<uint32_t>(bmp->data(), bmp->data() + bmp->width() * bmp->height());
    }();
    return pixels;
}

// The embedded image of the pad, a bitmap class like the logo images.
class GraphicVirtualInput : public platform::BitmapData {
public:
    // Starts at 0 by 0 and takes its size from the adopted pixels. Each instance gets its own
    // copy, so drawing into one changes neither the shared sheet nor other instances.
    GraphicVirtualInput() : BitmapData(0, 0, true, 0xFFFFFFFF) {
        std::vector<uint32_t> copy = padSheetPixels();
        adoptPixels(kPadCell * 3, kPadCell * 3, std::move(copy));
    }
    static const rt::ClassInfo* bitmapClass() {
        static const rt::ClassInfo* const cls = PxAssets::registerBitmapClass(
            typeid(GraphicVirtualInput), "engine.system.GraphicVirtualInput",
            [] { return std::make_shared<GraphicVirtualInput>(); });
        return cls;
    }
};
// Initialising this at namespace scope registers the class without a call from elsewhere;
// getVirtualInputFrames uses the pointer to find the maker.
const rt::ClassInfo* const virtualInputClass = GraphicVirtualInput::bitmapClass();

// ---- the logo ----

struct LogoPart {
    uint32_t color;
    std::vector<std::pair<double, double>> points;
};

// Outlines in a 100 by 100 square, each repeating its first point at the end to close itself.
// Neighbouring parts share corner points, such as (50, 13) and (13, 50) between the first two, so
// a changed corner has to change in both.
const std::vector<LogoPart>& logoParts() {
    static const std::vector<LogoPart> parts = {
        {0x00B922, {{50, 13}, {51, 13}, {87, 50}, {87, 51}, {51, 87}, {50, 87}, {13, 51}, {13, 50}, {50, 13}}},
        {0xFFC132, {{0, 0}, {25, 0}, {50, 13}, {13, 50}, {0, 25}, {0, 0}}},
        {0xF5274E, {{100, 0}, {75, 0}, {51, 13}, {87, 50}, {100, 25}, {100, 0}}},
        {0x3641FF, {{0, 100}, {25, 100}, {50, 87}, {13, 51}, {0, 75}, {0, 100}}},
        {0x04CDFB, {{100, 100}, {75, 100}, {51, 87}, {87, 51}, {100, 75}, {100, 100}}},
    };
    return parts;
}

bool fileExists(const std::string& path) {
    // With an error code the check returns false for a path that cannot be examined, instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The default library's root joined with a relative path, for files outside the asset lookups.
std::string defaultLibraryPath(const std::string& relative) {
    const platform::AssetLibraryPtr lib = platform::Assets::getLibrary("default");
    // Without a default library, or with one that has no root, the path stays relative to the
    // working directory.
    return lib && !lib->rootPath().empty() ? platform::Path::join(lib->rootPath(), relative)
                                           : platform::Path::normalize(relative);
}

}  // namespace

PxAssets::Source PxAssets::Source::fromDynamic(const rt::Dynamic& value) {
    if (value.isString()) return Source(value.asString());
    if (value.isClass()) return Source(value.asClass());
    return Source();
}

PxAssets::BitmapDataPtr PxAssets::getBitmapData(const std::string& id) {
    // Asking first is what makes a missing id give a quiet null rather than a failed load.
    if (!platform::Assets::exists(id)) return nullptr;
    return platform::Assets::getBitmapData(id, false);
}

PxAssets::BitmapDataPtr PxAssets::getBitmapFromClass(const rt::ClassInfo* bitmapClass) {
    auto& makers = bitmapMakers();
    const auto it = makers.find(bitmapClass);
    // A class registered with an empty maker counts as having none; calling it would throw.
    return it == makers.end() || !it->second ? nullptr : it->second();
}

std::shared_ptr<platform::Sound> PxAssets::getSound(const std::string& id) {
    // Callers leave the extension off: "engine/sounds/beep" finds "engine/sounds/beep.ogg".
    return platform::Assets::getSound(id + ".ogg");
}

PxAssets::BitmapDataPtr PxAssets::resolveBitmapData(const Source& source) {
    if (source.bitmap) return source.bitmap;
    if (source.bitmapClass) return getBitmapFromClass(source.bitmapClass);
    if (source.assetId) return getBitmapData(*source.assetId);
    return nullptr;
}

// An explicit key wins over the source. A bare bitmap has no name to offer and so yields no key,
// while a class gives its registered name and an asset its id: Source("ui/bar.png") without a key
// resolves to "ui/bar.png".
PxAssets::Key PxAssets::resolveKey(const Source& source, Key key) {
    if (key) return key;
    if (source.bitmap) return std::nullopt;
    if (source.bitmapClass) return source.bitmapClass->name();
    if (source.assetId) return source.assetId;
    return std::nullopt;
}

std::shared_ptr<PxAtlasFrames> PxAssets::getVirtualInputFrames() {
    const PxGraphicPtr graphic = PxGraphic::fromBitmapData(getBitmapFromClass(virtualInputClass));
    return PxAtlasFrames::fromSpriteSheetPacker(graphic, padSheetText());
}

void PxAssets::drawLogo(platform::Graphics& graphics) {
    for (const LogoPart& part : logoParts()) {
        graphics.beginFill(part.color, 1);
        // The first point is read without a check, so a part needs at least one.
        graphics.moveTo(part.points[0].first, part.points[0].second);
        for (std::size_t i = 1; i < part.points.size(); ++i) graphics.lineTo(part.points[i].first, part.points[i].second);
        graphics.endFill();
    }
}

const rt::ClassInfo* PxAssets::registerBitmapClass(std::type_index type, const std::string& fullName, BitmapMaker make) {
    // The graphic cache turns bitmap classes into pixels through this registry.
    static const bool installed = [] {
        // Runs on the first registration only, as the initialiser of a static.
        PxGraphic::classBitmapMaker() = [](const rt::ClassInfo* cls) { return PxAssets::getBitmapFromClass(cls); };
        return true;
    }();
    (void)installed;
    const rt::ClassInfo* cls = rt::findClass(fullName);
    // A name that is already taken keeps its class, and the type passed in is then not used.
    if (!cls) cls = rt::registerClass(std::make_unique<rt::ClassInfo>(type, fullName));
    // try_emplace leaves an existing maker in place, so registering the same name again does not
    // swap the image of a class already in use.
    bitmapMakers().try_emplace(cls, std::move(make));
    return cls;
}

bool PxAssets::isBitmapClass(const rt::ClassInfo* cls) { return cls && bitmapMakers().count(cls) != 0; }

void PxAssets::registerEngineAssets(const std::string& folder) {
    platform::AssetLibraryPtr lib = platform::Assets::getLibrary("default");
    if (!lib) {
        lib = std::make_shared<platform::AssetLibrary>("default");
        platform::Assets::registerLibrary("default", lib);
    }
    static const std::pair<const char*, const char*> kSounds[] = {
        {"engine/sounds/engine.ogg", "sounds/engine.ogg"},
        {"engine/sounds/beep.ogg", "sounds/beep.ogg"},
        {"engine/sounds/type.ogg", "sounds/type.ogg"},
    };
    for (const auto& [id, file] : kSounds) {
        // An id the library already has is kept, so a game can supply its own beep beforehand, and
        // a second call adds nothing twice.
        if (lib->exists(id)) continue;
        platform::AssetInfo info;
        info.id = id;
        // With the default folder, "sounds/beep.ogg" becomes "assets/engine/sounds/beep.ogg".
        info.path = platform::Path::join(folder, file);
        info.type = platform::AssetType::SOUND;
        lib->add(std::move(info));
    }
    // Comes after the library is in place, because the font search starts from that library's
    // root.
    registerFonts(folder);
}

bool PxAssets::registerFonts(const std::string& folder) {
    // A copy beside the engine's files wins over the system's package.
    auto registerFirst = [&folder](const std::string& name, const char* file) {
        // A name that already has a face counts as success, which makes repeated calls cheap and
        // keeps a font the game registered itself.
        if (platform::Font::find(name)) return true;
        const std::string candidates[] = {
            defaultLibraryPath(platform::Path::join(folder, std::string("fonts/") + file)),
            std::string("/usr/share/fonts/truetype/dejavu/") + file,
        };
        // A file that exists but fails to register does not end the search; the next candidate is
        // still tried.
        for (const std::string& path : candidates)
            if (fileExists(path) && platform::Font::registerFile(path, name)) return true;
        return false;
    };
    // Each result goes into its own variable, so a failure of the first font does not skip the
    // second, as joining the two calls with && would.
    const bool main = registerFirst(FONT_DEFAULT, "DejaVuSansMono.ttf");
    const bool debug = registerFirst(FONT_DEBUGGER, "DejaVuSans.ttf");
    return main && debug;
}

RT_REGISTER_CLASS(PxAssets)

void PxAssets::describe(rt::ClassBuilder<PxAssets>& c) {
    c.name("engine.system.PxAssets").parent<rt::Object>();
    c.staticField("FONT_DEFAULT", &PxAssets::FONT_DEFAULT);
    c.staticField("FONT_DEBUGGER", &PxAssets::FONT_DEBUGGER);
    // Scripts pass an untyped value, so it goes through fromDynamic first; a value that is neither
    // text nor class becomes an empty source and only the explicit key can come back.
    c.staticFunction("resolveKey", [](rt::Dynamic source, Key key) {
        return PxAssets::resolveKey(Source::fromDynamic(source), std::move(key));
    });
    c.staticFunction("getVirtualInputFrames", [] { return PxAssets::getVirtualInputFrames(); });
}
