// Files a game keeps only to start or switch faster (a baked font atlas, generated planet
// maps): read whole under a size limit, and written through this process's own fresh
// temporary file renamed over the old one, so a run stopped halfway leaves the old file or
// the new one, and a link someone left in the folder is never written through.
//
//   std::vector<uint8_t> bytes;
//   if (!ReadCacheFile(file, kMaxBytes, bytes) || !Parse(bytes)) { Make(); WriteCacheFile(file, Encode()); }
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

// False when the file is missing, unreadable or longer than `maxBytes`.
bool ReadCacheFile(const std::filesystem::path& file, size_t maxBytes, std::vector<uint8_t>& out);
// False when the file cannot be written; its folder is made when missing.
bool WriteCacheFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace engine
