/*
 * Turns a texture atlas description into a collection of frames on one graphic. The from...
 * functions all go through readAtlas, which adds the graphic, returns a borderless atlas it
 * already has, or else loads the text and hands it to the reader for that format. The readers
 * convert positions, trims and turns to one convention and fill the collection they are given.
 * They report trouble by throwing, and readAtlas then takes the unfinished collection off the
 * graphic. addBorder later derives bordered variants from an atlas already read.
 */
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/FrameTolerance.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/utils/Assets.h"
#include "runtime/Json.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "runtime/Xml.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {


bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Empty pieces are kept, and empty input gives one empty piece, so readPacker may take parts[0]
// unchecked. "a==b" split at '=' gives "a", "" and "b". The pieces are views into the caller's
// text.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

int readInt(std::string_view s) { return rt::parseInt(s).value_or(0); }

// The origin names the description in messages: its file, or the graphic it cuts.
using Reader = std::function<void(const std::string& text, PxAtlasFrames& frames, const std::string& origin)>;

// The opening every reader shares: graphic, reuse of the first borderless atlas, asset text.
PxAtlasFramesPtr readAtlas(const PxGraphicAsset& source, const std::optional<std::string>& description,
                           const char* format, const Reader& read, const std::optional<std::string>& file = std::nullopt) {
    const PxGraphicPtr graphic = PxG::bitmap().add(source, false);
    if (!graphic) return nullptr;
    // Looked up without a border, so an atlas with border 0,0 matches. This comes before the
    // description test: a call with a null description still gets an atlas read earlier.
    if (PxAtlasFramesPtr existing = PxAtlasFrames::findFrame(graphic)) return existing;
    if (!description) return nullptr;
    auto frames = PxFramesCollection::make<PxAtlasFrames>(graphic);
    std::string origin = file.value_or("(text)");
    try {
        std::string text = *description;
        // The description is first tried as an asset id; text that names no asset is taken as the
        // atlas itself.
        if (platform::Assets::exists(text)) {
            origin = text;
            std::optional<std::string> loaded = platform::Assets::getText(text);
            if (!loaded) throw rt::Error("Cannot read the text asset " + text);
            text = std::move(*loaded);
        }
        read(text, *frames, origin + " of " + (graphic->key ? *graphic->key : std::string("null")));
    } catch (const std::exception& e) {
        // A half-read atlas must not be found later as if it had loaded.
        graphic->removeFrameCollection(frames);
        frames->destroy();
        const std::string message = e.what();
        rt::trace(__FILE__, __LINE__,
                  std::string("Could not read the ") + format + " atlas " + origin + " of " +
                      (graphic->key ? *graphic->key : std::string("null")) + ": " + message);
        // An rt::Error goes on unchanged and any other standard exception is wrapped in one.
        // BadNumber is no std::exception and would pass this handler by, so readSparrow has to
        // catch it itself.
        if (dynamic_cast<const rt::Error*>(&e)) throw;
        throw rt::Error(message);
    }
    return frames;
}

rt::Xml rootOf(const std::string& text, const char* format) {
    const rt::Xml root = rt::Xml::parse(text).firstElement();
    if (!root) throw rt::Error(std::string(format) + " atlas has no root element");
    return root;
}

// A number of a Sparrow entry that no frame can be cut by: an entry saying "abc", NaN or 1e309
// would give an invisible frame, and one past 32 bits would wrap to another number.
struct BadNumber {
    std::string attr, text;
};

double sparrowFloat(const std::string& attr, const std::string& text) {
    const double v = rt::parseFloat(text);
    if (!std::isfinite(v)) throw BadNumber{attr, text};
    return v;
}

double sparrowInt(const std::string& attr, const std::string& text) {
    const std::optional<int32_t> v = rt::parseInt(text);
    // parseInt wraps past 32 bits and the clamped parse stops at the limit, so a number that does
    // not fit makes them differ: "4294967297" wraps to 1 but clamps to 2147483647.
    if (!v || *v != rt::parseIntClamped(text)) throw BadNumber{attr, text};
    return *v;
}

