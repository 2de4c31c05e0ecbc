/*
 * Draws from one engine that is built on the first call and kept, so the seed variable is read
 * only once.
 */
#include "platform/system/Random.h"

#include <cstdlib>
#include <random>
#include <string>

namespace platform {

namespace {

std::mt19937_64 makeEngine() {
    if (const char* seed = std::getenv("KELVOR_RANDOM_SEED"); seed && *seed) {
        char* end = nullptr;
        unsigned long long value = std::strtoull(seed, &end, 10);
        // Text with anything after the number, such as "12x", falls through to the system seed.
        if (end && *end == '\0') return std::mt19937_64(value);
    }
    return std::mt19937_64(std::random_device{}());
}

}  // namespace

double random() {
    static std::mt19937_64 engine = makeEngine();
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

}  // namespace platform
