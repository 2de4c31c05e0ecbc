#pragma once
// One row of a drop-down list: the name it reports when chosen and the label it shows.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>

class StrNameLabel;
using StrNameLabelPtr = std::shared_ptr<StrNameLabel>;

class StrNameLabel : public rt::Object {
    RT_CLASS(StrNameLabel)

public:
    // A missing name or label is the empty text.
    explicit StrNameLabel(std::optional<std::string> name = std::nullopt, std::optional<std::string> label = std::nullopt);

    StrNameLabelPtr copy() const;
    std::string toString() const override;

    // Ordinal order of the labels (or names): -1, 0 or 1, for a sort's comparison.
    static int32_t sortByLabel(const StrNameLabelPtr& a, const StrNameLabelPtr& b);
    static int32_t sortByName(const StrNameLabelPtr& a, const StrNameLabelPtr& b);

    std::string name;
    std::string label;
};
