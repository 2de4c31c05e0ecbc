#pragma once
// Images and Sparrow atlases: frames are drawn by functions, trimmed to what they cover, packed
// in rows into one sheet, and written as NAME.png with NAME.xml listing each frame
// ("prefix0000", "prefix0001", ...) with its place in the untrimmed frame.
#include <cairo.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace art {

using FrameFn = std::function<void(cairo_t*, int frame)>;

class Atlas {
public:
    // `count` frames of w x h named prefix + four-digit index, drawn by fn(cr, index) with the
    // frame's top-left corner at the origin.
    // A `listedH` between 1 and h lists the frame as that tall: what is drawn below it hangs
    // out of the frame (the descender of a letter standing on the frame's bottom).
    void animation(const std::string& prefix, int count, int w, int h, FrameFn fn, int listedH = 0);
    // A frame that the game stacks end to end (a hold trail's piece): the sheet repeats its top
    // and bottom rows just outside it, so that smoothing at a joint samples the piece itself and
    // not the clear gap between frames.
    void stackedPiece(const std::string& prefix, int w, int h, FrameFn fn);
    // Writes path + ".png" and path + ".xml" (path without extension).
    void write(const std::filesystem::path& path) const;

private:
    struct Frame {
        std::string name;
        int w, h, index;
        FrameFn fn;
        int listedH;
        bool stacked = false;
    };
    std::vector<Frame> frames_;
};

// A single image of w x h drawn by fn, written as path + ".png".
void image(const std::filesystem::path& path, int w, int h, const std::function<void(cairo_t*)>& fn);

}  // namespace art
