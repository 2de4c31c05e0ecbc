// The play state's data by name: the field list, initial values, typed writes and the statics.
#include "tests/source/GameTestSupport.h"

#include "runtime/Reflect.h"
#include "tests/support/ContentTree.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Exercises PlayState through its reflected names instead of its C++ members. Reads and writes go
// through an rt::Dynamic that wraps the object, statics go through the ClassInfo looked up by
// name, and the outcome is then compared with the real members. Conversions and refusals are both
// covered, and after a refused write the old value has to be still in place. The tests work on a
// PlayState that was only constructed, so no song or scene is needed.
TEST(PlaySetupModelTest, FieldsListInDeclarationOrderWithTheirInitialValues) {
    gametest::ScratchDir dir;
    auto play = std::make_shared<PlayState>();
    const rt::Dynamic self(std::static_pointer_cast<rt::Object>(play));
    const std::vector<std::string> names = PlayState::staticClassInfo()->instanceFields();
    // A lower bound, because the bases' names come after the class's own. The class's own fields
    // take indexes 0 to 163, and the assert stops the test before those indexes are read from a
    // shorter list.
    ASSERT_GE(names.size(), 164u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"modchartTweens", "modchartSprites", "modchartTimers", "modchartSounds",
                                        "modchartTexts"}));
    EXPECT_EQ(names[16], "songSpeed");
    EXPECT_EQ(names[163], "curLightEvent");
    for (std::size_t i = 0; i < 164; ++i)
        EXPECT_NE(PlayState::staticClassInfo()->findMember(names[i])->kind, rt::MemberInfo::Kind::Method) << names[i];
    const auto curStep = std::find(names.begin(), names.end(), "curStep");
    EXPECT_GT(curStep - names.begin(), 163) << "the bases' names follow";

    struct Initial {
        const char* field;
        rt::Dynamic value;
    };
    // A default rt::Dynamic means no value: ratingFC and boyfriend are empty in a state that has
    // only been constructed.
    const Initial initial[] = {
        {"gfSpeed", 1},          {"health", 1.0},          {"defaultCamZoom", 1.05}, {"lastStepHit", -1},
        {"lastBeatHit", -1},     {"lightningOffset", 8},   {"trainCars", 8},         {"canPause", true},
        {"updateTime", true},    {"fastCarCanDrive", true}, {"ratingName", "?"},      {"ratingFC", rt::Dynamic()},
        {"BF_X", 770.0},         {"GF_Y", 130.0},          {"curSong", ""},          {"boyfriend", rt::Dynamic()},
    };
    for (const Initial& i : initial) EXPECT_EQ(self.field(i.field), i.value) << i.field;
    EXPECT_EQ(self.field("singAnimations").toString(), "[singLEFT,singDOWN,singUP,singRIGHT]");
    EXPECT_EQ(self.field("dialogue").toString(), "[blah blah blah,coolswag]");
    EXPECT_TRUE(self.field("wiggleShit").isObject());
    EXPECT_TRUE(self.field("modchartSprites").isObject());
    EXPECT_TRUE(self.field("callOnLuas").isFunction()) << "methods read as bound callables";
    EXPECT_TRUE(self.field("noSuchMember").isNull());
}

