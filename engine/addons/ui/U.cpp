/*
 * Holds the static helpers shared by the UI code: asset paths, scaled bitmaps, geometry, text
 * parsing and XML reading and writing. An image id becomes a path in gfx and get_gfx; the scaling
 * loaders then use that path as the stem of a key in the PxG::bitmap() cache and hand back the
 * key, not the bitmap. XML attribute readers fetch text from a node and pass it to the same
 * parsers that callers can use directly. The shared state is the scratch matrix and that bitmap
 * cache. The registration at the end binds the helpers to script names and fills in omitted
 * arguments.
 */
#include "engine/addons/ui/U.h"

#include "engine/PxBasic.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/FontFixer.h"
#include "engine/addons/ui/PxUISprite.h"
#include "engine/addons/ui/XmlAccess.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/group/PxSpriteGroup.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/util/IPxDestroyable.h"
#include "engine/util/PxColor.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Num.h"
#include "runtime/Regex.h"
#include "runtime/Str.h"

#include <cmath>
#include <utility>

namespace str = rt::str;

// Scratch matrix that getMatrix creates on first use. Its contents are whatever the last user
// left, so code here calls identity() before building a transform in it.
std::shared_ptr<PxMatrix> U::_matrix;

namespace {

// A list read from an integer list text never grows past this, however wide its ranges.
constexpr std::size_t kMaxListEntries = 1u << 16;

// Two spellings count, all lower or all upper case; "Raw:" does not. Both are four characters
// long, which is why callers cut exactly four.
bool startsRaw(std::string_view id) { return str::startsWith(id, "raw:") || str::startsWith(id, "RAW:"); }

// Turns a style word into the letter that ends a font file's base name. Bold and italic together
// give "z" in several spellings, and a missing or unknown style gives no letter.
std::string fontStyleSuffix(const std::optional<std::string>& style) {
    const std::string s = str::toLowerCase(style.value_or(""));
    if (s == "b" || s == "bold") return "b";
    if (s == "bi" || s == "bold-italic" || s == "boldi" || s == "bolditalic" || s == "ib" || s == "ibold" ||
        s == "italic-bold" || s == "italicbold" || s == "z")
        return "z";
    if (s == "i" || s == "italic") return "i";
    return "";
}

// The regex search may stop at a part of the text, so a match counts only if it starts at 0 and
// spans the full length. For "[0-9]+", "a12" matches at 1 and is refused.
bool wholeMatch(const char* pattern, std::string_view text) {
    rt::Regex re(pattern);
    if (!re.match(text)) return false;
    const auto pos = re.matchedPos();
    return pos.pos == 0 && static_cast<std::size_t>(pos.len) == str::length(text);
}

const char* xmlKindName(rt::Xml::Kind k) {
    switch (k) {
        case rt::Xml::Kind::Document: return "Document";
        case rt::Xml::Kind::Element: return "Element";
        case rt::Xml::Kind::PCData: return "PCData";
        case rt::Xml::Kind::CData: return "CData";
        case rt::Xml::Kind::Comment: return "Comment";
        case rt::Xml::Kind::ProcessingInstruction: return "ProcessingInstruction";
        case rt::Xml::Kind::DocType: return "DocType";
        case rt::Xml::Kind::Declaration: return "Declaration";
    }
    return "Unknown";
}

// Lets elements, documents and null nodes through and throws for other kinds. Because null passes,
// a caller that found no file or element gets null back instead of an error.
rt::Xml checkedAccess(const rt::Xml& node) {
    if (node && node.kind() != rt::Xml::Kind::Element && node.kind() != rt::Xml::Kind::Document)
        throw rt::Error(std::string("Invalid nodeType ") + xmlKindName(node.kind()));
    return node;
}

// The first element of a document text; parse faults name where the text came from.
rt::Xml firstElementOf(std::string_view text, const std::string& source) {
    try {
        return rt::Xml::parse(text).firstElement();
    } catch (const rt::Error& e) {
        // The parser's message alone would not tell which file or copy failed, so the source goes
        // in front.
        throw rt::Error(source + ": " + e.what());
    }
}

// Looks only in the bitmap cache and loads nothing; an unknown key gives null.
std::shared_ptr<platform::BitmapData> cachedBitmapPtr(const std::string& key) {
    auto g = PxG::bitmap().get(key);
    return g ? g->bitmap : nullptr;
}

// Integers of a list text ("1,3-5,9"); each number goes to add as the number and its text form.
template <class Add>
void readIntList(std::string_view text, Add&& add) {
    // Counts across the whole text, not per piece, so many small ranges together still stop at
    // kMaxListEntries.
    std::size_t count = 0;
    for (const std::string& piece : str::split(text, ",")) {
        if (count >= kMaxListEntries) return;
        if (!str::contains(piece, "-")) {
            add(rt::parseInt(piece));
            ++count;
            continue;
        }
        const auto parts = str::split(piece, "-");
        // A piece that does not split into exactly two parts, such as "1-2-3", adds nothing, and
        // reading goes on with the next piece.
        if (parts.size() != 2) continue;
        const int64_t low = rt::parseInt(parts[0]).value_or(0);
        const int64_t top = rt::parseInt(parts[1]).value_or(0);
        // A range written backwards, such as "5-3", is skipped and not reversed.
        if (low < 0 || low > top) continue;
        // The 64-bit index can step past a top of 2147483647, which a 32-bit one could not do
        // without overflow. The cap is tested here too, since one wide range could exceed it
        // alone.
        for (int64_t i = low; i <= top && count < kMaxListEntries; ++i, ++count) add(std::optional<int32_t>(int32_t(i)));
    }
}

// Splits an attribute at its commas through xml_strArray and converts each piece with parse. A
// missing or empty attribute gives no list at all, not an empty one; an error thrown by parse ends
// the whole read.
template <class T>
std::optional<std::vector<T>> parsedItems(const rt::Xml& data, std::string_view att, T (*parse)(const std::string&)) {
    auto items = U::xml_strArray(data, att);
    if (!items || items->empty()) return std::nullopt;
    std::vector<T> out;
    out.reserve(items->size());
    for (const auto& s : *items) out.push_back(parse(s));
    return out;
}

// Used by the XML colour readers, where unreadable colour text is an error. parseHex is the
// variant that can return a fallback instead.
int32_t colorOrThrow(const std::string& text) {
    auto c = PxColor::fromString(text);
    if (!c) throw rt::Error(U::parseHexError(text));
    return c->value();
}

}  // namespace

RT_REGISTER_CLASS(U)

std::string U::parseHexError(std::string_view text) {
    return "U.parseHex() unable to parse hex String " + std::string(text);
}

// ---- paths and text constants ----

std::string U::slash() { return "/"; }
std::string U::endline() { return "\n"; }
std::string U::fixSlash(std::string_view path) { return str::replace(path, "\\", "/"); }

std::string U::sfx(std::string_view id) {
    // The prefix drops the folder: "RAW:ui/click" gives "ui/click.ogg", while "click" gives
    // "assets/sfx/click.ogg".
    if (str::startsWith(id, "RAW:")) return std::string(id.substr(4)) + ".ogg";
    return "assets/sfx/" + std::string(id) + ".ogg";
}

rt::Dynamic U::json(std::string_view id, OptString ext, OptString dir) {
    // No slash is inserted between the parts, so a folder passed in must end with one, and an
    // extension must come without its dot.
    const std::string path = dir.value_or("assets/json/") + std::string(id) + "." + ext.value_or("json");
    auto text = platform::Assets::getText(path);
    // Missing or empty text yields null, while text that fails to parse throws with the path in
    // the message. Callers can tell an absent file from a broken one.
    if (!text || text->empty()) return {};
    try {
        return rt::json::parse(*text);
    } catch (const rt::Error& e) {
        throw rt::Error(path + ": " + e.what());
    }
}

// Builds the path without its extension: "verdana" with "bold" gives "assets/fonts/verdanab". A
// name already under the fonts folder is not prefixed twice.
std::string U::fontStr(std::string_view name, OptString style) {
    std::string path(name);
    if (!str::startsWith(path, "assets/fonts/")) path = "assets/fonts/" + path;
    return path + fontStyleSuffix(style);
}

