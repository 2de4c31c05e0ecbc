// The chart editor's grid: song time against grid y, section start times across tempo changes,
// the grid pieces, and the drawn notes, trails and labels of the shown and the next section.

#include "source/editors/chart/ChartingState.h"

#include "source/editors/AttachedPxText.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/addons/display/PxGridOverlay.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/play/Character.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/play/Note.h"
#include "source/play/PlayState.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <limits>
#include <optional>

namespace {

// A tempo a section may switch to: positive and finite; anything else keeps the tempo before it.
bool usableTempo(double bpm) { return Conductor::isUsableTempo(bpm); }

// An entry's lane as an integer (0 for what is not a number), kept well inside Int.
int32_t laneValue(const rt::Dynamic& v) {
    if (!v.isNumber()) return 0;
    const double d = v.toNumber();
    if (!std::isfinite(d)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(d), -1e6, 1e6));
}

// Element i of a chart entry, null past its end; read in place, as a redraw reads every entry.
const rt::Dynamic& elementOf(const rt::Array& list, std::size_t i) {
    static const rt::Dynamic none;
    return i < list->size() ? (*list)[i] : none;
}

}  // namespace

double ChartingState::getYfromStrum(double strumTime, bool zoomed) const {
    const double top = gridBG ? gridBG->y : 0;
    const double span = (gridBG ? gridBG->height : GRID_SIZE * 32.0 * zoomFactor()) / gridMult;
    const double z = zoomed ? zoomFactor() : 1;
    return PxMath::remapToRange(strumTime, 0, 16 * Conductor::stepCrochet, top, top + span * z);
}

double ChartingState::getStrumTime(double y, bool zoomed) const {
    const double top = gridBG ? gridBG->y : 0;
    const double span = (gridBG ? gridBG->height : GRID_SIZE * 32.0 * zoomFactor()) / gridMult;
    const double z = zoomed ? zoomFactor() : 1;
    return PxMath::remapToRange(y, top, top + span * z, 0, 16 * Conductor::stepCrochet);
}

double ChartingState::sectionStartTime(int32_t add) const {
    double bpm = numberOr(_song.field("bpm"), 0);
    if (!usableTempo(bpm)) bpm = Conductor::isUsableTempo(Conductor::bpm) ? Conductor::bpm : 100;
    double position = 0;
    const int64_t end = static_cast<int64_t>(curSection) + add;
    const rt::Array list = sections();
    for (int64_t i = 0; i < end && i < static_cast<int64_t>(list->size()); ++i) {
        const rt::Dynamic sec = sectionAt(static_cast<int32_t>(i));
        if (sec.isNull()) continue;
        if (sec.field("changeBPM").isTruthy()) {
            const double changed = numberOr(sec.field("bpm"), 0);
            if (usableTempo(changed)) bpm = changed;
        }
        position += 4 * (60000 / bpm);
    }
    return position;
}

int32_t ChartingState::recalculateSteps(double add) {
    const double time = musicTime();
    double lastStep = 0, lastTime = 0;
    for (const rt::Dynamic& change : *Conductor::bpmChangeMap) {
        const double songTime = numberOr(change.field("songTime"), 0);
        if (time > songTime) {
            lastStep = numberOr(change.field("stepTime"), 0);
            lastTime = songTime;
        }
    }
    const double step = lastStep + std::floor((time - lastTime + add) / Conductor::stepCrochet);
    curStep = std::isfinite(step) ? static_cast<int32_t>(std::clamp(step, -2e9, 2e9)) : 0;
    updateBeat();
    return curStep;
}

