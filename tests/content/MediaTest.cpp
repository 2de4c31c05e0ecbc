// The generated pictures and the cutscene open with the readers the game uses: every PNG
// decodes, every atlas frame lies inside its picture, and the media player finds the video and
// sound streams of the story week's cutscene.
#include "ContentRoot.h"

#include "platform/image/Png.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <vlc/vlc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

namespace fs = std::filesystem;

TEST(ContentMedia, EveryPictureDecodesAndEveryAtlasFrameLiesInsideIt) {
    int pictures = 0, frames = 0;
    for (const auto& entry : fs::recursive_directory_iterator(content::root() / "assets")) {
        if (entry.path().extension() != ".png") continue;
        ++pictures;
        platform::DecodedImage image;
        try {
            image = platform::loadPngFile(entry.path().string());
        } catch (const std::exception& e) {
            ADD_FAILURE() << entry.path() << ": " << e.what();
            continue;
        }
        fs::path xml = entry.path();
        xml.replace_extension(".xml");
        pugi::xml_document doc;
        if (!doc.load_file(xml.c_str())) continue;
        for (pugi::xml_node t : doc.child("TextureAtlas").children("SubTexture")) {
            ++frames;
            int x = t.attribute("x").as_int(-1), y = t.attribute("y").as_int(-1);
            int w = t.attribute("width").as_int(0), h = t.attribute("height").as_int(0);
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= image.width && y + h <= image.height)
                << xml << ": frame " << t.attribute("name").value() << " leaves the picture";
            // A trimmed frame keeps its place inside the frame as drawn; only the lettering's
            // descenders hang below the frame, whose bottom is the line the letter stands on, and
            // the dialogue portraits' bodies, which go on out of the screen.
            if (t.attribute("frameX")) {
                EXPECT_LE(-t.attribute("frameX").as_int() + w, t.attribute("frameWidth").as_int()) << t.attribute("name").value();
                EXPECT_GE(-t.attribute("frameY").as_int(), 0) << t.attribute("name").value();
                if (xml.filename() != "alphabet.xml" && xml.parent_path().filename() != "dialogue")
                    EXPECT_LE(-t.attribute("frameY").as_int() + h, t.attribute("frameHeight").as_int()) << t.attribute("name").value();
            }
        }
    }
    EXPECT_GT(pictures, 50);
    EXPECT_GT(frames, 500);
}

TEST(ContentMedia, TheMediaPlayerFindsTheCutscenesVideoAndSoundStreams) {
    const char* args[] = {"--quiet"};
    libvlc_instance_t* vlc = libvlc_new(1, args);
    ASSERT_NE(vlc, nullptr);
    libvlc_media_t* media = libvlc_media_new_path(vlc, (content::root() / "assets/videos/cutscene.mp4").c_str());
    ASSERT_NE(media, nullptr);
    struct Wait {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    } wait;
    libvlc_event_attach(libvlc_media_event_manager(media), libvlc_MediaParsedChanged,
                        [](const libvlc_event_t*, void* data) {
                            auto* w = static_cast<Wait*>(data);
                            std::lock_guard<std::mutex> lock(w->m);
                            w->done = true;
                            w->cv.notify_all();
                        },
                        &wait);
    ASSERT_EQ(libvlc_media_parse_with_options(media, libvlc_media_parse_local, 20000), 0);
    {
        // Parsing reports back through the event; the limit only ends a player that never does.
        std::unique_lock<std::mutex> lock(wait.m);
        wait.cv.wait_for(lock, std::chrono::seconds(30), [&] { return wait.done; });
    }
    EXPECT_EQ(libvlc_media_get_parsed_status(media), libvlc_media_parsed_status_done);
    libvlc_media_track_t** tracks = nullptr;
    unsigned count = libvlc_media_tracks_get(media, &tracks);
    // Parsing names the stream's codec; its picture size is known only once decoding starts.
    auto fourcc = [](const char* c) { return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24; };
    bool video = false, sound = false;
    for (unsigned i = 0; i < count; ++i) {
        video = video || (tracks[i]->i_type == libvlc_track_video && tracks[i]->i_codec == fourcc("theo"));
        sound = sound || (tracks[i]->i_type == libvlc_track_audio && tracks[i]->i_codec == fourcc("vorb"));
    }
    EXPECT_TRUE(video) << "no Theora video stream among " << count << " tracks";
    EXPECT_TRUE(sound) << "no Vorbis sound stream among " << count << " tracks";
    EXPECT_GE(libvlc_media_get_duration(media), 3000) << "a cutscene of a few seconds";
    if (tracks) libvlc_media_tracks_release(tracks, count);
    libvlc_media_release(media);
    libvlc_release(vlc);
}

}  // namespace
