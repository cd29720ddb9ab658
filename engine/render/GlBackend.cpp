/*
 * Draws a frame with OpenGL 3.3, from the scene's draw items to the finished picture in the
 * window. BeginFrame sizes and clears the targets, DrawCamera draws one camera's items, EndScene
 * adds bloom and composites into final_, DrawOverlay draws over that, and Finish copies it to the
 * window; the calls have to come in that order. The scene goes into hdr_ directly or into msaa_,
 * which EndScene resolves into hdr_. Programs are kept by name in programs_, while meshes and
 * textures carry their own GL ids, which Upload and Bind refresh. The context must be current
 * throughout.
 */
#include "engine/render/GlBackend.h"

#include <algorithm>
#include <cstring>

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"


namespace engine {

namespace {
uint32_t Compile(GLenum type, const char* src, const char* name) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("shader '{}' ({}): {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Defaults every material starts from, so a material names only what it changes.
void ApplyDefaults(GLint (*loc)(void*, const char*), void* p) {
    // A program keeps its uniform values between draws, so without these resets a material would
    // inherit what the previous one set. Names the program does not use have location -1 and are
    // skipped.
    auto v4 = [&](const char* n, float x, float y, float z, float w) {
        if (GLint l = loc(p, n); l >= 0) glUniform4f(l, x, y, z, w);
    };
    auto f1 = [&](const char* n, float x) {
        if (GLint l = loc(p, n); l >= 0) glUniform1f(l, x);
    };
    v4("_Color", 1, 1, 1, 1);
    v4("_TintColor", 1, 1, 1, 1);
    v4("_MainTex_ST", 1, 1, 0, 0);
    v4("_EmissionColor", 0, 0, 0, 0);
    v4("_RimColor", 0.25f, 0.32f, 0.45f, 1);
    v4("_SliceColor", 3.0f, 0.9f, 0.25f, 1);
    f1("_SliceRange", 0);
    f1("_Glossiness", 0.2f);
    f1("_Intensity", 1);
    v4("_NebulaColor1", 0.20f, 0.05f, 0.35f, 1);
    v4("_NebulaColor2", 0.02f, 0.25f, 0.45f, 1);
    f1("_NebulaStrength", 0.6f);
    f1("_StarDensity", 0.12f);
    f1("_StarBrightness", 1.0f);
    f1("_Seed", 0);
}
}  // namespace

int GlBackend::Program::Loc(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    const GLint l = glGetUniformLocation(id, name.c_str());
    // A missing name is cached as -1 too, so the driver is asked once per name and program.
    locations[name] = l;
    return l;
}

std::unique_ptr<GlBackend> GlBackend::Create(std::string* error) {
    std::unique_ptr<GlBackend> gl(new GlBackend());
    GpuContext::Begin();
    // epoxy reports the version as ten times major plus minor, so 3.3 reads as 33.
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version());
        return nullptr;
    }
    // These are compiled up front because EndScene and DrawOverlay use their entries in programs_
    // without a null check.
    for (const auto* s : {&shaders::kComposite, &shaders::kBright, &shaders::kDownsample, &shaders::kUpsample,
                          &shaders::kOverlay})
        if (!gl->Build(s->name, s->vertex, s->fragment)) {
            if (error) *error = std::string("built-in shader '") + s->name + "' does not compile";
            return nullptr;
        }
    // A core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes, as in Fullscreen.
    glGenVertexArrays(1, &gl->emptyVao_);
    glGenVertexArrays(1, &gl->overlayVao_);
    glGenBuffers(1, &gl->overlayVbo_);
    glBindVertexArray(gl->overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, gl->overlayVbo_);
    // The six attributes take 2 + 2 + 4 + 2 + 4 + 1 = 15 floats, at byte offsets 0, 8, 16, 32, 40
    // and 56; the last two floats of the 17 are filler. DrawOverlay writes its vertices in this
    // layout.
    const GLsizei stride = 17 * sizeof(float);
    const int sizes[6] = {2, 2, 4, 2, 4, 1};
    size_t offset = 0;
    for (int i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += sizes[i] * sizeof(float);
    }
    glBindVertexArray(0);
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    gl->maxSamples_ = std::max(1, static_cast<int>(maxSamples));
    return gl;
}

