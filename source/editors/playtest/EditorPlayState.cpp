/*
 * Runs one chart from loading to exit around a single clock, Conductor::songPosition. The
 * constructor sets the lead-in, create builds the layers and loads both tracks and the notes, and
 * each update then moves the clock, spawns due notes from unspawnNotes into notes, places or
 * retires them, and reads held keys. Frame time advances the clock, and stepHit pulls it back to
 * the instrumental when they part. The order inside create matters: strumLine gives the receptors
 * their height, the opponent's receptors must be built first, and generateSong fills the type list
 * whose scripts are run after it.
 */
#include "source/editors/playtest/EditorPlayState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/PxKeyManager.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"

#include <limits>
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxColor.h"
#include "engine/util/PxSort.h"
#include "engine/util/PxTimer.h"
#include "platform/display/Stage.h"
#include "platform/events/EventListener.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/system/FileSystem.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/editors/playtest/EditorLua.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/NoteLanes.h"
#include "source/play/NoteSplash.h"
#include "source/play/PlaySongLoop.h"
#include "source/play/PlayState.h"
#include "source/play/StrumNote.h"
#include "source/screens/FrontScreenLinks.h"
#include "source/screens/LoadingState.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(EditorPlayState)

std::weak_ptr<EditorPlayState> EditorPlayState::instance;
std::function<PxStatePtr()> EditorPlayState::editorScreen = &FrontScreenLinks::chartEditor;

using playloop::animName;
using playloop::endsWith;
using playloop::laneOf;

namespace {

// A note type's script may only come from the mods tree, under its own folder: the type is chart
// text, and a name that climbs out ("../x") must not choose the file that runs.
bool editorPlayScriptName(const std::string& type) {
    // Any ".." is refused, even inside a plain name such as "a..b", and so is an embedded NUL, at
    // which a C-string file call would stop reading and lose the ".lua" ending. A type like "Hurt
    // Note" passes.
    return type.find('/') == std::string::npos && type.find('\\') == std::string::npos &&
           type.find("..") == std::string::npos && type.find('\0') == std::string::npos;
}

PxTextPtr editorPlayText(double x, double y, double width, const std::string& text, int32_t size,
                         const char* align, double border) {
    auto t = std::make_shared<PxText>(x, y, width, text, size);
    t->setFormat(Paths::font("vcr.ttf"), size, PxColor::WHITE, std::string(align), PxTextBorderStyle::OUTLINE,
                 PxColor::BLACK);
    t->scrollFactor->set(0, 0);
    t->set_borderSize(border);
    return t;
}

rt::Dynamic editorPlayObject(const std::shared_ptr<rt::Object>& o) { return rt::Dynamic(o); }

}  // namespace

EditorPlayState::EditorPlayState(double startPosition)
    : MusicBeatState(), noteTypeMap(std::make_shared<rt::StringMap>()) {
    // A start that is no number plays from the top.
    startPos = std::isfinite(startPosition) ? startPosition : 0;
    Conductor::songPosition = startPos - startOffset;
    // One beat in ms, by the tempo the Conductor holds at construction: generateSong sets the
    // chart's own tempo later and leaves this length as it is.
    startOffset = Conductor::crochet;
    timerToStart = startOffset;
}

EditorPlayState::~EditorPlayState() = default;

double EditorPlayState::songSpeed() const { return speed_; }
double EditorPlayState::songBpm() const { return bpm_; }

