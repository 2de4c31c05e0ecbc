// The layout container: its registry and events, the value rules (measurements, formulas,
// stretches, rounding, limits, parameters, conditions), whole documents (definitions, defaults,
// includes, injects, variables, modes, groups, change, align, anchors, failure checks, nested
// layouts), and what a broken document from a mod does (a trace, the rest loads). No drawing.
#include "engine/PxG.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/U.h"
#include "platform/display/BitmapData.h"
#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/PxUIRegion.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/addons/ui/interfaces/IPxUIClickable.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/utils/AssetLibrary.h"
#include "platform/utils/Assets.h"
#include "runtime/Trace.h"
#include "runtime/Xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Layout documents go in as XML strings and come out as a container whose widgets, owner events
// and trace lines are compared with hand-worked values. The fixture's load parses a string, hands
// its root element to a container and returns it, while helpers put layout files and images on
// disk for documents that refer to them. This recorder stands as the container's owner, so what
// the container reports or asks for can be read back afterwards. Screen size, trace sink, asset
// libraries and bitmap cache are process-wide, so the fixture sets them up for each test and puts
// them back or empties them afterwards.
class Owner : public IEventGetter {
public:
    void getEvent(const std::string& name, const rt::Dynamic&, const rt::Dynamic&, const rt::Array&) override {
        events.push_back(name);
    }
    rt::Dynamic getRequest(const std::string& name, const rt::Dynamic&, const rt::Dynamic&,
                           const rt::Array&) override {
        requests.push_back(name);
        // An empty answer means the owner has no widget to offer; the request for an unknown tag
        // then adds nothing to the layout and leaves no trace.
        return {};
    }
    std::vector<std::string> events, requests;
};

// The old screen size is copied by the member initialisers, which run before SetUp overwrites the
// globals, so TearDown can restore the true values.
struct LayoutTest : ::testing::Test {
    int32_t oldW = PxG::width, oldH = PxG::height;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::vector<std::string> traces;
    rt::TraceSink oldSink;
    std::string assetRoot;
    platform::AssetLibraryPtr library;

