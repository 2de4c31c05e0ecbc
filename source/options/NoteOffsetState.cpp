/*
 * Lets the player tune two things against a looping song: where the rating and combo digits
 * appear, and the note delay. create builds the stage and the widgets of both modes, and
 * onComboMenu decides which set is visible and which input handler update runs. Combo edits go
 * through setCombo into ClientPrefs::comboOffset, after which repositionCombo places the sprites
 * again. Delay edits change barPercent, and updateNoteDelay copies it to ClientPrefs::noteOffset.
 * update also feeds the music time to Conductor, and beatHit shows the beat on screen so the delay
 * can be judged.
 */
#include "source/options/NoteOffsetState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/group/PxSpriteGroup.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/text/PxTextBorderStyle.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/ui/PxBar.h"
#include "runtime/Containers.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "source/content/Paths.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/options/OptionsState.h"
#include "source/play/BGSprite.h"
#include "source/play/Character.h"
#include "source/play/Conductor.h"
#include "source/play/PlaySongLoop.h"
#include "source/screens/Alphabet.h"
#include "source/screens/CustomFadeTransition.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(NoteOffsetState)

namespace {
constexpr int32_t kWhite = static_cast<int32_t>(0xFFFFFFFFu);
constexpr int32_t kBlack = static_cast<int32_t>(0xFF000000u);

// Slots 0 and 1 are the x and y of the rating, 2 and 3 those of the digits, with y growing
// upwards. A missing array, a missing slot or a value that is not a number reads as 0.
int32_t comboAt(std::size_t i) {
    const rt::Array& a = ClientPrefs::comboOffset;
    return a && i < a->size() && a->at(i).isNumber() ? rt::toInt(a->at(i).toNumber()) : 0;
}
// A short array is padded with zeros up to the slot: writing slot 3 of a two-entry array first
// grows it to four. Without an array the write is dropped.
void setCombo(std::size_t i, int32_t v) {
    if (!ClientPrefs::comboOffset) return;
    rt::ArrayData& a = *ClientPrefs::comboOffset;
    while (a.size() <= i) a.push_back(0);
    a[i] = rt::Dynamic(v);
}
// Offsets are whole pixels kept within int32 either way round, so moving or negating one never
// overflows.
constexpr double kOffsetLimit = 2147483647.0;
// Halves round upwards: 2.5 gives 3 and -2.5 gives -2.
int32_t roundPixels(double v) { return rt::toInt(std::clamp(std::floor(v + 0.5), -kOffsetLimit, kOffsetLimit)); }

// Builds a new list on each call, so no two objects share one.
PxCameraList only(const std::shared_ptr<PxCamera>& camera) {
    return std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camera});
}
// The new width is cut to whole pixels, for example 301 * 0.5 gives 150. The hitbox is refreshed
// afterwards so that later centring and hit tests use the scaled size.
void scaleToWidth(PxSprite& sprite, double factor) {
    sprite.setGraphicSize(static_cast<int32_t>(std::trunc(sprite.width * factor)));
    sprite.updateHitbox();
}
std::shared_ptr<PxText> hudText(double x, double y, double fieldWidth, int32_t size, const char* align, bool border) {
    auto t = std::make_shared<PxText>(x, y, fieldWidth, "", size);
    t->setFormat(Paths::font("vcr.ttf"), size, kWhite, align, border ? PxTextBorderStyle::OUTLINE : PxTextBorderStyle::NONE, kBlack);
    t->scrollFactor->set(0, 0);
    if (border) t->set_borderSize(2);
    return t;
}
// Edges count as inside. The box's own position is compared with a screen position, which works
// because camHUD is not scrolled on this screen.
bool inBox(const PxPoint& p, const PxSprite& box) {
    const double dx = p.x - box.x, dy = p.y - box.y;
    return dx >= 0 && dx <= box.get_width() && dy >= 0 && dy <= box.get_height();
}
}  // namespace

NoteOffsetState::NoteOffsetState(TransitionDataPtr transIn, TransitionDataPtr transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)),
      startMousePos(std::make_shared<PxPoint>()),
      startComboOffset(std::make_shared<PxPoint>()) {}

