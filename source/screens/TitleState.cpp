/*
 * Runs the start-up work, the beat-driven intro and the title scene. create reads the mod list,
 * the layout and the save, then either leaves for the flashing-lights warning or sets a one-second
 * timer for startIntro, which builds the whole scene with a black credit layer on top. From there
 * beatHit counts beats and adds or clears text lines until skipIntro takes the layer away, and
 * only then does accept in update start the timer that ends in confirmed. The static flags outlive
 * one instance: once a scene has been built, a later visit goes straight past the intro.
 */
#include "source/screens/TitleState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/gamepad/PxGamepad.h"
#include "engine/input/gamepad/PxGamepadManager.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxSave.h"
#include "engine/util/PxTimer.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/Assets.h"
#include "runtime/Json.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/screens/Alphabet.h"
#include "source/input/ClientPrefs.h"
#include "source/play/ColorSwap.h"
#include "source/play/Conductor.h"
#include "source/input/Controls.h"
#include "source/content/CoolUtil.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FrontScreenLinks.h"
#include "source/content/Highscore.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/OutdatedState.h"
#include "source/content/FieldTrace.h"
#include "source/content/Paths.h"
#include "source/input/PlayerSettings.h"
#include "source/startup/StartupClock.h"

RT_REGISTER_CLASS(TitleState)

std::vector<int32_t> TitleState::muteKeys = {PxKey::ZERO};
std::vector<int32_t> TitleState::volumeDownKeys = {PxKey::NUMPADMINUS, PxKey::MINUS};
std::vector<int32_t> TitleState::volumeUpKeys = {PxKey::NUMPADPLUS, PxKey::PLUS};
// Set at the end of the first startIntro. A later title screen then neither restores fullscreen
// nor starts the menu music, and it skips the intro.
bool TitleState::initialized = false;
// Set by confirmed; from then on beatHit only bumps the logo and no longer advances the intro
// script.
bool TitleState::closedState = false;
std::string TitleState::updateVersion;

namespace {
// The credit names of the intro's third beat.
const char* const kTitleCredits[] = {"Ozuv", "Tessel", "Rinn"};
// The platform's exit event gets one listener for the whole run.
bool titleExitListenerAdded = false;

// Lines for the title layout's fields of the wrong kind and a background picture that is not there.
void checkTitleRecord(const rt::Dynamic& record, const std::string& file) {
    // Only reports: the record goes back to the caller unchanged, so startIntro tests the kind of
    // each field again before using it.
    if (!record.isRecord()) {
        RT_TRACE(file + ": the file holds " + FieldTrace::kindOf(record) + ", not an object; the title scene takes its defaults");
        return;
    }
    // These are the numbers startIntro reads, and "using 0" is its fallback there; the two places
    // have to agree.
    for (const char* key : {"titlex", "titley", "startx", "starty", "bpm"})
        FieldTrace::number(file, key, record.field(key), "using 0");
    const rt::Dynamic background = record.field("backgroundSprite");
    if (!FieldTrace::text(file, "backgroundSprite", background, "using a black background") || !background.isString()) return;
    const std::string key = background.asString();
    // An empty key and "none" both ask for the black background, so neither counts as a missing
    // file. The key is checked before it becomes part of a path.
    if (!key.empty() && key != "none" && Paths::isSafeKey(key) && !Paths::imageExists(key))
        FieldTrace::missingFile(file, "backgroundSprite", "images/" + key + ".png", "the title shows a placeholder for it");
}
}  // namespace

