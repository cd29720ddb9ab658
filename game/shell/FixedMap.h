// A constant lookup table built at compile time: the game's fixed tables (launch
// intervals, scene names) need no start-up work, no heap and no initialisation order.
//
//   constexpr FixedMap<SceneType, std::string_view, 2> names{{{{SceneType::Home, "Home"}, ...}}};
//   names.at(SceneType::Home);  names.contains(SceneType::OpenGame);
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <utility>

template <class K, class V, std::size_t N>
struct FixedMap {
    std::array<std::pair<K, V>, N> entries;

    constexpr const V* find(K key) const {
        for (const auto& e : entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    constexpr bool contains(K key) const { return find(key) != nullptr; }
    // Asking for a key the table does not have is a programming error, as with a map.
    constexpr const V& at(K key) const {
        const V* v = find(key);
        if (!v) throw std::out_of_range("FixedMap: no such key");
        return *v;
    }
    constexpr std::size_t size() const { return N; }
    constexpr auto begin() const { return entries.begin(); }
    constexpr auto end() const { return entries.end(); }
};
