/*
 * Holds the GLSL text of the built-in programs and pairs each fragment stage with one of three
 * vertex stages: meshes, a full-screen triangle or overlay quads. Find looks up the four world
 * shaders by name, while the post-processing and overlay programs are reached as constants. World
 * and bloom shaders work in linear light where values above 1 are allowed; the composite step
 * compresses and encodes the picture, so whatever is drawn after it must be encoded already.
 * Uniform names and attribute locations are a contract with the code that feeds the programs.
 */
#include "engine/render/Shaders.h"

#include <cstring>
#include <initializer_list>

namespace engine::shaders {

namespace {
// Shared by Standard, Unlit and Particle, so its inputs must suit all three. Normals get their own
// matrix because a non-uniform scale in u_model would tilt them off the surface. v_object stays
// untransformed for the _SliceRange radius, which is measured in object space.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
out vec3 v_world;
out vec3 v_object;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_object = a_position;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * world;
}
)";

// Soft lighting: wrapped diffuse for a gentle terminator, a hemisphere ambient from the
// scene's sky colour, a rim that reads as atmosphere, and a little Blinn specular.
// "_SliceRange" makes everything inside that object-space radius glow (molten interiors).
const char* kStandardFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_object;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _EmissionColor;
uniform float _Glossiness;
uniform vec4 _RimColor;
uniform float _SliceRange;
uniform vec4 _SliceColor;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
    vec4 albedo = _Color * v_color * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
    vec3 N = normalize(v_normal);
    if (!gl_FrontFacing) N = -N;
    vec3 V = normalize(u_cameraPos - v_world);
    vec3 L = u_lightDir;
    float ndl = dot(N, L);
    const float wrap = 0.3;
    float diffuse = clamp((ndl + wrap) / (1.0 + wrap), 0.0, 1.0);
    diffuse = diffuse * diffuse * (3.0 - 2.0 * diffuse) * 0.5 + diffuse * 0.5;
    vec3 ambient = u_ambient * mix(0.45, 1.0, N.y * 0.5 + 0.5);
    vec3 H = normalize(L + V);
    float spec = pow(max(dot(N, H), 0.0), mix(8.0, 96.0, _Glossiness)) * _Glossiness * step(0.0, ndl);
    float fres = pow(1.0 - max(dot(N, V), 0.0), 3.0);
    vec3 rim = _RimColor.rgb * fres * (0.25 + 0.75 * clamp(ndl + 0.6, 0.0, 1.0));
    vec3 color = albedo.rgb * (u_lightColor * diffuse + ambient) + spec * u_lightColor + rim + _EmissionColor.rgb;
    if (_SliceRange > 0.0) {
        float inside = smoothstep(_SliceRange + 0.35, _SliceRange - 0.35, length(v_object));
        color = mix(color, _SliceColor.rgb, inside);
    }
    o_color = vec4(color, albedo.a);
}
)";

// Emission is added before the additive branch multiplies by alpha, so it fades with alpha too: a
// colour of 2 at alpha 0.25 goes out as 0.5.
const char* kUnlitFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _EmissionColor;
uniform float u_additive;
out vec4 o_color;
void main() {
    vec4 c = _Color * v_color * texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
    c.rgb += _EmissionColor.rgb;
    o_color = u_additive > 0.5 ? vec4(c.rgb * c.a, c.a) : c;
}
)";

// _Intensity scales the colour but not alpha, so a particle can go far above 1 and feed the bloom
// without covering more of what is behind it.
const char* kParticleFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _TintColor;
uniform sampler2D _MainTex;
uniform float _Intensity;
uniform float u_additive;
out vec4 o_color;
void main() {
    vec4 c = _TintColor * v_color * texture(_MainTex, v_uv);
    c.rgb *= _Intensity;
    o_color = u_additive > 0.5 ? vec4(c.rgb * c.a, c.a) : c;
}
)";

// Needs no vertex buffer: vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the whole screen without a diagonal seam. Its depth is 1, the far plane, so
// against a buffer cleared to 1 a strict less-than test would reject it.
const char* kFullscreenVertex = R"(#version 330 core
out vec2 v_uv;
out vec2 v_ndc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_uv = p;
    v_ndc = p * 2.0 - 1.0;
    gl_Position = vec4(v_ndc, 1.0, 1.0);
}
)";