// Leaves Paths::currentModDirectory as it was when the file is missing or no line qualifies.
// create calls it first because startIntro later builds a path from that folder.
void TitleState::readModList() {
    if (!platform::FileSystem::isFile("modsList.txt")) return;
    const auto content = Paths::readFile("modsList.txt");
    if (!content) return;
    for (const std::string& line : CoolUtil::listFromString(*content)) {
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        const std::size_t next = line.find('|', bar + 1);
        // Takes the text between the first bar and the second, or up to the end when there is no
        // second. "cool|1|x" has bars at 4 and 6, which gives one character from position 5, "1";
        // "cool|10" gives "10" and is passed over.
        if (line.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1) != "1") continue;
        const std::string name = line.substr(0, bar);
        // The name is later joined into "mods/NAME/images/...", so it has to be a single folder
        // name. A rejected line does not end the search; a later enabled one can still be taken.
        if (!Paths::isSafeName(name)) {
            RT_TRACE("Mod name " + rt::traceQuote(name) + " in modsList.txt is not a plain folder name; skipped");
            continue;
        }
        Paths::currentModDirectory = name;
        return;
    }
}

// An empty result leaves curWacky empty in create, and beatHit then puts up empty lines on beats 9
// and 11.
TitleState::Lines TitleState::getIntroTextShit() {
    const std::string id = Paths::getPath("data/introText.txt", "TEXT");
    const auto text = platform::Assets::exists(id) ? platform::Assets::getText(id) : std::nullopt;
    if (!text) {
        RT_TRACE("The intro text data/introText.txt cannot be read; the intro shows no lines of its own");
        return {};
    }
    return parseIntroText(*text);
}

// "a--b\nc" becomes {{"a", "b"}, {"c"}}. With Windows line endings the carriage return stays on
// the last piece of a line.
TitleState::Lines TitleState::parseIntroText(const std::string& text) {
    Lines out;
    for (const std::string& line : rt::str::split(text, "\n")) out.push_back(rt::str::split(line, "--"));
    return out;
}

rt::Dynamic TitleState::readTitleLayout() {
    const auto text = Paths::getTextFromFile("images/gfDanceTitle.json");
    if (!text) {
        RT_TRACE("The title layout images/gfDanceTitle.json cannot be read; the title scene takes its defaults");
        return {};
    }
    // This path only names the file in trace lines; the text itself was already found by
    // getTextFromFile.
    const std::string file = platform::FileSystem::isFile("mods/images/gfDanceTitle.json") ? "mods/images/gfDanceTitle.json"
                                                                                          : "assets/images/gfDanceTitle.json";
    // A malformed file must not stop the start-up, so a parse error ends in a null record and the
    // scene's defaults.
    try {
        const rt::Dynamic layout = rt::json::parse(*text);
        checkTitleRecord(layout, file);
        return layout;
    } catch (const std::exception& e) {
        RT_TRACE("The title layout " + file + " is not valid JSON: " + e.what());
        return {};
    }
}