// Resolves a font to a file path, preferring .ttf and trying .otf when the .ttf asset is absent.
// If neither exists, the path for the requested extension still comes back, so a returned path is
// no proof that the font is there.
std::string U::font(std::string_view name, OptString style, OptString extension) {
    const std::string ext = extension.value_or(".ttf");
    std::string path = fontStr(name, style);
    if (!str::contains(path, ext)) path += ext;
    // The path as FontFixer returns it is the one tested and handed out below.
    path = FontFixer::add(path);
    if (!platform::Assets::exists(path, platform::AssetType::FONT) && ext == ".ttf") {
        // The nested call passes ".otf", which fails the ext == ".ttf" test, so the recursion goes
        // one level deep at most.
        std::string otf = font(name, style, std::string(".otf"));
        if (platform::Assets::exists(otf, platform::AssetType::FONT)) return otf;
    }
    return path;
}

// Turns an image id into an asset path by removing the extension, adding the folder and putting
// the extension back. "ui/box" and "ui/box.png" both give "assets/gfx/ui/box.png".
U::OptString U::get_gfx(const OptString& id) {
    if (!id) return std::nullopt;
    std::string key = *id;
    // An id without ".jpg" is treated as a PNG, so a JPEG must carry its extension in the id.
    const std::string suffix = str::contains(key, ".jpg") ? ".jpg" : ".png";
    const int32_t len = static_cast<int32_t>(str::length(key));
    // Cuts the last four characters, the length of either suffix. The length test keeps a bare
    // ".png" from being reduced to nothing.
    if (len > 4 && str::contains(key, suffix)) key = str::substr(key, 0, len - 4);
    std::string result;
    if (startsRaw(key)) {
        // A raw id names its own folder, so only the prefix goes and the suffix returns:
        // "raw:mods/a" gives "mods/a.png".
        key = str::substr(key, 4);
        result = key + suffix;
    }
    // An id that is already a full path must not receive the folder again. This lets a path made
    // here be passed back in.
    if (str::startsWith(key, "assets/gfx/")) result = key + suffix;
    if (result.empty()) result = "assets/gfx/" + key + suffix;
    // A stitch description is a text file, so the image suffix added above comes off again:
    // "t.stitch.txt.png" turns back into "t.stitch.txt".
    return str::replace(result, ".stitch.txt" + suffix, ".stitch.txt");
}

U::OptString U::gfx(const OptString& id, OptString folder1, OptString folder2, OptString folder3, OptString folder4,
                    bool) {
    if (!id) return get_gfx(id);
    // Lower-casing also turns "RAW:" into "raw:", so the prefix test further down needs just one
    // spelling.
    std::string key = str::toLowerCase(*id);
    std::string prefix;
    for (const OptString* f : {&folder1, &folder2, &folder3, &folder4}) {
        // The first missing or empty folder ends the path; folders after it are ignored even if
        // they are set.
        if (!*f || (*f)->empty()) break;
        prefix += **f + "/";
    }
    if (!prefix.empty()) key = prefix + key;
    // Runs after the folders are joined, so their hyphens change as well: "My-Box" in folder "ui"
    // leads to "assets/gfx/ui/my_box.png". Raw ids keep their hyphens because they must match a
    // real path as written.
    if (!str::startsWith(key, "raw:")) key = str::replace(key, "-", "_");
    return get_gfx(key);
}

// ---- bitmaps and sprites ----

U::BitmapDataPtr U::getBmp(const PxGraphicAsset& asset) {
    // Tries the sources in order: the bitmap carried by the asset, the cache under its key, then
    // the asset library. A graphic's key takes precedence over the asset's own key.
    if (asset.bitmap) return asset.bitmap;
    OptString key = asset.graphic ? asset.graphic->key : asset.key;
    if (!key) return nullptr;
    if (auto cached = cachedBitmapPtr(*key)) return cached;
    return platform::Assets::getBitmapData(*key, false);
}

std::shared_ptr<PxMatrix> U::getMatrix() {
    // Also covers a script having set the matrix to null: the next call simply makes a new one.
    if (!_matrix) _matrix = std::make_shared<PxMatrix>();
    return _matrix;
}

std::shared_ptr<PxSprite> U::fs(const PxGraphicAsset& graphic) { return std::make_shared<PxSprite>(0, 0, graphic); }
std::shared_ptr<PxSprite> U::fsx(const PxGraphicAsset& graphic) { return std::make_shared<PxUISprite>(0, 0, graphic); }

// Scales to an exact size and returns a cache key for the result, or nothing if the image is
// missing or the size unusable. A negative width or height means the source's own, so (-1, 50)
// changes the height alone.
U::OptString U::loadScaledImage(const OptString& src, double width, double height, bool smooth) {
    const OptString path = gfx(src);
    if (!path) return std::nullopt;
    auto source = platform::Assets::getBitmapData(*path, false);
    if (!source || !source->valid()) return std::nullopt;
    if (width < 0) width = source->width();
    if (height < 0) height = source->height();
    // When both sides together differ by no more than 0.01, the plain path is returned, and no
    // copy is made or cached.
    if (std::abs(width - source->width()) + std::abs(height - source->height()) <= 0.01) return path;
    const int32_t w = rt::toInt(width), h = rt::toInt(height);
    // A size below one pixel (or NaN) has no image to show.
    if (!(width >= 1) || !(height >= 1) || w > platform::BitmapData::kMaxSide || h > platform::BitmapData::kMaxSide)
        return std::nullopt;
    // The size is part of the key, so each size has its own entry: "assets/gfx/box.png" at 40 by
    // 20 is stored as "assets/gfx/box.png_40x20".
    std::string key = *path + "_" + rt::intToText(w) + "x" + rt::intToText(h);
    if (!PxG::bitmap().get(key)) {
        auto m = getMatrix();
        // The matrix is shared and may hold an earlier caller's transform; without the reset the
        // two scales would multiply.
        m->identity();
        m->scale(width / source->width(), height / source->height());
        auto scaled = platform::BitmapData::create(w, h, true, 0);
        scaled->draw(*source, m.get(), nullptr, platform::BlendMode::NORMAL, nullptr, smooth);
        PxG::bitmap().add(scaled, true, key);
    }
    return key;
}

// Scales both sides by one factor and returns a cache key. With fromCache the source comes from
// the cache alone, with no attempt to load it, so the image must have been stored under its path
// beforehand.
U::OptString U::loadMonoScaledImage(const OptString& src, double scale, bool smooth, bool fromCache, bool solid) {
    const OptString path = gfx(src);
    if (!path) return std::nullopt;
    BitmapDataPtr source;
    if (fromCache) {
        source = cachedBitmapPtr(*path);
    } else {
        source = platform::Assets::getBitmapData(*path, false);
        if (!source) source = platform::Assets::getBitmapData(*path, true);
    }
    if (!source || !source->valid()) return std::nullopt;
    // Written as a negated test so that NaN is refused along with zero and negative values. A
    // missing image has already returned by now, so a bad scale throws only if the source was
    // found.
    if (!(scale > 0))
        throw rt::Error("Error! Scale must be positive & > 0! (Scale was = " + rt::floatToText(scale) + ")");
    if (std::abs(scale - 1) <= 0.001) {
        // The returned path is meant to be used as a cache key like the scaled ones, so the
        // unscaled source is registered under it first.
        PxG::bitmap().add(source, false, *path);
        return path;
    }
    std::string key = *path + "_ScaleX" + rt::floatToText(scale);
    if (!PxG::bitmap().get(key)) {
        // Each side is held between 1 and kMaxSide. The matrix still uses the full scale, so an
        // image over the limit is cut off at the right or bottom, not squeezed to fit.
        const double fw = std::min<double>(source->width() * scale, platform::BitmapData::kMaxSide);
        const double fh = std::min<double>(source->height() * scale, platform::BitmapData::kMaxSide);
        const int32_t w = std::max(1, rt::toInt(fw)), h = std::max(1, rt::toInt(fh));
        auto m = getMatrix();
        m->identity();
        m->scale(scale, scale);
        auto scaled = platform::BitmapData::create(w, h, true, 0);
        scaled->draw(*source, m.get(), nullptr, platform::BlendMode::NORMAL, nullptr, smooth);
        if (solid) {
            // Blends the scaled image over opaque black and then copies its alpha channel back.
            // Without the second step the whole rectangle, clear areas included, would stay
            // opaque.
            auto opaque = platform::BitmapData::create(w, h, true, 0xFF000000u);
            opaque->copyPixels(*scaled, scaled->rect(), platform::Point(), nullptr, nullptr, true);
            opaque->copyChannel(*scaled, scaled->rect(), platform::Point(), platform::BitmapDataChannel::ALPHA,
                                platform::BitmapDataChannel::ALPHA);
            // The scaled bitmap is the source of both copies above, so it can be released only
            // now, before the pointer moves to the new one.
            scaled->dispose();
            scaled = opaque;
        }
        PxG::bitmap().add(scaled, true, key);
    }
    return key;
}