// Two kinds of failure are kept apart: a missing attribute throws rt::Error and ends the whole
// atlas, while an unusable number throws BadNumber and costs one entry.
void readSparrow(const std::string& text, PxAtlasFrames& frames, const std::string& origin) {
    const rt::Xml root = rootOf(text, "Sparrow");
    for (const rt::Xml& e : root.elementsNamed("SubTexture")) {
        auto required = [&e](const char* attr) {
            std::optional<std::string> v = e.get(attr);
            if (!v) throw rt::Error(e.name() + " is missing attribute " + attr);
            return *v;
        };
        // Read outside the try block, because the handler below needs the name for its trace.
        const std::string name = required("name");
        const bool trimmed = e.exists("frameX");
        const bool rotated = e.get("rotated") == std::optional<std::string>("true");
        const bool flipX = e.get("flipX") == std::optional<std::string>("true");
        const bool flipY = e.get("flipY") == std::optional<std::string>("true");
        try {
            // The numbers are all checked before addAtlasFrame runs, so a rejected entry leaves
            // nothing in the collection.
            const double x = sparrowFloat("x", required("x"));
            const double y = sparrowFloat("y", required("y"));
            const double w = sparrowFloat("width", required("width"));
            const double h = sparrowFloat("height", required("height"));
            PxPointPtr size, offset;
            if (trimmed) {
                const double fx = sparrowInt("frameX", required("frameX"));
                const double fy = sparrowInt("frameY", required("frameY"));
                const double fw = sparrowInt("frameWidth", required("frameWidth"));
                const double fh = sparrowInt("frameHeight", required("frameHeight"));
                size = PxPoint::get(fw, fh);
                // The signs turn because frameX and frameY place the full frame relative to the
                // cut piece: frameX="-3" means the piece starts 3 pixels into the full frame, so
                // the offset is 3.
                offset = PxPoint::get(-fx, -fy);
            } else {
                // width and height describe the region in the image. A turned region of 50 by 20
                // shows as 20 by 50, so the source size swaps them.
                size = rotated ? PxPoint::get(h, w) : PxPoint::get(w, h);
                offset = PxPoint::get(0, 0);
            }
            frames.addAtlasFrame(PxRect::get(x, y, w, h), size, offset, name, rotated ? PxFrameAngle::ANGLE_NEG_90 : 0,
                                 flipX, flipY);
        } catch (const BadNumber& bad) {
            // One broken entry costs its own frame; the others still make the sprite.
            rt::trace(__FILE__, __LINE__,
                      "The Sparrow atlas " + origin + " has the frame \"" + name + "\" with " + bad.attr + "=\"" +
                          bad.text + "\", not a number a frame can be cut by; that frame is left out");
        }
    }
}

// A line reads name = x y width height, and missing numbers become 0. The numbers must be parted
// by single spaces, since a second space makes an empty piece and moves the later ones along.
void readPacker(const std::string& text, PxAtlasFrames& frames, const std::string&) {
    for (std::string_view line : split(trim(text), '\n')) {
        const std::vector<std::string_view> parts = split(line, '=');
        const std::string name(trim(parts[0]));
        const std::vector<std::string_view> values = split(parts.size() > 1 ? trim(parts[1]) : std::string_view(), ' ');
        auto value = [&values](size_t i) { return i < values.size() ? readInt(values[i]) : 0; };
        const int w = value(2), h = value(3);
        frames.addAtlasFrame(PxRect::get(value(0), value(1), w, h), PxPoint::get(w, h), PxPoint::get(0, 0), name);
    }
}