void TitleState::create() {
    StartupClock::step("title state");
    readModList();
    titleJSON = readTitleLayout();
    if (PxG::game) PxG::game->focusLostFramerate = 60;
    if (PxG::sound) {
        PxG::sound->muteKeys = muteKeys;
        PxG::sound->volumeDownKeys = volumeDownKeys;
        PxG::sound->volumeUpKeys = volumeUpKeys;
    }
    if (PxG::keys) PxG::keys->preventDefaultKeys = {PxKey::TAB};
    PlayerSettings::init();
    const Lines intro = getIntroTextShit();
    // One line of the file is chosen for the whole intro; its pieces are shown on beats 9 and 11.
    // The check for empty matters because neither getObject nor front has anything to pick from an
    // empty list.
    if (!intro.empty()) curWacky = PxG::random ? PxG::random->getObject(intro) : intro.front();
    swagShader = std::make_shared<ColorSwap>();
    MusicBeatState::create();
    if (!PxG::save) PxG::save = std::make_shared<PxSave>();
    // A failed bind is not fatal: the code goes on with the save object's data as it stands.
    if (!PxG::save->bind("kelvor", "brasshound42"))
        RT_TRACE("The game's save slot cannot be opened; the settings stay at their defaults and are not saved");
    const rt::Dynamic& data = PxG::save->data;
    // Only on the first visit, so coming back to the title does not undo a window mode changed
    // since.
    if (!initialized && data.field("fullscreen").isTruthy()) PxG::set_fullscreen(true);
    StartupClock::step("save bound");
    ClientPrefs::loadPrefs();
    Highscore::load();
    // An absent entry leaves the week progress alone, while an entry that is not a string map
    // passes null.
    if (const rt::Dynamic weeks = data.field("weekCompleted"); !weeks.isNull())
        FrontScreenLinks::setWeekCompleted(weeks.isObject() ? std::dynamic_pointer_cast<rt::StringMap>(weeks.asObject()) : nullptr);
    if (PxG::mouse) PxG::mouse->set_visible(false);
    StartupClock::step("settings, scores and weeks loaded");

    // A null field means no choice has been stored. leftState keeps the player from being sent to
    // the warning again when there is still none. The return comes before the presence and the
    // timer, so no intro starts behind the warning.
    if (data.field("flashing").isNull() && !FlashingState::leftState) {
        PxTransitionableState::skipNextTransIn = true;
        PxTransitionableState::skipNextTransOut = true;
        MusicBeatState::switchState(std::make_shared<FlashingState>());
        return;
    }
    FrontScreenLinks::startPresence();
    if (!titleExitListenerAdded) {
        if (platform::Application* app = platform::Application::current()) {
            app->addEventListener("exiting", [](platform::Event&) { FrontScreenLinks::shutdownPresence(); });
            // Set only once the listener is really attached; without a current application a later
            // create tries again.
            titleExitListenerAdded = true;
        }
    }
    // The timer callback holds a weak reference, so it neither keeps a replaced title screen alive
    // nor calls into a destroyed one.
    const std::weak_ptr<TitleState> self = std::static_pointer_cast<TitleState>(shared_from_this());
    auto timer = std::make_shared<PxTimer>();
    timer->start(1, rt::func([self](rt::Dynamic) {
        if (auto title = self.lock()) title->startIntro();
    }));
}

