// The one way JSON from outside the program is read: content files, stored settings, input
// scripts and network answers all come through here, so every failure reads the same way.
//
//   std::string error;
//   auto j = engine::JsonReader::Parse(text, "Settings/audio.json", error);
//   if (!j) Log::Warn("{}", error);   // "Settings/audio.json: not valid JSON at line 3, column 9: ..."
//
// Nesting deeper than kMaxDepth is refused while parsing, before anything walks the value
// recursively; numbers beyond a double's range are refused like any other syntax fault.
// Messages stay short: they name the source and the place, never the offending text, so a
// huge or hostile value cannot flood a log. Describe() gives a bounded view of a value for
// messages that must say what was found.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class JsonReader {
public:
    // Deep enough for any template or scene we write (they stay under 20), shallow enough
    // that recursive walks over a value can never exhaust the stack.
    static constexpr int kMaxDepth = 64;

    // Null on failure, with `error` = "<source>: <why>".
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string_view source, std::string& error);
    // Reads the file and parses it; `error` names the file. A file above `maxBytes` is
    // refused unread.
    static std::optional<nlohmann::json> ReadFile(const std::filesystem::path& file, std::string& error,
                                                  std::size_t maxBytes = kDefaultMaxBytes);

    // A short description for messages: the kind of value, and a small scalar's text.
    static std::string Describe(const nlohmann::json& value);
    // A name taken from the input, in quotes, cut to a length a message can carry.
    static std::string Quote(std::string_view name);

    static constexpr std::size_t kDefaultMaxBytes = 64u << 20;
};

}  // namespace engine
