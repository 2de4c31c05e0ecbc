/*
 * Checks the easing curves against a table of reference values, then their behaviour at the ends,
 * outside 0..1 and under changed tuning values. Each curve in the table is reached in two ways,
 * through PxEase::byName and through the class's reflected statics, and both must give the same
 * number. The elastic amplitude and period are static variables shared by all callers, so tests
 * that change them use a fixture that puts them back. Comparisons mostly allow a tiny error, since
 * several curves end at values like 0.9999999999999998 in floating point.
 */
#include "engine/tweens/PxEase.h"
#include "runtime/Class.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The five expected values belong to the entries of kPoints by position, so the two arrays must
// keep the same order and length.
struct EaseRow {
    const char* name;
    std::array<double, 5> expected;  // at t = 0, 0.25, 0.5, 0.75, 1
};

// Reference values worked out separately from the curve definitions.
const std::vector<EaseRow> kEaseTable = {
    {"backIn", {-0.0, -0.06413656250000001, -0.08769750000000004, 0.1825903124999999, 0.9999999999999998}},
    {"backInOut", {-0.0, -0.04384875000000002, 0.5000000000000001, 1.04384875, 1.0}},
    {"backOut", {2.220446049250313e-16, 0.8174096875000001, 1.0876975, 1.0641365625, 1.0}},
    {"bounceIn", {0.0, 0.02734375, 0.234375, 0.52734375, 1.0}},
    {"bounceInOut", {0.0, 0.1171875, 0.5, 0.8828125, 1.0}},
    {"bounceOut", {0.0, 0.47265625, 0.765625, 0.97265625, 1.0}},
    {"circIn", {0.0, 0.031754163448145745, 0.1339745962155614, 0.3385621722338523, 1.0}},
    {"circInOut", {-0.0, 0.0669872981077807, 0.5, 0.9330127018922193, 1.0}},
    {"circOut", {0.0, 0.6614378277661477, 0.8660254037844386, 0.9682458365518543, 1.0}},
    {"cubeIn", {0, 0.015625, 0.125, 0.421875, 1}},
    {"cubeInOut", {0, 0.0625, 0.5, 0.9375, 1}},
    {"cubeOut", {0, 0.578125, 0.875, 0.984375, 1}},
    {"elasticIn", {-0.0009765625, 0.0039062499999999952, 1.1481063742006436e-17, -0.12500000000000003, 1.0}},
    {"elasticInOut", {5.740531871003218e-18, -0.06250000000000001, 0.5, 1.0625, 1.0}},
    {"elasticOut", {0.0, 1.125, 1.0, 0.99609375, 1.0009765625}},
    {"expoIn", {0.0009765625, 0.005524271728019903, 0.03125, 0.1767766952966369, 1}},
    {"expoInOut", {0.00048828125, 0.015625, 0.5, 0.984375, 0.99951171875}},
    {"expoOut", {0, 0.8232233047033631, 0.96875, 0.99447572827198, 0.9990234375}},
    {"linear", {0, 0.25, 0.5, 0.75, 1}},
    {"quadIn", {0, 0.0625, 0.25, 0.5625, 1}},
    {"quadInOut", {0, 0.125, 0.5, 0.875, 1}},
    {"quadOut", {0, 0.4375, 0.75, 0.9375, 1}},
    {"quartIn", {0, 0.00390625, 0.0625, 0.31640625, 1}},
    {"quartInOut", {0, 0.03125, 0.5, 0.96875, 1.0}},
    {"quartOut", {0, 0.68359375, 0.9375, 0.99609375, 1}},
    {"quintIn", {0, 0.0009765625, 0.03125, 0.2373046875, 1}},
    {"quintInOut", {0.0, 0.015625, 0.5, 0.984375, 1.0}},
    {"quintOut", {0, 0.7626953125, 0.96875, 0.9990234375, 1}},
    {"sineIn", {0.0, 0.07612046748871326, 0.2928932188134524, 0.6173165676349102, 0.9999999999999999}},
    {"sineInOut", {0.0, 0.1464466094067262, 0.49999999999999994, 0.8535533905932737, 1.0}},
    {"sineOut", {0.0, 0.3826834323650898, 0.7071067811865475, 0.9238795325112867, 1.0}},
    {"smoothStepIn", {0.0, 0.0859375, 0.3125, 0.6328125, 1.0}},
    {"smoothStepInOut", {0, 0.15625, 0.5, 0.84375, 1}},
    {"smoothStepOut", {0.0, 0.3671875, 0.6875, 0.9140625, 1.0}},
    {"smootherStepIn", {0.0, 0.0321044921875, 0.20703125, 0.5504150390625, 1.0}},
    {"smootherStepInOut", {0, 0.103515625, 0.5, 0.896484375, 1}},
    {"smootherStepOut", {0.0, 0.4495849609375, 0.79296875, 0.9678955078125, 1.0}},
};

