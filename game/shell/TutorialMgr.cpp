/*
 * Reads the two stored marks once, on construction, so marks written later don't change
 * _isRunTutClassic; without a prefsMgr it stays false.
 */
#include "game/shell/TutorialMgr.h"

#include "engine/platform/PlayerPrefs.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefsMgr.h"

TutorialMgr::TutorialMgr(GameMgr* gm) : gameMgr(gm) {
    const PrefsMgr* prefs = gm ? gm->prefsMgr.get() : nullptr;
    if (!prefs) return;
    _isRunTutClassic = !engine::PlayerPrefs::HasKey(prefs->PrefFirstPlay) &&
                       !engine::PlayerPrefs::HasKey(prefs->PrefTutorial);
}
