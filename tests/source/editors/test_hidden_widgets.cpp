// Every clickable widget class, the game's and the toolkit's, on a running screen with drawing
// off: the same click through the stage that a shown widget answers does nothing to one that is
// hidden or inactive, nor to the rows of a closed list.
#include "tests/source/MenusBFixture.h"

#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIDropDownMenu.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUIRadioGroup.h"
#include "engine/addons/ui/PxUISpriteButton.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/ui/PxButton.h"
#include "source/editors/DropDownButton.h"
#include "source/editors/PxUIDropDownHeader.h"
#include "source/editors/PxUIDropDownMenuCustom.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Puts one widget at a time on a bare screen and clicks it through the stage, once shown and once
// kept from the pointer. Each `Case` builds its widget afresh and returns a `Probe` with the point
// to click and a way to ask whether the widget answered; `whole` makes such cases for widgets that
// are hidden or made inactive as a unit, while the lists bring their own builders. The loop in the
// first test clicks, compares and clears the screen before the next build. The last test splits
// the click to hide the widget between press and release.
struct HiddenWidgetHost : MusicBeatState {
    RT_CLASS(HiddenWidgetHost)
};
RT_REGISTER_CLASS(HiddenWidgetHost)
void HiddenWidgetHost::describe(rt::ClassBuilder<HiddenWidgetHost>& c) {
    c.name("tests.HiddenWidgetHost").parent<MusicBeatState>();
    c.constructor<>();
}

namespace {

// One widget on the screen, where a click lands on it and whether it answered.
struct Probe {
    PxSpritePtr widget;
    double x = 0, y = 0;
    // Called after the builder has returned, so it must hold what it reads by value or through a
    // shared pointer, not by reference to the builder's locals.
    std::function<bool()> reacted;
};

// How a widget is kept from the pointer.
enum class Keep { Hidden, Inactive };

struct Case {
    std::string name;
    // Builds the widget on the screen, ready to take the click, or kept from it.
    std::function<Probe(bool kept)> build;
};

struct HiddenWidgetsTest : menustest::MenusFixture {
    std::shared_ptr<HiddenWidgetHost> host;

    void SetUp() override {
        MenusFixture::SetUp();
        start<HiddenWidgetHost>();
        frames(1);
        host = current<HiddenWidgetHost>();
        ASSERT_TRUE(host);
    }
    template <class W>
    std::shared_ptr<W> put(std::shared_ptr<W> w) {
        // The widget stays on the host until the caller removes it; the typed pointer is returned
        // so that the builder can go on setting it up.
        host->add(w);
        return w;
    }
    static std::pair<double, double> centre(PxSprite& s) { return {s.x + s.get_width() / 2, s.y + s.get_height() / 2}; }