const double kPoints[5] = {0, 0.25, 0.5, 0.75, 1};

// A missing class, an unknown name or a static that is not a function gives NaN. EXPECT_NEAR fails
// for NaN, so a failed lookup shows up as a failed comparison and not as a crash.
double callByName(const std::string& name, double t) {
    const rt::ClassInfo* cls = rt::resolveClass("engine.tweens.PxEase");
    const rt::StaticInfo* s = cls ? cls->findStatic(name) : nullptr;
    if (!s || !s->function) return std::nan("");
    return s->function(t).toNumber();
}

// Restores the tuning statics whatever a test did to them.
class PxEaseStatics : public ::testing::Test {
protected:
    // The values last for the whole process. Without this reset, a test that runs later would
    // compare elastic curves made with another amplitude or period against the table.
    void TearDown() override {
        PxEase::ELASTIC_AMPLITUDE = 1;
        PxEase::ELASTIC_PERIOD = 0.4;
    }
};

TEST(PxEase, EveryEaseMatchesItsCurveAtFixedPoints) {
    // Guards the table itself: a row dropped by accident would otherwise just leave that curve
    // untested.
    ASSERT_EQ(kEaseTable.size(), 37u);
    for (const EaseRow& row : kEaseTable) {
        const rt::Function direct = PxEase::byName(row.name);
        // An empty function cannot be called, so the test stops at an unknown name before the loop
        // uses it.
        ASSERT_TRUE(direct) << row.name;
        for (int i = 0; i < 5; ++i) {
            const double t = kPoints[i];
            EXPECT_NEAR(direct(t).toNumber(), row.expected[i], 1e-12) << row.name << " at " << t;
            // Scripts find the same curve through the class's statics.
            EXPECT_NEAR(callByName(row.name, t), row.expected[i], 1e-12) << row.name << " by name at " << t;
        }
    }
}

TEST(PxEase, UnknownNameHasNoEase) {
    // Lookup is case-sensitive: "quadInOut" is in the table, its lowercase form is not a name.
    EXPECT_FALSE(PxEase::byName("quadinout"));
    EXPECT_FALSE(PxEase::byName(""));
}

TEST(PxEase, NamedEdgeValues) {
    struct Row {
        // A plain function pointer, so these rows call the curves directly without going through a
        // name.
        double (*fn)(double);
        double t;
        double expected;
        const char* what;
    };
    // The exponential curves do not quite meet 0 and 1. expoIn(0) is 2^-10 = 0.0009765625,
    // expoOut(1) is 1 - 2^-10 = 0.9990234375, and expoInOut is off by half as much, 2^-11, at each
    // end.
    const Row rows[] = {
        {&PxEase::expoIn, 0, 0.0009765625, "expoIn(0)"},
        {&PxEase::expoOut, 1, 0.9990234375, "expoOut(1)"},
        {&PxEase::expoInOut, 0, 0.00048828125, "expoInOut(0)"},
        {&PxEase::expoInOut, 1, 0.99951171875, "expoInOut(1)"},
        {&PxEase::elasticIn, 0, -0.0009765625, "elasticIn(0)"},
        {&PxEase::elasticOut, 1, 1.0009765625, "elasticOut(1)"},
        {&PxEase::backIn, 0.5, -0.0876975, "backIn(0.5)"},
        {&PxEase::bounceOut, 0.5, 0.765625, "bounceOut(0.5)"},
        {&PxEase::smoothStepOut, 0.5, 0.6875, "smoothStepOut(0.5)"},
        {&PxEase::smoothStepIn, 0.5, 0.3125, "smoothStepIn(0.5)"},
        // Inputs beyond 0..1 run through the same formulas.
        {&PxEase::quadIn, 2, 4, "quadIn(2)"},
        {&PxEase::linear, -0.5, -0.5, "linear(-0.5)"},
    };
    for (const Row& r : rows) EXPECT_NEAR(r.fn(r.t), r.expected, 1e-12) << r.what;
    // These ends are compared exactly. The values fit the in curve being the first half of
    // smoothStepInOut doubled: smoothStepIn(0.5) = 2 * smoothStepInOut(0.25) = 2 * 0.15625 =
    // 0.3125.
    EXPECT_EQ(PxEase::smoothStepIn(1), 1.0);
    EXPECT_EQ(PxEase::smoothStepOut(0), 0.0);
}

