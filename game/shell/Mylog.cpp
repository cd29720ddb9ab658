/*
 * Passes the message as an argument rather than as the format, so braces inside it are not read as
 * placeholders.
 */
#include "game/shell/Mylog.h"

#include "engine/core/Log.h"

void Mylog::Log(std::string_view message) { engine::Log::Info("{}", message); }

void Mylog::Log(std::string_view message, const engine::GameObject* context) {
    if (!context) return Log(message);
    engine::Log::Info("{} ('{}')", message, context->name);
}