void NoteOffsetState::create() {
    camGame = std::make_shared<PxCamera>();
    camHUD = std::make_shared<PxCamera>();
    camOther = std::make_shared<PxCamera>();
    // Clears the alpha byte of both upper cameras, so their backgrounds do not cover camGame.
    camHUD->bgColor &= 0x00FFFFFFu;
    camOther->bgColor &= 0x00FFFFFFu;
    if (PxG::cameras) {
        PxG::cameras->reset(camGame);
        PxG::cameras->add(camHUD);
        PxG::cameras->add(camOther);
    }
    // Sprites without a camera of their own go to camGame. That is why the HUD objects below name
    // camHUD, while the stage, the characters and beatText do not.
    PxCamera::set_defaultCameras(only(camGame));
    CustomFadeTransition::nextCamera = camOther;

    camGame->scroll->set(120, 130);
    persistentUpdate = true;
    if (PxG::sound) PxG::sound->pause();

    add(std::make_shared<BGSprite>(std::string("stageback"), -600, -200, 0.9, 0.9));
    auto front = std::make_shared<BGSprite>(std::string("stagefront"), -650, 600, 0.9, 0.9);
    scaleToWidth(*front, 1.1);
    add(front);
    // The lights and curtains are decoration and are left out in low quality.
    if (!ClientPrefs::lowQuality) {
        auto light = std::make_shared<BGSprite>(std::string("stage_light"), -125, -100, 0.9, 0.9);
        scaleToWidth(*light, 1.1);
        add(light);
        auto lightRight = std::make_shared<BGSprite>(std::string("stage_light"), 1225, -100, 0.9, 0.9);
        scaleToWidth(*lightRight, 1.1);
        lightRight->set_flipX(true);
        add(lightRight);
        auto curtains = std::make_shared<BGSprite>(std::string("stagecurtains"), -500, -300, 1.3, 1.3);
        scaleToWidth(*curtains, 0.9);
        add(curtains);
    }

    gf = std::make_shared<Character>(400, 130, "gf");
    // The character's own offset is added to the base place given to its constructor.
    gf->set_x(gf->x + playloop::numberAt(gf->positionArray, 0));
    gf->set_y(gf->y + playloop::numberAt(gf->positionArray, 1));
    gf->scrollFactor->set(0.95, 0.95);
    boyfriend = std::make_shared<Character>(770, 100, "bf", true);
    boyfriend->set_x(boyfriend->x + playloop::numberAt(boyfriend->positionArray, 0));
    boyfriend->set_y(boyfriend->y + playloop::numberAt(boyfriend->positionArray, 1));
    add(gf);
    add(boyfriend);

    // Never added to the screen: it serves as an anchor, and repositionCombo reads only its x, 35
    // percent of the screen width.
    coolText = std::make_shared<PxText>(0, 0, 0, "", 32);
    coolText->screenCenter();
    coolText->set_x(PxG::width * 0.35);

    rating = std::make_shared<PxSprite>(0, 0, Paths::image("sick"));
    rating->set_cameras(only(camHUD));
    scaleToWidth(*rating, 0.7);
    rating->set_antialiasing(ClientPrefs::globalAntialiasing);
    add(rating);

    comboNums = std::make_shared<PxSpriteGroup>();
    comboNums->set_cameras(only(camHUD));
    add(comboNums);
    for (int32_t k = 0; k < 3; ++k) {
        // Without a random generator the digits are simply 0, 1 and 2. They stand 43 pixels apart,
        // at 0, 43 and 86.
        const int32_t digit = PxG::random ? PxG::random->int_(0, 9) : k;
        auto num = std::make_shared<PxSprite>(43.0 * k, 0, Paths::image("num" + std::to_string(digit)));
        num->set_cameras(only(camHUD));
        scaleToWidth(*num, 0.5);
        num->set_antialiasing(ClientPrefs::globalAntialiasing);
        comboNums->add(num);
    }

    dumbTexts = std::make_shared<PxTypedGroup<PxText>>();
    dumbTexts->set_cameras(only(camHUD));
    add(dumbTexts);
    // The texts must exist before repositionCombo, which ends by filling them through reloadTexts.
    createTexts();
    repositionCombo();

    beatText = std::make_shared<Alphabet>(0, 0, "Beat Hit!", true, false, 0.05, 0.6);
    beatText->set_x(beatText->x + 260);
    beatText->set_alpha(0);
    beatText->acceleration->set_y(250);
    beatText->set_visible(false);
    add(beatText);

    timeTxt = hudText(0, 600, PxG::width, 32, "center", true);
    timeTxt->set_visible(false);
    timeTxt->set_cameras(only(camHUD));
    // Starts the bar from the stored delay. updateNoteDelay writes to timeTxt, so it can run only
    // after that text is made.
    barPercent = ClientPrefs::noteOffset;
    updateNoteDelay();

    timeBarBG = std::make_shared<PxSprite>(0, timeTxt->y + 8, Paths::image("timeBar"));
    scaleToWidth(*timeBarBG, 1.2);
    timeBarBG->set_cameras(only(camHUD));
    timeBarBG->screenCenter(PxAxes::X);
    timeBarBG->set_visible(false);

    // The bar gets this state and the name of the field to follow, so barPercent must stay
    // registered under that name in describe. The bar is 8 pixels smaller than its background each
    // way, and starts 4 pixels below its top.
    timeBar = std::make_shared<PxBar>(0, timeBarBG->y + 4, PxBarFillDirection::LEFT_TO_RIGHT,
                                      static_cast<int32_t>(std::trunc(timeBarBG->get_width() - 8)),
                                      static_cast<int32_t>(std::trunc(timeBarBG->get_height() - 8)),
                                      rt::Dynamic(weak_from_this().lock()), "barPercent", delayMin, delayMax);
    timeBar->scrollFactor->set(0, 0);
    timeBar->screenCenter(PxAxes::X);
    timeBar->createFilledBar(kBlack, kWhite);
    timeBar->set_numDivisions(800);
    timeBar->set_visible(false);
    timeBar->set_cameras(only(camHUD));
    add(timeBarBG);
    add(timeBar);
    add(timeTxt);

    auto band = std::make_shared<PxSprite>();
    band->makeGraphic(PxG::width, 40, kBlack);
    band->scrollFactor->set(0, 0);
    band->set_alpha(0.6);
    band->set_cameras(only(camHUD));
    add(band);

    changeModeText = hudText(0, 4, PxG::width, 32, "center", false);
    changeModeText->set_cameras(only(camHUD));
    add(changeModeText);
    // Comes after all widgets of both modes are made, as it touches each of them without a null
    // check.
    updateMode();

    // At 128 beats per minute a beat lasts 60000 / 128 = 468.75 ms.
    Conductor::changeBPM(128);
    if (PxG::sound) PxG::sound->playMusic(Paths::music("offsetSong"), 1, true);
    MusicBeatState::create();
}

