/*
 * Adds the player's own animation rules to Character: each update times the sing pose, turns a
 * finished miss into idle and a finished firstDeath into deathLoop, then runs the base update. The
 * base leaves holdTimer alone for a player, so the two do not count the same time twice.
 */
#include "source/play/Boyfriend.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/util/PxFactoryArgs.h"

namespace {
// Without the size test, size() - 4 would wrap round for a name under four characters.
bool endsWithMiss(const std::string& s) { return s.size() >= 4 && s.compare(s.size() - 4, 4, "miss") == 0; }
}  // namespace

Boyfriend::Boyfriend(double x, double y, const std::string& character) : Character(x, y, character, true) {}

void Boyfriend::update(double elapsed) {
    if (!debugMode && animation->get_curAnim()) {
        const std::string& name = currentAnimName();
        if (name.rfind("sing", 0) == 0) holdTimer += elapsed;
        else holdTimer = 0;
        // Idle is forced and entered at frame 10. The firstDeath step waits for startedDeath,
        // which nothing in this class sets.
        if (endsWithMiss(name) && currentAnimFinished()) playAnim("idle", true, false, 10);
        else if (name == "firstDeath" && currentAnimFinished() && startedDeath) playAnim("deathLoop");
    }
    Character::update(elapsed);
}

RT_REGISTER_CLASS(Boyfriend)
void Boyfriend::describe(rt::ClassBuilder<Boyfriend>& c) {
    c.name("Boyfriend").parent<Character>();
    c.factory({"x", "y", "character"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<Boyfriend>(argOr(args, 0, 0.0), argOr(args, 1, 0.0), argOr<std::string>(args, 2, "bf"));
    });
    c.field("startedDeath", &Boyfriend::startedDeath);
    c.method("update", &Boyfriend::update);
}
