/*
 * Keeps one loaded source per sound path in dictAudiosource and plays a sound either on that
 * stored source or on a pooled copy, which goes back to the pool after the clip's length. Both
 * ways go through Loaded first, so a path without a usable template is turned away before anything
 * is spawned. StopSound reaches the stored source only, so pooled copies are not stopped by it.
 * The two switches write decibel levels to the mixer and leave the sources alone.
 */
#include "game/shell/AudioMgr.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/shell/AudioConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/SimplePool.h"

AudioMgr::AudioMgr(GameMgr* gm) : gameMgr(gm) {
    IDMixer_music = "MusicVolume";
    IDMixer_sound = "SoundVolume";
    mainMixed = engine::AudioMixer::Load("MainMixed");
    // Sources that name no mixer follow the same switches.
    if (engine::World* world = gm ? gm->world() : engine::World::Current(); world && mainMixed)
        world->Service<engine::AudioSystem>().SetMixer(mainMixed);
    pathsAudiosource = {std::string(AudioConfig::Sound_buttonTick), std::string(AudioConfig::Sound_Laser_Charge),
                        std::string(AudioConfig::Sound_Laser_Beam), std::string(AudioConfig::Sound_Thunder_Strike),
                        std::string(AudioConfig::Sound_EarthQuake)};
}

engine::AudioSource* AudioMgr::Loaded(std::string_view soundName) {
    if (auto it = dictAudiosource.find(soundName); it != dictAudiosource.end()) {
        if (engine::AudioSource* source = it->second.Get()) return source;
        // Its instance went with the world it was made in: load it again.
        dictAudiosource.erase(it);
    }
    engine::World* world = engine::World::Current();
    const engine::Template* tmpl = engine::Template::Load(soundName);
    if (!world || !tmpl) return nullptr;
    engine::GameObject* obj = world->Instantiate(*tmpl);
    auto* source = obj->GetComponent<engine::AudioSource>();
    if (!source) {
        engine::Log::WarnOnce("sound-without-source:" + std::string(soundName), "sound '{}' has no AudioSource",
                              soundName);
        world->Destroy(obj);
        return nullptr;
    }
    world->DontDestroyOnLoad(obj);
    obj->SetActive(false);
    // emplace never overwrites an existing key, so a dead entry has to be erased above or the new
    // source would not be stored.
    dictAudiosource.emplace(std::string(soundName), source);
    return source;
}

void AudioMgr::PrepareSounds() const {
    for (const std::string& path : pathsAudiosource) {
        const engine::Template* tmpl = engine::Template::Load(path);
        // Reads the clip path from the template's own root, so nothing is instantiated here.
        const auto* source = tmpl ? tmpl->root().GetComponent<engine::AudioSource>() : nullptr;
        if (source) engine::AudioClip::Load(source->clip.path);
    }
}

void AudioMgr::PlaySound(std::string_view soundName, bool ignoreDuplicate) {
    engine::AudioSource* source = Loaded(soundName);
    if (!source) return;
    if (ignoreDuplicate) {
        // Loaded leaves a new instance inactive, so its object is switched on before it plays.
        source->gameObject()->SetActive(true);
        source->Play();
        return;
    }
    const engine::Template* tmpl = engine::Template::Load(soundName);
    engine::GameObject* copy = SimplePool::Spawn(tmpl, engine::Vector3(0.0f), engine::math::identity);
    auto* voice = copy ? copy->GetComponent<engine::AudioSource>() : nullptr;
    if (!voice) return;
    voice->Play();
    const auto clip = voice->clip.Get();
    // A clip of 0.4 seconds sends its copy back 0.4 seconds after Play; without a clip the delay
    // is 0.
    const float length = clip ? clip->length() : 0.0f;
    // The copy may be destroyed before the delay ends, so the closure holds a Ref and does nothing
    // once it is empty.
    engine::Ref<engine::GameObject> handle = copy;
    auto despawn = [handle] {
        if (engine::GameObject* obj = handle.Get()) SimplePool::Despawn(obj);
    };
    // The game root runs the delay when it has a world; otherwise the current world's main thread
    // does.
    if (gameMgr && gameMgr->world())
        gameMgr->DelayAction(length, despawn);
    else if (engine::World* world = engine::World::Current())
        world->mainThread().PostDelayed(handle, length, despawn);
}

void AudioMgr::StopSound(std::string_view soundName) {
    auto it = dictAudiosource.find(soundName);
    if (it == dictAudiosource.end()) return;
    if (engine::AudioSource* source = it->second.Get()) source->Stop();
}

void AudioMgr::SoundOn(bool value) {
    if (mainMixed) mainMixed->SetFloat(IDMixer_sound, value ? AudioConfig::MAX_SFX_VOLUME : AudioConfig::VOLUME_OFF);
}

void AudioMgr::MusicOn(bool value) {
    if (mainMixed)
        mainMixed->SetFloat(IDMixer_music, value ? AudioConfig::MAX_MUSIC_VOLUME : AudioConfig::VOLUME_OFF);
}
