/*
 * Draws icons as white textures whose alpha comes from signed distance functions. Each icon is a
 * function of one point; Find turns a name into that function, and Draw evaluates it at every
 * pixel centre and converts the distance to coverage. Finished textures stay in a static cache
 * keyed by name and size, so DrawIcons can fill it ahead of time and Awake then only picks up the
 * shared texture.
 */
#include "game/ui/UIIcon.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"

namespace {

using Vec = engine::Vector2;

// Signed distances in icon units (the icon spans -1..1, y up); negative inside.
float Circle(Vec p, Vec c, float r) { return glm::length(p - c) - r; }
// Rounding keeps the outer size: with half 0.26 and round 0.08 the inner box is 0.18 and grows
// back by 0.08. The length term measures points outside, the min/max term points inside.
float Box(Vec p, Vec c, Vec half, float round = 0) {
    Vec d = glm::abs(p - c) - half + Vec(round);
    return glm::length(glm::max(d, Vec(0))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}
// The clamp holds the nearest point between a and b, which gives the stroke round ends. The two
// ends must differ, since their squared distance is the divisor.
float Segment(Vec p, Vec a, Vec b, float r) {
    Vec pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
// A convex polygon given counter-clockwise.
float Triangle(Vec p, Vec a, Vec b, Vec c) {
    // For a counter-clockwise edge this normal points outwards: an edge along (1, 0) gives (0,
    // -1), away from the inside above it. Corners listed clockwise would leave no point inside.
    auto edge = [&](Vec u, Vec v) {
        Vec e = v - u, n = glm::normalize(Vec(e.y, -e.x));
        return glm::dot(p - u, n);
    };
    // A point is inside only when it is behind all three edges, so the largest distance decides.
    return std::max({edge(a, b), edge(b, c), edge(c, a)});
}
float Ring(Vec p, Vec c, float r, float width) { return std::abs(glm::length(p - c) - r) - width; }
float Union(float a, float b) { return std::min(a, b); }
// Negating b swaps its inside and outside, so the maximum keeps what is in a but not in b. A Union
// after a Cut can fill the hole again, so the order of the calls matters.
float Cut(float a, float b) { return std::max(a, -b); }
Vec Rotate(Vec p, float degrees) {
    float r = degrees * std::numbers::pi_v<float> / 180.0f, c = std::cos(r), s = std::sin(r);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// The cosine runs through eight periods per turn, one per tooth. Tripling and clamping it flattens
// tips and gaps, so the radius moves between 0.46 and 0.78 around a hole of 0.26.
float Gear(Vec p) {
    float angle = std::atan2(p.y, p.x);
    float teeth = std::cos(angle * 8.0f);
    float radius = 0.62f + 0.16f * std::clamp(teeth * 3.0f, -1.0f, 1.0f);
    float body = glm::length(p) - radius;
    return Cut(body, Circle(p, {0, 0}, 0.26f));
}

float Planet(Vec p) {
    // A ball with a tilted ring: the ring's front half crosses the ball with a thin gap,
    // its back half is hidden behind it.
    Vec q = Rotate(p, -20.0f);
    // Stretching y by this factor turns the flat ellipse into a circle that can be measured;
    // dividing by it again keeps the result from overstating the true distance.
    const float squash = 3.4f;
    float ring = (std::abs(glm::length(Vec(q.x, q.y * squash)) - 0.88f) - 0.11f) / squash;
    float ball = Circle(p, {0, 0}, 0.5f);
    float gap = ring - 0.04f;
    // Below the ring's long axis is the front: the ball loses the ring's shape widened by 0.04,
    // which leaves the gap. Above it the ring loses whatever the ball covers.
    if (q.y < 0) ball = Cut(ball, gap);
    else ring = Cut(ring, Circle(p, {0, 0}, 0.5f));
    return Union(ball, ring);
}

float City(Vec p) {
    float d = Box(p, {-0.55f, -0.25f}, {0.22f, 0.55f});
    d = Union(d, Box(p, {0.0f, -0.05f}, {0.24f, 0.75f}));
    d = Union(d, Box(p, {0.55f, -0.4f}, {0.22f, 0.4f}));
    d = Union(d, Segment(p, {0.0f, 0.7f}, {0.0f, 0.92f}, 0.03f));
    d = Union(d, Box(p, {0, -0.85f}, {0.9f, 0.05f}));
    // Windows.
    for (int row = 0; row < 5; ++row)
        for (int col = -1; col <= 1; col += 2) {
            // The rows of the middle tower step down from 0.5 to -0.46, within its span of -0.8 to
            // 0.7. Windows are cut after all the walls are joined, so no wall fills them.
            float y = 0.5f - row * 0.24f;
            d = Cut(d, Box(p, {col * 0.09f, y}, {0.045f, 0.06f}));
        }
    for (int row = 0; row < 3; ++row) d = Cut(d, Box(p, {-0.55f, 0.1f - row * 0.25f}, {0.08f, 0.06f}));
    for (int row = 0; row < 2; ++row) d = Cut(d, Box(p, {0.55f, -0.2f - row * 0.25f}, {0.08f, 0.06f}));
    return d;
}

float Speaker(Vec p) {
    float d = Box(p, {-0.5f, 0}, {0.16f, 0.2f}, 0.03f);
    d = Union(d, Triangle(p, {-0.45f, 0.0f}, {0.05f, -0.6f}, {0.05f, 0.6f}));
    // Sound waves: arcs on the right.
    for (float r : {0.3f, 0.55f}) {
        float arc = Ring(p, {0.05f, 0}, r, 0.05f);
        // Limits the full ring to points right of x = 0.15 and within a slope of 1.1 about the
        // speaker's axis, roughly 48 degrees up and down.
        float wedge = std::max(-(p.x - 0.15f), std::abs(p.y) - (p.x - 0.05f) * 1.1f);
        d = Union(d, std::max(arc, wedge));
    }
    return d;
}

float Vibrate(Vec p) {
    float phone = Cut(Box(p, {0, 0}, {0.26f, 0.5f}, 0.08f), Box(p, {0, 0.04f}, {0.19f, 0.36f}, 0.02f));
    for (float side : {-1.0f, 1.0f}) {
        phone = Union(phone, Segment(p, {side * 0.45f, -0.25f}, {side * 0.45f, 0.25f}, 0.045f));
        phone = Union(phone, Segment(p, {side * 0.65f, -0.15f}, {side * 0.65f, 0.15f}, 0.045f));
    }
    return Union(phone, Circle(p, {0, -0.42f}, 0.035f));
}

float Home(Vec p) {
    float roof = Triangle(p, {-0.8f, 0.05f}, {0.8f, 0.05f}, {0.0f, 0.8f});
    float body = Box(p, {0, -0.4f}, {0.5f, 0.45f});
    float d = Union(roof, body);
    // The doorway reaches from -0.85 to -0.25, so its foot lies level with the bottom of the
    // house.
    return Cut(d, Box(p, {0, -0.55f}, {0.15f, 0.3f}, 0.04f));
}

float Close(Vec p) {
    return Union(Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.13f), Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.13f));
}

float Check(Vec p) {
    return Union(Segment(p, {-0.6f, 0.0f}, {-0.2f, -0.45f}, 0.13f), Segment(p, {-0.2f, -0.45f}, {0.65f, 0.5f}, 0.13f));
}

float Video(Vec p) {
    float body = Box(p, {-0.2f, 0}, {0.5f, 0.38f}, 0.1f);
    float lens = Triangle(p, {0.3f, 0.0f}, {0.85f, -0.35f}, {0.85f, 0.35f});
    float play = Triangle(p, {-0.35f, -0.2f}, {0.0f, 0.0f}, {-0.35f, 0.2f});
    return Cut(Union(body, lens), play);
}

float Swap(Vec p) {
    float top = Union(Segment(p, {-0.6f, 0.3f}, {0.45f, 0.3f}, 0.09f), Triangle(p, {0.35f, 0.58f}, {0.35f, 0.02f}, {0.8f, 0.3f}));
    // The lower arrow is the upper one turned half a circle: every coordinate is negated, which
    // also keeps the triangle counter-clockwise.
    float bottom = Union(Segment(p, {-0.45f, -0.3f}, {0.6f, -0.3f}, 0.09f),
                         Triangle(p, {-0.35f, -0.58f}, {-0.35f, -0.02f}, {-0.8f, -0.3f}));
    return Union(top, bottom);
}

float Star(Vec p) {
    // Fold the plane into half of one point's sector, then it is one triangle.
    const float sector = 2.0f * std::numbers::pi_v<float> / 5.0f;
    // The swapped arguments measure the angle from straight up, so one point of the star faces
    // upwards.
    float a = std::atan2(p.x, p.y);
    // The remainder brings the angle to within 36 degrees of the nearest point and the absolute
    // value mirrors it: 50 degrees becomes -22, then 22.
    a = std::abs(std::remainder(a, sector));
    float r = glm::length(p);
    Vec q{r * std::sin(a), r * std::cos(a)};
    Vec inner{0.36f * std::sin(sector * 0.5f), 0.36f * std::cos(sector * 0.5f)};
    return Triangle(q, {0, 0}, inner, {0, 0.88f});
}

using Shape = float (*)(Vec);

Shape Find(std::string_view name) {
    // The transparent comparator lets a string_view be looked up without building a string first.
    static const std::map<std::string, Shape, std::less<>> shapes = {
        {"planet", Planet}, {"city", City},   {"gear", Gear},   {"speaker", Speaker}, {"vibrate", Vibrate},
        {"home", Home},     {"close", Close}, {"check", Check}, {"video", Video},     {"swap", Swap},
        {"star", Star}};
    auto it = shapes.find(name);
    return it == shapes.end() ? nullptr : it->second;
}

}  // namespace

std::shared_ptr<engine::Texture> UIIcon::Draw(std::string_view name, int size) {
    Shape shape = Find(name);
    // Null also stands for a size outside 8 to 2048, not just for an unknown name.
    if (!shape || size < 8 || size > 2048) return nullptr;
    static std::map<std::pair<std::string, int>, std::shared_ptr<engine::Texture>> cache;
    auto key = std::make_pair(std::string(name), size);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto tex = std::make_shared<engine::Texture>(size, size);
    tex->name = "icon:" + std::string(name);
    tex->wrap = engine::TextureWrap::Clamp;
    tex->filter = engine::TextureFilter::Linear;
    const float pixel = 2.0f / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres: at size 8 a pixel is 0.25 wide and x runs from -0.875 to
            // 0.875. Row 0 holds the bottom of the icon, because y points up.
            Vec p{(x + 0.5f) * pixel - 1.0f, (y + 0.5f) * pixel - 1.0f};
            float d = shape(p);
            // Blends the edge over one pixel: a centre right on the outline gets 0.5, and half a
            // pixel further in or out gets 1 or 0.
            float coverage = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
            tex->SetPixel32(x, y, 255, 255, 255, static_cast<uint8_t>(std::lround(coverage * 255)));
        }
    cache.emplace(key, tex);
    return tex;
}

void UIIcon::DrawIcons(const engine::Template& screen) {
    // The returned texture can be dropped here because the cache holds on to it.
    for (const UIIcon* icon : screen.root().GetComponentsInChildren<UIIcon>(true)) Draw(icon->icon, icon->size);
}

void UIIcon::Awake() {
    auto* image = GetComponent<engine::Image>();
    if (!image) return;
    // The sprite is replaced only when a texture was drawn. The warning is keyed by icon name, so
    // several objects with the same bad name share one key.
    if (auto tex = Draw(icon, size)) image->sprite = engine::TextureRef(tex);
    else engine::Log::WarnOnce("uiicon:" + icon, "no icon named '{}' (object '{}')", icon, gameObject()->name);
}