void NoteOffsetState::createTexts() {
    for (int32_t k = 0; k < 4; ++k) {
        auto text = hudText(10, 48 + 30.0 * k, 0, 24, "left", true);
        dumbTexts->add(text);
        text->set_cameras(only(camHUD));
        // The extra 24 pixels split the four lines into two pairs, at y 48 and 78 for the rating
        // and 132 and 162 for the digits.
        if (k > 1) text->set_y(text->y + 24);
    }
}

void NoteOffsetState::reloadTexts() {
    const auto pair = [](std::size_t i) { return "[" + std::to_string(comboAt(i)) + ", " + std::to_string(comboAt(i + 1)) + "]"; };
    const std::string lines[] = {"Rating Offset:", pair(0), "Numbers Offset:", pair(2)};
    // The loop also stops at the number of texts present, so a call before createTexts does
    // nothing.
    for (std::size_t i = 0; i < 4 && i < dumbTexts->members->size(); ++i) dumbTexts->memberAt(static_cast<int32_t>(i))->set_text(lines[i]);
}

// Centres both objects afresh on each call, so repeated calls do not add the offsets up. The y
// offset is subtracted, so a positive one moves up: with offsets 10 and 20 the rating sits at refX
// - 30 and 80 pixels above the centre.
void NoteOffsetState::repositionCombo() {
    const double refX = coolText->x;
    rating->screenCenter();
    rating->set_x(refX - 40 + comboAt(0));
    rating->set_y(rating->y - (60 + comboAt(1)));
    comboNums->screenCenter();
    comboNums->set_x(refX - 90 + comboAt(2));
    comboNums->set_y(comboNums->y + (80 - comboAt(3)));
    reloadTexts();
}

void NoteOffsetState::updateMode() {
    rating->set_visible(onComboMenu);
    comboNums->set_visible(onComboMenu);
    dumbTexts->visible = onComboMenu;
    timeBarBG->set_visible(!onComboMenu);
    timeBar->set_visible(!onComboMenu);
    timeTxt->set_visible(!onComboMenu);
    beatText->set_visible(!onComboMenu);
    changeModeText->set_text(rt::str::toUpperCase(onComboMenu ? "< Combo Offset (Press Accept to Switch) >"
                                                         : "< Note/Beat Delay (Press Accept to Switch) >"));
    // The pointer is needed only for dragging, which belongs to the combo mode.
    if (PxG::mouse) PxG::mouse->set_visible(onComboMenu);
}

