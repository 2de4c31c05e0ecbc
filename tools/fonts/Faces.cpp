/*
 * Checks that the font the library really picked is the one asked for, and words the error when it
 * is not. The checks on a laid-out text and on a font file both reduce their input to a fontconfig
 * pattern and pass it to mismatch, which looks the wanted face up in kPackages before comparing
 * anything. They return the problem as text, or nothing when the face is right, and the require
 * functions turn that text into an exception. Descriptions are compared with their size removed,
 * so one table entry serves a face at every size.
 */
#include "tools/fonts/Faces.h"

#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>
#include <strings.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace faces {

namespace {

// Every face the generators draw with, and the Debian package it comes in (scripts/setup.sh
// installs each of them). A face missing here stops the generator, so a new one is named here,
// with its package, before it can be used.
const std::pair<const char*, const char*> kPackages[] = {
    {"DejaVu Sans Bold", "fonts-dejavu-core"},
    {"DejaVu Sans Semi-Condensed Bold", "fonts-dejavu-extra"},
    {"Inconsolata Medium", "fonts-inconsolata"},
    {"DotGothic16 Regular", "fonts-dotgothic16"},
};

// Lets unique_ptr release a description with Pango's own free function, on early returns and
// exceptions too.
struct DescFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using Desc = std::unique_ptr<PangoFontDescription, DescFree>;

// Parses the text and drops the size, so "Inconsolata Medium 12" and "Inconsolata Medium" compare
// equal and print the same name in messages.
Desc faceOf(const std::string& font) {
    Desc d(pango_font_description_from_string(font.c_str()));
    pango_font_description_unset_fields(d.get(), PANGO_FONT_MASK_SIZE);
    return d;
}

// Pango hands over a newly allocated string, so it is copied and then released with g_free.
std::string nameOf(const PangoFontDescription* d) {
    char* s = pango_font_description_to_string(d);
    std::string name = s;
    g_free(s);
    return name;
}

// A pattern can list several family names, so each index is tried until fontconfig reports no
// more. The strings stay owned by the pattern and must not be freed here.
bool hasFamily(FcPattern* found, const char* family) {
    FcChar8* have = nullptr;
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &have) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(have), family) == 0) return true;
    return false;
}

// The face's family is one of the found face's names, and its weight (to the nearest named
// weight: fontconfig has DejaVu's regular as Book), slant, width and variant are the found one's.
bool sameFace(const PangoFontDescription* wanted, FcPattern* found) {
    const char* family = pango_font_description_get_family(wanted);
    if (!family || !hasFamily(found, family)) return false;
    // FALSE leaves the size out of the description built from the pattern.
    Desc have(pango_fc_font_description_from_pattern(found, FALSE));
    // Pango's weights run in steps of mostly 100, so the strict limit accepts Book (380) for
    // Regular (400), 20 apart, but rejects Medium (500) for Regular, exactly 100 apart.
    return std::abs(pango_font_description_get_weight(wanted) - pango_font_description_get_weight(have.get())) < 100 &&
           pango_font_description_get_style(wanted) == pango_font_description_get_style(have.get()) &&
           pango_font_description_get_stretch(wanted) == pango_font_description_get_stretch(have.get()) &&
           pango_font_description_get_variant(wanted) == pango_font_description_get_variant(have.get());
}

std::string describe(FcPattern* found) {
    Desc have(pango_fc_font_description_from_pattern(found, FALSE));
    std::string s = "\"" + nameOf(have.get()) + "\"";
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
        s += " (" + std::string(reinterpret_cast<const char*>(file)) + ")";
    return s;
}

std::string installHint(const std::string& package) {
    return " It comes with Debian's package " + package + ": install it (scripts/setup.sh does) and build again.";
}

std::optional<std::string> unknownFace(const std::string& name) {
    return "the font \"" + name + "\" is not one the content is known to draw with: name it and the Debian package "
           "that provides it in tools/fonts/Faces.cpp, and add the package to scripts/setup.sh.";
}

void require(const std::optional<std::string>& problem) {
    if (problem) throw std::runtime_error(*problem);
}

}  // namespace

// Compares parsed descriptions rather than text, so the spelling of the request need not match the
// table. An empty result is what mismatch and fileMismatch take to mean an unknown face.
std::string packageOf(const std::string& wanted) {
    const Desc face = faceOf(wanted);
    for (const auto& [name, package] : kPackages)
        if (pango_font_description_equal(faceOf(name).get(), face.get())) return package;
    return {};
}

std::vector<std::pair<std::string, std::string>> knownFaces() {
    return {std::begin(kPackages), std::end(kPackages)};
}

std::optional<std::string> mismatch(const std::string& wanted, FcPattern* found) {
    const Desc face = faceOf(wanted);
    const std::string name = nameOf(face.get()), package = packageOf(wanted);
    // This comes before the look at the found pattern, so a face absent from the table is refused
    // even when it is installed.
    if (package.empty()) return unknownFace(name);
    if (!found) return "the font \"" + name + "\" is not installed: the font library found no face at all." + installHint(package);
    if (sameFace(face.get(), found)) return std::nullopt;
    return "the font \"" + name + "\" is not installed: the font library gave " + describe(found) + " in its place." +
           installHint(package);
}

// Walks the runs and stops at the first wrong one, since a single layout can mix fonts when the
// wanted face lacks some characters. A layout with no runs reports nothing.
std::optional<std::string> layoutMismatch(PangoLayout* layout) {
    const PangoFontDescription* asked = pango_layout_get_font_description(layout);
    // A layout without a description of its own is drawn with its context's, so that is the face
    // to check against.
    if (!asked) asked = pango_context_get_font_description(pango_layout_get_context(layout));
    const std::string wanted = nameOf(asked);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    std::optional<std::string> problem;
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        // Pango gives a null run at the end of each line. In a do-while, continue jumps to the
        // condition, so the iterator still advances.
        if (!run) continue;
        PangoFont* font = run->item->analysis.font;
        // The pattern belongs to the font and is not released here. A font without a fontconfig
        // pattern is passed as null, which mismatch reports as no face found.
        problem = mismatch(wanted, PANGO_IS_FC_FONT(font) ? pango_fc_font_get_pattern(PANGO_FC_FONT(font)) : nullptr);
    } while (!problem && pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    return problem;
}

std::optional<std::string> fileMismatch(const std::string& path, const std::string& wanted) {
    int count = 0;
    // Index 0 selects the first face in the file. The caller owns the returned pattern.
    FcPattern* found = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    if (!found) {
        const std::string name = nameOf(faceOf(wanted).get()), package = packageOf(wanted);
        if (package.empty()) return unknownFace(name);
        return "the font \"" + name + "\" is not installed: there is no font file " + path + "." + installHint(package);
    }
    std::optional<std::string> problem = mismatch(wanted, found);
    // The message holds its own copy of the text, so the pattern can go before it is returned.
    FcPatternDestroy(found);
    return problem;
}

void requireLayoutFace(PangoLayout* layout) { require(layoutMismatch(layout)); }

void requireFileFace(const std::string& path, const std::string& wanted) { require(fileMismatch(path, wanted)); }

}  // namespace faces