// Derives the factor from the wanted height and leaves the rest to loadMonoScaledImage: height 32
// from a 64 pixel source gives 0.5, which halves the width too. A height of zero or less with a
// valid source therefore ends in that method's scale error.
U::OptString U::loadImageScaleToHeight(const OptString& src, double height, bool smooth, bool fromCache) {
    const OptString path = gfx(src);
    if (!path) return std::nullopt;
    BitmapDataPtr source = fromCache ? cachedBitmapPtr(*path) : platform::Assets::getBitmapData(*path, false);
    // The 1.0 for a missing source only avoids a division here; loadMonoScaledImage looks the
    // image up again and decides whether there is a result.
    const double scale = source && source->valid() ? height / source->height() : 1.0;
    return loadMonoScaledImage(path, scale, smooth, fromCache);
}

// Scales a tileset one tile at a time, so smoothing cannot mix the edge pixels of neighbouring
// tiles. Returns null if the source is missing, a tile size is below one, or the result would be
// empty or too large.
U::BitmapDataPtr U::scaleTileBmp(const std::string& file, double scale, int32_t tileWidth, int32_t tileHeight,
                                 int32_t newTileWidth, int32_t newTileHeight, bool smooth) {
    BitmapDataPtr source = platform::Assets::getBitmapData(file, false);
    if (!source) source = cachedBitmapPtr(file);
    if (!source || !source->valid() || tileWidth < 1 || tileHeight < 1) return nullptr;
    // Whole tiles only: a source 100 pixels wide with 16 pixel tiles has 6 columns, and the last 4
    // pixels are left out.
    const int32_t cols = source->width() / tileWidth;
    const int32_t rows = source->height() / tileHeight;
    // -1 means the new tile size is worked out from scale.
    if (newTileWidth == -1) newTileWidth = rt::toInt(tileWidth * scale);
    if (newTileHeight == -1) {
        newTileHeight = rt::toInt(tileHeight * scale);
        // The factor is recomputed from the whole-pixel height so that the drawn tile fills its
        // cell. If a 16 pixel tile at 1.3 becomes 20 high, the factor used from here on is 1.25.
        scale = static_cast<double>(newTileHeight) / tileHeight;
    }
    // Even unscaled, the caller gets its own copy and can change it without touching the source.
    if (std::abs(scale - 1) <= 0.001) return source->clone();
    // Widened to 64 bits before multiplying, so a huge product is caught by the limit instead of
    // overflowing past it.
    if (newTileWidth < 1 || newTileHeight < 1 || int64_t(cols) * newTileWidth > platform::BitmapData::kMaxSide ||
        int64_t(rows) * newTileHeight > platform::BitmapData::kMaxSide)
        return nullptr;
    auto result = platform::BitmapData::create(cols * newTileWidth, rows * newTileHeight, true, 0);
    platform::Matrix m;
    m.scale(scale, scale);
    auto tile = platform::BitmapData::create(tileWidth, tileHeight, true, 0);
    auto scaledTile = platform::BitmapData::create(newTileWidth, newTileHeight, true, 0);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            tile->fillRect(tile->rect(), 0);
            // One pair of work bitmaps serves all tiles. Drawing blends onto what is there, so
            // without clearing, the previous tile would show through the next one's transparent
            // pixels.
            scaledTile->fillRect(scaledTile->rect(), 0);
            tile->copyPixels(*source, platform::Rectangle(c * tileWidth, r * tileHeight, tileWidth, tileHeight),
                             platform::Point());
            scaledTile->draw(*tile, &m, nullptr, platform::BlendMode::NORMAL, nullptr, smooth);
            result->copyPixels(*scaledTile, scaledTile->rect(), platform::Point(c * newTileWidth, r * newTileHeight));
        }
    }
    return result;
}

std::string U::scaleAndStoreTileset(const std::string& file, double scale, int32_t tileWidth, int32_t tileHeight,
                                    int32_t newTileWidth, int32_t newTileHeight, bool smooth) {
    std::string key = file + "_x" + rt::floatToText(scale);
    // The key is built from file and scale, so a tileset already stored under it is reused and no
    // scaling is done.
    if (PxG::bitmap().get(key)) return key;
    // Nothing is stored when scaling gave null, yet the key is returned all the same. A caller
    // that needs the bitmap has to check the cache.
    if (auto bmp = scaleTileBmp(file, scale, tileWidth, tileHeight, newTileWidth, newTileHeight, smooth))
        PxG::bitmap().add(bmp, false, key);
    return key;
}

// Marks each pixel that equals color with 1 and the others with 0, row by row, so pixel (x, y) is
// at index y * width + x.
std::vector<int32_t> U::bmpToArrayIntLayer(uint32_t color, const platform::BitmapData& bmp) {
    std::vector<int32_t> out;
    out.reserve(std::size_t(bmp.width()) * bmp.height());
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) out.push_back(bmp.getPixel(x, y) == color ? 1 : 0);
    return out;
}

// The same test as bmpToArrayIntLayer, written as text. Separators go before each item except the
// first, so neither a row nor the text ends with one; a 2 by 2 diagonal gives "1, 0" and "0, 1" on
// two lines.
std::string U::bmpToCSVLayer(uint32_t color, const platform::BitmapData& bmp) {
    std::string out;
    for (int y = 0; y < bmp.height(); ++y) {
        if (y > 0) out += "\n";
        for (int x = 0; x < bmp.width(); ++x) {
            if (x > 0) out += ", ";
            out += bmp.getPixel(x, y) == color ? "1" : "0";
        }
    }
    return out;
}

platform::Point U::bitStringDimensions(std::string_view text) {
    platform::Point p;
    const auto lines = str::split(text, "\n");
    // Text of a single line leaves the point as constructed, and a first line shorter than two
    // characters leaves x so. "101\n010" gives 3 by 2; the width comes from the first line alone,
    // so the lines should be equally long.
    if (lines.size() >= 2) {
        p.y = double(lines.size());
        const auto firstLength = str::length(lines[0]);
        if (firstLength >= 2) p.x = double(firstLength);
    }
    return p;
}

// Joins all lines into one flat list, one entry per character: "10\n01" gives 1, 0, 0, 1. A
// character that is no digit becomes 0, and the row width must be taken from bitStringDimensions.
std::vector<int32_t> U::splitBitString(std::string_view text) {
    std::vector<int32_t> out;
    for (const std::string& line : str::split(text, "\n"))
        for (const std::string& ch : str::split(line, "")) out.push_back(rt::parseInt(ch).value_or(0));
    return out;
}

