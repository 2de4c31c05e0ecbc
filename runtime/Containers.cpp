/*
 * Describes three map classes, List, Date and Bytes to the class registry, so they can be used by
 * name, and implements the larger methods of the last three. The maps share one template and
 * differ only in key type and name. Date stores a single millisecond count and works out its local
 * calendar parts afresh on each call. List and Bytes answer an empty list or a bad position with
 * null, zero or an empty string instead of throwing.
 */
#include "runtime/Containers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace rt {

namespace {
// K is the key type the lambdas take, so it decides what a key given by name is converted to.
template <class M, class K>
void describeMap(ClassBuilder<M>& c, const char* name) {
    c.name(name);
    c.template constructor<>();
    c.method("set", [](M& m, K k, Dynamic v) { m.set(k, std::move(v)); });
    c.method("get", [](M& m, K k) { return m.get(k); });
    c.method("exists", [](M& m, K k) { return m.exists(k); });
    c.method("remove", [](M& m, K k) { return m.remove(k); });
    c.method("clear", [](M& m) { m.clear(); });
    c.method("keys", [](M& m) {
        // The keys go into a new array, so a caller can change the map while walking them.
        auto a = makeArray();
        for (const K& k : m.keys()) a->push_back(Dynamic(k));
        return a;
    });
    c.method("toString", [](M& m) { return m.toString(); });
}
}  // namespace

RT_REGISTER_CLASS(StringMap)
void StringMap::describe(ClassBuilder<StringMap>& c) { describeMap<StringMap, std::string>(c, "rt.StringMap"); }

RT_REGISTER_CLASS(IntMap)
void IntMap::describe(ClassBuilder<IntMap>& c) { describeMap<IntMap, int32_t>(c, "rt.IntMap"); }

RT_REGISTER_CLASS(ObjectMap)
void ObjectMap::describe(ClassBuilder<ObjectMap>& c) { describeMap<ObjectMap, Dynamic>(c, "rt.ObjectMap"); }

// ---- List ----

RT_REGISTER_CLASS(List)
void List::describe(ClassBuilder<List>& c) {
    c.name("List");
    c.constructor<>();
    c.property("length", &List::length);
    c.method("add", &List::add);
    c.method("push", &List::push);
    c.method("pop", &List::pop);
    c.method("first", &List::first);
    c.method("last", &List::last);
    c.method("remove", &List::remove);
    c.method("clear", &List::clear);
    c.method("isEmpty", &List::isEmpty);
    c.method("toString", [](List& l) { return l.toString(); });
}

Dynamic List::pop() {
    if (items_.empty()) return Dynamic();
    // Moved out first, since pop_front destroys the element.
    Dynamic v = std::move(items_.front());
    items_.pop_front();
    return v;
}

// Removes only the first equal item: taking 1 from 1, 2, 1 leaves 2, 1.
bool List::remove(const Dynamic& v) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->equals(v)) {
            items_.erase(it);
            return true;
        }
    return false;
}

std::string List::toString() const {
    std::string out = "{";
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // The separator goes before each item but the first, so an empty list gives "{}".
        if (i) out += ", ";
        items_[i].appendTo(out);
    }
    return out + "}";
}

// ---- Date ----

RT_REGISTER_CLASS(Date)
void Date::describe(ClassBuilder<Date>& c) {
    c.name("Date");
    c.constructor<int, int, int, int, int, int>({"year", "month", "day", "hour", "min", "sec"});
    c.method("getTime", &Date::getTime);
    c.method("getFullYear", &Date::getFullYear);
    c.method("getMonth", &Date::getMonth);
    c.method("getDate", &Date::getDate);
    c.method("getHours", &Date::getHours);
    c.method("getMinutes", &Date::getMinutes);
    c.method("getSeconds", &Date::getSeconds);
    c.method("getDay", &Date::getDay);
    c.method("toString", [](Date& d) { return d.toString(); });
    c.staticFunction("fromTime", &Date::fromTime);
    c.staticFunction("now", &Date::now);
}

Date::Date(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // tm counts years from 1900, so 2024 becomes 124. Months count from 0, and mktime carries
    // values out of range over: month 12 of 2023 is January 2024.
    t.tm_year = year - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime find out whether daylight saving applies; 0 would claim standard time and shift
    // summer dates by an hour where clocks change.
    t.tm_isdst = -1;
    ms_ = static_cast<double>(std::mktime(&t)) * 1000.0;
}

