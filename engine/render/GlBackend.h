// The OpenGL 3.3 side of the Renderer: GPU mirrors of meshes and textures, shader
// programs, the HDR and post-processing targets, the overlay pass and the finished picture
// the debug overlay draws over. Internal to engine/render; everything else talks to Renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Drawable.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class Overlay2D;
class Texture;
struct SceneSettings;

class GlBackend {
public:
    static std::unique_ptr<GlBackend> Create(std::string* error);
    ~GlBackend();

    struct Frame {
        int windowWidth = 0, windowHeight = 0;
        int renderWidth = 0, renderHeight = 0;
        Color ambient;
        const Material* sky = nullptr;
        Vector3 lightDir{0, -1, 0};  // the way light travels
        Color lightColor{0, 0, 0, 1};
        float time = 0;
    };
    void BeginFrame(const Frame& frame, const PostSettings& post);
    void DrawCamera(const Camera& camera, std::vector<DrawItem>& items, RenderStats& stats);
    void EndScene(const PostSettings& post);
    void DrawOverlay(const Overlay2D& overlay);
    // Binds the finished picture's framebuffer for drawing over it (the debug overlay).
    void BindFinalTarget();
    // Copies the finished frame to the window's framebuffer.
    void Finish();
    bool ReadFinal(std::vector<uint8_t>& rgba, int& w, int& h);

private:
    struct Program {
        uint32_t id = 0;
        std::unordered_map<std::string, int> locations;
        int Loc(const std::string& name);
    };
    struct Target {
        uint32_t fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    GlBackend() = default;
    Program* GetProgram(const std::string& name);
    Program* Build(const char* name, const char* vs, const char* fs);
    void Upload(const Mesh& mesh);
    uint32_t Bind(const Texture* texture, int unit);
    void ApplyMaterial(Program& p, const Material& m);
    void Resize(Target& t, int w, int h, bool hdr, bool withDepth);
    void Fullscreen(Program& p);

    std::unordered_map<std::string, std::unique_ptr<Program>> programs_;
    Target hdr_, final_;
    std::vector<Target> bloom_;
    uint32_t emptyVao_ = 0;
    uint32_t overlayVao_ = 0, overlayVbo_ = 0;
    Frame frame_;
};

}  // namespace engine