void EditorPlayState::create() {
    instance = std::static_pointer_cast<EditorPlayState>(shared_from_this());
    // Read once and kept: generateSong, updateNotes and spawnDue all work from these two copies,
    // so a change to SONG's speed or tempo during play has no effect here.
    speed_ = PlayState::chartSpeed(PlayState::SONG);
    bpm_ = PlayState::chartTempo(PlayState::SONG);

    auto bg = std::make_shared<PxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->scrollFactor->set(0, 0);
    // A random tint on each visit; the brightness floor of 0.3 keeps the backdrop from going
    // black.
    const int32_t hue = PxG::random->int_(0, 359);
    const double saturation = PxG::random->float_(0, 0.8);
    const double brightness = PxG::random->float_(0.3, 1);
    bg->set_color(PxColor::fromHSB(hue, saturation, brightness));
    add(bg);

    const auto binding = [](const char* name) {
        return ClientPrefs::keyBinds ? ClientPrefs::copyKey(ClientPrefs::keyBinds->get(name)) : std::vector<int32_t>{};
    };
    // The order is the lane number: left 0, down 1, up 2, right 3. getKeyFromEvent looks a key up
    // in this table, and a lane without bindings is an empty list.
    keysArray = {binding("note_left"), binding("note_down"), binding("note_up"), binding("note_right")};

    // Not added to the state: generateStaticArrows only takes its y. The downscroll move therefore
    // has to come before the receptors are made; at a screen height of 720 it puts them at 570
    // instead of 50.
    strumLine = std::make_shared<PxSprite>(ClientPrefs::middleScroll ? PlayState::STRUM_X_MIDDLESCROLL : PlayState::STRUM_X, 50);
    strumLine->makeGraphic(PxG::width, 10);
    if (ClientPrefs::downScroll) strumLine->set_y(PxG::height - 150);
    strumLine->scrollFactor->set(0, 0);

    // Groups added earlier are drawn further back, so the rating pop-ups lie behind the receptors,
    // and the notes, added in generateSong, lie in front of both.
    comboGroup = std::make_shared<PxTypedGroup<PxSprite>>();
    add(comboGroup);
    strumLineNotes = std::make_shared<PxTypedGroup<StrumNote>>();
    opponentStrums = std::make_shared<PxTypedGroup<StrumNote>>();
    playerStrums = std::make_shared<PxTypedGroup<StrumNote>>();
    add(strumLineNotes);
    // The opponent's row goes first so that it takes slots 0 to 3 of strumLineNotes, which
    // StrumPlayAnim relies on.
    generateStaticArrows(0);
    generateStaticArrows(1);

    grpNoteSplashes = std::make_shared<PxTypedGroup<NoteSplash>>();
    add(grpNoteSplashes);
    auto splash = std::make_shared<NoteSplash>(100, 100, 0);
    grpNoteSplashes->add(splash);
    splash->set_alpha(0);

    const std::string song = PlayState::SONG.field("song").toString();
    // The sound object exists even when the chart needs no voices, so the later calls to play,
    // pause or set the volume act on an empty track.
    vocals = std::make_shared<PxSound>();
    if (PlayState::SONG.field("needsVoices").isTruthy()) vocals->loadEmbedded(Paths::voices(song));
    if (PxG::sound && PxG::sound->list) PxG::sound->list->add(vocals);

    generateSong(song);

    // Each note type's script runs once, now, and is stopped a moment later.
    for (const std::string& type : noteTypeMap->keys()) {
        if (!editorPlayScriptName(type)) {
            RT_TRACE("The note type \"" + type + "\" is no file name; its script is not run");
            continue;
        }
        const std::string path = Paths::modFolders("custom_notetypes/" + type + ".lua");
        if (!platform::FileSystem::exists(path)) continue;
        auto host = std::make_shared<EditorLua>(path);
        // The closure owns the host, which keeps it alive past this turn of the loop until the
        // callback stops it 0.1 s later.
        std::make_shared<PxTimer>()->start(0.1, rt::func([host](const rt::Dynamic&) { host->stop(); }));
    }
    // The map serves only the loading: from here on noteTypeMap is null, also for code that reads
    // the field by name.
    noteTypeMap->clear();
    noteTypeMap = nullptr;

    scoreTxt = editorPlayText(0, PxG::height - 50, PxG::width, "Hits: 0 | Misses: 0", 20, "center", 1.25);
    scoreTxt->set_visible(!ClientPrefs::hideHud);
    add(scoreTxt);
    beatTxt = editorPlayText(10, 610, PxG::width, "Beat: 0", 20, "center", 1.25);
    add(beatTxt);
    stepTxt = editorPlayText(10, 640, PxG::width, "Step: 0", 20, "center", 1.25);
    add(stepTxt);
    add(editorPlayText(10, PxG::height - 24, 0, "Press ESC to Go Back to Chart Editor", 16, "left", 2));

    if (PxG::mouse) PxG::mouse->set_visible(false);
    // In controller mode no key events are listened for; keyShit makes them from the controller's
    // state each frame instead.
    if (!ClientPrefs::controllerMode) listenToKeys(true);
    MusicBeatState::create();
}

