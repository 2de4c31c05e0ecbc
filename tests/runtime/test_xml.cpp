#include "runtime/Xml.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/Error.h"

namespace {

using rt::Xml;

const char* kAtlas = R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="bf.png">
  <!-- frames -->
  <SubTexture name="idle0000" x="0" y="0" width="10" height="12"/>
  <SubTexture name="idle0001" x="10" y="0" width="10" height="12" frameX="-1"/>
  <Other name="skip">text &amp; more<![CDATA[<raw>]]></Other>
</TextureAtlas>)";

std::string xmlParseError(const std::string& text) {
    try {
        Xml::parse(text);
    } catch (const rt::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Xml, ReadsElementsAndAttributesInOrder) {
    Xml doc = Xml::parse(kAtlas);
    EXPECT_EQ(doc.kind(), Xml::Kind::Document);
    Xml root = doc.firstElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "TextureAtlas");
    EXPECT_EQ(root.get("imagePath"), "bf.png");
    auto subs = root.elementsNamed("SubTexture");
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_EQ(subs[1].attributes(), (std::vector<std::string>{"name", "x", "y", "width", "height", "frameX"}));
    EXPECT_EQ(subs[1].get("frameX"), "-1");
    EXPECT_EQ(subs[0].get("frameX"), std::nullopt);
    EXPECT_FALSE(subs[0].exists("frameX"));
    EXPECT_EQ(root.elements().size(), 3u);
    EXPECT_EQ(root.children().size(), 4u);  // the comment counts as a node
    EXPECT_EQ(subs[0].parent(), root);
    EXPECT_FALSE(doc.parent());
}

TEST(Xml, TextNodes) {
    Xml other = Xml::parse(kAtlas).firstElement().elementsNamed("Other")[0];
    EXPECT_EQ(other.innerText(), "text & more<raw>");
    Xml text = other.firstChild();
    EXPECT_EQ(text.kind(), Xml::Kind::PCData);
    EXPECT_EQ(text.nodeValue(), "text & more");
    EXPECT_EQ(other.children()[1].kind(), Xml::Kind::CData);
    EXPECT_THROW(other.nodeValue(), rt::Error);  // elements have no node value
    EXPECT_THROW(text.get("a"), rt::Error);      // text has no attributes
    EXPECT_THROW(text.name(), rt::Error);
}

TEST(Xml, EditingAndPrinting) {
    Xml doc = Xml::parse("<a x=\"1\" y=\"2\"><b/></a>");
    Xml a = doc.firstElement();
    a.set("x", "9");     // keeps its place
    a.set("z", "<&\">");  // escaped on output
    a.remove("y");
    Xml c = a.addChild(Xml::createElement("c"));
    c.addChild(Xml::createPCData("hi"));
    EXPECT_EQ(doc.toString(), "<a x=\"9\" z=\"&lt;&amp;&quot;>\"><b/><c>hi</c></a>");
    EXPECT_EQ(a.toString("\t"), "<a x=\"9\" z=\"&lt;&amp;&quot;>\">\n\t<b />\n\t<c>hi</c>\n</a>");
    a.insertChild(Xml::createComment("first"), 0);
    EXPECT_EQ(a.firstChild().kind(), Xml::Kind::Comment);
}

TEST(Xml, RemovedNodesStayUsable) {
    Xml doc = Xml::parse("<r><a/><b><c/></b></r>");
    Xml r = doc.firstElement();
    Xml b = r.elementsNamed("b")[0];
    Xml c = b.firstElement();
    EXPECT_TRUE(r.removeChild(b));
    EXPECT_FALSE(r.removeChild(b));  // no longer a child
    EXPECT_FALSE(b.parent());
    EXPECT_EQ(c.parent(), b);          // handles into the removed part still work
    EXPECT_EQ(doc.toString(), "<r><a/></r>");
    EXPECT_EQ(doc.children().size(), 1u);
    r.firstElement().addChild(b);      // and it can be put back elsewhere
    EXPECT_EQ(doc.toString(), "<r><a><b><c/></b></a></r>");
    EXPECT_THROW(b.addChild(r), rt::Error);  // no cycles
}

