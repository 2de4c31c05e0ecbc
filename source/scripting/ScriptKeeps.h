#pragma once
// What one script keeps alive in the song: the tweens, timers, sprites and texts it made. Each
// holds a share of its script's count for as long as it runs or is kept (a tween or timer until it
// ends or is cancelled, a sprite or text until it is destroyed); the engine's work on them grows
// with their number every frame, and none of that work runs inside the script's calls, where the
// script budget would count it. Past kMaxPerScript of a kind for one script, or kMaxPerSong for
// all of a song's scripts together, a new one is refused, with one line naming the script, once a
// kind. What a script made on another's object, or under another's tag, is its own.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Object.h"

class ScriptLog;

class ScriptKeeps {
public:
    enum class Kind : uint8_t { Tween, Timer, Sprite, Text };
    static constexpr std::size_t kKinds = 4;
    // Far past what a mod keeps at once (a few hundred tweens over a song's receptors and props).
    static constexpr std::array<int, kKinds> kMaxPerScript{4096, 4096, 4096, 1024};
    static constexpr std::array<int, kKinds> kMaxPerSong{8192, 8192, 8192, 2048};

    // The share a made object holds; its end gives the count back.
    struct Held;
    using Share = std::shared_ptr<Held>;

    ScriptKeeps();
    ~ScriptKeeps();
    ScriptKeeps(const ScriptKeeps&) = delete;
    ScriptKeeps& operator=(const ScriptKeeps&) = delete;

    // A share for a new object of the kind; null past the bounds, said once a kind on the log
    // ("Script <script>: <callback> refused: ...").
    Share take(Kind kind, ScriptLog& log, std::string_view callback);
    // What a tween or timer share's object runs under: its tag in the play state.
    static void runsUnder(const Share& share, const std::string& tag, const rt::ObjectPtr& object);

    // Live objects of the kind this script made; and all of the running song's scripts together.
    int live(Kind kind) const;
    static int liveInSong(Kind kind);

    // The tweens and timers of this script that still run, by tag.
    struct Running {
        Kind kind;
        std::string tag;
        std::weak_ptr<rt::Object> object;
    };
    std::vector<Running> running() const;

private:
    struct Counts;
    std::shared_ptr<Counts> counts_;
};
