// Notes built from the default skin: where they start, how a held note's trail is stretched by
// the tempo and the scroll speed, their note types and lane tints, the skins they load, and the
// per-frame test of the hit window.
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/math/PxPoint.h"
#include "runtime/Reflect.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Note.h"

#include "tests/source/play/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <pthread.h>
#include <string>

namespace {

using NoteTest = gametest::NoteSkinTest;

// Gives an empty string when there is no graphic or it has no key, so a skin that did not load
// fails the find in a test instead of dereferencing null.
std::string graphicKey(const PxSprite& s) { return s.graphic ? s.graphic->key.value_or("") : ""; }

TEST_F(NoteTest, HeadNotesStartAboveTheirLane) {
    struct Case {
        int lane;
        bool middleScroll;
        int noteOffset;
        bool inEditor;
        double strumTime, x;
        const char* anim;
    };
    // The expected x is 42 + 50 plus 112 for each lane, so lane 2 gives 42 + 50 + 224 = 316.
    // Middle scroll replaces the 42 by -278. Lanes wrap at four, which puts lane 5 where lane 1
    // is, at 92 + 112. The note offset is added to the strum time, 1000 + 20 = 1020, except in the
    // editor, where the last case stays at 1000.
    const Case cases[] = {
        {2, false, 20, false, 1020, 42 + 50 + 224, "greenScroll"},
        {0, false, 0, false, 1000, 92, "purpleScroll"},
        {3, true, -15, false, 985, -278 + 50 + 336, "redScroll"},
        {5, false, 0, false, 1000, 92 + 112, "blueScroll"},  // lane 5 is the other side's blue
        {2, false, 20, true, 1000, 316, "greenScroll"},
    };
    for (const Case& c : cases) {
        // The preferences have to be in place before the note is made, since its position and
        // strum time are checked straight after construction.
        ClientPrefs::middleScroll = c.middleScroll;
        ClientPrefs::noteOffset = c.noteOffset;
        auto note = std::make_shared<Note>(1000, c.lane, nullptr, false, c.inEditor);
        SCOPED_TRACE("lane " + std::to_string(c.lane));
        EXPECT_DOUBLE_EQ(note->strumTime, c.strumTime);
        EXPECT_DOUBLE_EQ(note->x, c.x);
        EXPECT_DOUBLE_EQ(note->y, -2000);
        EXPECT_EQ(gametest::currentAnim(*note), c.anim);
        EXPECT_EQ(note->earlyHitMult, 1);
        EXPECT_EQ(note->hitHealth, 0.023);
        EXPECT_EQ(note->missHealth, 0.0475);
        ASSERT_NE(note->colorSwap, nullptr);
        EXPECT_EQ(note->shader, note->colorSwap->shader);
        // A note made without a predecessor answers with itself, so callers get a note rather than
        // null.
        EXPECT_EQ(note->get_prevNote(), note);
        if (c.inEditor) {
            EXPECT_DOUBLE_EQ(note->width, 40);
            EXPECT_DOUBLE_EQ(note->height, 40);
        } else {
            // The default skin is drawn at 0.7 of its size.
            EXPECT_DOUBLE_EQ(note->scale->x, 0.7);
            // The width is the scaled one, which shows that the hitbox was brought up to date
            // after the scale was set.
            EXPECT_NEAR(note->width, note->frameWidth * 0.7, 1e-9);
        }
    }
    // A negative lane marks an event in the editor: no graphic, no tint, no lane step.
    auto marker = std::make_shared<Note>(500, -1, nullptr, false, true);
    EXPECT_EQ(marker->colorSwap, nullptr);
    EXPECT_EQ(marker->graphic, nullptr);
    EXPECT_DOUBLE_EQ(marker->x, 92);
}

// Head, piece A, piece B: A becomes a hold body one step long at the scroll speed, B keeps the
// end; the head is untouched. A step is 100 ms at 150 BPM.
TEST_F(NoteTest, SustainPiecesStretchOverOneStepAtTheScrollSpeed) {
    struct Case {
        double bpm;
        bool keSustains;
        double speed;  // 0: no play state running
        double bodyScale, endScale;
    };
    // The body scale is the step length over 100 ms, times 1.05, times the scroll speed if a play
    // state runs. At 75 BPM a step is 60000 / 75 / 4 = 200 ms, so the last case gives 2 * 1.05 *
    // 1.5 = 3.15. The end piece ignores tempo and speed. With keSustains both pieces are also
    // multiplied by 0.75.
    const Case cases[] = {
        {150, false, 0, 1.05, 1},
        {150, false, 2.5, 1.05 * 2.5, 1},
        {150, true, 0, 0.75 * 1.05, 0.75},
        {75, false, 1.5, 2 * 1.05 * 1.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bpm " + std::to_string(c.bpm) + " speed " + std::to_string(c.speed));
        Conductor::changeBPM(c.bpm);
        ClientPrefs::keSustains = c.keSustains;
        PlayState play;
        play.songSpeed = c.speed;
        // The scroll speed is taken from the running play state while the notes are being made.
        // This one lives in the loop body, so the pointer is cleared right after the last note and
        // does not outlive it.
        PlayState::instance = c.speed > 0 ? &play : nullptr;
        auto head = std::make_shared<Note>(1000, 1);
        auto a = std::make_shared<Note>(1000 + Conductor::stepCrochet, 1, head, true);
        // Making B with A as its predecessor is what turns A from the trail's end into a stretched
        // body, so A's animation and scale can only be checked after this line.
        auto b = std::make_shared<Note>(1000 + 2 * Conductor::stepCrochet, 1, a, true);
        PlayState::instance = nullptr;

        EXPECT_EQ(gametest::currentAnim(*head), "blueScroll");
        EXPECT_DOUBLE_EQ(head->scale->y, 0.7);
        EXPECT_EQ(gametest::currentAnim(*a), "bluehold");
        EXPECT_NEAR(a->scale->y, c.bodyScale, 1e-9);
        // The height has to follow the new scale, otherwise the hitbox would keep the unstretched
        // size.
        EXPECT_NEAR(a->height, a->frameHeight * c.bodyScale, 1e-6);
        EXPECT_EQ(gametest::currentAnim(*b), "blueholdend");
        EXPECT_NEAR(b->scale->y, c.endScale, 1e-9);
        for (const auto& piece : {a, b}) {
            EXPECT_DOUBLE_EQ(piece->alpha, 0.6);
            EXPECT_DOUBLE_EQ(piece->multAlpha, 0.6);
            EXPECT_FALSE(piece->copyAngle);
            EXPECT_EQ(piece->earlyHitMult, 0.5);
            // The trail is centred under its head.
            EXPECT_NEAR(piece->x + piece->width / 2, head->x + head->width / 2, 1e-9);
        }
        EXPECT_EQ(b->get_prevNote(), a);
    }
    ClientPrefs::downScroll = true;
    auto head = std::make_shared<Note>(0, 0);
    // Only the trail is turned over for down-scroll; the arrow of the head must keep its
    // direction.
    EXPECT_TRUE(std::make_shared<Note>(100, 0, head, true)->flipY);
    EXPECT_FALSE(head->flipY);
}

// A song's notes link each to the one before: once played and destroyed, a note is freed even
// while later notes live, not kept reachable through the chain from the last one.
TEST_F(NoteTest, ADestroyedNoteLetsItsPredecessorGo) {
    // Weak pointers watch the notes without keeping them alive, so expired() tells exactly when
    // the last owner let go.
    std::vector<std::weak_ptr<Note>> played;
    NotePtr last;
    for (int i = 0; i < 6; ++i) {
        last = std::make_shared<Note>(i * 100.0, i % 4, last, i % 2 == 1);
        played.push_back(last);
    }
    const NotePtr live = last;
    last.reset();
    // Only the last note is held here; note 0 is reached through five links, from 5 to 4 and so on
    // down.
    EXPECT_FALSE(played[0].expired()) << "kept by the chain while its successors are unplayed";
    // The order matters. Destroying note i drops its link to note i - 1, which is then freed,
    // while note i itself is still held by note i + 1, so its lock() succeeds. Going from the back
    // would free the earlier notes before their turn, and lock() would give null.
    for (int i = 0; i < 5; ++i) played[static_cast<std::size_t>(i)].lock()->destroy();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(played[static_cast<std::size_t>(i)].expired()) << i;
    // Note 4 has been destroyed too, but note 5 has not, and its link is the one owner left.
    EXPECT_FALSE(played[4].expired()) << "the live note's own predecessor stays while it lives";
    EXPECT_EQ(live->get_prevNote(), played[4].lock());
    live->destroy();
    EXPECT_TRUE(played[4].expired());
    EXPECT_EQ(live->get_prevNote(), live) << "a destroyed note is its own predecessor";
}

// A chart's notes hang each on the one before. Whoever lets go of a long chain last frees it note
// by note, not one stack frame deeper per note: here on a thread whose stack is far too small for
// that. A note still held elsewhere keeps its place in the chain and what comes before it.
TEST_F(NoteTest, ALongChainIsFreedOnASmallStack) {
    // The held note splits the chain: 14999 notes after it go on the small stack, and 5000 before
    // it must survive that. With 256 KB for the thread, one nested call per note would have to fit
    // in about 17 bytes.
    constexpr int kNotes = 20000, kHeld = 5000;
    std::weak_ptr<Note> first, beforeHeld;
    NotePtr last, held;
    for (int i = 0; i < kNotes; ++i) {
        last = std::make_shared<Note>(i, -1, last);
        if (i == 0) first = last;
        if (i == kHeld - 1) beforeHeld = last;
        if (i == kHeld) held = last;
    }
    // Moving the last note in here leaves the job as the only owner of the chain's end, so the
    // reset inside run() does the freeing on the new thread and not on this one.
    struct Job {
        NotePtr chain;
        static void* run(void* self) {
            static_cast<Job*>(self)->chain.reset();
            return nullptr;
        }
    } job{std::move(last)};
    // The thread is made with pthreads because std::thread has no way to choose the stack size.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &Job::run, &job), 0);
    // The job lives on this function's stack and the counts below are only settled once the thread
    // is done, so the join has to come first.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);

    // Note 5001 was the other owner of the held note, so a count of one proves that the freeing
    // ran all the way down to it.
    EXPECT_EQ(held.use_count(), 1) << "the notes after the held one are gone";
    ASSERT_FALSE(beforeHeld.expired());
    EXPECT_EQ(held->get_prevNote(), beforeHeld.lock()) << "the held note keeps its predecessor";
    EXPECT_FALSE(first.expired());
    // Dropping the held note releases the 5000 before it, this time on the test's own stack.
    held.reset();
    EXPECT_TRUE(first.expired());
}

TEST_F(NoteTest, HitWindowAndLateness) {
    // The positions sit just on either side of each edge for a note at 1000 ms: 1000 - 166.67 =
    // 833.33 opens the window, 1000 + 166.67 = 1166.67 closes it, and a sustain piece opens at
    // 1000 - 83.33 = 916.67. An opponent's note has no window; it counts as hit from 1000 on, the
    // exact time included.
    struct Case {
        bool mustPress, sustain;
        double position;
        bool canBeHit, tooLate, wasGoodHit;
    };
    // Safe zone 166.67 ms; a sustain piece opens only half as early.
    const Case cases[] = {
        {true, false, 833.3, false, false, false},  {true, false, 833.4, true, false, false},
        {true, false, 1166.6, true, false, false},  {true, false, 1166.7, false, true, false},
        {true, true, 916.6, false, false, false},   {true, true, 916.7, true, false, false},
        {false, false, 999.9, false, false, false}, {false, false, 1000, false, false, true},
        {false, false, 5000, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + (c.mustPress ? " player" : " opponent"));
        auto head = std::make_shared<Note>(1000 - Conductor::stepCrochet, 0);
        auto note = c.sustain ? std::make_shared<Note>(1000, 0, head, true) : std::make_shared<Note>(1000, 0);
        note->mustPress = c.mustPress;
        Conductor::songPosition = c.position;
        // The elapsed time is zero, so the flags can only come from the song position set above.
        note->update(0);
        EXPECT_EQ(note->canBeHit, c.canBeHit);
        EXPECT_EQ(note->tooLate, c.tooLate);
        EXPECT_EQ(note->wasGoodHit, c.wasGoodHit);
    }
}

TEST_F(NoteTest, LateNotesFadeOutsideTheEditor) {
    struct Case {
        double alpha;
        bool inEditor, wasGoodHit;
        double after;
        bool tooLate;
    };
    // The song is 1000 ms past the notes, well beyond the window. Fading is a cap and not a
    // factor: 1 drops to 0.3, but 0.2 is already below and stays. In the editor the note still
    // turns late and keeps its alpha.
    const Case cases[] = {
        {1, false, false, 0.3, true}, {0.2, false, false, 0.2, true}, {1, true, false, 1, true},
        {1, false, true, 1, false},  // a hit note never turns late
    };
    Conductor::songPosition = 2000;
    for (const Case& c : cases) {
        auto note = std::make_shared<Note>(1000, 2, nullptr, false, c.inEditor);
        note->mustPress = true;
        note->wasGoodHit = c.wasGoodHit;
        note->set_alpha(c.alpha);
        note->update(0);
        // A second update shows that the result settles and the alpha is not lowered again on each
        // frame.
        note->update(0);
        EXPECT_DOUBLE_EQ(note->alpha, c.after);
        EXPECT_EQ(note->tooLate, c.tooLate);
    }
}

TEST_F(NoteTest, NoteTypesAndLaneTints) {
    // The preferences hold degrees and percentages while the tint takes fractions: 90 / 360 =
    // 0.25, 50 / 100 = 0.5 and -20 / 100 = -0.2. Only lane 1 differs from zero, so a tint read
    // from the wrong lane would show.
    ClientPrefs::arrowHSV = rt::makeArray({rt::makeArray({0, 0, 0}), rt::makeArray({90, 50, -20}),
                                           rt::makeArray({0, 0, 0}), rt::makeArray({0, 0, 0})});
    setChart("", "customSplash");
    writeSkin("HURTNOTE_assets", {"blue0000", "blue hold piece0000", "blue hold end0000"});

    auto plain = std::make_shared<Note>(0, 1);
    // This type sets none of the special flags, so what is checked here is the part of the setter
    // shared by all types: the lane tint, its copy for the splash and the chart's splash skin.
    plain->set_noteType(std::string("Alt Animation"));
    EXPECT_DOUBLE_EQ(plain->colorSwap->hue, 0.25);
    EXPECT_DOUBLE_EQ(plain->colorSwap->saturation, 0.5);
    EXPECT_DOUBLE_EQ(plain->colorSwap->brightness, -0.2);
    EXPECT_DOUBLE_EQ(plain->noteSplashHue, 0.25);
    EXPECT_DOUBLE_EQ(plain->noteSplashSat, 0.5);
    EXPECT_DOUBLE_EQ(plain->noteSplashBrt, -0.2);
    EXPECT_EQ(plain->noteSplashTexture, "customSplash");
    EXPECT_FALSE(plain->gfNote || plain->noAnimation || plain->hitCausesMiss);

    struct Hurt {
        bool mustPress, sustain;
        double missHealth;
    };
    for (const Hurt& h : {Hurt{true, false, 0.3}, Hurt{false, false, 0.3}, Hurt{true, true, 0.1}}) {
        auto head = std::make_shared<Note>(0, 1);
        auto note = h.sustain ? std::make_shared<Note>(100, 1, head, true) : head;
        // The side has to be known before the type is set, because the setter decides ignoreNote
        // from it: true for the player's notes and false for the opponent's.
        note->mustPress = h.mustPress;
        EXPECT_EQ(note->set_noteType(std::string("Hurt Note")), "Hurt Note");
        EXPECT_EQ(note->ignoreNote, h.mustPress);
        EXPECT_TRUE(note->hitCausesMiss);
        // Touching a hurt head costs 0.3 health, a trail piece only 0.1, since a trail is made of
        // several.
        EXPECT_DOUBLE_EQ(note->missHealth, h.missHealth);
        EXPECT_EQ(note->noteSplashTexture, "HURTnoteSplashes");
        // Lane 1 would give 0.25 here, so zero shows that the type overrides the lane's tint.
        EXPECT_EQ(note->colorSwap->hue, 0);
        EXPECT_EQ(note->noteSplashHue, 0);
        EXPECT_NE(graphicKey(*note).find("HURTNOTE_assets"), std::string::npos) << graphicKey(*note);
        // The same type again runs only the shared steps: the lane tint comes back.
        note->set_noteType(std::string("Hurt Note"));
        EXPECT_DOUBLE_EQ(note->colorSwap->hue, 0.25);
        EXPECT_EQ(note->noteSplashTexture, "customSplash");
    }

    auto gf = std::make_shared<Note>(0, 3);
    gf->set_noteType(std::string("GF Sing"));
    auto quiet = std::make_shared<Note>(0, 3);
    // Writing the field through the runtime must have the same effects as calling set_noteType, as
    // scripts only have the name.
    rt::Dynamic(std::static_pointer_cast<rt::Object>(quiet)).setField("noteType", "No Animation");
    EXPECT_TRUE(gf->gfNote);
    EXPECT_TRUE(quiet->noAnimation) << "a write by name runs the setter";
    EXPECT_EQ(quiet->noteType, "No Animation");
}

TEST_F(NoteTest, SkinKeysTakePrefixAndSuffixOnTheLastPathPart) {
    writeSkin("folder/HURTname", {"red0000"});
    writeSkin("NOTE_assetsX", {"red0000"});
    writeSkin("other", {"red0000"});

    // Lane 3 is the red one, which is why the skins above need no more than a red animation.
    auto note = std::make_shared<Note>(0, 3);
    setChart("folder/name");
    // The prefix goes after the last slash, so folder/name becomes folder/HURTname and not
    // HURTfolder/name.
    note->reloadNote(std::string("HURT"));
    EXPECT_NE(graphicKey(*note).find("folder/HURTname"), std::string::npos) << graphicKey(*note);
    EXPECT_EQ(gametest::currentAnim(*note), "redScroll") << "a reload keeps the animation";

    setChart("");
    // With no skin in the chart and none passed in, the default NOTE_assets is used and only the
    // suffix is added.
    note->reloadNote(std::nullopt, std::nullopt, std::string("X"));
    EXPECT_NE(graphicKey(*note).find("NOTE_assetsX"), std::string::npos) << graphicKey(*note);

    // Assigning the texture reloads the graphic at once, without a call to reloadNote.
    note->set_texture(std::string("other"));
    EXPECT_EQ(note->texture, "other");
    EXPECT_NE(graphicKey(*note).find("other"), std::string::npos) << graphicKey(*note);
}

// Pixel sheets: 4 x 5 cells for notes, 4 x 2 for the trail, drawn at the pixel zoom unsmoothed.
TEST_F(NoteTest, PixelStageNotesUseTheGridSheets) {
    PlayState::isPixelStage = true;
    writePixelSheet("NOTE_assets", 4, 5, 17);
    writePixelSheet("NOTE_assetsENDS", 4, 2, 7);
    auto head = std::make_shared<Note>(0, 1);
    auto a = std::make_shared<Note>(100, 1, head, true);
    auto b = std::make_shared<Note>(200, 1, a, true);
    EXPECT_EQ(gametest::currentAnim(*head), "blueScroll");
    // Cells are numbered row by row, four to a row, so lane 1 in the second row is 4 + 1 = 5. In
    // the trail sheet the body is in the first row, cell 1, and the end below it, cell 5.
    EXPECT_EQ(head->animation->get_curAnim()->get_frames(), std::vector<int32_t>{5});
    EXPECT_EQ(head->frameWidth, 17);
    EXPECT_DOUBLE_EQ(head->scale->x, 6);
    EXPECT_FALSE(head->antialiasing);
    EXPECT_EQ(gametest::currentAnim(*a), "bluehold");
    EXPECT_EQ(a->animation->get_curAnim()->get_frames(), std::vector<int32_t>{1});
    // The body takes the zoom and both stretch factors, 6 * 1.05 * 1.19 = 7.497, while the end
    // piece below keeps the plain zoom of 6.
    EXPECT_NEAR(a->scale->y, 6 * 1.05 * 1.19, 1e-9);
    EXPECT_EQ(gametest::currentAnim(*b), "blueholdend");
    EXPECT_EQ(b->animation->get_curAnim()->get_frames(), std::vector<int32_t>{5});
    EXPECT_EQ(b->frameHeight, 7);
    EXPECT_DOUBLE_EQ(b->scale->y, 6);
    EXPECT_DOUBLE_EQ(b->offsetX, 30) << "the trail sits 30 px further right";
}

// Scripts make notes, receptors and splashes by name, with the trailing arguments left out.
TEST_F(NoteTest, MadeAndDrivenByName) {
    // Looks the class up by its registered name and passes just the arguments given, so the
    // constructor's defaults must fill in the rest.
    const auto make = [](const char* cls, std::vector<rt::Dynamic> args) {
        return rt::Dynamic(rt::createInstance(rt::resolveClass(cls), args));
    };
    const rt::Dynamic note = make("Note", {1000.0, 2});
    EXPECT_EQ(note.field("strumTime").toNumber(), 1000);
    EXPECT_EQ(note.field("x").toNumber(), 316);
    EXPECT_FALSE(note.field("isSustainNote").asBool());
    const rt::Dynamic piece = make("Note", {1100.0, 2, note, true});
    EXPECT_TRUE(piece.field("isSustainNote").asBool());
    // The objects are compared by identity: the piece must refer to the very note passed in, not
    // to a copy.
    EXPECT_EQ(piece.field("prevNote").asObject(), note.asObject());
    EXPECT_EQ(note.field("prevNote").asObject(), note.asObject()) << "a head is its own predecessor";
    EXPECT_EQ(rt::Dynamic(rt::classOf<Note>()).field("swagWidth").toNumber(), 112);

    const rt::Dynamic receptor = make("StrumNote", {42.0, 50.0, 1, 1});
    // The receptor reaches its lane only in this call, moving from the 42 it was made with to 844,
    // so x is read afterwards.
    rt::callMethod(receptor, "postAddedToGroup");
    EXPECT_EQ(receptor.field("x").toNumber(), 844);
    rt::callMethod(receptor, "playAnim", std::vector<rt::Dynamic>{"confirm"});
    EXPECT_EQ(receptor.field("animation").field("curAnim").field("name").toString(), "confirm");

    const rt::Dynamic splash = make("NoteSplash", {});
    // Only the position is given, so the lane, skin and tint come from the defaults; the x is the
    // same 100 - 106.4 as in the splash tests.
    rt::callMethod(splash, "setupNoteSplash", std::vector<rt::Dynamic>{100.0, 50.0});
    EXPECT_NEAR(splash.field("x").toNumber(), -6.4, 1e-9);
    EXPECT_EQ(splash.field("colorSwap").field("hue").toNumber(), 0);
    EXPECT_EQ(splash.field("textureLoaded").toString(), "noteSplashes");
}

}  // namespace
