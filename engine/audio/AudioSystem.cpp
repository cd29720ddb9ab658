/*
 * Keeps one voice per playing source and advances its clock at the end of each frame; the voices,
 * not the device, decide what is playing. Play ends the source's old voice, works out the gain
 * and, with a device open, has the Backend start a channel. OnPhase then refreshes gains and drops
 * voices that are finished or whose source is gone. A voice carries both a channel and an id,
 * because its channel can pass to a newer voice while it still counts time.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

bool& UseDevice() {
    static bool on = false;
    return on;
}

constexpr int kChannels = 32;
constexpr int kMusicChannels = 4;  // channels 0-3 carry the Music group, the rest everything else
constexpr int kMusicTag = 1, kSoundTag = 2;

}  // namespace

// SDL_mixer behind the system: one chunk per clip in the device's format, one channel per voice.
class AudioSystem::Backend {
public:
    static std::unique_ptr<Backend> Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warn("audio: no sound device ({}); playing silently", SDL_GetError());
            return nullptr;
        }
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            Log::Warn("audio: cannot open the mixer ({}); playing silently", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        auto b = std::unique_ptr<Backend>(new Backend());
        Mix_QuerySpec(&b->freq_, &b->format_, &b->channels_);
        Mix_AllocateChannels(kChannels);
        // Oldest-voice replacement stays within a tag, so a burst of sounds can take over the
        // other 28 channels but never cuts off music.
        Mix_GroupChannels(0, kMusicChannels - 1, kMusicTag);
        Mix_GroupChannels(kMusicChannels, kChannels - 1, kSoundTag);
        b->owner_.assign(kChannels, 0);
        return b;
    }
    ~Backend() {
        Mix_HaltChannel(-1);
        // Chunks are freed before the mixer closes. The sample memory is not SDL_mixer's to free
        // here: it belongs to Chunk::bytes.
        for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int Start(const std::shared_ptr<const AudioClip>& clip, bool loop, bool music, float gain, int voiceId) {
        Mix_Chunk* chunk = ChunkFor(clip);
        if (!chunk) return -1;
        const int tag = music ? kMusicTag : kSoundTag;
        int ch = Mix_GroupAvailable(tag);
        if (ch < 0) {  // all busy: the oldest voice of the group gives way
            ch = Mix_GroupOldest(tag);
            if (ch < 0) return -1;
            Mix_HaltChannel(ch);
        }
        // Set before playing, so the first samples are not heard at the channel's previous volume.
        Mix_Volume(ch, ToVolume(gain));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return -1;
        // From here the id proves ownership. A voice that was pushed out keeps its channel number
        // but no longer matches, so its Stop and SetGain leave the newcomer alone.
        owner_[ch] = voiceId;
        return ch;
    }
    void Stop(int ch, int voiceId) {
        // A channel that finished early may already carry another voice: leave that one be.
        if (ch < 0 || ch >= kChannels || owner_[ch] != voiceId) return;
        Mix_HaltChannel(ch);
        owner_[ch] = 0;
    }
    void SetGain(int ch, int voiceId, float gain) {
        if (ch >= 0 && ch < kChannels && owner_[ch] == voiceId) Mix_Volume(ch, ToVolume(gain));
    }

private:
    Backend() = default;
    struct Chunk {
        // Held so that the clip's address, the key in chunks_, cannot be reused by another clip.
        std::shared_ptr<const AudioClip> clip;
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    // The cap applies to the device only: gain 0.5 gives 64 of 128, while 1.0 and 10 both give
    // 128.
    static int ToVolume(float gain) { return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip->channels), clip->frequency, format_,
                              static_cast<Uint8>(channels_), freq_) < 0) {
            Log::WarnOnce("audio-cvt:" + clip->name, "audio: cannot convert '{}': {}", clip->name, SDL_GetError());
            return nullptr;
        }
        Chunk c;
        c.clip = clip;
        const int len = static_cast<int>(clip->samples.size() * sizeof(float));
        // SDL converts in place, so the buffer needs room for the largest intermediate result,
        // len_mult times the input.
        c.bytes.resize(static_cast<size_t>(len) * std::max(1, cvt.len_mult));
        std::memcpy(c.bytes.data(), clip->samples.data(), len);
        cvt.buf = c.bytes.data();
        cvt.len = len;
        if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
        const Uint32 out = cvt.needed ? static_cast<Uint32>(cvt.len_cvt) : static_cast<Uint32>(len);
        c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), out);  // borrows the bytes we keep
        if (!c.chunk) return nullptr;
        Mix_Chunk* chunk = c.chunk;
        // Moving the vector hands over its heap buffer, so the pointer inside the Mix_Chunk stays
        // valid.
        chunks_.emplace(clip.get(), std::move(c));
        return chunk;
    }

    int freq_ = 44100, channels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
    std::map<const AudioClip*, Chunk> chunks_;
    std::vector<int> owner_;
};

AudioSystem::AudioSystem(World& world) : WorldService(world), mixer_(AudioMixer::CreateDefault()) {
    if (UseDevice()) backend_ = Backend::Open();
    world.Subscribe(Phase::EndOfFrame, this);
}

AudioSystem::~AudioSystem() {
    world().Unsubscribe(this);
    voices_.clear();
    backend_.reset();
}

void AudioSystem::SetUseDevice(bool on) { UseDevice() = on; }
bool AudioSystem::deviceOpen() const { return backend_ != nullptr; }

float AudioSystem::GainOf(const AudioSource& source) const {
    std::shared_ptr<AudioMixer> m = source.mixer.empty() ? mixer_ : AudioMixer::Load(source.mixer);
    const float group = m ? m->GroupGain(source.outputAudioMixerGroup) : 1.0f;
    // A negative volume counts as 0, and a mixer that does not load gives a group gain of 1.
    // Volume 0.8 in a group whose gain is 0.1 gives 0.08.
    return std::max(0.0f, source.volume) * group;
}

AudioSystem::Voice* AudioSystem::Find(const AudioSource& source) {
    for (Voice& v : voices_)
        if (v.source.Id() == source.GetId()) return &v;
    return nullptr;
}
const AudioSystem::Voice* AudioSystem::Find(const AudioSource& source) const {
    return const_cast<AudioSystem*>(this)->Find(source);
}

void AudioSystem::StopVoice(size_t index) {
    if (backend_) backend_->Stop(voices_[index].channel, voices_[index].id);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
}

void AudioSystem::Play(AudioSource& source) {
    // Runs even if there turns out to be no clip, and keeps the rule that a source has at most one
    // voice, which Find and Stop rely on.
    Stop(source);
    std::shared_ptr<const AudioClip> clip = source.clip.Get();
    if (!clip || clip->sampleCount() == 0) {
        const std::string owner = source.gameObject() ? source.gameObject()->name : "?";
        Log::WarnOnce("audio-noclip:" + owner, "AudioSource on '{}' has no clip to play", owner);
        return;
    }
    Voice v;
    v.source = &source;
    v.clip = clip;
    v.loop = source.loop;
    v.gain = GainOf(source);
    v.id = nextId_++;
    // The group name is compared exactly, so a child group of Music plays on the other channels.
    // If Start answers -1, the voice is still kept and timed.
    if (backend_) v.channel = backend_->Start(clip, v.loop, source.outputAudioMixerGroup == "Music", v.gain, v.id);
    voices_.push_back(std::move(v));
}

void AudioSystem::Stop(AudioSource& source) {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].source.Id() == source.GetId()) return StopVoice(i);
}

bool AudioSystem::IsPlaying(const AudioSource& source) const { return Find(source) != nullptr; }

float AudioSystem::Time(const AudioSource& source) const {
    const Voice* v = Find(source);
    return v ? static_cast<float>(v->time) : 0.0f;
}

float AudioSystem::AppliedGain(const AudioSource& source) const {
    const Voice* v = Find(source);
    return v ? v->gain : -1.0f;
}

int AudioSystem::DeviceChannel(const AudioSource& source) const {
    const Voice* v = Find(source);
    return v ? v->channel : -1;
}

void AudioSystem::OnPhase(Phase) {
    // Sounds play in real time: a paused game (time scale 0) still hears its clicks end.
    const double dt = world().time.unscaledDeltaTime;
    for (size_t i = 0; i < voices_.size();) {
        Voice& v = voices_[i];
        AudioSource* s = v.source.Get();
        const double length = v.clip->length();
        v.time += dt;
        if (!s || (!v.loop && v.time >= length)) {
            StopVoice(i);
            // The next voice has slid into slot i, so i stays put and v must not be used again.
            continue;
        }
        // Wraps the time into the clip: length 2.0 and time 2.5 leave 0.5. A zero length would
        // make fmod give NaN.
        if (v.loop && length > 0) v.time = std::fmod(v.time, length);
        // Volume, mixer and group are read anew each frame, while clip and loop stay as they were
        // at Play.
        v.gain = GainOf(*s);
        if (backend_) backend_->SetGain(v.channel, v.id, v.gain);
        ++i;
    }
}

}  // namespace engine
