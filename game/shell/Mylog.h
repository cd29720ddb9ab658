// The game's log wrapper: messages go to the engine's log, with the name of the object
// they concern when one is given.
//
//   Mylog::Log("city reset");
//   Mylog::Log("no fraction found", gameObject());
#pragma once

#include <string_view>

#include "engine/core/GameObject.h"

class Mylog {
public:
    Mylog() = delete;

    static void Log(std::string_view message);
    static void Log(std::string_view message, const engine::GameObject* context);
};
