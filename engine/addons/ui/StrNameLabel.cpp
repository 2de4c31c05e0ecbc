/*
 * Implements a name and label pair that the runtime can build, copy, print and sort. The two sort
 * functions share one byte-wise comparison, and the registration at the end exposes the fields and
 * methods by name.
 */
#include "engine/addons/ui/StrNameLabel.h"

#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"

namespace {
int32_t compareOrdinal(const std::string& a, const std::string& b) {
    const int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
    // compare() promises just a sign, so the result is narrowed to exactly -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

StrNameLabel::StrNameLabel(std::optional<std::string> n, std::optional<std::string> l)
    : name(n.value_or("")), label(l.value_or("")) {}

StrNameLabelPtr StrNameLabel::copy() const { return std::make_shared<StrNameLabel>(name, label); }

std::string StrNameLabel::toString() const {
    return PxStringUtil::getDebugString({LabelValuePair::weak("name", name), LabelValuePair::weak("label", label)});
}

int32_t StrNameLabel::sortByLabel(const StrNameLabelPtr& a, const StrNameLabelPtr& b) {
    // A null row counts as empty text, so it sorts ahead of rows with a label and ties with an
    // empty one.
    return compareOrdinal(a ? a->label : "", b ? b->label : "");
}

int32_t StrNameLabel::sortByName(const StrNameLabelPtr& a, const StrNameLabelPtr& b) {
    return compareOrdinal(a ? a->name : "", b ? b->name : "");
}

RT_REGISTER_CLASS(StrNameLabel)

void StrNameLabel::describe(rt::ClassBuilder<StrNameLabel>& c) {
    c.name("engine.addons.ui.StrNameLabel").parent<rt::Object>();
    // Both defaults are null, which the constructor turns into empty texts.
    c.constructor<std::optional<std::string>, std::optional<std::string>>({"name", "label"}, {rt::Dynamic(), rt::Dynamic()});
    c.field("name", &StrNameLabel::name);
    c.field("label", &StrNameLabel::label);
    c.method("copy", &StrNameLabel::copy);
    c.method("toString", &StrNameLabel::toString);
    c.staticFunction("sortByLabel", &StrNameLabel::sortByLabel);
    c.staticFunction("sortByName", &StrNameLabel::sortByName);
}
