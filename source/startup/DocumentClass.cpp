/*
 * Makes a display root and sends it the stage event by hand, so Main's set-up runs even without a
 * container.
 */
#include "source/startup/DocumentClass.h"

#include "platform/display/DisplayObjectContainer.h"
#include "platform/events/Event.h"

std::shared_ptr<DocumentClass> DocumentClass::make(platform::DisplayObjectContainer* current) {
    auto doc = std::make_shared<DocumentClass>();
    if (current) current->addChild(doc);
    platform::Event added(platform::Event::ADDED_TO_STAGE, false, false);
    doc->dispatchEvent(added);
    return doc;
}
