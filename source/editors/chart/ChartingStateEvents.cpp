// The chart editor's Events tab: the event list (built-in and the mods' custom events), the two
// values, and stepping through, adding and removing the events of one selected time.

#include "source/editors/chart/ChartingState.h"

#include "engine/addons/ui/PxUITabMenu.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "platform/system/FileSystem.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/editors/PxUIDropDownMenuCustom.h"

#include <set>

// Builds the Events tab and edits the group of events stored at one time. eventStuff pairs each
// event name with its description, and a position in it doubles as the drop-down's id, so its
// order must not change once the tab is built. The buttons and the drop-down act on
// curSelectedNote, whose second element is the group, and on curEventSelected, the index of the
// shown triple. Changes to the group pass through changeEventSelected, which brings the index back
// into range and refreshes the fields, before the grid is redrawn.
std::vector<std::string> ChartingState::namesIn(const std::string& folder, const std::string& ending) {
    std::vector<std::string> out;
    if (!platform::FileSystem::isDirectory(folder)) return out;
    for (const std::string& entry : platform::FileSystem::readDirectory(folder)) {
        // Folder and entry are joined without a separator, so the folder passed in must end with a
        // slash. A subfolder is skipped even if its name has the ending.
        if (platform::FileSystem::isDirectory(folder + entry) || !rt::str::endsWith(entry, ending)) continue;
        out.push_back(entry.substr(0, entry.size() - ending.size()));
    }
    return out;
}

void ChartingState::addEventsUI() {
    auto page = newPage("Events");

    // Names already taken from a folder. The shared folder is read first, so its file wins over
    // one of the same name in the current mod's folder.
    std::set<std::string> seen;
    for (const std::string& folder : {Paths::mods("custom_events/"), Paths::mods(Paths::currentModDirectory + "/custom_events/")}) {
        for (const std::string& name : namesIn(folder, ".txt")) {
            if (name + ".txt" == "readme.txt" || seen.count(name)) continue;
            const std::string path = folder + name + ".txt";
            // A file that cannot be read is logged and skipped, so the tab still opens. Its name
            // is recorded only after a successful read, which lets the second folder still supply
            // it.
            try {
                eventStuff.emplace_back(name, platform::FileSystem::getContent(path));
                seen.insert(name);
            } catch (const std::exception& e) {
                RT_TRACE("Cannot read the custom event " + path + ": " + e.what());
            }
        }
    }

    // Needs at least one entry in eventStuff beforehand. The text is made before the drop-down
    // because chooseEvent uses it without a null check.
    descText = std::make_shared<PxText>(20, 200, 0, eventStuff[0].first, 8);
    std::vector<std::string> names;
    for (const auto& [name, description] : eventStuff) names.push_back(name);

    page->add(std::make_shared<PxText>(20, 30, 0, "Event:"));
    // The ids are positions in names, which was filled in eventStuff's order; chooseEvent and
    // addNote turn them back into an index.
    eventDropDown = std::make_shared<PxUIDropDownMenuCustom>(20, 50, PxUIDropDownMenuCustom::makeStrIdLabelArray(names, true),
                                                             [this](const std::string& id) { chooseEvent(id); });
    blockPressWhileScrolling.push_back(eventDropDown);

    page->add(std::make_shared<PxText>(20, 90, 0, "Value 1:"));
    value1InputText = std::make_shared<PxUIInputText>(20, 110, 100, "");
    blockPressWhileTypingOn.push_back(value1InputText);
    page->add(std::make_shared<PxText>(20, 130, 0, "Value 2:"));
    value2InputText = std::make_shared<PxUIInputText>(20, 150, 100, "");
    blockPressWhileTypingOn.push_back(value2InputText);

    // The hitbox is updated right after the resize because the next button takes its place and
    // size from this one's width and height.
    const auto styled = [&page](const std::shared_ptr<PxButton>& button, int32_t width, int32_t height) {
        button->setGraphicSize(width, height);
        button->updateHitbox();
        if (button->label) button->label->set_size(12);
        setAllLabelsOffset(*button, -30, 0);
        page->add(button);
    };
    auto remove = PxButton::make(eventDropDown->x + eventDropDown->get_width() + 10, eventDropDown->y, "-", [this] { removeShownEvent(); });
    remove->set_color(static_cast<int32_t>(0xFFFF0000u));
    if (remove->label) remove->label->set_color(static_cast<int32_t>(0xFFFFFFFFu));
    // Passing the height twice makes the button square, and the three that follow copy its size.
    styled(remove, static_cast<int32_t>(remove->height), static_cast<int32_t>(remove->height));

    auto addOne = PxButton::make(remove->x + remove->width + 10, remove->y, "+", [this] { addEventToSelection(); });
    addOne->set_color(static_cast<int32_t>(0xFF008000u));
    if (addOne->label) addOne->label->set_color(static_cast<int32_t>(0xFFFFFFFFu));
    styled(addOne, static_cast<int32_t>(remove->width), static_cast<int32_t>(remove->height));

    auto back = PxButton::make(addOne->x + addOne->width + 20, addOne->y, "<", [this] { changeEventSelected(-1); });
    styled(back, static_cast<int32_t>(addOne->width), static_cast<int32_t>(addOne->height));
    auto forth = PxButton::make(back->x + back->width + 10, back->y, ">", [this] { changeEventSelected(1); });
    styled(forth, static_cast<int32_t>(back->width), static_cast<int32_t>(back->height));

    // The box starts 100 pixels left of the + button and grows with the button row. With 20-pixel
    // buttons the > button lies 70 pixels right of +, which gives a width of 256.
    selectedEventText = std::make_shared<PxText>(addOne->x - 100, addOne->y + addOne->height + 6, (forth->x - addOne->x) + 186,
                                                 "Selected Event: None");
    selectedEventText->set_alignment("center");
    page->add(selectedEventText);
    page->add(descText);
    page->add(value1InputText);
    page->add(value2InputText);
    // Added last so that the opened list is drawn over the value fields and the description.
    page->add(eventDropDown);
    UI_box->addGroup(page);
}

