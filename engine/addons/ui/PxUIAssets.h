/*
 * Gives widget code one place to take its built-in asset ids from, all as compile-time constants
 * that can be read without creating anything. The image ids are plain strings that widgets turn
 * into graphic assets; the check box, for example, falls back on two of them when its caller
 * supplies no picture. Grids and layouts are strings too, so a reader of a grid has to parse it
 * first.
 */
#pragma once
// Ids of the toolkit's own assets: default widget images, their nine-slice grids and default layouts.

#include "runtime/Containers.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxUIAssets : public rt::Object {
    RT_CLASS(PxUIAssets)

public:
    // The members here are static, so an instance would hold nothing of its own; deleting the
    // constructor makes an attempt to create one a compile error.
    PxUIAssets() = delete;

    // These point at string literals, which live as long as the program, so nobody owns or frees
    // them.
    static constexpr const char* IMG_BUTTON = "engine/engine-ui/img/button.png";
    static constexpr const char* IMG_BUTTON_ARROW_DOWN = "engine/engine-ui/img/button_arrow_down.png";
    static constexpr const char* IMG_BUTTON_ARROW_LEFT = "engine/engine-ui/img/button_arrow_left.png";
    static constexpr const char* IMG_BUTTON_ARROW_RIGHT = "engine/engine-ui/img/button_arrow_right.png";
    static constexpr const char* IMG_BUTTON_ARROW_UP = "engine/engine-ui/img/button_arrow_up.png";
    static constexpr const char* IMG_BUTTON_THIN = "engine/engine-ui/img/button_thin.png";
    static constexpr const char* IMG_BUTTON_TOGGLE = "engine/engine-ui/img/button_toggle.png";
    static constexpr int32_t IMG_BUTTON_SIZE = 18;
    static constexpr const char* IMG_CHECK_MARK = "engine/engine-ui/img/check_mark.png";
    // Used by PxUICheckBox::build when no box image is given; it passes the id to
    // PxUIDefaultImages::get before loading it.
    static constexpr const char* IMG_CHECK_BOX = "engine/engine-ui/img/check_box.png";
    static constexpr const char* IMG_CHROME = "engine/engine-ui/img/chrome.png";
    static constexpr const char* IMG_CHROME_LIGHT = "engine/engine-ui/img/chrome_light.png";
    static constexpr const char* IMG_CHROME_FLAT = "engine/engine-ui/img/chrome_flat.png";
    static constexpr const char* IMG_CHROME_INSET = "engine/engine-ui/img/chrome_inset.png";
    static constexpr const char* IMG_RADIO = "engine/engine-ui/img/radio.png";
    static constexpr const char* IMG_RADIO_DOT = "engine/engine-ui/img/radio_dot.png";
    static constexpr const char* IMG_TAB = "engine/engine-ui/img/tab.png";
    static constexpr const char* IMG_TAB_BACK = "engine/engine-ui/img/tab_back.png";
    static constexpr const char* IMG_BOX = "engine/engine-ui/img/box.png";
    static constexpr const char* IMG_DROPDOWN = "engine/engine-ui/img/dropdown_mark.png";
    static constexpr const char* IMG_PLUS = "engine/engine-ui/img/plus_mark.png";
    static constexpr const char* IMG_MINUS = "engine/engine-ui/img/minus_mark.png";
    static constexpr const char* IMG_HILIGHT = "engine/engine-ui/img/hilight.png";
    static constexpr const char* IMG_INVIS = "engine/engine-ui/img/invis.png";
    static constexpr const char* IMG_SWATCH = "engine/engine-ui/img/swatch.png";
    static constexpr const char* IMG_TOOLTIP_ARROW = "engine/engine-ui/img/tooltip_arrow.png";
    // PxUICursor.cpp spells out this path and the next one again as its own constants, so a rename
    // has to be made in both places.
    static constexpr const char* IMG_FINGER_SMALL = "engine/engine-ui/img/finger_small.png";
    static constexpr const char* IMG_FINGER_BIG = "engine/engine-ui/img/finger_big.png";
    // Four integers separated by commas without spaces. Button, toggle and tab hold equal grids in
    // separate constants, so editing one leaves the other two as they were.
    static constexpr const char* SLICE9_BUTTON = "6,6,11,11";
    static constexpr const char* SLICE9_BUTTON_THIN = "2,2,15,15";
    static constexpr const char* SLICE9_BUTTON_TOGGLE = "6,6,11,11";
    static constexpr const char* SLICE9_TAB = "6,6,11,11";
    // Layout ids carry no file extension, unlike the image ids above, which include ".png" as part
    // of the key.
    static constexpr const char* XML_DEFAULTS_ID = "engine/engine-ui/xml/defaults";
    static constexpr const char* XML_DEFAULT_POPUP_ID = "engine/engine-ui/xml/default_popup";
    static constexpr const char* XML_DEFAULT_LOADING_SCREEN_ID = "engine/engine-ui/xml/default_loading_screen";

    // Read and written by name only; nothing in the toolkit fills it.
    static std::shared_ptr<rt::StringMap> index_size;
};
