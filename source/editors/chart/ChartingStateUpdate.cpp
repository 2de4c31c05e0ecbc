// The chart editor's frame: the strum line on the music, page turns while it plays, the mouse on
// the grid, every key binding, receptor lights and hit sounds, the metronome and the info text.

#include "source/editors/chart/ChartingState.h"
#include "source/editors/EditorFile.h"
#include "source/editors/playtest/EditorPlayState.h"

#include "engine/addons/ui/PxUITabMenu.h"

#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/PxInputText.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxMath.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/util/PxColor.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/content/StageData.h"
#include "source/editors/chart/ChartAudio.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/PlayState.h"
#include "source/play/StrumNote.h"
#include "source/screens/AttachedSprite.h"
#include "source/screens/FrontScreenLinks.h"
#include "source/screens/LoadingState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Without a keyboard object both helpers answer false, so every key test below reads as "not
// pressed" instead of needing its own null check.
bool justPressed(int32_t key) { return PxG::keys && PxG::keys->justPressed->check(key); }
bool held(int32_t key) { return PxG::keys && PxG::keys->pressed->check(key); }

}  // namespace

// The height comes from the current section's steps and the zoom, not from gridBG's own height, so
// grid drawn below the current section does not count. The comparisons are strict after flooring:
// a pointer exactly on the left or top edge is outside.
bool ChartingState::insideGrid(double x, double y) const {
    if (!gridBG) return false;
    const double mx = std::floor(x), my = std::floor(y);
    return mx > gridBG->x && mx < gridBG->x + gridBG->width && my > gridBG->y &&
           my < gridBG->y + GRID_SIZE * usableLength(curSection) * zoomFactor();
}

// Both ends pause the music and rewind it to 0; running past the end also refreshes the section. A
// length of 0 is exempt, since otherwise a sound without a known length would be rewound as soon
// as it moved.
void ChartingState::correctMusicBounds() {
    const auto m = music();
    if (!m) return;
    if (m->get_time() < 0) {
        m->pause();
        m->set_time(0);
    } else if (m->get_length() > 0 && m->get_time() > m->get_length()) {
        m->pause();
        m->set_time(0);
        changeSection();
    }
}

void ChartingState::placeStrumLine() {
    const double zoom = zoomFactor();
    // The zoom is normally far below the section's length in milliseconds, so fmod returns it
    // unchanged: zoom 2 against 125 * 16 = 2000 stays 2. A step length of 0 makes fmod return NaN,
    // which the negated test below catches as well as 0, and the plain zoom is used.
    double z = std::fmod(zoom, Conductor::stepCrochet * usableLength(curSection));
    if (!(z > 0)) z = zoom;
    const double y = getYfromStrum((Conductor::songPosition - sectionStartTime()) / z);
    // A NaN or infinite position would spread from here to the receptors and the camera, which
    // both copy this y, so it becomes 0.
    strumLine->set_y(std::isfinite(y) ? y : 0);
    for (int32_t i = 0; i < strumLineNotes->slotCount(); ++i)
        if (auto r = strumLineNotes->memberAt(i)) r->set_y(strumLine->y);
}

// Tells whether the editor's keys must rest, because a text field has the focus or a drop-down
// list is open. The volume keys are told about typing on each call, in both states, so this has to
// run once per frame; an open list blocks the editor's keys but does not count as typing.
bool ChartingState::inputBlocked() {
    bool typing = false;
    for (const auto& input : blockPressWhileTypingOn)
        if (input && input->hasFocus) typing = true;
    if (!typing)
        for (const auto& field : EditorFile::stepperFields(blockPressWhileTypingOnStepper))
            if (field->hasFocus) typing = true;
    EditorFile::volumeKeys(typing);
    if (typing) return true;
    for (const auto& menu : blockPressWhileScrolling)
        if (menu && menu->dropPanel && menu->dropPanel->visible) return true;
    return false;
}

