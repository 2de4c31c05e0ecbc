/*
 * Turns one seeded number sequence into integers, floats, booleans, normally distributed values,
 * weighted picks and colours. The whole state of the sequence is internalSeed, which generate
 * advances one step at a time, so a result depends on the seed and on how many steps were taken
 * before it. Adding, dropping or reordering a draw therefore changes what a given seed produces
 * afterwards. The range draws scale a unit value and redraw while an exclusion list holds the
 * result, and the picks and colours are built on them. The last part registers the class for
 * access by name and fills in defaults for omitted arguments.
 */
#include "engine/math/PxRandom.h"

#include "platform/system/Random.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>

std::vector<double> PxRandom::_arrayFloatHelper;

namespace {
// Redraws after which a float exclusion list counts as covering every reachable value.
constexpr int kMaxExcludedDraws = 1000000;

[[noreturn]] void allExcluded(const char* what) {
    throw rt::Error(std::string("PxRandom.") + what +
                    ": the exclusion list leaves no value of the range");
}

// True when every integer of [lo, hi] stands in the list.
bool coversRange(int64_t lo, int64_t hi, std::span<const int32_t> excludes) {
    // Taken in 64 bits because the widest int32 range holds 2^32 values, too many for an int32.
    int64_t span = hi - lo + 1;
    if (static_cast<int64_t>(excludes.size()) < span) return false;
    std::vector<int32_t> inRange;
    for (int32_t v : excludes)
        if (v >= lo && v <= hi) inRange.push_back(v);
    // Sorting and removing duplicates keeps a repeated exclusion from counting twice. For 1 to 3
    // with {1, 2, 2, 9}, the 9 is dropped, two distinct values remain against a span of 3, and the
    // answer is false.
    std::sort(inRange.begin(), inRange.end());
    auto last = std::unique(inRange.begin(), inRange.end());
    return last - inRange.begin() == span;
}

// True when every double of [lo, hi] stands in the list (checked only for tiny ranges).
bool coversRange(double lo, double hi, std::span<const double> excludes) {
    size_t seen = 0;
    for (double v = lo; v <= hi; v = std::nextafter(v, INFINITY)) {
        // Stops once the range has more doubles than the list has entries, so the walk takes at
        // most one step more than the list's size however wide the range is.
        if (++seen > excludes.size()) return false;
        if (std::find(excludes.begin(), excludes.end(), v) == excludes.end()) return false;
    }
    return true;
}

bool contains(std::span<const int32_t> list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}
bool contains(std::span<const double> list, double v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}
}  // namespace

PxRandom::PxRandom(std::optional<int32_t> seed) {
    if (seed)
        set_initialSeed(*seed);
    else
        resetInitialSeed();
}

int32_t PxRandom::resetInitialSeed() {
    // A product that truncates to 0 is no usable seed; set_initialSeed lifts it to 1.
    return set_initialSeed(rt::toInt(std::trunc(platform::random() * MODULUS)));
}

// Restarts the sequence and remembers where it started. The bounded seed is stored, so initialSeed
// can differ from the argument: passing 0 stores and returns 1.
int32_t PxRandom::set_initialSeed(int32_t seed) {
    int32_t s = rangeBound(seed);
    set_currentSeed(s);
    initialSeed = s;
    return s;
}

int32_t PxRandom::get_currentSeed() const { return rt::toInt(internalSeed); }

// Moves the sequence to another state and leaves initialSeed as it was.
int32_t PxRandom::set_currentSeed(int32_t seed) {
    internalSeed = rangeBound(seed);
    return rt::toInt(internalSeed);
}

// Keeps the state within 1 to MODULUS - 1. Zero must stay out because multiplying it gives zero
// again and the sequence would stand still; MODULUS is the same as zero after the remainder, so it
// becomes 2147483646.
int32_t PxRandom::rangeBound(int32_t value) {
    if (value < 1) return 1;
    if (value > MODULUS - 1) return MODULUS - 1;
    return value;
}

double PxRandom::generate() {
    // From state 1 the next states are 48271 and then 182605794. MODULUS is prime, so a state that
    // starts within 1 to MODULUS - 1 never reaches 0.
    internalSeed = std::fmod(internalSeed * MULTIPLIER, static_cast<double>(MODULUS));
    return internalSeed;
}

int32_t PxRandom::int_(int32_t min, int32_t max) { return drawInt(min, max, nullptr); }

int32_t PxRandom::int_(int32_t min, int32_t max, std::span<const int32_t> excludes) {
    return drawInt(min, max, &excludes);
}