void readLibGdx(const std::string& text, PxAtlasFrames& frames, const std::string&) {
    std::vector<std::string_view> lines = split(trim(text), '\n');
    // The header test below reads the fourth line, so it has to exist.
    if (lines.size() < 4) throw rt::Error("LibGDX atlas has fewer than four lines");
    // The header has four lines when the fourth holds "repeat:" and five otherwise. If the text
    // has just four lines, the min keeps the erase inside the vector.
    const size_t header = lines[3].find("repeat:") != std::string_view::npos ? 4 : 5;
    lines.erase(lines.begin(), lines.begin() + long(std::min(header, lines.size())));
    // An entry takes seven lines: name, rotation, position, size, original size, offset, index.
    // Whole division drops an unfinished tail, so 18 lines give 2 entries and the last 4 are
    // ignored.
    const size_t entries = lines.size() / 7;
    for (size_t k = 0; k < entries; ++k) {
        const std::string_view* l = &lines[7 * k];
        std::string name(l[0]);
        const bool rotated = l[1].find("true") != std::string_view::npos;
        const auto xy = PxAtlasFrames::getDimensions(l[2]);
        const auto size = PxAtlasFrames::getDimensions(l[3]);
        const auto orig = PxAtlasFrames::getDimensions(l[4]);
        const auto off = PxAtlasFrames::getDimensions(l[5]);
        std::string_view indexText = l[6];
        const size_t colon = indexText.find(':');
        indexText = colon == std::string_view::npos ? indexText : indexText.substr(colon + 1);
        indexText = indexText.substr(0, indexText.find(':'));
        const std::optional<int> index = rt::parseInt(indexText);
        // For a name "run", index 3 gives "run_3", -1 leaves "run" as it is, and an unreadable
        // index gives "run_null".
        if (!index) name += "_null";
        else if (*index != -1) name += "_" + rt::intToText(*index);
        const double w = size.x.value_or(0), h = size.y.value_or(0);
        const double origH = orig.y.value_or(0);
        // The offset y counts up from the bottom edge, while frames count down from the top.
        // Original height 64, offset 10 and height 40 leave 64 - 10 - 40 = 14 above the piece.
        frames.addAtlasFrame(PxRect::get(xy.x.value_or(0), xy.y.value_or(0), w, h),
                             PxPoint::get(orig.x.value_or(0), origH),
                             PxPoint::get(off.x.value_or(0), origH - off.y.value_or(0) - h), name,
                             rotated ? PxFrameAngle::ANGLE_90 : 0);
    }
}

// Every child element of the root makes a frame, whatever its tag. Missing numbers count as 0, and
// a missing n gives a frame without a name.
void readTexturePackerXml(const std::string& text, PxAtlasFrames& frames, const std::string&) {
    const rt::Xml root = rootOf(text, "TexturePacker XML");
    for (const rt::Xml& e : root.elements()) {
        auto number = [&e](const char* attr) {
            const std::optional<std::string> v = e.get(attr);
            return v ? readInt(*v) : 0;
        };
        const int x = number("x"), y = number("y"), w = number("w"), h = number("h");
        const bool trimmed = e.exists("oX") || e.exists("oY");
        const bool rotated = e.get("r") == std::optional<std::string>("y");
        PxPointPtr size = trimmed ? PxPoint::get(number("oW"), number("oH")) : PxPoint::get(w, h);
        PxPointPtr offset = trimmed ? PxPoint::get(number("oX"), number("oY")) : PxPoint::get(0, 0);
        frames.addAtlasFrame(PxRect::get(x, y, w, h), size, offset, e.get("n"),
                             rotated ? PxFrameAngle::ANGLE_NEG_90 : 0);
    }
}

void readTexturePackerJson(const rt::Dynamic& root, PxAtlasFrames& frames) {
    if (!root.isRecord() && !root.isObject()) throw rt::Error("TexturePacker JSON atlas is not an object");
    const rt::Dynamic list = root.field("frames");
    // A missing frame list is accepted and leaves the atlas empty; a value of another kind throws
    // below.
    if (list.isNull()) return;
    if (list.isArray()) {
        for (const rt::Dynamic& entry : *list.asArray()) {
            const rt::Dynamic filename = entry.field("filename");
            PxAtlasFrames::texturePackerHelper(filename.isNull() ? std::nullopt : std::optional(filename.toString()),
                                               entry, frames);
        }
    } else if (list.isRecord()) {
        for (const auto& [key, value] : *list.asRecord()) PxAtlasFrames::texturePackerHelper(key, value, frames);
    } else {
        throw rt::Error("TexturePacker JSON atlas: \"frames\" is neither a list nor an object");
    }
}

}  // namespace

PxAtlasFrames::PxAtlasFrames(const PxGraphicPtr& parent, PxPointPtr border)
    : PxFramesCollection(parent, PxFrameCollectionType::ATLAS, std::move(border)) {}

