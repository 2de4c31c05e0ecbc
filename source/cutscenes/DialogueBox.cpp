/*
 * Runs the pixel dialogue from the opening bubble to the final fade, with the song name choosing
 * the art, music and portraits. The constructor builds everything up front, and a song outside the
 * look table leaves swagDialogue null, which is what hasDialogue tests. After that update is the
 * driver: it waits for the opening animation, calls startDialogue once, then turns accept presses
 * into skipping, advancing or closing. The current line is dialogueList[0], which cleanDialog
 * rewrites in place and update erases on advance. closeDialogue hands the rest to two timers, and
 * destroy cancels whatever timers_ still holds.
 */
#include "source/cutscenes/DialogueBox.h"

#include "engine/PxG.h"
#include "engine/addons/text/PxTypeText.h"
#include "engine/animation/PxAnimation.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/util/PxFactoryArgs.h"
#include "engine/util/PxTimer.h"
#include "runtime/Str.h"
#include "source/screens/Alphabet.h"
#include "source/cutscenes/DialogueAccept.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"

#include <algorithm>

namespace {

// One song's bubble art: openPrefix names the opening animation that plays once, and restIndex
// picks the single frame held as the resting pose.
struct PixelBoxLook {
    const char* song;
    const char* atlas;
    const char* openPrefix;
    const char* restPrefix;
    int32_t restIndex;
};

// Song names are in lower case because they are compared with song_, which is lowered first. A new
// row gives a song its bubble only; music, the thorns face and portrait visibility are decided by
// separate tests on song_.
constexpr PixelBoxLook kPixelBoxLooks[] = {
    {"senpai", "weeb/pixelUI/dialogueBox-pixel", "Text Box Appear", "Text Box Appear instance 1", 4},
    {"roses", "weeb/pixelUI/dialogueBox-senpaiMad", "SENPAI ANGRY IMPACT SPEECH", "SENPAI ANGRY IMPACT SPEECH instance 1", 4},
    {"thorns", "weeb/pixelUI/dialogueBox-evil", "Spirit Textbox spawn", "Spirit Textbox spawn instance 1", 11},
};

// With no song loaded, or a song without a name, this returns an empty string, which matches no
// row of the table.
std::string dialogueBoxSongName() {
    const rt::Dynamic name = PlayState::SONG.isNull() ? rt::Dynamic() : PlayState::SONG.field("song");
    return name.isNull() ? std::string() : rt::str::toLowerCase(name.toString());
}

// Scales a pixel sprite to its width x the pixel zoom x 0.9, height in proportion.
void dialogueBoxPixelScale(PxSprite& sprite) {
    // The product is truncated to whole pixels: at a zoom of 6, a sprite 100 wide becomes 540
    // wide.
    sprite.setGraphicSize(int32_t(sprite.width * PlayState::daPixelZoom * 0.9));
    sprite.updateHitbox();
}

void dialogueBoxClick() {
    if (PxG::sound) PxG::sound->play(Paths::sound("clickText"), 0.8);
}

}  // namespace