int32_t PxRandom::drawInt(int32_t min, int32_t max, const std::span<const int32_t>* excludes) {
    // The default range returns the raw state, from 1 to MODULUS - 1, instead of a scaled value.
    if (min == 0 && max == MODULUS && !excludes) return rt::toInt(generate());
    // Equal bounds return without taking a step and without looking at the exclusion list.
    if (min == max) return min;
    int64_t lo = std::min(min, max);
    int64_t hi = std::max(min, max);
    double span = static_cast<double>(hi - lo + 1);
    // Both ends are inclusive because span counts them both. For 3 to 7 the span is 5, and a unit
    // value of 0.5 gives floor(2.5 + 3) = 5. The unit value stays below 1, so the result cannot
    // pass hi.
    int32_t result = rt::toInt(std::floor(unit() * span + static_cast<double>(lo)));
    if (excludes && contains(*excludes, result)) {
        // Tested only after a draw has hit the list, so the usual draw doesn't pay for the sort.
        // Without the test, a list covering the range would keep the loop below running forever.
        if (coversRange(lo, hi, *excludes)) allExcluded("int");
        do {
            result = rt::toInt(std::floor(unit() * span + static_cast<double>(lo)));
        } while (contains(*excludes, result));
    }
    return result;
}

double PxRandom::float_(double min, double max) { return drawFloat(min, max, nullptr); }

double PxRandom::float_(double min, double max, std::span<const double> excludes) {
    return drawFloat(min, max, &excludes);
}

double PxRandom::drawFloat(double min, double max, const std::span<const double>* excludes) {
    if (min == 0 && max == 1 && !excludes) return unit();
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    double result = unit() * (max - min) + min;
    if (excludes && contains(*excludes, result)) {
        if (coversRange(min, max, *excludes)) allExcluded("float");
        int draws = 0;
        do {
            // The generator reaches far fewer values than a range usually has doubles, so a list
            // can block each reachable one and still fail coversRange. This limit ends the loop in
            // that case.
            if (++draws > kMaxExcludedDraws) allExcluded("float");
            result = unit() * (max - min) + min;
        } while (contains(*excludes, result));
    }
    return result;
}

// The chance is a percentage. The unit value lies strictly between 0 and 1, so 0 never succeeds
// and 100 always does; with 30, a unit value of 0.25 gives 25 and succeeds.
bool PxRandom::bool_(double chance) { return chance > unit() * 100; }

int32_t PxRandom::sign(double chance) { return bool_(chance) ? 1 : -1; }

// Uses the Box-Muller transform, which makes two independent normal values from two unit values.
// One call takes two steps and returns the cosine half; the next takes none and returns the sine
// half, scaled by its own mean and stdDev.
double PxRandom::floatNormal(double mean, double stdDev) {
    if (_hasFloatNormalSpare) {
        _hasFloatNormalSpare = false;
        return mean + stdDev * _floatNormalRho * _floatNormalRand2;
    }
    _hasFloatNormalSpare = true;
    double theta = unit() * _twoPI;
    // The angle is drawn before the radius, and swapping them would change seeded results. The
    // argument of the logarithm stays above 0 because unit never reaches 1.
    _floatNormalRho = std::sqrt(-2 * std::log(1 - unit()));
    _floatNormalRand1 = std::cos(theta);
    _floatNormalRand2 = std::sin(theta);
    return mean + stdDev * _floatNormalRho * _floatNormalRand1;
}

// Draws a position along the weights laid end to end, then walks them. With {1, 3, 1} and x = 3.5,
// the first weight leaves 2.5, which is below 3, so index 1 is returned. A zero weight is passed
// over; an empty or all-zero list gives 0.
int32_t PxRandom::weightedPick(std::span<const double> weights) {
    double total = 0;
    for (double w : weights) total += w;
    double x = float_(0, total);
    for (size_t i = 0; i < weights.size(); ++i) {
        if (x < weights[i]) return static_cast<int32_t>(i);
        x -= weights[i];
    }
    return 0;
}

int32_t PxRandom::pickIndex(size_t count, const std::vector<double>* weights, int32_t start,
                            std::optional<int32_t> end) {
    // Declared outside the block because weights may point to it until the slice has been copied.
    std::vector<double> ones;
    if (!weights) {
        ones.assign(count, 1.0);
        weights = &ones;
    }
    int32_t last = static_cast<int32_t>(count) - 1;
    int32_t e = end ? *end : last;
    // Needs a count of at least 1, which getObject ensures by returning early for an empty list;
    // otherwise the upper limit would be -1, below the lower one.
    start = std::clamp(start, 0, last);
    e = std::clamp(e, 0, last);
    if (e < start) std::swap(start, e);
    int32_t lastWeight = static_cast<int32_t>(weights->size()) - 1;
    // Elements beyond the end of the weights cannot be picked. With 5 objects, start 3, end 1 and
    // 3 weights, the bounds swap to 1 and 3, the end drops to 2, and the result is 1 or 2.
    if (e > lastWeight) e = lastWeight;
    // The buffer is static and shared by the generators, so its contents last only until the next
    // pick.
    _arrayFloatHelper.clear();
    for (int32_t i = start; i <= e; ++i) _arrayFloatHelper.push_back((*weights)[static_cast<size_t>(i)]);
    return start + weightedPick(_arrayFloatHelper);
}

