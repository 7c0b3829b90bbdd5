/*
 * Stands in for the engine around a projector, so tests can see what it asks of the render queue,
 * the camera and the renderers. The lighting hooks are plain functions, so they reach the running
 * fixture through two file-level pointers that set-up fills and teardown clears. Queue calls land
 * in the fixture's list, which RegisteredQueues later replays for one projector. Objects made
 * through the Make helpers go into two fixture lists, and teardown destroys them from there, game
 * objects first. Because the pointers are shared, one fixture can be installed at a time.
 */
#include "Runtime/SceneLighting/tests/ProjectorTestSupport.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/SceneLighting/LightingRenderHooks.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderDrawGLTestSupport.h"

#include <algorithm>

namespace
{
ProjectorTestBase* s_ProjectorTest = nullptr;
std::vector<ProjectorQueueCall>* s_ProjectorQueueCalls = nullptr;

// Runs at each set-up but registers once: later calls find the projector class already there and
// return. A placeholder entry counts as missing, so it still leads to full registration.
void EnsureProjectorTestClasses()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(Projector::kClassID) != nullptr && !IsPlaceholderClass(Projector::kClassID))
        return;
    RegisterBuildClasses();
    RegisterAllClassesAndMessages();
}

void RecordProjectorQueueAdd(RenderManagerQueueRenderable* renderable, int32_t queue)
{
    // The pointer is null outside set-up and teardown, and a call arriving then is dropped.
    if (s_ProjectorQueueCalls != nullptr)
        s_ProjectorQueueCalls->push_back({+1, renderable, queue});
}

// A removal names no queue, so 0 is stored. Since operator== compares the queue too, an expected
// removal must also carry 0.
void RecordProjectorQueueRemove(RenderManagerQueueRenderable* renderable)
{
    if (s_ProjectorQueueCalls != nullptr)
        s_ProjectorQueueCalls->push_back({-1, renderable, 0});
}

LightingCamera* ProjectorTestCurrentCamera()
{
    return s_ProjectorTest != nullptr ? s_ProjectorTest->CurrentCamera() : nullptr;
}
} // namespace

ProjectorTestCamera::ProjectorTestCamera()
{
    m_Identity.SetIdentity();
}

Rectf ProjectorTestCamera::ComputePixelRect() const
{
    return Rectf(0.0f, 0.0f, 64.0f, 64.0f);
}

Vector3f ProjectorTestCamera::GetPosition() const
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

void ProjectorTestCamera::CalculateShadowCullPlanes(const Matrix4x4f&, float, Plane outPlanes[6],
                                                    float& outFarPlaneOffset) const
{
    // The inputs are ignored: all six planes come back default-built and the far offset zero.
    for (int i = 0; i < 6; ++i)
        outPlanes[i] = Plane();
    outFarPlaneOffset = 0.0f;
}

ProjectorTestRenderer::ProjectorTestRenderer(const Matrix4x4f& world, const AABB& localBox,
                                             std::vector<Material*> slots, int layer)
    : BaseRenderer(kRendererMesh), m_World(world), m_LocalBox(localBox), m_Slots(std::move(slots)),
      m_Layer(layer)
{
    // A virtual call made in a constructor runs this class's own version, which needs m_World and
    // m_LocalBox already initialised.
    UpdateTransformInfo();
    m_TransformDirty = 0;
    m_BoundsDirty = 0;
    // Drops the refresh counted by the constructor's own call, so tests see only later ones.
    transformUpdates = 0;
}

void ProjectorTestRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    const GfxDevice& device = GetGfxDevice();
    const BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    // The matrices are copied before the callback runs, because a real draw may change the device
    // state. The record therefore shows what the caller had set.
    draws.push_back(ProjectorTestDraw{subsetIndex, builtins.GetMatrix(kShaderMatProjector),
                                      builtins.GetMatrix(kShaderMatProjectorDistance),
                                      builtins.GetMatrix(kShaderMatProjectorClip), device.GetWorldMatrix()});
    // Calling an empty std::function throws, so a renderer without a callback just records.
    if (draw)
        draw(subsetIndex, channels);
}

PPtr<Material> ProjectorTestRenderer::GetMaterial(int index) const
{
    // The index is not range-checked and must be below GetMaterialCount(). An empty slot yields
    // instance ID 0.
    const Material* material = m_Slots[size_t(index)];
    return PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
}

void ProjectorTestRenderer::UpdateTransformInfo()
{
    ++transformUpdates;
    m_TransformInfo.worldMatrix = m_World;
    m_TransformInfo.localAABB = m_LocalBox;
    TransformAABBByMatrix(m_LocalBox, m_World, m_TransformInfo.worldAABB);
    m_TransformInfo.transformType = 0;
}

void ProjectorTestRenderer::MoveTo(const Matrix4x4f& world)
{
    // Only the flag changes here. UpdateTransformInfo recomputes the cached info but does not
    // clear the flag itself.
    m_World = world;
    m_TransformDirty = 1;
}

VisibleNode ProjectorTestRenderer::MakeNode() const
{
    VisibleNode node{};
    // Copies just the TransformInfo base part of the node; the fields after it are filled by hand.
    static_cast<TransformInfo&>(node) = m_TransformInfo;
    node.renderer = const_cast<ProjectorTestRenderer*>(this);
    node.lodFade = 0.0f;
    node.lightData = 0;
    return node;
}