PxAtlasFramesPtr PxAtlasFrames::fromSparrow(const PxGraphicAsset& source, const Description& description,
                                            const std::optional<std::string>& file) {
    return readAtlas(source, description, "Sparrow", readSparrow, file);
}

PxAtlasFramesPtr PxAtlasFrames::fromSpriteSheetPacker(const PxGraphicAsset& source, const Description& description) {
    return readAtlas(source, description, "Packer", readPacker);
}

PxAtlasFramesPtr PxAtlasFrames::fromLibGdx(const PxGraphicAsset& source, const Description& description) {
    return readAtlas(source, description, "LibGDX", readLibGdx);
}

PxAtlasFramesPtr PxAtlasFrames::fromTexturePackerXml(const PxGraphicAsset& source, const Description& description) {
    return readAtlas(source, description, "TexturePacker XML", readTexturePackerXml);
}

PxAtlasFramesPtr PxAtlasFrames::fromTexturePackerJson(const PxGraphicAsset& source, const rt::Dynamic& description) {
    // A null description stays null, so the call can still return an atlas read earlier and gives
    // null otherwise.
    if (description.isString() || description.isNull()) {
        const Description text = description.isNull() ? std::nullopt : Description(description.asString());
        return readAtlas(source, text, "TexturePacker JSON",
                         [](const std::string& t, PxAtlasFrames& f, const std::string&) { readTexturePackerJson(rt::json::parse(t), f); });
    }
    // An already parsed description: no text to look up, the same opening otherwise.
    return readAtlas(source, std::string(), "TexturePacker JSON",
                     [&description](const std::string&, PxAtlasFrames& f, const std::string&) {
                         // Capturing the description by reference is enough, because readAtlas
                         // runs the reader before it returns. The text argument is there to get
                         // past the null test in readAtlas and is ignored here.
                         readTexturePackerJson(description, f);
                     });
}

PxAtlasFramesPtr PxAtlasFrames::findFrame(const PxGraphicPtr& graphic, const PxPointPtr& border) {
    if (!graphic) return nullptr;
    // The numbers are copied first, because after putWeak the point is no longer this call's to
    // read.
    const double bx = border ? border->x : 0, by = border ? border->y : 0;
    if (border && border->_weak) border->putWeak();
    for (const auto& c : graphic->getFramesCollections(PxFrameCollectionType::ATLAS)) {
        auto atlas = std::dynamic_pointer_cast<PxAtlasFrames>(c);
        if (atlas && atlas->border && nearlyEqual(atlas->border->x, bx) &&
            nearlyEqual(atlas->border->y, by))
            return atlas;
    }
    return nullptr;
}

// Reads two numbers after an optional label: in "size: 12, 34" x lies between the colon and the
// comma, y after the comma. An unreadable half stays empty, which readLibGdx turns into 0.
PxAtlasFrames::Dimensions PxAtlasFrames::getDimensions(std::string_view line) {
    const size_t colon = line.find(':'), comma = line.find(',');
    // Reversed bounds are swapped, so a line without a comma reads x from its start.
    size_t start = colon == std::string_view::npos ? 0 : colon + 1;
    size_t end = comma == std::string_view::npos ? 0 : comma;
    if (start > end) std::swap(start, end);
    Dimensions d;
    d.x = rt::parseInt(line.substr(start, end - start));
    d.y = rt::parseInt(line.substr(comma == std::string_view::npos ? 0 : comma + 1));
    return d;
}

