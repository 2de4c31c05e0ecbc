#pragma once
// An XML node as a script value: what the toolkit's XML helpers take and hand out by name.

#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "runtime/Xml.h"

#include <memory>
#include <optional>
#include <string>

class XmlAccess;
using XmlAccessPtr = std::shared_ptr<XmlAccess>;

class XmlAccess : public rt::Object {
    RT_CLASS(XmlAccess)

public:
    explicit XmlAccess(rt::Xml node = {}) : node(std::move(node)) {}
    // Null for a null node, so a missing document stays null by name.
    static XmlAccessPtr wrap(const rt::Xml& node) { return node ? std::make_shared<XmlAccess>(node) : nullptr; }
    static rt::Xml nodeOf(const XmlAccessPtr& access) { return access ? access->node : rt::Xml(); }

    std::string get_name() const { return node && node.isElement() ? node.name() : std::string(); }
    std::optional<std::string> get(const std::string& attribute) const;
    std::string toString() const override { return node ? node.toString() : std::string(); }

    rt::Xml node;
};
