/*
 * Supplies the empty bodies of the class and registers it for use by name. A call takes its
 * arguments and returns without storing or drawing anything, whether it is made directly or
 * through the registered wrappers, so calls need no particular order.
 */
#include "engine/effects/postprocess/PostProcess.h"

#include "platform/geom/Rectangle.h"

PostProcess::PostProcess(const std::string&) {}

void PostProcess::enable(const std::shared_ptr<PostProcess>&) {}
void PostProcess::set_to(const std::shared_ptr<PostProcess>&) {}
void PostProcess::update(double) {}
void PostProcess::render(const platform::Rectangle&) {}
void PostProcess::setUniform(const std::string&, double) {}
void PostProcess::capture() {}
void PostProcess::rebuild() {}

RT_REGISTER_CLASS(PostProcess)

void PostProcess::describe(rt::ClassBuilder<PostProcess>& c) {
    c.name("engine.effects.postprocess.PostProcess").parent<rt::Object>();
    c.constructor<std::string>({"shader"}, {rt::Dynamic("")});
    // An assignment to `to` is accepted and dropped, so code that writes a pass here and reads it
    // back gets null, not the pass.
    c.property("to", &PostProcess::get_to, &PostProcess::set_to);
    c.method("enable", [](PostProcess& p, std::shared_ptr<PostProcess> to) { p.enable(to); });
    c.method("set_to", [](PostProcess& p, std::shared_ptr<PostProcess> v) { p.set_to(v); });
    c.method("update", [](PostProcess& p, double e) { p.update(e); });
    // The rectangle is taken as any value: nothing of it is read.
    c.method("render", [](PostProcess& p, rt::Dynamic) { p.render(platform::Rectangle()); });
    c.method("setUniform", [](PostProcess& p, std::string u, double v) { p.setUniform(u, v); });
    c.method("capture", [](PostProcess& p) { p.capture(); });
    c.method("rebuild", [](PostProcess& p) { p.rebuild(); });
}
