/*
 * Turns a font request, taken from layout XML, a name or an existing text, into a font file and a
 * text format, and applies them to platform text fields or engine texts. Style lives in two places
 * that have to agree: the bold and italic flags of the format and the last letter of the file's
 * base name. setFontStyle() sets the flags and has fixFontName() rewrite the file name to match,
 * so a change of style should go through it.
 */
#include "engine/addons/ui/FontDef.h"

#include "engine/addons/ui/FontFixer.h"
#include "engine/addons/ui/U.h"
#include "engine/text/PxText.h"
#include "platform/text/TextField.h"
#include "platform/utils/Assets.h"
#include "runtime/Num.h"
#include "runtime/Str.h"

namespace str = rt::str;

RT_REGISTER_CLASS(FontDef)

std::vector<std::string> FontDef::EXTENSIONS = {".ttf", ".otf"};

namespace {
bool fontAsset(const std::string& id) { return platform::Assets::exists(id, platform::AssetType::FONT); }

// The format's text members, as copying between definitions and text fields carries them.
void copyFormat(const platform::TextFormat& from, platform::TextFormat& to) {
    to.font = from.font;
    to.size = from.size;
    to.color = from.color;
    to.bold = from.bold;
    to.italic = from.italic;
    to.underline = from.underline;
    to.url = from.url;
    to.target = from.target;
    to.align = from.align;
    to.leftMargin = from.leftMargin;
    to.rightMargin = from.rightMargin;
    to.indent = from.indent;
    to.leading = from.leading;
    to.letterSpacing = from.letterSpacing;
}
}  // namespace

// A null border is replaced by a default one, which is why copyFromPxText() can write through
// border without a check. The file name is taken as given; its style letter is not compared with
// the format.
FontDef::FontDef(std::string n, std::string ext, std::string f, std::optional<platform::TextFormat> fmt,
                 BorderDefPtr b)
    : name(std::move(n)), extension(std::move(ext)), file(std::move(f)), format(fmt.value_or(platform::TextFormat())),
      border(b ? std::move(b) : std::make_shared<BorderDef>()) {}

// format.size is the real value and _size only a copy refreshed on each read, so writing _size
// directly has no lasting effect. A format without a size reads as 0.
int32_t FontDef::get_size() {
    _size = format.size ? rt::toInt(*format.size) : 0;
    return _size;
}

int32_t FontDef::set_size(int32_t value) {
    format.size = value;
    return _size = value;
}

void FontDef::apply(platform::TextField* textField, PxText* text) {
    if (textField) applyTxt(*textField);
    if (text) applyPx(*text);
}

platform::TextField& FontDef::applyTxt(platform::TextField& textField) const {
    textField.setTextFormat(format);
    return textField;
}

PxText& FontDef::applyPx(PxText& text) const {
    // Stays null when the format has no alignment, so setFormat() can tell that apart from "left".
    std::optional<std::string> align;
    if (format.align) {
        switch (*format.align) {
            case platform::TextFormatAlign::CENTER: align = "center"; break;
            case platform::TextFormatAlign::JUSTIFY: align = "justify"; break;
            case platform::TextFormatAlign::RIGHT: align = "right"; break;
            default: align = "left"; break;
        }
    }
    const int32_t size = format.size ? rt::toInt(*format.size) : 0;
    // Forces the alpha byte to opaque: 0x00FF00 becomes 0xFF00FF00. Without a colour the text gets
    // opaque white.
    const int32_t color =
        format.color ? static_cast<int32_t>(*format.color | 0xFF000000u) : static_cast<int32_t>(0xFFFFFFFFu);
    // An empty file is passed as null, not as an empty name. Only the border's style and colour go
    // through here; its size and quality are set by BorderDef::apply().
    text.setFormat(file.empty() ? std::nullopt : std::optional<std::string>(file), size, color, align,
                   border ? border->style : PxTextBorderStyle::NONE, border ? border->color : 0, true);
    return text;
}

// Format and border are copied, so changing the clone leaves this definition alone. A format
// without a size comes out with size 0, because get_size() feeds set_size().
FontDefPtr FontDef::clone() {
    platform::TextFormat copy;
    copyFormat(format, copy);
    auto def = std::make_shared<FontDef>(name, extension, file, copy, border ? border->clone() : nullptr);
    def->set_size(get_size());
    return def;
}