// The argument is ignored and the song's name is read from the chart. Both tracks end up loaded,
// paused and silent, and startSong makes them heard.
void EditorPlayState::generateSong(const std::string&) {
    const std::string song = PlayState::SONG.field("song").toString();
    if (PxG::sound) {
        PxG::sound->playMusic(Paths::inst(song), 0, false);
        if (const auto& music = PxG::sound->music) {
            music->pause();
            // The music belongs to PxG::sound and can outlive this screen, so its callback holds
            // the state weakly and does nothing once the state is gone.
            const std::weak_ptr<EditorPlayState> self = std::static_pointer_cast<EditorPlayState>(shared_from_this());
            music->onComplete = rt::func([self] {
                if (auto s = self.lock()) s->endSong();
            });
        }
    }
    if (vocals) {
        vocals->pause();
        vocals->set_volume(0);
    }
    Conductor::changeBPM(bpm_);

    notes = std::make_shared<PxTypedGroup<Note>>();
    add(notes);
    const rt::Dynamic sections = PlayState::SONG.field("notes");
    // Holds are cut at the instrumental's end: nothing past it is shown.
    const double songEnd = PxG::sound && PxG::sound->music && PxG::sound->music->get_length() > 0
                               ? PxG::sound->music->get_length()
                               : std::numeric_limits<double>::infinity();
    // A chart whose "notes" is no array leaves the list empty, and the play-test then runs without
    // notes.
    if (sections.isArray() && sections.asArray())
        for (const rt::Dynamic& section : *sections.asArray())
            NoteLanes::addSection(section, unspawnNotes, speed_, noteTypeMap.get(), startPos, songEnd, true);
    // Sections need not list their notes in time order, so the whole list is ordered once before
    // update spawns from it. Being stable, the sort keeps notes of equal time in chart order.
    std::stable_sort(unspawnNotes.begin(), unspawnNotes.end(),
                     [this](const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) { return sortByShit(a, b) < 0; });
    generatedMusic = true;
}

int32_t EditorPlayState::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) const {
    // A missing note is treated like one with a NaN time. Times 1000 and 1500 give -1, a null
    // against 1500 gives 1, and two nulls give 0. Without the NaN rule such a note would compare
    // equal to every other, which breaks the ordering std::stable_sort requires.
    const double x = a ? a->strumTime : NAN, y = b ? b->strumTime : NAN;
    // A NaN sorts last, so the order stays total.
    if (std::isnan(x)) return std::isnan(y) ? 0 : 1;
    if (std::isnan(y)) return -1;
    return x < y ? -1 : x > y ? 1 : 0;
}

