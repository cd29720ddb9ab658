// The audio constants: mixer levels in decibels and the resource paths of the game's
// sounds. A sound path names an object template carrying one AudioSource; the same text is
// the key AudioMgr stores the loaded sound under.
//
//   GameMgr::instance->audioMgr->PlaySound(AudioConfig::Sound_EarthQuake, true);
#pragma once

#include <string_view>

class AudioConfig {
public:
    AudioConfig() = delete;

    static constexpr float MIN_MUSIC_VOLUME = -50.0f;
    static constexpr float MAX_MUSIC_VOLUME = 0.0f;
    static constexpr float MIN_SFX_VOLUME = -50.0f;
    static constexpr float MAX_SFX_VOLUME = 0.0f;
    // Below the mixer's silence threshold: a switched-off channel is not merely quiet.
    static constexpr float VOLUME_OFF = -90.0f;

    static constexpr std::string_view Sound_buttonTick = "Sounds/button_tick";
    static constexpr std::string_view Sound_Laser_Charge = "Sounds/soundlaser_charge";
    static constexpr std::string_view Sound_Laser_Beam = "Sounds/soundlaser_beam";
    static constexpr std::string_view Sound_Thunder_Strike = "Sounds/thunderStrike";
    static constexpr std::string_view Sound_EarthQuake = "Sounds/earthquake";
};
