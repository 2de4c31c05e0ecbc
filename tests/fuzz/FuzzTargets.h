// Bodies of the parser fuzz targets, shared by the libFuzzer entries and the
// corpus test in the normal suite. A parser may refuse input with rt::Error;
// anything else (a crash, another exception, or an accepted value that does
// not survive a write and re-read) is a fault, raised as FuzzFault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Serializer.h"
#include "runtime/Xml.h"

namespace fuzz {

struct FuzzFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Accepted JSON is written and read again. One rewrite may change kinds (a
// whole float reads back as an Int); after that the text must be stable, and
// the pretty form must read as the same value.
inline void json(const uint8_t* data, size_t size) {
    rt::Dynamic value;
    try {
        value = rt::json::parse(asText(data, size));
    } catch (const rt::Error&) {
        return;
    }
    const std::string once = rt::json::stringify(value);
    const std::string pretty = rt::json::stringify(value, "\t");
    try {
        const std::string twice = rt::json::stringify(rt::json::parse(once));
        if (rt::json::stringify(rt::json::parse(twice)) != twice) throw FuzzFault("JSON rewrite unstable: " + twice);
        if (rt::json::stringify(rt::json::parse(pretty)) != twice) throw FuzzFault("pretty JSON differs: " + pretty);
    } catch (const rt::Error& e) {
        throw FuzzFault(std::string("own JSON refused: ") + e.what());
    }
}

// Accepted XML is walked whole and printed; the printed text must parse again.
inline void xml(const uint8_t* data, size_t size) {
    rt::Xml doc;
    try {
        doc = rt::Xml::parse(asText(data, size));
    } catch (const rt::Error&) {
        return;
    }
    (void)doc.innerText();
    for (const rt::Xml& e : doc.elements()) {
        for (const std::string& a : e.attributes())
            if (!e.get(a)) throw FuzzFault("listed attribute missing: " + a);
        (void)e.elementsNamed(e.name());
    }
    const std::string printed = doc.toString();
    try {
        if (rt::Xml::parse(printed).toString() != printed) throw FuzzFault("XML reprint differs: " + printed);
    } catch (const rt::Error& e) {
        throw FuzzFault(std::string("own XML refused: ") + e.what() + " in " + printed);
    }
}

// Accepted save data is written and read again. Floats are written with 15 significant digits,
// so the first write may round one (0.9999999999999999 is written as 1); from then on, what was
// read back must write the same text every time.
inline void unserialize(const uint8_t* data, size_t size) {
    rt::Dynamic value;
    try {
        value = rt::Unserializer::run(asText(data, size));
    } catch (const rt::Error&) {
        return;
    }
    try {
        const std::string once = rt::Serializer::run(value);
        const std::string twice = rt::Serializer::run(rt::Unserializer::run(once));
        if (rt::Serializer::run(rt::Unserializer::run(twice)) != twice) throw FuzzFault("save rewrite unstable: " + twice);
    } catch (const rt::Error& e) {
        throw FuzzFault(std::string("own save data refused: ") + e.what());
    }
}

}  // namespace fuzz
