// The world's voices: which sources play, for how long, and at what gain. It keeps time
// itself (real time, advanced at the end of every frame), so play state is the same with
// and without a sound device; with a device open it also drives SDL_mixer, mapping mixer
// groups to channel groups and setting each channel's volume from the source volume and the
// group's gain every frame.
//
//   AudioSystem::SetUseDevice(true);                  // before worlds are made (the window app)
//   auto& audio = world.Service<AudioSystem>();
//   audio.SetMixer(AudioMixer::Load("MainMixed"));    // for sources that name no mixer
//
// Headless runs leave the device off: silent, but isPlaying and time behave the same.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Object.h"
#include "engine/core/WorldService.h"

namespace engine {

class AudioClip;
class AudioSource;

class AudioSystem : public WorldService {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    void OnPhase(Phase phase) override;

    // Whether systems made from now on try to open the sound device.
    static void SetUseDevice(bool on);
    bool deviceOpen() const;

    void SetMixer(std::shared_ptr<AudioMixer> mixer) { mixer_ = std::move(mixer); }
    const std::shared_ptr<AudioMixer>& mixer() const { return mixer_; }

    void Play(AudioSource& source);
    void Stop(AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;
    float Time(const AudioSource& source) const;
    // The gain last applied to the source's voice (volume times group gain), or -1.
    float AppliedGain(const AudioSource& source) const;
    // The SDL_mixer channel of the source's voice, or -1 (no device, not playing).
    int DeviceChannel(const AudioSource& source) const;
    size_t voiceCount() const { return voices_.size(); }

    class Backend;

private:
    struct Voice {
        Ref<AudioSource> source;
        std::shared_ptr<const AudioClip> clip;
        double time = 0;
        bool loop = false;
        float gain = 0;
        int channel = -1;
        int id = 0;
    };
    float GainOf(const AudioSource& source) const;
    Voice* Find(const AudioSource& source);
    const Voice* Find(const AudioSource& source) const;
    void StopVoice(size_t index);

    std::shared_ptr<AudioMixer> mixer_;
    std::unique_ptr<Backend> backend_;
    std::vector<Voice> voices_;
    int nextId_ = 1;
};

}  // namespace engine
