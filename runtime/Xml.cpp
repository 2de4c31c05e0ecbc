/*
 * Reads, builds, edits and writes XML trees on top of pugixml. A handle pairs a shared Doc, which
 * owns the memory of its nodes, with a raw node pointer, so a tree lives as long as some handle
 * into it does. parse() and the create functions each start a Doc of their own; insertChild()
 * moves a node within one Doc but copies it into another, so callers go on with the handle it
 * returns. Code that walks a document's children has to pass over the hidden node that removed
 * nodes are parked under.
 */
#include "runtime/Xml.h"

#include <pugixml.hpp>

#include <sstream>

#include "runtime/Error.h"

namespace rt {

// Removed nodes are parked under a hidden child of the document instead of
// being freed, so every handle to them stays valid and can be added again.
struct Xml::Doc {
    pugi::xml_document doc;
    // Empty until the first removal. It then sits among the document's real children, not
    // necessarily last, so a loop over them must test hidden() instead of relying on position.
    pugi::xml_node limbo;

    pugi::xml_node park() {
        if (!limbo) limbo = doc.append_child(pugi::node_element);
        return limbo;
    }
    // Two empty pugi nodes compare equal, so without the first test an empty n would count as
    // hidden while nothing has been parked yet.
    bool hidden(pugi::xml_node n) const { return limbo && n == limbo; }
};

namespace {

// A pugi node is only a pointer to its struct, so handles can store it as void* and turn it back
// here; null gives an empty node.
pugi::xml_node nodeOf(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
void* handleOf(pugi::xml_node n) { return n.internal_object(); }

const char* kindName(Xml::Kind k) {
    switch (k) {
        case Xml::Kind::Document: return "Document";
        case Xml::Kind::Element: return "Element";
        case Xml::Kind::PCData: return "PCData";
        case Xml::Kind::CData: return "CData";
        case Xml::Kind::Comment: return "Comment";
        case Xml::Kind::ProcessingInstruction: return "ProcessingInstruction";
        case Xml::Kind::DocType: return "DocType";
        case Xml::Kind::Declaration: return "Declaration";
    }
    return "Unknown";
}

// Throws for an empty node, so kind() on an empty handle is an Error and not some default kind.
Xml::Kind kindOf(pugi::xml_node n) {
    switch (n.type()) {
        case pugi::node_document: return Xml::Kind::Document;
        case pugi::node_element: return Xml::Kind::Element;
        case pugi::node_pcdata: return Xml::Kind::PCData;
        case pugi::node_cdata: return Xml::Kind::CData;
        case pugi::node_comment: return Xml::Kind::Comment;
        case pugi::node_pi: return Xml::Kind::ProcessingInstruction;
        case pugi::node_doctype: return Xml::Kind::DocType;
        case pugi::node_declaration: return Xml::Kind::Declaration;
        default: break;
    }
    throw Error("Null XML node");
}

// pugixml takes zero-terminated strings and a string_view need not end in a zero. The copy lives
// until the end of the calling statement, by which time the library has taken its own copy.
std::string owned(std::string_view s) { return std::string(s); }

// Text that would end its node early when written: refused, so what is written reads back.
// (CDATA is safe: a "]]>" inside is written as two sections.)
void checkWritable(Xml::Kind kind, std::string_view text) {
    // Only these two kinds are checked; the others leave end null and pass. A comment "a-->b"
    // throws, since the reader would end the comment after "a".
    const char* end = kind == Xml::Kind::Comment ? "-->" : kind == Xml::Kind::ProcessingInstruction ? "?>" : nullptr;
    if (end && text.find(end) != std::string_view::npos)
        throw Error(std::string("Cannot write ") + kindName(kind) + " text holding \"" + end + "\"");
}

}  // namespace

// Makes the parking node look like no node at all, so parent() of a removed node is empty, as it
// is for the document itself.
Xml Xml::wrap(const std::shared_ptr<Doc>& doc, void* node) {
    if (!node || doc->hidden(nodeOf(node))) return Xml();
    return Xml(doc, node);
}

Xml Xml::parse(std::string_view text) {
    auto doc = std::make_shared<Doc>();
    // pugixml drops comments, doctype, processing instructions and the declaration by default; the
    // extra flags keep them so that they can be written back.
    const unsigned opts = pugi::parse_default | pugi::parse_comments | pugi::parse_doctype | pugi::parse_pi |
                          pugi::parse_declaration;
    pugi::xml_parse_result r = doc->doc.load_buffer(text.data(), text.size(), opts, pugi::encoding_utf8);
    // Text without a root element is accepted: it gives a document that merely has no elements.
    if (!r && r.status != pugi::status_no_document_element) {
        size_t line = 1, col = 1;
        const size_t at = std::min(size_t(r.offset), text.size());
        for (size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        throw Error("Invalid XML at line " + std::to_string(line) + ", column " + std::to_string(col) + ": " +
                    r.description());
    }
    // A declaration ends at its first "?>", yet the library takes one inside a quoted value: such a
    // document could not be written back as it was read.
    for (pugi::xml_node c : doc->doc.children())
        if (c.type() == pugi::node_declaration)
            for (pugi::xml_attribute a : c.attributes())
                if (std::string_view(a.value()).find("?>") != std::string_view::npos)
                    throw Error("Invalid XML: the declaration's value of \"" + std::string(a.name()) +
                                "\" holds \"?>\"");
    return Xml(doc, handleOf(doc->doc));
}

Xml Xml::createDocument() {
    auto doc = std::make_shared<Doc>();
    return Xml(doc, handleOf(doc->doc));
}

// The new node is the sole child of a fresh document, which gives it an owner. Adding it to a tree
// therefore copies it, and later changes through this handle do not reach the copy.
Xml Xml::createElement(std::string_view name) {
    auto doc = std::make_shared<Doc>();
    pugi::xml_node n = doc->doc.append_child(pugi::node_element);
    n.set_name(owned(name).c_str());
    return Xml(doc, handleOf(n));
}

Xml Xml::createPCData(std::string_view text) {
    auto doc = std::make_shared<Doc>();
    pugi::xml_node n = doc->doc.append_child(pugi::node_pcdata);
    n.set_value(owned(text).c_str());
    return Xml(doc, handleOf(n));
}

Xml Xml::createCData(std::string_view text) {
    auto doc = std::make_shared<Doc>();
    pugi::xml_node n = doc->doc.append_child(pugi::node_cdata);
    n.set_value(owned(text).c_str());
    return Xml(doc, handleOf(n));
}

Xml Xml::createComment(std::string_view text) {
    checkWritable(Kind::Comment, text);
    auto doc = std::make_shared<Doc>();
    pugi::xml_node n = doc->doc.append_child(pugi::node_comment);
    n.set_value(owned(text).c_str());
    return Xml(doc, handleOf(n));
}

Xml::Kind Xml::kind() const { return kindOf(nodeOf(node_)); }

// False for an empty handle, where kind() would throw.
bool Xml::isElement() const { return node_ && nodeOf(node_).type() == pugi::node_element; }

namespace {
void requireElement(const Xml& x) {
    if (!x) throw Error("Null XML node");
    if (!x.isElement()) throw Error(std::string("Bad node type, expected Element but found ") + kindName(x.kind()));
}
// Lets through whatever is neither an element nor a document, so comments, processing instructions
// and doctypes count as text here too.
void requireText(const Xml& x) {
    if (!x) throw Error("Null XML node");
    const Xml::Kind k = x.kind();
    if (k == Xml::Kind::Element || k == Xml::Kind::Document)
        throw Error(std::string("Bad node type, unexpected ") + kindName(k));
}
}  // namespace

std::string Xml::name() const {
    requireElement(*this);
    return nodeOf(node_).name();
}

void Xml::setName(std::string_view name) {
    requireElement(*this);
    nodeOf(node_).set_name(owned(name).c_str());
}

// A missing attribute gives nullopt, one that is present but empty gives "".
std::optional<std::string> Xml::get(std::string_view attr) const {
    requireElement(*this);
    pugi::xml_attribute a = nodeOf(node_).attribute(owned(attr).c_str());
    if (!a) return std::nullopt;
    return std::string(a.value());
}

bool Xml::exists(std::string_view attr) const {
    requireElement(*this);
    return static_cast<bool>(nodeOf(node_).attribute(owned(attr).c_str()));
}

// An existing attribute keeps its place in the order; a new one goes to the end.
void Xml::set(std::string_view attr, std::string_view value) {
    requireElement(*this);
    const std::string key(attr);
    pugi::xml_node n = nodeOf(node_);
    pugi::xml_attribute a = n.attribute(key.c_str());
    if (!a) a = n.append_attribute(key.c_str());
    a.set_value(owned(value).c_str());
}

void Xml::remove(std::string_view attr) {
    requireElement(*this);
    nodeOf(node_).remove_attribute(owned(attr).c_str());
}

std::vector<std::string> Xml::attributes() const {
    requireElement(*this);
    std::vector<std::string> out;
    for (pugi::xml_attribute a : nodeOf(node_).attributes()) out.emplace_back(a.name());
    return out;
}

std::string Xml::nodeValue() const {
    requireText(*this);
    return nodeOf(node_).value();
}

void Xml::setNodeValue(std::string_view text) {
    requireText(*this);
    // Checked before the write, so a refused text leaves the old value in place.
    checkWritable(kind(), text);
    nodeOf(node_).set_value(owned(text).c_str());
}

// Joins text and CDATA in document order: <a>x<b>y</b>z</a> gives "xyz". On a text node it gives
// that node's own text.
std::string Xml::innerText() const {
    if (!node_) throw Error("Null XML node");
    std::string out;
    // Iterative walk: nesting depth in outside files is unbounded.
    const pugi::xml_node root = nodeOf(node_);
    pugi::xml_node n = root;
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        // The parking node is treated as a leaf, which keeps the text of removed nodes out of the
        // document's.
        pugi::xml_node down = doc_->hidden(n) ? pugi::xml_node() : n.first_child();
        if (down) {
            n = down;
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        // Back at the root, the walk is done. Stopping there matters when the root has siblings,
        // whose text is not part of it.
        if (!n || n == root) break;
        n = n.next_sibling();
    }
    return out;
}

Xml Xml::parent() const {
    if (!node_) return Xml();
    return wrap(doc_, handleOf(nodeOf(node_).parent()));
}

Xml Xml::firstChild() const {
    if (!node_) return Xml();
    for (pugi::xml_node c : nodeOf(node_).children())
        if (!doc_->hidden(c)) return Xml(doc_, handleOf(c));
    return Xml();
}

Xml Xml::firstElement() const {
    if (!node_) return Xml();
    // The parking node is an element itself, so the type test alone would let it through.
    for (pugi::xml_node c : nodeOf(node_).children())
        if (c.type() == pugi::node_element && !doc_->hidden(c)) return Xml(doc_, handleOf(c));
    return Xml();
}

// The list is a snapshot: adding or removing children while going through it does not change it.
std::vector<Xml> Xml::children() const {
    std::vector<Xml> out;
    if (!node_) return out;
    for (pugi::xml_node c : nodeOf(node_).children())
        if (!doc_->hidden(c)) out.push_back(Xml(doc_, handleOf(c)));
    return out;
}

std::vector<Xml> Xml::elements() const {
    std::vector<Xml> out;
    if (!node_) return out;
    for (pugi::xml_node c : nodeOf(node_).children())
        if (c.type() == pugi::node_element && !doc_->hidden(c)) out.push_back(Xml(doc_, handleOf(c)));
    return out;
}

// Looks at direct children only and compares names exactly, case included.
std::vector<Xml> Xml::elementsNamed(std::string_view name) const {
    std::vector<Xml> out;
    if (!node_) return out;
    for (pugi::xml_node c : nodeOf(node_).children())
        if (c.type() == pugi::node_element && !doc_->hidden(c) && name == c.name())
            out.push_back(Xml(doc_, handleOf(c)));
    return out;
}

Xml Xml::insertChild(const Xml& child, size_t index) {
    if (!node_ || !child) throw Error("Null XML node");
    if (child.kind() == Kind::Document) throw Error("Cannot add a document as a child");
    pugi::xml_node parent = nodeOf(node_);
    const Kind k = kind();
    if (k != Kind::Element && k != Kind::Document)
        throw Error(std::string("Bad node type, cannot add a child to ") + kindName(k));
    // The node that will follow the inserted one (ignoring the parked nodes).
    pugi::xml_node before;
    // Counts visible children only: with A, the parking node and B, index 1 finds B. An index past
    // the end leaves `before` empty, which means append. The index refers to the list before any
    // move: moving A to 2 in A, B, C puts it before C, giving B, A, C.
    size_t i = 0;
    for (pugi::xml_node c : parent.children()) {
        if (doc_->hidden(c)) continue;
        if (i++ == index) {
            before = c;
            break;
        }
    }
    pugi::xml_node src = nodeOf(child.node_);
    pugi::xml_node placed;
    if (child.doc_ == doc_) {
        // Starts at the parent itself, so adding a node to itself is refused as well as adding it
        // to a descendant. Either would cut a loop off from the tree.
        for (pugi::xml_node up = parent; up; up = up.parent())
            if (up == src) throw Error("Cannot add an XML node inside itself");
        // The node is already where it was asked to go, and it cannot be moved in front of itself.
        if (before == src) return child;
        placed = before ? parent.insert_move_before(src, before) : parent.append_move(src);
    } else {
        // The original stays in its own document and `child` still refers to it; only the returned
        // handle refers to the copy.
        placed = before ? parent.insert_copy_before(src, before) : parent.append_copy(src);
    }
    // The library refuses some placements by returning an empty node, such as a declaration or
    // doctype inside an element.
    if (!placed) throw Error("Cannot add this XML node here");
    return Xml(doc_, handleOf(placed));
}

// The largest size_t is an index the count never reaches, so the child is appended.
Xml Xml::addChild(const Xml& child) { return insertChild(child, size_t(-1)); }

bool Xml::removeChild(const Xml& child) {
    if (!node_ || !child || child.doc_ != doc_) return false;
    pugi::xml_node c = nodeOf(child.node_);
    // Only a direct child can be removed. A second removal gives false, because the node's parent
    // is by then the parking node.
    if (c.parent() != nodeOf(node_) || doc_->hidden(c)) return false;
    return static_cast<bool>(doc_->park().append_move(c));
}

Xml Xml::clone() const {
    if (!node_) return Xml();
    auto doc = std::make_shared<Doc>();
    pugi::xml_node src = nodeOf(node_);
    // A document is copied child by child to leave the parked nodes behind; other nodes are copied
    // whole, with their subtree, into a new document.
    if (src.type() == pugi::node_document) {
        for (pugi::xml_node c : src.children())
            if (!doc_->hidden(c)) doc->doc.append_copy(c);
        return Xml(doc, handleOf(doc->doc));
    }
    return Xml(doc, handleOf(doc->doc.append_copy(src)));
}

std::string Xml::toString(std::string_view indent) const {
    if (!node_) return {};
    std::ostringstream out;
    const std::string ind(indent);
    const unsigned flags = indent.empty() ? pugi::format_raw : pugi::format_indent;
    pugi::xml_node n = nodeOf(node_);
    if (n.type() == pugi::node_document) {
        // Printed one by one, since printing the document as a whole would write the parked nodes
        // too.
        for (pugi::xml_node c : n.children())
            if (!doc_->hidden(c)) c.print(out, ind.c_str(), flags);
    } else {
        n.print(out, ind.c_str(), flags);
    }
    std::string s = out.str();
    // Indented output ends with a line break the library adds. Raw output gets none, so a final
    // one there would belong to the text and is kept.
    if (!indent.empty() && !s.empty() && s.back() == '\n') s.pop_back();
    // A carriage return in text (from "&#13;") would be read back as a line feed, since line ends
    // are normalised when parsing: it goes out as the character reference it came from.
    if (s.find('\r') != std::string::npos) {
        std::string escaped;
        escaped.reserve(s.size() + 16);
        for (char c : s) {
            if (c == '\r') escaped += "&#13;";
            else escaped += c;
        }
        s = std::move(escaped);
    }
    return s;
}

}  // namespace rt