void EditorPlayState::generateStaticArrows(int32_t player) {
    const double y = strumLine ? strumLine->y : 50;
    for (int32_t i = 0; i < 4; ++i) {
        // Player 0 is the opponent, 1 the player. With middle scroll the opponent's row is faded
        // to 0.35 so it doesn't compete with the centred one.
        const double targetAlpha = player < 1 && ClientPrefs::middleScroll ? 0.35 : 1;
        auto arrow = std::make_shared<StrumNote>(
            ClientPrefs::middleScroll ? PlayState::STRUM_X_MIDDLESCROLL : PlayState::STRUM_X, y, i, player);
        arrow->set_alpha(targetAlpha);
        if (player == 1) {
            playerStrums->add(arrow);
        } else {
            if (ClientPrefs::middleScroll) {
                // Splits the opponent's row around the player's: lanes 0 and 1 move right by 310,
                // lanes 2 and 3 by a further half screen plus 25. At a width of 1280 that is 310
                // and 975.
                arrow->set_x(arrow->x + 310);
                if (i > 1) arrow->set_x(arrow->x + PxG::width * 0.5 + 25);
            }
            opponentStrums->add(arrow);
        }
        // Every receptor sits in two groups: its side's own, indexed by lane, and this shared one,
        // which is the group added to the state.
        strumLineNotes->add(arrow);
        arrow->postAddedToGroup();
    }
}

void EditorPlayState::update(double elapsed) {
    if (PxG::keys && PxG::keys->checkStatus(PxKey::ESCAPE, PxInputStatus::JUST_PRESSED)) {
        if (PxG::sound && PxG::sound->music) PxG::sound->music->pause();
        if (vocals) vocals->pause();
        // The call doesn't end the frame: the clock, notes and keys below still run once more, and
        // go on running if there is no editor to return to.
        requestEditor();
    }

    if (startingSong) {
        // With a start at 10000 ms and a 500 ms beat, a first frame of 16 ms leaves the timer at
        // 484 and the clock at 9516. The frame that takes the timer below 0 starts the tracks.
        timerToStart -= elapsed * 1000;
        Conductor::songPosition = startPos - timerToStart;
        if (timerToStart < 0) startSong();
    } else {
        Conductor::songPosition += elapsed * 1000;
    }

    // Spawning comes after the clock has moved and before updateNotes, so a note that falls due is
    // placed in the same frame it appears. keyShit then works on what updateNotes has left in
    // play.
    if (notes) NoteLanes::spawnDue(*notes, unspawnNotes, speed_);
    if (generatedMusic) updateNotes();
    keyShit();

    std::string line = "Hits: ";
    rt::appendInt(line, songHits);
    line.append(" | Misses: ");
    rt::appendInt(line, songMisses);
    if (scoreTxt && scoreTxt->get_text() != line) scoreTxt->set_text(line);
    if (beatTxt) beatTxt->set_text("Beat: " + std::to_string(curBeat));
    if (stepTxt) stepTxt->set_text("Step: " + std::to_string(curStep));

    MusicBeatState::update(elapsed);
}

void EditorPlayState::updateNotes() {
    // Length of a beat in ms: 500 at 120 BPM. chartTempo keeps bpm_ positive, so the division
    // holds.
    const double beatMs = 60 / bpm_ * 1000;
    noteBounds_.beginFrame();
    // By slot, staying on a slot whose note left it: the note that moved into it is placed this
    // frame too.
    for (int32_t i = 0; i < notes->slotCount();) {
        std::shared_ptr<Note> note = notes->memberAt(i);
        if (note && note->exists && note->alive) passNote(note, beatMs, speed_);
        // With slots A, B, C, removing A may bring B into slot 0, so i stays and B is handled
        // next. If removal leaves the slot empty instead, the next turn finds null and moves on.
        // Each repeat takes a note out, so the loop ends.
        if (note && notes->memberAt(i) != note) continue;
        ++i;
    }
    NoteLanes::coverStacked(*notes);
}