// The three nested records are required, and a missing one throws and ends the whole atlas. Single
// numbers inside them may be missing and count as 0.
void PxAtlasFrames::texturePackerHelper(const std::optional<std::string>& name, const rt::Dynamic& data,
                                        PxAtlasFrames& collection) {
    auto part = [&data, &name](const char* field) {
        rt::Dynamic v = data.field(field);
        if (!v.isRecord() && !v.isObject())
            throw rt::Error("TexturePacker JSON frame " + name.value_or("null") + " is missing \"" + field + "\"");
        return v;
    };
    auto num = [](const rt::Dynamic& v, const char* field) {
        const rt::Dynamic n = v.field(field);
        return n.isNumber() ? n.asFloat() : 0.0;
    };
    const bool rotated = data.field("rotated").isTruthy();
    const rt::Dynamic frame = part("frame");
    const rt::Dynamic sourceSize = part("sourceSize");
    const rt::Dynamic spriteSourceSize = part("spriteSourceSize");
    const double x = num(frame, "x"), y = num(frame, "y"), w = num(frame, "w"), h = num(frame, "h");
    // w and h give the upright size, but a turned piece lies on its side in the image: a turned
    // frame of 20 by 50 is cut as a region 50 wide and 20 high.
    const PxRectPtr region = rotated ? PxRect::get(x, y, h, w) : PxRect::get(x, y, w, h);
    collection.addAtlasFrame(region, PxPoint::get(num(sourceSize, "w"), num(sourceSize, "h")),
                             PxPoint::get(num(spriteSourceSize, "x"), num(spriteSourceSize, "y")), name,
                             rotated ? PxFrameAngle::ANGLE_NEG_90 : 0);
}

// Borders add up: on an atlas with border 1,1 a call with 2,2 gives one with 3,3, reused if the
// graphic already has it. Returns null without a graphic or a border.
PxFramesCollectionPtr PxAtlasFrames::addBorder(const PxPointPtr& b) {
    const PxGraphicPtr p = get_parent();
    if (!p || !b) return nullptr;
    const PxPointPtr total = PxPoint::get(border->x + b->x, border->y + b->y);
    if (PxAtlasFramesPtr found = findFrame(p, total)) {
        // The atlas found has its own border point, so the one made for the search goes back to
        // the pool.
        total->put();
        return found;
    }
    auto atlas = make<PxAtlasFrames>(p, total);
    // These frames have already lost this atlas's own border, so they are cut by b and not by the
    // total.
    for (const PxFramePtr& f : frames) atlas->pushFrame(f->setBorderTo(b));
    return atlas;
}

RT_REGISTER_CLASS(PxAtlasFrames)

void PxAtlasFrames::describe(rt::ClassBuilder<PxAtlasFrames>& c) {
    c.name("engine.graphics.frames.PxAtlasFrames").parent<PxFramesCollection>();
    c.factory({"parent", "border"}, [](std::span<const rt::Dynamic> args) {
        auto at = [&](size_t i) { return i < args.size() ? args[i] : rt::Dynamic(); };
        return make<PxAtlasFrames>(at(0).isObject() ? at(0).asObject<PxGraphic>() : nullptr,
                                   at(1).isObject() ? at(1).asObject<PxPoint>() : nullptr);
    });
    auto reader = [](auto fn) {
        return [fn](rt::Dynamic source, std::optional<std::string> description) {
            return fn(PxGraphicAsset::fromDynamic(source), description);
        };
    };
    // Default arguments are not part of a function pointer's type, so this lambda stands in for
    // fromSparrow and leaves file at its default.
    c.staticFunction("fromSparrow", reader([](const PxGraphicAsset& s, const Description& d) { return fromSparrow(s, d); }));
    c.staticFunction("fromSpriteSheetPacker", reader(&PxAtlasFrames::fromSpriteSheetPacker));
    c.staticFunction("fromLibGdx", reader(&PxAtlasFrames::fromLibGdx));
    c.staticFunction("fromTexturePackerXml", reader(&PxAtlasFrames::fromTexturePackerXml));
    c.staticFunction("fromTexturePackerJson", [](rt::Dynamic source, rt::Dynamic description) {
        return PxAtlasFrames::fromTexturePackerJson(PxGraphicAsset::fromDynamic(source), description);
    });
    c.staticFunction("findFrame", [](PxGraphicPtr g, PxPointPtr b) { return PxAtlasFrames::findFrame(g, b); });
    c.staticFunction("getDimensions", [](std::string line) {
        const Dimensions d = PxAtlasFrames::getDimensions(line);
        return rt::makeRecord({{"x", d.x ? rt::Dynamic(*d.x) : rt::Dynamic()}, {"y", d.y ? rt::Dynamic(*d.y) : rt::Dynamic()}});
    });
}