void U::setButtonLabel(const rt::Dynamic& button, const std::string& text) {
    if (!button.isObject()) return;
    // Classes are found by registered name at run time. A name that is not registered simply does
    // not match.
    auto isClass = [&](const char* name) {
        const rt::ClassInfo* c = rt::findClass(name);
        return c && rt::isOf(button, c);
    };
    const bool textButton = isClass("engine.addons.ui.PxUIButton");
    if (!textButton && !isClass("engine.addons.ui.PxUISpriteButton")) return;
    const rt::Dynamic label = button.field("label");
    if (!label.isObject()) return;
    // A text button has its text as the label itself. A sprite button is expected to have a group
    // there, so a plain text label on one is left as it is.
    if (auto t = label.asObject<PxText>()) {
        if (textButton) t->set_text(text);
        return;
    }
    if (textButton) return;
    auto group = label.asObject<PxSpriteGroup>();
    if (!group) return;
    for (const auto& member : group->membersValue()) {
        // Only the first text in the group is changed; later texts and other sprites keep their
        // content.
        if (auto t = std::dynamic_pointer_cast<PxText>(member)) {
            t->set_text(text);
            return;
        }
    }
}

// ---- geometry, sizing and lists ----

PxPointPtr U::applyResize(double ratio, int32_t axis, double w, double h, PxPointPtr pt) {
    if (!pt) pt = std::make_shared<PxPoint>();
    if (ratio > 0 && std::abs(w / h - ratio) > 0.0001) {
        // Axis 1 keeps the width and derives the height; other values keep the height. With ratio
        // 2 and a size of 100 by 100, axis 1 gives 100 by 50 and the other way gives 200 by 100.
        if (axis == 1)
            h = w / ratio;
        else
            w = h * ratio;
    }
    // Sides that would truncate to zero become 1, and the negated test catches NaN as well, for
    // instance from 0 / 0.
    if (!(std::trunc(w) >= 1)) w = 1;
    if (!(std::trunc(h) >= 1)) h = 1;
    pt->set(w, h);
    return pt;
}

// Changes the point in place and returns the same reference. Bounds that are missing or null set
// no limit.
platform::Point& U::conformToBounds(platform::Point& pt, const rt::Dynamic& bounds) {
    if (bounds.isNull()) return pt;
    auto bound = [&](const char* name) -> std::optional<double> {
        const rt::Dynamic v = bounds.field(name);
        if (v.isNull()) return std::nullopt;
        return v.toNumber();
    };
    if (auto v = bound("min_width"); v && *v > pt.x) pt.x = *v;
    if (auto v = bound("min_height"); v && *v > pt.y) pt.y = *v;
    // The maximums run after the minimums, so they win a conflict: min_width 50 with max_width 30
    // gives 30.
    if (auto v = bound("max_width"); v && *v < pt.x) pt.x = *v;
    if (auto v = bound("max_height"); v && *v < pt.y) pt.y = *v;
    return pt;
}

// Moves second and leaves first where it is. With first at x 10 and 100 wide, a second of width 40
// lands at 10 + 60 * 0.5 = 40.
void U::center(const PxObjectPtr& first, const PxObjectPtr& second, bool centerX, bool centerY) {
    if (!first || !second) return;
    if (centerX) second->set_x(first->x + (first->get_width() - second->get_width()) * 0.5);
    if (centerY) second->set_y(first->y + (first->get_height() - second->get_height()) * 0.5);
}

// The signs are those of a minus b, so the direction points from b towards a: x values 5 and 9
// give -1. Both objects must be non-null.
PxPointPtr U::obj_direction(const PxObjectPtr& a, const PxObjectPtr& b) {
    // Equal coordinates give 0 on that axis instead of 0 / 0.
    auto sign = [](double d) { return d > 0 ? 1.0 : d < 0 ? -1.0 : 0.0; };
    return PxPoint::get(sign(a->x - b->x), sign(a->y - b->y));
}

std::vector<PxPointPtr> U::getLocList(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    std::vector<PxPointPtr> out;
    // Both ends are included, so (0,0) to (1,1) gives four points, row by row; a reversed range
    // gives none. The 64-bit counters let a range end at the largest 32-bit value.
    for (int64_t y = y1; y <= y2; ++y)
        for (int64_t x = x1; x <= x2; ++x) out.push_back(PxPoint::get(double(x), double(y)));
    return out;
}

namespace {
struct AabbBox {
    double left, right, top, bottom;
};
// Scales the box about its centre, not its corner: width 10 at factor 2 gains 5 on each side. A
// factor below 1 shrinks it.
AabbBox grownBox(const PxObject& o, double factor) {
    const double w = o.get_width(), h = o.get_height();
    const double gx = (w * factor - w) / 2, gy = (h * factor - h) / 2;
    return {o.x - gx, o.x + w + gx, o.y - gy, o.y + h + gy};
}
bool boxesMeet(const AabbBox& a, const AabbBox& b) {
    // left + right is twice the centre, so both sides of the comparison are doubled and no halving
    // is needed. Boxes that just touch count as meeting: 0 to 10 and 10 to 20 give 20 >= 20.
    return (b.right - b.left) + (a.right - a.left) >= std::abs((b.left + b.right) - (a.left + a.right)) &&
           (b.bottom - b.top) + (a.bottom - a.top) >= std::abs((b.top + b.bottom) - (a.top + a.bottom));
}
}  // namespace

bool U::aabb_test(const PxObjectPtr& first, const PxObjectPtr& second) {
    return aabb_test_mult(first, second, 1, 1);
}

bool U::aabb_test_mult(const PxObjectPtr& first, const PxObjectPtr& second, double factor1, double factor2) {
    if (!first || !second) return false;
    return boxesMeet(grownBox(*first, factor1), grownBox(*second, factor2));
}