// Members are added from back to front: backdrop, thorns face, portraits, bubble, hand, shadow
// text, typed text. Changing the order of the add calls changes what covers what.
DialogueBox::DialogueBox(bool, std::optional<std::vector<std::string>> lines) : PxTypedSpriteGroup<PxSprite>(0, 0) {
    song_ = dialogueBoxSongName();
    const PixelBoxLook* look = nullptr;
    for (const auto& l : kPixelBoxLooks)
        if (song_ == l.song) look = &l;

    // The music starts silent and rises to 0.8 over one second. Roses starts no music here, only
    // the sound effect further down.
    if (PxG::sound && (song_ == "senpai" || song_ == "thorns")) {
        PxG::sound->playMusic(Paths::music(song_ == "senpai" ? "Lunchbox" : "LunchboxScary"), 0);
        if (PxG::sound->music) PxG::sound->music->fadeIn(1, 0, 0.8);
    }

    bgFade = std::make_shared<PxSprite>(-200, -200);
    // The extra 30 percent makes up for the offset of -200: on a 1280x720 screen the backdrop is
    // 1664x936 and reaches from -200 to 1464 across and to 736 down.
    bgFade->makeGraphic(int32_t(PxG::width * 1.3), int32_t(PxG::height * 1.3), static_cast<int32_t>(0xFFB3DFD8u));
    bgFade->scrollFactor->set(0, 0);
    bgFade->set_alpha(0);
    add(bgFade);

    // The backdrop appears in five steps on the global timer, even before the box is added.
    auto fadeIn = std::make_shared<PxTimer>();
    // The timer holds the backdrop weakly, so a pending tick neither keeps it alive nor touches it
    // once it is gone.
    const std::weak_ptr<PxSprite> fade = bgFade;
    // Each tick adds 0.14, so the alpha goes 0.14, 0.28 and so on to 0.7 after about 4.15 seconds;
    // the min keeps rounding from passing 0.7.
    fadeIn->start(0.83, rt::func([fade](rt::Dynamic) {
                      if (auto f = fade.lock()) f->set_alpha(std::min(f->alpha + 1.0 / 5.0 * 0.7, 0.7));
                  }),
                  5);
    timers_.push_back(fadeIn);

    box = std::make_shared<PxSprite>(-20, 45);
    if (!look) {
        // Not a pixel song: nothing more is built and the box never starts.
        if (lines) dialogueList = *lines;
        return;
    }
    if (song_ == "roses" && PxG::sound) PxG::sound->play(Paths::sound("ANGRY_TEXT_BOX"));
    box->setFrames(Paths::getSparrowAtlas(look->atlas));
    box->animation->addByPrefix("normalOpen", look->openPrefix, 24, false);
    box->animation->addByIndices("normal", look->restPrefix, {look->restIndex}, "", 24);
    if (song_ == "thorns") {
        auto face = std::make_shared<PxSprite>(320, 170, Paths::image("weeb/spiritFaceForward"));
        face->setGraphicSize(int32_t(face->width * 6));
        add(face);
    }

    if (lines) dialogueList = *lines;

    // Portraits start hidden. startDialogue reads that visibility to tell a speaker who has just
    // come in from one already on screen.
    const auto portrait = [this](double px, const char* atlas, const char* prefix) {
        auto p = std::make_shared<PxSprite>(px, 40);
        p->setFrames(Paths::getSparrowAtlas(atlas));
        p->animation->addByPrefix("enter", prefix, 24, false);
        dialogueBoxPixelScale(*p);
        p->scrollFactor->set(0, 0);
        add(p);
        p->set_visible(false);
        return p;
    };
    portraitLeft = portrait(-20, "weeb/senpaiPortrait", "Senpai Portrait Enter");
    portraitRight = portrait(0, "weeb/bfPortrait", "Boyfriend portrait enter");

    box->animation->play("normalOpen");
    dialogueBoxPixelScale(*box);
    add(box);
    // Centring replaces the x of -20 that the bubble and the left portrait were made with; the
    // right portrait keeps its x of 0. It comes after scaling, when the final width is known.
    box->screenCenter(PxAxes::X);
    portraitLeft->screenCenter(PxAxes::X);

    handSelect = std::make_shared<PxSprite>(1042, 590, Paths::getPath("images/weeb/pixelUI/hand_textbox.png", "IMAGE"));
    dialogueBoxPixelScale(*handSelect);
    handSelect->set_visible(false);
    add(handSelect);

    const int32_t fieldWidth = int32_t(PxG::width * 0.6);
    // The shadow sits two pixels right of and below the typed text and shares its width and font,
    // so both wrap alike.
    dropText = std::make_shared<PxText>(242, 502, fieldWidth, std::string(), 32);
    dropText->set_font(Paths::font("pixel.otf"));
    dropText->set_color(static_cast<int32_t>(0xFFD89494u));
    add(dropText);

    swagDialogue = std::make_shared<PxTypeText>(240, 500, fieldWidth, std::string(), 32);
    swagDialogue->set_font(Paths::font("pixel.otf"));
    swagDialogue->set_color(static_cast<int32_t>(0xFF3F2021u));
    if (PxG::sound) swagDialogue->sounds = std::vector<PxSoundPtr>{PxG::sound->load(Paths::sound("pixelText"), 0.6)};
    add(swagDialogue);

    dialogue = std::make_shared<Alphabet>(0, 80, "", false, true);
}

