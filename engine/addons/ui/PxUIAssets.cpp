/*
 * Publishes the toolkit's image names, slice texts and XML ids to the runtime under the class's
 * registered name, so they can be reached without the C++ constants. It holds no logic beyond that
 * table and one shared static map pointer.
 */
#include "engine/addons/ui/PxUIAssets.h"

#include <string>

RT_REGISTER_CLASS(PxUIAssets)

std::shared_ptr<rt::StringMap> PxUIAssets::index_size;

void PxUIAssets::describe(rt::ClassBuilder<PxUIAssets>& c) {
    c.name("engine.addons.ui.PxUIAssets").parent<rt::Object>();
    // The text constants are turned into std::string for registration. The registered name is a
    // separate literal, so renaming a constant in C++ does not rename it for users of the runtime
    // class.
    c.constant("IMG_BUTTON", std::string(IMG_BUTTON));
    c.constant("IMG_BUTTON_ARROW_DOWN", std::string(IMG_BUTTON_ARROW_DOWN));
    c.constant("IMG_BUTTON_ARROW_LEFT", std::string(IMG_BUTTON_ARROW_LEFT));
    c.constant("IMG_BUTTON_ARROW_RIGHT", std::string(IMG_BUTTON_ARROW_RIGHT));
    c.constant("IMG_BUTTON_ARROW_UP", std::string(IMG_BUTTON_ARROW_UP));
    c.constant("IMG_BUTTON_THIN", std::string(IMG_BUTTON_THIN));
    c.constant("IMG_BUTTON_TOGGLE", std::string(IMG_BUTTON_TOGGLE));
    // Registered with its own type, unlike the text entries around it.
    c.constant("IMG_BUTTON_SIZE", IMG_BUTTON_SIZE);
    c.constant("IMG_CHECK_MARK", std::string(IMG_CHECK_MARK));
    c.constant("IMG_CHECK_BOX", std::string(IMG_CHECK_BOX));
    // Also the image PxUI9SliceSprite uses when it is given a null graphic.
    c.constant("IMG_CHROME", std::string(IMG_CHROME));
    c.constant("IMG_CHROME_LIGHT", std::string(IMG_CHROME_LIGHT));
    c.constant("IMG_CHROME_FLAT", std::string(IMG_CHROME_FLAT));
    c.constant("IMG_CHROME_INSET", std::string(IMG_CHROME_INSET));
    c.constant("IMG_RADIO", std::string(IMG_RADIO));
    c.constant("IMG_RADIO_DOT", std::string(IMG_RADIO_DOT));
    c.constant("IMG_TAB", std::string(IMG_TAB));
    c.constant("IMG_TAB_BACK", std::string(IMG_TAB_BACK));
    c.constant("IMG_BOX", std::string(IMG_BOX));
    c.constant("IMG_DROPDOWN", std::string(IMG_DROPDOWN));
    c.constant("IMG_PLUS", std::string(IMG_PLUS));
    c.constant("IMG_MINUS", std::string(IMG_MINUS));
    c.constant("IMG_HILIGHT", std::string(IMG_HILIGHT));
    c.constant("IMG_INVIS", std::string(IMG_INVIS));
    c.constant("IMG_SWATCH", std::string(IMG_SWATCH));
    c.constant("IMG_TOOLTIP_ARROW", std::string(IMG_TOOLTIP_ARROW));
    c.constant("IMG_FINGER_SMALL", std::string(IMG_FINGER_SMALL));
    c.constant("IMG_FINGER_BIG", std::string(IMG_FINGER_BIG));
    // Registered as text, whereas the sprite takes its slices as a list of integers;
    // getRectIntsFromString converts text holding four comma-separated numbers.
    c.constant("SLICE9_BUTTON", std::string(SLICE9_BUTTON));
    c.constant("SLICE9_BUTTON_THIN", std::string(SLICE9_BUTTON_THIN));
    c.constant("SLICE9_BUTTON_TOGGLE", std::string(SLICE9_BUTTON_TOGGLE));
    c.constant("SLICE9_TAB", std::string(SLICE9_TAB));
    c.constant("XML_DEFAULTS_ID", std::string(XML_DEFAULTS_ID));
    c.constant("XML_DEFAULT_POPUP_ID", std::string(XML_DEFAULT_POPUP_ID));
    c.constant("XML_DEFAULT_LOADING_SCREEN_ID", std::string(XML_DEFAULT_LOADING_SCREEN_ID));
    // Registered by address, so the runtime sees the current pointer rather than a snapshot. It
    // starts null, and readers must allow for that until a map is assigned.
    c.staticField("index_size", &index_size);
}