void ChartingState::reloadGridLayer() {
    gridLayer->clear();
    const double zoom = zoomFactor();
    const int32_t width = GRID_SIZE * 9;
    const int32_t height = static_cast<int32_t>(GRID_SIZE * 32 * zoom);
    // The deepest zooms make a grid taller than any bitmap may be: the checkerboard is painted by
    // pieces sharing one tile, and gridBG, the first piece, spans the whole grid.
    const int32_t tile = chartGridTileHeight(height);
    gridBG = PxGridOverlay::create(GRID_SIZE, GRID_SIZE, width, tile);
    if (!gridBG) {
        // Only a grid under one cell comes here; an empty sprite keeps the size for the mapping.
        gridBG = std::make_shared<PxSprite>(0, 0);
        gridBG->visible = false;
    }
    gridLayer->add(gridBG);
    for (int32_t top = tile; top < height; top += tile) {
        auto piece = std::make_shared<PxSprite>(gridBG->x, gridBG->y + top);
        piece->loadGraphicFromSprite(gridBG);
        gridLayer->add(piece);
    }
    gridBG->set_width(width);
    gridBG->set_height(height);
    if (waveformEnabled) updateWaveform();

    // Solid pieces are one pixel row stretched: no bitmap grows with the zoom.
    auto dimmer = chartGridStrip(0, gridBG->height * 0.5, GRID_SIZE * 9, std::trunc(gridBG->height * 0.5), 0xFF000000u);
    dimmer->set_alpha(0.4);
    gridLayer->add(dimmer);
    gridLayer->add(chartGridStrip(gridBG->x + gridBG->width - GRID_SIZE * 4, 0, 2, std::trunc(gridBG->height), 0xFF000000u));

    for (int k = 1; k <= 3; ++k) {
        auto beat = std::make_shared<PxSprite>(gridBG->x, 4.0 * GRID_SIZE * k * zoom);
        beat->makeGraphic(static_cast<int32_t>(gridBG->width), 1, 0x44FF0000);
        if (vortex) gridLayer->add(beat);
    }

    gridLayer->add(chartGridStrip(gridBG->x + GRID_SIZE, 0, 2, std::trunc(gridBG->height), 0xFF000000u));
    updateGrid();
}

int32_t ChartingState::chartGridTileHeight(int32_t gridHeight) {
    // Whole pairs of rows, so the pieces stack into one unbroken checkerboard.
    constexpr int32_t pair = GRID_SIZE * 2, most = GRID_SIZE * 32;
    if (gridHeight <= most) return gridHeight;
    return std::max(pair, most / pair * pair);
}

namespace {

// A strip is one row of pixels stretched: placed at (x, y), at least a pixel tall.
void placeGridStrip(PxSprite& strip, double x, double y, double height) {
    strip.setPosition(x, y);
    strip.scale->set(1, std::max(height, 1.0));
    strip.updateHitbox();
}

}  // namespace

std::shared_ptr<PxSprite> ChartingState::chartGridStrip(double x, double y, int32_t width, double height, uint32_t colour) {
    auto strip = std::make_shared<PxSprite>(x, y);
    strip->makeGraphic(std::max(width, 1), 1, static_cast<int32_t>(colour));
    placeGridStrip(*strip, x, y, height);
    return strip;
}

void ChartingState::updateGrid() {
    curRenderedNotes->clear();
    curRenderedSustains->clear();
    curRenderedNoteType->clear();
    nextRenderedNotes->clear();
    nextRenderedSustains->clear();
    // The stacks and a free label let go of their notes first: those notes are then free too.
    shownStacks.clear();
    nextStacks.clear();
    labelPool.reclaim([](AttachedPxText& label) { label.sprTracker = nullptr; });
    notePool.reclaim();
    trailPool.reclaim();

    const rt::Dynamic sec = section();
    const double sectionBpm = numberOr(sec.field("bpm"), 0);
    if (sec.field("changeBPM").isTruthy() && sectionBpm > 0) {
        Conductor::changeBPM(sectionBpm);
    } else {
        double bpm = numberOr(_song.field("bpm"), 0);
        for (int32_t i = 0; i < curSection; ++i) {
            const rt::Dynamic earlier = sectionAt(i);
            const double changed = numberOr(earlier.field("bpm"), 0);
            if (earlier.field("changeBPM").isTruthy() && usableTempo(changed)) bpm = changed;
        }
        if (usableTempo(bpm)) Conductor::changeBPM(bpm);
    }
    const NotePlacement placement = notePlacement();

    // Entries drawn alike on one spot are drawn once (ChartGridStacks.h).
    GridLook& look = scratchLook;
    const bool mustHit = sec.field("mustHitSection").isTruthy();
    for (const rt::Dynamic& entry : *sectionNotesOf(curSection)) {
        if (!entry.isArray()) continue;
        lookOf(entry.asArray(), false, placement, look);
        stackEntry(shownStacks, look, look.lane > 3 ? !mustHit : mustHit);
    }

    // The events of [from, to): the shown section's with their labels, the next one's without.
    const auto stackEvents = [&](GridStacks& stacks, double from, double to) {
        const bool next = &stacks == &nextStacks;
        for (const rt::Dynamic& entry : *events()) {
            if (!entry.isArray()) continue;
            const double t = numberOr(entry.at(0), std::numeric_limits<double>::quiet_NaN());
            if (!(t >= from && t < to)) continue;
            lookOf(entry.asArray(), next, placement, look);
            stackEntry(stacks, look, false);
        }
    };
    stackEvents(shownStacks, placement.sectionStart[0], placement.sectionStart[1]);
    if (curSection < static_cast<int32_t>(sections()->size()) - 1)
        for (const rt::Dynamic& entry : *sectionNotesOf(curSection + 1))
            if (entry.isArray()) {
                lookOf(entry.asArray(), true, placement, look);
                stackEntry(nextStacks, look, false);
            }
    stackEvents(nextStacks, placement.sectionStart[1], sectionStartTime(2));
    drawStacks(shownStacks, true, placement.skins);
    drawStacks(nextStacks, false, placement.skins);
}