PxColor PxRandom::color(std::optional<PxColor> min, std::optional<PxColor> max,
                        std::optional<int32_t> alpha, bool greyScale) {
    auto channel = [](std::optional<PxColor> c, int shift, int32_t fallback) {
        return c ? static_cast<int32_t>((static_cast<uint32_t>(c->value()) >> shift) & 0xFF)
                 : fallback;
    };
    auto draw = [&](int shift) { return int_(channel(min, shift, 0), channel(max, shift, 255)); };
    // The draws run red, green, blue, alpha, and that order is part of what a seed produces. A
    // grey colour uses one draw for the three channels, and a given alpha takes none.
    int32_t red = draw(16);
    int32_t green = greyScale ? red : draw(8);
    int32_t blue = greyScale ? red : draw(0);
    int32_t a = alpha ? *alpha : draw(24);
    return PxColor::fromRGB(red, green, blue, a);
}

// ---- by name ----

RT_REGISTER_CLASS(PxRandom)

void PxRandom::describe(rt::ClassBuilder<PxRandom>& c) {
    using OptInt = std::optional<int32_t>;
    using OptFloat = std::optional<double>;
    c.name("engine.math.PxRandom").parent<rt::Object>();
    c.factory({"initialSeed"}, [](std::span<const rt::Dynamic> args) {
        OptInt seed;
        // A missing or non-numeric seed leaves the optional empty, so the constructor picks a
        // random one.
        if (!args.empty() && args[0].isNumber()) seed = rt::toInt(args[0].asFloat());
        return std::make_shared<PxRandom>(seed);
    });
    // Assigning goes through the setter, so writing initialSeed by name also restarts the
    // sequence.
    c.property("initialSeed", &PxRandom::initialSeed, &PxRandom::set_initialSeed);
    c.property("currentSeed", &PxRandom::get_currentSeed, &PxRandom::set_currentSeed);
    c.field("_hasFloatNormalSpare", &PxRandom::_hasFloatNormalSpare);
    c.field("_floatNormalRand1", &PxRandom::_floatNormalRand1);
    c.field("_floatNormalRand2", &PxRandom::_floatNormalRand2);
    c.field("_twoPI", &PxRandom::_twoPI);
    c.field("_floatNormalRho", &PxRandom::_floatNormalRho);
    c.field("internalSeed", &PxRandom::internalSeed);
    c.constant("MULTIPLIER", MULTIPLIER);
    c.constant("MODULUS", MODULUS);
    c.staticField("_arrayFloatHelper", &PxRandom::_arrayFloatHelper);
    c.staticFunction("rangeBound", &PxRandom::rangeBound);

    c.method("int", [](PxRandom& r, int32_t min, OptInt max, std::optional<std::vector<int32_t>> ex) {
        // An omitted max becomes MODULUS, so a call with min 0 and no list takes the raw-state
        // path of drawInt.
        int32_t hi = max.value_or(MODULUS);
        return ex ? r.int_(min, hi, *ex) : r.int_(min, hi);
    });
    c.method("float", [](PxRandom& r, double min, OptFloat max, std::optional<std::vector<double>> ex) {
        double hi = max.value_or(1);
        return ex ? r.float_(min, hi, *ex) : r.float_(min, hi);
    });
    c.method("bool", [](PxRandom& r, OptFloat chance) { return r.bool_(chance.value_or(50)); });
    c.method("sign", [](PxRandom& r, OptFloat chance) { return r.sign(chance.value_or(50)); });
    c.method("floatNormal", [](PxRandom& r, double mean, OptFloat stdDev) {
        return r.floatNormal(mean, stdDev.value_or(1));
    });
    c.method("weightedPick", [](PxRandom& r, std::vector<double> weights) { return r.weightedPick(weights); });
    c.method("getObject", [](PxRandom& r, rt::Array objects, std::optional<std::vector<double>> weights,
                             int32_t start, OptInt end) {
        // A null array gives a null value here, since getObject takes the vector by reference.
        if (!objects) return rt::Dynamic();
        return r.getObject(*objects, weights ? &*weights : nullptr, start, end);
    });
    c.method("color", [](PxRandom& r, OptInt min, OptInt max, OptInt alpha, bool greyScale) {
        auto colour = [](OptInt v) { return v ? std::optional<PxColor>(PxColor(*v)) : std::nullopt; };
        return r.color(colour(min), colour(max), alpha, greyScale).value();
    });
    c.method("generate", [](PxRandom& r) { return r.generate(); });
    c.method("resetInitialSeed", [](PxRandom& r) { return r.resetInitialSeed(); });
    c.method("set_initialSeed", [](PxRandom& r, int32_t s) { return r.set_initialSeed(s); });
    c.method("get_currentSeed", [](PxRandom& r) { return r.get_currentSeed(); });
    c.method("set_currentSeed", [](PxRandom& r, int32_t s) { return r.set_currentSeed(s); });
}
