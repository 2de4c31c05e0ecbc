// The input of the Lua-value fuzz target: a small program of byte codes that builds values on a
// stack, either Lua values (tables, numbers, strings, functions, shared and cyclic tables) or game
// values (arrays, records, objects, functions, shared and cyclic containers). Decoding needs
// nothing but the bytes, so the seed check and the seed writer use it without a Lua state.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

enum class LuaValueOp : uint8_t { Nil, Bool, Int, Float, Text, Table, Set, Dup, Opaque, BigInt, Count };

struct LuaValueStep {
    LuaValueOp op = LuaValueOp::Nil;
    bool flag = false;  // Bool: the value; Table: an array (game side)
    int32_t whole = 0;  // Int, BigInt: the value; Dup: how far down the stack
    double number = 0;  // Float
    std::string text;   // Text
};

struct LuaValueProgram {
    bool gameSide = false;  // first byte: which side builds the values
    std::vector<LuaValueStep> steps;
    bool complete = true;  // every operand was there
};

constexpr size_t kLuaValueMaxSteps = 4096;

inline LuaValueProgram decodeLuaValueProgram(const uint8_t* data, size_t size) {
    LuaValueProgram p;
    if (size == 0) return p;
    p.gameSide = (data[0] & 1) != 0;
    size_t i = 1;
    auto take = [&](size_t n) -> const uint8_t* {
        if (i + n > size) {
            p.complete = false;
            i = size;
            return nullptr;
        }
        const uint8_t* at = data + i;
        i += n;
        return at;
    };
    while (i < size && p.steps.size() < kLuaValueMaxSteps) {
        const uint8_t b = data[i++];
        LuaValueStep s;
        s.op = LuaValueOp((b & 0x0F) % uint8_t(LuaValueOp::Count));
        s.flag = (b >> 4) & 1;
        switch (s.op) {
            case LuaValueOp::Int:
                if (const uint8_t* at = take(1)) s.whole = int8_t(*at);
                break;
            case LuaValueOp::Dup:
                if (const uint8_t* at = take(1)) s.whole = *at % 8 + 1;
                break;
            case LuaValueOp::BigInt:
                if (const uint8_t* at = take(4)) std::memcpy(&s.whole, at, 4);
                break;
            case LuaValueOp::Float:
                if (const uint8_t* at = take(8)) std::memcpy(&s.number, at, 8);
                break;
            case LuaValueOp::Text:
                if (const uint8_t* len = take(1))
                    if (const uint8_t* at = take(*len % 24)) s.text.assign(reinterpret_cast<const char*>(at), *len % 24);
                break;
            default: break;
        }
        if (!p.complete) break;
        p.steps.push_back(std::move(s));
    }
    return p;
}

// Writes programs (the seed corpus).
class LuaValueProgramWriter {
public:
    explicit LuaValueProgramWriter(bool gameSide) { bytes_.push_back(gameSide ? 1 : 0); }
    LuaValueProgramWriter& nil() { return op(LuaValueOp::Nil); }
    LuaValueProgramWriter& boolean(bool v) { return op(LuaValueOp::Bool, v); }
    LuaValueProgramWriter& small(int8_t v) { return op(LuaValueOp::Int).raw(&v, 1); }
    LuaValueProgramWriter& big(int32_t v) { return op(LuaValueOp::BigInt).raw(&v, 4); }
    LuaValueProgramWriter& number(double v) { return op(LuaValueOp::Float).raw(&v, 8); }
    LuaValueProgramWriter& text(const std::string& v) {
        const uint8_t len = uint8_t(v.size() % 24);
        return op(LuaValueOp::Text).raw(&len, 1).raw(v.data(), len);
    }
    // An array (game side) or a record; a Lua table either way.
    LuaValueProgramWriter& table(bool array = false) { return op(LuaValueOp::Table, array); }
    // container[key] = value for the top three values (container, key, value); pops key and value.
    LuaValueProgramWriter& set() { return op(LuaValueOp::Set); }
    // Pushes the value `down` places below the top (1 is the top itself).
    LuaValueProgramWriter& dup(uint8_t down) {
        const uint8_t d = uint8_t(down - 1);
        return op(LuaValueOp::Dup).raw(&d, 1);
    }
    // A value that cannot cross (a Lua function, a game object or function).
    LuaValueProgramWriter& opaque(bool function = false) { return op(LuaValueOp::Opaque, function); }
    std::vector<uint8_t> bytes() const { return bytes_; }

private:
    LuaValueProgramWriter& op(LuaValueOp o, bool flag = false) {
        bytes_.push_back(uint8_t(uint8_t(o) | (flag ? 0x10 : 0)));
        return *this;
    }
    LuaValueProgramWriter& raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

// The seed programs (written by tools/fuzzseeds, mutated by the corpus test).
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> luaValueSeeds() {
    using W = LuaValueProgramWriter;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    seeds.emplace_back("lua-nested.bin", W(false)
                                             .table().text("a").table()
                                             .small(1).small(10).set()
                                             .small(2).text(std::string("x\0y", 3)).set()
                                             .set().text("n").number(-0.5).set()
                                             .bytes());
    seeds.emplace_back("lua-cycle.bin", W(false).table().text("me").dup(2).set().text("n").boolean(true).set().bytes());
    seeds.emplace_back("lua-sparse.bin", W(false)
                                             .table().big(2147483647).small(1).set()
                                             .table().small(0).small(5).set().small(-3).small(6).set()
                                             .table().small(2).number(std::nan("")).set()
                                             .table().number(1.5).text("f").set()
                                             .bytes());
    seeds.emplace_back("lua-opaque.bin",
                       W(false).table().small(1).opaque(true).set().small(3).opaque(false).set().opaque(false).bytes());
    W deep(false);
    deep.table();
    for (int i = 0; i < 70; ++i) deep.table().small(1).dup(3).set();
    seeds.emplace_back("lua-deep.bin", deep.bytes());
    seeds.emplace_back("game-array-cycle.bin", W(true)
                                                   .table(true).small(0).dup(3).set()
                                                   .small(1).number(1e300).set()
                                                   .small(5).text("t").set()
                                                   .bytes());
    seeds.emplace_back("game-record.bin", W(true)
                                              .table().text("obj").opaque(false).set()
                                              .text("fn").opaque(true).set()
                                              .text("nan").number(std::nan("")).set()
                                              .text("list").table(true).nil().small(7).set().set()
                                              .opaque(false)
                                              .bytes());
    return seeds;
}

}  // namespace fuzz