// Space: a deep base colour, two layers of hashed stars and a two-colour noise nebula.
const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
uniform vec4 _Color;
uniform vec4 _NebulaColor1;
uniform vec4 _NebulaColor2;
uniform float _NebulaStrength;
uniform float _StarDensity;
uniform float _StarBrightness;
uniform float _Seed;
out vec4 o_color;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.11, 0.17, 0.13) + _Seed * 0.0137);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float noise(vec3 p) {
    vec3 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash(i), hash(i + vec3(1, 0, 0)), f.x), mix(hash(i + vec3(0, 1, 0)), hash(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash(i + vec3(0, 0, 1)), hash(i + vec3(1, 0, 1)), f.x), mix(hash(i + vec3(0, 1, 1)), hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
float fbm(vec3 p) {
    float s = 0.0, a = 0.5;
    for (int i = 0; i < 5; ++i) { s += a * noise(p); p = p * 2.03 + 1.7; a *= 0.5; }
    return s;
}
vec3 stars(vec3 dir, float scale, float density, float size) {
    vec3 p = dir * scale;
    vec3 cell = floor(p);
    float h = hash(cell);
    if (h < 1.0 - density) return vec3(0.0);
    vec3 centre = vec3(hash(cell + 1.7), hash(cell + 3.1), hash(cell + 5.3)) * 0.5 + 0.25;
    float d = length(fract(p) - centre);
    float b = pow(hash(cell + 9.9), 4.0) * 3.0 + 0.25;
    float k = exp(-d * d / (size * size)) * b;
    vec3 tint = mix(vec3(1.0, 0.85, 0.7), vec3(0.75, 0.85, 1.0), hash(cell + 4.4));
    return tint * k;
}
void main() {
    vec4 far = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_cameraPos);
    vec3 q = dir * 2.2 + _Seed * 0.31;
    float n = fbm(q);
    float m = fbm(q * 1.7 + 4.0);
    float cloud = smoothstep(0.35, 0.85, n);
    vec3 nebula = mix(_NebulaColor1.rgb, _NebulaColor2.rgb, clamp(m * 1.4 - 0.2, 0.0, 1.0)) * cloud * cloud * _NebulaStrength;
    vec3 s = stars(dir, 140.0, _StarDensity, 0.16) + stars(dir, 60.0, _StarDensity * 0.5, 0.12) * 1.5;
    s *= _StarBrightness * (0.6 + cloud);
    o_color = vec4(_Color.rgb + nebula + s, 1.0);
}
)";

// Bloom is added while the light is still linear, then exposure, tone curve and sRGB encoding
// follow in that order. An exposed value of 1 becomes about 0.80 on the curve and 0.91 encoded.
// The curve's clamp also keeps pow from seeing a negative base. The target must not encode to sRGB
// again.
const char* kCompositeFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_hdr;
uniform sampler2D u_bloom;
uniform float u_bloomStrength;
uniform float u_exposure;
out vec4 o_color;
vec3 aces(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }
vec3 toSrgb(vec3 c) { return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }
void main() {
    vec3 c = texture(u_hdr, v_uv).rgb + texture(u_bloom, v_uv).rgb * u_bloomStrength;
    o_color = vec4(toSrgb(aces(c * u_exposure)), 1.0);
}
)";

// Keeps what glows, with a soft knee from half the threshold upwards instead of a hard cut. At
// threshold 0.9, a peak of 0.9 passes about 6% and a peak of 2 passes 55%. One weight scales all
// three channels, which keeps the hue. The 1e-4 terms avoid dividing by zero for black or a zero
// threshold, and the cap of 64 stops a single extreme pixel from flooding the blur.
const char* kBrightFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;
uniform float u_threshold;
out vec4 o_color;
void main() {
    vec3 c = 0.25 * (texture(u_source, v_uv + u_texel * vec2(-0.5, -0.5)).rgb + texture(u_source, v_uv + u_texel * vec2(0.5, -0.5)).rgb +
                     texture(u_source, v_uv + u_texel * vec2(-0.5, 0.5)).rgb + texture(u_source, v_uv + u_texel * vec2(0.5, 0.5)).rgb);
    float peak = max(c.r, max(c.g, c.b));
    float soft = clamp(peak - u_threshold * 0.5, 0.0, u_threshold);
    soft = soft * soft / (4.0 * u_threshold + 1e-4);
    float w = max(soft, peak - u_threshold) / max(peak, 1e-4);
    o_color = vec4(min(c * w, vec3(64.0)), 1.0);
}
)";

// The weights, 0.5 for the centre and 0.125 for each of four corners, add up to 1, so a flat area
// keeps its brightness through every halving.
const char* kDownsampleFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;
out vec4 o_color;
void main() {
    vec3 c = texture(u_source, v_uv).rgb * 0.5;
    c += 0.125 * (texture(u_source, v_uv + u_texel * vec2(-1, -1)).rgb + texture(u_source, v_uv + u_texel * vec2(1, -1)).rgb +
                  texture(u_source, v_uv + u_texel * vec2(-1, 1)).rgb + texture(u_source, v_uv + u_texel * vec2(1, 1)).rgb);
    o_color = vec4(c, 1.0);
}
)";

