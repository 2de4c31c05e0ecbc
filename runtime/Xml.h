// A small XML DOM: parse, walk elements, read and write attributes, print.
// An Xml is a handle to one node of a shared document; copies of a handle
// name the same node. A null handle (Xml()) tests false.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Xml {
public:
    enum class Kind { Document, Element, PCData, CData, Comment, ProcessingInstruction, DocType, Declaration };

    Xml() = default;

    // The document node of the text; throws rt::Error with the line and column
    // of the first fault. No external entities or DTDs are ever loaded.
    static Xml parse(std::string_view text);
    static Xml createDocument();
    static Xml createElement(std::string_view name);
    static Xml createPCData(std::string_view text);
    static Xml createCData(std::string_view text);
    static Xml createComment(std::string_view text);

    explicit operator bool() const noexcept { return node_ != nullptr; }
    Kind kind() const;
    bool isElement() const;
    bool operator==(const Xml& other) const noexcept { return node_ == other.node_; }

    // Elements only (rt::Error otherwise).
    std::string name() const;
    void setName(std::string_view name);
    std::optional<std::string> get(std::string_view attr) const;  // nullopt when absent
    bool exists(std::string_view attr) const;
    void set(std::string_view attr, std::string_view value);     // keeps the attribute's place
    void remove(std::string_view attr);
    std::vector<std::string> attributes() const;                  // names in document order

    // Text, CDATA and comment nodes (rt::Error for elements and documents).
    std::string nodeValue() const;
    void setNodeValue(std::string_view text);
    // All text and CDATA below this node, in document order.
    std::string innerText() const;

    Xml parent() const;
    Xml firstChild() const;
    Xml firstElement() const;
    std::vector<Xml> children() const;                        // every node
    std::vector<Xml> elements() const;                        // child elements
    std::vector<Xml> elementsNamed(std::string_view name) const;

    // Moves child under this node (from another document it is copied).
    // Gives the handle of the node as it now sits here.
    Xml addChild(const Xml& child);
    Xml insertChild(const Xml& child, size_t index);
    bool removeChild(const Xml& child);
    // A deep copy in a document of its own.
    Xml clone() const;

    // Compact form; with an indent, one node per line indented by it.
    std::string toString(std::string_view indent = {}) const;

private:
    struct Doc;
    Xml(std::shared_ptr<Doc> doc, void* node) : doc_(std::move(doc)), node_(node) {}
    static Xml wrap(const std::shared_ptr<Doc>& doc, void* node);

    std::shared_ptr<Doc> doc_;
    void* node_ = nullptr;  // the library's node record, owned by doc_
};

}  // namespace rt