    // A widget that is simply shown, hidden or made inactive as a whole.
    static Case whole(const std::string& name, Keep keep, std::function<Probe()> make) {
        // Both captures are by value because the case is run long after this call has ended. The
        // widget is built in full first and only then hidden or stopped, so both runs differ in
        // nothing but that flag.
        return {name + (keep == Keep::Hidden ? ", hidden" : ", inactive"), [keep, make](bool kept) {
                    Probe p = make();
                    if (kept && keep == Keep::Hidden) p.widget->set_visible(false);
                    if (kept && keep == Keep::Inactive) p.widget->set_active(false);
                    return p;
                }};
    }
};

using Counter = std::shared_ptr<int>;
// The count is shared between the widget's callback and the probe, which both outlive the builder
// that made it.
Counter counter() { return std::make_shared<int>(0); }
std::function<bool()> fired(const Counter& c) {
    return [c] { return *c > 0; };
}

TEST_F(HiddenWidgetsTest, AHiddenOrInactiveWidgetTakesNoClick) {
    std::vector<Case> cases;
    // Nine widgets in two ways give 18 cases, and the four list cases below make 22; each is built
    // twice.
    for (const Keep keep : {Keep::Hidden, Keep::Inactive}) {
        cases.push_back(whole("the game's drop-down button", keep, [this] {
            auto c = counter();
            auto b = put(DropDownButton::withText(100, 100, "go"));
            // The size is set to 80 by 20, so with its corner at 100, 100 the button has its
            // middle at 140, 110, the point given to the probe.
            b->loadGraphicSlice9({PxUIAssets::IMG_INVIS}, 80, 20, {{1, 1, 3, 3}});
            b->onUp = [c] { ++*c; };
            return Probe{b, 140, 110, fired(c)};
        }));
        cases.push_back(whole("a toolkit button", keep, [this] {
            auto c = counter();
            auto b = put(PxUIButton::make(100, 100, std::string("go"), [c] { ++*c; }));
            const auto [x, y] = centre(*b);
            return Probe{b, x, y, fired(c)};
        }));
        cases.push_back(whole("an engine button", keep, [this] {
            auto c = counter();
            auto b = put(PxButton::make(100, 100, std::string("go"), [c] { ++*c; }));
            const auto [x, y] = centre(*b);
            return Probe{b, x, y, fired(c)};
        }));
        cases.push_back(whole("a sprite button", keep, [this] {
            auto c = counter();
            auto b = put(PxUISpriteButton::make(100, 100, nullptr, [c] { ++*c; }));
            const auto [x, y] = centre(*b);
            return Probe{b, x, y, fired(c)};
        }));
        cases.push_back(whole("a check box", keep, [this] {
            auto box = put(PxUICheckBox::make(100, 100, {}, {}, "box"));
            // Aims at the box itself, a child of the widget. The flag is set on the parent, so the
            // kept run also shows that a child does not answer on its own.
            const auto [x, y] = centre(*box->box);
            return Probe{box, x, y, [box] { return box->checked; }};
        }));
        cases.push_back(whole("a numeric stepper", keep, [this] {
            auto stepper = put(PxUINumericStepper::make(100, 100, 1, 0, -10, 10, 0));
            const auto [x, y] = centre(*stepper->button_plus);
            // The value starts at 0, so anything else after the click means that the plus button
            // took it.
            return Probe{stepper, x, y, [stepper] { return stepper->get_value() != 0; }};
        }));
        cases.push_back(whole("a text field", keep, [this] {
            auto field = put(std::make_shared<PxUIInputText>(100, 100, 150, std::string("text"), 8));
            const auto [x, y] = centre(*field);
            return Probe{field, x, y, [field] { return field->hasFocus; }};
        }));
        cases.push_back(whole("a tab menu", keep, [this] {
            rt::Array tabs = rt::makeArray();
            for (const char* n : {"One", "Two"}) tabs->push_back(rt::makeRecord({{"name", n}, {"label", n}}));
            auto menu = put(PxUITabMenu::make(nullptr, std::nullopt, tabs, nullptr, true));
            menu->setPosition(100, 100);
            // The first tab is selected beforehand so that a click on the second one, index 1,
            // makes a visible change.
            menu->set_selected_tab_id("One");
            const auto [x, y] = centre(*menu->getTabs()[1]);
            return Probe{menu, x, y, [menu] { return menu->get_selected_tab_id() != "One"; }};
        }));
        cases.push_back(whole("a radio group", keep, [this] {
            auto c = counter();
            auto group = put(PxUIRadioGroup::make(100, 100, {"a", "b", "c"}, PxUIRadioGroup::Ids{"A", "B", "C"},
                                                  [c](const std::optional<std::string>&) { ++*c; }));
            // The middle of the three radios is clicked, and the group's callback does the
            // counting.
            const auto [x, y] = centre(*group->getRadios()[1]->box);
            return Probe{group, x, y, fired(c)};
        }));
    }
    // The game's list: the second row, 20 pixels under the header, on a list never opened.
    const auto gameList = [this](std::vector<std::string>& chosen) {
        // The callback keeps a reference to the vector, so the caller must keep that vector alive
        // as long as the list.
        return put(std::make_shared<PxUIDropDownMenuCustom>(100, 100, PxUIDropDownMenuCustom::makeStrIdLabelArray({"a", "b", "c"}),
                                                            [&chosen](const std::string& id) { chosen.push_back(id); }));
    };
    // Both cases of the game's list share this vector and hold it through their captures. Each
    // build empties it first; otherwise a choice from the shown run would count as an answer in
    // the kept run.
    auto gameChosen = std::make_shared<std::vector<std::string>>();
    cases.push_back({"a row of the game's new, closed list", [gameList, gameChosen](bool kept) {
                         gameChosen->clear();
                         auto menu = gameList(*gameChosen);
                         // Only the shown run opens the list. The kept one is never opened, so its
                         // rows must be out of reach from the moment they are made.
                         if (!kept) menu->showList(true);
                         return Probe{menu, 150, 150, [gameChosen] { return !gameChosen->empty(); }};
                     }});
    cases.push_back({"a row of the game's open list, the list hidden as a whole", [gameList, gameChosen](bool kept) {
                         gameChosen->clear();
                         auto menu = gameList(*gameChosen);
                         menu->showList(true);
                         // The list is opened first and hidden afterwards, so its own panel still
                         // counts as open and only the flag on the whole widget stands between the
                         // click and the row.
                         if (kept) menu->set_visible(false);
                         return Probe{menu, 150, 150, [gameChosen] { return !gameChosen->empty(); }};
                     }});
    const auto toolkitList = [this](const Counter& c) {
        return put(PxUIDropDownMenu::make(100, 100, PxUIDropDownMenu::makeStrIdLabelArray({"a", "b", "c"}),
                                          [c](const std::string&) { ++*c; }));
    };
    cases.push_back({"a row of the toolkit's closed list", [toolkitList](bool kept) {
                         auto c = counter();
                         auto menu = toolkitList(c);
                         if (!kept) menu->showList(true);
                         const double rowH = menu->header->background->get_height();
                         // Measured in header heights from the top: the header covers 0 to 1, the
                         // first row 1 to 2 and the second 2 to 3, so 2.5 is the middle of the
                         // second row when rows are as high as the header.
                         return Probe{menu, menu->x + 40, menu->y + rowH * 2.5, fired(c)};
                     }});
    cases.push_back({"a row of the toolkit's open list, the list hidden as a whole", [toolkitList](bool kept) {
                         auto c = counter();
                         auto menu = toolkitList(c);
                         menu->showList(true);
                         if (kept) menu->set_visible(false);
                         const double rowH = menu->header->background->get_height();
                         return Probe{menu, menu->x + 40, menu->y + rowH * 2.5, fired(c)};
                     }});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shown run comes first and proves that the point does hit the widget; without it,
        // silence in the kept run could just mean a click that missed.
        for (const bool kept : {false, true}) {
            Probe p = c.build(kept);
            click(p.x, p.y);
            EXPECT_EQ(p.reacted(), !kept) << (kept ? "kept from the pointer, it answered the click at " : "shown, it missed the click at ")
                                          << p.x << ", " << p.y;
            // The next widget is built at the same place, so this one is taken off the screen and
            // destroyed, and a frame runs, before the loop goes on.
            host->remove(p.widget, true);
            p.widget->destroy();
            frame(17);
        }
    }
}

TEST_F(HiddenWidgetsTest, APressBegunOnAShownRowDoesNotClickOnceTheRowWasHidden) {
    int fired = 0;
    auto b = put(DropDownButton::withText(100, 100, "go"));
    b->loadGraphicSlice9({PxUIAssets::IMG_INVIS}, 80, 20, {{1, 1, 3, 3}});
    b->onUp = [&fired] { ++fired; };
    // The click is sent in parts because the button has to change between press and release. The
    // frame after the press lets the button register it.
    stage->dispatchMouseMove(140, 110, false);
    frame(17);
    stage->dispatchMouseButton(true, 0, 140, 110, 1);
    frame(17);
    // The frame that runs while the button is hidden is what makes it drop the press; hiding and
    // showing it within one frame would leave nothing to notice.
    b->set_visible(false);
    frame(17);
    // Shown again before the release, so the release does land on a visible button and only the
    // forgotten press keeps `onUp` from firing.
    b->set_visible(true);
    stage->dispatchMouseButton(false, 0, 140, 110, 1);
    frame(17);
    EXPECT_EQ(fired, 0) << "the press belonged to a row the user could not see";
}

}  // namespace