// The order of the add calls is the order of the layers: background, gradient, logo and prompt
// first, then the black credit layer that hides them, then the logo picture of beat 7 above it.
void TitleState::startIntro() {
    // Music that is already playing is left running. Otherwise it starts silent and fades up to
    // 0.7 over four seconds; the second check covers a track that could not be started.
    if (!initialized && PxG::sound && !PxG::sound->music) {
        PxG::sound->playMusic(Paths::music("freakyMenu"), 0);
        if (PxG::sound->music) PxG::sound->music->fadeIn(4, 0, 0.7);
    }
    const rt::Dynamic bpm = titleJSON.field("bpm");
    Conductor::changeBPM(bpm.isNumber() ? bpm.asFloat() : 0);
    persistentUpdate = true;

    // A missing field or one of the wrong kind counts as 0, as the trace lines of checkTitleRecord
    // announce.
    const auto number = [this](const char* key) {
        const rt::Dynamic v = titleJSON.field(key);
        return v.isNumber() ? v.asFloat() : 0.0;
    };
    auto bg = std::make_shared<PxSprite>();
    const rt::Dynamic background = titleJSON.field("backgroundSprite");
    const std::string bgKey = background.isString() ? background.asString() : "";
    if (!bgKey.empty() && bgKey != "none") bg->loadGraphic(Paths::image(bgKey));
    else bg->makeGraphic(PxG::width, PxG::height, static_cast<int32_t>(0xFF000000u));
    add(bg);

    auto gradient = std::make_shared<PxSprite>();
    gradient->loadGraphic(Paths::image("blue_gradiant"));
    gradient->updateHitbox();
    gradient->screenCenter();
    gradient->set_antialiasing(ClientPrefs::globalAntialiasing);
    add(gradient);

    logoBl = std::make_shared<PxSprite>(number("titlex"), number("titley"));
    logoBl->set_frames(Paths::getSparrowAtlas("logoBumpin"));
    logoBl->screenCenter();
    logoBl->set_x(logoBl->x - 30);
    logoBl->set_antialiasing(ClientPrefs::globalAntialiasing);
    logoBl->animation->addByPrefix("bump", "logo bumpin", 24, false);
    logoBl->animation->play("bump");
    logoBl->updateHitbox();
    // Replaces the object made in create. The logo takes its shader from this instance, and update
    // turns the hue through the same member, so the two must not be separated.
    swagShader = std::make_shared<ColorSwap>();
    add(logoBl);
    logoBl->shader = swagShader->shader;

    titleText = std::make_shared<PxSprite>(number("startx"), number("starty"));
    std::string picture = "assets/images/titleEnter.png";
    // The active mod's picture comes before the mods root's, and the first one found wins. The
    // assets picture is the fallback and is not tested here; a failure to load it is traced below.
    for (const std::string& candidate : {"mods/" + Paths::currentModDirectory + "/images/titleEnter.png",
                                         std::string("mods/images/titleEnter.png")})
        if (platform::FileSystem::isFile(candidate)) {
            picture = candidate;
            break;
        }
    std::string error;
    const auto bitmap = platform::BitmapData::fromFile(picture, &error);
    // The atlas must lie beside the chosen picture. Dropping the four characters of ".png" turns
    // "mods/images/titleEnter.png" into "mods/images/titleEnter.xml".
    const auto xml = Paths::readFile(picture.substr(0, picture.size() - 4) + ".xml");
    if (bitmap && xml) {
        try {
            // A broken atlas is caught here so that the rest of the scene is still built, with a
            // prompt that has no frames from it.
            titleText->set_frames(PxAtlasFrames::fromSparrow(PxGraphicAsset(bitmap), *xml));
        } catch (const rt::Error& e) {
            RT_TRACE("The start prompt " + picture + " cannot be cut: " + e.what());
        }
    } else {
        RT_TRACE("The start prompt " + picture + " or its atlas cannot be read" + (error.empty() ? "" : ": " + error));
    }
    titleText->animation->addByPrefix("idle", "Press Enter to Begin", 24);
    titleText->animation->addByPrefix("press", "ENTER PRESSED", 24);
    titleText->set_antialiasing(ClientPrefs::globalAntialiasing);
    titleText->animation->play("idle");
    titleText->updateHitbox();
    add(titleText);

    credGroup = std::make_shared<PxTypedGroup<PxBasic>>();
    add(credGroup);
    // Not added to the state: it only lists the text lines that are also in credGroup.
    // deleteCoolText can thus clear the text and leave the black screen in place, and its length
    // gives the next line number.
    textGroup = std::make_shared<PxTypedGroup<PxBasic>>();
    blackScreen = std::make_shared<PxSprite>();
    blackScreen->makeGraphic(PxG::width, PxG::height, static_cast<int32_t>(0xFF000000u));
    credGroup->add(blackScreen);

    ngSpr = std::make_shared<PxSprite>(0, PxG::height * 0.52, Paths::image("quarrygate_logo"));
    add(ngSpr);
    ngSpr->set_visible(false);
    ngSpr->setGraphicSize(static_cast<int32_t>(ngSpr->width * 0.8));
    // The hitbox has to follow the new scale before the centering, which works from the width.
    ngSpr->updateHitbox();
    ngSpr->screenCenter(PxAxes::X);
    ngSpr->set_antialiasing(ClientPrefs::globalAntialiasing);

    // Has to come last, since skipIntro does nothing until credGroup exists.
    if (initialized) skipIntro();
    else initialized = true;
}

std::shared_ptr<PxSprite> TitleState::introLine(const std::string& text, int32_t lineNumber, double offset) const {
    auto line = std::make_shared<Alphabet>(0, 0, text, true, false);
    line->screenCenter(PxAxes::X);
    line->set_y(line->y + 200 + 60 * lineNumber + offset);
    return line;
}