// The song position and strum line are worked out twice: first for the page turn and the mouse,
// then again after the keys, which may have moved the music. If updateKeys reports that the editor
// was left, the rest of the frame is skipped, including the base class update.
void ChartingState::update(double elapsed) {
    curStep = recalculateSteps();
    correctMusicBounds();
    Conductor::songPosition = musicTime();
    if (UI_songTitle) _song.setField("song", UI_songTitle->text);
    placeStrumLine();
    if (PxG::mouse) PxG::mouse->set_visible(true);
    camPos->set_y(strumLine->y);

    if (!disableAutoScrolling || !disableAutoScrolling->checked) {
        // The page turns forward once the line reaches half of the grid's height. The next section
        // is created first if the song has none, so that there is one to turn to.
        if (std::ceil(strumLine->y) >= gridBG->height / 2) {
            if (sectionAt(curSection + 1).isNull()) addSection();
            changeSection(curSection + 1, false);
        } else if (strumLine->y < -10) {
            changeSection(curSection - 1, false);
        }
    }

    const double mx = PxG::mouse ? PxG::mouse->x : 0, my = PxG::mouse ? PxG::mouse->y : 0;
    // The marker is placed before the click is handled: a note goes where the click is, also when
    // the pointer came there in this very frame (back from a file dialog, or a jump).
    if (insideGrid(mx, my)) {
        dummyArrow->set_visible(true);
        // Snapping floors to whole cells: with cells of 40, an x of 130 becomes 120. Holding Shift
        // leaves y at the pointer, so the marker can stand between two rows.
        dummyArrow->set_x(std::floor(mx / GRID_SIZE) * GRID_SIZE);
        dummyArrow->set_y(held(PxKey::SHIFT) ? my : std::floor(my / GRID_SIZE) * GRID_SIZE);
    } else {
        dummyArrow->set_visible(false);
    }
    if (PxG::mouse && PxG::mouse->get_justPressed()) {
        // The grid has one camera: the mouse's world point against each drawn note's box. One
        // drawn note per click: an edit redraws the grid.
        if (const auto note = firstShownAt(mx, my)) {
            // Control only selects, Alt selects and applies the current note type, and a plain
            // click deletes. The grid test comes last, so a new note is added only where no drawn
            // note was hit.
            if (held(PxKey::CONTROL)) {
                selectNote(*note);
            } else if (held(PxKey::ALT)) {
                selectNote(*note);
                if (curSelectedNote) {
                    const auto known = noteTypeIntMap.find(currentType);
                    // Slot 3 of a note holds its type. A type without a name in the map is stored
                    // as null.
                    rt::Dynamic(curSelectedNote).setAt(3, known != noteTypeIntMap.end() ? rt::Dynamic(known->second) : rt::Dynamic());
                }
                updateGrid();
            } else {
                deleteNote(*note);
            }
        } else if (insideGrid(mx, my)) {
            addNote();
        }
    }

    if (inputBlocked()) {
        // Enter takes the focus off the text fields. The key handler does not run in this frame,
        // so the Enter that ends typing does not also start the song.
        if (justPressed(PxKey::ENTER))
            for (const auto& input : blockPressWhileTypingOn)
                if (input && input->hasFocus) input->set_hasFocus(false);
    } else if (!updateKeys(elapsed)) {
        return;
    }

    // Written each frame, so tempBpm is the value that counts and a different "bpm" put into the
    // song elsewhere is replaced here.
    _song.setField("bpm", tempBpm);
    strumLineNotes->set_visible(vortex);
    quant->set_visible(vortex);
    correctMusicBounds();
    Conductor::songPosition = musicTime();
    placeStrumLine();
    camPos->set_y(strumLine->y);
    const bool playing = music() && music()->get_playing();
    for (int32_t i = 0; i < strumLineNotes->slotCount(); ++i)
        if (auto r = strumLineNotes->memberAt(i)) r->set_alpha(playing ? 1 : 0.35);

    // Times are shown in seconds with at most two decimals: 12346 ms becomes 12.35.
    const auto fmt = [](double v) { return rt::Dynamic(PxMath::roundDecimal(v, 2)).toString(); };
    bpmTxt->set_text(fmt(Conductor::songPosition / 1000) + " / " + fmt((music() ? music()->get_length() : 0) / 1000) +
                     "\nSection: " + std::to_string(curSection) + "\n\nBeat: " + std::to_string(curBeat) +
                     "\n\nStep: " + std::to_string(curStep));

    // Must run before lastConductorPos is updated below: the notes to sound are those between the
    // last frame's position and this one's.
    playBack();

    // The position must have changed, so a paused song does not repeat a tick that it happens to
    // stand on.
    if (metronome && metronome->checked && lastConductorPos != Conductor::songPosition &&
        ChartAudio::metronomeTicks(Conductor::songPosition, lastConductorPos, metronomeStepper->value, metronomeOffsetStepper->value))
        ChartAudio::playMetronome();
    lastConductorPos = Conductor::songPosition;
    MusicBeatState::update(elapsed);
}

