// Easings by name and custom curves: the Penner set's ends and midpoints, the symmetry
// between In, Out and InOut, Hermite curve evaluation, and reading both from templates.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

using namespace engine;

namespace {

// Kept in double so the expected midpoints carry no float rounding of their own before the 1e-5
// comparison.
constexpr double kPi = std::numbers::pi;

// One row drives both the midpoint test and the name round trip, so a new easing needs its enum
// value, exact spelling and midpoint together.
struct EaseCase {
    Ease ease;
    const char* name;
    double half;  // value at t = 0.5, worked out by hand from the formula
};

const EaseCase kEases[] = {
    {Ease::Linear, "Linear", 0.5},
    {Ease::InSine, "InSine", 1 - std::cos(kPi / 4)},
    {Ease::OutSine, "OutSine", std::sin(kPi / 4)},
    {Ease::InOutSine, "InOutSine", 0.5},
    {Ease::InQuad, "InQuad", 0.25},
    {Ease::OutQuad, "OutQuad", 0.75},
    {Ease::InOutQuad, "InOutQuad", 0.5},
    {Ease::InCubic, "InCubic", 0.125},
    {Ease::OutCubic, "OutCubic", 0.875},
    {Ease::InOutCubic, "InOutCubic", 0.5},
    {Ease::InQuart, "InQuart", 0.0625},
    {Ease::OutQuart, "OutQuart", 0.9375},
    {Ease::InOutQuart, "InOutQuart", 0.5},
    {Ease::InQuint, "InQuint", 0.03125},
    {Ease::OutQuint, "OutQuint", 0.96875},
    {Ease::InOutQuint, "InOutQuint", 0.5},
    {Ease::InExpo, "InExpo", 1.0 / 32},
    {Ease::OutExpo, "OutExpo", 1 - 1.0 / 32},
    {Ease::InOutExpo, "InOutExpo", 0.5},
    {Ease::InCirc, "InCirc", 1 - std::sqrt(0.75)},
    {Ease::OutCirc, "OutCirc", std::sqrt(0.75)},
    {Ease::InOutCirc, "InOutCirc", 0.5},
    // 2^-5 * sin(pi/6) either side of the line
    {Ease::InElastic, "InElastic", -1.0 / 64},
    {Ease::OutElastic, "OutElastic", 1 + 1.0 / 64},
    {Ease::InOutElastic, "InOutElastic", 0.5},
    // overshoot s = 1.70158: (s + 1) / 8 - s / 4
    {Ease::InBack, "InBack", 2.70158 / 8 - 1.70158 / 4},
    {Ease::OutBack, "OutBack", 1 - 2.70158 / 8 + 1.70158 / 4},
    {Ease::InOutBack, "InOutBack", 0.5},
    // 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75
    {Ease::InBounce, "InBounce", 1 - 0.765625},
    {Ease::OutBounce, "OutBounce", 0.765625},
    {Ease::InOutBounce, "InOutBounce", 0.5},
};

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndHitsItsMidpoint) {
    // An easing added to the enum without a row here stops the test at once, so the table cannot
    // quietly fall behind kEaseCount.
    ASSERT_EQ(std::size(kEases), static_cast<size_t>(kEaseCount));
    for (const auto& c : kEases) {
        SCOPED_TRACE(c.name);
        // The ends are compared exactly, not within a tolerance. The bare InExpo formula 2^(10t -
        // 10) gives about 0.00098 at t = 0, so the ends must come out as true 0 and 1.
        EXPECT_EQ(EvaluateEase(c.ease, 0), 0.0f);
        EXPECT_EQ(EvaluateEase(c.ease, 1), 1.0f);
        // Midpoints may lie outside 0..1: InBack gives 0.3377 - 0.4254 = -0.0877. Only the
        // progress is clamped, not the result.
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.half, 1e-5);
        // Out of range progress holds the ends.
        EXPECT_EQ(EvaluateEase(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(EvaluateEase(c.ease, 2.0f), 1.0f);
    }
}

TEST(Ease, OutMirrorsInAndInOutIsPointSymmetric) {
    // Each row is ordered In, Out, InOut, and the checks below rely on those positions. Linear has
    // no such family and is left out.
    const Ease families[][3] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic}, {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint}, {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},    {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack},    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
    };
    for (const auto& f : families) {
        SCOPED_TRACE(EaseName(f[0]));
        // Ten samples from 0.05 to about 0.95. They straddle 0.5 without landing on it, so both
        // halves of the InOut curves are tested away from the join.
        for (float t = 0.05f; t < 1; t += 0.1f) {
            // Out is In turned half a circle about (0.5, 0.5). For Quad at t = 0.25, In(0.75) =
            // 0.5625, so Out must be 0.4375.
            EXPECT_NEAR(EvaluateEase(f[1], t), 1 - EvaluateEase(f[0], 1 - t), 1e-5) << "t " << t;
            EXPECT_NEAR(EvaluateEase(f[2], t), 1 - EvaluateEase(f[2], 1 - t), 1e-5) << "t " << t;
            // The first half of InOut is In squeezed into half the time and height (Elastic
            // and Back use their own period and overshoot for InOut).
            const bool ownConstants = f[0] == Ease::InElastic || f[0] == Ease::InBack;
            if (t < 0.5f && !ownConstants) {
                // For Quad at t = 0.25 this is In(0.5) / 2 = 0.125.
                EXPECT_NEAR(EvaluateEase(f[2], t), EvaluateEase(f[0], 2 * t) / 2, 1e-5) << "t " << t;
            }
        }
    }
}