// Needs the context current. GL ignores the name 0 in delete calls, so what was never made needs
// no check.
GlBackend::~GlBackend() {
    for (auto& [name, p] : programs_)
        if (p && p->id) glDeleteProgram(p->id);
    for (Target* t : {&hdr_, &final_}) {
        glDeleteFramebuffers(1, &t->fbo);
        glDeleteTextures(1, &t->color);
        glDeleteRenderbuffers(1, &t->depth);
    }
    for (auto& t : bloom_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
    }
    glDeleteFramebuffers(1, &msaa_.fbo);
    glDeleteRenderbuffers(1, &msaa_.color);
    glDeleteRenderbuffers(1, &msaa_.depth);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &overlayVao_);
    glDeleteBuffers(1, &overlayVbo_);
}

GlBackend::Program* GlBackend::Build(const char* name, const char* vs, const char* fs) {
    auto p = std::make_unique<Program>();
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, name), f = Compile(GL_FRAGMENT_SHADER, fs, name);
    if (v && f) {
        p->id = glCreateProgram();
        glAttachShader(p->id, v);
        glAttachShader(p->id, f);
        glLinkProgram(p->id);
        GLint ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
            Log::Error("shader '{}' does not link: {}", name, log);
            glDeleteProgram(p->id);
            p->id = 0;
        }
    }
    // The linked program no longer needs the shader objects; a shader still attached is freed when
    // the program goes.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    // Taken before the move below empties p. A failed build is stored as null, so GetProgram does
    // not compile it again on every frame.
    Program* raw = p->id ? p.get() : nullptr;
    programs_[name] = p->id ? std::move(p) : nullptr;
    return raw;
}

GlBackend::Program* GlBackend::GetProgram(const std::string& name) {
    auto it = programs_.find(name);
    // The entry may be null, so callers have to test the result.
    if (it != programs_.end()) return it->second.get();
    const shaders::Source* s = shaders::Find(name.c_str());
    if (!s) {
        Log::WarnOnce("shader:" + name, "no shader named '{}'; drawing with \"Standard\"", name);
        Program* standard = GetProgram("Standard");
        programs_[name] = nullptr;
        return standard;
    }
    return Build(s->name, s->vertex, s->fragment);
}

// Reuses the target while the size is unchanged. The hdr and withDepth flags are not compared, so
// a given target must be asked for with the same flags each time. A rebuild leaves t.fbo bound.
void GlBackend::Resize(Target& t, int w, int h, bool hdr, bool withDepth) {
    if (t.fbo && t.width == w && t.height == h) return;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
    }
    t.width = w, t.height = h;
    glBindTexture(GL_TEXTURE_2D, t.color);
    // Half floats keep colours above 1, which an 8-bit target would clamp before the post passes
    // see them.
    glTexImage2D(GL_TEXTURE_2D, 0, hdr ? GL_RGBA16F : GL_RGBA8, w, h, 0, GL_RGBA, hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (withDepth) {
        if (!t.depth) glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::WarnOnce("fbo-incomplete", "render target {}x{} is incomplete", w, h);
}

void GlBackend::ResizeMultisampled(int w, int h, int samples) {
    samples = std::clamp(samples, 1, maxSamples_);
    if (samples <= 1) {
        // With one sample the target is given up and EndScene skips the resolve; zeroed ids make a
        // later request build it afresh.
        if (msaa_.fbo) {
            glDeleteFramebuffers(1, &msaa_.fbo);
            glDeleteRenderbuffers(1, &msaa_.color);
            glDeleteRenderbuffers(1, &msaa_.depth);
            msaa_ = Target{};
        }
        msaaSamples_ = 1;
        return;
    }
    if (msaa_.fbo && msaa_.width == w && msaa_.height == h && msaaSamples_ == samples) return;
    if (!msaa_.fbo) {
        glGenFramebuffers(1, &msaa_.fbo);
        glGenRenderbuffers(1, &msaa_.color);
        glGenRenderbuffers(1, &msaa_.depth);
    }
    msaa_.width = w, msaa_.height = h;
    msaaSamples_ = samples;
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_.color);
    // Colour and depth must have the same sample count for the framebuffer to be complete, and the
    // size must equal that of hdr_, because a multisampled blit cannot scale.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA16F, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaa_.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Draw without multisampling rather than into a target that takes nothing.
        Log::WarnOnce("msaa-incomplete", "multisampled target {}x{} with {} samples is incomplete; drawing without", w, h,
                      samples);
        // Lowering the limit makes later frames clamp to 1 instead of failing again, and sends
        // this call into the branch that frees the target.
        maxSamples_ = 1;
        ResizeMultisampled(w, h, 1);
    }
}