    void SetUp() override {
        // Expected numbers throughout rest on this 640 by 360 screen: 50% is 320 across and 180
        // down, and a widget 40 wide is centred at (640 - 40) / 2 = 300.
        PxG::width = 640;
        PxG::height = 360;
        // The sink collects lines so that tests can check both their count and their order. It
        // captures this, so it must not outlive the fixture.
        oldSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
        platform::Assets::reset();
        // mkdtemp writes the generated suffix into its argument, hence a writable array instead of
        // a string literal. A directory of its own keeps one test's files out of the next.
        char tmpl[] = "/tmp/kelvor-layout-XXXXXX";
        assetRoot = ::mkdtemp(tmpl);
        library = std::make_shared<platform::AssetLibrary>("default", assetRoot);
        platform::Assets::registerLibrary("default", library);
    }
    void TearDown() override {
        // The old sink goes back first, so nothing traced by the cleanup below reaches the vector
        // of a fixture that is going away.
        rt::setTraceSink(oldSink);
        PxG::width = oldW;
        PxG::height = oldH;
        // Cached graphics are keyed by name, so a bitmap left here could answer for a different
        // image written by a later test under the same path.
        PxG::bitmap().reset();
        platform::Assets::reset();
        // With an error_code the removal reports failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(assetRoot, ec);
    }
    // The id becomes a path below assets/xml, which serves both as the file's place under the root
    // and as its library id: "shared" is stored as assets/xml/shared.xml, and a document's include
    // or inject then names it just "shared".
    void addLayout(const std::string& id, const std::string& text) {
        const std::string path = "assets/xml/" + id + ".xml";
        std::filesystem::create_directories(std::filesystem::path(assetRoot + "/" + path).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is fully on
        // disk before the library learns of the file.
        std::ofstream(assetRoot + "/" + path, std::ios::binary) << text;
        library->add({path, path, platform::AssetType::TEXT});
    }
    PxUIPtr load(const std::string& text) {
        auto ui = PxUI::make({}, std::static_pointer_cast<IEventGetter>(owner));
        // Set before load because trace lines written during loading quote this name; one test
        // looks for it in them.
        ui->sourceName = "test";
        ui->load(rt::Xml::parse(text).firstElement());
        return ui;
    }
    // A 40 by 20 image in the assets, under the path the layout's `src` gives.
    void addImage(const std::string& src, int32_t w, int32_t h) {
        // The path comes from the same mapping that the tests use to predict keys, so the file and
        // its library entry agree with what a src attribute names.
        const std::string path = U::gfx(src).value_or("");
        std::filesystem::create_directories(std::filesystem::path(assetRoot + "/" + path).parent_path());
        // A failed ASSERT in a helper returns from the helper only: the image stays unregistered
        // and the calling test runs on, already marked as failed.
        ASSERT_TRUE(platform::BitmapData(w, h, true, 0xFF336699u).savePng(assetRoot + "/" + path));
        library->add({path, path, platform::AssetType::IMAGE});
    }
    static PxSpritePtr region(double x, double y, double w, double h) {
        auto r = std::make_shared<PxUIRegion>(x, y, w, h);
        return r;
    }
};

// ---- registry and events ----

TEST_F(LayoutTest, FreshContainerDefaultsAndTheLoadWithNoDocument) {
    auto ui = std::make_shared<PxUI>(std::static_pointer_cast<IEventGetter>(owner), std::weak_ptr<PxUI>(), nullptr,
                                     "some/path.xml");
    EXPECT_TRUE(ui->do_safe_input_delay);
    EXPECT_DOUBLE_EQ(ui->safe_input_delay_time, 0.01);
    EXPECT_EQ(ui->_pointX, 1);
    EXPECT_EQ(ui->_curr_mode, "");
    EXPECT_FALSE(ui->liveFilePath) << "the path is accepted and not kept";
    EXPECT_FALSE(ui->_indexed);
    // An empty node stands for no document. The container still counts as indexed and still sends
    // finish_load, so an owner waiting for that event is not left hanging.
    ui->load({});
    EXPECT_TRUE(ui->_indexed);
    EXPECT_EQ(ui->get_length(), 0);
    EXPECT_EQ(owner->events, std::vector<std::string>{"finish_load"});
    EXPECT_FALSE(ui->hasAsset("screen")) << "no screen region without a document";
}

// Names are unique within one container, not across nested ones. A lookup tries the container
// itself first and then its parent, unless the second argument is false.
TEST_F(LayoutTest, RegistryLooksUpParentsShowsTogglesRemovesAndReplaces) {
    auto parent = PxUI::make();
    parent->load({});
    auto child = PxUI::make({}, std::static_pointer_cast<IEventGetter>(parent), parent);
    child->load({});
    PxSpritePtr a = region(0, 0, 40, 40), b = region(5, 5, 10, 10);
    // The parent's "a" is 40 by 40 at the origin; the replacement's expected position further down
    // is worked out from this.
    ASSERT_TRUE(parent->addAsset(a, "a"));
    EXPECT_FALSE(parent->addAsset(b, "a")) << "a duplicate name is refused";
    EXPECT_TRUE(child->addAsset(b, "a")) << "the same name in a nested container is fine";
    EXPECT_EQ(child->getAsset("a"), b);
    EXPECT_EQ(child->getAsset("x"), nullptr);
    ASSERT_TRUE(parent->addAsset(region(0, 0, 1, 1), "p"));
    EXPECT_NE(child->getAsset("p"), nullptr);
    EXPECT_EQ(child->getAsset("p", false), nullptr);

    // A tag lists a name once, whether the repeat comes within one call or from a later call.
    child->_addTags({"t", "t", "u"}, "a");
    child->_addTags({"t"}, "a");
    EXPECT_EQ(child->_tag_index["t"], std::vector<std::string>{"a"});
    EXPECT_EQ(child->_tag_index["u"], std::vector<std::string>{"a"});

    // Names resolve as in getAsset, so "a" here reaches the child's own b and not the parent's
    // widget of that name. The repeated entry and the space after the comma do no harm.
    child->showThing("a,p, a", false);
    EXPECT_FALSE(b->visible);
    EXPECT_TRUE(b->active) << "no active flag given";
    EXPECT_FALSE(child->getAsset("p")->visible) << "a part found through the parent";
    // The result is the new visibility: b was hidden just above, so it comes back true. A name
    // that is not found gives false.
    EXPECT_TRUE(child->toggleShow("a"));
    EXPECT_FALSE(child->toggleShow("nothing"));

    // 20 x 10 for a 40 x 40 widget, centred both ways: (x + 10, y + 15); the old one destroyed.
    PxSpritePtr repl = region(0, 0, 20, 10);
    // Null is returned because the old widget is destroyed, not handed back. The new one is
    // shifted by half the difference in size: (40 - 20) / 2 = 10 across and (40 - 10) / 2 = 15
    // down.
    EXPECT_EQ(parent->replaceAsset("a", repl), nullptr);
    EXPECT_EQ(repl->x, 10);
    EXPECT_EQ(repl->y, 15);
    EXPECT_EQ(parent->getAsset("a"), repl);
    EXPECT_TRUE(parent->hasThis(repl));
    EXPECT_FALSE(parent->hasThis(a));
    // Passing false takes the widget out of both the registry and the member list and hands it to
    // the caller. Only "p" is then left, hence the length of 1.
    EXPECT_EQ(parent->removeAsset("a", false), repl);
    EXPECT_FALSE(parent->hasThis(repl));
    EXPECT_EQ(parent->get_length(), 1) << "removed with the member count kept true";
    EXPECT_FALSE(parent->hasAsset("a", false));
}

TEST_F(LayoutTest, PostLoadReachesNestedContainersOnceAndNeverTheOwner) {
    auto root = load("<data><layout name='inner'><region name='r'/></layout></data>");
    // Loading has already sent events of its own; they are dropped so that only those caused by
    // the call below are counted.
    owner->events.clear();
    root->getEvent("post_load", {}, {});
    EXPECT_EQ(owner->events, (std::vector<std::string>{"post_load", "post_load"}))
        << "the root's own and the nested container's, passed up once each";
    // A nested container whose registry holds its own owner does not send the event back round.
    auto inner = std::dynamic_pointer_cast<PxUI>(root->getAsset("inner"));
    ASSERT_TRUE(inner);
    // This makes a ring, root to inner to root. Passing the event down to every registered
    // container without a check would go round it without end.
    inner->_asset_index["loop"] = root;
    owner->events.clear();
    root->getEvent("post_load", {}, {});
    EXPECT_EQ(owner->events.size(), 2u);
    // The ring is opened again before the containers are released, so the child no longer refers
    // back to the root that holds it.
    inner->_asset_index.erase("loop");
}

TEST_F(LayoutTest, SafeInputDelayHoldsMembersUntilItIsOver) {
    // Counts the updates that reach a member, which shows whether the container is still holding
    // them back.
    struct Counter : PxUIRegion {
        using PxUIRegion::PxUIRegion;
        void update(double e) override {
            ++updates;
            PxUIRegion::update(e);
        }
        int updates = 0;
    };
    auto ui = PxUI::make();
    auto c = std::make_shared<Counter>(0, 0, 1, 1);
    ui->add(c);
    // The frame time is global and not restored by the fixture, so this test keeps the old value
    // and puts it back itself.
    const double oldElapsed = PxG::elapsed;
    ui->safe_input_delay_time = 0.02;
    // The global frame time and the argument of update are given the same value, so the sum grows
    // by 0.01 a call. It reads 0.01, 0.02, 0.03 after three calls, and only the third is above the
    // limit of 0.02.
    PxG::elapsed = 0.01;
    ui->update(0.01);
    ui->update(0.01);
    EXPECT_EQ(c->updates, 0) << "0.02 is not above the limit";
    ui->update(0.01);
    EXPECT_EQ(c->updates, 1) << "the update that passes the limit already updates";
    EXPECT_FALSE(ui->do_safe_input_delay);
    PxG::elapsed = oldElapsed;
}

TEST_F(LayoutTest, FocusOnADropDownSuppressesTheOtherClickables) {
    // A clickable with nothing behind it but two flags: whether it counts as a drop-down, and
    // whether its button update is to be skipped.
    struct Click : PxUIRegion, IPxUIClickable {
        Click(bool dd) : PxUIRegion(0, 0, 1, 1), dropDown(dd) {}
        bool get_skipButtonUpdate() const override { return skip; }
        bool set_skipButtonUpdate(bool v) override { return skip = v; }
        bool get_isDropDownMenu() const override { return dropDown; }
        bool skip = false, dropDown;
    };
    auto ui = PxUI::make();
    auto menu = std::make_shared<Click>(true), other = std::make_shared<Click>(false);
    // The group is not a clickable itself, so its member is reached only if the container descends
    // into groups.
    auto group = std::make_shared<PxUIGroup>();
    auto nested = std::make_shared<Click>(false);
    group->add(nested);
    ui->add(menu);
    ui->add(other);
    ui->add(group);
    ui->set_focus(menu);
    EXPECT_FALSE(menu->skip);
    EXPECT_TRUE(other->skip);
    EXPECT_TRUE(nested->skip) << "inside groups too";
    // Clearing the focus lifts the suppression everywhere it was set, inside the group as well.
    ui->set_focus(nullptr);
    EXPECT_FALSE(other->skip);
    EXPECT_FALSE(nested->skip);
}

// ---- values ----

TEST_F(LayoutTest, MeasurementTextsFollowTheirForms) {
    auto ui = PxUI::make();
    ui->load({});
    // The two point sizes differ so that a mix-up of axes shows: 20pt is 40 for a width and 60 for
    // a height. For x there is no point size to use, and the default comes back.
    ui->_pointX = 2;
    ui->_pointY = 3;
    // Gives a right edge of 10 + 200 = 210 and a vertical centre of 20 + 40 / 2 = 40, both used in
    // the table.
    auto back = region(10, 20, 200, 40);
    ui->addAsset(back, "back");
    // This one ends at 10 + 20 = 30 and the next starts at 100, so a stretch between them is 70
    // high.
    ui->addAsset(region(0, 10, 5, 20), "a");
    ui->addAsset(region(0, 100, 5, 5), "b");
    struct Case {
        const char* target;
        const char* text;
        double want;
    };
    // Failures come in distinct kinds. Text that fits no form, or a stretch with an unknown end,
    // gives the default. An unknown property of a known widget gives 0, an unknown widget gives
    // -1, and a division by zero leaves the left operand, 200, as it was.
    for (Case c : {Case{"w", "120", 120}, {"h", "-8", -8}, {"w", "50%", 320}, {"h", "50%", 180},
                   {"scale", "50%", 0.5}, {"w", "20pt", 40}, {"h", "20pt", 60}, {"x", "20pt", 7},
                   {"w", "back.width*0.25", 50}, {"w", "back.width-10", 190}, {"w", "back.width+2pt", 204},
                   {"h", "stretch:a,b", 70}, {"h", "stretch:a,nothing", 7}, {"h", "stretch:top,bottom", 360},
                   {"h", "bottom", 7}, {"w", "back.right", 210}, {"h", "back.center", 40},
                   {"w", "asset:back", 10}, {"w", "back.nonsense", 0}, {"w", "nothing.width", -1},
                   {"w", "-", 7}, {"w", "%", 7}, {"w", "back.width/0", 200}, {"w", "garbage", 7}}) {
        SCOPED_TRACE(std::string(c.target) + " " + c.text);
        // The default of 7 is a number none of the real computations yields, so a fallback cannot
        // be taken for a result.
        EXPECT_DOUBLE_EQ(ui->_getDataSize(c.target, c.text, 7), c.want);
    }
}

TEST_F(LayoutTest, RoundingLimitsAndCompassPoints) {
    auto ui = PxUI::make();
    ui->load({});
    struct Case {
        const char* round;
        double value, want;
    };
    // "up" goes to the next whole number above and "-1" to the one below. "0" takes the nearest
    // with halves going upwards, so 10.5 becomes 11 but -10.5 becomes -10. "false" leaves the
    // fraction alone.
    for (Case c : {Case{"up", 10.2, 11}, {"-1", 10.8, 10}, {"0", 10.5, 11}, {"0", -10.5, -10}, {"false", 10.5, 10.5}}) {
        rt::Xml e = rt::Xml::parse("<a width='" + std::to_string(c.value) + "' round='" + c.round + "'/>").firstElement();
        EXPECT_DOUBLE_EQ(ui->_loadWidth(e), c.want) << c.round << " " << c.value;
    }
    // The two widths contradict each other, at least 30 but at most 10. The minimum is kept and
    // the maximum is lifted to infinity.
    rt::Xml both = rt::Xml::parse("<a><min_size width='30' height='5'/><max_size width='10'/></a>").firstElement();
    auto lim = ui->calcMaxMinSize(both);
    ASSERT_TRUE(lim);
    EXPECT_EQ(lim->min_width, 30) << "minima win over maxima";
    EXPECT_TRUE(std::isinf(lim->max_width));
    rt::Xml zero = rt::Xml::parse("<a><max_size width='0' height='20'/></a>").firstElement();
    EXPECT_TRUE(std::isinf(ui->calcMaxMinSize(zero)->max_width)) << "a maximum of 0 is no maximum";
    EXPECT_EQ(ui->calcMaxMinSize(zero)->max_height, 20);
    EXPECT_FALSE(ui->calcMaxMinSize(rt::Xml::parse("<a/>").firstElement()));
    // Points are fractions of the size: 0 is left or top, 0.5 the middle, 1 right or bottom. A
    // missing word and an unknown one both mean the upper left corner.
    for (auto [word, px, py] : {std::tuple{"", 0.0, 0.0}, {"w", 0.0, 0.5}, {"mid", 0.5, 0.5}, {"lr", 1.0, 1.0},
                                {"zz", 0.0, 0.0}}) {
        // For the empty word the attribute is left out altogether, which tests its absence and not
        // an empty value.
        rt::Xml e = rt::Xml::parse(std::string("<a ") + (*word ? std::string("resize_point='") + word + "'" : "") + "/>")
                        .firstElement();
        PxPointPtr p = PxUI::_loadCompass(e);
        EXPECT_EQ(p->x, px) << word;
        EXPECT_EQ(p->y, py) << word;
    }
}

TEST_F(LayoutTest, ParamsConditionsAndTexts) {
    rt::Xml e = rt::Xml::parse("<a><param type='INT' value='3' sort='2'/><param type='bool' value='TRUE'/>"
                               "<param type='string'/><param type='color' value='0xFF112233'/></a>")
                    .firstElement();
    rt::Array params = PxUI::getParams(e);
    // Four are written and three arrive: the string without a value is dropped.
    ASSERT_EQ(params->size(), 3u);
    // The parameter with sort 2 moves behind the two that have no sort, so the order is bool,
    // colour, integer. The upper-case INT and TRUE are read like their lower-case forms.
    EXPECT_TRUE((*params)[0].asBool());
    EXPECT_EQ((*params)[1].asInt(), static_cast<int32_t>(0xFF112233)) << "equal sorts keep document order";
    EXPECT_EQ((*params)[2].asInt(), 3);
    EXPECT_THROW(PxUI::getParams(rt::Xml::parse("<a><param type='hex' value='nope'/></a>").firstElement()), rt::Error);

    // The two-character operator has to be recognised before its first character, or this would
    // split at "<" and leave "=3" as the value.
    auto cond = PxUI::parseVarValue("level<=3");
    ASSERT_TRUE(cond);
    EXPECT_EQ(cond->op, "<=");
    EXPECT_EQ(PxUI::parseVarValue("a!=b")->op, "!=");
    EXPECT_FALSE(PxUI::parseVarValue("no operator"));

    auto ui = PxUI::make();
    EXPECT_EQ(ui->getText("Flag", "ui", true, "u"), "Flag") << "no provider, no fallback: the flag as it is";
    // With a fallback set, its result is formatted afterwards: "flag" becomes "flag!" and the code
    // "fu" raises the first letter. Without one, above, the code "u" was not applied at all.
    ui->getTextFallback = rt::func([](std::string f, std::string, bool) { return f + "!"; });
    EXPECT_EQ(ui->getText("flag", "ui", true, "fu"), "Flag!");
    EXPECT_EQ(PxUI::formatFromCode("one two", "fu_"), "One Two");
    // The font folder is put in front unless the name already carries it, and the style adds one
    // letter at the end.
    EXPECT_EQ(PxUI::fontStr("vcr", "Bold"), "assets/fonts/vcrb");
    EXPECT_EQ(PxUI::fontStr("assets/fonts/vcr", "italic"), "assets/fonts/vcri");
}

// ---- documents ----

TEST_F(LayoutTest, DocumentWithDefinitionsDefaultsVariablesGroupsAndPositions) {
    auto ui = load(R"(<data>
        <variable name="mode" value="wide"/>
        <definition name="panel" width="100" height="50"><tag k="0"/></definition>
        <default name="region" height="30"/>
        <group name="g1"/><group name="g2"/>
        <region name="Top" width="200" x="10" y="20"/>
        <region name="p" use_def="panel" group="g2"><anchor x="top.right" x-flush="left" y="top.bottom"/></region>
        <region name="c" width="40" height="40" center_x="true" y="50%"/>
        <load_if variable="mode==wide"><region name="wideonly" width="5"/></load_if>
        <load_if variable="mode==narrow"><region name="narrowonly" width="5"/></load_if>
        <region name="cond" width="5"><load_if variable="missing==x"/></region>
        <region name="s" width="stretch:top,c" height="c.height*0.5" round="floor"/>
    </data>)");
    EXPECT_EQ(owner->events.back(), "finish_load");
    EXPECT_EQ(ui->memberAt(0), ui->getAsset("screen")) << "the screen region comes first";
    ASSERT_EQ(ui->memberAt(1), ui->getGroup("g1")) << "then the groups, in document order";
    EXPECT_EQ(ui->memberAt(2), ui->getGroup("g2"));
    EXPECT_FALSE(ui->hasAsset("Top", false)) << "names are lower-cased";
    PxSpritePtr top = ui->getAsset("top");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->x, 10);
    EXPECT_EQ(top->y, 20);
    EXPECT_EQ(top->get_height(), 30) << "from the default for its tag";
    PxSpritePtr p = ui->getAsset("p");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->get_width(), 100) << "from its definition";
    // The anchor puts p's left edge at the right of top, 10 + 200 = 210, and its upper edge at
    // top's bottom, 20 + 30 = 50. The 30 comes from the default, so defaults must be merged before
    // positions are worked out.
    EXPECT_EQ(p->x, 210);
    EXPECT_EQ(p->y, 50);
    EXPECT_TRUE(ui->getGroup("g2")->hasThis(p));
    PxSpritePtr c = ui->getAsset("c");
    // Centred across, (640 - 40) / 2 = 300. The percentage in y places the upper edge, not the
    // middle, so y is 180.
    EXPECT_EQ(c->x, 300);
    EXPECT_EQ(c->y, 180);
    EXPECT_TRUE(ui->hasAsset("wideonly"));
    EXPECT_FALSE(ui->hasAsset("narrowonly"));
    // A variable that was never set does not equal anything here, so the condition fails and the
    // widget is left out.
    EXPECT_FALSE(ui->hasAsset("cond"));
    PxSpritePtr s = ui->getAsset("s");
    EXPECT_EQ(s->get_width(), 300 - 210) << "from the right of top to the left of c";
    // Half of c's height of 40, taken from the finished widget.
    EXPECT_EQ(s->get_height(), 20);
    EXPECT_EQ(ui->getAsset("screen")->get_width(), 640);
    EXPECT_TRUE(traces.empty()) << (traces.empty() ? "" : traces.front());
}