// Numbers its lines from 0 whatever is already shown, so earlier text has to be cleared first;
// beatHit does that on beats 4 and 8, ahead of beats 5 and 9. Before the scene is built there are
// no groups and nothing is added.
void TitleState::createCoolText(const std::vector<std::string>& textArray, double offset) {
    for (std::size_t i = 0; i < textArray.size(); ++i) {
        auto line = introLine(textArray[i], static_cast<int32_t>(i), offset);
        if (credGroup && textGroup) {
            credGroup->add(line);
            textGroup->add(line);
        }
    }
}

void TitleState::addMoreText(const std::string& text, double offset) {
    if (!credGroup || !textGroup) return;
    // The length is read before the new line joins, which puts it right under the present ones. On
    // beat 7 two lines are up, so the new one is number 2 at 200 + 120 - 40 = 280.
    auto line = introLine(text, textGroup->length, offset);
    credGroup->add(line);
    textGroup->add(line);
}

void TitleState::deleteCoolText() {
    if (!textGroup) return;
    // The loop relies on remove with true taking the slot out, not just emptying it; if length did
    // not shrink, it would never end.
    while (textGroup->length > 0) {
        const PxBasicPtr first = textGroup->memberAt(0);
        if (credGroup) credGroup->remove(first, true);
        textGroup->remove(first, true);
    }
}

// Reached from beat 16, from accept in update, or from startIntro on a later visit; skippedIntro
// lets the flash and the removal happen once. After an early skip the beats still count, but their
// lines go into a group that is no longer part of the screen.
void TitleState::skipIntro() {
    // Before the scene is built there is no intro layer to take away: revealing then would leave
    // the layer that is built afterwards over the scene.
    if (skippedIntro || !credGroup) return;
    remove(ngSpr);
    if (PxG::camera) PxG::camera->flash(0xFFFFFFFF, 4);
    remove(credGroup);
    skippedIntro = true;
}

bool TitleState::acceptPressed() const {
    if (PxG::keys && PxG::keys->justPressed->check(PxKey::ENTER)) return true;
    if (auto c = get_controls(); c && c->get_ACCEPT()) return true;
    if (PxG::gamepads && PxG::gamepads->lastActive &&
        PxG::gamepads->lastActive->checkStatus(7, PxInputStatus::JUST_PRESSED))
        return true;
    return false;
}

void TitleState::update(double elapsed) {
    // Set before the base update, so whatever the base works out from the song position uses this
    // frame's time.
    if (PxG::sound && PxG::sound->music) Conductor::songPosition = PxG::sound->music->get_time();
    const bool accept = acceptPressed();
    // Tested before the skip below, so the press that ends the intro does not also confirm in the
    // same frame. transitioning then keeps further presses from starting a second timer.
    if (!transitioning && skippedIntro && accept) {
        if (titleText) titleText->animation->play("press");
        if (PxG::camera) PxG::camera->flash(0xFFFFFFFF, 1);
        if (PxG::sound) PxG::sound->play(Paths::sound("confirmMenu"), 0.7);
        transitioning = true;
        const std::weak_ptr<TitleState> self = std::static_pointer_cast<TitleState>(shared_from_this());
        auto timer = std::make_shared<PxTimer>();
        timer->start(1, rt::func([self](rt::Dynamic) {
            if (auto title = self.lock()) title->confirmed();
        }));
    }
    if (accept && !skippedIntro) skipIntro();
    if (swagShader) {
        const auto c = get_controls();
        // The hue moves by 0.1 for each second the key is held, whatever the frame rate: half a
        // second shifts it by 0.05. Holding both directions cancels out.
        if (c && c->get_UI_LEFT()) swagShader->set_hue(swagShader->hue - elapsed * 0.1);
        if (c && c->get_UI_RIGHT()) swagShader->set_hue(swagShader->hue + elapsed * 0.1);
    }
    MusicBeatState::update(elapsed);
}

void TitleState::draw() {
    MusicBeatState::draw();
    // Called after every draw, not just the first, once the scene has been drawn.
    StartupClock::firstScreenDrawn();
}

