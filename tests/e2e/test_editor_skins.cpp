// The real game on the built default content: every editor of the hub, opened from the main
// menu's editor key, finds the widget toolkit's images in the content (no failed look-up is
// traced), and the toolkit's buttons, tabs, boxes and check boxes are cut from those files.
#include "tests/e2e/ChartEditorRun.h"

#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/addons/ui/U.h"
#include "platform/display/BitmapData.h"
#include "platform/image/Png.h"
#include "runtime/Trace.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/character/CharacterEditorState.h"
#include "source/editors/chart/ChartingState.h"
#include "source/editors/dialogue/DialogueCharacterEditorState.h"
#include "source/editors/dialogue/DialogueEditorState.h"
#include "source/editors/week/MenuCharacterEditorState.h"
#include "source/editors/week/WeekEditorState.h"
#include "source/play/PlayState.h"
#include "source/screens/MainMenuState.h"

#include <string>
#include <vector>

namespace {

struct EditorSkins : e2e::ChartEditorRun {
    std::vector<std::string> traces;
    rt::TraceSink oldSink;

    void SetUp() override {
        oldSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
        ChartEditorRun::SetUp();
    }
    void TearDown() override {
        ChartEditorRun::TearDown();
        rt::setTraceSink(oldSink);
    }
    void toMainMenu() {
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
        ASSERT_TRUE(until<MainMenuState>(3));
        seconds(1);
    }
    // The main menu's editor key, then the hub's entry at `index`.
    template <class Editor>
    bool opens(int index) {
        key(SDLK_7);
        if (!until<MasterEditorMenu>(3)) return false;
        seconds(1.5);
        for (int i = 0; i < index; ++i) key(SDLK_DOWN);
        key(SDLK_RETURN);
        const bool open = until<Editor>(4) != nullptr;
        seconds(1.5);
        return open;
    }
};

TEST_F(EditorSkins, EveryEditorFindsTheToolkitsImagesInTheContent) {
    toMainMenu();
    EXPECT_TRUE(opens<WeekEditorState>(0));
    toMainMenu();
    EXPECT_TRUE(opens<MenuCharacterEditorState>(1));
    toMainMenu();
    EXPECT_TRUE(opens<DialogueEditorState>(2));
    toMainMenu();
    EXPECT_TRUE(opens<DialogueCharacterEditorState>(3));
    toMainMenu();
    EXPECT_TRUE(opens<CharacterEditorState>(4));
    toMainMenu();
    EXPECT_TRUE(opens<ChartingState>(5));

    // The chosen tab shows the front image, the others the back one (the face at their centres).
    const auto faceOf = [](const char* key) {
        const platform::DecodedImage file = platform::loadPngFile(std::string(KELVOR_CONTENT_ROOT) + "/assets/" + key);
        return file.argb[static_cast<size_t>(file.height / 2) * file.width + file.width / 2];
    };
    const auto chart = std::dynamic_pointer_cast<ChartingState>(PxG::get_state());
    ASSERT_TRUE(chart && chart->UI_box);
    int chosen = 0;
    for (const auto& tab : chart->UI_box->getTabs()) {
        SCOPED_TRACE(tab->name.value_or(""));
        ASSERT_TRUE(tab->graphic && tab->graphic->bitmap);
        const int frame = tab->animation->frameIndex;
        const uint32_t centre =
            tab->graphic->bitmap->getPixel32(tab->frameWidth / 2, frame * tab->frameHeight + tab->frameHeight / 2);
        chosen += tab->toggled;
        EXPECT_EQ(centre, faceOf(tab->toggled ? PxUIAssets::IMG_TAB : PxUIAssets::IMG_TAB_BACK));
    }
    EXPECT_EQ(chosen, 1);

    for (const std::string& line : traces)
        EXPECT_TRUE(line.find("with an ID of \"engine/engine-ui/img/") == std::string::npos) << line;

    // What the widgets were cut from is the content's file, pixel for pixel.
    for (const char* key : {PxUIAssets::IMG_BUTTON, PxUIAssets::IMG_BUTTON_THIN, PxUIAssets::IMG_TAB,
                            PxUIAssets::IMG_TAB_BACK, PxUIAssets::IMG_CHROME_FLAT, PxUIAssets::IMG_BOX,
                            PxUIAssets::IMG_CHECK_BOX, PxUIAssets::IMG_CHECK_MARK, PxUIAssets::IMG_DROPDOWN}) {
        SCOPED_TRACE(key);
        const auto used = U::getBmp(PxGraphicAsset(std::string(key)));
        ASSERT_TRUE(used);
        const platform::DecodedImage file =
            platform::loadPngFile(std::string(KELVOR_CONTENT_ROOT) + "/assets/" + key);
        ASSERT_EQ(used->width(), file.width);
        ASSERT_EQ(used->height(), file.height);
        int differ = 0;
        for (int y = 0; y < file.height; ++y)
            for (int x = 0; x < file.width; ++x)
                differ += used->getPixel32(x, y) != file.argb[static_cast<size_t>(y) * file.width + x];
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