void ChartingState::stackEntry(GridStacks& stacks, const GridLook& look, bool mustPress) {
    // Told apart by all that their notes show: place, kind, type and side (a note's label is its
    // type's). Their trails start at one point and are one white: together they show as the
    // longest, which the stack draws. Events on one spot are drawn alike whatever their values:
    // their labels would lie over one another, so the pile shows its first entry's, the one a
    // click takes.
    std::string& key = stackKey;
    key.clear();
    for (const double v : {look.x, look.y, static_cast<double>(look.lane), static_cast<double>(look.direction)})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    key += look.isEvent ? 'e' : look.noteType ? 't' : 'n';
    key += mustPress ? '1' : '0';
    if (look.noteType) key += *look.noteType;
    stacks.add(key, look, {look.time, look.sustain, look.isEvent ? -1 : look.direction, mustPress, 0});
}

void ChartingState::drawStacks(GridStacks& stacks, bool current, const std::string& skins) {
    int32_t eventLabels = 0;
    for (GridStacks::Stack* stack : stacks.drawingOrder()) {
        const GridLook& look = stack->look;
        auto note = drawnNote(look, skins);
        stack->note = note;
        if (!look.isEvent) note->sustainLength = stack->longest;
        if (!current) {
            // Copies at 0.6 each would let 0.4 of the backdrop through apiece.
            note->set_alpha(1 - std::pow(0.4, stack->count));
            nextRenderedNotes->add(note);
            if (!look.isEvent && note->sustainLength > 0) nextRenderedSustains->add(setupSusNote(*note));
            continue;
        }
        curRenderedNotes->add(note);
        if (!look.isEvent && note->sustainLength > 0) curRenderedSustains->add(setupSusNote(*note));
        if (note->y < -150) note->set_y(-150);
        if (look.isEvent) {
            // Each label is a picture of its own: a section of thousands of events (a hostile
            // chart's, zoomed in) would take gigabytes and seconds to lay out.
            if (eventLabels++ == kMaxEventLabels)
                RT_TRACE("The chart editor's section " + std::to_string(curSection) + " holds events on more than " +
                         std::to_string(kMaxEventLabels) + " spots; past them events are drawn without their labels");
            if (eventLabels > kMaxEventLabels) continue;
            auto label = gridLabel(true, eventLabel(look));
            label->yAdd = note->eventLength > 1 ? 8 : 0;
            label->sprTracker = note;
            curRenderedNoteType->add(label);
            continue;
        }
        if (look.typed && note->noteType && !note->noteType->empty()) {
            const auto known = noteTypeMap.find(*note->noteType);
            auto label = gridLabel(false, known != noteTypeMap.end() ? std::to_string(known->second) : "?");
            label->sprTracker = note;
            curRenderedNoteType->add(label);
        }
        note->mustPress = stacks.entries()[static_cast<size_t>(stack->first)].mustPress;
    }
}

