// The reader every outside JSON goes through: what it accepts, and how it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/JsonReader.h"

using engine::JsonReader;

namespace {

// Feeds JsonReader texts and files on both sides of its limits and checks the result together with
// the wording of the error. Parse takes text and a name to quote in messages, while ReadFile takes
// a path and an optional size limit; a refusal gives an empty result and fills in the error. The
// helpers build the deep inputs, so that Nested(3, '[', ']') is [[[]]].
std::string Nested(int depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); }

// A depth of 2 gives {"a":{"a":1}}. The innermost 1 is needed because a key without a value would
// be a syntax fault, not a depth fault.
std::string NestedObjects(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"a\":";
    s += "1";
    s += std::string(depth, '}');
    return s;
}

TEST(JsonReaderText, RefusesWhatWouldCrashOrFloodAndSaysWhere) {
    struct Case {
        const char* what;
        std::string text;
        std::string says;  // part of the message
    };
    // 1e400 is past the largest double, about 1.8e308, and so is a run of 5000 digits. The depth
    // cases go from one level too many up to 100,000, where a parser that recursed without a limit
    // could exhaust the stack.
    const Case cases[] = {
        {"a number past a double", R"({"wait": 1e400})", "number is too large"},
        {"a long run of digits", "[" + std::string(5000, '7') + "]", "number is too large"},
        {"100,000 nested lists", Nested(100000, '[', ']'), "nested deeper than 64"},
        {"deep objects", NestedObjects(5000), "nested deeper than 64"},
        {"one level too deep", Nested(JsonReader::kMaxDepth + 1, '[', ']'), "nested deeper than 64"},
        {"a syntax fault on line 3", "{\n  \"a\": 1,\n  \"b\": tru\n}", "line 3, column"},
        {"a cut-off text", "{\"a\": [1, 2", "line 1, column"},
        {"empty", "", "not valid JSON"},
        {"a long bad literal", "[" + std::string(5000, 'x') + "]", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(JsonReader::Parse(c.text, "Scripts/run.json", error));
        // rfind with position 0 can match only at the very start, so this checks that the message
        // begins with the name.
        EXPECT_EQ(error.rfind("Scripts/run.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_LT(error.size(), 250u) << "never the offending text: " << error.substr(0, 250);
    }
}

TEST(JsonReaderText, AcceptsOrdinaryJsonUpToTheDepthLimit) {
    std::string error;
    // Exactly the limit must pass; the refusal test above tries one level more.
    auto deepest = JsonReader::Parse(Nested(JsonReader::kMaxDepth, '[', ']'), "t", error);
    ASSERT_TRUE(deepest) << error;
    auto j = JsonReader::Parse(R"({"a": [1, 2.5, "x", true, null], "b": {"c": -1e300}})", "t", error);
    ASSERT_TRUE(j) << error;
    EXPECT_EQ((*j)["a"][2], "x");
    EXPECT_DOUBLE_EQ((*j)["b"]["c"].get<double>(), -1e300);
}

TEST(JsonReaderText, DescribesValuesBriefly) {
    // Short strings and plain values appear as JSON, quotes included. A long string is given by
    // its byte count, and lists and objects by their number of entries.
    const std::pair<nlohmann::json, std::string> cases[] = {
        {nlohmann::json::parse(R"("bt_play")"), R"("bt_play")"},
        {nlohmann::json(std::string(5000, 'x')), "a text of 5000 bytes"},
        {nlohmann::json::parse("[1, 2, 3]"), "a list of 3"},
        {nlohmann::json::parse(R"({"a": 1, "b": 2})"), "an object of 2 keys"},
        {nlohmann::json(2.5), "2.5"},
        {nlohmann::json(nullptr), "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(JsonReader::Describe(value), text);
}

TEST(JsonReaderFile, NamesTheFileAndRefusesOneTooLarge) {
    const auto dir = std::filesystem::path(RUINBOX_TEST_OUT) / "json-reader";
    std::filesystem::create_directories(dir);
    // A valid empty list padded to 2002 bytes: it passes under the default limit, so only its size
    // can be the reason for refusal when the limit is 1000.
    std::ofstream(dir / "big.json") << "[" << std::string(2000, ' ') << "]";
    std::ofstream(dir / "bad.json") << "{\"a\": 1e999}";
    std::string error;
    EXPECT_TRUE(JsonReader::ReadFile(dir / "big.json", error));
    EXPECT_FALSE(JsonReader::ReadFile(dir / "big.json", error, 1000));
    EXPECT_NE(error.find("big.json: too large"), std::string::npos) << error;
    EXPECT_FALSE(JsonReader::ReadFile(dir / "bad.json", error));
    EXPECT_NE(error.find("bad.json: not valid JSON"), std::string::npos) << error;
    EXPECT_FALSE(JsonReader::ReadFile(dir / "missing.json", error));
    EXPECT_NE(error.find("missing.json: cannot be read"), std::string::npos) << error;
    EXPECT_FALSE(JsonReader::ReadFile(dir, error)) << "a folder is no file";
}

}  // namespace