TEST(PlaySetupModelTest, WritesByNameConvertOrRefuse) {
    gametest::ScratchDir dir;
    testsupport::ContentTreeScope content;
    auto play = std::make_shared<PlayState>();
    const rt::Dynamic self(std::static_pointer_cast<rt::Object>(play));
    auto character = std::make_shared<Character>(0, 0, "dad");
    auto player = std::make_shared<Boyfriend>(0, 0, "bf");

    // The cast to rt::Object hides the concrete type, so the setter has to check what the object
    // really is before storing it. The refusals below rest on that check.
    self.setField("boyfriend", rt::Dynamic(std::static_pointer_cast<rt::Object>(player)));
    EXPECT_EQ(play->boyfriend, player);
    // A plain character is no player character, and the player is read everywhere without a check.
    EXPECT_THROW(self.setField("boyfriend", rt::Dynamic(std::static_pointer_cast<rt::Object>(character))), rt::Error);
    EXPECT_THROW(self.setField("boyfriend", rt::Dynamic()), rt::Error);
    EXPECT_EQ(play->boyfriend, player);
    self.setField("dad", rt::Dynamic(std::static_pointer_cast<rt::Object>(player)));
    EXPECT_EQ(play->dad, player) << "a player character is a character";

    // gfSpeed is a whole number, so 2.9 is cut to 2, not rounded to 3. The next write uses text
    // and a different number, so a write that did nothing would show.
    self.setField("gfSpeed", rt::Dynamic(2.9));
    EXPECT_EQ(play->gfSpeed, 2);
    self.setField("gfSpeed", rt::Dynamic("3"));
    EXPECT_EQ(play->gfSpeed, 3);
    self.setField("health", rt::Dynamic(1));
    EXPECT_DOUBLE_EQ(play->health, 1.0);
    self.setField("inCutscene", rt::Dynamic(1));
    EXPECT_TRUE(play->inCutscene);
    // This field is dynamic itself and keeps the text as given, without conversion.
    self.setField("dialogueJson", rt::Dynamic("anything"));
    EXPECT_EQ(play->dialogueJson, rt::Dynamic("anything"));
    // Writing an unknown name throws, while reading one merely gives null.
    EXPECT_THROW(self.setField("noSuchField", rt::Dynamic(1)), rt::Error);
}

TEST(PlaySetupModelTest, StaticsByTheClassName) {
    gametest::ScratchDir dir;
    testsupport::ContentTreeScope content;
    // Statics outlive the PlayState objects, so values left by an earlier test must be cleared
    // first.
    gametest::resetGameStatics();
    const rt::ClassInfo* c = rt::resolveClass("PlayState");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getStatic("STRUM_X"), rt::Dynamic(42));
    EXPECT_EQ(c->getStatic("daPixelZoom"), rt::Dynamic(6.0));
    const rt::Dynamic rows = c->getStatic("ratingStuff");
    ASSERT_TRUE(rows.isArray());
    ASSERT_EQ(rows.asArray()->size(), 10u);
    EXPECT_EQ((*rows.asArray())[4].toString(), "[Meh,0.69]");
    EXPECT_EQ((*rows.asArray())[8].toString(), "[Sick!,1]");
    EXPECT_TRUE((*(*rows.asArray())[9].asArray())[1].isInt()) << "the last two bounds are whole numbers";

    auto play = std::make_shared<PlayState>();
    // instance does not own the state. The local play keeps it alive while the checks below use
    // it.
    c->setStatic("instance", rt::Dynamic(std::static_pointer_cast<rt::Object>(play)));
    EXPECT_EQ(PlayState::instance, play.get());
    EXPECT_EQ(c->getStatic("instance").asObject<PlayState>(), play);
    EXPECT_THROW(c->setStatic("instance", rt::Dynamic(std::static_pointer_cast<rt::Object>(std::make_shared<Character>(0, 0, "dad")))),
                 rt::Error)
        << "anything but a play state is refused";
    EXPECT_EQ(PlayState::instance, play.get());
    const auto follow = PlayState::prevCamFollow;
    EXPECT_THROW(c->setStatic("prevCamFollow", rt::Dynamic(5)), rt::Error);
    EXPECT_EQ(PlayState::prevCamFollow, follow);
    EXPECT_TRUE(c->getStatic("cancelMusicFadeTween").isFunction());

    {
        // gone is the only owner, so closing the block destroys the state that instance points to.
        // The older play is still alive, which shows that null comes from freeing the current
        // instance.
        auto gone = std::make_shared<PlayState>();
        PlayState::instance = gone.get();
    }
    EXPECT_EQ(PlayState::instance, nullptr) << "a freed play state leaves no dangling instance";
}

}  // namespace
