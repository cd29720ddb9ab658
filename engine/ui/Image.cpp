/*
 * Turns an image's settings into overlay quads. Draw tints the colour, gathers what the result
 * depends on into a Look and calls Cut only when that differs from the last draw; otherwise the
 * cached quads are copied out. Cut works in order: texture coordinates, aspect fitting, shadow,
 * then either a fan of triangles for a partial radial fill or one rounded, possibly shortened
 * rectangle.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

Color Mul(Color a, Color b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

// A triangle as a quad with its last corner doubled, wound counter-clockwise.
OverlayQuad Triangle(Vector2 a, Vector2 b, Vector2 c, Vector2 ua, Vector2 ub, Vector2 uc) {
    OverlayQuad q;
    q.corners[0] = a, q.corners[1] = b, q.corners[2] = c, q.corners[3] = c;
    q.uv[0] = ua, q.uv[1] = ub, q.uv[2] = uc, q.uv[3] = uc;
    return q;
}

}  // namespace

bool Image::SetAnimatedProperty(std::string_view name, const float* v, int count) {
    if (name == "fillAmount") {
        fillAmount = v[0];
        return true;
    }
    return Graphic::SetAnimatedProperty(name, v, count);
}

void Image::Draw(const DrawArgs& args, std::vector<OverlayQuad>& out) const {
    const Color c = Mul(color, args.tint);
    if (c.a <= 0.001f) return;
    const std::shared_ptr<Texture>& tex = sprite.Get();
    // Whatever Cut reads has to be in this key, in the order of Look's fields; a setting left out
    // would go on showing the old quads after it changed.
    Look look{args.pixels, c, args.pixelsPerUnit, args.layer, tex.get(), tex ? tex->width() : 0, tex ? tex->height() : 0,
              spriteRect, preserveAspect, fillAmount, fillMethod, fillOrigin, fillClockwise, cornerRadius, shadow};
    if (!drawnValid_ || !(look == drawnLook_)) {
        drawnQuads_.clear();
        Cut(args, c, tex, drawnQuads_);
        drawnLook_ = look;
        drawnValid_ = true;
    }
    out.insert(out.end(), drawnQuads_.begin(), drawnQuads_.end());
}

void Image::Cut(const DrawArgs& args, const Color& c, const std::shared_ptr<Texture>& tex, std::vector<OverlayQuad>& out) const {
    UIRect r = args.pixels;
    Vector2 uv0{0, 0}, uv1{1, 1};
    float aspect = 0;
    if (tex) {
        const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        if (spriteRect.z > 0 && spriteRect.w > 0) {
            uv0 = {spriteRect.x / tw, spriteRect.y / th};
            uv1 = {(spriteRect.x + spriteRect.z) / tw, (spriteRect.y + spriteRect.w) / th};
            aspect = spriteRect.z / spriteRect.w;
        } else {
            aspect = tw / th;
        }
    }
    // Without a texture the aspect stays 0 and the rect is left as it is. A square sprite in a
    // 400x200 rect shrinks to 200x200 around the centre.
    if (preserveAspect && aspect > 0 && r.width() > 0 && r.height() > 0) {
        const Vector2 center = r.center();
        Vector2 size = r.size();
        if (size.x / size.y > aspect) size.x = size.y * aspect;
        else size.y = size.x / aspect;
        r = {center - size * 0.5f, center + size * 0.5f};
    }
    const float radius = std::min(cornerRadius * args.pixelsPerUnit, std::min(r.width(), r.height()) * 0.5f);
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fill <= 0 || r.empty()) return;

    if (shadow > 0 && fillMethod != FillMethod::Radial360) {
        const float s = shadow * args.pixelsPerUnit;
        // y grows upwards, so the shadow hangs low: with s = 20 it reaches 12 pixels past each
        // side, 22 below and 2 above. r is still the whole rect here, so a part-filled bar keeps
        // its full shadow.
        OverlayQuad q = OverlayQuad::Rect(r.min - Vector2(s * 0.6f, s * 1.1f), r.size() + Vector2(s * 1.2f, s * 1.2f),
                                          Color(0, 0, 0, 0.35f * c.a));
        q.cornerRadius = radius + s * 0.6f;
        q.softness = s;
        q.layer = args.layer;
        out.push_back(std::move(q));
    }

    if (fillMethod == FillMethod::Radial360 && fill < 1) {
        // A fan from the centre, clockwise from 12 o'clock, split at the rect's corners.
        const Vector2 ctr = r.center();
        auto uvAt = [&](Vector2 p) {
            const Vector2 t = (p - r.min) / r.size();
            return uv0 + (uv1 - uv0) * t;
        };
        auto boundary = [&](float angle) {  // where a ray from the centre leaves the rect
            const Vector2 d{std::cos(angle), std::sin(angle)};
            const Vector2 half = r.size() * 0.5f;
            // A ray almost parallel to an axis gets a huge distance instead of a division by zero,
            // and the nearer edge wins.
            const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
            const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
            return ctr + d * std::min(tx, ty);
        };
        const float pi = std::numbers::pi_v<float>;
        const float dir = fillClockwise ? -1.0f : 1.0f;
        const float start = pi / 2, sweep = fill * 2 * pi;
        // Corner angles relative to the start, in the sweep direction.
        std::vector<float> stops;
        for (Vector2 corner : {r.max, Vector2(r.max.x, r.min.y), r.min, Vector2(r.min.x, r.max.y)}) {
            float a = std::atan2(corner.y - ctr.y, corner.x - ctr.x);
            // Adding 4 pi keeps fmod's input positive, so the result lies between 0 and 2 pi. For
            // a square going clockwise the top-right corner comes out at pi / 4; a fill of 0.25
            // sweeps pi / 2 and passes just that corner, giving two triangles.
            float rel = std::fmod((a - start) * dir + 4 * pi, 2 * pi);
            if (rel < sweep) stops.push_back(rel);
        }
        std::sort(stops.begin(), stops.end());
        stops.push_back(sweep);
        float prev = 0;
        Vector2 pPrev = boundary(start);
        for (float rel : stops) {
            if (rel <= prev) continue;
            const Vector2 p = boundary(start + dir * rel);
            // The two outer points swap with the direction, so both sweeps wind counter-clockwise.
            OverlayQuad q = fillClockwise ? Triangle(ctr, p, pPrev, uvAt(ctr), uvAt(p), uvAt(pPrev))
                                          : Triangle(ctr, pPrev, p, uvAt(ctr), uvAt(pPrev), uvAt(p));
            q.color = c;
            q.texture = tex;
            q.layer = args.layer;
            out.push_back(std::move(q));
            prev = rel;
            pPrev = p;
        }
        return;
    }

    if (fill < 1) {
        // Rect and texture coordinates are cut by the same share, so the sprite is cropped, not
        // squeezed.
        if (fillMethod == FillMethod::Vertical) {
            const float h = r.height() * fill, vh = (uv1.y - uv0.y) * fill;
            if (fillOrigin == 1) r.min.y = r.max.y - h, uv0.y = uv1.y - vh;
            else r.max.y = r.min.y + h, uv1.y = uv0.y + vh;
        } else {
            const float w = r.width() * fill, vw = (uv1.x - uv0.x) * fill;
            if (fillOrigin == 1) r.min.x = r.max.x - w, uv0.x = uv1.x - vw;
            else r.max.x = r.min.x + w, uv1.x = uv0.x + vw;
        }
    }
    OverlayQuad q = OverlayQuad::Rect(r.min, r.size(), c, tex);
    q.uv[0] = uv0, q.uv[1] = {uv1.x, uv0.y}, q.uv[2] = uv1, q.uv[3] = {uv0.x, uv1.y};
    // The radius was capped for the whole rect; a fill only 10 pixels wide has to bring it down to
    // 5.
    q.cornerRadius = std::min(radius, std::min(r.width(), r.height()) * 0.5f);
    q.layer = args.layer;
    out.push_back(std::move(q));
}

}  // namespace engine
