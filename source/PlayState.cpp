/*
 * Gives several play state statics their starting values and enters them, with songSpeed, in the
 * class's reflection table under their own names. It also reads text fields from the loaded chart.
 */
#include "source/PlayState.h"

RT_REGISTER_CLASS(PlayState)

rt::Dynamic PlayState::SONG;
bool PlayState::isStoryMode = false;
int32_t PlayState::storyWeek = 0;
int32_t PlayState::storyDifficulty = 1;
bool PlayState::isPixelStage = false;
double PlayState::daPixelZoom = 6;
int32_t PlayState::STRUM_X = 42;
int32_t PlayState::STRUM_X_MIDDLESCROLL = -278;
PlayState* PlayState::instance = nullptr;

std::optional<std::string> PlayState::chartText(std::string_view key) {
    // SONG may be null or not a chart at all, so its kind is tested before a field is read. A
    // field holding a number gives none too; it is not turned into text.
    if (!SONG.isRecord() && !SONG.isObject()) return std::nullopt;
    const rt::Dynamic v = SONG.field(key);
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

void PlayState::describe(rt::ClassBuilder<PlayState>& c) {
    c.name("PlayState").parent<rt::Object>();
    c.staticField("SONG", &SONG);
    c.staticField("isStoryMode", &isStoryMode);
    c.staticField("storyWeek", &storyWeek);
    c.staticField("storyDifficulty", &storyDifficulty);
    c.staticField("isPixelStage", &isPixelStage);
    c.staticField("daPixelZoom", &daPixelZoom);
    c.staticField("STRUM_X", &STRUM_X);
    c.staticField("STRUM_X_MIDDLESCROLL", &STRUM_X_MIDDLESCROLL);
    c.field("songSpeed", &PlayState::songSpeed);
}
