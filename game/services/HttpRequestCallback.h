// Outcome of a ServerMgr download.
#pragma once

enum class HttpRequestCallback : int {
    Success = 0,
    Error = 1,
};