// Handles the keys for one frame. It returns false only when Backspace has left for the hub, which
// tells update to stop there; the other keys, including those that start a play state, let the
// frame run on.
bool ChartingState::updateKeys(double) {
    const bool shift = held(PxKey::SHIFT);
    if (justPressed(PxKey::ESCAPE)) {
        // Saved before the switch so that the chart survives the playtest, which starts at the
        // beginning of the current section.
        autosaveSong();
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<EditorPlayState>(sectionStartTime()), false));
    }
    if (justPressed(PxKey::ENTER)) {
        autosaveSong();
        if (PxG::mouse) PxG::mouse->set_visible(false);
        // The song is handed over through this static before the PlayState is constructed, and
        // both tracks are stopped so that the editor's playback does not run on into it.
        PlayState::SONG = _song;
        if (auto m = music()) m->stop();
        if (vocals) vocals->stop();
        StageData::loadDirectory(_song);
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
    }
    // Slot 1 is the lane. Events have a negative lane and are left out, since Q and E change the
    // sustain, by one step per press.
    if (curSelectedNote && numberOr(rt::Dynamic(curSelectedNote).at(1), 0) > -1) {
        if (justPressed(PxKey::E)) changeNoteSustain(Conductor::stepCrochet);
        if (justPressed(PxKey::Q)) changeNoteSustain(-Conductor::stepCrochet);
    }
    if (justPressed(PxKey::BACKSPACE)) {
        // The hub leads to other songs; none of them was started from this editor.
        PlayState::chartingMode = false;
        MusicBeatState::switchState(FrontScreenLinks::editorHub());
        if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
        if (PxG::mouse) PxG::mouse->set_visible(false);
        return false;
    }
    if (justPressed(PxKey::Z) && curZoom > 0) {
        --curZoom;
        updateZoom();
    }
    // The size is cast to a signed type before 1 is subtracted. With an empty list this gives -1
    // and the key does nothing, where an unsigned size would wrap to a huge limit.
    if (justPressed(PxKey::X) && curZoom < static_cast<int32_t>(zoomList.size()) - 1) {
        ++curZoom;
        updateZoom();
    }
    if (justPressed(PxKey::TAB)) {
        // The menu keeps its tabs by name; Tab steps through the first three as the editor made them.
        const auto shown = std::find(tabNames.begin(), tabNames.end(), UI_box->get_selected_tab_id());
        // From tab 2, Tab gives 3 and wraps to 0; from tab 0, Shift+Tab gives -1 and wraps to 2.
        // If the shown tab is not in the list, find gives the end position, and a forward step
        // from there also lands on 0 when there are at least two names.
        int32_t tab = static_cast<int32_t>(shown - tabNames.begin()) + (shift ? -1 : 1);
        if (tab < 0) tab = 2;
        if (tab >= 3) tab = 0;
        UI_box->set_selected_tab_id(tabNames[static_cast<size_t>(tab)]);
    }
    const auto m = music();
    if (justPressed(PxKey::SPACE) && m) {
        if (m->get_playing()) {
            m->pause();
            if (vocals) vocals->pause();
        } else {
            // The vocals are moved to the music's time before the music starts again, so both
            // tracks continue from the same point even if one was moved while paused.
            if (vocals) {
                vocals->play();
                vocals->pause();
                vocals->set_time(m->get_time());
                vocals->play();
            }
            m->play();
        }
    }
    if (justPressed(PxKey::R)) resetSection(shift);
    // Used after each manual move of the music. It leaves the vocals paused, as the music is, so
    // they do not sound on their own.
    const auto alignVocals = [this, &m] {
        if (vocals && m) {
            vocals->pause();
            vocals->set_time(m->get_time());
        }
    };
    if (PxG::mouse && PxG::mouse->wheel != 0 && m) {
        m->pause();
        // A positive wheel value goes back in time, by 0.8 of a step per unit: with a step of 125
        // ms that is 100 ms.
        m->set_time(m->get_time() - PxG::mouse->wheel * Conductor::stepCrochet * 0.8);
        alignVocals();
    }
    if ((held(PxKey::W) || held(PxKey::S)) && m) {
        m->pause();
        const double factor = held(PxKey::CONTROL) ? 0.25 : shift ? 4 : 1;
        // Holding the key moves 700 ms of song per second, 175 with Control and 2800 with Shift.
        // Control wins over Shift, and W wins over S. Scaling by the elapsed time keeps the speed
        // independent of the frame rate.
        const double amount = 700 * PxG::elapsed * factor;
        m->set_time(m->get_time() + (held(PxKey::W) ? -amount : amount));
        alignVocals();
    }
    if (vortex) updateVortexKeys();

    const int32_t k = shift ? 4 : 1;
    // In vortex mode the left and right arrows choose the quant instead, so only A and D turn
    // pages there.
    if ((justPressed(PxKey::RIGHT) && !vortex) || justPressed(PxKey::D)) changeSection(curSection + k);
    if ((justPressed(PxKey::LEFT) && !vortex) || justPressed(PxKey::A)) {
        // Going back from the first section wraps to the last one, whether or not Shift is held.
        if (curSection <= 0) changeSection(static_cast<int32_t>(sections()->size()) - 1);
        else changeSection(curSection - k);
    }
    return true;
}