std::string ChartingState::eventLabel(const GridLook& look) {
    // A value of megabytes would be laid out whole in a picture 400 pixels wide: each is shown cut
    // to a few lines, with its length (the Events page shows the whole text).
    if (look.eventLength > 1) return std::to_string(look.eventLength) + " Events:\n" + rt::traceCut(look.eventName);
    return "Event: " + rt::traceCut(look.eventName) + " (" + std::to_string(static_cast<int64_t>(std::floor(look.time))) +
           " ms)\nValue 1: " + rt::traceCut(look.eventVal1) + "\nValue 2: " + rt::traceCut(look.eventVal2);
}

std::shared_ptr<Note> ChartingState::firstShownAt(double x, double y, std::optional<int32_t> direction) {
    const PxPointPtr point = PxPoint::get(x, y);
    const GridStacks::Stack* found = nullptr;
    for (const GridStacks::Stack& s : shownStacks.stacks()) {
        Note* n = s.note.get();
        if (!n || !n->alive || !n->exists || (direction && n->noteData != *direction)) continue;
        if ((!found || s.first < found->first) && n->overlapsPoint(point)) found = &s;
    }
    point->put();
    return found ? found->note : nullptr;
}

std::shared_ptr<AttachedPxText> ChartingState::gridLabel(bool event, const std::string& text) {
    const std::string kind = event ? "event" : "type";
    // One that shows this text already keeps its layout and its drawn pixels.
    auto label = labelPool.take(kind, [&text](const AttachedPxText& kept) { return kept.text == text; });
    if (label) {
        label->set_text(text);
        label->setPosition(0, 0);
        label->set_angle(0);
        label->set_alpha(1);
    } else if (event) {
        label = std::make_shared<AttachedPxText>(0, 0, 400, text, 12);
        label->setFormat(Paths::font("vcr.ttf"), 12, static_cast<int32_t>(0xFFFFFFFFu), "right",
                         PxTextBorderStyle::OUTLINE_FAST, static_cast<int32_t>(0xFF000000u));
    } else {
        label = std::make_shared<AttachedPxText>(0, 0, 100, text, 24);
        label->setFormat(Paths::font("vcr.ttf"), 24, static_cast<int32_t>(0xFFFFFFFFu), "center",
                         PxTextBorderStyle::OUTLINE, static_cast<int32_t>(0xFF000000u));
    }
    label->xAdd = event ? -410 : -32;
    label->yAdd = event ? 0 : 6;
    labelPool.shown(kind, label);
    return label;
}

ChartingState::NotePlacement ChartingState::notePlacement() const {
    NotePlacement p;
    p.sectionStart[0] = sectionStartTime(0);
    p.sectionStart[1] = sectionStartTime(1);
    p.sidesDiffer = sectionAt(curSection).field("mustHitSection").isTruthy() !=
                    sectionAt(curSection + 1).field("mustHitSection").isTruthy();
    p.span = Conductor::stepCrochet * usableLength(curSection);
    p.zoom = zoomFactor();
    p.skins = "|" + PlayState::chartText("arrowSkin").value_or("") + "|" + PlayState::chartText("splashSkin").value_or("") +
              (PlayState::isPixelStage ? "|pixel" : "");
    return p;
}

std::shared_ptr<Note> ChartingState::setupNoteData(const rt::Array& list, bool isNextSection) {
    GridLook look;
    const NotePlacement placement = notePlacement();
    lookOf(list, isNextSection, placement, look);
    return drawnNote(look, placement.skins);
}

namespace {

// A kept note as its constructor left it, at another time: what its frames on the grid changed
// (the playback's alpha and selection tint, the hit flags of its update, its animation's
// progress, an event's texts) is undone.
void renewNote(Note& note, double time) {
    note.strumTime = time;
    note.mustPress = note.canBeHit = note.tooLate = note.wasGoodHit = false;
    note.sustainLength = 0;
    note.eventName.clear();
    note.eventLength = 0;
    note.eventVal1.clear();
    note.eventVal2.clear();
    note.set_alpha(1);
    note.set_color(0xFFFFFF);
    if (note.animation)
        if (const auto& current = note.animation->get_curAnim()) note.animation->play(current->name, true);
}

}  // namespace

