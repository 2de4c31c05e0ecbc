/*
 * Combines, compares and prints text formats whose members may each be unset. Merging, testing for
 * a change and intersecting walk one shared list of member pairs and differ only in the function
 * applied to each pair. The text form checks the members itself, in its own order, so a new member
 * has to be added in both places.
 */
#include "platform/text/TextFormat.h"

#include <cstdio>

namespace platform {

// Block indent, bullet, kerning, letter spacing and tab stops have no parameter here and must be
// assigned afterwards.
TextFormat::TextFormat(std::optional<std::string> font_, std::optional<double> size_, std::optional<uint32_t> color_,
                       std::optional<bool> bold_, std::optional<bool> italic_, std::optional<bool> underline_,
                       std::optional<std::string> url_, std::optional<std::string> target_,
                       std::optional<TextFormatAlign> align_, std::optional<int> leftMargin_,
                       std::optional<int> rightMargin_, std::optional<int> indent_, std::optional<int> leading_)
    : align(align_), bold(bold_), color(color_), font(std::move(font_)), indent(indent_), italic(italic_),
      leading(leading_), leftMargin(leftMargin_), rightMargin(rightMargin_), size(size_),
      target(std::move(target_)), underline(underline_), url(std::move(url_)) {}

namespace {

template <typename T>
void take(std::optional<T>& into, const std::optional<T>& from) {
    // An unset source leaves the target alone, so merging can set or replace a member but cannot
    // clear one.
    if (from) into = from;
}

template <typename T>
void keepCommon(std::optional<T>& mine, const std::optional<T>& theirs) {
    // Sizes 12 and 12 stay 12; 12 and 14, or 12 and unset, become unset. A member once reset stays
    // unset through further intersections, so formats can be folded in one after another.
    if (mine != theirs) mine.reset();
}

// Applies f(member of a, member of b) to every member pair, so merge, intersect and the
// text form never miss one.
template <typename A, typename F>
void eachMember(A& a, const TextFormat& b, F&& f) {
    f(a.align, b.align);
    f(a.blockIndent, b.blockIndent);
    f(a.bold, b.bold);
    f(a.bullet, b.bullet);
    f(a.color, b.color);
    f(a.font, b.font);
    f(a.indent, b.indent);
    f(a.italic, b.italic);
    f(a.kerning, b.kerning);
    f(a.leading, b.leading);
    f(a.leftMargin, b.leftMargin);
    f(a.letterSpacing, b.letterSpacing);
    f(a.rightMargin, b.rightMargin);
    f(a.size, b.size);
    f(a.tabStops, b.tabStops);
    f(a.target, b.target);
    f(a.underline, b.underline);
    f(a.url, b.url);
}

std::string numberText(double v) {
    char buf[32];
    // Fifteen significant digits hide binary rounding: 12.0 prints as 12 and 0.1 + 0.2 as 0.3.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

} // namespace

void TextFormat::merge(const TextFormat& other) {
    eachMember(*this, other, [](auto& a, const auto& b) { take(a, b); });
}

bool TextFormat::mergeChanges(const TextFormat& other) const {
    bool changes = false;
    // Only members set in the other format count, and setting one that is unset here is a change.
    // Nothing is modified, so callers can test before merging.
    eachMember(*this, other, [&changes](const auto& a, const auto& b) { changes = changes || (b && a != b); });
    return changes;
}

void TextFormat::intersect(const TextFormat& other) {
    eachMember(*this, other, [](auto& a, const auto& b) { keepCommon(a, b); });
}

bool TextFormat::empty() const {
    return *this == TextFormat();
}

std::string TextFormat::toString() const {
    std::string out = "{";
    auto add = [&out](const char* name, const std::string& value) {
        // The opening brace is already there, so a length above 1 means an earlier member was
        // written.
        if (out.size() > 1) out += ", ";
        out += name;
        out += ": ";
        out += value;
    };
    auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
    if (font) add("font", *font);
    if (size) add("size", numberText(*size));
    if (color) {
        char buf[16];
        // The mask keeps the low 24 bits, so 0xFF00FF00 prints as 0x00FF00.
        std::snprintf(buf, sizeof buf, "0x%06X", unsigned(*color & 0xFFFFFFu));
        add("color", buf);
    }
    if (bold) add("bold", flag(*bold));
    if (italic) add("italic", flag(*italic));
    if (underline) add("underline", flag(*underline));
    if (url) add("url", *url);
    if (target) add("target", *target);
    if (align) add("align", std::string(textFormatAlignName(*align)));
    if (leftMargin) add("leftMargin", std::to_string(*leftMargin));
    if (rightMargin) add("rightMargin", std::to_string(*rightMargin));
    if (indent) add("indent", std::to_string(*indent));
    if (blockIndent) add("blockIndent", std::to_string(*blockIndent));
    if (leading) add("leading", std::to_string(*leading));
    if (letterSpacing) add("letterSpacing", numberText(*letterSpacing));
    if (kerning) add("kerning", flag(*kerning));
    if (bullet) add("bullet", flag(*bullet));
    if (tabStops) {
        std::string list = "[";
        // A list that is set but empty prints as [], unlike an unset one, which is left out.
        for (std::size_t i = 0; i < tabStops->size(); ++i) list += (i ? "," : "") + std::to_string((*tabStops)[i]);
        add("tabStops", list + "]");
    }
    return out + "}";
}

} // namespace platform