// An id that is not a number or is out of range counts as entry 0. With an event selected, the
// shown triple is renamed in place and its two values stay.
void ChartingState::chooseEvent(const std::string& id) {
    int32_t i = rt::parseInt(id).value_or(0);
    if (i < 0 || i >= static_cast<int32_t>(eventStuff.size())) i = 0;
    descText->set_text(eventStuff[static_cast<size_t>(i)].second);
    if (!curSelectedNote) return;
    if (selectionIsEvent()) {
        const rt::Dynamic shown = rt::Dynamic(curSelectedNote).at(1).at(static_cast<size_t>(curEventSelected));
        if (shown.isArray()) shown.setAt(0, eventStuff[static_cast<size_t>(i)].first);
    }
    updateGrid();
}

// Takes out the shown event only, unless it is the last one of its time: then the whole entry
// leaves the chart, so that no empty group stays behind, and the selection is cleared.
void ChartingState::removeShownEvent() {
    if (!curSelectedNote || !selectionIsEvent()) return;
    const rt::Dynamic group = rt::Dynamic(curSelectedNote).at(1);
    const size_t count = group.isArray() ? group.asArray()->size() : 0;
    if (count < 2) {
        const rt::Array list = events();
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->isArray() && it->asArray() == curSelectedNote) {
                list->erase(it);
                break;
            }
        curSelectedNote = nullptr;
    } else if (curEventSelected >= 0 && static_cast<size_t>(curEventSelected) < count) {
        group.asArray()->erase(group.asArray()->begin() + curEventSelected);
    }
    // Steps back to the event before the removed one. Removing index 2 of three shows index 1 of
    // two; removing index 0 gives -1, which becomes 0.
    --curEventSelected;
    if (curEventSelected < 0) {
        curEventSelected = 0;
    } else if (curSelectedNote) {
        const int32_t length = static_cast<int32_t>(rt::Dynamic(curSelectedNote).at(1).asArray()->size());
        if (curEventSelected >= length) curEventSelected = length - 1;
    }
    changeEventSelected(0);
    updateGrid();
}

void ChartingState::addEventToSelection() {
    if (!curSelectedNote || !selectionIsEvent()) return;
    const rt::Dynamic group = rt::Dynamic(curSelectedNote).at(1);
    if (!group.isArray()) return;
    // Empty strings rather than nulls keep the triple's shape. With event 2 of 2 shown, the step
    // that follows lands on the new one as 3 of 3.
    group.asArray()->push_back(rt::makeArray({"", "", ""}));
    changeEventSelected(1);
    updateGrid();
}

// Steps through the group and wraps at the ends: with three events, +1 from index 2 gives 0 and -1
// from index 0 gives 2. A change of 0 is how other methods revalidate the index and refresh the
// panel after an edit. Without an event selected, or with an empty group, the index returns to 0.
void ChartingState::changeEventSelected(int32_t change) {
    const rt::Dynamic group = curSelectedNote ? rt::Dynamic(curSelectedNote).at(1) : rt::Dynamic();
    if (curSelectedNote && selectionIsEvent() && group.isArray() && !group.asArray()->empty()) {
        const int32_t length = static_cast<int32_t>(group.asArray()->size());
        curEventSelected += change;
        if (curEventSelected < 0) curEventSelected = length - 1;
        else if (curEventSelected >= length) curEventSelected = 0;
        if (selectedEventText)
            selectedEventText->set_text("Selected Event: " + std::to_string(curEventSelected + 1) + " / " + std::to_string(length));
    } else {
        curEventSelected = 0;
        if (selectedEventText) selectedEventText->set_text("Selected Event: None");
    }
    updateNoteUI();
}

// Joins the names of a group in order, as in "A, B". A missing name is written as null so that it
// still shows, and a value that is not a list gives an empty string.
std::string ChartingState::getEventName(const rt::Dynamic& events) {
    std::string out;
    if (!events.isArray()) return out;
    bool first = true;
    for (const rt::Dynamic& event : *events.asArray()) {
        if (!first) out += ", ";
        first = false;
        const rt::Dynamic name = event.at(0);
        out += name.isNull() ? std::string("null") : name.toString();
    }
    return out;
}