// The format members are copied after fromStr() because that call sets bold and italic from the
// font name, and the field's own flags are meant to win. Margins and indent are not carried over.
FontDefPtr FontDef::copyFromTextField(const platform::TextField& field) {
    const platform::TextFormat dtf = field.defaultTextFormat();
    auto def = std::make_shared<FontDef>("");
    def->fromStr(dtf.font.value_or(""));
    def->format.font = dtf.font;
    def->format.size = dtf.size;
    def->format.color = dtf.color;
    def->format.bold = dtf.bold;
    def->format.italic = dtf.italic;
    def->format.underline = dtf.underline;
    def->format.url = dtf.url;
    def->format.letterSpacing = dtf.letterSpacing;
    def->format.leading = dtf.leading;
    def->format.target = dtf.target;
    def->format.align = dtf.align;
    return def;
}

FontDefPtr FontDef::copyFromPxText(PxText& text) {
    auto def = text.textField ? copyFromTextField(*text.textField) : std::make_shared<FontDef>("");
    // This second lookup uses the text's own font name, and it resets the bold and italic flags
    // that copyFromTextField() took from the field.
    def->fromStr(text.get_font());
    def->border->style = text.borderStyle;
    def->border->color = text.borderColor;
    def->border->quality = text.borderQuality;
    def->border->size = text.borderSize;
    return def;
}

FontDefPtr FontDef::fromXML(const rt::Xml& data) {
    const std::string face = U::xml_str(data, "font");
    const std::string style = U::xml_str(data, "style");
    // No localisation provider exists, so the layout's font lookup is the toolkit's own.
    const std::string fontFile = face.empty() ? "" : U::font(face, style);
    const int32_t size = U::xml_i(data, "size", 8);
    const int32_t color = U::xml_color(data, "color", true, static_cast<int32_t>(0xFFFFFFFFu)).value_or(-1);
    const std::string align = U::xml_str(data, "align", true);
    auto def = std::make_shared<FontDef>(face, ".ttf", fontFile);
    // The format keeps 24-bit colour, so alpha is masked off here and applyPx() puts an opaque one
    // back. The fallback of -1 becomes 0xFFFFFF, white.
    def->format.color = static_cast<uint32_t>(color) & 0xFFFFFFu;
    def->format.size = size;
    def->format.align = align == "center"    ? platform::TextFormatAlign::CENTER
                        : align == "justify" ? platform::TextFormatAlign::JUSTIFY
                        : align == "right"   ? platform::TextFormatAlign::RIGHT
                                             : platform::TextFormatAlign::LEFT;
    // Also fills _size, which the direct write to format.size above leaves untouched.
    def->set_size(size);
    // Has to follow the construction with fontFile, since it rewrites the style letter of file. An
    // existing letter is replaced, not doubled: "sansb.ttf" with style "bold" stays "sansb.ttf".
    def->setFontStyle(style);
    def->border = BorderDef::fromXML(data);
    return def;
}

// Looks a name up among the font assets. One that already is a font file is taken, then tried
// again as its bare name; a bare name gets each extension in turn, and the first asset found wins.
// The depth limit bounds the recursion.
void FontDef::fromStr(const std::string& input, int32_t depth) {
    if (depth > 3) return;
    const std::string text = FontFixer::fix(input);
    const std::string style = getFontStyle(text);
    setFontStyle(style);
    std::string found;
    for (const std::string& ext : EXTENSIONS) {
        if (str::contains(text, ext) && fontAsset(text)) {
            name = text;
            file = text;
            found = ext;
            break;
        }
    }
    if (found.empty()) {
        for (const std::string& ext : EXTENSIONS) {
            if (fontAsset(text + ext)) {
                name = text;
                file = text + ext;
                break;
            }
        }
        // The loop may have just replaced file, so the style is applied again to bring its last
        // letter in line with the flags. If no asset matched, name keeps its earlier value.
        setFontStyle(style);
        return;
    }
    // "sansb.ttf" is reduced to "sansb" and then to "sans" for the next round.
    std::string stripped = stripFontExtensions(text).value_or("");
    if (!getFontStyle(stripped).empty()) stripped = str::substr(stripped, 0, int32_t(str::length(stripped)) - 1);
    fromStr(stripped, depth + 1);
}

// Finds the extension anywhere in the name, not just at its end, and the order of EXTENSIONS
// decides when several occur.
std::string FontDef::getFontExtension(const std::optional<std::string>& f) {
    if (!f) return "";
    for (const std::string& ext : EXTENSIONS)
        if (str::contains(*f, ext)) return ext;
    return "";
}

// Only the last letter of the base name decides, in either case: "SansZ.ttf" gives "z" and
// "sans.ttf" gives an empty string.
std::string FontDef::getFontStyle(const std::optional<std::string>& f) {
    if (!f) return "";
    const std::string base = stripFontExtensions(f).value_or("");
    const int32_t len = int32_t(str::length(base));
    if (len == 0) return "";
    const std::string last = str::toLowerCase(str::substr(base, len - 1, 1));
    return last == "b" || last == "i" || last == "z" ? last : "";
}

