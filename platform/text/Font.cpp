/*
 * Turns font names into family names that fontconfig and Pango can lay out, and loads font files
 * into the process on the way. fromFile adds a file to fontconfig's application fonts,
 * registerFont and registerAlias file the result under lower-case names, and resolveFamilyInto
 * reads those maps through a cache. All of it shares one registry behind one mutex. A successful
 * load or a new name must end in invalidate(), which drops the cached answers and tells
 * FontBackend, or layouts would go on using the old choice of font.
 */
#include "platform/text/Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/text/FontBackend.h"
#include "platform/system/FileSystem.h"

#include <unistd.h>

namespace platform {

namespace {

const std::string kDefaultFamily = "DejaVu Sans";

// Folds byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which the bytes of non-ASCII UTF-8 would be where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool endsWith(const std::string& s, const char* suffix) {
    std::string_view suf(suffix);
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// Judges by spelling alone and does not touch the disk: "vcr.TTF" and "fonts/vcr" count as paths,
// "DejaVu Sans" does not.
bool looksLikeFontPath(const std::string& name) {
    std::string l = lower(name);
    return name.find('/') != std::string::npos || name.find('\\') != std::string::npos || endsWith(l, ".ttf") ||
           endsWith(l, ".otf") || endsWith(l, ".ttc") || endsWith(l, ".otc");
}

// Generic device family names ("_sans", ...) and the families they stand for.
const char* genericFamily(const std::string& name) {
    // The match is exact, case included, so "_Sans" is not generic and goes on to the registry
    // like an ordinary name.
    if (name == "_sans") return "sans-serif";
    if (name == "_serif") return "serif";
    if (name == "_typewriter") return "monospace";
    return nullptr;
}

// Folds only s, so lowerCase must already be lower case. Nothing is allocated, unlike a comparison
// through lower().
bool equalsIgnoringCase(const std::string& s, std::string_view lowerCase) {
    return s.size() == lowerCase.size() &&
           std::equal(s.begin(), s.end(), lowerCase.begin(),
                      [](unsigned char a, char b) { return char(std::tolower(a)) == b; });
}

// Compared in place: a text's every layout asks.
bool isGenericName(const std::string& name) {
    return equalsIgnoringCase(name, "sans") || equalsIgnoringCase(name, "sans-serif") ||
           equalsIgnoringCase(name, "serif") || equalsIgnoringCase(name, "monospace");
}

struct FontRegistry {
    // Recursive because the functions nest while holding it: resolveFamilyInto can reach
    // registerFile, which calls fromFile, registerFont and registerAlias, and each of them locks
    // again.
    std::recursive_mutex mutex;
    std::unordered_map<std::string, FontPtr> byPath;         // canonical path
    // Shares its keys with layoutName. This map answers find() with the Font object, the other
    // gives the family string to hand to the layout. A later font under the same key replaces the
    // earlier one.
    std::unordered_map<std::string, FontPtr> byName;         // lower-case family name or alias
    std::unordered_map<std::string, std::string> layoutName; // lower-case name -> family to ask for
    std::unordered_map<std::string, std::string> resolved;   // cache of resolveFamily
    std::string resolvedKey;                                 // reused for every cache lookup
    // Holds negative answers too, so a newly loaded file must clear it: the family it brings may
    // have been recorded as absent.
    std::unordered_map<std::string, bool> installed;         // cache of family lookups
    // Not cleared by invalidate(): once a name has failed as a path, resolving it goes straight to
    // the other choices. A direct call to fromFile still tries the disk.
    std::unordered_set<std::string> badPaths;                // font paths that failed to load
    std::vector<FontPtr> registered;

    void invalidate() {
        resolved.clear();
        installed.clear();
        FontBackend::fontsChanged();
    }
};

// Built on the first call, so it is ready even when another static object's constructor asks for a
// font.
FontRegistry& fontRegistry() {
    static FontRegistry r;
    return r;
}

// Gives different spellings of one file the same key, so "a/../b.ttf" and "b.ttf" load once.
// weakly_canonical accepts paths that do not exist, which lets find() pass in any name. If the
// file system reports an error, the path is only tidied as text.
std::string canonicalPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) return std::filesystem::path(path).lexically_normal().string();
    return p.string();
}

// Every pattern fontconfig made for the file (one per face).
template <typename F>
void eachFaceOf(const std::string& file, F&& f) {
    // Only the application set is searched, so system fonts are never handed to f. The set belongs
    // to the fontconfig configuration and is not freed here.
    FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* faceFile = nullptr;
        // The comparison is exact, so file must be spelled as it was given to fontconfig. fromFile
        // uses the canonical path for both that call and Font::path().
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &faceFile) == FcResultMatch &&
            file == reinterpret_cast<const char*>(faceFile))
            f(set->fonts[i]);
    }
}