// The stored delay is rounded to a whole millisecond, while barPercent keeps its fraction so that
// small steps made while a key is held add up.
void NoteOffsetState::updateNoteDelay() {
    ClientPrefs::noteOffset = rt::toInt(std::floor(barPercent + 0.5));
    timeTxt->set_text("Current offset: " + std::to_string(rt::toInt(std::floor(barPercent))) + " ms");
}

void NoteOffsetState::beatHit() {
    // A beat reported twice must not restart the animations.
    if (curBeat == lastBeatHit) return;
    if (curBeat % 2 == 0) {
        boyfriend->dance();
        gf->dance();
    }
    // True on beats 2, 6, 10 and so on. Four beats last 1875 ms, so the one-second tweens normally
    // end before the next pulse.
    if (curBeat % 4 == 2) {
        camGame->set_zoom(1.15);
        // An older tween is cancelled first, or two would write the same property.
        if (zoomTween) zoomTween->cancel();
        // The callbacks hold the state weakly. A strong pointer would form a ring from state to
        // tween to callback and back, and keep the state alive.
        const std::weak_ptr<NoteOffsetState> self = std::static_pointer_cast<NoteOffsetState>(shared_from_this());
        zoomTween = PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(camGame)), rt::Dynamic(rt::makeRecord({{"zoom", 1.0}})), 1,
                                   rt::makeRecord({{"ease", rt::staticFunction(&PxEase::circOut)},
                                                   {"onComplete", rt::Dynamic(rt::func([self](const rt::Dynamic&) {
                                                        if (auto s = self.lock()) s->zoomTween = nullptr;
                                                        return rt::Dynamic();
                                                    }))}}));
        beatText->set_alpha(1);
        beatText->set_y(320);
        // Together with the downward acceleration of 250 set in create, the text climbs for 0.6 s,
        // about 45 pixels, and then falls while it fades out.
        beatText->velocity->set_y(-150);
        if (beatTween) beatTween->cancel();
        beatTween = PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(beatText)), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 1,
                                   rt::makeRecord({{"ease", rt::staticFunction(&PxEase::sineIn)},
                                                   {"onComplete", rt::Dynamic(rt::func([self](const rt::Dynamic&) {
                                                        if (auto s = self.lock()) s->beatTween = nullptr;
                                                        return rt::Dynamic();
                                                    }))}}));
    }
    lastBeatHit = curBeat;
}

double NoteOffsetState::clampDelay(double v) const { return std::max<double>(delayMin, std::min<double>(v, delayMax)); }

void NoteOffsetState::comboKeys() {
    const auto keys = PxG::keys;
    if (!keys) return;
    const int32_t step = keys->checkStatus(PxKey::SHIFT, PxInputStatus::PRESSED) ? 10 : 1;
    struct Move {
        int32_t key;
        std::size_t index;
        int32_t sign;
    };
    // Each key maps to a slot and a direction. Arrows move the rating, WASD the digits, and the
    // upward keys add because y offsets grow upwards.
    static constexpr Move moves[] = {{PxKey::LEFT, 0, -1}, {PxKey::RIGHT, 0, 1}, {PxKey::UP, 1, 1}, {PxKey::DOWN, 1, -1},
                                     {PxKey::A, 2, -1},    {PxKey::D, 2, 1},     {PxKey::W, 3, 1},  {PxKey::S, 3, -1}};
    bool any = false;
    for (const Move& m : moves) {
        if (!keys->checkStatus(m.key, PxInputStatus::JUST_PRESSED)) continue;
        // The sum is made in double, so it cannot wrap before roundPixels limits it. With SHIFT
        // and LEFT an offset of 5 becomes 5 - 10 = -5.
        setCombo(m.index, roundPixels(double(comboAt(m.index)) + m.sign * step));
        any = true;
    }
    if (any) repositionCombo();
}

