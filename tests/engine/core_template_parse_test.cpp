// Template and scene text that is not acceptable JSON is refused with an error, never thrown.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Template.h"

namespace {

TEST(TemplateText, UnreadableJsonIsRefusedWithAnError) {
    const char* cases[] = {
        "{\"name\": ",                        // cut short
        "1e999",                              // a number no double can hold
        "{\"name\": \"a\", \"scale\": 1e400}",
        "\xff",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_EQ(engine::Template::ParseText(text, "t.json", error), nullptr);
        EXPECT_NE(error.find("t.json: not valid JSON"), std::string::npos) << error;
        error.clear();
        EXPECT_EQ(engine::SceneAsset::ParseText(text, "s.json", error), nullptr);
        EXPECT_NE(error.find("s.json: not valid JSON"), std::string::npos) << error;
    }
}

}  // namespace