// A property the face lacks leaves its default, regular or roman. The bold threshold is demibold
// (180), so a medium face (100) counts as regular, and oblique counts as italic because it is not
// roman.
FontStyle styleOf(FcPattern* face) {
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(face, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(face, FC_SLANT, 0, &slant);
    bool bold = weight >= FC_WEIGHT_DEMIBOLD;
    bool italic = slant != FC_SLANT_ROMAN;
    if (bold && italic) return FontStyle::BOLD_ITALIC;
    if (bold) return FontStyle::BOLD;
    if (italic) return FontStyle::ITALIC;
    return FontStyle::REGULAR;
}

// Asks fontconfig for the fonts carrying this family and caches whether there were any. The
// listing covers application fonts as well as system ones, so a family loaded from a file counts
// as installed.
bool familyInstalled(FontRegistry& r, const std::string& family) {
    std::string key = lower(family);
    auto it = r.installed.find(key);
    if (it != r.installed.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(FcConfigGetCurrent(), pattern, objects);
    bool yes = found && found->nfont > 0;
    // The listing, the object set and the pattern belong to the caller, and each is released on
    // this single path before the answer is stored.
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    r.installed[key] = yes;
    return yes;
}

// A font file named in place of a family: load it once and remember it under that name.
std::string familyFromPath(FontRegistry& r, const std::string& name) {
    // A failed path is remembered, since a layout may ask for the same name again and again and
    // each try would go to the disk.
    if (r.badPaths.count(name)) return {};
    FontPtr font = Font::registerFile(name, name);
    if (!font) {
        r.badPaths.insert(name);
        return {};
    }
    // The name itself can serve as the family: registering the file under it has made its faces
    // answer to it in fontconfig.
    return name;
}

// An empty result means the name is not registered; resolveFamilyInto relies on that to go on to
// its next choice.
std::string registeredFamily(FontRegistry& r, const std::string& name) {
    auto it = r.layoutName.find(lower(name));
    return it == r.layoutName.end() ? std::string() : it->second;
}

} // namespace

Font::Font(std::string fontName, FontStyle style, FontType type, std::string path)
    : fontName_(std::move(fontName)), fontStyle_(style), fontType_(type), path_(std::move(path)) {}

FontPtr Font::fromFile(const std::string& path, std::string* error) {
    FontRegistry& r = fontRegistry();
    std::lock_guard lock(r.mutex);
    std::string file = canonicalPath(path);
    // A file already loaded is returned before the disk is looked at, so it stays usable even if
    // the file has since been removed.
    if (auto it = r.byPath.find(file); it != r.byPath.end()) return it->second;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = "Font file not found: " + path;
        return nullptr;
    }
    // The same checks as every other read: within its size limit and its tree.
    try {
        ::close(FileSystem::openForReading(path, FileSystem::kBinaryLimit));
    } catch (const FileError& e) {
        if (error) *error = std::string("Font file refused: ") + e.what();
        return nullptr;
    }
    FcConfig* config = FcConfigGetCurrent();
    // Adds every face of the file to the application fonts, which is what lets eachFaceOf find
    // them just below.
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
        if (error) *error = "Not a usable font file: " + path;
        return nullptr;
    }
    FontPtr font;
    eachFaceOf(file, [&](FcPattern* face) {
        // The first face with a family name supplies the Font. For a collection, the other faces
        // are known to fontconfig but get no Font object of their own.
        if (font) return;
        FcChar8* family = nullptr;
        if (FcPatternGetString(face, FC_FAMILY, 0, &family) != FcResultMatch) return;
        FcChar8* format = nullptr;
        bool cff = FcPatternGetString(face, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                   std::string_view(reinterpret_cast<const char*>(format)) == "CFF";
        font = std::make_shared<Font>(reinterpret_cast<const char*>(family), styleOf(face),
                                      cff ? FontType::EMBEDDED_CFF : FontType::EMBEDDED, file);
    });
    if (!font) {
        if (error) *error = "Font file has no named face: " + path;
        return nullptr;
    }
    r.byPath[file] = font;
    // Needed even before the font is registered by name, because fontconfig now lists its family
    // and cached lookups may say otherwise.
    r.invalidate();
    return font;
}

// Holds the lock across loading and both registrations, so no other thread sees the font under its
// family but not yet under the alias.
FontPtr Font::registerFile(const std::string& path, const std::string& name, std::string* error) {
    FontRegistry& r = fontRegistry();
    std::lock_guard lock(r.mutex);
    FontPtr font = fromFile(path, error);
    if (!font) return nullptr;
    registerFont(font);
    if (!name.empty()) registerAlias(name, font);
    return font;
}

// Two files of one family, say regular and bold, share a key: the later one takes the name, while
// both stay in the registered list.
void Font::registerFont(const FontPtr& font) {
    if (!font) return;
    FontRegistry& r = fontRegistry();
    std::lock_guard lock(r.mutex);
    std::string key = lower(font->fontName());
    // Returning here also skips invalidate(), so registering the same font repeatedly does not
    // make every layout refresh.
    if (auto it = r.byName.find(key); it != r.byName.end() && it->second == font) return;  // nothing new
    if (std::find(r.registered.begin(), r.registered.end(), font) == r.registered.end())
        r.registered.push_back(font);
    r.byName[key] = font;
    r.layoutName[key] = font->fontName();
    r.invalidate();
}