// A word not listed here, the empty one included, clears both flags and so selects the regular
// face.
void FontDef::setFontStyle(const std::string& style) {
    const std::string s = str::toLowerCase(style);
    bool bold = false, italic = false;
    if (s == "b" || s == "bold") {
        bold = true;
    } else if (s == "z" || s == "bi" || s == "ib" || s == "all" || s == "both" || s == "bold-italic" ||
               s == "bolditalic" || s == "italicbold") {
        bold = italic = true;
    } else if (s == "i" || s == "italic") {
        italic = true;
    }
    format.bold = bold;
    format.italic = italic;
    fixFontName();
}

// Null stays null here, while the two getters above turn it into an empty string.
std::optional<std::string> FontDef::stripFontExtensions(const std::optional<std::string>& f) {
    if (!f) return std::nullopt;
    std::string out = *f;
    for (const std::string& ext : EXTENSIONS) out = str::replace(out, ext, "");
    return out;
}

// Drops the old style letter before adding the new one, so repeated calls do not pile letters up:
// "sansb.ttf" with both flags set becomes "sansz.ttf". Unset flags count as false. Whether such a
// file exists is not checked.
void FontDef::fixFontName() {
    const std::string style = getFontStyle(file);
    const std::string ext = getFontExtension(file);
    std::string base = stripFontExtensions(file).value_or("");
    if (!style.empty()) base = str::substr(base, 0, int32_t(str::length(base)) - 1);
    const bool bold = format.bold.value_or(false), italic = format.italic.value_or(false);
    const char* letter = bold && italic ? "z" : bold ? "b" : italic ? "i" : "";
    file = base + letter + ext;
}

std::string FontDef::toString() const {
    const int32_t size = format.size ? rt::toInt(*format.size) : 0;
    return "{name:" + name + ",size:" + rt::intToText(size) + ",file:" + file + ",extension:" + extension +
           ",format:" + format.toString() + ",border:" + (border ? border->toString() : "null") + "}";
}

void FontDef::describe(rt::ClassBuilder<FontDef>& c) {
    c.name("engine.addons.ui.FontDef").parent<rt::Object>();
    // A null argument counts as one left out, so a null extension becomes ".ttf"; a border that is
    // not an object is passed as null and the constructor supplies the default.
    c.factory({"name", "extension", "file", "format", "border"}, [](std::span<const rt::Dynamic> args) {
        auto text = [&](std::size_t i, const char* d) {
            return i < args.size() && !args[i].isNull() ? args[i].toString() : std::string(d);
        };
        BorderDefPtr b = args.size() > 4 && args[4].isObject() ? args[4].asObject<BorderDef>() : nullptr;
        return std::make_shared<FontDef>(text(0, ""), text(1, ".ttf"), text(2, ""), std::nullopt, b);
    });
    c.field("name", &FontDef::name);
    c.property("size", &FontDef::get_size, &FontDef::set_size);
    c.field("extension", &FontDef::extension);
    c.field("file", &FontDef::file);
    c.field("border", &FontDef::border);
    c.field("_size", &FontDef::_size);
    c.staticField("EXTENSIONS", &EXTENSIONS);
    c.method("get_size", &FontDef::get_size);
    c.method("set_size", &FontDef::set_size);
    c.method("applyPx", [](FontDef& d, std::shared_ptr<PxText> t) {
        if (t) d.applyPx(*t);
        return t;
    });
    // The first argument, the text field's place in the signature, is ignored, so only the engine
    // text is styled.
    c.method("apply", [](FontDef& d, rt::Dynamic, std::shared_ptr<PxText> t) { d.apply(nullptr, t.get()); });
    c.method("clone", &FontDef::clone);
    c.staticFunction("copyFromPxText", [](std::shared_ptr<PxText> t) { return t ? copyFromPxText(*t) : nullptr; });
    // The default of 0 starts the recursion count for callers that pass only the name.
    c.method("fromStr", &FontDef::fromStr, {0});
    c.staticFunction("getFontExtension", [](std::optional<std::string> f) { return getFontExtension(f); });
    c.staticFunction("getFontStyle", [](std::optional<std::string> f) { return getFontStyle(f); });
    c.method("setFontStyle", &FontDef::setFontStyle);
    c.staticFunction("stripFontExtensions", [](std::optional<std::string> f) { return stripFontExtensions(f); });
    c.method("fixFontName", &FontDef::fixFontName);
}
