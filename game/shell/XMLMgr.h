// A manager that only keeps the back reference to the root; created at start-up with the
// others so the root's set of managers is complete. Owned by GameMgr as xmlMgr.
#pragma once

class GameMgr;

class XMLMgr {
public:
    explicit XMLMgr(GameMgr* gm) : gameMgr(gm) {}
    GameMgr* gameMgr = nullptr;
};
