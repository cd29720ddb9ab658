// Plays the game's sound effects and switches the mixer's music and sound channels.
// A sound is an object template with one AudioSource (see AudioConfig for the paths); it is
// loaded on its first play, instantiated once, kept across scene loads and replayed after.
// Owned by GameMgr as audioMgr.
//
//   audioMgr.PlaySound(AudioConfig::Sound_Thunder_Strike, true);   // restarts, never overlaps
//   audioMgr.PlaySound(AudioConfig::Sound_buttonTick, false);      // a pooled copy that overlaps
//   audioMgr.SoundOn(false);                                       // "SoundVolume" to -90 dB
//
// The switches are written by PrefsMgr; at start-up GameMgr applies the stored ones.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class AudioMixer;
class AudioSource;
}  // namespace engine

class GameMgr;

class AudioMgr {
public:
    explicit AudioMgr(GameMgr* gameMgr);

    // A path without a sound template plays nothing and stores nothing (logged once).
    void PlaySound(std::string_view soundName, bool ignoreDuplicate);
    // Synthesises the clips of the game's sounds ahead (a few milliseconds each), so that
    // no sound's first play makes its clip in the middle of play. Loads no source: a sound
    // is still loaded and stored on its first play. Scenes call it behind their loading cover.
    void PrepareSounds() const;
    // A sound never played is ignored.
    void StopSound(std::string_view soundName);
    void SoundOn(bool value);
    void MusicOn(bool value);

    GameMgr* gameMgr = nullptr;
    std::map<std::string, engine::Ref<engine::AudioSource>, std::less<>> dictAudiosource;
    std::vector<std::string> pathsAudiosource;
    std::shared_ptr<engine::AudioMixer> mainMixed;
    std::string IDMixer_music;
    std::string IDMixer_sound;

private:
    // The stored source of a sound, loading it on first use; null when there is none.
    engine::AudioSource* Loaded(std::string_view soundName);
};