// One frame of one note: place it at its receptor, let the opponent hit it if due, then retire it
// once it has left the screen. The caller must expect the note to be gone from its slot
// afterwards.
void EditorPlayState::passNote(const std::shared_ptr<Note>& note, double beatMs, double speed) {
    Note& n = *note;
    const int32_t lane = laneOf(n.noteData);
    const auto& strums = n.mustPress ? playerStrums : opponentStrums;
    const StrumNotePtr strum = strums && lane >= 0 ? strums->memberAt(lane) : nullptr;
    // A script may have sent a note to a lane that has no receptor: it leaves play.
    if (!strum) {
        removeNote(note);
        return;
    }
    NoteLanes::place(n, *strum, speed, beatMs, bpm_);

    // Past the frame's bound a note due a hit or a miss waits, as it is, for the next frame.
    if (!n.mustPress && n.wasGoodHit && !n.hitByOpponent && !n.ignoreNote) {
        // Leaving before anything is changed is what makes the wait harmless: hitByOpponent is
        // still false, so the same test succeeds on the next frame.
        if (!noteBounds_.frameHasRoom()) return;
        noteBounds_.ended(1);
        if (PlayState::SONG.field("needsVoices").isTruthy() && vocals) vocals->set_volume(1);
        // Pieces in the middle of a hold keep the receptor lit for 0.3 s, long enough for the next
        // piece to renew it; plain notes and a hold's end piece use 0.15 s.
        const double t = n.isSustainNote && !endsWith(animName(n), "end") ? 0.3 : 0.15;
        StrumPlayAnim(true, lane, t);
        // Hold pieces stay in play and scroll on, so this flag is what stops them hitting again on
        // every later frame. A plain note is removed at once.
        n.hitByOpponent = true;
        if (!n.isSustainNote) {
            removeNote(note);
            return;
        }
    }

    // The note must be wholly off screen: with upscroll a note 100 high has passed when y is below
    // -100, with downscroll when its top is below the bottom edge.
    const bool passed = ClientPrefs::downScroll ? n.y > PxG::height : n.y < -n.height;
    if (!passed) return;
    // Only the player's notes can be missed. Opponent notes, and the player's hold pieces that
    // were hit in time, skip this block and are just removed.
    if (n.mustPress && (n.tooLate || !n.wasGoodHit)) {
        if (!noteBounds_.frameHasRoom()) return;
        noteBounds_.ended(1);
        // A doubled chart note costs one miss: its twins go without one.
        NoteLanes::removeTwins(*notes, note, 10);
        // An ignoreNote leaves without a penalty. The miss is counted directly, not through
        // noteMiss, so no miss sound plays and the combo keeps its value.
        if (!n.ignoreNote) {
            songMisses = rt::addInt(songMisses, 1);
            if (vocals) vocals->set_volume(0);
        }
    }
    removeNote(note);
}

void EditorPlayState::removeNote(const std::shared_ptr<Note>& note) { NoteLanes::remove(notes.get(), note); }

void EditorPlayState::startSong() {
    startingSong = false;
    if (PxG::sound && PxG::sound->music) {
        const PxSoundPtr& music = PxG::sound->music;
        // Both tracks are set to the same time before they play, so they start in step with each
        // other and with the clock.
        music->set_time(startPos);
        music->play();
        music->set_volume(1);
    }
    if (vocals) {
        vocals->set_volume(1);
        vocals->set_time(startPos);
        vocals->play();
    }
}

void EditorPlayState::stepHit() {
    MusicBeatState::stepHit();
    // Only against music that sounds: a chart without an instrumental keeps the frame clock.
    const PxSoundPtr music = PxG::sound ? PxG::sound->music : nullptr;
    if (startingSong || !music || !music->get_playing()) return;
    // Up to 20 ms either way is tolerated. Music at 5030 against a clock at 5000 is 30 off and
    // resyncs; at 5015 nothing happens.
    const double drift = music->get_time() - Conductor::songPosition;
    if (drift > 20 || drift < -20) resyncVocals();
}

void EditorPlayState::resyncVocals() {
    // The instrumental leads: the clock takes its time, then the vocals are moved to the clock.
    // The vocals are paused first so they don't sound while being moved. Without an instrumental
    // they stay paused.
    if (vocals) vocals->pause();
    if (!PxG::sound || !PxG::sound->music) return;
    const PxSoundPtr& music = PxG::sound->music;
    music->play();
    Conductor::songPosition = music->get_time();
    if (vocals) {
        vocals->set_time(Conductor::songPosition);
        vocals->play();
    }
}

