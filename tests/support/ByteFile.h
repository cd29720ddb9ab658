// A whole file's bytes, read or written at once: for tests that look inside or spoil the
// files the game keeps (caches, settings).
//
//   const std::vector<char> good = ReadBytes(file);
//   WriteBytes(file, std::vector<char>(good.begin(), good.end() - 1));   // cut short
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

inline std::vector<char> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
