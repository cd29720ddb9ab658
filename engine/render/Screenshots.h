// Saving frames as PNG files. F12 saves into a screenshots folder under fresh names
// ("ruinbox-20261224-223015.png", then "-2", "-3" within the same second); a file that is
// already there is never replaced, even by a second game running at the same moment.
//
//   const auto path = SaveNewScreenshot(dataDir / "screenshots", rgba, w, h, std::time(nullptr), &error);
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA pixels (bottom row first, as GL reads them) as an opaque PNG at `path`,
// replacing it. False (logged) when it cannot.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h);

// Makes `folder` (empty: the working folder) when missing and writes the pixels into a file there that did not exist
// before; its path, or empty with `error` set.
std::filesystem::path SaveNewScreenshot(const std::filesystem::path& folder, const std::vector<uint8_t>& rgba, int w,
                                        int h, std::time_t when, std::string* error);

}  // namespace engine
