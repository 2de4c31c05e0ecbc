#pragma once
// Song tags read from a sound's Vorbis comments (TITLE, ARTIST, ALBUM...).
#include <string>

namespace platform {

struct ID3Info {
    std::string songName;
    std::string artist;
    std::string album;
    std::string comment;
    std::string genre;
    std::string year;

    bool empty() const { return songName.empty() && artist.empty() && album.empty() &&
                                comment.empty() && genre.empty() && year.empty(); }
};

}  // namespace platform