bool U::circle_test(double x1, double y1, double r1, double x2, double y2, double r2) {
    return r1 * r1 + r2 * r2 >= (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

// Compares squares, which needs no square root. A point on the rim counts as inside: offset (3, 4)
// with radius 5 gives 25 >= 25.
bool U::point_circle_test(double px, double py, double cx, double cy, double r) {
    return r * r >= (px - cx) * (px - cx) + (py - cy) * (py - cy);
}

// Destroys the items from the back and leaves the caller's own list empty.
void U::clearArray(const rt::Array& list) {
    if (!list) return;
    while (!list->empty()) {
        // The item leaves the list before it is destroyed, so code run by destroy() that looks at
        // this list does not find it there. The emptiness test is repeated each round for the same
        // reason.
        rt::Dynamic item = std::move(list->back());
        list->pop_back();
        destroyThing(item);
    }
}

// Empties the list without calling destroy() on its items, for items that are still in use
// elsewhere.
void U::clearArraySoft(const rt::Array& list) {
    if (list) list->clear();
}

// Arrays go back to clearArray, so nested lists are destroyed at any depth. Objects that are not
// IPxDestroyable, and plain values, are ignored.
void U::destroyThing(const rt::Dynamic& thing) {
    if (thing.isArray()) {
        clearArray(thing.asArray());
        return;
    }
    if (!thing.isObject()) return;
    if (auto o = thing.asObject<rt::Object>())
        if (auto* d = dynamic_cast<IPxDestroyable*>(o.get())) d->destroy();
}

// Makes a new list with the same elements: adding to the copy leaves the original alone, but an
// object in both lists is one and the same. Null stays null.
rt::Array U::copy_shallow_arr(const rt::Array& list) {
    if (!list) return nullptr;
    return std::make_shared<std::vector<rt::Dynamic>>(*list);
}

// Returning by value makes the copy, since these lists are plain values and not shared pointers.
// For the nested version below, the inner lists are copied too.
U::IntList U::copy_shallow_arr_i(const IntList& list) { return list; }
U::StringList U::copy_shallow_arr_str(const StringList& list) { return list; }
std::optional<std::vector<U::IntList>> U::copy_arr_arr_i(const std::optional<std::vector<IntList>>& list) {
    return list;
}

// ---- text, numbers, colours and conditions ----

std::string U::FU(std::string_view text) {
    const int32_t len = static_cast<int32_t>(str::length(text));
    return str::toUpperCase(str::substr(text, 0, 1)) + str::substr(text, 1, len - 1);
}

std::string U::FUL(std::string_view text) {
    const int32_t len = static_cast<int32_t>(str::length(text));
    return str::toUpperCase(str::substr(text, 0, 1)) + str::toLowerCase(str::substr(text, 1, len - 1));
}

std::string U::FU_(std::string_view text) {
    auto words = str::split(text, " ");
    for (auto& w : words) w = FU(w);
    return str::join(words, " ");
}

// The codes are matched exactly and in lower case. A missing or unknown code returns the text
// unchanged.
std::string U::strCase(std::string_view text, const OptString& code) {
    if (code == "fu") return FU(text);
    if (code == "fu_") return FU_(text);
    if (code == "l") return str::toLowerCase(text);
    if (code == "u") return str::toUpperCase(text);
    return std::string(text);
}

// "true" in any case and "1" are true; other text, "yes" included, is false.
bool U::boolify(std::string_view text) {
    const std::string s = str::toLowerCase(text);
    return s == "true" || s == "1";
}

bool U::isStrNum(const OptString& text) {
    // Each part of the pattern is optional, so it would match empty text; that has to be refused
    // first. The pattern has no exponent, so "1e5" is not a number here, while ".5" is.
    if (!text || text->empty()) return false;
    return wholeMatch("-?([0-9]+)?(\\.)?([0-9]*)?", *text);
}
// Digits alone, so a sign makes the text fail. The float test next to it needs digits on both
// sides of the point: "1.5" passes, "1." does not.
bool U::isStrInt(std::string_view text) { return wholeMatch("[0-9]+", text); }
bool U::isStrFloat(std::string_view text) { return wholeMatch("[0-9]+\\.[0-9]+", text); }

std::string U::padDigits(int32_t number, int32_t digits, OptString pad) {
    int32_t count = 0;
    // Zero never enters the counting loop, so its one digit is set by hand; otherwise it would be
    // padded one place too wide.
    if (number == 0) {
        count = 1;
    } else {
        for (double n = number; n >= 1; n /= 10) ++count;
    }
    std::string out;
    const std::string p = pad.value_or("0");
    // One pad per missing digit: 7 at 3 digits gives "007". A pad of several characters is added
    // whole each time, and a number already wide enough is not shortened.
    for (int32_t i = count; i < digits; ++i) out += p;
    return out + rt::intToText(number);
}

int32_t U::parseHex(std::string_view text, bool, bool safe, int32_t fallback) {
    auto c = PxColor::fromString(text);
    if (c) return c->value();
    // With safe set, unreadable text gives the fallback; without it, the fallback is unused and
    // the method throws.
    if (safe) return fallback;
    throw rt::Error(parseHexError(text));
}

// Blends two colours channel by channel, with t held to 0 through 1, so values outside return an
// end colour's channels. A channel going from 0 to 100 is 25 at t 0.25. The top byte of both
// inputs is ignored and is 0 in the result.
int32_t U::interpolate(int32_t color1, int32_t color2, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [&](int shift) {
        const int32_t a = (color1 >> shift) & 0xFF, b = (color2 >> shift) & 0xFF;
        return rt::toInt(a * (1 - t) + b * t);
    };
    return mix(16) * 65536 + mix(8) * 256 + mix(0);
}

// Splits off the low three bytes, red first: 0x336699 gives 51, 102, 153. A top byte is dropped.
std::vector<int32_t> U::hex2rgb(int32_t color) { return {(color >> 16) & 255, (color >> 8) & 255, color & 255}; }

int32_t U::rgb2hex(int32_t r, int32_t g, int32_t b) {
    // Each part must be 0 to 255. Nothing is masked, so a larger value would set bits in the
    // channel above it. The shifts are unsigned to stay clear of signed overflow.
    const uint32_t v = ((uint32_t(r) << 8 | uint32_t(g)) << 8) | uint32_t(b);
    return static_cast<int32_t>(v);
}

namespace {
// An operator outside these six gives false for any operands, so a mistyped one looks like a
// failed comparison. "=" alone is not among them.
template <class A, class B>
bool compareBy(std::string_view op, A a, B b) {
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == "==") return a == b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    return false;
}
}  // namespace

bool U::test_int(int32_t a, std::string_view op, int32_t b) { return compareBy(op, a, b); }
bool U::test_float(double a, std::string_view op, double b) {
    return compareBy(op, a, static_cast<double>(rt::toInt(b)));
}

// Compares two texts after reading both as the named type, so "10" > "9" holds for int. An unknown
// type or operator gives false, and a missing operator means equality.
bool U::compareStringVars(const OptString& a, const OptString& b, std::string_view type, OptString op) {
    const std::string o = op.value_or("==");
    const bool eq = o == "==" || o == "=";
    const bool ne = o == "!==" || o == "!=";
    const std::string sa = a.value_or(""), sb = b.value_or("");
    if (type == "bool") return eq ? boolify(sa) == boolify(sb) : ne ? boolify(sa) != boolify(sb) : false;
    // Compares the optionals themselves, so null and empty text differ here. The other types work
    // on sa and sb, where null has already become empty.
    if (type == "string") return eq ? a == b : ne ? a != b : false;
    // "=" and "!==" are settled through eq and ne before compareBy is reached, because compareBy
    // knows neither spelling.
    auto ordered = [&](auto x, auto y) {
        if (eq) return x == y;
        if (ne) return x != y;
        if (o == "<" || o == ">" || o == "<=" || o == ">=") return compareBy(o, x, y);
        return false;
    };
    if (type == "float") return ordered(rt::parseFloat(sa), rt::parseFloat(sb));
    // Unreadable integers count as 0, so "abc" equals "0" under this type.
    if (type == "int") return ordered(rt::parseInt(sa).value_or(0), rt::parseInt(sb).value_or(0));
    return false;
}

bool U::checkQuordef(std::string_view word) {
    // The words this build answers: a native desktop build on Linux.
    const std::string w = str::toLowerCase(word);
    return w == "cpp" || w == "desktop" || w == "lime_next" || w == "next" || w == "sys" || w == "linux";
}

int32_t U::blendModeFromString(std::string_view name) {
    auto mode = platform::blendModeFromName(str::toLowerCase(name));
    // Unknown names and SHADER both fall back to NORMAL, so the number returned is one of the
    // other modes.
    if (!mode || *mode == platform::BlendMode::SHADER) return static_cast<int32_t>(platform::BlendMode::NORMAL);
    return static_cast<int32_t>(*mode);
}

std::string U::dirStr(int32_t x, int32_t y) {
    // Indexed by x + 1, then y + 1, with y growing downwards: (1, -1) picks row 2, column 0, which
    // is "NE". The range tests below keep the index inside the table, and x is tested first, so a
    // bad x gives "NONE" even when y is bad too.
    static const char* const rows[3][3] = {{"NW", "W", "SW"}, {"N", "NONE", "S"}, {"NE", "E", "SE"}};
    if (x < -1 || x > 1) return "NONE";
    if (y < -1 || y > 1) return "";
    return rows[x + 1][y + 1];
}

// A null object gives null, not the fallback. The fallback stands in for a field that cannot be
// read or that holds null.
rt::Dynamic U::field(const rt::Dynamic& obj, std::string_view name, const rt::Dynamic& fallback) {
    if (obj.isNull()) return {};
    rt::Dynamic v;
    try {
        v = obj.field(name);
    } catch (const rt::Error&) {
        return fallback;
    }
    return v.isNull() ? fallback : v;
}

namespace {
// One table serves both lookups, built on the first call. Each lookup takes the first hit, so a
// repeated value in either column would hide the later row in that direction.
const std::vector<std::pair<const char*, const char*>>& keyPairs() {
    static const std::vector<std::pair<const char*, const char*>> pairs = {
        {"ACCENT", "`"},     {"ALT", "AT"},       {"BACKSLASH", "\\"}, {"BACKSPACE", "BK"}, {"CAPSLOCK", "CP"},
        {"COMMA", ","},      {"CONTROL", "CT"},   {"DELETE", "DE"},    {"DOWN", "DN"},      {"END", "ED"},
        {"ENTER", "EN"},     {"EQUALS", "="},     {"ESCAPE", "EC"},    {"HOME", "HM"},      {"INSERT", "IN"},
        {"LBRACKET", "["},   {"LEFT", "LT"},      {"MINUS", "-"},      {"SHIFT", "SH"},     {"TAB", "TB"},
        {"NUM0", "N0"},      {"NUM1", "N1"},      {"NUM2", "N2"},      {"NUM3", "N3"},      {"NUM4", "N4"},
        {"NUM5", "N5"},      {"NUM6", "N6"},      {"NUM7", "N7"},      {"NUM8", "N8"},      {"NUM9", "N9"},
        {"NUMDEC", "N."},    {"NUMDIV", "N/"},    {"NUMLOCK", "NM"},   {"NUMMINUS", "N-"},  {"NUMPLUS", "N+"},
        {"RBRACKET", "]"},   {"RIGHT", "RT"},     {"SCROLLLOCK", "SC"}, {"SLASH", "/"},     {"UP", "UP"},
        {"ZERO", "0"},       {"ONE", "1"},        {"TWO", "2"},        {"THREE", "3"},      {"FOUR", "4"},
        {"FIVE", "5"},       {"SIX", "6"},        {"SEVEN", "7"},      {"EIGHT", "8"},      {"NINE", "9"},
        {"TEN", "10"},       {"PAGEDOWN", "PD"},  {"PAGEUP", "PU"},    {"PAUSEBREAK", "PB"}, {"PERIOD", "."},
        {"PLUS", "+"},       {"QUOTE", "\""},     {"SEMICOLON", ";"},  {"SPACE", "SP"}};
    return pairs;
}
}  // namespace

std::string U::getShortTextFromPxKeyText(std::string_view key) {
    const std::string k = str::toUpperCase(key);
    // "ESC" has no row of its own and shares its short form with ESCAPE, so converting back gives
    // "ESCAPE".
    if (k == "ESC") return "EC";
    if (k == "NUMMULT") return "N*";
    if (k == "NULL") return " ";
    for (const auto& [name, shortText] : keyPairs())
        if (k == name) return shortText;
    // A key without a row, such as a letter, is its own short form, in upper case.
    return k;
}

std::string U::getPxKeyTextFromShortText(std::string_view shortText) {
    const std::string s = str::toUpperCase(shortText);
    if (s == "*") return "NUMMULT";
    if (s.empty()) return " ";
    for (const auto& [name, st] : keyPairs())
        if (s == st) return name;
    return s;
}

// Reads a point from forms such as "(5, 7)" or "32x16". The decoration is stripped first, and text
// that does not leave exactly two parts gives null.
PxPointPtr U::pointify(const OptString& text) {
    if (!text) return nullptr;
    std::string t = *text;
    for (const char* c : {"(", ")", " ", "=", ":"}) t = str::replace(t, c, "");
    // An "x" counts as the separator only when there is no comma, so "32x16" becomes "32,16"
    // first.
    if (!str::contains(t, ",") && str::contains(t, "x")) t = str::replace(t, "x", ",");
    const auto parts = str::split(t, ",");
    if (parts.size() != 2) return nullptr;
    return std::make_shared<PxPoint>(rt::parseFloat(parts[0]), rt::parseFloat(parts[1]));
}

// NaN means the text is not a percentage, so callers must test with isnan, since NaN equals
// nothing. "50%" gives 0.5.
double U::perc_to_float(std::string_view text) {
    const int32_t len = static_cast<int32_t>(str::length(text));
    if (len == 0 || str::lastIndexOf(text, "%") != len - 1) return std::nan("");
    const std::string number = str::substr(text, 0, len - 1);
    // Checked before parsing, so "12px%" is refused. The pattern has no minus sign, so negative
    // percentages give NaN as well.
    if (!wholeMatch("([0-9]+)?(\\.)?([0-9]*)?", number)) return std::nan("");
    return rt::parseFloat(number) / 100;
}

int32_t U::hexChar2dec(std::string_view c) {
    // Besides single digits, the two-character text "10" is accepted and gives ten.
    if (c == "10" || (c.size() == 1 && c[0] >= '0' && c[0] <= '9')) return rt::parseInt(c).value_or(0);
    if (c.size() == 1) {
        const char ch = c[0];
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    }
    throw rt::Error("U.hexChar2dec() illegal char(" + std::string(c) + ")");
}

// Works from the last character to the front, with place growing by 16 each step: "1F" gives 15 *
// 1 + 1 * 16 = 31. A prefix such as "0x" or "#" throws in hexChar2dec.
int32_t U::hex2dec(std::string_view text) {
    uint32_t total = 0, place = 1;
    const auto chars = str::split(text, "");
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        total += uint32_t(hexChar2dec(*it)) * place;
        place *= 16;
    }
    // The sum is unsigned, so "FFFFFFFF" fits and comes out as -1. More than eight digits wrap
    // round.
    return static_cast<int32_t>(total);
}

