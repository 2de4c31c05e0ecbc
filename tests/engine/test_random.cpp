/*
 * Checks a seeded random generator against its own recurrence and pins what each kind of draw
 * returns. Every draw advances one stored state, so many tests compare get_currentSeed before and
 * after a call to prove how many steps it took, or that it took none. The order of draws on one
 * generator is part of the expected values: adding a call in the middle of a test shifts the
 * results after it. The last test repeats the main cases through the runtime's by-name access,
 * where the method is called "int" and not int_.
 */
#include "engine/math/PxRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The generator step on its own terms: state * 48271 mod (2^31 - 1), exact in 64-bit integers.
int64_t nextState(int64_t s) { return s * 48271 % 2147483647; }

TEST(PxRandom, SeededSequenceFollowsTheMultiplier) {
    // Seed 1 makes the first output the multiplier itself. The second is 48271 * 48271 =
    // 2330089441, less 2147483647, which is 182605794.
    PxRandom r(1);
    const double expected[] = {48271, 182605794, 1291394886, 1914720637, 2078669041};
    for (double e : expected) EXPECT_EQ(r.generate(), e);
    PxRandom a(12345), b(12345);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.generate(), b.generate());
}

// The generator returns doubles, so this guards against rounding in the step. The largest product,
// 2147483646 * 48271, is about 1.04e14 and well below 2^53, so a double can hold it exactly.
TEST(PxRandom, GenerateMatchesIntegerArithmeticOverALongRun) {
    PxRandom r(987654321);
    int64_t s = 987654321;
    for (int i = 0; i < 10000; ++i) {
        s = nextState(s);
        ASSERT_EQ(r.generate(), static_cast<double>(s)) << "step " << i;
    }
}

TEST(PxRandom, SeedsAreClamped) {
    struct Case { int32_t seed, stored; };
    // Seeds are held within 1 to 2147483646. Both 0 and 2147483647 are zero modulo 2147483647, and
    // from a zero state each later step would be zero again.
    const Case cases[] = {{0, 1}, {-5, 1}, {2147483647, 2147483646}, {77, 77}};
    for (const auto& c : cases) {
        PxRandom r(3);
        EXPECT_EQ(r.set_currentSeed(c.seed), c.stored);
        EXPECT_EQ(r.get_currentSeed(), c.stored);
        // Setting the current seed moves the state but leaves initialSeed at 3. Setting the
        // initial seed changes both.
        EXPECT_EQ(r.initialSeed, 3);
        EXPECT_EQ(r.set_initialSeed(c.seed), c.stored);
        EXPECT_EQ(r.initialSeed, c.stored);
        EXPECT_EQ(r.internalSeed, c.stored);
    }
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(PxRandom::rangeBound(-2147483647 - 1), 1);
}

TEST(PxRandom, SettingTheInitialSeedRestartsTheSequence) {
    PxRandom r(99);
    double first = r.generate();
    r.generate();
    // Two draws were made before this, so matching the first value again proves a rewind and not
    // just an unchanged state.
    r.set_initialSeed(99);
    EXPECT_EQ(r.generate(), first);
}

TEST(PxRandom, UnseededGeneratorsStartInRange) {
    for (int i = 0; i < 20; ++i) {
        PxRandom r;
        EXPECT_GE(r.initialSeed, 1);
        EXPECT_LE(r.initialSeed, 2147483646);
        EXPECT_EQ(r.get_currentSeed(), r.initialSeed);
    }
}

TEST(PxRandom, IntWithoutArgumentsIsTheRawState) {
    PxRandom r(1);
    EXPECT_EQ(r.int_(), 48271);
    EXPECT_EQ(r.int_(), 182605794);
}

TEST(PxRandom, IntOverARange) {
    PxRandom r(42);
    // From seed 42 the second state is 1226992407, about 0.571 of the modulus. That falls in the
    // sixth of ten equal parts, hence 6.
    const int expected[] = {1, 6, 3, 5, 7, 10};
    for (int e : expected) EXPECT_EQ(r.int_(1, 10), e);
}

TEST(PxRandom, ReversedBoundsBehaveTheSame) {
    PxRandom a(555), b(555);
    // Collects the distinct results. Ten of them from 500 draws show that 1 and 10 are both
    // included in the range.
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        int x = a.int_(1, 10);
        ASSERT_EQ(x, b.int_(10, 1));
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 10);
        seen.insert(x);
    }
    EXPECT_EQ(seen.size(), 10u);  // both ends are reachable
}

