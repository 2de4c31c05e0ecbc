#include "engine/system/frontEnds/ConsoleFrontEnd.h"

RT_REGISTER_CLASS(ConsoleFrontEnd)

void ConsoleFrontEnd::describe(rt::ClassBuilder<ConsoleFrontEnd>& c) {
    c.name("engine.system.frontEnds.ConsoleFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.field("autoPause", &ConsoleFrontEnd::autoPause);
    c.field("stepAfterCommand", &ConsoleFrontEnd::stepAfterCommand);
    c.method("registerObject", [](ConsoleFrontEnd& self, std::string alias, rt::Dynamic object) {
        self.registerObject(alias, object);
    });
    c.method("registerFunction", [](ConsoleFrontEnd& self, std::string alias, rt::Dynamic function) {
        // A value that is not a function is accepted like any other: nothing is registered.
        self.registerFunction(alias, function.isFunction() ? function.asFunction() : rt::Function());
    });
    c.method("registerClass", &ConsoleFrontEnd::registerClass);
    c.method("registerEnum", &ConsoleFrontEnd::registerEnum);
}