// Adds a name only: the font is not put in the registered list, so enumerateFonts does not report
// it unless registerFont was called too.
void Font::registerAlias(const std::string& name, const FontPtr& font) {
    if (!font || name.empty()) return;
    FontRegistry& r = fontRegistry();
    std::lock_guard lock(r.mutex);
    std::string key = lower(name);
    if (auto it = r.byName.find(key); it != r.byName.end() && it->second == font) return;  // nothing new
    r.byName[key] = font;
    if (key == lower(font->fontName())) {
        r.layoutName[key] = font->fontName();
    } else if (!font->path().empty()) {
        // The face answers to the alias as a second family name, so a field asking for the
        // alias gets exactly this file, whatever else shares the real family name.
        eachFaceOf(font->path(), [&](FcPattern* face) {
            FcChar8* have = nullptr;
            // A face that already has the name is left alone. A new name is appended after the
            // existing ones, so index 0 stays the real family that fromFile reads.
            for (int i = 0; FcPatternGetString(face, FC_FAMILY, i, &have) == FcResultMatch; ++i)
                if (lower(reinterpret_cast<const char*>(have)) == key) return;
            FcPatternAddString(face, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        });
        r.layoutName[key] = name;
    } else {
        // A font without a file has no face of its own to rename, so the alias leads to its real
        // family name instead.
        r.layoutName[key] = font->fontName();
    }
    r.invalidate();
}

// Looks only at what is loaded and never loads anything. The path lookup also finds files that
// went through fromFile without being registered.
FontPtr Font::find(const std::string& name) {
    FontRegistry& r = fontRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.byName.find(lower(name)); it != r.byName.end()) return it->second;
    if (auto it = r.byPath.find(canonicalPath(name)); it != r.byPath.end()) return it->second;
    return nullptr;
}

std::vector<FontPtr> Font::enumerateFonts(bool enumerateDeviceFonts) {
    FontRegistry& r = fontRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<FontPtr> out = r.registered;
    if (!enumerateDeviceFonts) return out;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(FcConfigGetCurrent(), pattern, objects);
    std::unordered_set<std::string> seen;
    // Seeding with the registered names keeps those families from appearing a second time as
    // device fonts, since fontconfig lists loaded files as well.
    for (const FontPtr& f : out) seen.insert(lower(f->fontName()));
    for (int i = 0; found && i < found->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(found->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
        std::string name = reinterpret_cast<const char*>(family);
        // insert reports true only for a name not met before, so a family listed several times by
        // fontconfig gives one entry.
        if (seen.insert(lower(name)).second)
            out.push_back(std::make_shared<Font>(name, FontStyle::REGULAR, FontType::DEVICE, std::string()));
    }
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}

std::string Font::resolveFamily(const std::string& name, bool embedded) {
    std::string family;
    resolveFamilyInto(name, embedded, family);
    return family;
}

// Empty and generic names are answered first, without the lock or the cache, so an alias
// registered as "_sans" or "serif" has no effect here. Other names go through the cache and then a
// chain of choices in which the first non-empty one wins.
void Font::resolveFamilyInto(const std::string& name, bool embedded, std::string& family) {
    if (name.empty()) {
        family = kDefaultFamily;
        return;
    }
    if (const char* generic = genericFamily(name)) {
        family = generic;
        return;
    }
    if (isGenericName(name)) {
        family = name;
        return;
    }
    FontRegistry& r = fontRegistry();
    std::lock_guard lock(r.mutex);
    // The flag is part of the key because it changes the answer: "e:Arial" may give a registered
    // font where "d:Arial" gives the installed family.
    r.resolvedKey.assign(embedded ? "e:" : "d:").append(name);
    if (auto it = r.resolved.find(r.resolvedKey); it != r.resolved.end()) {
        family = it->second;
        return;
    }

    std::string key = r.resolvedKey;  // the lookups below may resolve again
    std::string found;
    if (!embedded && familyInstalled(r, name)) found = name;
    if (found.empty()) found = registeredFamily(r, name);
    if (found.empty() && looksLikeFontPath(name)) found = familyFromPath(r, name);
    if (found.empty() && familyInstalled(r, name)) found = name;
    // The fallback is cached like a real match. It does not stick, because registering a font
    // later clears the cache.
    if (found.empty()) found = kDefaultFamily;
    r.resolved[key] = found;  // after any registration above, which clears the cache
    family = std::move(found);
}

const std::string& Font::defaultFamily() {
    return kDefaultFamily;
}

// Tests the name as it stands: a font path is not loaded, and the "_sans" style names are not
// translated first.
bool Font::hasFamily(const std::string& family) {
    FontRegistry& r = fontRegistry();
    std::lock_guard lock(r.mutex);
    return !registeredFamily(r, family).empty() || familyInstalled(r, family);
}

} // namespace platform
