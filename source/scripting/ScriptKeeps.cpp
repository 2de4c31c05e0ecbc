/*
 * Counts the tweens, timers, sprites and texts that scripts keep alive. take() checks two tallies,
 * the script's own and one shared by the song, and gives out a Held whose constructor adds to both
 * and whose destructor takes from both. runsUnder() labels a share afterwards, and running() reads
 * the labels back from the set of live shares. A share reaches its script's tally weakly, so it
 * may outlive the ScriptKeeps, but it owns the song's tally.
 */
#include "source/scripting/ScriptKeeps.h"

#include <unordered_set>

#include "source/play/PlayState.h"
#include "source/scripting/ScriptSandbox.h"

namespace {

constexpr const char* kKindNames[ScriptKeeps::kKinds] = {"tweens", "timers", "sprites", "texts"};

std::size_t indexOf(ScriptKeeps::Kind kind) { return static_cast<std::size_t>(kind); }

// What all scripts of one song keep alive. A new song starts from nothing, whatever the last
// one's objects still hold of theirs.
struct SongCounts {
    std::array<int, ScriptKeeps::kKinds> live{};
};

// A song is told by the identity of the PlayState instance, held weakly so that this does not keep
// it alive. On a change a fresh tally replaces the old one, which lives on in the shares that
// point to it.
std::shared_ptr<SongCounts> songCounts() {
    static std::weak_ptr<rt::Object> song;
    static std::shared_ptr<SongCounts> counts;
    const std::shared_ptr<rt::Object> now = PlayState::instance ? PlayState::instance->weak_from_this().lock() : nullptr;
    if (!counts || song.lock() != now) {
        counts = std::make_shared<SongCounts>();
        song = now;
    }
    return counts;
}

}  // namespace

struct ScriptKeeps::Counts {
    std::array<int, kKinds> live{};
    std::array<bool, kKinds> said{};
    std::unordered_set<Held*> held;
};

// Counted while it lives: made only in place, never copied.
struct ScriptKeeps::Held {
    Held(Kind k, const std::shared_ptr<Counts>& counts, std::shared_ptr<SongCounts> songs)
        : kind(k), script(counts), song(std::move(songs)) {
        ++song->live[indexOf(kind)];
        ++counts->live[indexOf(kind)];
        counts->held.insert(this);
    }
    ~Held() {
        --song->live[indexOf(kind)];
        // When the script's tally is already gone, only the song's count is given back.
        if (const auto counts = script.lock()) {
            --counts->live[indexOf(kind)];
            counts->held.erase(this);
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    Kind kind;
    std::weak_ptr<Counts> script;
    std::shared_ptr<SongCounts> song;
    std::string tag;
    std::weak_ptr<rt::Object> object;
};

ScriptKeeps::ScriptKeeps() : counts_(std::make_shared<Counts>()) {}

ScriptKeeps::~ScriptKeeps() = default;

ScriptKeeps::Share ScriptKeeps::take(Kind kind, ScriptLog& log, std::string_view callback) {
    const std::size_t i = indexOf(kind);
    std::shared_ptr<SongCounts> song = songCounts();
    // At 4095 live tweens one more is let in, at 4096 it is refused. When both bounds are reached,
    // the message names the script's.
    const bool forScript = counts_->live[i] >= kMaxPerScript[i];
    if (forScript || song->live[i] >= kMaxPerSong[i]) {
        if (!counts_->said[i]) {
            counts_->said[i] = true;
            const std::string what = kKindNames[i];
            log.write("Script " + log.script() + ": " + std::string(callback) + " is refused: " +
                      (forScript ? "this script keeps " + std::to_string(kMaxPerScript[i]) + " " + what +
                                       " alive, the most one script may"
                                 : "the song's scripts keep " + std::to_string(kMaxPerSong[i]) + " " + what +
                                       " alive, the most a song may") +
                      "; more are refused until some end");
        }
        return nullptr;
    }
    return std::make_shared<Held>(kind, counts_, std::move(song));
}

void ScriptKeeps::runsUnder(const Share& share, const std::string& tag, const rt::ObjectPtr& object) {
    if (!share) return;
    share->tag = tag;
    share->object = object;
}

int ScriptKeeps::live(Kind kind) const { return counts_->live[indexOf(kind)]; }

int ScriptKeeps::liveInSong(Kind kind) { return songCounts()->live[indexOf(kind)]; }

// The order is that of a hash set, so callers cannot rely on it. A share not yet given to
// runsUnder() comes with an empty tag and no object.
std::vector<ScriptKeeps::Running> ScriptKeeps::running() const {
    std::vector<Running> found;
    for (const Held* held : counts_->held)
        if (held->kind == Kind::Tween || held->kind == Kind::Timer) found.push_back({held->kind, held->tag, held->object});
    return found;
}