// The constructor only yields whole seconds; setting ms_ afterwards keeps the milliseconds.
std::shared_ptr<Date> Date::fromTime(double ms) {
    auto d = std::make_shared<Date>();
    d->ms_ = ms;
    return d;
}

std::shared_ptr<Date> Date::now() {
    using namespace std::chrono;
    return fromTime(static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()));
}

namespace {
std::tm localParts(double ms) {
    // floor keeps times before the epoch in the right second: -1 ms belongs to second -1, where
    // truncation would give 0. NaN and infinity have no defined integer conversion, so they are
    // read as the epoch.
    std::time_t secs = std::isfinite(ms) ? static_cast<std::time_t>(std::floor(ms / 1000.0)) : 0;
    std::tm t{};
    // Fills the caller's struct, unlike localtime, whose result sits in a shared buffer.
    localtime_r(&secs, &t);
    return t;
}
}  // namespace

int Date::getFullYear() const { return localParts(ms_).tm_year + 1900; }
// Counts from 0, as the constructor takes it; toString adds 1.
int Date::getMonth() const { return localParts(ms_).tm_mon; }
int Date::getDate() const { return localParts(ms_).tm_mday; }
int Date::getHours() const { return localParts(ms_).tm_hour; }
int Date::getMinutes() const { return localParts(ms_).tm_min; }
int Date::getSeconds() const { return localParts(ms_).tm_sec; }
// 0 is Sunday, 6 Saturday.
int Date::getDay() const { return localParts(ms_).tm_wday; }

// Date(2024, 0, 5, 7, 3, 9) gives "2024-01-05 07:03:09"; milliseconds are dropped.
std::string Date::toString() const {
    const std::tm t = localParts(ms_);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return buf;
}

// ---- Bytes ----

RT_REGISTER_CLASS(Bytes)
void Bytes::describe(ClassBuilder<Bytes>& c) {
    c.name("rt.Bytes");
    // Ignores any arguments and gives an empty buffer; by name, alloc is the way to get a sized
    // one.
    c.factory({}, [](std::span<const Dynamic>) { return std::make_shared<Bytes>(); });
    c.property("length", &Bytes::length);
    c.method("get", &Bytes::get);
    c.method("set", &Bytes::set);
    c.method("getString", &Bytes::getString);
    c.method("toString", [](Bytes& b) { return b.toString(); });
    c.staticFunction("alloc", &Bytes::alloc);
    c.staticFunction("ofString", &Bytes::ofString);
}

std::shared_ptr<Bytes> Bytes::alloc(int32_t length) {
    // A negative length gives an empty buffer; cast to size_t unclamped, it would become a huge
    // size.
    return std::make_shared<Bytes>(std::vector<uint8_t>(static_cast<std::size_t>(std::max(0, length)), 0));
}

// Copies the bytes unchanged, so length counts bytes, not characters.
std::shared_ptr<Bytes> Bytes::ofString(std::string_view s) {
    return std::make_shared<Bytes>(std::vector<uint8_t>(s.begin(), s.end()));
}

// Gives 0 to 255. A position outside also gives 0, so callers must check length to tell it from a
// stored zero.
int32_t Bytes::get(int32_t pos) const {
    return pos >= 0 && pos < length() ? data_[static_cast<std::size_t>(pos)] : 0;
}

void Bytes::set(int32_t pos, int32_t v) {
    // Keeps the low eight bits: 256 stores 0 and -1 stores 255. A position outside is ignored and
    // does not grow the buffer.
    if (pos >= 0 && pos < length()) data_[static_cast<std::size_t>(pos)] = static_cast<uint8_t>(v & 0xFF);
}

std::string Bytes::getString(int32_t pos, int32_t len) const {
    if (pos < 0 || len < 0 || pos > length()) return std::string();
    // The sum is taken in 64 bits because pos + len can exceed int32_t. The end is then cut to the
    // data: with 5 bytes, pos 3 and len 10 give bytes 3 and 4.
    const auto end = std::min<int64_t>(static_cast<int64_t>(pos) + len, length());
    return std::string(data_.begin() + pos, data_.begin() + static_cast<std::ptrdiff_t>(end));
}

std::string Bytes::toString() const { return std::string(data_.begin(), data_.end()); }

}  // namespace rt
