/*
 * Maps typed properties onto PlayerPrefs keys in three ways. Marks are read by asking whether the
 * key exists, switches are stored as 1 or 0, and the remaining values are stored as they are, the
 * numeric ones with a default for an absent key. The sound and music setters also pass the new
 * value to the audio manager, so changing those keys directly would leave it out of step.
 */
#include "game/shell/PrefsMgr.h"

#include "engine/platform/PlayerPrefs.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameMgr.h"

using engine::PlayerPrefs;

// These strings are what stored settings are found by. Changing one makes existing installations
// read the default again, and for a mark makes it look unset.
PrefsMgr::PrefsMgr(GameMgr* gm)
    : gameMgr(gm),
      PrefFirstPlay("firstplay"),
      PrefTutorial("tutorial"),
      PrefMusicVolume("PrefMusicVolume"),
      PrefSoundVolume("PrefSoundVolume"),
      PrefGraphicQuality("GraphicQuality"),
      PrefSoundOn("SoundOn"),
      PrefMusicOn("MusicOn"),
      PrefVibratorOn("VibrationOn"),
      PrefRateGame("RateGame"),
      PrefAndroidConfig("android_config"),
      PrefIOSConfig("ios_config"),
      PrefDislikeGame("dislikegame"),
      PrefSessionPlay("sessionplay") {}

bool PrefsMgr::IsFirstPlay() const { return !PlayerPrefs::HasKey(PrefFirstPlay); }
// The argument is ignored on purpose of the mark's form: even a stored 0 would make the key exist.
void PrefsMgr::IsFirstPlay(bool) { PlayerPrefs::SetInt(PrefFirstPlay, 1); }

bool PrefsMgr::IsTutorialDone() const { return PlayerPrefs::HasKey(PrefTutorial); }
void PrefsMgr::IsTutorialDone(bool value) {
    // Writing false must not touch the key, since storing 0 would also make HasKey true and so
    // mark the tutorial as done.
    if (value) PlayerPrefs::SetInt(PrefTutorial, 1);
}

// An absent key reads as 0, so a volume never set cannot be told from one set to 0.
float PrefsMgr::MusicVolume() const { return PlayerPrefs::GetFloat(PrefMusicVolume, 0); }
void PrefsMgr::MusicVolume(float value) { PlayerPrefs::SetFloat(PrefMusicVolume, value); }

float PrefsMgr::SoundVolume() const { return PlayerPrefs::GetFloat(PrefSoundVolume, 0); }
void PrefsMgr::SoundVolume(float value) { PlayerPrefs::SetFloat(PrefSoundVolume, value); }

// Defaults to 1, not 0, when nothing is stored. Values are not range-checked in either direction.
int PrefsMgr::GraphicQuality() const { return PlayerPrefs::GetInt(PrefGraphicQuality, 1); }
void PrefsMgr::GraphicQuality(int value) { PlayerPrefs::SetInt(PrefGraphicQuality, value); }

// The audio manager follows these two switches once it exists.
bool PrefsMgr::SoundOn() const { return PlayerPrefs::GetInt(PrefSoundOn, 1) == 1; }
void PrefsMgr::SoundOn(bool value) {
    PlayerPrefs::SetInt(PrefSoundOn, value ? 1 : 0);
    // The value is stored first, so the choice is kept even while there is no audio manager to
    // tell.
    if (gameMgr && gameMgr->audioMgr) gameMgr->audioMgr->SoundOn(value);
}

bool PrefsMgr::MusicOn() const { return PlayerPrefs::GetInt(PrefMusicOn, 1) == 1; }
void PrefsMgr::MusicOn(bool value) {
    PlayerPrefs::SetInt(PrefMusicOn, value ? 1 : 0);
    if (gameMgr && gameMgr->audioMgr) gameMgr->audioMgr->MusicOn(value);
}

bool PrefsMgr::VibratorOn() const { return PlayerPrefs::GetInt(PrefVibratorOn, 1) == 1; }
// Unlike sound and music, nothing is notified here; a change takes effect when VibratorOn is next
// read.
void PrefsMgr::VibratorOn(bool value) { PlayerPrefs::SetInt(PrefVibratorOn, value ? 1 : 0); }

bool PrefsMgr::IsRateGame() const { return PlayerPrefs::HasKey(PrefRateGame); }
void PrefsMgr::IsRateGame(bool value) {
    // Same rule as the tutorial mark: only true may create the key.
    if (value) PlayerPrefs::SetInt(PrefRateGame, 1);
}

std::string PrefsMgr::AndroidConfig() const { return PlayerPrefs::GetString(PrefAndroidConfig); }
void PrefsMgr::AndroidConfig(const std::string& value) { PlayerPrefs::SetString(PrefAndroidConfig, value); }

std::string PrefsMgr::IOSConfig() const { return PlayerPrefs::GetString(PrefIOSConfig); }
void PrefsMgr::IOSConfig(const std::string& value) { PlayerPrefs::SetString(PrefIOSConfig, value); }

// Absent reads as 0, as it does for SessionPlay; the setters overwrite the number and do not add
// to it.
int PrefsMgr::DislikeGame() const { return PlayerPrefs::GetInt(PrefDislikeGame, 0); }
void PrefsMgr::DislikeGame(int value) { PlayerPrefs::SetInt(PrefDislikeGame, value); }

int PrefsMgr::SessionPlay() const { return PlayerPrefs::GetInt(PrefSessionPlay, 0); }
void PrefsMgr::SessionPlay(int value) { PlayerPrefs::SetInt(PrefSessionPlay, value); }
