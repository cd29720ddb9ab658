// The one gateway to values kept between runs. Each property reads and writes one key of
// the stored settings straight away; nothing is cached here. Code that needs a key itself
// uses the key fields (prefsMgr->PrefFirstPlay), never a literal.
//
//   if (prefs.IsFirstPlay()) prefs.IsFirstPlay(true);   // any write sets the mark
//   prefs.SoundOn(false);
//
// Marks (IsFirstPlay, IsTutorialDone, IsRateGame) are stored by the key's existence: once
// written they stay for the life of the installation.
#pragma once

#include <string>

class GameMgr;

class PrefsMgr {
public:
    explicit PrefsMgr(GameMgr* gameMgr);

    // True while "firstplay" does not exist; writing any value sets the mark.
    bool IsFirstPlay() const;
    void IsFirstPlay(bool value);
    // True once "tutorial" exists; writing false changes nothing.
    bool IsTutorialDone() const;
    void IsTutorialDone(bool value);
    float MusicVolume() const;
    void MusicVolume(float value);
    float SoundVolume() const;
    void SoundVolume(float value);
    int GraphicQuality() const;
    void GraphicQuality(int value);
    // On only when the stored value is exactly 1; absent counts as on.
    bool SoundOn() const;
    void SoundOn(bool value);
    bool MusicOn() const;
    void MusicOn(bool value);
    bool VibratorOn() const;
    void VibratorOn(bool value);
    bool IsRateGame() const;
    void IsRateGame(bool value);
    std::string AndroidConfig() const;
    void AndroidConfig(const std::string& value);
    std::string IOSConfig() const;
    void IOSConfig(const std::string& value);
    int DislikeGame() const;
    void DislikeGame(int value);
    int SessionPlay() const;
    void SessionPlay(int value);

    GameMgr* gameMgr = nullptr;
    std::string PrefFirstPlay;
    std::string PrefTutorial;
    std::string PrefMusicVolume;
    std::string PrefSoundVolume;
    std::string PrefGraphicQuality;
    std::string PrefSoundOn;
    std::string PrefMusicOn;
    std::string PrefVibratorOn;
    std::string PrefRateGame;
    std::string PrefAndroidConfig;
    std::string PrefIOSConfig;
    std::string PrefDislikeGame;
    std::string PrefSessionPlay;
};
