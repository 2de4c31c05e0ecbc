#pragma once
// Best scores and ratings per song and difficulty, and best scores per week and difficulty, kept in
// the game's save slot; every change is written at once.

#include "runtime/Containers.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>

class Highscore : public rt::Object {
    RT_CLASS(Highscore)

public:
    Highscore() = delete;

    static std::shared_ptr<rt::StringMap> weekScores;
    static std::shared_ptr<rt::StringMap> songScores;
    static std::shared_ptr<rt::StringMap> songRating;

    static void resetSong(const std::string& song, int32_t difficulty = 0);
    static void resetWeek(const std::string& week, int32_t difficulty = 0);
    // Rounded down to `decimals` places, in floating point so no value overflows.
    static double floorDecimal(double value, int32_t decimals);
    // Kept only when it beats the stored score; a negative rating leaves the stored one.
    static void saveScore(const std::string& song, int32_t score = 0, int32_t difficulty = 0, double rating = -1);
    static void saveWeekScore(const std::string& week, int32_t score = 0, int32_t difficulty = 0);
    static void setScore(const std::string& key, int32_t score);
    static void setWeekScore(const std::string& key, int32_t score);
    static void setRating(const std::string& key, double rating);
    static std::string formatSong(const std::string& song, int32_t difficulty);
    // A missing entry is stored as 0 first.
    static int32_t getScore(const std::string& song, int32_t difficulty);
    static double getRating(const std::string& song, int32_t difficulty);
    static int32_t getWeekScore(const std::string& week, int32_t difficulty);
    static void load();
};
