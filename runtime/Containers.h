// The language's library containers as reflected objects (save data holds them by class):
// StringMap ("rt.StringMap"), IntMap ("rt.IntMap"), ObjectMap ("rt.ObjectMap",
// keys by Dynamic equality: objects by identity), List ("List"), Date ("Date"), Bytes
// ("rt.Bytes"). Maps keep insertion order, so walks and saves are repeatable.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

namespace rt {

// Insertion-ordered hash map; removal leaves a hole that later compaction closes, so removing
// while walking a snapshot of keys() stays cheap.
template <class K, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class OrderedMap {
public:
    struct Entry {
        K key;
        Dynamic value;
        bool live = true;
    };

    const Dynamic* find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].value;
    }
    Dynamic get(const K& key) const {
        const Dynamic* d = find(key);
        return d ? *d : Dynamic();
    }
    bool exists(const K& key) const { return index_.find(key) != index_.end(); }
    void set(const K& key, Dynamic value) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            entries_[it->second].value = std::move(value);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.push_back(Entry{key, std::move(value), true});
    }
    bool remove(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        Entry& e = entries_[it->second];
        e.live = false;
        e.value = Dynamic();
        index_.erase(it);
        if (++holes_ > 16 && holes_ * 2 > entries_.size()) compact();
        return true;
    }
    void clear() {
        entries_.clear();
        index_.clear();
        holes_ = 0;
    }
    std::size_t size() const noexcept { return index_.size(); }
    std::vector<K> keys() const {
        std::vector<K> out;
        out.reserve(size());
        for (const Entry& e : entries_)
            if (e.live) out.push_back(e.key);
        return out;
    }
    template <class F>
    void forEach(F&& f) const {
        for (const Entry& e : entries_)
            if (e.live) f(e.key, e.value);
    }

private:
    void compact() {
        std::vector<Entry> kept;
        kept.reserve(index_.size());
        for (Entry& e : entries_)
            if (e.live) kept.push_back(std::move(e));
        entries_ = std::move(kept);
        index_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
        holes_ = 0;
    }

    std::vector<Entry> entries_;
    std::unordered_map<K, std::size_t, Hash, Eq> index_;
    std::size_t holes_ = 0;
};

struct DynamicEq {
    bool operator()(const Dynamic& a, const Dynamic& b) const noexcept { return a.equals(b); }
};

// Text form shared by the maps: "{a => 1, b => 2}".
template <class K, class H, class E>
std::string mapText(const OrderedMap<K, H, E>& m) {
    std::string out = "{";
    bool first = true;
    m.forEach([&](const K& k, const Dynamic& v) {
        if (!first) out += ", ";
        first = false;
        Dynamic(k).appendTo(out);
        out += " => ";
        v.appendTo(out);
    });
    return out + "}";
}

class StringMap : public Object, public OrderedMap<std::string> {
    RT_CLASS(StringMap)
public:
    std::string toString() const override { return mapText(*this); }
};

class IntMap : public Object, public OrderedMap<int32_t> {
    RT_CLASS(IntMap)
public:
    std::string toString() const override { return mapText(*this); }
};

class ObjectMap : public Object, public OrderedMap<Dynamic, DynamicHash, DynamicEq> {
    RT_CLASS(ObjectMap)
public:
    std::string toString() const override { return mapText(*this); }
};

// A list with cheap adds at both ends; remove() drops the first equal element.
class List : public Object {
    RT_CLASS(List)
public:
    void add(Dynamic v) { items_.push_back(std::move(v)); }
    void push(Dynamic v) { items_.push_front(std::move(v)); }
    Dynamic pop();
    Dynamic first() const { return items_.empty() ? Dynamic() : items_.front(); }
    Dynamic last() const { return items_.empty() ? Dynamic() : items_.back(); }
    bool remove(const Dynamic& v);
    void clear() { items_.clear(); }
    bool isEmpty() const noexcept { return items_.empty(); }
    int32_t length() const noexcept { return static_cast<int32_t>(items_.size()); }
    const std::deque<Dynamic>& items() const noexcept { return items_; }
    std::string toString() const override;  // "{a, b}"

private:
    std::deque<Dynamic> items_;
};

// A point in time as milliseconds since 1970 (UTC); the calendar getters read local time.
class Date : public Object {
    RT_CLASS(Date)
public:
    Date() = default;
    // Local time; month from 0.
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static std::shared_ptr<Date> fromTime(double ms);
    static std::shared_ptr<Date> now();

    double getTime() const noexcept { return ms_; }
    int getFullYear() const;
    int getMonth() const;
    int getDate() const;
    int getHours() const;
    int getMinutes() const;
    int getSeconds() const;
    int getDay() const;
    // "YYYY-MM-DD HH:MM:SS" in local time.
    std::string toString() const override;

private:
    double ms_ = 0;
};

// A byte buffer; out-of-range reads give 0 and writes are ignored.
class Bytes : public Object {
    RT_CLASS(Bytes)
public:
    Bytes() = default;
    explicit Bytes(std::vector<uint8_t> data) : data_(std::move(data)) {}
    static std::shared_ptr<Bytes> alloc(int32_t length);
    static std::shared_ptr<Bytes> ofString(std::string_view s);

    int32_t length() const noexcept { return static_cast<int32_t>(data_.size()); }
    int32_t get(int32_t pos) const;
    void set(int32_t pos, int32_t v);
    std::string getString(int32_t pos, int32_t len) const;
    const std::vector<uint8_t>& data() const noexcept { return data_; }
    std::vector<uint8_t>& data() noexcept { return data_; }
    std::string toString() const override;  // the bytes as text

private:
    std::vector<uint8_t> data_;
};

}  // namespace rt