TEST_F(LayoutTest, MergingPutsDataChildrenFirstInReverseAndCombinesSingleChildren) {
    rt::Xml data = rt::Xml::parse("<a name='N' k='1'><c/><d/></a>").firstElement();
    rt::Xml def = rt::Xml::parse("<t name='t' k='0' j='2'><e/></t>").firstElement();
    // With false, children of both sides are kept side by side. Attributes of the data win over
    // the definition's, so k stays 1, while j, present only in the definition, is filled in.
    rt::Xml m = PxUI::consolidateData(data, def, false);
    EXPECT_EQ(m.name(), "a");
    EXPECT_EQ(m.get("name"), "n");
    EXPECT_EQ(m.get("k"), "1");
    EXPECT_EQ(m.get("j"), "2");
    std::vector<std::string> order;
    for (const rt::Xml& ch : m.elements()) order.push_back(ch.name());
    // The data's children are each put at the front in turn, c and then d, which leaves d before c
    // and the definition's e last.
    EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "e"}));
    rt::Xml d2 = rt::Xml::parse("<b><text size='9'/></b>").firstElement();
    rt::Xml def2 = rt::Xml::parse("<x name='x'><text font='f'/></x>").firstElement();
    // With true, a child tag that occurs once on both sides becomes one element carrying the
    // attributes of both.
    rt::Xml m2 = PxUI::consolidateData(d2, def2, true);
    ASSERT_EQ(m2.elementsNamed("text").size(), 1u);
    EXPECT_EQ(m2.elementsNamed("text")[0].get("font"), "f");
    EXPECT_EQ(m2.elementsNamed("text")[0].get("size"), "9");
    EXPECT_EQ(m2.get("name"), "") << "a definition never lends its name";
}