// For ":dad:Hello" the pieces are "", "dad" and "Hello"; the name plus its two colons make 5
// characters to cut, leaving "Hello". Cutting by length keeps later colons in the text. The result
// replaces the list entry, so this must run once per line.
void DialogueBox::cleanDialog() {
    if (dialogueList.empty()) return;
    const std::vector<std::string> pieces = rt::str::split(dialogueList[0], ":");
    curCharacter = pieces.size() > 1 ? pieces[1] : std::string();
    const std::string& line = dialogueList[0];
    const size_t from = std::min(line.size(), curCharacter.size() + 2);
    dialogueList[0] = rt::str::trim(std::string_view(line).substr(from));
}

void DialogueBox::startDialogue() {
    if (!hasDialogue() || dialogueList.empty()) return;
    cleanDialog();
    swagDialogue->resetText(dialogueList[0]);
    swagDialogue->start(0.04, true);
    // The callback lives in a member of this box, so a strong pointer would form a cycle.
    // shared_from_this also needs the box to be owned by a shared_ptr already, which rules out
    // calling this from the constructor.
    const std::weak_ptr<DialogueBox> weak = std::static_pointer_cast<DialogueBox>(shared_from_this());
    swagDialogue->completeCallback = rt::func([weak](rt::Dynamic) {
        auto self = weak.lock();
        if (!self) return;
        self->handSelect->set_visible(true);
        // dialogueEnded refers to the current line having finished typing, not to the whole
        // dialogue.
        self->dialogueEnded = true;
    });
    handSelect->set_visible(false);
    dialogueEnded = false;

    // Only senpai reveals the left portrait; in the other songs it stays hidden. A name other than
    // "dad" or "bf" leaves both portraits as they were.
    if (curCharacter == "dad") {
        portraitRight->set_visible(false);
        if (!portraitLeft->visible) {
            if (song_ == "senpai") portraitLeft->set_visible(true);
            portraitLeft->animation->play("enter");
        }
    } else if (curCharacter == "bf") {
        portraitLeft->set_visible(false);
        if (!portraitRight->visible) {
            portraitRight->set_visible(true);
            portraitRight->animation->play("enter");
        }
    }
    if (nextDialogueThing) nextDialogueThing.invoke({});
}

void DialogueBox::update(double elapsed) {
    if (!hasDialogue()) {
        PxTypedSpriteGroup<PxSprite>::update(elapsed);
        return;
    }
    if (song_ == "roses") portraitLeft->set_visible(false);
    if (song_ == "thorns") {
        portraitLeft->set_visible(false);
        swagDialogue->set_color(static_cast<int32_t>(0xFFFFFFFFu));
        dropText->set_color(static_cast<int32_t>(0xFF000000u));
    }
    // The shadow copies the text before the group update below, so it shows what earlier updates
    // typed.
    dropText->set_text(swagDialogue->get_text());

    const auto& current = box->animation->get_curAnim();
    // Switching to "normal" makes this test false from the next frame, so the opening is handled
    // once.
    if (current && current->name == std::optional<std::string>("normalOpen") && current->finished) {
        box->animation->play("normal");
        dialogueOpened = true;
    }
    if (dialogueOpened && !dialogueStarted) {
        dialogueStarted = true;
        startDialogue();
    }

    // A press while the bubble is still opening does nothing, since neither dialogueEnded nor
    // dialogueStarted is set yet.
    if (dialogueAcceptPressed()) {
        if (dialogueEnded) {
            // The line on screen stays in the list, so a size of 1 means it was the last. isEnding
            // keeps further presses from starting a second set of closing timers.
            if (dialogueList.size() <= 1) {
                if (!isEnding) closeDialogue();
            } else {
                dialogueList.erase(dialogueList.begin());
                startDialogue();
                dialogueBoxClick();
            }
        } else if (dialogueStarted) {
            dialogueBoxClick();
            swagDialogue->skip();
            if (skipDialogueThing) skipDialogueThing.invoke({});
        }
    }
    PxTypedSpriteGroup<PxSprite>::update(elapsed);
}