void TitleState::confirmed() {
    if (mustUpdate) MusicBeatState::switchState(std::make_shared<OutdatedState>());
    else MusicBeatState::switchState(std::make_shared<MainMenuState>());
    if (PxG::camera) PxG::camera->fade();
    closedState = true;
}

void TitleState::beatHit() {
    // true restarts the bump even if the last one is still running. It comes before the
    // closedState check so the logo keeps the beat while the screen fades out.
    if (logoBl) logoBl->animation->play("bump", true);
    if (closedState) return;
    // Counts the beats this screen has received, starting at 1, not the position in the song. It
    // only goes up, so each step below runs at most once; beats without a case leave the screen as
    // it is.
    ++sickBeats;
    switch (sickBeats) {
        case 1: createCoolText({"Orvel Engine by"}, 15); break;
        case 3:
            for (const char* name : kTitleCredits) addMoreText(name, 15);
            break;
        case 4: deleteCoolText(); break;
        case 5: createCoolText({"Not associated", "with"}, -40); break;
        case 7:
            addMoreText("quarrygate", -40);
            if (ngSpr) ngSpr->set_visible(true);
            break;
        case 8:
            deleteCoolText();
            if (ngSpr) ngSpr->set_visible(false);
            break;
        // Only the first two pieces of the chosen line are used, and a missing one becomes an
        // empty string. "a--b" shows "a" at height 200 now and "b" at 260 on beat 11.
        case 9: createCoolText({curWacky.empty() ? std::string() : curWacky[0]}); break;
        case 11: addMoreText(curWacky.size() > 1 ? curWacky[1] : std::string()); break;
        case 12: deleteCoolText(); break;
        // Beat 12 cleared the text, so numbering restarts and these three lines stand at 200, 260
        // and 320.
        case 13: addMoreText("Mardock"); break;
        case 14: addMoreText("Dazir"); break;
        case 15: addMoreText("Kelvor"); break;
        case 16: skipIntro(); break;
        default: break;
    }
}

void TitleState::describe(rt::ClassBuilder<TitleState>& c) {
    c.name("TitleState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("blackScreen", &TitleState::blackScreen);
    c.field("credGroup", &TitleState::credGroup);
    c.field("textGroup", &TitleState::textGroup);
    c.field("ngSpr", &TitleState::ngSpr);
    c.field("curWacky", &TitleState::curWacky);
    c.field("mustUpdate", &TitleState::mustUpdate);
    c.field("titleJSON", &TitleState::titleJSON);
    c.field("logoBl", &TitleState::logoBl);
    c.field("titleText", &TitleState::titleText);
    c.field("swagShader", &TitleState::swagShader);
    c.field("transitioning", &TitleState::transitioning);
    c.field("sickBeats", &TitleState::sickBeats);
    c.field("skippedIntro", &TitleState::skippedIntro);
    c.staticField("muteKeys", &muteKeys);
    c.staticField("volumeDownKeys", &volumeDownKeys);
    c.staticField("volumeUpKeys", &volumeUpKeys);
    c.staticField("initialized", &initialized);
    c.staticField("closedState", &closedState);
    c.staticField("updateVersion", &updateVersion);
    c.method("create", &TitleState::create);
    c.method("update", &TitleState::update);
    c.method("beatHit", &TitleState::beatHit);
    c.method("startIntro", &TitleState::startIntro);
    c.method("skipIntro", &TitleState::skipIntro);
    // The list holds the default for offset when called by name; keep it equal to the default
    // argument in the header.
    c.method("createCoolText", &TitleState::createCoolText, {0.0});
    c.method("addMoreText", &TitleState::addMoreText, {0.0});
    c.method("deleteCoolText", &TitleState::deleteCoolText);
    c.staticFunction("getIntroTextShit", &TitleState::getIntroTextShit);
    c.staticFunction("parseIntroText", &TitleState::parseIntroText);
}
