/*
 * Turns a label's string into glyph quads and keeps them between draws. Draw compares the text and
 * a Look key with those of the kept quads and calls LayOut only on a difference. LayOut breaks the
 * string with BreakLines, settles the pixel size, then places each line from the top down.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/render/Font.h"

namespace engine {
namespace {

std::vector<std::string> BreakLines(const Font& font, const std::string& text, float px, float maxWidth, bool wrap) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= gives one more pass when start equals the size, so "a\n" yields "a" and an empty
    // line. Without a newline left, start becomes size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        const std::string para = text.substr(start, nl - start);
        if (!wrap || maxWidth <= 0 || font.Measure(para, px).x <= maxWidth) {
            lines.push_back(para);
        } else {
            // Greedy by words; a single word wider than the rect stays whole on its line.
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(' ', i);
                if (sp == std::string::npos) sp = para.size();
                const std::string word = para.substr(i, sp - i);
                const std::string candidate = line.empty() ? word : line + " " + word;
                if (!line.empty() && font.Measure(candidate, px).x > maxWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                // Skips one space only: in "a  b" the second space gives an empty word, so the
                // double space survives inside a line.
                i = sp + 1;
            }
            lines.push_back(line);
        }
        start = nl + 1;
    }
    return lines;
}

}  // namespace

void Text::Draw(const DrawArgs& args, std::vector<OverlayQuad>& out) const {
    if (text.empty()) return;
    const Color c(color.r * args.tint.r, color.g * args.tint.g, color.b * args.tint.b, color.a * args.tint.a);
    if (c.a <= 0.001f) return;
    Laid& l = laid_;
    // The key holds the tinted colour, so a fading label is laid out again at each new alpha.
    const Look look{fontSize, alignment, wrap, bestFit, shadow, args.pixels, c, args.pixelsPerUnit, args.layer};
    if (!l.valid || l.text != text || !(l.look == look)) {
        l.quads.clear();
        LayOut(args, c, l.quads);
        l.text = text;
        l.look = look;
        l.valid = true;
    }
    out.insert(out.end(), l.quads.begin(), l.quads.end());
}

void Text::LayOut(const DrawArgs& args, const Color& c, std::vector<OverlayQuad>& out) const {
    const Font& font = Font::Default();
    const UIRect& r = args.pixels;
    float px = fontSize * args.pixelsPerUnit;
    if (px < 1) return;
    std::vector<std::string> lines = BreakLines(font, text, px, r.width(), wrap);
    auto widest = [&](float size) {
        float w = 0;
        for (const auto& l : lines) w = std::max(w, font.Measure(l, size).x);
        return w;
    };
    if (bestFit) {
        // Each step wraps again, because smaller glyphs let more words share a line. Twelve steps
        // of 0.9 take 100 px down to about 28 px at the least, so very long text can still
        // overflow.
        for (int i = 0; i < 12; ++i) {
            const bool fits = widest(px) <= r.width() + 0.5f && lines.size() * font.LineHeight(px) <= r.height() + 0.5f;
            if (fits || px < 8) break;
            px *= 0.9f;
            lines = BreakLines(font, text, px, r.width(), wrap);
        }
    }
    const int h = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int v = static_cast<int>(alignment) / 3;  // 0 upper, 1 middle, 2 lower
    const float lineH = font.LineHeight(px);
    const float block = lineH * static_cast<float>(lines.size());
    // y grows upwards: a block 100 high centred on y 200 starts at 250.
    float top = v == 0 ? r.max.y : v == 1 ? r.center().y + block * 0.5f : r.min.y + block;
    // Centre the glyphs' visible height within each line rather than the font's full box.
    const float ascent = font.Ascent(px), descent = font.Descent(px);
    const float pad = (lineH - (ascent - descent)) * 0.5f;
    // The shadow pass covers all lines before the coloured pass starts, so no shadow lands on top
    // of a glyph.
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
        const Vector2 offset = pass == 0 ? Vector2(px * 0.03f, -px * 0.05f) : Vector2(0, 0);
        const Color col = pass == 0 ? Color(0, 0, 0, 0.55f * c.a) : c;
        for (size_t i = 0; i < lines.size(); ++i) {
            const float w = font.Measure(lines[i], px).x;
            const float x = h == 0 ? r.min.x : h == 1 ? r.center().x - w * 0.5f : r.max.x - w;
            const float baseline = top - pad - ascent - lineH * static_cast<float>(i);
            font.Layout(lines[i], px, Vector2(x, baseline) + offset, col, out, args.layer);
        }
    }
}

}  // namespace engine
