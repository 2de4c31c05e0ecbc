// Runs the layout fuzz target over mutated copies of small layouts (fixed seed), so every normal
// test run feeds the toolkit's attribute readers broken values.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/LayoutFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

namespace {

// With four samples this makes at most 1200 mutated inputs, besides one unchanged run of each
// sample.
constexpr int kRunsPerSample = 300;

// A leading byte the mutator keeps; the target reads the whole text.
const std::vector<std::string> kSamples = {
    " <layout><text font=\"plain\" style=\"bold\" size=\"12\" color=\"0xFF112233\" align=\"center\" "
    "border=\"outline\" border_color=\"#ff0000\" border_size=\"2\"/></layout>",
    " <box x=\"10%\" y=\"(16 x 32)\" slice9=\"6,6,11,11\" frames=\"1,3-5,9\" colors=\"0xff00ff00,#123456\" "
    "blend=\"add\" visible=\"TRUE\" name=\"Ok-Button\" src=\"raw:ui/box\"><sub shadow=\"0xFF000000\"/></box>",
    " <data><variable name=\"v\" value=\"2\"/><definition name=\"d\" width=\"50%\"/><default name=\"box\" "
    "height=\"10pt\"/><point_size value=\"2\"/><include name=\"x\"/><inject name=\"y\"/><group name=\"g\"/>"
    "<region name=\"a\" width=\"stretch:top,b\" use_def=\"d\"/><box name=\"b\" group=\"g\" x=\"a.right+2pt\" "
    "y=\"a.height*0.5\" color=\"0xff00ff00\"><anchor x=\"center\" x-flush=\"center\"/><min_size width=\"5\"/></box>"
    "<load_if variable=\"v>=1\" type=\"int\"><line name=\"l\" width=\"b.width/0\" thickness=\"2\"/></load_if>"
    "<mode name=\"a\" is_default=\"true\"><hide name=\"*\"/><change name=\"a\" width=\"5\"/></mode>"
    "<align axis=\"vertical\" resize=\"true\"><bounds top=\"0\" bottom=\"100\"/><objects value=\"a,b\"/></align>"
    "<layout name=\"n\"><text name=\"t\" text=\"hi\" width=\"a.width\"><tooltip text=\"tip\" pad_all=\"2\"/></text>"
    "</layout><failure target=\"a\" property=\"w\" compare=\"&lt;\" value=\"10%\"/><cursor><list ids=\"a,b\"/></cursor>"
    "<tile_test name=\"tt\" width=\"40\" tiles_w=\"4\"/><chrome name=\"c\" width=\"20\" slice9=\"1,1,2,2\"/><chrome name=\"s\" src=\"x\" width=\"20\" slice9=\"-2147483648,1,2147483647,2\"><scale_src scale=\"3\"/></chrome></data>",
    " <data><definition name=\"bd\" label=\"d\"/><button name=\"b\" width=\"50\" label=\"Go\" text_x=\"2\">"
    "<graphic name=\"up\" image=\"x\" slice9=\"1,1,2,2\" tile=\"h\"/><graphic name=\"all\" src_h=\"5\" frames=\"0,1,9\"/>"
    "<text size=\"9\" color=\"0xff00ff00\"><color name=\"over\" color=\"0xff0000ff\" toggle=\"true\"/></text>"
    "<param type=\"int\" value=\"3\"/></button><button_toggle name=\"t\"><sprite width=\"4\" height=\"4\" "
    "toggle=\"true\"/></button_toggle><checkbox name=\"c\" checked=\"1\" label_width=\"40\"/>"
    "<dropdown name=\"d\" label_def=\"bd\"><data name=\"a\" label=\"A\"/><asset def=\"bd\"/></dropdown>"
    "<radio_group name=\"r\" height=\"30\" y_space=\"12\"><radio name=\"a\"/><radio id=\"b\" label=\"B\"/>"
    "<button name=\"next\" x=\"2\"/></radio_group><tab_menu name=\"m\" width=\"90\" height=\"60\" spacing=\"3\">"
    "<tab name=\"one\" label=\"1\" width=\"30\"/><tab name=\"two\"/><group name=\"one\"><region width=\"5\"/>"
    "</group><stacking toggled=\"back\"/></tab_menu><input_text name=\"i\" filter=\"only_alpha\" force_case=\"upper\" "
    "background=\"zz\" height=\"30\"/><num_stepper name=\"n\" step=\"0.5\" decimals=\"2\" stack=\"v\">"
    "<plus label=\"+\"/><text text=\"1\"/></num_stepper></data>",
};

// The length is passed along, so a zero byte in a mutated text does not cut it short. The target
// borrows the bytes for the length of the call, as they belong to input.
void run(const std::string& input) {
    fuzz::layout(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// Broken layouts must be taken without an exception reaching the caller. What the target builds
// from them is not looked at, so a wrong but quiet result passes here.
TEST(LayoutFuzzCorpus, MutatedLayoutsNeverFault) {
    // One generator serves all samples in turn, and the fixed seed lets a failure be repeated.
    // Changing a sample, its place in the list or the run count also changes the mutations of the
    // samples after it.
    std::mt19937 rng(20261216);
    int faults = 0;
    for (const std::string& s : kSamples) {
        // The unchanged sample runs first, so a fault in the sample itself is not mistaken for one
        // caused by a mutation.
        EXPECT_NO_THROW(run(s));
        // faults counts across samples: after five the mutated runs stop for the rest of the test,
        // though each remaining sample still gets its unchanged run.
        for (int i = 0; i < kRunsPerSample && faults < 5; ++i) {
            // The characters handed to the mutator are markup signs, digits and the separators
            // found in layout values, which keeps many mutations close to something the attribute
            // readers will try to parse.
            const std::string m = testsupport::mutateAfterModeByte(s, rng, "<>/=\"' ,-%x#0123456789.:()", 16);
            try {
                run(m);
            } catch (const std::exception& e) {
                // ADD_FAILURE does not end the test, so the loop goes on to other inputs. The
                // message carries the whole mutated text, which is enough to replay the case
                // without the generator.
                ++faults;
                ADD_FAILURE() << e.what() << " on input: " << m;
            }
        }
    }
}

}  // namespace
