// FNV-1a over whatever bytes are fed in: a short fingerprint of a picture or a volume, so a
// test can tell whether two runs (or two builds) made the same bytes.
//
//   ByteHash h;
//   h.Add(img.rgba.data(), img.rgba.size());
//   EXPECT_EQ(h.value, 0x1234abcd5678ef00ull);
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteHash {
    uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
};