// Keys of the vortex mode: the number row places notes at the song position, left and right choose
// the quant, up and down move the music along the quant's lines.
void ChartingState::updateVortexKeys() {
    const int32_t style = held(PxKey::SHIFT) ? 3 : currentType;
    const double conductorTime = Conductor::songPosition;
    // Relies on the key codes from ONE onwards being consecutive, so that lane 0 is key 1 and lane
    // 7 is key 8.
    for (int32_t lane = 0; lane < 8; ++lane)
        if (justPressed(PxKey::ONE + lane)) doANoteThing(conductorTime, lane, style);

    const double q = quants[static_cast<size_t>(curQuant)];
    const double daTime = Conductor::stepCrochet * q;
    std::vector<double> positions;
    const double start = sectionStartTime();
    // The lines start at the section and span about 32 steps. With q = 4 and a step of 125 ms that
    // is 8 lines, 500 ms apart. They are built before the arrows below change the quant, so a new
    // quant applies from the next frame.
    for (int32_t i = 0; i < static_cast<int32_t>(32 / q); ++i) positions.push_back(start + daTime * i);

    if (justPressed(PxKey::LEFT)) curQuant = std::max(0, curQuant - 1);
    if (justPressed(PxKey::RIGHT)) curQuant = std::min(static_cast<int32_t>(quants.size()) - 1, curQuant + 1);
    quant->animation->play("q", true, false, curQuant);

    const auto m = music();
    if (!m || !(justPressed(PxKey::UP) || justPressed(PxKey::DOWN))) return;
    m->pause();
    updateCurStep();
    double target = m->get_time();
    // Up snaps back to the nearest line at or before the current time and aims one line further.
    // With lines every 500 ms and the music at 700, it is set to 500 and the target is 0; Down
    // sets it to 1000 and aims at 1500. Comparing whole milliseconds keeps a tiny fraction from
    // skipping the line the music stands on.
    if (held(PxKey::UP)) {
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            if (std::ceil(m->get_time()) >= std::ceil(*it)) {
                m->set_time(*it);
                break;
            }
        target = m->get_time() - daTime;
    } else {
        for (double p : positions)
            if (std::floor(m->get_time()) <= std::floor(p)) {
                m->set_time(p);
                break;
            }
        target = m->get_time() + daTime;
    }
    // The music is already on the line; the tween slides its time from there to the target in a
    // tenth of a second.
    PxTween::tween(rt::Dynamic(m), rt::Dynamic(rt::makeRecord({{"time", target}})), 0.1,
                   rt::makeRecord({{"ease", rt::staticFunction(&PxEase::circOut)}}));
    if (vocals) {
        vocals->pause();
        vocals->set_time(m->get_time());
    }
    if (curSelectedNote) {
        bool anyHeld = false;
        for (int32_t lane = 0; lane < 8; ++lane) anyHeld = anyHeld || held(PxKey::ONE + lane);
        if (anyHeld) {
            const rt::Dynamic sel(curSelectedNote);
            // With its number key held, the selected note is stretched to one step before the
            // target: a note at 1000, a target of 1500 and a step of 125 give a sustain of 375.
            // The fallback -100 equals no lane, so a note without a numeric lane is left alone.
            for (int32_t lane = 0; lane < 8; ++lane)
                if (held(PxKey::ONE + lane) && numberOr(sel.at(1), -100) == lane)
                    sel.setAt(2, target - std::trunc(numberOr(sel.at(0), 0)) - Conductor::stepCrochet);
            updateGrid();
            updateNoteUI();
        }
    }
}