std::vector<int32_t> U::intStr_to_arr(std::string_view text) {
    std::vector<int32_t> out;
    // An unreadable entry keeps its place as 0; intStr_to_arrStr writes the word "null" instead.
    // "2-4" gives three entries in both.
    readIntList(text, [&](std::optional<int32_t> v) { out.push_back(v.value_or(0)); });
    return out;
}

std::vector<std::string> U::intStr_to_arrStr(std::string_view text) {
    std::vector<std::string> out;
    readIntList(text, [&](std::optional<int32_t> v) { out.push_back(v ? rt::intToText(*v) : "null"); });
    return out;
}

// ---- XML attributes ----

std::string U::xml_str(const rt::Xml& data, std::string_view att, bool lower, OptString fallback) {
    auto v = data.get(att);
    // The fallback is for a missing attribute only. One that is present but empty gives empty
    // text, and the fallback itself is not lower-cased.
    if (!v) return fallback.value_or("");
    return lower ? str::toLowerCase(*v) : *v;
}

U::StringList U::xml_strArray(const rt::Xml& data, std::string_view att, bool lower, StringList fallback) {
    const std::string text = xml_str(data, att, lower);
    // Here an empty attribute counts as missing, unlike in xml_str. Pieces are not trimmed, so "a,
    // b" leaves a space before b.
    if (text.empty()) return fallback;
    return str::split(text, ",");
}

// The name in lower case, or the id if the name is missing or empty. Comparisons with the result
// must use lower case.
std::string U::xml_name(const rt::Xml& data) {
    std::string name = xml_str(data, "name", true);
    return name.empty() ? xml_str(data, "id", true) : name;
}

bool U::xml_bool(const rt::Xml& data, std::string_view att, bool fallback) {
    auto v = data.get(att);
    // The fallback is for a missing attribute; text that is present but not recognised is false.
    return v ? boolify(*v) : fallback;
}

int32_t U::xml_i(const rt::Xml& data, std::string_view att, int32_t fallback) {
    auto v = data.get(att);
    // Unreadable text gives 0, not the fallback, which again stands only for a missing attribute.
    return v ? rt::parseInt(*v).value_or(0) : fallback;
}

double U::xml_f(const rt::Xml& data, std::string_view att, double fallback) {
    auto v = data.get(att);
    return v ? rt::parseFloat(*v) : fallback;
}

std::optional<int32_t> U::xml_color(const rt::Xml& data, std::string_view att, bool, std::optional<int32_t> fallback) {
    const std::string text = xml_str(data, att, true);
    // Missing and empty attributes give the fallback, while text that is no colour throws.
    if (text.empty()) return fallback;
    return colorOrThrow(text);
}

U::IntList U::xml_colorArray(const rt::Xml& data, std::string_view att, bool) {
    // One unreadable colour throws and so fails the whole list.
    return parsedItems<int32_t>(data, att, &colorOrThrow);
}

U::IntList U::xml_iArray(const rt::Xml& data, std::string_view att) {
    return parsedItems<int32_t>(data, att, [](const std::string& s) { return rt::parseInt(s).value_or(0); });
}

U::FloatList U::xml_fArray(const rt::Xml& data, std::string_view att) {
    return parsedItems<double>(data, att, [](const std::string& s) { return rt::parseFloat(s); });
}

PxPointPtr U::xml_pt(const rt::Xml& data, std::string_view att, PxPointPtr fallback) {
    auto v = data.get(att);
    // A malformed point gives null even when a fallback was passed.
    return v ? pointify(*v) : fallback;
}