// Five ticks of 0.2 seconds fade the picture in one second, and the second timer ends the box at
// 1.5 seconds, together with the music fade.
void DialogueBox::closeDialogue() {
    isEnding = true;
    dialogueBoxClick();
    if ((song_ == "senpai" || song_ == "thorns") && PxG::sound && PxG::sound->music) PxG::sound->music->fadeOut(1.5, 0);

    const std::weak_ptr<DialogueBox> weak = std::static_pointer_cast<DialogueBox>(shared_from_this());
    auto fadeOut = std::make_shared<PxTimer>();
    fadeOut->start(0.2, rt::func([weak](rt::Dynamic) {
                       auto self = weak.lock();
                       if (!self) return;
                       self->box->set_alpha(self->box->alpha - 1.0 / 5.0);
                       self->bgFade->set_alpha(self->bgFade->alpha - 1.0 / 5.0 * 0.7);
                       self->portraitLeft->set_visible(false);
                       self->portraitRight->set_visible(false);
                       self->swagDialogue->set_alpha(self->swagDialogue->alpha - 1.0 / 5.0);
                       self->handSelect->set_alpha(self->handSelect->alpha - 1.0 / 5.0);
                       // The shadow takes the alpha just given to the text, so the two fade as
                       // one.
                       self->dropText->set_alpha(self->swagDialogue->alpha);
                   }),
                   5);
    auto done = std::make_shared<PxTimer>();
    done->start(1.5, rt::func([weak](rt::Dynamic) {
        auto self = weak.lock();
        if (!self) return;
        if (self->finishThing) self->finishThing.invoke({});
        self->kill();
    }));
    timers_.push_back(fadeOut);
    timers_.push_back(done);
}

void DialogueBox::destroy() {
    // Timers are cancelled before the members are torn down: a destroyed box that is still owned
    // elsewhere would pass the weak lock, and a tick would then reach destroyed sprites.
    for (const auto& t : timers_) t->cancel();
    timers_.clear();
    PxTypedSpriteGroup<PxSprite>::destroy();
}

RT_REGISTER_CLASS(DialogueBox)
void DialogueBox::describe(rt::ClassBuilder<DialogueBox>& c) {
    c.name("DialogueBox").parent<PxSpriteGroup>();
    c.factory({"talkingRight", "dialogueList"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<DialogueBox>(
            argOr<bool>(args, 0, true), argOr<std::optional<std::vector<std::string>>>(args, 1, std::nullopt));
    });
    c.field("box", &DialogueBox::box);
    c.field("curCharacter", &DialogueBox::curCharacter);
    c.field("dialogue", &DialogueBox::dialogue);
    c.field("dialogueList", &DialogueBox::dialogueList);
    c.field("swagDialogue", &DialogueBox::swagDialogue);
    c.field("dropText", &DialogueBox::dropText);
    c.field("finishThing", &DialogueBox::finishThing);
    c.field("nextDialogueThing", &DialogueBox::nextDialogueThing);
    c.field("skipDialogueThing", &DialogueBox::skipDialogueThing);
    c.field("portraitLeft", &DialogueBox::portraitLeft);
    c.field("portraitRight", &DialogueBox::portraitRight);
    c.field("handSelect", &DialogueBox::handSelect);
    c.field("bgFade", &DialogueBox::bgFade);
    c.field("dialogueOpened", &DialogueBox::dialogueOpened);
    c.field("dialogueStarted", &DialogueBox::dialogueStarted);
    c.field("dialogueEnded", &DialogueBox::dialogueEnded);
    c.field("isEnding", &DialogueBox::isEnding);
    c.method("startDialogue", &DialogueBox::startDialogue);
    c.method("cleanDialog", &DialogueBox::cleanDialog);
    c.method("update", &DialogueBox::update);
}
