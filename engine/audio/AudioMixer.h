// Mixer groups and their levels in decibels. Sources send to a group; a group's gain is
// 10^(dB / 20) times its parent's. Exposed parameters name group levels for game code:
//
//   auto mixer = AudioMixer::Load("MainMixed");        // content/MainMixed.json, or null
//   mixer->SetFloat("SoundVolume", -90);                // off
//   float db; mixer->GetFloat("SoundVolume", db);       // -90 exactly
//
// The file: { "mixer": { "groups": [ {"name": "Master"}, {"name": "Music", "parent": "Master",
//   "volume": 0}, {"name": "Sound", "parent": "Master", "volume": 0} ],
//   "exposed": { "MusicVolume": "Music", "SoundVolume": "Sound" } } }
// Levels at or below -80 dB are silence.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class AudioMixer {
public:
    // The loudest level a group may have, in dB (a gain of 10); a file asking for more is
    // refused, a level set at run time is held to it.
    static constexpr float kMaxDb = 20.0f;

    struct Group {
        std::string name;
        std::string parent;
        float volumeDb = 0;
    };

    // Master, Music and Sound, with MusicVolume and SoundVolume exposed, all at 0 dB.
    static std::shared_ptr<AudioMixer> CreateDefault();
    // Null with `error` naming `source` when the JSON is not a mixer.
    static std::shared_ptr<AudioMixer> Parse(const nlohmann::json& j, const std::string& source, std::string& error);
    // The mixer at a content path, loaded once and shared; null (logged once) if the
    // resource is missing or is not a mixer.
    static std::shared_ptr<AudioMixer> Load(std::string_view path);
    static void ClearCache();

    // False (nothing changed) for an unknown parameter or a value that is not a number.
    bool SetFloat(std::string_view parameter, float dB);
    bool GetFloat(std::string_view parameter, float& dB) const;

    const Group* FindGroup(std::string_view name) const;
    // Linear gain of a group including its parents; an unknown group plays at the root's.
    float GroupGain(std::string_view group) const;
    static float DbToGain(float dB);

    std::vector<Group> groups;
    std::map<std::string, std::string, std::less<>> exposed;  // parameter -> group
};

}  // namespace engine
