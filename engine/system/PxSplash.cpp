/*
 * Plays a short drawn intro and then hands over to another state. install gives the game a factory
 * that remembers the state to go to and makes this one. create saves and replaces a few global
 * settings, starts one timer for each part, and puts a sprite and a caption directly on the stage.
 * Each timer call draws the next part and recolours the caption; the last one also starts two
 * fades. When the sprite's fade ends, onComplete restores the settings, clears the stage and
 * switches state.
 */
#include "engine/system/PxSplash.h"

#include "engine/PxG.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/system/PxAssets.h"
#include "engine/system/PxVersion.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/util/PxTimer.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

PxGame::StateClass PxSplash::nextState;
bool PxSplash::muted = false;
std::string PxSplash::caption = PxVersion::PRODUCT;

namespace {
// Must equal the lengths of _times, _colors and _functions, which create fills and timerCallback
// indexes by _curPart.
constexpr int kParts = 5;
}  // namespace

void PxSplash::install() {
    PxGame::makeSplash = [](const PxGame::StateClass& next) -> PxStatePtr {
        nextState = next;
        return std::make_shared<PxSplash>();
    };
}

PxSplash::PxSplash(int32_t maxSize) : PxState(maxSize) { _curPart = 0; }

void PxSplash::create() {
    if (PxG::cameras) {
        _cachedBgColor = PxG::cameras->get_bgColor();
        PxG::cameras->set_bgColor(0xFF000000);
    }
    // Saved before being changed, so that onComplete can put the old values back. The keyboard has
    // no saved value and is simply enabled again.
    _cachedTimestep = PxG::fixedTimestep;
    PxG::fixedTimestep = false;
    _cachedAutoPause = PxG::autoPause;
    PxG::autoPause = false;
    if (PxG::keys) PxG::keys->enabled = false;

    // The three lists run in parallel. The times must rise, because timerCallback draws the next
    // part in sequence and does not look at which timer fired.
    _times = {0.041, 0.184, 0.334, 0.495, 0.636};
    _colors = {0x00B922, 0xFFC132, 0xF5274E, 0x3641FF, 0x04CDFB};
    _functions = {[this] { drawGreen(); }, [this] { drawYellow(); }, [this] { drawRed(); },
                  [this] { drawBlue(); }, [this] { drawLightBlue(); }};

    // The timers hold the splash weakly: a part that fires after it is gone is dropped.
    const std::weak_ptr<PxSplash> self = std::static_pointer_cast<PxSplash>(shared_from_this());
    for (double time : _times) {
        auto timer = std::make_shared<PxTimer>();
        timer->start(time, rt::func([self](rt::Dynamic t) {
            if (auto splash = self.lock()) splash->timerCallback(t.asObject<PxTimer>().get());
        }));
    }

    platform::Stage* stage = PxG::get_stage();
    _sprite = platform::Sprite::create();
    // Points into _sprite, so it is valid only while the sprite lives; destroy drops both
    // together.
    _gfx = &_sprite->graphics();
    _text = platform::TextField::create();
    _text->setSelectable(false);
    _text->setEmbedFonts(true);
    PxAssets::registerFonts();
    platform::TextFormat format(PxAssets::FONT_DEFAULT, 16, 0xFFFFFF);
    format.align = platform::TextFormatAlign::CENTER;
    _text->setDefaultTextFormat(format);
    _text->setText(caption);
    // Without a stage nothing is shown, but the timers and fades still lead on to the next state.
    if (stage) {
        stage->addChild(_sprite);
        stage->addChild(_text);
        onResize(stage->stageWidth(), stage->stageHeight());
    }

    if (!muted && PxG::sound) {
        if (PxSoundPtr jingle = PxG::sound->load(PxAssets::getSound("engine/sounds/engine"))) jingle->play();
    }
}

void PxSplash::onResize(int32_t width, int32_t height) {
    if (!_sprite || !_text) return;
    const double sx = PxG::game ? PxG::game->scaleX() : 1.0;
    const double sy = PxG::game ? PxG::game->scaleY() : 1.0;
    _sprite->setScaleX(sx);
    _sprite->setScaleY(sy);
    _text->setScaleX(sx);
    _text->setScaleY(sy);
    _sprite->setX(width * 0.5);
    // On a 640 by 480 stage at scale 1 the sprite's origin is at (320, 220) and the text at y 300,
    // which is 30 below the drawing, as that reaches 50 below its origin.
    _sprite->setY(height * 0.5 - 20 * sy);
    // A text field's width is measured scaled, so the stage width gives a box of width / scaleX.
    _text->setWidth(width);
    _text->setX(0);
    _text->setY(_sprite->y() + 80 * sy);
}

