// The generators draw only with the faces they ask for: a font library that answers with another
// face (the one it has nearest) stops them with the face wanted, the face found and the package.
#include "tools/fonts/Faces.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

const std::string kCondensed = "DejaVu Sans Semi-Condensed Bold 40";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// A font library of this machine's fonts less the files matching `rejected` (none when empty).
struct FontLibrary {
    // A configuration and a map of its own leave the process-wide defaults alone, so fonts
    // rejected in one test are still there for the next.
    FcConfig* config = FcConfigCreate();
    // The FreeType backend is asked for by name because the cast to PangoFcFontMap below holds
    // only for such a map.
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    PangoContext* context = nullptr;

    explicit FontLibrary(const std::string& rejected) {
        std::string xml = "<?xml version=\"1.0\"?><fontconfig><include>/etc/fonts/fonts.conf</include>";
        if (!rejected.empty())
            xml += "<selectfont><rejectfont><glob>" + rejected + "</glob></rejectfont></selectfont>";
        xml += "</fontconfig>";
        EXPECT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue));
        EXPECT_TRUE(FcConfigBuildFonts(config));
        // The configuration has to be in place before layouts made from the context load fonts, or
        // they would be looked up in the default one and nothing would be rejected.
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        context = pango_font_map_create_context(map);
    }
    ~FontLibrary() {
        g_object_unref(context);
        g_object_unref(map);
        FcConfigDestroy(config);
    }
    // Lays the text out and hands the layout to the check; nullopt means no mismatch. The layout
    // keeps its own copy of the description, so that is freed at once, while the layout has to
    // live until the check is done.
    std::optional<std::string> layoutMismatch(const std::string& text, const std::string& font) {
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        pango_layout_set_text(layout, text.c_str(), -1);
        auto problem = faces::layoutMismatch(layout);
        g_object_unref(layout);
        return problem;
    }
};

std::set<std::string> setupPackages() {
    std::ifstream in(std::string(KELVOR_SOURCE_DIR) + "/scripts/setup.sh");
    std::stringstream all;
    all << in.rdbuf();
    const std::string script = all.str();
    // The list ends at the first closing parenthesis after its start, so one inside it, even in a
    // shell comment, would cut it short. The 10 used below is the length of "PACKAGES=(".
    const size_t from = script.find("PACKAGES=("), to = script.find(')', from);
    EXPECT_NE(from, std::string::npos) << "scripts/setup.sh lists no PACKAGES";
    std::istringstream list(script.substr(from + 10, to - from - 10));
    std::set<std::string> packages;
    for (std::string p; list >> p;) packages.insert(p);
    return packages;
}

// Ties three things together for each known face: the setup script lists its package, packageOf
// finds that package from a description with a size, and text laid out in the face gives no
// mismatch. The " 30" turns the face's name into such a description.
TEST(FontFaces, EveryKnownFaceIsInstalledBySetupAndIsTheFaceTheFontLibraryGives) {
    const std::set<std::string> packages = setupPackages();
    FontLibrary fonts("");
    ASSERT_GE(faces::knownFaces().size(), 4u);
    for (const auto& [face, package] : faces::knownFaces()) {
        SCOPED_TRACE(face);
        EXPECT_TRUE(packages.count(package)) << package << " is not in scripts/setup.sh";
        EXPECT_EQ(faces::packageOf(face + " 30"), package);
        EXPECT_EQ(fonts.layoutMismatch("Saturation 1234", face + " 30"), std::nullopt);
    }
}

TEST(FontFaces, AFallbackFaceNamesTheFaceWantedTheFaceFoundAndThePackage) {
    // Rejecting the condensed files forces a fallback: the family still has its normal-width bold,
    // which the font library then gives.
    FontLibrary fonts("*/DejaVuSansCondensed*");
    const auto problem = fonts.layoutMismatch("Hue    Saturation  Brightness", kCondensed);
    ASSERT_TRUE(problem);
    // The message puts weight before width, "Bold Semi-Condensed", while the description asked for
    // "Semi-Condensed Bold".
    EXPECT_NE(problem->find("\"DejaVu Sans Bold Semi-Condensed\" is not installed"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("gave \"DejaVu Sans Bold\" (" + kDejaVu + "DejaVuSans-Bold.ttf)"), std::string::npos)
        << *problem;
    EXPECT_NE(problem->find("fonts-dejavu-extra"), std::string::npos) << *problem;
    // The faces still there are still taken.
    EXPECT_EQ(fonts.layoutMismatch("Saturation", "DejaVu Sans Bold 40"), std::nullopt);
}

TEST(FontFaces, EveryRunOfATextIsChecked) {
    FontLibrary fonts("");
    EXPECT_EQ(fonts.layoutMismatch("", kCondensed), std::nullopt);
    // DejaVu has no kana: the font library sets them in another face of its own choosing.
    const auto problem = fonts.layoutMismatch("Saturation \xE3\x83\x89\xE3\x83\x83\xE3\x83\x88", kCondensed);
    // The Latin run comes first and is set in the wanted face, so a check that stopped after it
    // would find nothing. The face found isn't compared, as it depends on the machine's fonts.
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("\"DejaVu Sans Bold Semi-Condensed\" is not installed: the font library gave"),
              std::string::npos)
        << *problem;
}

// The file is named outright here, so no font library chooses a face. The cases that expect a
// message cover a file of another width or family, a path that does not exist and a face that
// isn't known.
TEST(FontFaces, AFontFileIsCheckedAgainstTheFaceItMustBe) {
    struct Case {
        std::string path, wanted, expect;  // expect: a part of the message, or empty for none
    } cases[] = {
        {"/usr/share/fonts/truetype/inconsolata/Inconsolata.otf", "Inconsolata Medium", ""},
        {"/usr/share/fonts/truetype/dotgothic16/DotGothic16-Regular.ttf", "DotGothic16 Regular", ""},
        {kDejaVu + "DejaVuSansCondensed-Bold.ttf", kCondensed, ""},
        {kDejaVu + "DejaVuSans-Bold.ttf", kCondensed, "gave \"DejaVu Sans Bold\" (" + kDejaVu + "DejaVuSans-Bold.ttf)"},
        {kDejaVu + "DejaVuSansMono.ttf", "Inconsolata Medium", "package fonts-inconsolata"},
        {"/nonexistent/Inconsolata.otf", "Inconsolata Medium", "no font file /nonexistent/Inconsolata.otf"},
        {kDejaVu + "DejaVuSans-Bold.ttf", "DejaVu Sans Bold Italic", "not one the content is known to draw with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " as " + c.wanted);
        const auto problem = faces::fileMismatch(c.path, c.wanted);
        if (c.expect.empty()) {
            EXPECT_EQ(problem, std::nullopt);
        } else {
            // ASSERT leaves the whole test, so the cases after a missing message don't run; going
            // on would dereference an empty optional.
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(c.expect), std::string::npos) << *problem;
        }
    }
}

}  // namespace
