/*
 * Turns JSON text or a file into a value, or into a one-line error that starts with its source.
 * ReadFile checks the size, loads the bytes and hands them to Parse, which limits nesting and
 * translates the parser's exceptions. Quote and Describe shorten names and values for use in
 * messages.
 */
#include "engine/core/JsonReader.h"

#include <fstream>
#include <system_error>

namespace engine {
namespace {

// Not derived from the library's exceptions, so Parse can tell it from a syntax error.
struct TooDeep {};

// Line and column (both from 1) of a byte offset, counted the way an editor shows them.
std::string Where(std::string_view text, std::size_t byte) {
    // An error at the end of input can be reported one past the last byte.
    if (byte > text.size()) byte = text.size();
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The reason part of a parser message without its "last read: '...'" echo of the input.
std::string Reason(const std::string& what) {
    std::string why = what;
    // 27 is the length of the searched phrase. A message ending "syntax error while parsing value
    // - invalid literal; last read: 'x'" comes out as "value - invalid literal".
    if (auto p = why.find("syntax error while parsing "); p != std::string::npos) why = why.substr(p + 27);
    else if (auto q = why.find(": "); q != std::string::npos) why = why.substr(q + 2);
    if (auto p = why.find("; last read"); p != std::string::npos) why.erase(p);
    if (auto p = why.find(": '"); p != std::string::npos) why.erase(p);
    // 117 characters and three dots make exactly 120.
    if (why.size() > 120) why = why.substr(0, 117) + "...";
    return why;
}

}  // namespace

std::optional<nlohmann::json> JsonReader::Parse(std::string_view text, std::string_view source, std::string& error) {
    const std::string prefix = std::string(source) + ": ";
    // The callback sees each container as it opens, with the number of containers around it.
    auto limitDepth = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // The outermost container has depth 0, so kMaxDepth levels are allowed and the next one
        // throws. Returning false instead would just drop that container and let the parse succeed
        // without it.
        if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) &&
            depth >= kMaxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), limitDepth);
    } catch (const TooDeep&) {
        // The specific handlers must stay ahead of the one for nlohmann::json::exception, their
        // base class.
        error = prefix + "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    } catch (const nlohmann::json::parse_error& e) {
        error = prefix + "not valid JSON at " + Where(text, e.byte) + ": " + Reason(e.what());
    } catch (const nlohmann::json::out_of_range&) {
        error = prefix + "not valid JSON: a number is too large";
    } catch (const nlohmann::json::exception& e) {
        error = prefix + "not valid JSON: " + Reason(e.what());
    }
    return std::nullopt;
}

std::optional<nlohmann::json> JsonReader::ReadFile(const std::filesystem::path& file, std::string& error,
                                                   std::size_t maxBytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return error = file.string() + ": cannot be read", std::nullopt;
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > maxBytes) return error = file.string() + ": too large (" + std::to_string(size) + " bytes)", std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // A file that has shrunk since it was measured fails here; an empty one passes and is then
    // rejected by Parse.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size())))
        return error = file.string() + ": cannot be read", std::nullopt;
    return Parse(text, file.string(), error);
}

std::string JsonReader::Quote(std::string_view name) {
    constexpr std::size_t kLongest = 40;
    // Up to 40 bytes are shown whole; a 50-byte name shows its first 40, then "...' (50 bytes)".
    if (name.size() <= kLongest) return "'" + std::string(name) + "'";
    return "'" + std::string(name.substr(0, kLongest)) + "...' (" + std::to_string(name.size()) + " bytes)";
}

std::string JsonReader::Describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::object: return "an object of " + std::to_string(value.size()) + " keys";
        case nlohmann::json::value_t::array: return "a list of " + std::to_string(value.size());
        case nlohmann::json::value_t::string: {
            const auto& s = value.get_ref<const std::string&>();
            if (s.size() > 40) return "a text of " + std::to_string(s.size()) + " bytes";
            // dump adds the quotes and escapes. The replace handler matters because the default
            // one throws on invalid UTF-8.
            return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::discarded: return "nothing";
        default: return value.dump();  // a number or a boolean is short
    }
}

}  // namespace engine