TEST(Ease, NamesRoundTripAndTemplatesReadThem) {
    for (const auto& c : kEases) {
        EXPECT_STREQ(EaseName(c.ease), c.name);
        // Starting from Linear means that for the other easings the comparison passes only if
        // ParseEase really wrote its result.
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(c.name, parsed)) << c.name;
        EXPECT_EQ(parsed, c.ease);
    }
    struct Case {
        nlohmann::json json;
        bool ok;
        Ease expected;
    };
    // A whole number is read as the enum's value, so 3 ties InOutSine to its place in the enum and
    // reordering the enum would break this row. Numbers outside the range, fractions and other
    // JSON types are refused.
    const Case cases[] = {
        {"InOutSine", true, Ease::InOutSine},
        {3, true, Ease::InOutSine},
        {"outsine", false, Ease::Linear},  // names are exact
        {"Flash", false, Ease::Linear},
        {99, false, Ease::Linear},
        {-1, false, Ease::Linear},
        {1.5, false, Ease::Linear},
        {nlohmann::json::array(), false, Ease::Linear},
    };
    for (const auto& c : cases) {
        Ease out = Ease::Linear;
        std::string error;
        EXPECT_EQ(FieldCodec<Ease>::Read(c.json, out, error), c.ok) << c.json.dump();
        EXPECT_EQ(out, c.expected) << c.json.dump();
        // The error text must be filled exactly when the read fails: a success leaves it empty,
        // and a refusal has to say something.
        EXPECT_EQ(error.empty(), c.ok) << c.json.dump();
    }
}

