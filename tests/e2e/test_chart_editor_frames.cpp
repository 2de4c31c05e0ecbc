// The real game, the chart editor opened from the editors' hub and drawn: the song played with
// Space from the first section, which has no notes, until the next section's notes are under the
// strum line. The note atlas (megabytes) is made into a texture while the editor opens, so the
// frame that first shows a note uploads no more than the small things that changed in it.
#include "tests/e2e/ChartEditorRun.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/gl/GLRenderer.h"
#include "source/content/Song.h"
#include "source/play/Note.h"

namespace {

struct ChartEditorFrames : e2e::ChartEditorRun {
    const platform::RenderStats& drawnFrame() {
        drawnFrames(1);
        return app->window()->renderer().lastFrame();
    }
};

TEST_F(ChartEditorFrames, TheFirstNoteToScrollIntoViewUploadsNoAtlas) {
    PlayState::SONG = Song::loadFromJson("tutorial", "tutorial");
    ASSERT_EQ(PlayState::SONG.field("notes").at(0).field("sectionNotes").asArray()->size(), 0u)
        << "the fixture wants a first section without notes";
    auto editor = openFromTheHub();
    ASSERT_TRUE(editor);
    drawnFrame();
    ASSERT_EQ(editor->curRenderedNotes->length, 0) << "no note in the first section";

    key(SDLK_SPACE);
    ASSERT_TRUE(PxG::sound->music && PxG::sound->music->get_playing()) << "the song plays";
    ASSERT_TRUE(runUntil(5, [&] { return ChartingState::curSection == 1; }));
    app->runFrames(3);
    ASSERT_GT(editor->curRenderedNotes->length, 0);
    const auto note = editor->curRenderedNotes->memberAt(0);
    ASSERT_TRUE(note && note->graphic && note->graphic->bitmap);
    const int64_t atlas = int64_t(note->graphic->bitmap->width()) * note->graphic->bitmap->height();
    ASSERT_GT(atlas, 1000 * 1000);
    const platform::RenderStats& stats = drawnFrame();
    EXPECT_LT(stats.texelsUploaded, atlas) << "the note atlas was uploaded in a frame of play";
}

}  // namespace