TEST_F(LayoutTest, IncludesInjectsModesChangesAlignAndFailures) {
    // An include brings in definitions and defaults for later use, whereas the inject below puts
    // the other file's elements into the document as widgets.
    addLayout("shared", "<data><definition name='btn' width='20' height='10'/><default name='line' color='0xff00ff00'/></data>");
    addLayout("part", "<data><region name='injected' width='7'/><region name='injected2' width='8'/></data>");
    auto ui = load(R"(<data>
        <include name="shared"/>
        <region name="first"/>
        <inject name="part"/>
        <inject name="missing_file"/>
        <inject name="../../etc/passwd"/>
        <region name="r1" use_def="btn"/><region name="r2" use_def="btn"/><region name="r3" use_def="btn"/>
        <align axis="horizontal"><bounds left="0" right="100"/><objects value="r1,r2,r3"/></align>
        <mode name="small" is_default="true"><hide name="first"/><change name="r1" width="33"/></mode>
        <mode name="big"><show name="first"/></mode>
        <failure target="r2" property="height" compare="&lt;" value="50%"/>
    </data>)");
    EXPECT_TRUE(ui->hasAsset("injected"));
    EXPECT_TRUE(ui->hasAsset("injected2"));
    EXPECT_EQ(ui->getAsset("r1")->get_width(), 33) << "the default mode's change";
    // The gap is (100 - 3 * 20) / 2 = 20. Alignment therefore ran before the mode widened r1 to
    // 33; with that width the gap would be 13.5 and r2 would not stand at 40.
    EXPECT_EQ(ui->getAsset("r2")->x, 40) << "three widgets of 20 between 0 and 100: 0, 40, 80";
    EXPECT_EQ(ui->getAsset("r3")->x, 80);
    EXPECT_EQ(ui->_curr_mode, "small");
    EXPECT_FALSE(ui->getAsset("first")->visible);
    ui->set_currMode("big");
    EXPECT_TRUE(ui->getAsset("first")->visible);
    ui->setMode("none");
    EXPECT_EQ(ui->_curr_mode, "none") << "a name with no mode still changes the current mode";
    EXPECT_TRUE(ui->failed);
    // The check fails when the height is below 50% of 360, that is 180. r2 is 10 high, so it
    // misses by 170.
    EXPECT_DOUBLE_EQ(ui->failed_by, 170);
    EXPECT_FALSE(ui->_failure_checks) << "the list is dropped";
    // Both injects fail without stopping the load, one because no such file is registered and one
    // because its name climbs out of the layout folder. The lines come in document order.
    ASSERT_EQ(traces.size(), 2u) << "the unreadable and the refused inject";
    EXPECT_NE(traces[0].find("layout \"test\""), std::string::npos) << traces[0];
    EXPECT_NE(traces[0].find("missing_file"), std::string::npos) << traces[0];
    EXPECT_NE(traces[1].find("refused"), std::string::npos) << traces[1];
}

