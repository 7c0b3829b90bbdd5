#pragma once
// The tree imposters: every tree prototype rendered, as the main camera sees it now (pitch and
// yaw), by an orthographic camera into its own strip of a shared texture. While the camera turns
// the strips are redrawn each frame into a texture without mips; once its orientation has stayed
// put for 16 frames they are drawn once more into a texture with mips, which stays in use. Far
// legacy trees are billboards textured from it. Without render textures the imposter is invalid
// and no billboard is drawn. Main thread only.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <cstdint>
#include <vector>

class Camera;
class RenderTexture;
class TreeDatabase;

class TreeImposterRenderer
{
public:
    static constexpr int kStripHeight = 256;
    static constexpr int kMaximumWidth = 2048;
    static constexpr int kStillFramesForMips = 16;

    // Lays out the strips; with render textures, creates both textures and the imposter camera.
    explicit TreeImposterRenderer(const TreeDatabase& database);
    // Destroys the camera's game object and both textures.
    ~TreeImposterRenderer();
    TreeImposterRenderer(const TreeImposterRenderer&) = delete;
    TreeImposterRenderer& operator=(const TreeImposterRenderer&) = delete;

    // The strips of prototypes with the aspects (width / height) and the texture width.
    static void LayoutStrips(const std::vector<float>& aspects, int& outWidth, std::vector<Rectf>& outRectangles);

    // What one call decides for the main camera's orientation (radians).
    struct Step
    {
        bool render = false;
        bool targetChanged = false;
    };
    Step Advance(float pitch, float yaw, bool targetCreated);

    // Re-renders when needed; true when the current texture changed (the billboard material must
    // take GetCurrentTexture).
    bool UpdateImposters(const Camera& mainCamera);

    // (tilt, fade) of the billboard shading from the last rendered pitch.
    void GetBillboardFade(float& outTilt, float& outFade) const;

    bool IsValid() const { return m_Valid; }
    RenderTexture* GetCurrentTexture() const { return m_UsingMips ? m_TextureWithMips : m_TextureWithoutMips; }
    const std::vector<Rectf>& GetRectangles() const { return m_Rectangles; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    Camera* GetCamera() const { return m_Camera; }
    bool IsUsingMips() const { return m_UsingMips; }
    int GetStillFrames() const { return m_StillFrames; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetRenderCount() const { return m_RenderCount; }

private:
    void Render(float pitch, float yaw);
    void RenderPrototype(size_t index);

    const TreeDatabase& m_Database;
    std::vector<Rectf> m_Rectangles;
    Camera* m_Camera = nullptr;
    RenderTexture* m_TextureWithoutMips = nullptr;
    RenderTexture* m_TextureWithMips = nullptr;
    bool m_Valid = false;
    float m_LastPitch;
    float m_LastYaw;
    bool m_UsingMips = true;
    int32_t m_StillFrames = 0;
    int32_t m_TextureWidth = 0;
    int32_t m_RenderCount = 0;
    Matrix4x4f m_CameraToWorld;
};