LightingCamera* ProjectorTestBase::CurrentCamera()
{
    return m_CameraCurrent ? &m_Camera : nullptr;
}

void ProjectorTestBase::SetUpProjectorTest()
{
    EnsureProjectorTestClasses();
    // Both pointers are set before the hooks go in, so the first hook call already finds its
    // fixture.
    s_ProjectorTest = this;
    s_ProjectorQueueCalls = &m_QueueCalls;
    LightingRenderHooks hooks;
    hooks.addQueueRenderable = &RecordProjectorQueueAdd;
    hooks.removeQueueRenderable = &RecordProjectorQueueRemove;
    hooks.currentCamera = &ProjectorTestCurrentCamera;
    SetLightingRenderHooks(&hooks);
}

void ProjectorTestBase::SetUpProjectorGLTest()
{
    SetUpProjectorTest();
    SetUpShaderDrawingGLTest();
}

void ProjectorTestBase::TearDownProjectorGLTest()
{
    // Objects go first, while the shader drawing support is still up.
    TearDownProjectorTest();
    TearDownShaderDrawingGLTest();
}

void ProjectorTestBase::TearDownProjectorTest()
{
    // The hooks are still installed here, so queue removals made during destruction are recorded
    // too.
    for (GameObject* gameObject : m_GameObjects)
        DestroyObjectChecked(gameObject, false);
    // Emptying the list keeps a second teardown from destroying the same objects again.
    m_GameObjects.clear();
    // Materials before the shaders they use (MakeShader puts shaders last).
    for (Object* object : m_Objects)
        DestroySingleObject(object);
    m_Objects.clear();
    SetLightingRenderHooks(nullptr);
    s_ProjectorQueueCalls = nullptr;
    s_ProjectorTest = nullptr;
}

Projector* ProjectorTestBase::MakeProjector(const Vector3f& position, const Quaternionf& rotation, int layer)
{
    GameObject* gameObject = CreateGameObject("Projector", 1, 0, "Transform", nullptr);
    // Listed before the component is added, so the game object is cleaned up even if that fails.
    m_GameObjects.push_back(gameObject);
    gameObject->SetLayer(layer);
    Transform* transform = gameObject->QueryComponent<Transform>();
    // Placement and layer are set before the projector is added, so it starts out with its final
    // values.
    transform->SetPositionAndRotation(position, rotation);
    std::string error;
    Component* component = AddComponentChecked(*gameObject, Projector::kClassID, nullptr, nullptr, &error);
    // A non-fatal check: the test goes on after a failure, and the caller then gets null.
    EXPECT_NE(component, nullptr) << error;
    return static_cast<Projector*>(component);
}

Shader* ProjectorTestBase::MakeShader(const char* text)
{
    auto* shader =
        static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    EXPECT_TRUE(shader->SetScriptText(text)) << text;
    // Kept even when the text was rejected, so teardown still destroys the shader.
    m_Objects.push_back(shader);
    return shader;
}

Material* ProjectorTestBase::MakeMaterial(Shader* shader)
{
    Material* material = Material::CreateMaterial(shader, 0);
    // Inserting at the front keeps materials ahead of shaders whatever the order of creation.
    // Making shader S1, material M1, shader S2, material M2 leaves M2, M1, S1, S2.
    m_Objects.insert(m_Objects.begin(), material);
    return material;
}

std::vector<int32_t> ProjectorTestBase::RegisteredQueues(const Projector& projector) const
{
    // Replays the calls: what the render manager's list would hold for this projector now.
    std::vector<int32_t> queues;
    // Converted to the base type the hooks record, because the base part may lie at a different
    // address than the Projector itself.
    const RenderManagerQueueRenderable* self = &projector;
    for (const ProjectorQueueCall& call : m_QueueCalls)
    {
        if (call.renderable != self)
            continue;
        // A removal drops all of this projector's entries, since it names no queue. Add 2000, add
        // 3000, remove, add 2500 gives just 2500.
        if (call.kind > 0)
            queues.push_back(call.queue);
        else
            queues.clear();
    }
    return queues;
}

// The passes read only the transform and _Color, so the projector matrices show up in recorded
// draws, not in the pixels. The name is pasted in unescaped and must not contain quotes.
std::string ProjectorTestShaderText(const char* name, int passes, bool ignoreProjector)
{
    std::string text = std::string("Shader \"") + name +
                       "\" {\nProperties {\n  _Color (\"Color\", Color) = (1, 1, 1, 1)\n}\n";
    text += "SubShader {\n";
    if (ignoreProjector)
        text += "  Tags { \"IgnoreProjector\"=\"True\" }\n";
    // Each round appends the same pass with a GLES3 and a GLES program; zero passes leave the
    // SubShader without any.
    for (int pass = 0; pass < passes; ++pass)
        text += R"(  Pass {
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main() { _glesFragData = _Color; }
#endif
"
      }
      SubProgram "gles " {
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
"
      }
    }
  }
)";
    // Closes the SubShader, then the Shader.
    text += "}\n}\n";
    return text;
}