TEST_F(LayoutTest, AlignmentWithResizeAndOneNameDividesByNothing) {
    auto ui = load(R"(<data>
        <text name="t1" width="20"/><text name="t2" width="20"/><text name="t3" width="20"/>
        <region name="solo" width="10"/>
        <align axis="horizontal" spacing="10" resize="true"><bounds left="0" right="100"/><objects value="t1,t2,t3"/></align>
        <align axis="horizontal"><bounds left="5" right="50"/><objects value="solo"/></align>
    </data>)");
    // 80 / 3 is cut down to the whole number 26, and each step is that size plus the spacing of
    // 10, hence 36.
    EXPECT_EQ(ui->getAsset("t2")->x, 36) << "object size (100 - 20) / 3 = 26, placed at 0, 36, 72";
    EXPECT_EQ(ui->getAsset("t3")->x, 72);
    // The gap is shared among one fewer than the number of widgets, which is zero for a single
    // name. The widget simply goes to the left bound.
    EXPECT_EQ(ui->getAsset("solo")->x, 5);
}

// Cuts are given in pixels of the source image, so when the source is scaled they have to move
// with it: x cuts by the horizontal factor and y cuts by the vertical one. At a scale of 2,
// 4,4,36,16 becomes 8,8,72,32. Halved across, 5 and 35 become 2 and 18 in an image now 20 wide,
// which leaves 2 pixels on either side.
TEST_F(LayoutTest, NineSliceCutsAreScaledWithTheirImage) {
    addImage("panel", 40, 20);
    struct Case {
        const char* name;
        const char* element;
        std::vector<int32_t> cuts;
    } cases[] = {
        {"doubled", R"(<chrome name="c" src="panel" width="80" height="40" slice9="4,4,36,16"><scale_src scale="2"/></chrome>)",
         {8, 8, 72, 32}},
        {"halved across", R"(<chrome name="c" src="panel" width="80" height="40" slice9="5,3,35,17"><scale_src scale_x="0.5" scale_y="1"/></chrome>)",
         {2, 3, 18, 17}},
        {"unscaled", R"(<chrome name="c" src="panel" width="80" height="40" slice9="4,4,36,16"/>)", {4, 4, 36, 16}},
        {"same size", R"(<chrome name="c" src="panel" width="80" height="40" slice9="4,4,36,16"><scale_src scale="1"/></chrome>)",
         {4, 4, 36, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ui = load(std::string("<data>") + c.element + "</data>");
        auto sprite = std::dynamic_pointer_cast<PxUI9SliceSprite>(ui->getAsset("c"));
        ASSERT_TRUE(sprite);
        ASSERT_TRUE(sprite->_slice9);
        EXPECT_EQ(*sprite->_slice9, c.cuts);
        EXPECT_TRUE(traces.empty()) << (traces.empty() ? "" : traces.front());
        traces.clear();
        // Every case loads the same image under the same widget name, so each layout is taken down
        // before the next one starts.
        ui->destroy();
    }
}

TEST_F(LayoutTest, ScaledSourcesReachAHeightOrScaleTileByTile) {
    addImage("strip", 4, 12);
    auto ui = PxUI::make({}, std::static_pointer_cast<IEventGetter>(owner));
    // A key without a bitmap gives -1 by -1, so a missing image fails the comparison instead of
    // being dereferenced.
    const auto size = [](const std::string& key) {
        const auto bmp = U::getBmp(PxGraphicAsset(key));
        return bmp ? std::make_pair(bmp->width(), bmp->height()) : std::make_pair(-1, -1);
    };
    const auto tall = rt::Xml::parse(R"(<s src="strip"><scale to_height="24"/></s>)").firstElement();
    // The factor is 24 / 12 = 2, so the width of 4 becomes 8.
    EXPECT_EQ(size(ui->loadScaledSrc(tall)), std::make_pair(8, 24)) << "to a height, both sides by one factor";

    // Three frames stacked: each 4 by 4 tile is scaled on its own into the cached tileset.
    const auto frames = rt::Xml::parse(R"(<s image="strip"><scale_src scale="2"/></s>)").firstElement();
    // One tile across and three down cut the 4 by 12 strip into 4 by 4 tiles. Each becomes 8 by 8,
    // and stacked again they make 8 by 24.
    const std::string key = ui->loadScaledSrc(frames, "image", "scale_src", 1, 3);
    EXPECT_EQ(key, U::gfx(std::string("strip")).value_or("") + "_x2");
    EXPECT_EQ(size(key), std::make_pair(8, 24));
    EXPECT_TRUE(PxG::bitmap().get(key)) << "stored in the cache";

    const auto missing = rt::Xml::parse(R"(<s image="nothing"><scale_src scale="2"/></s>)").firstElement();
    // The key has no "_x2" ending, since nothing scaled was made or stored.
    EXPECT_EQ(ui->loadScaledSrc(missing, "image", "scale_src", 1, 3), U::gfx(std::string("nothing")).value_or(""))
        << "no image to cut: the plain path";
    ui->destroy();
}

TEST_F(LayoutTest, BrokenElementsAreTracedWithTheirElementAndTheRestLoads) {
    auto ui = load(R"(<data>
        <box name="badcolor" color="0xnothex"/>
        <align axis="diagonal"><objects value="x"/></align>
        <align/>
        <sprite name="huge" width="99999999999" height="2" color="0xff000000"/>
        <box name="zero" width="0" height="-5"/>
        <chrome name="nochrome" width="0"/>
        <unknown_tag name="u"/>
        <region name="good" width="12"/>
    </data>)");
    EXPECT_TRUE(ui->hasAsset("good"));
    EXPECT_FALSE(ui->hasAsset("badcolor"));
    EXPECT_FALSE(ui->hasAsset("nochrome")) << "a nine-slice of no size is no widget";
    ASSERT_TRUE(ui->hasAsset("huge"));
    // The width asked for does not even fit 32 bits; it is limited before a bitmap is made, and
    // the widget is still created.
    EXPECT_LE(ui->getAsset("huge")->get_width(), 4096) << "clipped";
    ASSERT_TRUE(ui->hasAsset("zero"));
    EXPECT_EQ(ui->getAsset("zero")->graphic, nullptr) << "no size, no graphic";
    // A tag the container does not know is offered to the owner under "ui_get:" plus the tag name.
    EXPECT_EQ(owner->requests, std::vector<std::string>{"ui_get:unknown_tag"});
    // Only the bad colour and the two faulty aligns are traced. Odd sizes and the unknown tag are
    // handled quietly.
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_NE(traces[0].find("<box name=\"badcolor\">"), std::string::npos) << traces[0];
    EXPECT_NE(traces[0].find("unable to parse hex"), std::string::npos) << traces[0];
    EXPECT_NE(traces[1].find("axis must be"), std::string::npos) << traces[1];
    EXPECT_NE(traces[2].find("<objects> node not found"), std::string::npos) << traces[2];
}

TEST_F(LayoutTest, CleanupLeavesEmptyListsAfterDestroy) {
    auto ui = PxUI::make();
    ui->addToCleanup("k");
    // Recording the same key again adds nothing, so the list holds it once.
    ui->addToCleanup("k");
    ASSERT_EQ(ui->_assetsToCleanUp->size(), 1u);
    ui->destroy();
    // destroy and cleanup end differently: destroy leaves an empty list in place, while cleanup
    // leaves none, and adding to it afterwards does nothing.
    ASSERT_TRUE(ui->_assetsToCleanUp);
    EXPECT_TRUE(ui->_assetsToCleanUp->empty());
    ASSERT_TRUE(ui->_scaledAssets);
    auto other = PxUI::make();
    other->cleanup();
    EXPECT_FALSE(other->_assetsToCleanUp) << "after cleanup, later loading records nothing";
    other->addToCleanup("x");
    EXPECT_FALSE(other->_assetsToCleanUp);
}

// A nested container looks in its own registry, definitions and variables and then in its
// parent's. Here b takes its width of 9 from the outer definition d, and c appears because the
// outer v is 1.
TEST_F(LayoutTest, CursorListsAndNestedLayoutsFallBackOnTheirParent) {
    auto ui = load(R"(<data>
        <variable name="v" value="1"/>
        <definition name="d" width="9"/>
        <region name="a" x="5"/>
        <layout name="inner" x="100"><region name="b" use_def="d" x="a.x"/><load_if variable="v==1"><region name="c"/></load_if></layout>
        <cursor><list ids="a,nothing,a"/></cursor>
    </data>)");
    auto inner = std::dynamic_pointer_cast<PxUI>(ui->getAsset("inner"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->x, 100);
    // The false keeps the lookup from going on to the parent, which proves that b was registered
    // in the inner container itself.
    ASSERT_TRUE(inner->getAsset("b", false));
    EXPECT_EQ(inner->getAsset("b")->get_width(), 9) << "a definition of the parent";
    EXPECT_TRUE(inner->hasAsset("c", false)) << "a variable of the parent";
    EXPECT_FALSE(inner->hasAsset("screen", false)) << "only the outermost container has the screen";
    ASSERT_EQ(ui->cursorLists.size(), 1u);
    EXPECT_EQ(ui->cursorLists[0].size(), 2u);
}

}  // namespace