int32_t U::xml_blend(const rt::Xml& data, std::string_view att) {
    return blendModeFromString(xml_str(data, att, true, std::string("normal")));
}

std::string U::xml_gfx(const rt::Xml& data, std::string_view att, bool) {
    const std::string text = xml_str(data, att);
    // Stops empty text from reaching gfx, which would build the path "assets/gfx/.png" from it.
    if (text.empty()) return "";
    return gfx(text).value_or("");
}

// ---- XML documents ----

rt::Xml U::xml(std::string_view id, OptString extension, bool fast, OptString folder) {
    std::string key(id);
    std::string dir = folder.value_or("assets/xml/");
    if (startsRaw(key)) {
        key = key.substr(4);
        // A raw id brings its own folder, so both the default and the folder passed in are
        // dropped; the extension is still added.
        dir.clear();
    }
    const std::string path = dir + key + "." + extension.value_or("xml");
    // An absent asset gives a null node, while one that does not parse throws with its path.
    // Callers have to test for null before reading attributes.
    if (!platform::Assets::exists(path, platform::AssetType::TEXT)) return {};
    auto text = platform::Assets::getText(path);
    if (!text) return {};
    rt::Xml first = firstElementOf(*text, path);
    // The flag adds only the node kind check; the node is the same either way.
    return fast ? checkedAccess(first) : first;
}

rt::Xml U::getXML(std::string_view id, OptString folder) {
    const std::string f = folder.value_or("");
    // The folder becomes part of the id, so it sits below the base folder that xml() puts in
    // front.
    return xml(f.empty() ? std::string(id) : f + "/" + std::string(id));
}

// Reads from the file system, where xml() goes through the asset library, so the path is used as
// given with nothing added. A missing file gives null.
rt::Xml U::readXml(const std::string& path) {
    if (!platform::FileSystem::isFile(path)) return {};
    return firstElementOf(platform::FileSystem::getContent(path), path);
}

rt::Xml U::readAccess(const std::string& path) { return checkedAccess(readXml(path)); }

rt::Xml U::copyXml(const rt::Xml& element) {
    if (!element) return {};
    // Copies by writing the element to text and parsing that, so changes to the copy never reach
    // the original. The source text names the element, should the parse fail.
    return firstElementOf(element.toString(), "copy of <" + (element.isElement() ? element.name() : "") + ">");
}

rt::Xml U::copyAccess(const rt::Xml& view) { return checkedAccess(copyXml(checkedAccess(view))); }

rt::Xml U::unparentXML(const rt::Xml& element) {
    if (element) {
        // Detaches the node from its parent and returns that same node, not a copy. A node without
        // a parent comes back as it is.
        if (rt::Xml parent = element.parent()) parent.removeChild(element);
    }
    return element;
}

void U::writeXml(const rt::Xml& element, const std::string& path, bool wrap, bool header) {
    std::string text;
    if (header) text += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
    // With wrap, the file's outermost element is <data>, so readXml returns that and the written
    // element is its child. A null element still writes the header and an empty wrapper.
    if (wrap) text += "<data>\n";
    if (element) text += element.toString();
    if (wrap) text += "</data>";
    platform::FileSystem::saveAtomically(path, text);
}

std::string U::formatXml(const rt::Xml& view) {
    if (!view) return "";
    static const rt::Regex between(">[^`<]*<", "g");
    static const rt::Regex marker("___SPLITHERE___", "g");
    // The patterns are compiled once, and each call works on its own copies, so matching leaves no
    // state in the shared ones.
    rt::Regex b = between, m = marker;
    // A marker goes between neighbouring tags so that the split below yields one tag per piece.
    const std::string marked = b.replace(view.toString(), ">___SPLITHERE___<");
    std::string out;
    int32_t level = 0;
    for (const std::string& piece : m.split(marked)) {
        // Indents by the current level, which the piece itself may then change: "<a><b/></a>"
        // becomes <a>, a tab and <b/>, then </a> on three lines.
        for (int32_t i = 0; i < level; ++i) out += "\t";
        const std::size_t n = piece.size();
        if (n >= 2 && piece[0] == '<' && piece[1] == '/') {
            // The indent was written for the level inside the element, so a closing tag takes one
            // tab back to line up with its opening tag.
            if (!out.empty()) out.pop_back();
            --level;
        } else if (n >= 2 && piece[n - 1] == '>' && piece[n - 2] != '/' && piece[n - 2] != '-') {
            // An opening tag indents the pieces after it. Pieces ending in "/>" or "-->" have no
            // closing tag to undo that, so they leave the level alone.
            ++level;
        }
        out += piece + "\n";
    }
    return out;
}