// Remembers the pointer and the offsets at the press and works out each move from those, so
// rounding errors do not build up. holdingObjectType is empty when nothing is held, true for the
// digits and false for the rating.
void NoteOffsetState::dragCombo() {
    const auto mouse = PxG::mouse;
    if (!mouse) return;
    if (mouse->get_justPressed()) {
        holdingObjectType.reset();
        mouse->getScreenPosition(camHUD, startMousePos);
        // The digits are tested first, so they win where the two boxes overlap.
        if (inBox(*startMousePos, *comboNums)) {
            holdingObjectType = true;
            startComboOffset->set(comboAt(2), comboAt(3));
        } else if (inBox(*startMousePos, *rating)) {
            holdingObjectType = false;
            startComboOffset->set(comboAt(0), comboAt(1));
        }
    }
    if (mouse->get_justReleased()) {
        holdingObjectType.reset();
    } else if (holdingObjectType && mouse->get_justMoved()) {
        const PxPointPtr p = mouse->getScreenPosition(camHUD);
        const std::size_t i = *holdingObjectType ? 2 : 0;
        setCombo(i, roundPixels(p->x - startMousePos->x + startComboOffset->x));
        // Screen y grows downwards and the offset upwards, hence the sign change. From an offset
        // of 20, dragging 15 pixels down gives -(15 - 20) = 5, and 15 up gives 35.
        setCombo(i + 1, -roundPixels(p->y - startMousePos->y - startComboOffset->y));
        repositionCombo();
    }
}

void NoteOffsetState::delayKeys(double elapsed) {
    const auto c = get_controls();
    if (!c) return;
    if (c->get_UI_LEFT_P()) {
        // A tap starts from the stored whole number, not from barPercent, so it lands on a whole
        // millisecond: at 10.6, stored as 11, a tap to the right gives 12.
        barPercent = clampDelay(ClientPrefs::noteOffset - 1);
        updateNoteDelay();
    } else if (c->get_UI_RIGHT_P()) {
        barPercent = clampDelay(ClientPrefs::noteOffset + 1);
        updateNoteDelay();
    }
    double direction = 1;
    if (c->get_UI_LEFT() || c->get_UI_RIGHT()) {
        holdTime += elapsed;
        // Left wins when both keys are held.
        if (c->get_UI_LEFT()) direction = -1;
    }
    if (c->get_UI_LEFT_R() || c->get_UI_RIGHT_R()) {
        holdTime = 0;
    } else if (holdTime > 0.5) {
        barPercent = clampDelay(barPercent + 100 * elapsed * direction);
        updateNoteDelay();
    }
    if (c->get_RESET()) {
        holdTime = 0;
        barPercent = 0;
        updateNoteDelay();
    }
}

// The edits already sit in ClientPrefs, so nothing is copied here. The tweens are stopped before
// the switch, and the pointer that the combo mode may have shown is hidden again.
void NoteOffsetState::leave() {
    if (zoomTween) zoomTween->cancel();
    if (beatTween) beatTween->cancel();
    persistentUpdate = false;
    CustomFadeTransition::nextCamera = camOther;
    MusicBeatState::switchState(std::make_shared<OptionsState>());
    if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"), 1, true);
    if (PxG::mouse) PxG::mouse->set_visible(false);
}

void NoteOffsetState::update(double elapsed) {
    const auto c = get_controls();
    if (onComboMenu) {
        comboKeys();
        dragCombo();
        if (c && c->get_RESET()) {
            for (std::size_t i = 0; i < 4; ++i) setCombo(i, 0);
            repositionCombo();
        }
    } else {
        delayKeys(elapsed);
    }
    // Checked after the input handlers, so the other mode gets its first input on the next update.
    if (c && c->get_ACCEPT()) {
        onComboMenu = !onComboMenu;
        updateMode();
    }
    if (c && c->get_BACK()) leave();
    // Set before the base update, so that it works with the current music time.
    if (PxG::sound && PxG::sound->music) Conductor::songPosition = PxG::sound->music->get_time();
    MusicBeatState::update(elapsed);
}

void NoteOffsetState::describe(rt::ClassBuilder<NoteOffsetState>& c) {
    c.name("options.NoteOffsetState").parent<MusicBeatState>();
    // The time bar looks this field up by name, so renaming it here means changing the string in
    // create as well.
    c.field("barPercent", &NoteOffsetState::barPercent);
    c.field("delayMin", &NoteOffsetState::delayMin);
    c.field("delayMax", &NoteOffsetState::delayMax);
    c.field("holdTime", &NoteOffsetState::holdTime);
    c.field("onComboMenu", &NoteOffsetState::onComboMenu);
    c.field("lastBeatHit", &NoteOffsetState::lastBeatHit);
    c.method("createTexts", &NoteOffsetState::createTexts);
    c.method("reloadTexts", &NoteOffsetState::reloadTexts);
    c.method("repositionCombo", &NoteOffsetState::repositionCombo);
    c.method("updateMode", &NoteOffsetState::updateMode);
    c.method("updateNoteDelay", &NoteOffsetState::updateNoteDelay);
}