void GlBackend::Upload(const Mesh& cm) {
    Mesh& m = const_cast<Mesh&>(cm);  // only the GPU mirror fields change
    // Ids made under another epoch are zeroed and not deleted, since the numbers could name
    // different objects in the present context.
    if (m.gpuEpoch != GpuContext::epoch()) m.gpuVao = m.gpuVbo = m.gpuEbo = 0, m.gpuEpoch = GpuContext::epoch();
    // Code that edits a mesh has to raise its version, or the old buffers go on being drawn.
    if (m.gpuVao && m.gpuVersion == m.version()) return;
    if (!m.gpuVao) {
        glGenVertexArrays(1, &m.gpuVao);
        glGenBuffers(1, &m.gpuVbo);
        glGenBuffers(1, &m.gpuEbo);
        glBindVertexArray(m.gpuVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.gpuVbo);
        // The vertex array records this element buffer binding, and glVertexAttribPointer records
        // the buffer bound to GL_ARRAY_BUFFER, so both are bound first.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpuEbo);
        // Position, normal, uv and colour: 3 + 3 + 2 + 4 = 12 floats, at byte offsets 0, 12, 24
        // and 32.
        const GLsizei stride = 12 * sizeof(float);
        const int sizes[4] = {3, 3, 2, 4};
        size_t offset = 0;
        for (int i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            offset += sizes[i] * sizeof(float);
        }
    }
    static thread_local std::vector<float> v;
    const size_t n = m.positions.size();
    v.resize(n * 12);
    for (size_t i = 0; i < n; ++i) {
        float* o = &v[i * 12];
        const Vector3& p = m.positions[i];
        // Attribute lists may be shorter than positions; the vertices beyond their end get an
        // upward normal, a zero uv and the default colour.
        const Vector3 nrm = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
        const Vector2 uv = i < m.uvs.size() ? m.uvs[i] : Vector2(0);
        const Color c = i < m.colors.size() ? m.colors[i] : Color();
        o[0] = p.x, o[1] = p.y, o[2] = p.z, o[3] = nrm.x, o[4] = nrm.y, o[5] = nrm.z;
        o[6] = uv.x, o[7] = uv.y, o[8] = c.r, o[9] = c.g, o[10] = c.b, o[11] = c.a;
    }
    const GLenum usage = m.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // The vertex array comes first because binding an element buffer changes whichever array is
    // bound, which could be another mesh's.
    glBindVertexArray(m.gpuVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.gpuVbo);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(float), v.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpuEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, m.indices.size() * sizeof(uint32_t), m.indices.data(), usage);
    m.gpuVersion = m.version();
}

