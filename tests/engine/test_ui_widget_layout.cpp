// Layout documents that build buttons, check boxes, drop-down menus, radio groups and tab menus:
// sizes and positions by the loaders' rules, and the widgets then used as a user would.
#include "WidgetFixture.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIBar.h"
#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIDropDownMenu.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUIRadioGroup.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "runtime/Trace.h"
#include "runtime/Xml.h"

using namespace widgettest;

namespace {

// Adds three things to the shared fixture: loading a layout from text, fetching its widgets by
// name and type, and collecting trace lines so tests can check what the loaders complain about.
struct WidgetLayoutTest : WidgetFixture {
    void SetUp() override {
        WidgetFixture::SetUp();
        // Setting a sink returns the one before it, which is kept for TearDown(). Lines naming
        // Assets.cpp are dropped, so that tests can count the loaders' own messages exactly.
        oldSink = rt::setTraceSink([this](const std::string& line) {
            if (line.find("Assets.cpp") == std::string::npos) traces.push_back(line);
        });
    }
    void TearDown() override {
        // The sink's lambda holds this fixture, so it must be taken out before the fixture goes.
        // Doing it first also keeps traces of the base teardown out of the list.
        rt::setTraceSink(oldSink);
        WidgetFixture::TearDown();
    }
    PxUIPtr load(const std::string& text) {
        auto ui = keep(PxUI::make());
        // The name has to be set before load(), because trace messages written during loading
        // quote it; the test of broken widgets looks for it.
        ui->sourceName = "widgets";
        ui->load(rt::Xml::parse(text).firstElement());
        ui->do_safe_input_delay = false;  // the frames here carry no engine time
        return ui;
    }
    // Null comes back both when the name is missing and when the widget is of another type. The
    // failure is recorded but does not stop the test, so callers check the pointers with
    // ASSERT_TRUE before using them.
    template <class T>
    std::shared_ptr<T> get(const PxUIPtr& ui, const std::string& name) {
        auto w = std::dynamic_pointer_cast<T>(ui->getAsset(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // The events of that name; the inner buttons of composite widgets report as buttons do.
    std::vector<std::string> clicks(const std::string& name = "click") {
        // The name is matched as a prefix, so the default "click" also picks up "click_button:..."
        // and "click_dropdown:...". Tests call takeEvents() beforehand to drop what loading or
        // earlier clicks left behind.
        std::vector<std::string> out;
        for (auto& e : takeEvents())
            if (e.rfind(name, 0) == 0) out.push_back(e);
        return out;
    }
    std::vector<std::string> traces;
    rt::TraceSink oldSink;
};

TEST_F(WidgetLayoutTest, ButtonsTakeTheirSizeLabelParamsAndOffsets) {
    // The buttons differ in what they leave out: "plain" has no size, "big" sets both label
    // offsets, "labelx" has an empty text_x beside a real label_x, and "blank" has an empty
    // graphic.
    auto ui = load(R"(<data>
        <button name="plain" x="10" y="20" label="Go"/>
        <button name="big" x="200" y="20" width="100" height="30" label="Big" text_x="3" label_x="9">
            <param type="string" value="p"/>
        </button>
        <button name="labelx" x="10" y="100" label="L" text_x="" label_x="5"/>
        <button_toggle name="toggle" x="10" y="60" label="T"/>
        <button name="blank" x="300" y="100" width="50" height="10"><graphic blank="true"/></button>
    </data>)");
    auto plain = get<PxUIButton>(ui, "plain");
    auto big = get<PxUIButton>(ui, "big");
    ASSERT_TRUE(plain && big);
    EXPECT_EQ(std::make_pair(plain->x, plain->y), std::make_pair(10.0, 20.0));
    // The document gives no size for this button, so 80 by 20 is the default.
    EXPECT_EQ(std::make_pair(plain->get_width(), plain->get_height()), std::make_pair(80.0, 20.0));
    EXPECT_EQ(plain->name, "plain");
    EXPECT_EQ(plain->label->get_text(), "Go");
    EXPECT_EQ(plain->params, nullptr) << "no param child, no list";
    EXPECT_EQ(std::make_pair(big->get_width(), big->get_height()), std::make_pair(100.0, 30.0));
    ASSERT_TRUE(big->params);
    EXPECT_EQ((*big->params)[0].toString(), "p");
    // A text_x of 3 lowers the offset by 3, so the sign is turned round. Had label_x won, the
    // difference would be -9.
    EXPECT_EQ(big->label->offset->x - plain->label->offset->x, -3) << "text_x wins over label_x";
    auto labelx = get<PxUIButton>(ui, "labelx");
    // Being present is what counts, not having a value: the 5 of label_x is not used, and the
    // offset equals that of a button with neither attribute.
    EXPECT_EQ(labelx->label->offset->x, plain->label->offset->x) << "an empty text_x still wins";
    auto toggle = get<PxUIButton>(ui, "toggle");
    EXPECT_TRUE(toggle->has_toggle);
    auto blank = get<PxUIButton>(ui, "blank");
    // A blank graphic has no image to take a size from, so the attributes alone decide it.
    EXPECT_EQ(std::make_pair(blank->get_width(), blank->get_height()), std::make_pair(50.0, 10.0));

    // Drops anything reported while loading, so that the three clicks below are the whole list.
    takeEvents();
    // The first click lands on "plain" at (10, 20), the next two on "toggle" at (10, 60). A toggle
    // button reports the same event as a plain one.
    click(20, 25);
    click(20, 65);
    click(20, 65);
    EXPECT_EQ(clicks(), (std::vector<std::string>{"click_button:null", "click_button:null", "click_button:null"}));
    EXPECT_FALSE(toggle->toggled) << "two clicks toggle it on and off";
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is never called on an empty list.
    EXPECT_TRUE(traces.empty()) << traces.front();
}

TEST_F(WidgetLayoutTest, CheckBoxesTakeTheirStateLabelAndOffsets) {
    // The first check box sets state and text offsets and has no param, the second has one param
    // and keeps its default state. Between them they show what is added to the parameters and
    // where.
    auto ui = load(R"(<data>
        <checkbox name="c" x="10" y="10" label="Check" checked="true" label_width="60" text_x="2" text_y="1"/>
        <checkbox name="d" x="10" y="50" label="Other"><param type="int" value="4"/></checkbox>
    </data>)");
    auto c = get<PxUICheckBox>(ui, "c");
    auto d = get<PxUICheckBox>(ui, "d");
    ASSERT_TRUE(c && d);
    EXPECT_TRUE(c->checked);
    EXPECT_EQ(c->get_text(), "Check");
    EXPECT_EQ(c->textX, 2);
    EXPECT_EQ(c->textY, 1);
    EXPECT_FALSE(d->checked);
    // The check box adds its own record to the parameters it is given.
    ASSERT_TRUE(c->params && d->params);
    EXPECT_EQ(c->params->size(), 1u);
    ASSERT_EQ(d->params->size(), 2u);
    // The document's own values come first and the check box's record after them, so indices into
    // the given parameters stay the same.
    EXPECT_EQ((*d->params)[0].toString(), "4");
    takeEvents();
    click(d->x + 5, d->y + 5);
    EXPECT_TRUE(d->checked);
    // The event carries the state after the click: the box was unchecked, so it reports true.
    EXPECT_EQ(clicks("click_check_box"), (std::vector<std::string>{"click_check_box:true"}));
}

TEST_F(WidgetLayoutTest, DropDownsListTheirDataRowsAndReportTheChoice) {
    // The first menu has both data rows and an asset, to show which source is used. The second has
    // only assets, one of them naming a definition that does not exist.
    auto ui = load(R"(<data>
        <definition name="btn" label="From def"/>
        <dropdown name="d" x="20" y="30" label="ignored">
            <data name="A" label="Apple"/>
            <data name="b" label="Banana"/>
            <asset def="btn" name="never"/>
        </dropdown>
        <pulldown name="p" x="300" y="30"><asset def="btn" name="Kept"/><asset def="nothing" name="x"/></pulldown>
    </data>)");
    auto d = get<PxUIDropDownMenu>(ui, "d");
    auto p = get<PxUIDropDownMenu>(ui, "p");
    ASSERT_TRUE(d && p);
    ASSERT_EQ(d->list.size(), 2u) << "data rows win over assets";
    // The first row is selected without a click, and the header shows its label.
    EXPECT_EQ(d->get_selectedId(), "a") << "names are lower-cased";
    EXPECT_EQ(d->header->text->get_text(), "Apple") << "a label without label_def has no effect";
    EXPECT_EQ(std::make_pair(d->x, d->y), std::make_pair(20.0, 30.0));
    // The list starts right below the header: the menu's y of 30 plus a header height of 20.
    EXPECT_EQ(d->list[0]->y, 30 + 20);
    ASSERT_EQ(p->list.size(), 1u) << "an asset naming no definition is left out";
    EXPECT_EQ(p->list[0]->name, "kept");

    // The rows can be clicked only while the menu is open, so the header is clicked first and the
    // events of that click are thrown away.
    click(30, 40);
    ASSERT_TRUE(d->isOpen());
    takeEvents();
    click(30, d->list[1]->y + 8);
    EXPECT_EQ(d->get_selectedId(), "b");
    // The wide default prefix is used on purpose: a row's inner button reporting as "click_button"
    // would show up here as a second entry.
    EXPECT_EQ(clicks(), (std::vector<std::string>{"click_dropdown:b"}));
}

TEST_F(WidgetLayoutTest, RadioGroupsReverseTheirChoicesAndPageWhenGivenASize) {
    // The first group has no size and shows its radios at the default spacing. The second has a
    // height of 30, too small for three radios, so it has to page.
    auto ui = load(R"(<data>
        <radio_group name="r" x="10" y="10">
            <radio name="a" label="A"/><radio name="b" label="B"/><radio name="c" label="C"/>
            <param type="string" value="q"/>
        </radio_group>
        <radio_group name="paged" x="300" y="10" height="30" y_space="20">
            <radio name="1" label="One"/><radio name="2" label="Two"/><radio name="3" label="Three"/>
            <button name="next" x="4" y="0"/>
        </radio_group>
    </data>)");
    auto r = get<PxUIRadioGroup>(ui, "r");
    auto paged = get<PxUIRadioGroup>(ui, "paged");
    ASSERT_TRUE(r && paged);
    ASSERT_EQ(r->get_numRadios(), 3);
    // The document order a, b, c becomes c, b, a: index 0 is "c" and index 2 is "a". The click
    // below on index 2 must therefore choose "a".
    EXPECT_EQ(r->getId(0), "c") << "the last radio in the document comes first";
    EXPECT_EQ(r->getLabel(2), "A");
    EXPECT_FALSE(r->fixedSize);
    // Without y_space the radios are 25 pixels apart, counted from the group's y of 10.
    EXPECT_EQ(r->getRadios()[1]->y, 10 + 25);
    takeEvents();
    click(15, r->getRadios()[2]->y + 5);
    EXPECT_EQ(r->get_selectedId(), "a");
    EXPECT_EQ(clicks("click_radio_group"), (std::vector<std::string>{"click_radio_group:a"}));

    EXPECT_TRUE(paged->fixedSize);
    auto& list = paged->_list;
    const double h = paged->getRadios()[0]->get_height();
    // Worked out from the real radio height, so the test does not depend on the image used. A
    // radio 16 pixels high, for example, gives 30 / 16, cut to 1, and leaves 2 for the next pages.
    const int fit = static_cast<int>(30 / h);
    // A radio taller than the group would give 0 here, and the checks after it would mean nothing.
    ASSERT_GE(fit, 1);
    EXPECT_EQ(list->amountNext, 3 - fit);
    // The button must really be in the list before it is clicked, as a click on one that is not
    // there would do nothing.
    ASSERT_TRUE(list->hasThis(list->nextButton));
    EXPECT_EQ(list->nextButton->x, 300 + 4) << "the next button's offset comes from its button child";
    // The button sits below the page: y 10, height 30, and a gap of 2. Its own y offset in the
    // document is 0.
    EXPECT_EQ(list->nextButton->y, 10 + 30 + 2);
    click(list->nextButton->x + 4, list->nextButton->y + 4);
    // A click scrolls by one radio, not by a whole page, so the first radio is now above the
    // window and hidden.
    EXPECT_EQ(list->scrollIndex, 1);
    EXPECT_FALSE(paged->getRadios()[0]->visible);
}

TEST_F(WidgetLayoutTest, TabMenusStretchTheirTabsAndPairPagesByName) {
    // In the first menu no tab has a width, and one has an empty name. In the second the first tab
    // has a width and the menu a spacing, which turns the stretching off.
    auto ui = load(R"(<data>
        <tab_menu name="tm" x="20" y="40" width="300" height="200">
            <tab name="one" label="One"/>
            <tab name="two" label="Two"/>
            <tab name="" label="No name"/>
            <group name="one"><region name="inner" x="5" y="5" width="10" height="10"/></group>
            <group name="two"/>
        </tab_menu>
        <tab_menu name="fixed" x="20" y="300" width="200" height="40" spacing="4">
            <tab name="a" label="A" width="50"/><tab name="b" label="B"/>
        </tab_menu>
    </data>)");
    auto tm = get<PxUITabMenu>(ui, "tm");
    auto fixed = get<PxUITabMenu>(ui, "fixed");
    ASSERT_TRUE(tm && fixed);
    // Skipping happens before the widths are shared out: 300 over two tabs is 150 each, where
    // three would give 100.
    ASSERT_EQ(tm->get_numTabs(), 2) << "a tab without a name is skipped";
    EXPECT_EQ(tm->get_width(), 300);
    // No tab gives a width, so the tabs share the panel's width.
    EXPECT_EQ(tm->getTabs()[0]->get_width(), 150);
    EXPECT_EQ(tm->getTabs()[1]->x, 20 + 150);
    EXPECT_EQ(tm->getTabs()[0]->y, 40);
    // The first tab is selected on loading, so its page is visible and the other is hidden before
    // any click.
    EXPECT_EQ(tm->get_selected_tab_id(), "one");
    auto one = tm->getTabGroup("one"), two = tm->getTabGroup("two");
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(one->visible);
    EXPECT_FALSE(two->visible);
    // A page is placed from the top of the back panel, not from the top of the menu, where the
    // tabs are.
    EXPECT_EQ(one->y, tm->getBack()->y);

    takeEvents();
    auto& tab = tm->getTabs()[1];
    // The point is inside the second tab, 10 pixels right and 5 down from its corner. Switching
    // must swap the visibility of both pages.
    click(tab->x + 10, tab->y + 5);
    EXPECT_EQ(tm->get_selected_tab_id(), "two");
    EXPECT_TRUE(two->visible);
    EXPECT_FALSE(one->visible);
    EXPECT_EQ(clicks("tab_menu_click"), (std::vector<std::string>{"tab_menu_click:two"}));

    // The first tab is the definition of the others: its width stops the stretching.
    ASSERT_EQ(fixed->get_numTabs(), 2);
    EXPECT_EQ(fixed->getTabs()[0]->get_width(), 50);
    // The second tab gives no width itself and takes the 50 of the first.
    EXPECT_EQ(fixed->getTabs()[1]->get_width(), 50);
    // The menu's x of 20, the first tab's 50 and the spacing of 4 put the second tab at 74.
    EXPECT_EQ(fixed->getTabs()[1]->x, 20 + 50 + 4);
}

TEST_F(WidgetLayoutTest, BrokenWidgetsAreTracedAndTheRestLoads) {
    // Two elements have colours that cannot be read, one has an absurd size, three are empty of
    // choices, and the last is sound. One bad element must not stop those after it.
    auto ui = load(R"(<data>
        <button name="badcolor" color="0xnothex" label="x"/>
        <checkbox name="badtext" label="y"><text color="nope"/></checkbox>
        <button name="huge" width="99999999" height="-4" label="h"/>
        <radio_group name="empty"/>
        <dropdown name="nothing"/>
        <tab_menu name="notabs" width="100" height="50"><group name="g"/></tab_menu>
        <region name="good" width="12"/>
    </data>)");
    EXPECT_TRUE(ui->hasAsset("good"));
    // A widget whose colour does not parse is left out entirely, not built with a fallback colour.
    EXPECT_FALSE(ui->hasAsset("badcolor"));
    EXPECT_FALSE(ui->hasAsset("badtext"));
    ASSERT_TRUE(ui->hasAsset("huge"));
    // The width of 99999999 is limited and not refused, so the button still exists, with a graphic
    // of bounded size.
    EXPECT_LE(ui->getAsset("huge")->get_width(), 4096);
    auto empty = get<PxUIRadioGroup>(ui, "empty");
    EXPECT_EQ(empty->get_numRadios(), 0);
    auto nothing = get<PxUIDropDownMenu>(ui, "nothing");
    // With no rows there is nothing to select, and the id is absent rather than an empty string.
    EXPECT_EQ(nothing->get_selectedId(), std::nullopt);
    auto notabs = get<PxUITabMenu>(ui, "notabs");
    EXPECT_EQ(notabs->get_numTabs(), 0);
    // Exactly the two colour errors are traced. The oversized button, the empty widgets and the
    // tab menu without tabs load silently.
    ASSERT_EQ(traces.size(), 2u);
    // Traces come in document order, and the message quotes the start of the element and the
    // source name so an author can find it.
    EXPECT_NE(traces[0].find("<button name=\"badcolor\""), std::string::npos) << traces[0];
    EXPECT_NE(traces[0].find("widgets"), std::string::npos) << traces[0];
    EXPECT_NE(traces[1].find("unable to parse hex"), std::string::npos) << traces[1];
}

TEST_F(WidgetLayoutTest, InputTextsMapTheirWordsAndRefuseOneLetterValues) {
    struct Case {
        const char* attributes;
        int32_t forceCase;
        int32_t filter;
        const char* text;  // the given text after the case and the filter
    };
    // The text "aB1" shows both settings at once: upper case with letters only gives "AB", and
    // lower case with digits only gives "1". The words are accepted in mixed case, with or without
    // "only_". The unknown word "sideways" leaves the case as it is.
    for (const Case& c :
         {Case{"force_case='Upper' filter='only_alpha'", PxInputText::UPPER_CASE, PxInputText::ONLY_ALPHA, "AB"},
          Case{"force_case='lower_case' filter='Only_Numeric'", PxInputText::LOWER_CASE, PxInputText::ONLY_NUMERIC, "1"},
          Case{"filter='alpha_num'", PxInputText::ALL_CASES, PxInputText::ONLY_ALPHANUMERIC, "aB1"},
          Case{"force_case='sideways' filter='ALPHA'", PxInputText::ALL_CASES, PxInputText::ONLY_ALPHA, "aB"}}) {
        // Each case loads a layout of its own. The attributes are in single quotes so that they
        // can be joined into the C++ string without escapes.
        auto ui = load(std::string("<data><input_text name='i' text='aB1' width='120' ") + c.attributes + "/></data>");
        auto input = get<PxUIInputText>(ui, "i");
        ASSERT_TRUE(input) << c.attributes;
        EXPECT_EQ(input->forceCase, c.forceCase) << c.attributes;
        EXPECT_EQ(input->filterMode, c.filter) << c.attributes;
        EXPECT_EQ(input->get_text(), c.text) << c.attributes;
        EXPECT_EQ(input->get_width(), 120);
    }
    // The unknown force_case word above is passed over without a trace, unlike the one-letter
    // values that follow.
    EXPECT_TRUE(traces.empty());
    auto ui = load(R"(<data>
        <input_text name="u" force_case="U"/>
        <input_text name="n" filter="n"/>
        <input_text name="bg" background="not a colour" password_mode="true"><param type="string" value="p"/></input_text>
    </data>)");
    // A single letter is not treated as an unknown word: the whole widget is refused, and the
    // trace names the attribute at fault.
    EXPECT_FALSE(ui->hasAsset("u"));
    EXPECT_FALSE(ui->hasAsset("n"));
    // The third field adds no trace: a background that is not a colour does not stop it from
    // loading with its password mode and parameters.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_NE(traces[0].find("(force_case attribute)"), std::string::npos) << traces[0];
    EXPECT_NE(traces[1].find("(filter attribute)"), std::string::npos) << traces[1];
    auto bg = get<PxUIInputText>(ui, "bg");
    ASSERT_TRUE(bg);
    EXPECT_TRUE(bg->get_passwordMode());
    ASSERT_TRUE(bg->get_params());
    EXPECT_EQ((*bg->get_params())[0].toString(), "p");
}

TEST_F(WidgetLayoutTest, TextsRefuseInputAndTakeTheirFormatParamsAndHeight) {
    // Each text varies one thing from "plain": its height, a zero height, the old input attribute,
    // its format, or an empty align. "plain" therefore serves as the yardstick for the others.
    auto ui = load(R"(<data>
        <text name="plain" text="Hello"/>
        <text name="tall" text="Hello" height="40"><param type="int" value="3"/><param type="string" value="x"/></text>
        <text name="flat" text="Hello" height="0"/>
        <text name="typed" text="Hello" input="true" width="50"/>
        <text name="styled" text="Hello" size="12" color="0xff102030" align="right" width="60"/>
        <text name="unaligned" text="Hello" align=""/>
    </data>)");
    // The one message comes from "typed", and it ends by pointing to input_text.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("PxUI._loadText(): <text> with input has been deprecated. Use <input_text> instead."),
              std::string::npos)
        << traces[0];
    EXPECT_FALSE(ui->hasAsset("typed")) << "no widget for a text with input";
    auto plain = get<PxUIText>(ui, "plain");
    auto tall = get<PxUIText>(ui, "tall");
    auto flat = get<PxUIText>(ui, "flat");
    auto styled = get<PxUIText>(ui, "styled");
    auto unaligned = get<PxUIText>(ui, "unaligned");
    ASSERT_TRUE(plain && tall && flat && styled && unaligned);
    EXPECT_EQ(plain->get_width(), 100);
    EXPECT_EQ(plain->get_size(), 8);
    // The mask removes the alpha byte, so only the red, green and blue parts are compared.
    EXPECT_EQ(plain->color & 0xFFFFFF, 0xFFFFFF);
    EXPECT_EQ(plain->params, nullptr) << "no param child, no list";
    EXPECT_EQ(plain->get_text(), "Hello");
    EXPECT_EQ(flat->get_height(), plain->get_height()) << "a height of 0 keeps the laid-out height";
    // Makes sure that the natural height is not 40 already, or the check on the next line would
    // prove nothing.
    EXPECT_NE(plain->get_height(), 40);
    EXPECT_EQ(tall->get_height(), 40) << "a positive height resizes the text";
    EXPECT_GT(tall->get_size(), plain->get_size()) << "the font grows to the taller box";
    EXPECT_EQ(tall->get_text(), "Hello");
    ASSERT_TRUE(tall->params);
    ASSERT_EQ(tall->params->size(), 2u);
    // The parameters keep the document's order, and the declared types decide how each value is
    // stored.
    EXPECT_EQ((*tall->params)[0].asInt(), 3);
    EXPECT_EQ((*tall->params)[1].toString(), "x");
    EXPECT_EQ(styled->get_size(), 12);
    EXPECT_EQ(styled->color & 0xFFFFFF, 0x102030);
    EXPECT_EQ(styled->get_alignment(), "right");
    EXPECT_EQ(styled->get_width(), 60);
    EXPECT_EQ(unaligned->get_alignment(), plain->get_alignment()) << "an empty align is none";
}

TEST_F(WidgetLayoutTest, BitmapRectanglesCutAPieceOfALayoutImage) {
    // A 4 by 2 image: each pixel its own colour.
    auto sheet = platform::BitmapData::create(4, 2, true, 0);
    // The colours are y * 16 + x + 1: 1 to 4 in the top row and 17 to 20 in the lower one. No two
    // pixels are alike, so a cut from the wrong place cannot pass.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) sheet->setPixel32(x, y, 0xFF000000u | uint32_t(y * 16 + x + 1));
    // Registered in the bitmap cache under the full asset path, which is what the short name
    // "ui/sheet" resolves to. No image file is needed.
    PxG::bitmap().add(PxGraphicAsset(sheet), false, std::string("assets/gfx/ui/sheet.png"));
    struct Case {
        const char* rect;
        int w, h;
        int fromX, fromY;
    };
    // A rectangle reads x, y, width, height, and spaces after the commas are allowed. "2,0,2,2"
    // takes columns 2 and 3 of both rows.
    for (const Case& c : {Case{"0,0,2,1", 2, 1, 0, 0}, Case{"1, 1, 3, 1", 3, 1, 1, 1}, Case{"2,0,2,2", 2, 2, 2, 0}}) {
        SCOPED_TRACE(c.rect);
        auto cut = PxUI::_loadBitmapRect("ui/sheet", c.rect);
        ASSERT_TRUE(cut);
        ASSERT_EQ(std::make_pair(cut->width(), cut->height()), std::make_pair(c.w, c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(cut->getPixel32(x, y), sheet->getPixel32(c.fromX + x, c.fromY + y)) << x << "," << y;
        // Compares the pointers: the cut must not be the cached sheet itself, or drawing on it
        // would alter the shared image.
        EXPECT_NE(cut, sheet) << "a new bitmap";
    }
    // Past the image's edge the new bitmap keeps its transparent fill.
    auto edge = PxUI::_loadBitmapRect("ui/sheet", "3,0,2,1");
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->getPixel32(0, 0), sheet->getPixel32(3, 0));
    EXPECT_EQ(edge->getPixel32(1, 0), 0x00FFFFFFu);
    // A mod's broken texts give no bitmap.
    for (const char* rect : {"0,0,2", "0,0,two,1", "0,0,0,1", "0,0,99999,99999", ""})
        EXPECT_EQ(PxUI::_loadBitmapRect("ui/sheet", rect), nullptr) << rect;
    // A well-formed rectangle does not help when the image itself cannot be found.
    EXPECT_EQ(PxUI::_loadBitmapRect("ui/missing", "0,0,1,1"), nullptr);
}

TEST_F(WidgetLayoutTest, AChangeElementRelabelsButtonsAndCheckBoxes) {
    // The change elements stand after the widgets they name. Each finds its target by name,
    // whatever its type, and replaces the label given before.
    auto ui = load(R"(<data>
        <button name="go" x="10" y="10" label="Go"/>
        <checkbox name="snap" x="10" y="60" label="Snap"/>
        <change name="go" label="Stop"/>
        <change name="snap" label="Snap to grid"/>
    </data>)");
    auto go = get<PxUIButton>(ui, "go");
    auto snap = get<PxUICheckBox>(ui, "snap");
    ASSERT_TRUE(go && snap);
    EXPECT_EQ(go->label->get_text(), "Stop");
    EXPECT_EQ(snap->get_text(), "Snap to grid");
}

TEST_F(WidgetLayoutTest, BarsTakeTheirGradientsImagesAndDefaultColour) {
    // The four bars cover the ways to get a colour: none given, gradient lists, both spellings of
    // the filled list, and one solid colour.
    auto ui = load(R"(<data>
        <bar name="plain" width="60" height="8"/>
        <bar name="grad" width="60" height="8" colors="0xff000010,0xff000020" empty_colors="0xff000001"
             chunk_size="4" rotation="45"/>
        <bar name="both" width="60" height="8" filled_colors="0xff0000aa" colors="0xff0000bb"/>
        <bar name="solid" width="60" height="8" color="0xff00ff00"/>
    </data>)");
    // Gives an empty record when the bar is missing, so the ASSERT_TRUE below can stop the test
    // before any record is read.
    auto style = [&](const char* name) {
        auto bar = get<PxUIBar>(ui, name);
        return bar ? bar->style : rt::Record();
    };
    ASSERT_TRUE(style("plain") && style("grad") && style("both") && style("solid"));
    // Colours with a full alpha byte come back as negative integers, so these checks cast one side
    // or the other before comparing.
    EXPECT_EQ(static_cast<uint32_t>(style("plain")->get("filledColor").asInt()), 0xFFFF0000u)
        << "no colour and no image: red";
    EXPECT_TRUE(style("plain")->get("filledColors").isNull());
    auto grad = style("grad");
    ASSERT_TRUE(grad->get("filledColors").isArray()) << "colors stands in for filled_colors";
    ASSERT_EQ(grad->get("filledColors").asArray()->size(), 2u);
    EXPECT_EQ((*grad->get("filledColors").asArray())[1].asInt(), 0xFF000020);
    ASSERT_TRUE(grad->get("emptyColors").isArray());
    EXPECT_EQ((*grad->get("emptyColors").asArray())[0].asInt(), static_cast<int32_t>(0xFF000001u));
    // Both values come from the attributes. The plain bar at the end shows the defaults of 1 and
    // 90 for comparison.
    EXPECT_EQ(grad->get("chunkSize").asInt(), 4);
    EXPECT_EQ(grad->get("gradRotation").asInt(), 45);
    EXPECT_TRUE(grad->get("filledColor").isNull()) << "a gradient needs no default colour";
    auto both = style("both");
    // One entry, 0xFF0000AA: the two lists are not joined when both are given.
    ASSERT_EQ(both->get("filledColors").asArray()->size(), 1u);
    EXPECT_EQ((*both->get("filledColors").asArray())[0].asInt(), static_cast<int32_t>(0xFF0000AAu))
        << "colors is ignored when filled_colors is given";
    EXPECT_EQ(style("solid")->get("filledColor").asInt(), static_cast<int32_t>(0xFF00FF00u));
    EXPECT_EQ(style("plain")->get("chunkSize").asInt(), 1);
    EXPECT_EQ(style("plain")->get("gradRotation").asInt(), 90);
}

TEST_F(WidgetLayoutTest, NumericSteppersTakeTheLoadersDefaultsAndStepWhenClicked) {
    // The three spellings of the element name build the same widget. The second sets its range and
    // step, and the third has an unknown stack word and a plus button of its own.
    auto ui = load(R"(<data>
        <numeric_stepper name="plain" x="10" y="10"/>
        <num_stepper name="v" x="10" y="60" step="0.5" value="2" min="1" max="3" decimals="1" stack="" stacking="vert"/>
        <numstepper name="w" x="10" y="120" stack="diagonal"><plus label="+"/></numstepper>
    </data>)");
    auto plain = get<PxUINumericStepper>(ui, "plain");
    auto v = get<PxUINumericStepper>(ui, "v");
    auto w = get<PxUINumericStepper>(ui, "w");
    ASSERT_TRUE(plain && v && w);
    // The element gives nothing but a name and a position, so these are the loader's defaults: 0
    // in a range of 0 to 10, in steps of 1.
    EXPECT_EQ(plain->value, 0);
    EXPECT_EQ(plain->min, 0);
    EXPECT_EQ(plain->max, 10);
    EXPECT_EQ(plain->stepSize, 1);
    EXPECT_EQ(plain->stack, PxUINumericStepper::STACK_HORIZONTAL);
    EXPECT_EQ(v->stack, PxUINumericStepper::STACK_VERTICAL) << "stacking is read when stack is empty";
    EXPECT_EQ(v->value, 2);
    // "diagonal" is not a known direction and falls back to horizontal, the same as giving none.
    EXPECT_EQ(w->stack, PxUINumericStepper::STACK_HORIZONTAL);
    ASSERT_TRUE(w->button_plus && w->button_minus);
    // The plus child supplies the button itself, so its label is the one from the document.
    EXPECT_EQ(std::dynamic_pointer_cast<PxUIButton>(w->button_plus)->label->get_text(), "+");

    auto& plus = plain->button_plus;
    takeEvents();
    click(plus->x + 3, plus->y + 3);
    EXPECT_EQ(plain->value, 1);
    // One click must report one change. The prefix leaves out what the inner button reports on its
    // own.
    EXPECT_EQ(clicks("change_numeric_stepper").size(), 1u);
    // From 2 in steps of 0.5 the first two clicks reach 2.5 and 3. The third would make 3.5 and
    // must stay at the maximum of 3.
    auto& up = v->button_plus;
    click(up->x + 3, up->y + 3);
    click(up->x + 3, up->y + 3);
    click(up->x + 3, up->y + 3);
    EXPECT_EQ(v->value, 3) << "clamped to the maximum";
}

}  // namespace