TEST(AnimationCurve, HermiteBetweenKeysAndHeldOutside) {
    // Line y = 2t written as one segment with matching tangents: Hermite reproduces it.
    const AnimationCurve line{{0, 0, 2, 2}, {1, 2, 2, 2}};
    // Flat tangents from 0 to 1: smoothstep 3s^2 - 2s^3.
    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Keys added out of order are sorted; a middle key at (2, 10) over a 0..4 range.
    const AnimationCurve peak{{4, 0, 0, 0}, {0, 0, 0, 0}, {2, 10, 0, 0}};
    struct Case {
        // Points at one of the curves above, which outlive the table, so several samples can share
        // a curve.
        const AnimationCurve* curve;
        float t;
        float expected;
    };
    // Smooth at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625. Peak at 1 is halfway through its 0..2
    // segment, where flat tangents give half of 10. Times before the first key or after the last
    // return that key's value.
    const Case cases[] = {
        {&line, 0.25f, 0.5f},      {&line, 0.8f, 1.6f},      {&line, -1, 0},          {&line, 5, 2},
        {&smooth, 0.25f, 0.15625f}, {&smooth, 0.5f, 0.5f},  {&smooth, 0.75f, 0.84375f},
        {&peak, 2, 10},            {&peak, 1, 5},            {&peak, 3, 5},           {&peak, 4, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5) << "t " << c.t;
    EXPECT_EQ(peak.keys().front().time, 0);
    // A curve without keys evaluates to 0 instead of reading a key that is not there.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);

    AnimationCurve built;
    built.AddKey({1, 1, 0, 0});
    // AddKey returns the index where the key landed. Time 0 sorts before the existing key at time
    // 1, hence 0 and not 1.
    EXPECT_EQ(built.AddKey({0, 0, 0, 0}), 0);
    EXPECT_EQ(built, smooth);
}

TEST(AnimationCurve, TemplatesWriteKeysOrAPreset) {
    struct Case {
        nlohmann::json json;
        bool ok;
        float at;        // sample time
        float expected;  // value there when ok
    };
    // Nested values are parsed from text so they have the shape a template file gives them. Plain
    // strings and numbers in the table convert to JSON directly.
    const auto J = [](const char* text) { return nlohmann::json::parse(text); };
    // Array keys take two or four numbers. Rows that omit tangents are sampled at a key or at the
    // midpoint of a symmetric segment, where flat and straight-line tangents give the same value,
    // so they do not fix the default tangents.
    const Case cases[] = {
        {"Linear", true, 0.3f, 0.3f},
        {"EaseInOut", true, 0.25f, 0.15625f},
        {J(R"({"keys": [[0, 0, 2, 2], [1, 2, 2, 2]]})"), true, 0.25f, 0.5f},
        {J(R"({"keys": [[0, 1], [2, 3]]})"), true, 2.0f, 3.0f},
        {J(R"({"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 4, "inTangent": 0}]})"), true, 1.0f, 4.0f},
        {J(R"([[0, 0], [1, 1]])"), true, 0.5f, 0.5f},
        {"Bouncy", false, 0, 0},
        {J(R"({"keys": [[0, 0, 1]]})"), false, 0, 0},  // tangents half given
        {J(R"({"keys": [[0, "x"]]})"), false, 0, 0},
        {J(R"({"keys": [{"time": 0}]})"), false, 0, 0},  // no value
        {J(R"({"keys": [{"time": 0, "value": 1, "weight": 2}]})"), false, 0, 0},
        {J(R"({"points": []})"), false, 0, 0},
        {42, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Preset to a constant 7, which no row expects, so both an unwritten success and a
        // half-written failure show up.
        AnimationCurve curve = AnimationCurve::Constant(0, 1, 7);
        std::string error;
        const bool ok = FieldCodec<AnimationCurve>::Read(c.json, curve, error);
        EXPECT_EQ(ok, c.ok) << c.json.dump() << " " << error;
        if (ok) {
            EXPECT_NEAR(curve.Evaluate(c.at), c.expected, 1e-5) << c.json.dump();
        } else {
            EXPECT_EQ(curve, AnimationCurve::Constant(0, 1, 7)) << "a failed read leaves the field alone";
        }
    }
}

}  // namespace

namespace {

class CurveUser : public engine::Component {
public:
    engine::AnimationCurve curveMove;
    engine::Ease ease = engine::Ease::Linear;
};

TEST(TweenFields, TemplatesSetCurveAndEaseFieldsByName) {
    // Registration has to come before ParseText, which finds the component type and its fields by
    // these names.
    engine::ComponentRegistry::Get()
        .Register<CurveUser>("CurveUser")
        .Field("curveMove", &CurveUser::curveMove)
        .Field("ease", &CurveUser::ease);
    std::string error;
    auto good = engine::Template::ParseText(
        R"({"name": "p", "components": [{"type": "CurveUser", "ease": "InBack",
            "curveMove": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}}]})",
        "test/curve", error);
    // An assertion, because the next statement dereferences the template.
    ASSERT_TRUE(good) << error;
    const auto* user = good->root().GetComponent<CurveUser>();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->ease, engine::Ease::InBack);
    // Curves compare by their keys, so the two flat keys in the JSON equal the EaseInOut preset
    // from (0, 0) to (1, 1).
    EXPECT_EQ(user->curveMove, engine::AnimationCurve::EaseInOut(0, 0, 1, 1));

    auto bad = engine::Template::ParseText(
        R"({"name": "p", "components": [{"type": "CurveUser", "ease": "Wobbly"}]})", "test/curve", error);
    EXPECT_FALSE(bad);
    // One unknown easing fails the whole template, and the message must name both the field and
    // the bad value so the template's author can find it.
    EXPECT_NE(error.find("ease"), std::string::npos) << error;
    EXPECT_NE(error.find("Wobbly"), std::string::npos) << error;
}

}  // namespace