void EditorPlayState::beatHit() {
    MusicBeatState::beatHit();
    if (!generatedMusic || !notes) return;
    // Puts the notes furthest from the receptors first, so the nearest are drawn last and on top.
    // Upscroll has the later notes at larger y, downscroll at smaller y, hence the two orders.
    const int32_t order = ClientPrefs::downScroll ? PxSort::ASCENDING : PxSort::DESCENDING;
    notes->sort([](int32_t o, const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
        return a && b ? PxSort::byY(o, a, b) : 0;
    }, order);
}

void EditorPlayState::endSong() { requestEditor(); }

void EditorPlayState::requestEditor() {
    const PxStatePtr editor = editorScreen ? editorScreen() : nullptr;
    if (!editor) {
        RT_TRACE("Chart editor is not available");
        return;
    }
    MusicBeatState::switchState(LoadingState::getNextState(editor, false));
}

void EditorPlayState::onFocus() {
    // Regaining focus during the lead-in must not start the vocals early; startSong does that.
    if (vocals && !startingSong) vocals->play();
    MusicBeatState::onFocus();
}

void EditorPlayState::onFocusLost() {
    if (vocals) vocals->pause();
    MusicBeatState::onFocusLost();
}

void EditorPlayState::destroy() {
    if (PxG::sound && PxG::sound->music) {
        // Cleared before the stop, so that ending the music here can't call endSong and ask for
        // another screen switch while this one is being torn down.
        PxG::sound->music->onComplete = rt::Function();
        PxG::sound->music->stop();
    }
    if (vocals) {
        vocals->stop();
        vocals->destroy();
    }
    // Goes by what was registered, not by the controller setting, which may have changed since
    // create.
    if (listening_) listenToKeys(false);
    MusicBeatState::destroy();
}

void EditorPlayState::listenToKeys(bool on) {
    // The handlers hold a bare this, so they must be taken off before the state goes away; destroy
    // does it.
    NoteLanes::listenToKeys(this, weak_from_this(), on, [this](platform::KeyboardEvent& e) { onKeyPress(e); },
                            [this](platform::KeyboardEvent& e) { onKeyRelease(e); });
    listening_ = on;
}

void EditorPlayState::StrumPlayAnim(bool isDad, int32_t id, double time) {
    // strumLineNotes holds the opponent's receptors in its first four slots, so the lane number
    // serves as index in either group. An id that is no lane is dropped.
    const auto& group = isDad ? strumLineNotes : playerStrums;
    if (!group || laneOf(id) < 0) return;
    if (StrumNotePtr spr = group->memberAt(id)) {
        spr->playAnim("confirm", true);
        spr->resetAnim = time;
    }
}

void EditorPlayState::sayGo() {
    auto go = std::make_shared<PxSprite>();
    go->loadGraphic(Paths::image("go"));
    go->scrollFactor->set(0, 0);
    go->updateHitbox();
    go->screenCenter();
    go->set_antialiasing(ClientPrefs::globalAntialiasing);
    add(go);
    go->set_y(go->y + 100);
    const std::weak_ptr<EditorPlayState> self = std::static_pointer_cast<EditorPlayState>(shared_from_this());
    // The fade lasts one beat, in seconds: 0.5 for a crochet of 500 ms. The callback owns the
    // sprite but holds the state weakly, so the sprite is destroyed even if the state went first.
    PxTween::tween(editorPlayObject(go), rt::Dynamic(rt::makeRecord({{"y", go->y}, {"alpha", 0}})),
                   Conductor::crochet / 1000,
                   rt::makeRecord({{"ease", rt::staticFunction(&PxEase::cubeInOut)},
                                   {"onComplete", rt::func([self, go](const rt::Dynamic&) {
                                        if (auto s = self.lock()) s->remove(go, true);
                                        go->destroy();
                                    })}}));
    if (PxG::sound) PxG::sound->play(Paths::sound("introGo"), 0.6);
}

