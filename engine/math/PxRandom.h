#pragma once
// A seedable pseudo-random generator (multiplicative congruential, multiplier 48271, modulus
// 2^31 - 1): the same seed always gives the same sequence. The state is a whole number held in a
// double, so each step is exact without 64-bit integers.

#include "engine/util/PxColor.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class PxRandom : public rt::Object {
    RT_CLASS(PxRandom)

public:
    static constexpr double MULTIPLIER = 48271.0;
    static constexpr int32_t MODULUS = 2147483647;
    // The weight slice built by the last getObject call.
    static std::vector<double> _arrayFloatHelper;

    explicit PxRandom(std::optional<int32_t> initialSeed = std::nullopt);

    int32_t resetInitialSeed();
    int32_t set_initialSeed(int32_t seed);
    int32_t get_currentSeed() const;
    int32_t set_currentSeed(int32_t seed);
    static int32_t rangeBound(int32_t value);
    double generate();

    // int, float and bool in the scripting names. An exclusion list that leaves no value of the
    // range that can come up raises an error instead of drawing forever.
    int32_t int_(int32_t min = 0, int32_t max = MODULUS);
    int32_t int_(int32_t min, int32_t max, std::span<const int32_t> excludes);
    double float_(double min = 0, double max = 1);
    double float_(double min, double max, std::span<const double> excludes);
    bool bool_(double chance = 50);
    int32_t sign(double chance = 50);
    double floatNormal(double mean = 0, double stdDev = 1);
    int32_t weightedPick(std::span<const double> weights);

    // One element picked by weight between start and end (inclusive); T{} for an empty list.
    template <class T>
    T getObject(const std::vector<T>& objects, const std::vector<double>* weights = nullptr,
                int32_t start = 0, std::optional<int32_t> end = std::nullopt);

    // Each channel drawn between those of min and max (red, green, blue, then alpha).
    PxColor color(std::optional<PxColor> min = std::nullopt, std::optional<PxColor> max = std::nullopt,
                  std::optional<int32_t> alpha = std::nullopt, bool greyScale = false);

    int32_t initialSeed = 1;
    bool _hasFloatNormalSpare = false;
    double _floatNormalRand1 = 0;
    double _floatNormalRand2 = 0;
    double _twoPI = 3.141592653589793 * 2;
    double _floatNormalRho = 0;
    double internalSeed = 1;

private:
    int32_t drawInt(int32_t min, int32_t max, const std::span<const int32_t>* excludes);
    double drawFloat(double min, double max, const std::span<const double>* excludes);
    // Unit value of one step, strictly between 0 and 1.
    double unit() { return generate() / MODULUS; }
    // Index within the slice that getObject hands to weightedPick.
    int32_t pickIndex(size_t count, const std::vector<double>* weights, int32_t start,
                      std::optional<int32_t> end);
};

template <class T>
T PxRandom::getObject(const std::vector<T>& objects, const std::vector<double>* weights,
                      int32_t start, std::optional<int32_t> end) {
    if (objects.empty()) return T{};
    int32_t index = pickIndex(objects.size(), weights, start, end);
    return objects[static_cast<size_t>(index)];
}