uint32_t GlBackend::Bind(const Texture* ct, int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    Texture* t = const_cast<Texture*>(ct ? ct : Texture::White().get());  // only the GPU mirror changes
    if (t->gpuEpoch != GpuContext::epoch()) t->gpuId = 0, t->gpuAllocated = false, t->gpuEpoch = GpuContext::epoch();
    if (!t->gpuId) glGenTextures(1, &t->gpuId);
    glBindTexture(GL_TEXTURE_2D, t->gpuId);
    const bool mip = t->filter == TextureFilter::Mipmapped;
    t->FinishWrites();
    if (!t->gpuAllocated || !t->dirtyRect().empty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (!t->gpuAllocated) {
            // Wrap and filter are set in this branch alone, so changing them after the first
            // upload has no effect while the GL texture lives. With srgb set the sampler returns
            // linear values.
            glTexImage2D(GL_TEXTURE_2D, 0, t->srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, t->width(), t->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, t->pixels().data());
            const GLint wrap = t->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            const GLint mag = t->filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mip ? GL_LINEAR_MIPMAP_LINEAR : mag);
            t->gpuAllocated = true;
        } else {
            const PixelRect r = t->dirtyRect();
            // Rows of the rectangle lie a full texture width apart in memory: for a 20 x 10 patch
            // of a 1024-wide texture each row starts 1024 pixels after the last. The value is
            // global state, so it goes back to 0 for other uploads.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, t->width());
            glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, t->PixelPtr(r.x, r.y));
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        // Uploads touch level 0 alone, so the smaller levels are rebuilt from it.
        if (mip) glGenerateMipmap(GL_TEXTURE_2D);
        t->ClearDirty();
    }
    return t->gpuId;
}

void GlBackend::ApplyMaterial(Program& p, const Material& m) {
    // The program must already be in use. Defaults go first so that the material's own floats and
    // vectors overwrite them.
    ApplyDefaults([](void* pp, const char* n) { return static_cast<GLint>(static_cast<Program*>(pp)->Loc(n)); }, &p);
    for (const auto& [name, v] : m.floats())
        if (int l = p.Loc(name); l >= 0) glUniform1f(l, v);
    for (const auto& [name, v] : m.vectors())
        if (int l = p.Loc(name); l >= 0) glUniform4f(l, v.x, v.y, v.z, v.w);
    Bind(m.GetTexture("_MainTex").get(), 0);
    if (int l = p.Loc("_MainTex"); l >= 0) glUniform1i(l, 0);
    if (int l = p.Loc("u_additive"); l >= 0) glUniform1f(l, m.queue == RenderQueue::Additive ? 1.0f : 0.0f);
}

