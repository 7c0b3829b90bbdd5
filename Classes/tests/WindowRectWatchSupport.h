#pragma once
// An on-screen camera stand-in that notes the render manager's window rectangle each time it is
// told the window changed: what a real camera would have seen while the shell drew to the screen.

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <vector>

class WindowRectWatcher : public RenderManagerCamera
{
public:
    WindowRectWatcher() { GetRenderManager().AddCamera(this); }
    ~WindowRectWatcher() override
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->ForgetCamera(this);
    }
    WindowRectWatcher(const WindowRectWatcher&) = delete;
    WindowRectWatcher& operator=(const WindowRectWatcher&) = delete;

    const std::vector<Rectf>& Seen() const { return m_Seen; }

    int32_t GetInstanceID() const override { return -7001; }
    float GetDepth() const override { return 0.0f; }
    bool HasTargetTexture() const override { return false; }
    // Never rendered: the frames stay the shell's.
    bool IsEnabled() const override { return false; }
    void OnWindowSizeChanged() override { m_Seen.push_back(GetRenderManager().GetWindowRect()); }
    void Cull(CullResults&) override {}
    void Render(CullResults&, GlobalShaderState&, uint32_t) override {}
    Rectf GetNormalizedViewportRect() const override { return Rectf(0.0f, 0.0f, 1.0f, 1.0f); }
    void SetNormalizedViewportRect(const Rectf&) override {}
    void ResetCachedMatrices() override {}
    Rectf ComputePixelRect() const override { return GetRenderManager().GetWindowRect(); }
    Matrix4x4f GetProjectionMatrix() const override { return m_Projection; }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    bool GetOrthographic() const override { return false; }

private:
    std::vector<Rectf> m_Seen;
    Matrix4x4f m_Projection;
};