TEST(Xml, CloneIsIndependent) {
    Xml doc = Xml::parse("<r k=\"1\"><s/></r>");
    Xml copy = doc.firstElement().clone();
    copy.set("k", "2");
    EXPECT_EQ(doc.firstElement().get("k"), "1");
    EXPECT_EQ(copy.toString(), "<r k=\"2\"><s/></r>");
    Xml other = Xml::createElement("host");
    other.addChild(doc.firstElement());  // from another document: copied
    EXPECT_EQ(other.toString(), "<host><r k=\"1\"><s/></r></host>");
    EXPECT_TRUE(doc.firstElement());
}

TEST(Xml, ErrorsGiveLineAndColumn) {
    struct Case { const char* text; const char* where; };
    const Case cases[] = {
        {"<a><b></a>", "line 1, column 9"},
        {"<a>\n  <b x=1/>\n</a>", "line 2, column 8"},
        {"<a", "line 1, column 2"},
        {"<a></a><", "line 1, column 8"},
    };
    for (const auto& c : cases) {
        std::string msg = xmlParseError(c.text);
        EXPECT_NE(msg.find("Invalid XML at " + std::string(c.where)), std::string::npos) << c.text << " -> " << msg;
    }
    EXPECT_FALSE(Xml::parse("").firstElement());  // an empty text is an empty document
}

TEST(Xml, WhatIsWrittenReadsBack) {
    // A "?>" inside a declaration's quoted value ends the declaration when written: refused on read.
    EXPECT_NE(xmlParseError("<?xml g=\"?>?>\"/>").find("holds \"?>\""), std::string::npos);
    EXPECT_THROW(Xml::parse("<?xml version=\"1.0\" g=\"a?>\"?><r/>"), rt::Error);
    Xml ok = Xml::parse("<?xml version=\"1.0\" g=\"a>b?\"?><r/>");
    EXPECT_EQ(Xml::parse(ok.toString()).toString(), ok.toString());
    // Text that would end its own node early is refused before it is kept.
    EXPECT_THROW(Xml::createComment("a-->b"), rt::Error);
    Xml doc = Xml::parse("<r><!--c--><?pi v?></r>");
    std::vector<Xml> nodes = doc.firstElement().children();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_THROW(nodes[0].setNodeValue("x-->y"), rt::Error);
    EXPECT_THROW(nodes[1].setNodeValue("x?>y"), rt::Error);
    nodes[0].setNodeValue("x--y-");
    Xml cdata = doc.firstElement().addChild(Xml::createCData("a]]>b"));
    EXPECT_EQ(cdata.nodeValue(), "a]]>b");
    const std::string printed = doc.toString();
    EXPECT_EQ(Xml::parse(printed).toString(), printed);
    EXPECT_EQ(Xml::parse(printed).firstElement().innerText(), "a]]>b");
    // A carriage return in text survives being written and read again, in either layout; raw
    // line ends in the file are still normalised.
    Xml cr = Xml::parse("<r><t a=\"x&#13;y\">a&#13;b\r\nc</t></r>");
    for (const char* indent : {"", "  "}) {
        const std::string out = cr.toString(indent);
        const Xml back = Xml::parse(out);
        EXPECT_EQ(back.firstElement().firstElement().innerText(), "a\rb\nc") << out;
        EXPECT_EQ(*back.firstElement().firstElement().get("a"), "x\ry") << out;
        EXPECT_EQ(back.toString(indent), out);
    }
}

TEST(Xml, HostileInputIsHandled) {
    // Entities are never expanded from a DTD, and deep nesting is walked without recursion.
    Xml doc = Xml::parse("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>");
    EXPECT_EQ(doc.firstElement().innerText().find("root"), std::string::npos);
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<d>";
    deep += "x";
    for (int i = 0; i < 100000; ++i) deep += "</d>";
    EXPECT_EQ(Xml::parse(deep).innerText(), "x");
}

}  // namespace
