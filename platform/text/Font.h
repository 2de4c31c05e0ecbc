#pragma once
// A font face the text layout can use, and the registry that finds fonts by name.
//
// Font files (TTF/OTF) are loaded into the process, never installed. A registered font is found
// by its own family name and by any alias it was registered under (an asset id such as
// "assets/fonts/vcr.ttf", or another family name). Names that match nothing fall back to the
// default family (DejaVu Sans).
//
// Main thread only, like the rest of the text layout.

#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class FontStyle : int { BOLD = 0, BOLD_ITALIC = 1, ITALIC = 2, REGULAR = 3 };
enum class FontType : int { DEVICE = 0, EMBEDDED = 1, EMBEDDED_CFF = 2 };

class Font;
using FontPtr = std::shared_ptr<Font>;

class Font {
public:
    // Loads a font file for use by text fields; null (and the reason in *error) when the file is
    // missing or not a font. Loading the same file twice gives the same object.
    static FontPtr fromFile(const std::string& path, std::string* error = nullptr);
    // fromFile, then registerFont under the font's family and, when given, under `name` too.
    static FontPtr registerFile(const std::string& path, const std::string& name = {},
                                std::string* error = nullptr);
    // Makes the font findable by its family name.
    static void registerFont(const FontPtr& font);
    // Makes the font findable by `name` as well; text fields using `name` draw this very face.
    static void registerAlias(const std::string& name, const FontPtr& font);
    // A registered font by family name, alias or file path; null when there is none.
    static FontPtr find(const std::string& name);
    // The registered fonts (and the installed families as device fonts, when asked).
    static std::vector<FontPtr> enumerateFonts(bool enumerateDeviceFonts = false);
    // The family name the layout uses for `name`: a registered font or alias; a font file path,
    // which is loaded on first use; an installed family; the default family otherwise.
    // Registered fonts are tried first when `embedded`, installed families first when not.
    static std::string resolveFamily(const std::string& name, bool embedded = true);
    // resolveFamily into `family`, whose storage is reused: a layout asks on every change.
    static void resolveFamilyInto(const std::string& name, bool embedded, std::string& family);
    static const std::string& defaultFamily();
    // True when the family is installed on the system or registered.
    static bool hasFamily(const std::string& family);

    const std::string& fontName() const { return fontName_; }
    FontStyle fontStyle() const { return fontStyle_; }
    FontType fontType() const { return fontType_; }
    // The file the face came from; empty for device fonts.
    const std::string& path() const { return path_; }

    Font(std::string fontName, FontStyle style, FontType type, std::string path);

private:
    std::string fontName_;
    FontStyle fontStyle_;
    FontType fontType_;
    std::string path_;
};

} // namespace platform