TEST(PxEase, BackOvershootsBothWays) {
    // The starting values lie inside the overshoot, so a curve that stays within 0..1 would end
    // with about 0 and 1 and fail. backIn dips lowest near t = 0.42, between the table's points,
    // hence the scan in steps of 0.01.
    double lowest = 1, highest = 0;
    for (int i = 0; i <= 100; ++i) {
        lowest = std::min(lowest, PxEase::backIn(i / 100.0));
        highest = std::max(highest, PxEase::backOut(i / 100.0));
    }
    EXPECT_NEAR(lowest, -0.1, 0.01);
    EXPECT_NEAR(highest, 1.1, 0.01);
}

TEST(PxEase, CircularEasesOutsideTheirDomainAreNotNumbers) {
    // The in curve fits 1 - sqrt(1 - t²), and at 1.5 the root is taken of 1 - 2.25 = -1.25. The
    // out curve uses t - 1 instead, so it holds from 0 to 2: at 1.5 the root is of 1 - 0.25 =
    // 0.75, while -0.5 and 2.5 both give -1.25.
    EXPECT_TRUE(std::isnan(PxEase::circIn(1.5)));
    EXPECT_TRUE(std::isnan(PxEase::circOut(-0.5)));
    EXPECT_TRUE(std::isnan(PxEase::circOut(2.5)));
    EXPECT_FALSE(std::isnan(PxEase::circOut(1.5)));
}

TEST(PxEase, BounceArcsMeet) {
    // Compares a point just before each boundary with the boundary itself. The tolerance is wider
    // than the step of 1e-9 because the curve still moves a little between the two points.
    for (double edge : {PxEase::B1, PxEase::B2, PxEase::B4})
        EXPECT_NEAR(PxEase::bounceOut(edge - 1e-9), PxEase::bounceOut(edge), 1e-6) << edge;
}

TEST_F(PxEaseStatics, AmplitudeChangesInAndOutButNotInOut) {
    const double t = 0.3;
    const double inBefore = PxEase::elasticIn(t);
    const double outBefore = PxEase::elasticOut(t);
    const double inOutBefore = PxEase::elasticInOut(t);
    // Through the class's static lookup, as a script would.
    rt::resolveClass("engine.tweens.PxEase")->setStatic("ELASTIC_AMPLITUDE", 2.0);
    EXPECT_NE(PxEase::elasticIn(t), inBefore);
    EXPECT_NE(PxEase::elasticOut(t), outBefore);
    // Compared exactly, since elasticInOut does not use the amplitude at all. The other two must
    // change, which also shows that setting the static by name reaches the variable the C++
    // functions read.
    EXPECT_EQ(PxEase::elasticInOut(t), inOutBefore);
}

TEST_F(PxEaseStatics, DoublingThePeriodDoublesTheWavelength) {
    // With amplitude 1, elasticOut crosses 1 where sin((t - s)·2π/P) = 0, s = P/4: t = P/4 + P/2.
    const double crossingOld = 0.1 + 0.2;
    // With period 0.8 the shift is 0.2 and half a wave is 0.4, so the crossing moves from 0.3 to
    // 0.6.
    const double crossingNew = 0.2 + 0.4;
    EXPECT_NEAR(PxEase::elasticOut(crossingOld), 1.0, 1e-12);
    // With the old period, t = 0.6 is at a crest: sin(2.5π) = 1 leaves 2^-6, about 0.016, above 1.
    // This shows the later match at 0.6 comes from the new period.
    EXPECT_GT(std::abs(PxEase::elasticOut(crossingNew) - 1.0), 1e-3);
    rt::resolveClass("engine.tweens.PxEase")->setStatic("ELASTIC_PERIOD", 0.8);
    EXPECT_NEAR(PxEase::elasticOut(crossingNew), 1.0, 1e-12);
    EXPECT_GT(std::abs(PxEase::elasticOut(crossingOld) - 1.0), 1e-3);
    // elasticInOut follows the period as well.
    EXPECT_NEAR(PxEase::elasticInOut(0.5 + 0.2 + 0.4), 1.0, 1e-12);
}

}  // namespace
