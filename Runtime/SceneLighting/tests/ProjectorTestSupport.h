#pragma once
// The projector tests' shared pieces: a camera stand-in for the lighting render hooks, hooks that
// record the render-queue list, a renderer that records its draws (or hands them on), and a
// fixture that installs the hooks, makes projectors on game objects and destroys everything.

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/SceneLighting/LightingCamera.h"
#include "Runtime/SceneLighting/Projector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class Material;
class Shader;

// Answers a culling mask and a fixed view; the projector reads only the mask.
class ProjectorTestCamera : public LightingCamera
{
public:
    ProjectorTestCamera();
    virtual ~ProjectorTestCamera() = default;

    float GetNear() const override { return 0.3f; }
    float GetFar() const override { return 1000.0f; }
    float GetProjectionNear() const override { return 0.3f; }
    float GetProjectionFar() const override { return 1000.0f; }
    uint32_t GetCullingMask() const override { return cullingMask; }
    Rectf ComputePixelRect() const override;
    Vector3f GetPosition() const override;
    const Matrix4x4f& GetWorldToClipMatrix() const override { return m_Identity; }
    const Matrix4x4f& GetWorldToCameraMatrix() const override { return m_Identity; }
    Matrix4x4f GetCameraToWorldMatrix() const override { return m_Identity; }
    float GetFov() const override { return 60.0f; }
    bool GetOrthographic() const override { return false; }
    const float* GetLayerCullDistances() const override { return m_LayerDistances; }
    bool GetLayerCullSpherical() const override { return false; }
    void BuildProjectionMatrix(float, float, Matrix4x4f& out) const override { out = m_Identity; }
    float GetShadowDistanceForCamera() const override { return 150.0f; }
    void CalculateShadowCullPlanes(const Matrix4x4f&, float, Plane outPlanes[6],
                                   float& outFarPlaneOffset) const override;

    uint32_t cullingMask = 0xFFFFFFFFu;

private:
    Matrix4x4f m_Identity;
    float m_LayerDistances[32] = {};
};

// One draw a renderer was asked for, with what the device held at that moment.
struct ProjectorTestDraw
{
    int subset;
    Matrix4x4f projector;
    Matrix4x4f projectorDistance;
    Matrix4x4f projectorClip;
    Matrix4x4f world;
};

// A renderer at a world matrix with a box of its own and material slots; each Render is recorded
// and handed to `draw` when set.
class ProjectorTestRenderer : public BaseRenderer
{
public:
    ProjectorTestRenderer(const Matrix4x4f& world, const AABB& localBox, std::vector<Material*> slots,
                          int layer = 0);

    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return int(m_Slots.size()); }
    PPtr<Material> GetMaterial(int index) const override;
    // Slot i draws sub-mesh 10 + i, so a draw names its slot.
    int GetSubsetIndex(int index) const override { return 10 + index; }
    void UpdateTransformInfo() override;

    // Moves the renderer; its cached info goes stale until the next refresh.
    void MoveTo(const Matrix4x4f& world);
    // The node culling would make of it now (the cached info, stale or not).
    VisibleNode MakeNode() const;

    std::vector<ProjectorTestDraw> draws;
    int transformUpdates = 0;
    std::function<void(int subset, const VertexChannelBindings& channels)> draw;

private:
    Matrix4x4f m_World;
    AABB m_LocalBox;
    std::vector<Material*> m_Slots;
    int m_Layer;
};

// What the render-queue hooks were asked, in order: (+1 add / -1 remove, renderable, queue).
struct ProjectorQueueCall
{
    int kind;
    RenderManagerQueueRenderable* renderable;
    int32_t queue;
    bool operator==(const ProjectorQueueCall& o) const
    {
        return kind == o.kind && renderable == o.renderable && queue == o.queue;
    }
};

class ProjectorTestBase
{
public:
    // The stand-in camera while m_CameraCurrent, else null (what the hook answers).
    LightingCamera* CurrentCamera();

protected:
    // Registers the classes once and installs the recording hooks with `camera` current.
    void SetUpProjectorTest();
    void TearDownProjectorTest();
    // SetUpProjectorTest plus what drawing real shaders on the GLES test device needs: the global
    // shader state, the shader device hooks and static tables, and gamma colour space.
    void SetUpProjectorGLTest();
    void TearDownProjectorGLTest();

    // A projector on a new active game object whose transform sits at `position` turned by `rotation`.
    Projector* MakeProjector(const Vector3f& position, const Quaternionf& rotation, int layer = 0);
    // A shader built from the text, destroyed after every material.
    Shader* MakeShader(const char* text);
    Material* MakeMaterial(Shader* shader);
    // The projector material's own queue-renderable entries in the recorded list.
    std::vector<int32_t> RegisteredQueues(const Projector& projector) const;

    ProjectorTestCamera m_Camera;
    bool m_CameraCurrent = true;
    std::vector<ProjectorQueueCall> m_QueueCalls;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// A projector shader of `passes` plain passes (one colour); with ignoreProjector the
// "IgnoreProjector" tag is set.
std::string ProjectorTestShaderText(const char* name, int passes, bool ignoreProjector);