void ChartingState::lookOf(const rt::Array& list, bool isNextSection, const NotePlacement& placement, GridLook& look) {
    const rt::Dynamic entry(list);
    look.lane = laneValue(elementOf(list, 1));
    const int32_t next = isNextSection ? 1 : 0;
    look.time = numberOr(elementOf(list, 0), 0);
    look.isEvent = elementOf(list, 2).isNull();
    look.direction = look.lane % 4;
    look.typed = false;
    look.sustain = 0;
    look.eventName.clear();
    look.eventVal1.clear();
    look.eventVal2.clear();
    look.eventLength = 0;

    if (!look.isEvent) {
        const rt::Dynamic& type = elementOf(list, 3);
        if (!type.isString()) {
            // Older charts number their types; a number the editor does not know stays as it is.
            const int32_t index = type.isNumber() ? rt::toInt(type.toNumber()) : 0;
            const auto known = noteTypeIntMap.find(index);
            if (known != noteTypeIntMap.end()) {
                // An entry without a type, given the empty one, would only lose it again below.
                if (list->size() > 3 || !known->second.empty()) entry.setAt(3, known->second);
            } else if (type.isNull() && list->size() > 3) {
                entry.setAt(3, rt::Dynamic());
            }
        }
        const rt::Dynamic& named = elementOf(list, 3);
        if (list->size() > 3 && (named.isNull() || (named.isString() && named.asString().empty())))
            list->erase(list->begin() + 3);
        if (const rt::Dynamic& kept = elementOf(list, 3); kept.isString()) look.noteType = kept.asString();
        else look.noteType.reset();
        look.typed = list->size() > 3;
        look.sustain = numberOr(elementOf(list, 2), 0);
    } else {
        look.noteType.reset();
        const rt::Dynamic& group = elementOf(list, 1);
        look.eventName = getEventName(group);
        look.eventLength = group.isArray() ? static_cast<int32_t>(group.asArray()->size()) : 0;
        if (look.eventLength < 2) {
            const rt::Dynamic first = group.at(0);
            look.eventVal1 = first.at(1).isNull() ? std::string() : first.at(1).toString();
            look.eventVal2 = first.at(2).isNull() ? std::string() : first.at(2).toString();
        }
    }
    if (look.isEvent) look.lane = -1;
    look.x = std::floor(look.lane * static_cast<double>(GRID_SIZE)) + GRID_SIZE;
    if (isNextSection && placement.sidesDiffer) {
        if (look.lane > 3) look.x -= GRID_SIZE * 4;
        else if (!look.isEvent && look.direction > -1) look.x += GRID_SIZE * 4;
    }
    const double r = std::fmod(look.time - placement.sectionStart[next], placement.span);
    const double y = GRID_SIZE * 16.0 * next * placement.zoom + std::floor(getYfromStrum(r, false));
    look.y = std::isfinite(y) ? y : 0;
}

std::shared_ptr<Note> ChartingState::drawnNote(const GridLook& look, const std::string& skins) {
    // A kept note serves only what it was made as: its lane, its type and the skins it loaded.
    std::string kind = (look.isEvent ? "event " : "note ") + std::to_string(look.direction);
    if (!look.isEvent) kind += look.noteType ? "|t" + *look.noteType : "|-";
    kind += skins;
    auto note = notePool.take(kind);
    if (note) {
        renewNote(*note, look.time);
    } else {
        note = std::make_shared<Note>(look.time, look.direction, nullptr, false, true);
        if (look.isEvent) {
            note->loadGraphic(Paths::image("eventArrow"));
        } else {
            note->set_noteType(look.noteType);
        }
    }
    notePool.shown(std::move(kind), note);

    if (!look.isEvent) {
        note->sustainLength = look.sustain;
    } else {
        note->eventName = look.eventName;
        note->eventLength = look.eventLength;
        note->eventVal1 = look.eventVal1;
        note->eventVal2 = look.eventVal2;
        note->noteData = -1;
    }
    note->setGraphicSize(GRID_SIZE, GRID_SIZE);
    note->updateHitbox();
    note->set_x(look.x);
    note->set_y(look.y);
    return note;
}