// Draws one triangle with no vertex data, so the vertex shader has to work out its corners from
// the vertex index. The caller has the program in use and the target bound.
void GlBackend::Fullscreen(Program&) {
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlBackend::BeginFrame(const Frame& frame, const PostSettings& post) {
    frame_ = frame;
    // Free what textures and meshes left behind.
    const auto tex = Texture::TakeReleasedGpuIds();
    if (!tex.empty()) glDeleteTextures(static_cast<GLsizei>(tex.size()), tex.data());
    const auto mesh = Mesh::TakeReleasedGpuIds();
    // Ids come in threes, a vertex array followed by its two buffers: six ids give i = 0 and 3.
    for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
        glDeleteVertexArrays(1, &mesh[i]);
        glDeleteBuffers(2, &mesh[i + 1]);
    }
    Resize(hdr_, frame.renderWidth, frame.renderHeight, true, true);
    Resize(final_, frame.windowWidth, frame.windowHeight, false, false);
    ResizeMultisampled(frame.renderWidth, frame.renderHeight, post.msaaSamples);
    // Bound after the resizes, since each of them may leave its own framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo());
    glViewport(0, 0, hdr_.width, hdr_.height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlBackend::DrawCamera(const Camera& camera, std::vector<DrawItem>& items, RenderStats& stats) {
    Camera& cam = const_cast<Camera&>(camera);
    const ViewInfo view = cam.view();
    glBindFramebuffer(GL_FRAMEBUFFER, SceneFbo());
    glViewport(0, 0, hdr_.width, hdr_.height);
    glDepthMask(GL_TRUE);
    // DepthOnly keeps the colours of cameras drawn earlier, so this camera's items land on top of
    // them.
    if (camera.clearFlags == CameraClear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        const Color c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (camera.clearFlags == CameraClear::Skybox && frame_.sky) {
        if (Program* p = GetProgram(frame_.sky->shader)) {
            glUseProgram(p->id);
            // With the depth test off nothing is written to depth either, so the items drawn later
            // cover the sky.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            ApplyMaterial(*p, *frame_.sky);
            // Going through mat3 drops the translation, so the sky turns with the camera but does
            // not move with it; the zero camera position matches that.
            const Matrix4 inv = glm::inverse(view.projection * glm::mat4(glm::mat3(view.view)));
            glUniformMatrix4fv(p->Loc("u_invViewProj"), 1, GL_FALSE, &inv[0][0]);
            glUniform3f(p->Loc("u_cameraPos"), 0, 0, 0);
            Fullscreen(*p);
            ++stats.drawCalls;
        }
    }

    // Opaque first (grouped by shader and material), then alpha and additive back to front.
    auto queueOf = [](const DrawItem& d) { return d.material->queue; };
    // These point into items, which must not grow or shrink while they are in use.
    std::vector<DrawItem*> opaque, alpha, additive;
    for (auto& d : items) {
        if (!d.mesh || !d.material || d.mesh->indices.empty()) continue;
        (queueOf(d) == RenderQueue::Opaque ? opaque : queueOf(d) == RenderQueue::AlphaBlend ? alpha : additive).push_back(&d);
    }
    // Keys that are the same in every run: where two opaque surfaces meet at one depth, the
    // first drawn wins, so an order by address would change a replay's picture.
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem* a, const DrawItem* b) {
        if (a->material->shader != b->material->shader) return a->material->shader < b->material->shader;
        return a->material->serial() < b->material->serial();
    });
    auto backToFront = [&](std::vector<DrawItem*>& list) {
        std::stable_sort(list.begin(), list.end(), [&](const DrawItem* a, const DrawItem* b) {
            // sortingOrder outranks depth. Depth is measured along the view direction: with the
            // camera at the origin looking along +z, an item at z = 10 draws before one at z = 4.
            // Ties keep the order of items.
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            return glm::dot(a->sortPosition - view.position, view.forward) > glm::dot(b->sortPosition - view.position, view.forward);
        });
    };
    backToFront(alpha);
    backToFront(additive);

    const Vector3 toLight = -math::SafeNormalize(frame_.lightDir);
    Program* current = nullptr;
    const Material* currentMat = nullptr;
    auto draw = [&](const DrawItem& d) {
        Program* p = GetProgram(d.material->shader);
        if (!p) return;
        if (p != current) {
            current = p;
            currentMat = nullptr;
            glUseProgram(p->id);
            glUniformMatrix4fv(p->Loc("u_viewProj"), 1, GL_FALSE, &view.viewProjection[0][0]);
            glUniform3fv(p->Loc("u_cameraPos"), 1, &view.position.x);
            glUniform3fv(p->Loc("u_lightDir"), 1, &toLight.x);
            glUniform3f(p->Loc("u_lightColor"), frame_.lightColor.r, frame_.lightColor.g, frame_.lightColor.b);
            glUniform3f(p->Loc("u_ambient"), frame_.ambient.r, frame_.ambient.g, frame_.ambient.b);
            glUniform1f(p->Loc("u_time"), frame_.time);
        }
        if (d.material != currentMat) {
            currentMat = d.material;
            ApplyMaterial(*p, *d.material);
            if (!d.material->doubleSided)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        glUniformMatrix4fv(p->Loc("u_model"), 1, GL_FALSE, &d.model[0][0]);
        // The inverse transpose keeps normals perpendicular to surfaces under uneven scale: a
        // model scaled by 2 in x scales the normal's x by 0.5.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix3fv(p->Loc("u_normalMatrix"), 1, GL_FALSE, &nm[0][0]);
        // Upload binds nothing when the mesh is up to date, so the vertex array is bound after it
        // in either case.
        Upload(*d.mesh);
        glBindVertexArray(d.mesh->gpuVao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(d.mesh->triangleCount());
    };
    glEnable(GL_DEPTH_TEST);
    // A fragment at the depth already stored passes, so of two opaque surfaces there the one drawn
    // later shows.
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (auto* d : opaque) draw(*d);
    glEnable(GL_BLEND);
    // Blended items are still tested against opaque depth but do not write their own, so they
    // cannot hide one another.
    glDepthMask(GL_FALSE);
    // Alpha has its own factors so that the target gathers coverage: 0.5 over 0.5 gives 0.5 + 0.5
    // * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (auto* d : alpha) draw(*d);
    glBlendFunc(GL_ONE, GL_ONE);
    for (auto* d : additive) draw(*d);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    stats.items += static_cast<int>(opaque.size() + alpha.size() + additive.size());
}

void GlBackend::EndScene(const PostSettings& post) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (msaaSamples_ > 1) {
        // Resolve the samples into the texture the post passes read.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hdr_.fbo);
        glBlitFramebuffer(0, 0, msaa_.width, msaa_.height, 0, 0, hdr_.width, hdr_.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Bloom: bright pass at half size, a chain of downsamples, then upsample and add back.
    const int levels = 5;
    if (bloom_.size() != static_cast<size_t>(levels)) bloom_.resize(levels);
    // The chain is sized even with bloom off, because the composite pass binds bloom_[0]
    // regardless. A 1920 x 1080 scene gives 960 x 540, 480 x 270, 240 x 135, 120 x 67 and 60 x 33;
    // the floor of 1 keeps tiny scenes valid.
    int w = std::max(1, hdr_.width / 2), h = std::max(1, hdr_.height / 2);
    for (int i = 0; i < levels; ++i) {
        Resize(bloom_[i], w, h, true, false);
        w = std::max(1, w / 2), h = std::max(1, h / 2);
    }
    auto texel = [](Program& p, const Target& src) {
        glUniform2f(p.Loc("u_texel"), 1.0f / src.width, 1.0f / src.height);
        glUniform1i(p.Loc("u_source"), 0);
    };
    if (post.bloom) {
        Program* bright = programs_["Bright"].get();
        glUseProgram(bright->id);
        glBindFramebuffer(GL_FRAMEBUFFER, bloom_[0].fbo);
        glViewport(0, 0, bloom_[0].width, bloom_[0].height);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, hdr_.color);
        texel(*bright, hdr_);
        glUniform1f(bright->Loc("u_threshold"), post.bloomThreshold);
        Fullscreen(*bright);
        Program* down = programs_["Downsample"].get();
        glUseProgram(down->id);
        // Each step reads level i - 1 and writes level i, as a texture must not be sampled while
        // it is being drawn into.
        for (int i = 1; i < levels; ++i) {
            glBindFramebuffer(GL_FRAMEBUFFER, bloom_[i].fbo);
            glViewport(0, 0, bloom_[i].width, bloom_[i].height);
            glBindTexture(GL_TEXTURE_2D, bloom_[i - 1].color);
            texel(*down, bloom_[i - 1]);
            Fullscreen(*down);
        }
        Program* up = programs_["Upsample"].get();
        glUseProgram(up->id);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        // Runs from the smallest level up, adding each onto the next larger one, which still holds
        // its own downsampled picture; in the end bloom_[0] holds the sum of the levels.
        for (int i = levels - 1; i > 0; --i) {
            glBindFramebuffer(GL_FRAMEBUFFER, bloom_[i - 1].fbo);
            glViewport(0, 0, bloom_[i - 1].width, bloom_[i - 1].height);
            glBindTexture(GL_TEXTURE_2D, bloom_[i].color);
            texel(*up, bloom_[i]);
            Fullscreen(*up);
        }
        glDisable(GL_BLEND);
    }
    Program* comp = programs_["Composite"].get();
    glUseProgram(comp->id);
    glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo);
    glViewport(0, 0, final_.width, final_.height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hdr_.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom_[0].color);
    glUniform1i(comp->Loc("u_hdr"), 0);
    glUniform1i(comp->Loc("u_bloom"), 1);
    // A strength of 0 hides whatever bloom_[0] holds when the passes above were skipped.
    glUniform1f(comp->Loc("u_bloomStrength"), post.bloom ? post.bloomStrength : 0.0f);
    glUniform1f(comp->Loc("u_exposure"), post.exposure);
    Fullscreen(*comp);
    glActiveTexture(GL_TEXTURE0);
}

void GlBackend::DrawOverlay(const Overlay2D& overlay) {
    const auto order = overlay.DrawOrder();
    if (order.empty()) return;
    Program* p = programs_["Overlay"].get();
    glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo);
    glViewport(0, 0, final_.width, final_.height);
    glUseProgram(p->id);
    glUniform2f(p->Loc("u_screen"), static_cast<float>(final_.width), static_cast<float>(final_.height));
    glUniform1i(p->Loc("u_tex"), 0);
    glUniform1f(p->Loc("u_fieldPerTexel"), Font::kFieldPerTexel);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    std::vector<float> v;
    v.reserve(order.size() * 6 * 17);
    // Consecutive quads with the same texture go out in one draw.
    size_t i = 0;
    // Order decides what covers what, so quads are not regrouped: textures A, A, B, A make three
    // draws.
    while (i < order.size()) {
        const Texture* tex = order[i]->texture.get();
        v.clear();
        size_t j = i;
        for (; j < order.size() && order[j]->texture.get() == tex; ++j) {
            const OverlayQuad& q = *order[j];
            const Vector2 lo = glm::min(glm::min(q.corners[0], q.corners[1]), glm::min(q.corners[2], q.corners[3]));
            const Vector2 hi = glm::max(glm::max(q.corners[0], q.corners[1]), glm::max(q.corners[2], q.corners[3]));
            const Vector2 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
            const float mode = q.sdf ? 1.0f : (q.texture && q.texture->srgb ? 2.0f : 0.0f);
            // A radius cannot exceed half the shorter side: 30 on a 100 x 20 quad becomes 10.
            const float radius = std::min(q.cornerRadius, std::min(half.x, half.y));
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const Vector2 pos = q.corners[k], uv = q.uv[k], local = pos - centre;
                const float vert[17] = {pos.x, pos.y, uv.x, uv.y, q.color.r, q.color.g, q.color.b, q.color.a, local.x, local.y,
                                        half.x, half.y, radius, q.softness, mode, 0, 0};
                v.insert(v.end(), vert, vert + 17);
            }
        }
        Bind(tex, 0);
        glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(float), v.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 17));
        i = j;
    }
    glDisable(GL_BLEND);
}

void GlBackend::BindFinalTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo);
    glViewport(0, 0, final_.width, final_.height);
}

void GlBackend::Finish() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // BeginFrame gave final_ the window's size, so the copy is one to one.
    glBlitFramebuffer(0, 0, final_.width, final_.height, 0, 0, frame_.windowWidth, frame_.windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Reading the error clears it, and it may have arisen anywhere since the last read, not just
    // in the copy above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) Log::WarnOnce("gl-error", "OpenGL error 0x{:x} during a frame", e);
}

// False until BeginFrame has made final_. Finish copies from that target without clearing it, so
// the picture can still be read afterwards. Rows come bottom first.
bool GlBackend::ReadFinal(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!final_.fbo) return false;
    w = final_.width, h = final_.height;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

}  // namespace engine