void EditorPlayState::describe(rt::ClassBuilder<EditorPlayState>& c) {
    // These strings are how scripts and other by-name callers reach the class, so renaming a C++
    // member must leave its string alone.
    c.name("editors.EditorPlayState").parent<MusicBeatState>();
    c.constructor<double>({"startPos"});
    c.field("strumLine", &EditorPlayState::strumLine);
    c.field("comboGroup", &EditorPlayState::comboGroup);
    c.field("strumLineNotes", &EditorPlayState::strumLineNotes);
    c.field("opponentStrums", &EditorPlayState::opponentStrums);
    c.field("playerStrums", &EditorPlayState::playerStrums);
    c.field("grpNoteSplashes", &EditorPlayState::grpNoteSplashes);
    c.field("notes", &EditorPlayState::notes);
    c.field("unspawnNotes", &EditorPlayState::unspawnNotes);
    c.field("generatedMusic", &EditorPlayState::generatedMusic);
    c.field("vocals", &EditorPlayState::vocals);
    c.field("startOffset", &EditorPlayState::startOffset);
    c.field("startPos", &EditorPlayState::startPos);
    c.field("scoreTxt", &EditorPlayState::scoreTxt);
    c.field("stepTxt", &EditorPlayState::stepTxt);
    c.field("beatTxt", &EditorPlayState::beatTxt);
    c.field("timerToStart", &EditorPlayState::timerToStart);
    c.field("noteTypeMap", &EditorPlayState::noteTypeMap);
    c.field("keysArray", &EditorPlayState::keysArray);
    c.field("songHits", &EditorPlayState::songHits);
    c.field("songMisses", &EditorPlayState::songMisses);
    c.field("startingSong", &EditorPlayState::startingSong);
    c.field("combo", &EditorPlayState::combo);
    c.field("COMBO_X", &EditorPlayState::COMBO_X);
    c.field("COMBO_Y", &EditorPlayState::COMBO_Y);
    c.method("generateSong", &EditorPlayState::generateSong, {""});
    c.method("generateStaticArrows", &EditorPlayState::generateStaticArrows);
    c.method("startSong", &EditorPlayState::startSong);
    c.method("resyncVocals", &EditorPlayState::resyncVocals);
    c.method("endSong", &EditorPlayState::endSong);
    c.method("sayGo", &EditorPlayState::sayGo);
    c.method("StrumPlayAnim", &EditorPlayState::StrumPlayAnim);
    c.method("sortByShit", &EditorPlayState::sortByShit);
    // By name a key event is its key code: that is all the two listeners read of it.
    c.method("onKeyPress", [](EditorPlayState& ps, int32_t keyCode) {
        // Outside controller mode onKeyPress still asks the key manager, so a call by name does
        // nothing unless that key really went down this frame.
        platform::KeyboardEvent e(platform::KeyboardEvent::KEY_DOWN, true, false, 0, keyCode);
        ps.onKeyPress(e);
    });
    c.method("onKeyRelease", [](EditorPlayState& ps, int32_t keyCode) {
        platform::KeyboardEvent e(platform::KeyboardEvent::KEY_UP, true, false, 0, keyCode);
        ps.onKeyRelease(e);
    });
    c.method("getKeyFromEvent", &EditorPlayState::getKeyFromEvent);
    c.method("keyShit", &EditorPlayState::keyShit);
    c.method("goodNoteHit", &EditorPlayState::goodNoteHit);
    c.method("noteMiss", &EditorPlayState::noteMiss, {1});
    c.method("popUpScore", &EditorPlayState::popUpScore);
    c.method("spawnNoteSplash", &EditorPlayState::spawnNoteSplash, {rt::Dynamic()});
    c.method("spawnNoteSplashOnNote", &EditorPlayState::spawnNoteSplashOnNote);
}