void ChartingState::prepareNoteTextures() {
    std::set<std::string> types{std::string()};
    for (const rt::Dynamic& sec : *sections()) {
        const rt::Dynamic notes = sec.field("sectionNotes");
        if (!notes.isArray()) continue;
        for (const rt::Dynamic& entry : *notes.asArray()) {
            const rt::Dynamic type = entry.isArray() ? entry.at(3) : rt::Dynamic();
            if (type.isString()) {
                types.insert(type.asString());
            } else if (type.isNumber()) {
                const auto known = noteTypeIntMap.find(rt::toInt(type.toNumber()));
                if (known != noteTypeIntMap.end()) types.insert(known->second);
            }
        }
    }
    for (const std::string& type : types) {
        auto note = std::make_shared<Note>(0, 0, nullptr, false, true);
        if (!type.empty()) note->set_noteType(type);
        if (note->graphic && note->graphic->bitmap) note->graphic->bitmap->prepareTexture();
    }
}

double ChartingState::trailHeight(double sustain) const {
    const double zoom = zoomFactor();
    const double span = gridBG->height / gridMult;
    double h = std::floor(GRID_SIZE * zoom + PxMath::remapToRange(sustain, 0, 16 * Conductor::stepCrochet, 0, span) -
                          GRID_SIZE * 0.5);
    const double minimum = std::trunc(GRID_SIZE * zoom * 0.5 + GRID_SIZE * 0.5);
    // A trail never needs to reach past twice the grid: a chart's sustain must not size a bitmap.
    h = std::clamp(std::isfinite(h) ? h : minimum, std::max(minimum, 1.0), std::max(minimum, gridBG->height * 2));
    return std::trunc(h);
}

std::shared_ptr<PxSprite> ChartingState::setupSusNote(const Note& note) const {
    const double x = note.x + GRID_SIZE * 0.5 - 4, y = note.y + GRID_SIZE * 0.5;
    const double h = trailHeight(note.sustainLength);
    auto trail = trailPool.take("trail");
    if (trail) {
        // Every trail is the same white row, stretched: a kept one only moves and stretches.
        placeGridStrip(*trail, x, y, h);
    } else {
        trail = chartGridStrip(x, y, 8, h, 0xFFFFFFFFu);
    }
    trailPool.shown("trail", trail);
    return trail;
}

void ChartingState::updateZoom() {
    std::string factor = rt::Dynamic(zoomFactor()).toString();
    zoomTxt->set_text("Zoom: " + factor + "x");
    reloadGridLayer();
}

void ChartingState::updateHeads() {
    const std::string p1 = loadHealthIconFromCharacter(_song.field("player1").toString());
    const std::string p2 = loadHealthIconFromCharacter(_song.field("player2").toString());
    const rt::Dynamic sec = section();
    if (sec.field("mustHitSection").isTruthy()) {
        leftIcon->changeIcon(p1);
        rightIcon->changeIcon(p2);
    } else {
        leftIcon->changeIcon(p2);
        rightIcon->changeIcon(p1);
    }
    if (sec.field("gfSection").isTruthy()) leftIcon->changeIcon("gf");
    for (const auto& icon : {leftIcon, rightIcon}) {
        const std::shared_ptr<PxGraphic>& graphic = icon ? icon->graphic : nullptr;
        if (!graphic || heldIcons.count(graphic.get())) continue;
        graphic->set_useCount(graphic->get_useCount() + 1);
        heldIcons.emplace(graphic.get(), graphic);
    }
}

void ChartingState::destroy() {
    for (const auto& [key, graphic] : heldIcons) graphic->set_useCount(graphic->get_useCount() - 1);
    heldIcons.clear();
    MusicBeatState::destroy();
}

std::string ChartingState::loadHealthIconFromCharacter(const std::string& name) {
    const std::string path = Character::characterFilePath(name);
    try {
        const rt::Dynamic record = Character::parseCharacterFile(platform::FileSystem::getContent(path), path);
        const rt::Dynamic icon = record.field("healthicon");
        if (icon.isString() && !icon.asString().empty()) return icon.asString();
        RT_TRACE("The character file " + path + " names no health icon; the editor shows the face icon");
    } catch (const std::exception& e) {
        RT_TRACE("Cannot read the character file " + path + ": " + e.what() + "; the editor shows the face icon");
    }
    return "face";
}

void ChartingState::setAllLabelsOffset(PxButton& button, double x, double y) {
    for (const auto& point : button.labelOffsets)
        if (point) point->set(x, y);
}