TEST(PxRandom, EqualBoundsTakeNoStep) {
    PxRandom r(7);
    const std::vector<int32_t> five{5};
    // Equal bounds return before any draw, so even an exclusion list naming the only value is
    // ignored and the state stays at 7.
    EXPECT_EQ(r.int_(5, 5, five), 5);
    EXPECT_EQ(r.float_(2, 2), 2);
    EXPECT_EQ(r.get_currentSeed(), 7);
}

TEST(PxRandom, FullIntRangeSpreadsOverBothSigns) {
    PxRandom r(31337);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // This range holds 2^32 values, more than an int can count, so a span computed in 32 bits
        // would overflow. Seeing both signs shows that the draws are not confined to one half.
        int32_t x = r.int_(-2147483647 - 1, 2147483647);
        negative |= x < 0;
        positive |= x > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(PxRandom, ExclusionsRedraw) {
    PxRandom r(2024);
    const std::vector<int32_t> excludes{2, 3, 4};
    for (int i = 0; i < 200; ++i) {
        int x = r.int_(1, 5, excludes);
        ASSERT_TRUE(x == 1 || x == 5) << x;
    }
    const std::vector<double> fexcludes{0.5};
    for (int i = 0; i < 50; ++i) ASSERT_NE(r.float_(0, 1, fexcludes), 0.5);
}

TEST(PxRandom, ExclusionListCoveringTheRangeRaisesInsteadOfHanging) {
    PxRandom r(1);
    // The list has four entries but only three distinct values, and they cover 1 to 3. Redrawing
    // could not end here, so the call must raise.
    const std::vector<int32_t> all{3, 1, 2, 2};
    EXPECT_THROW(r.int_(1, 3, all), std::exception);
    // Two neighbouring doubles have nothing between them, so excluding both ends empties the
    // range.
    const std::vector<double> both{1.0, std::nextafter(1.0, 2.0)};
    EXPECT_THROW(r.float_(1.0, std::nextafter(1.0, 2.0), both), std::exception);
    // One value left: found, however many values are excluded.
    const std::vector<int32_t> allButOne{1, 2, 4, 5};
    EXPECT_EQ(r.int_(1, 5, allButOne), 3);
}

TEST(PxRandom, FloatRanges) {
    PxRandom r(1);
    // The three results use the first three states from seed 1 in turn. The reversed bounds in the
    // last one still scale up from the lower end, 10.
    EXPECT_DOUBLE_EQ(r.float_(), 48271.0 / 2147483647);
    EXPECT_DOUBLE_EQ(r.float_(10, 20), 182605794.0 / 2147483647 * 10 + 10);
    EXPECT_DOUBLE_EQ(r.float_(20, 10), 1291394886.0 / 2147483647 * 10 + 10);
}

TEST(PxRandom, BoolAndSignStepOncePerCall) {
    PxRandom r(10);
    for (int i = 0; i < 100; ++i) {
        int32_t before = r.get_currentSeed();
        // A chance of 0 or 100 has a certain outcome but still takes a step, so the sequence
        // position does not depend on the odds passed in.
        ASSERT_FALSE(r.bool_(0));
        ASSERT_EQ(r.get_currentSeed(), nextState(before));
        ASSERT_TRUE(r.bool_(100));
        ASSERT_EQ(r.sign(100), 1);
        ASSERT_EQ(r.sign(-1), -1);
    }
}

TEST(PxRandom, FloatNormalDrawsPairs) {
    PxRandom r(5);
    int64_t s = 5;
    // The first call takes two steps and yields a pair of values. The second call returns the
    // other one without a step, which is why s is not advanced again.
    double first = r.floatNormal();
    s = nextState(nextState(s));
    EXPECT_EQ(r.get_currentSeed(), s);
    double second = r.floatNormal();
    EXPECT_EQ(r.get_currentSeed(), s);
    double rho = r._floatNormalRho;
    // The two values are rho times two factors whose squares add up to 1, so their squares must
    // add up to rho squared.
    EXPECT_NEAR(first * first + second * second, rho * rho, 1e-9);
    // The pair is used up, so this third call draws a new one and refreshes the stored fields that
    // the next line reads.
    double shifted = r.floatNormal(10, 2);
    EXPECT_NEAR(shifted, 10 + 2 * r._floatNormalRho * r._floatNormalRand1, 1e-12);
}

TEST(PxRandom, WeightedPick) {
    PxRandom r(8);
    // An empty list and one of zero weights both give index 0 without a draw, as the unchanged
    // seed shows.
    EXPECT_EQ(r.weightedPick({}), 0);
    const std::vector<double> zeros{0, 0, 0};
    EXPECT_EQ(r.weightedPick(zeros), 0);
    EXPECT_EQ(r.get_currentSeed(), 8);
    const std::vector<double> last{0, 0, 5};
    for (int i = 0; i < 50; ++i) ASSERT_EQ(r.weightedPick(last), 2);
    const std::vector<double> split{1, 3};
    int ones = 0;
    // The pick is 0 or 1, so the sum counts how often index 1 came up. Weights 1 and 3 give it 3 /
    // 4 of the draws.
    for (int i = 0; i < 4000; ++i) ones += r.weightedPick(split);
    EXPECT_NEAR(ones / 4000.0, 0.75, 0.05);
}

TEST(PxRandom, GetObject) {
    PxRandom r(3);
    // With nothing to pick from, the result is a default value and no step is taken.
    EXPECT_EQ(r.getObject(std::vector<std::string>{}), "");
    EXPECT_EQ(r.get_currentSeed(), 3);
    const std::vector<std::string> items{"a", "b", "c", "d"};
    for (int i = 0; i < 100; ++i) {
        std::string picked = r.getObject(items, nullptr, 1, 2);
        ASSERT_TRUE(picked == "b" || picked == "c");
        // Reversed and out-of-range indices are clamped and swapped.
        std::string swapped = r.getObject(items, nullptr, 9, 2);
        // Index 9 is clamped to 3, the last item, and then swapped with 2, so the pick runs from 2
        // to 3.
        ASSERT_TRUE(swapped == "c" || swapped == "d");
    }
    // A shorter weight list limits the pick to its first entries.
    const std::vector<double> weights{1, 1};
    for (int i = 0; i < 50; ++i) {
        std::string picked = r.getObject(items, &weights);
        ASSERT_TRUE(picked == "a" || picked == "b");
        // The helper array is static and thus shared by all generators. Its size shows that only
        // two weights were considered for four items.
        ASSERT_EQ(PxRandom::_arrayFloatHelper.size(), 2u);
    }
}

TEST(PxRandom, Colors) {
    PxRandom r(11);
    auto argb = [](PxColor c) { return static_cast<uint32_t>(c.value()); };
    // With the greyscale flag one value fills all three colour channels, so they must match
    // whatever was drawn.
    uint32_t grey = argb(r.color(std::nullopt, std::nullopt, 255, true));
    EXPECT_EQ(grey >> 24, 255u);
    EXPECT_EQ((grey >> 16) & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF);
    int32_t before = r.get_currentSeed();
    const PxColor fixed(static_cast<int32_t>(0xFF102030u));
    EXPECT_EQ(argb(r.color(fixed, fixed)), 0xFF102030u);
    EXPECT_EQ(r.get_currentSeed(), before);  // equal bounds draw nothing
    for (int i = 0; i < 100; ++i) {
        // Only green differs between the two bounds, so red and blue are confined to 0. The alpha
        // of 300 is cut to 255.
        uint32_t c = argb(r.color(PxColor(0), PxColor(0x0000FF00), 300));
        ASSERT_EQ(c >> 24, 255u);  // alpha clamped
        ASSERT_EQ((c >> 16) & 0xFF, 0u);
        ASSERT_EQ(c & 0xFF, 0u);
    }
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

TEST(PxRandomByName, SeedAndDraws) {
    const rt::ClassInfo* cls = rt::findClass("engine.math.PxRandom");
    ASSERT_NE(cls, nullptr);
    const rt::Dynamic seed[] = {1};
    rt::Dynamic r(cls->create(seed));
    EXPECT_EQ(rt::callMethod(r, "int").asInt(), 48271);
    const rt::Dynamic range[] = {5, 5};
    EXPECT_EQ(rt::callMethod(r, "int", range).asInt(), 5);
    // Writing a field by name goes through the same setters as the typed code: 0 is stored as 1,
    // and a new initial seed also resets internalSeed.
    r.setField("currentSeed", 0);
    EXPECT_EQ(r.field("currentSeed").asInt(), 1);
    r.setField("initialSeed", 2147483647);
    EXPECT_EQ(r.field("initialSeed").asInt(), 2147483646);
    EXPECT_EQ(r.field("internalSeed").asFloat(), 2147483646);
    const rt::Dynamic excluded[] = {1, 2, rt::makeArray({1, 2})};
    // The excluded list covers the whole range 1 to 2, and the failure reaches by-name callers as
    // rt::Error.
    EXPECT_THROW(rt::callMethod(r, "int", excluded), rt::Error);
    const rt::Dynamic items[] = {rt::makeArray({"only"})};
    EXPECT_EQ(rt::callMethod(r, "getObject", items).asString(), "only");
    rt::Dynamic unseeded(cls->create());
    EXPECT_GE(unseeded.field("initialSeed").asInt(), 1);
}

}  // namespace
