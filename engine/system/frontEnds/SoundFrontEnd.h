#pragma once
// PxG.sound: the music track, the pool of one-shot sounds, the two default groups, the global
// volume and mute flag with their hot keys, and the link to the volume tray. The game loop
// updates it once per update step, destroys non-persistent sounds at a state switch and pauses
// and resumes every sound on focus changes.

#include "engine/group/PxTypedGroup.h"
#include "engine/sound/PxSound.h"
#include "engine/sound/PxSoundGroup.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class Sound; }
class PxKeyManager;
class PxSave;
class SoundFrontEnd;
using SoundFrontEndPtr = std::shared_ptr<SoundFrontEnd>;

class SoundFrontEnd : public rt::Object {
    RT_CLASS(SoundFrontEnd)

public:
    using KeyList = std::optional<std::vector<int32_t>>;

    // The front end every sound reads the global volume and mute flag from (the facade's
    // PxG.sound). Sounds made while it is empty play at full global volume.
    static SoundFrontEndPtr& current();

    // Reads the saved volume and mute flag from `save` (the engine's slot) when given.
    explicit SoundFrontEnd(std::shared_ptr<PxSave> save = nullptr);

    PxSoundPtr play(const PxSoundSource& source, double volume = 1.0, bool looped = false,
                    PxSoundGroupPtr group = nullptr, bool autoDestroy = true, rt::Function onComplete = {});
    PxSoundPtr load(const PxSoundSource& source = {}, double volume = 1.0, bool looped = false,
                    PxSoundGroupPtr group = nullptr, bool autoDestroy = false, bool autoPlay = false,
                    std::optional<std::string> url = std::nullopt, rt::Function onComplete = {},
                    rt::Function onLoad = {});
    PxSoundPtr stream(std::optional<std::string> url, double volume = 1.0, bool looped = false,
                      PxSoundGroupPtr group = nullptr, bool autoDestroy = true, rt::Function onComplete = {},
                      rt::Function onLoad = {});
    void playMusic(const PxSoundSource& source, double volume = 1, bool looped = true,
                   PxSoundGroupPtr group = nullptr);
    std::shared_ptr<platform::Sound> cache(const std::string& key);
    void cacheAll();
    void pause();
    void resume();
    void destroy(bool forceDestroy = false);
    void destroySound(const PxSoundPtr& sound);
    void toggleMuted();
    void changeVolume(double amount);
    void showSoundTray();
    // Once per update step: delivers the platform's sound events, updates the music, the pool
    // and the running fades, then handles the volume hot keys.
    void update(double elapsed);
    void onFocusLost();
    void onFocus();
    void loadSavedPrefs();

    double get_volume() const { return volume; }
    double set_volume(double value);

    PxSoundPtr music;
    bool muted = false;
    rt::Function volumeHandler;
    KeyList volumeUpKeys;
    KeyList volumeDownKeys;
    KeyList muteKeys;
    bool soundTrayEnabled = true;
    PxSoundGroupPtr defaultMusicGroup;
    PxSoundGroupPtr defaultSoundGroup;
    std::shared_ptr<PxTypedGroup<PxSound>> list;
    double volume = 1.0;

    // Links to the facade, set by whoever creates the front end: the keyboard the hot keys are
    // read from (PxG.keys), the slot preferences are read from (PxG.save) and the volume tray's
    // show() (the game object's soundTray); each may be empty.
    std::shared_ptr<PxKeyManager> keys;
    std::shared_ptr<PxSave> save;
    std::function<void()> soundTray;

private:
    PxSoundPtr recycleSound();
    PxSoundGroupPtr soundGroupOr(const PxSoundGroupPtr& group) const {
        return group ? group : defaultSoundGroup;
    }
};