// Operations over bitmaps and platform geometry are C++ only: those are not script values. XML
// nodes travel by name as XmlAccess values.
void U::describe(rt::ClassBuilder<U>& c) {
    using OptS = std::optional<std::string>;
    using OptB = std::optional<bool>;
    using OptI = std::optional<int32_t>;
    using OptF = std::optional<double>;
    using S = std::string;
    // Turns a script value into a graphic asset for fs and fsx. The lambdas copy it, because they
    // are called after this function has returned.
    auto asset = [](const rt::Dynamic& g) { return PxGraphicAsset::fromDynamic(g); };
    c.name("engine.addons.ui.U").parent<rt::Object>();
    c.staticFunction("slash", &U::slash);
    c.staticFunction("getMatrix", &U::getMatrix);
    // Anything but a matrix written by name is stored as null.
    c.staticProperty(
        "_matrix", [] { return _matrix; },
        [](rt::Dynamic v) {
            _matrix = v.isObject() ? v.asObject<PxMatrix>() : nullptr;
            // The assignment yields what the script passed in, even where null was stored.
            return v;
        });
    c.staticFunction("endline", &U::endline);
    c.staticFunction("fixSlash", [](S p) { return fixSlash(p); });
    c.staticFunction("sfx", [](S id) { return sfx(id); });
    c.staticFunction("json", [](S id, OptS ext, OptS dir) { return json(id, ext, dir); });
    c.staticFunction("fontStr", [](S name, OptS style) { return fontStr(name, style); });
    // A second script name for the same function as fontStr.
    c.staticFunction("_font", [](S name, OptS style) { return fontStr(name, style); });
    c.staticFunction("font", [](S name, OptS style, OptS ext) { return font(name, style, ext); });
    c.staticFunction("get_gfx", [](OptS id) { return get_gfx(id); });
    c.staticFunction("gfx", [](OptS id, OptS f1, OptS f2, OptS f3, OptS f4, OptB q) {
        return gfx(id, f1, f2, f3, f4, q.value_or(false));
    });
    c.staticFunction("fs", [asset](rt::Dynamic g) { return fs(asset(g)); });
    c.staticFunction("fsx", [asset](rt::Dynamic g) { return fsx(asset(g)); });
    // Scripts may leave out or pass null for the optional arguments; value_or supplies the default
    // here, and smoothing is on unless refused.
    c.staticFunction("loadScaledImage", [](OptS src, double w, double h, OptB smooth) {
        return loadScaledImage(src, w, h, smooth.value_or(true));
    });
    c.staticFunction("loadMonoScaledImage", [](OptS src, double scale, OptB smooth, OptB fromCache, OptB solid) {
        return loadMonoScaledImage(src, scale, smooth.value_or(true), fromCache.value_or(false), solid.value_or(false));
    });
    c.staticFunction("loadImageScaleToHeight", [](OptS src, double h, OptB smooth, OptB fromCache) {
        return loadImageScaleToHeight(src, h, smooth.value_or(true), fromCache.value_or(false));
    });
    c.staticFunction("scaleAndStoreTileset",
                     [](S file, double scale, int32_t tw, int32_t th, OptI ntw, OptI nth, OptB smooth) {
                         // -1 is what scaleTileBmp reads as "work the size out from the scale".
                         return scaleAndStoreTileset(file, scale, tw, th, ntw.value_or(-1), nth.value_or(-1),
                                                     smooth.value_or(true));
                     });
    c.staticFunction("splitBitString", [](S t) { return splitBitString(t); });
    c.staticFunction("setButtonLabel", [](rt::Dynamic b, S t) { setButtonLabel(b, t); });

    c.staticFunction("applyResize", [](double r, int32_t axis, double w, double h, PxPointPtr pt) {
        return applyResize(r, axis, w, h, pt);
    });
    c.staticFunction("center", [](PxObjectPtr a, PxObjectPtr b, OptB cx, OptB cy) {
        center(a, b, cx.value_or(true), cy.value_or(true));
    });
    c.staticFunction("obj_direction", [](PxObjectPtr a, PxObjectPtr b) { return obj_direction(a, b); });
    c.staticFunction("getLocList", &U::getLocList);
    c.staticFunction("aabb_test", [](PxObjectPtr a, PxObjectPtr b) { return aabb_test(a, b); });
    c.staticFunction("aabb_test_mult", [](PxObjectPtr a, PxObjectPtr b, OptF f1, OptF f2) {
        return aabb_test_mult(a, b, f1.value_or(1), f2.value_or(1));
    });
    c.staticFunction("circle_test", &U::circle_test);
    c.staticFunction("point_circle_test", &U::point_circle_test);
    // The array arrives as a shared pointer, so the script's own array is the one emptied.
    c.staticFunction("clearArray", [](rt::Array a) { clearArray(a); });
    c.staticFunction("clearArraySoft", [](rt::Array a) { clearArraySoft(a); });
    c.staticFunction("destroyThing", [](rt::Dynamic t) { destroyThing(t); });
    c.staticFunction("copy_shallow_arr", [](rt::Array a) { return copy_shallow_arr(a); });
    c.staticFunction("copy_shallow_arr_i", [](IntList a) { return copy_shallow_arr_i(a); });
    c.staticFunction("copy_shallow_arr_str", [](StringList a) { return copy_shallow_arr_str(a); });
    c.staticFunction("copy_arr_arr_i", [](std::optional<std::vector<IntList>> a) { return copy_arr_arr_i(a); });

    c.staticFunction("FU", [](S t) { return FU(t); });
    c.staticFunction("FUL", [](S t) { return FUL(t); });
    c.staticFunction("FU_", [](S t) { return FU_(t); });
    c.staticFunction("strCase", [](S t, OptS code) { return strCase(t, code); });
    c.staticFunction("boolify", [](S t) { return boolify(t); });
    c.staticFunction("isStrNum", [](OptS t) { return isStrNum(t); });
    c.staticFunction("isStrInt", [](S t) { return isStrInt(t); });
    c.staticFunction("isStrFloat", [](S t) { return isStrFloat(t); });
    c.staticFunction("padDigits", [](int32_t n, int32_t d, OptS pad) { return padDigits(n, d, pad); });
    c.staticFunction("parseHex", [](S t, OptB cast, OptB safe, OptI fallback) {
        // Without a safe argument, unreadable text throws, and the fallback has no effect.
        return parseHex(t, cast.value_or(false), safe.value_or(false), fallback.value_or(0));
    });
    c.staticFunction("interpolate", &U::interpolate);
    c.staticFunction("hex2rgb", &U::hex2rgb);
    c.staticFunction("rgb2hex", &U::rgb2hex);
    c.staticFunction("test_int", [](int32_t a, S op, int32_t b) { return test_int(a, op, b); });
    c.staticFunction("test_float", [](double a, S op, double b) { return test_float(a, op, b); });
    c.staticFunction("compareStringVars",
                     [](OptS a, OptS b, S type, OptS op) { return compareStringVars(a, b, type, op); });
    c.staticFunction("checkQuordef", [](S w) { return checkQuordef(w); });
    c.staticFunction("blendModeFromString", [](S n) { return blendModeFromString(n); });
    // A null axis counts as 0, so two nulls give "NONE".
    c.staticFunction("dirStr", [](OptI x, OptI y) { return dirStr(x.value_or(0), y.value_or(0)); });
    c.staticFunction("field", [](rt::Dynamic o, S name, rt::Dynamic fb) { return field(o, name, fb); });
    c.staticFunction("getShortTextFromPxKeyText", [](S k) { return getShortTextFromPxKeyText(k); });
    c.staticFunction("getPxKeyTextFromShortText", [](S k) { return getPxKeyTextFromShortText(k); });
    c.staticFunction("pointify", [](OptS t) { return pointify(t); });
    c.staticFunction("perc_to_float", [](S t) { return perc_to_float(t); });
    c.staticFunction("hexChar2dec", [](S t) { return hexChar2dec(t); });
    c.staticFunction("hex2dec", [](S t) { return hex2dec(t); });
    c.staticFunction("intStr_to_arr", [](S t) { return intStr_to_arr(t); });
    c.staticFunction("intStr_to_arrStr", [](S t) { return intStr_to_arrStr(t); });

    using X = XmlAccessPtr;
    // XML functions go through this pair: node unwraps the argument, wrap packs a returned node. A
    // new binding that takes or returns XML needs the same treatment.
    auto node = &XmlAccess::nodeOf;
    auto wrap = &XmlAccess::wrap;
    c.staticFunction("xml_str", [node](X d, S att, OptB lower, OptS fb) { return xml_str(node(d), att, lower.value_or(false), fb); });
    c.staticFunction("xml_strArray", [node](X d, S att, OptB lower, StringList fb) {
        // List items are lower-cased by default, unlike in xml_str above, so a script that needs
        // the original case must pass false.
        return xml_strArray(node(d), att, lower.value_or(true), fb);
    });
    c.staticFunction("xml_name", [node](X d) { return xml_name(node(d)); });
    c.staticFunction("xml_bool", [node](X d, S att, OptB fb) { return xml_bool(node(d), att, fb.value_or(false)); });
    c.staticFunction("xml_i", [node](X d, S att, OptI fb) { return xml_i(node(d), att, fb.value_or(0)); });
    c.staticFunction("xml_f", [node](X d, S att, OptF fb) { return xml_f(node(d), att, fb.value_or(0)); });
    c.staticFunction("xml_color", [node](X d, S att, OptB, OptI fb) { return xml_color(node(d), att, true, fb); });
    c.staticFunction("xml_colorArray", [node](X d, S att, OptB) { return xml_colorArray(node(d), att); });
    c.staticFunction("xml_iArray", [node](X d, S att) { return xml_iArray(node(d), att); });
    c.staticFunction("xml_fArray", [node](X d, S att) { return xml_fArray(node(d), att); });
    c.staticFunction("xml_pt", [node](X d, S att, PxPointPtr fb) { return xml_pt(node(d), att, fb); });
    c.staticFunction("xml_blend", [node](X d, S att) { return xml_blend(node(d), att); });
    c.staticFunction("xml_gfx", [node](X d, S att, OptB) { return xml_gfx(node(d), att); });
    c.staticFunction("xml", [wrap](S id, OptS ext, OptB fast, OptS folder) {
        // The kind check in xml() is on by default for scripts.
        return wrap(xml(id, ext, fast.value_or(true), folder));
    });
    c.staticFunction("getXML", [wrap](S id, OptS folder) { return wrap(getXML(id, folder)); });
    c.staticFunction("readXml", [wrap](S path) { return wrap(readXml(path)); });
    c.staticFunction("readAccess", [wrap](S path) { return wrap(readAccess(path)); });
    c.staticFunction("copyXml", [node, wrap](X d) { return wrap(copyXml(node(d))); });
    c.staticFunction("copyAccess", [node, wrap](X d) { return wrap(copyAccess(node(d))); });
    c.staticFunction("unparentXML", [node, wrap](X d) { return wrap(unparentXML(node(d))); });
    c.staticFunction("writeXml", [node](X d, S path, OptB wrapData, OptB header) {
        // Scripts get both the header and the <data> wrapper unless they pass false.
        writeXml(node(d), path, wrapData.value_or(true), header.value_or(true));
    });
    c.staticFunction("formatXml", [node](X d) { return formatXml(node(d)); });
}
