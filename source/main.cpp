// Process entry. The game's screens are not built yet, so this opens the game's window on the
// layers that exist and says so; Escape or closing the window ends it.
#include "platform/app/Application.h"
#include "platform/app/Window.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <clocale>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const char* notice = "Kelvor: the game screens are not built yet. This window runs the engine's "
                         "platform layer (window, text, rendering). Press Escape to close.";
    std::printf("%s\n", notice);
    try {
        platform::Application app;
        platform::WindowAttributes attributes;
        attributes.title = "Kelvor";
        platform::parseWindowArguments(argc, argv, attributes);
        platform::Window& window = app.createWindow(attributes);
        platform::Stage& stage = window.stage();

        auto text = platform::TextField::create();
        text->setDefaultTextFormat(platform::TextFormat(std::string("DejaVu Sans"), 28.0, 0xFFFFFF));
        text->setWordWrap(true);
        text->setMultiline(true);
        text->setWidth(1000);
        text->setHeight(300);
        text->setX(140);
        text->setY(300);
        text->setText(notice);
        stage.addChild(text);

        stage.addEventListener(platform::KeyboardEvent::KEY_DOWN, [&app](platform::Event& e) {
            if (static_cast<platform::KeyboardEvent&>(e).keyCode == 27) app.exit(0);
        });
        return app.exec();
    } catch (const std::exception& e) {
        platform::Application::showFatalError(e.what());
        return -1;
    }
}