// Works in two passes: the entries first gather transparency, tint, lit receptors and played
// sounds, and only then are the sprites touched. Notes sharing a stack share one sprite, so its
// look is known only after all of them were read.
void ChartingState::playBack() {
    const bool mustHit = section().field("mustHitSection").isTruthy();
    const auto m = music();
    const bool playing = m && m->get_playing();
    // The selection, read once for the frame.
    const rt::Dynamic sel = curSelectedNote ? rt::Dynamic(curSelectedNote) : rt::Dynamic();
    const bool selected = curSelectedNote && sel.at(0).isNumber();
    const double selTime = selected ? sel.at(0).toNumber() : 0;
    // A selected item with a null in slot 2, where a note has its sustain, is an event and matches
    // entries with a negative column.
    const bool selEvent = selected && sel.at(2).isNull();
    const std::optional<double> selLane = selected && sel.at(1).isNumber() ? std::optional(sel.at(1).toNumber()) : std::nullopt;

    for (GridStacks::Stack& s : shownStacks.stacks()) {
        // 1 is the neutral start for the product built below.
        s.seeThrough = 1;
        s.tint.reset();
    }
    // A receptor lit again in the same frame only starts over: the last light of a frame holds.
    std::array<std::optional<double>, 8> lit{};
    std::array<bool, 4> played{};
    for (const GridStacks::Entry& e : shownStacks.entries()) {
        GridStacks::Stack& stack = shownStacks.stackOf(e);
        if (selected && e.time == selTime) {
            int32_t col = e.noteData;
            // Entries store lanes 0 to 3 plus a side, while the selection stores a grid column. A
            // note of the side that does not own the section is in the right half: lane 1 becomes
            // column 5.
            if (col > -1 && e.mustPress != mustHit) col += 4;
            if ((selEvent && col < 0) || (!selEvent && selLane && *selLane == col)) {
                colorSine += PxG::elapsed;
                // The brightness swings between 0.4 and 1, so the selected note pulses.
                const double v = 0.7 + 0.3 * std::sin(std::numbers::pi * colorSine);
                stack.tint = PxColor::fromRGBFloat(v, v, v, 0.999);
            }
        }
        // The stack lets through what each of its notes lets through: none while one is ahead of
        // the song, 0.6 for each that has passed (drawn at 0.4).
        if (e.time > Conductor::songPosition) {
            stack.seeThrough = 0;
            continue;
        }
        stack.seeThrough *= 0.6;
        // What remains was passed in this very frame, while playing, and is not an event. The
        // lower bound is exclusive and the upper one inclusive, so a note on the border of two
        // frames sounds once.
        if (e.time <= lastConductorPos || !playing || e.noteData < 0) continue;
        const int32_t d = e.noteData % 4;
        const int32_t r = e.noteData + (e.mustPress != mustHit ? 4 : 0);
        // Seconds until the receptor goes dark: a 500 ms sustain gives 0.65, a plain note 0.15.
        if (r >= 0 && r < static_cast<int32_t>(lit.size())) lit[static_cast<size_t>(r)] = e.sustain / 1000 + 0.15;
        const bool wanted = (playSoundBf && playSoundBf->checked && e.mustPress) || (playSoundDad && playSoundDad->checked && !e.mustPress);
        // At most one sound per direction and frame, shared by both sides, so stacked or mirrored
        // notes do not add up in volume.
        if (played[static_cast<size_t>(d)] || !wanted) continue;
        // The left half of the grid sounds on the left, the right half on the right.
        ChartAudio::playHitSound(ChartAudio::hitSoundName(_song.field("player1"), d), r < 4 ? -0.3 : 0.3);
        played[static_cast<size_t>(d)] = true;
    }
    for (GridStacks::Stack& s : shownStacks.stacks()) {
        if (!s.note) continue;
        // One passed note gives 1 - 0.6 = 0.4, two in a stack give 1 - 0.36 = 0.64, and a stack
        // with a note still ahead is fully opaque.
        s.note->set_alpha(1 - s.seeThrough);
        if (s.tint) s.note->set_color(*s.tint);
    }
    for (size_t r = 0; r < lit.size(); ++r) {
        if (!lit[r]) continue;
        if (auto receptor = strumLineNotes->memberAt(static_cast<int32_t>(r))) {
            receptor->playAnim("confirm", true);
            receptor->resetAnim = *lit[r];
        }
    }
}