// A 3x3 tent: 4 for the centre, 2 for each side and 1 for each corner make 16, hence the division.
// Change a weight and the divisor must follow, or the glow gains or loses light.
const char* kUpsampleFragment = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;
out vec4 o_color;
void main() {
    vec3 c = texture(u_source, v_uv).rgb * 4.0;
    c += 2.0 * (texture(u_source, v_uv + u_texel * vec2(-1, 0)).rgb + texture(u_source, v_uv + u_texel * vec2(1, 0)).rgb +
                texture(u_source, v_uv + u_texel * vec2(0, -1)).rgb + texture(u_source, v_uv + u_texel * vec2(0, 1)).rgb);
    c += texture(u_source, v_uv + u_texel * vec2(-1, -1)).rgb + texture(u_source, v_uv + u_texel * vec2(1, -1)).rgb +
         texture(u_source, v_uv + u_texel * vec2(-1, 1)).rgb + texture(u_source, v_uv + u_texel * vec2(1, 1)).rgb;
    o_color = vec4(c / 16.0, 1.0);
}
)";

// Maps positions from 0..u_screen to -1..1 without flipping y, so y = 0 is the bottom edge; on a
// 1920x1080 screen (960, 540) lands in the centre. a_mode travels as a float, and the fragment
// stage therefore compares it against 0.5 and 1.5 rather than testing for equality.
const char* kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in float a_mode;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec4 v_shape;
out float v_mode;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_shape = a_shape;
    v_mode = a_mode;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Modes: 0 plain, 1 distance-field text, 2 sRGB texture (re-encoded: the overlay is drawn
// on the already encoded picture). Shape: half size, corner radius, softness in pixels.
const char* kOverlayFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec4 v_shape;
in float v_mode;
uniform sampler2D u_tex;
out vec4 o_color;
vec3 toSrgb(vec3 c) { return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c)); }
void main() {
    vec4 t = texture(u_tex, v_uv);
    if (v_mode > 0.5 && v_mode < 1.5) {
        float d = t.a;
        float w = max(fwidth(d) * 0.7, 1e-3);
        t = vec4(1.0, 1.0, 1.0, smoothstep(0.5 - w, 0.5 + w, d));
    } else if (v_mode > 1.5) {
        t.rgb = toSrgb(t.rgb);
    }
    vec4 c = v_color * t;
    if (v_shape.z > 0.0 || v_shape.w > 0.0) {
        vec2 q = abs(v_local) - v_shape.xy + v_shape.z;
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
        float soft = max(v_shape.w, 1.0);
        c.a *= clamp(0.5 - dist / soft, 0.0, 1.0);
    }
    o_color = c;
}
)";

// The wrapped diffuse lets light reach a little past the terminator: a face edge-on to the light
// still gets about 0.18, and it falls to 0 where the dot product is -0.3. u_lightDir points
// towards the light and must have unit length, since the shader does not normalise it.
const Source kStandard{"Standard", kMeshVertex, kStandardFragment};
const Source kUnlit{"Unlit", kMeshVertex, kUnlitFragment};
const Source kParticle{"Particle", kMeshVertex, kParticleFragment};
const Source kSky{"Sky", kFullscreenVertex, kSkyFragment};
}  // namespace

// These have external linkage only because the header declares them extern first; a const at
// namespace scope is otherwise private to its source file.
const Source kComposite{"Composite", kFullscreenVertex, kCompositeFragment};
const Source kBright{"Bright", kFullscreenVertex, kBrightFragment};
const Source kDownsample{"Downsample", kFullscreenVertex, kDownsampleFragment};
const Source kUpsample{"Upsample", kFullscreenVertex, kUpsampleFragment};
// The shape test is a signed distance to a rounded box. With half size 50x20 and radius 8, the
// local point (50, 0) has distance 0 and gets half coverage, so the edge fades equally to both
// sides. Radius and softness both 0 skip the test and leave the quad's own hard edge.
const Source kOverlay{"Overlay", kOverlayVertex, kOverlayFragment};

// The match is exact and case-sensitive, and `name` must not be null. The result points at a
// constant that lives as long as the program, so callers may keep it.
const Source* Find(const char* name) {
    for (const Source* s : {&kStandard, &kUnlit, &kParticle, &kSky})
        if (std::strcmp(s->name, name) == 0) return s;
    return nullptr;
}

}  // namespace engine::shaders
