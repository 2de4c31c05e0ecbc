#include "source/PlayState.h"

RT_REGISTER_CLASS(PlayState)

rt::Dynamic PlayState::SONG;
bool PlayState::isStoryMode = false;
int32_t PlayState::storyWeek = 0;
int32_t PlayState::storyDifficulty = 1;

void PlayState::describe(rt::ClassBuilder<PlayState>& c) {
    c.name("PlayState").parent<rt::Object>();
    c.staticField("SONG", &SONG);
    c.staticField("isStoryMode", &isStoryMode);
    c.staticField("storyWeek", &storyWeek);
    c.staticField("storyDifficulty", &storyDifficulty);
}