void PxSplash::timerCallback(PxTimer*) {
    // Covers a call after the last part, and one after destroy, which clears _text and _functions
    // together.
    if (_curPart >= kParts || !_text) return;
    _functions[_curPart]();
    _text->setTextColor(uint32_t(_colors[_curPart]));
    _text->setText(caption);
    ++_curPart;
    if (_curPart < kParts) return;

    const std::weak_ptr<PxSplash> self = std::static_pointer_cast<PxSplash>(shared_from_this());
    const rt::Function ease = rt::staticFunction(&PxEase::quadOut);
    // Platform display objects are not reflected, so their alpha is tweened through a function.
    auto fade = [&](auto setAlpha, double from, rt::Function done) {
        // Each tween gets its own options. Only the sprite's fade carries onComplete, so the
        // ending runs once although two tweens of equal length are started.
        rt::Record options = rt::makeRecord({{"ease", ease}});
        if (done) options->set("onComplete", done);
        PxTween::num(from, 0, 3.0, options, rt::func(setAlpha));
    };
    fade([self](double a) { if (auto s = self.lock(); s && s->_sprite) s->_sprite->setAlpha(a); }, _sprite->alpha(),
         rt::func([self](rt::Dynamic t) {
             if (auto s = self.lock()) s->onComplete(t.asObject<PxTween>().get());
         }));
    fade([self](double a) { if (auto s = self.lock(); s && s->_text) s->_text->setAlpha(a); }, _text->alpha(), {});
}

void PxSplash::onComplete(PxTween*) {
    if (PxG::cameras) PxG::cameras->set_bgColor(_cachedBgColor);
    PxG::fixedTimestep = _cachedTimestep;
    PxG::autoPause = _cachedAutoPause;
    if (PxG::keys) PxG::keys->enabled = true;
    // Both were added to the stage itself and not to this state, so they have to be taken off
    // here.
    if (platform::Stage* stage = PxG::get_stage()) {
        if (_sprite) stage->removeChild(_sprite.get());
        if (_text) stage->removeChild(_text.get());
    }
    // nextState is a factory, so the next state is built only now, when the intro is over.
    if (nextState) PxG::switchState(nextState());
    if (PxG::game) PxG::game->_gameJustStarted = true;
}

void PxSplash::fill(uint32_t color, std::initializer_list<std::pair<double, double>> points) {
    if (!_gfx || points.size() == 0) return;
    _gfx->beginFill(color, 1);
    // The first point only moves the pen and the others draw lines. Coordinates are relative to
    // the sprite's origin, so onResize moves and scales the whole drawing.
    auto it = points.begin();
    _gfx->moveTo(it->first, it->second);
    for (++it; it != points.end(); ++it) _gfx->lineTo(it->first, it->second);
    _gfx->endFill();
}

// A diamond with clipped corners in the middle. Each of the four pieces below shares one slanted
// edge with it, as yellow does from (0, -37) to (-37, 0). The colours repeat those in _colors and
// should change together with them.
void PxSplash::drawGreen() {
    fill(0x00B922, {{0, -37}, {1, -37}, {37, 0}, {37, 1}, {1, 37}, {0, 37}, {-37, 1}, {-37, 0}, {0, -37}});
}
void PxSplash::drawYellow() { fill(0xFFC132, {{-50, -50}, {-25, -50}, {0, -37}, {-37, 0}, {-50, -25}, {-50, -50}}); }
void PxSplash::drawRed() { fill(0xF5274E, {{50, -50}, {25, -50}, {1, -37}, {37, 0}, {50, -25}, {50, -50}}); }
void PxSplash::drawBlue() { fill(0x3641FF, {{-50, 50}, {-25, 50}, {0, 37}, {-37, 1}, {-50, 25}, {-50, 50}}); }
void PxSplash::drawLightBlue() { fill(0x04CDFB, {{50, 50}, {25, 50}, {1, 37}, {37, 1}, {50, 25}, {50, 50}}); }

void PxSplash::destroy() {
    _sprite = nullptr;
    _gfx = nullptr;
    _text = nullptr;
    _times.clear();
    _colors.clear();
    _functions.clear();
    PxState::destroy();
}

RT_REGISTER_CLASS(PxSplash)

void PxSplash::describe(rt::ClassBuilder<PxSplash>& c) {
    c.name("engine.system.PxSplash").parent<PxState>();
    c.constructor<int32_t>({"MaxSize"}, {0});
    // Plain values and the drawing methods are exposed by name; the display objects and _functions
    // are not.
    c.staticField("muted", &PxSplash::muted);
    c.staticField("caption", &PxSplash::caption);
    c.field("_curPart", &PxSplash::_curPart);
    c.field("_times", &PxSplash::_times);
    c.field("_colors", &PxSplash::_colors);
    c.field("_cachedTimestep", &PxSplash::_cachedTimestep);
    c.field("_cachedAutoPause", &PxSplash::_cachedAutoPause);
    c.method("drawGreen", &PxSplash::drawGreen);
    c.method("drawYellow", &PxSplash::drawYellow);
    c.method("drawRed", &PxSplash::drawRed);
    c.method("drawBlue", &PxSplash::drawBlue);
    c.method("drawLightBlue", &PxSplash::drawLightBlue);
}
