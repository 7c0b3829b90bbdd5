/*
 * Draws each tree prototype into one horizontal strip of a texture, using a hidden orthographic
 * camera that copies the main camera's pitch and yaw. The constructor fixes the strip layout and
 * creates the textures and camera once. After that UpdateImposters runs per frame: Advance decides
 * whether to redraw and which texture is the target, then Render clears that texture and has
 * RenderPrototype fill the strips. Advance must run before Render, because it points the camera at
 * the chosen texture. The last rendered pitch and yaw are shared state: Advance measures movement
 * against them and GetBillboardFade derives the shading from them.
 */
#include "Runtime/TerrainSystem/ImposterRenderTexture.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/ImmediateMeshDrawing.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kImposterHideFlags = 61;
constexpr float kImposterPi = 3.14159265358979f;
constexpr float kImposterRadToDeg = 180.0f / kImposterPi;
// 0.1 degree: smaller turns do not count.
constexpr float kImposterStillAngle = 0.0017453292f;

// Maps an angle difference into [-pi, pi), so a turn across the 0/360 seam counts as small: from
// 359 to 1 degree the raw difference is -358 and the result is 2. fmod keeps the sign of its
// dividend, hence the extra full turn for negative remainders.
float WrapImposterAngle(float radians)
{
    float a = std::fmod(radians + kImposterPi, 2.0f * kImposterPi);
    if (a < 0.0f)
        a += 2.0f * kImposterPi;
    return a - kImposterPi;
}

RenderTexture* MakeImposterTexture(int width, bool mipMap)
{
    Object* made = Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    auto* texture = dynamic_cast<RenderTexture*>(made);
    // An object of another type is destroyed here rather than leaked; the caller gets null and
    // leaves the imposter invalid.
    if (texture == nullptr)
    {
        if (made != nullptr)
            DestroySingleObject(made);
        return nullptr;
    }
    texture->Reset();
    texture->SetName("Tree Imposter Texture");
    texture->SetHideFlags(kImposterHideFlags);
    texture->SetWidth(width);
    texture->SetHeight(TreeImposterRenderer::kStripHeight);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(kDepthFormat16);
    texture->SetMipMap(mipMap);
    texture->SetMipMapBias(-1.0f);
    texture->SetSRGBReadWrite(false);
    texture->AfterLoad(0);
    return texture;
}
} // namespace

void TreeImposterRenderer::LayoutStrips(const std::vector<float>& aspects, int& outWidth,
                                        std::vector<Rectf>& outRectangles)
{
    float total = 0.0f;
    // Aspects above 1 are capped, so no strip is wider than it is high; the extra 1 reserves a
    // texel per strip.
    for (float a : aspects)
        total += float(kStripHeight) * std::min(a, 1.0f) + 1.0f;
    const int c = int(total + 0.5f);
    int d = 1;
    while (d < c)
        d <<= 1;
    // Picks the nearer power of two, the larger on a tie. Aspects 1 and 0.5 give 257 + 129 = 386;
    // 386 is 130 above 256 but 126 below 512, so the width is 512. With no prototypes c is 0 and
    // the clamp raises the width to 1.
    int width = c - d / 2 < d - c ? d / 2 : d;
    outWidth = std::clamp(width, 1, kMaximumWidth);

    outRectangles.clear();
    outRectangles.reserve(aspects.size());
    float x = 1.0f / float(outWidth);
    for (float a : aspects)
    {
        // Strip widths are fractions of the total, so they still fit when the width was rounded
        // down or clamped. Each rectangle starts one texel in and gives up two, which leaves a
        // two-texel gap between neighbours against filtering across strips.
        const float g = total > 0.0f ? float(kStripHeight) * std::min(a, 1.0f) / total : 0.0f;
        outRectangles.emplace_back(x, 0.0f, g - 2.0f / float(outWidth), 1.0f);
        x += g;
    }
}

// The infinite pitch and yaw mean "nothing rendered yet": Advance can't take the first orientation
// as still, and GetBillboardFade falls back to pitch 0.
TreeImposterRenderer::TreeImposterRenderer(const TreeDatabase& database)
    : m_Database(database), m_LastPitch(std::numeric_limits<float>::infinity()),
      m_LastYaw(std::numeric_limits<float>::infinity())
{
    m_CameraToWorld.SetIdentity();
    SetInternalRenderTextureUse(true);
    std::vector<float> aspects;
    for (const TreeDatabase::Prototype& prototype : database.GetPrototypes())
        aspects.push_back(prototype.treeAspectRatio);
    LayoutStrips(aspects, m_TextureWidth, m_Rectangles);

    if (RenderTexturesAvailable())
    {
        m_TextureWithoutMips = MakeImposterTexture(m_TextureWidth, false);
        m_TextureWithMips = MakeImposterTexture(m_TextureWidth, true);
        GameObject* object = CreateGameObject("Imposter Camera", 1, kImposterHideFlags, "Transform", "Camera", nullptr);
        m_Camera = object != nullptr ? object->QueryComponent<Camera>() : nullptr;
        if (m_Camera != nullptr)
        {
            m_Camera->SetTargetTexture(m_TextureWithMips);
            m_Camera->SetClearFlags(kCameraClearSolidColor);
            // Alpha 0 keeps texels that no tree covers transparent.
            m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
            m_Camera->SetOrthographic(true);
            // The camera culls everything and stays disabled: it only supplies matrices and a
            // target, while RenderPrototype draws the meshes explicitly.
            m_Camera->SetCullingMask(0);
            m_Camera->SetEnabled(false);
        }
        m_Valid = m_Camera != nullptr && m_TextureWithoutMips != nullptr && m_TextureWithMips != nullptr;
    }
    SetInternalRenderTextureUse(false);
}

TreeImposterRenderer::~TreeImposterRenderer()
{
    // The camera goes first, since one of the textures is still its target.
    if (m_Camera != nullptr)
        DestroyObjectChecked(&m_Camera->GetGameObject(), false);
    if (m_TextureWithoutMips != nullptr)
        DestroySingleObject(m_TextureWithoutMips);
    if (m_TextureWithMips != nullptr)
        DestroySingleObject(m_TextureWithMips);
}

// A small state machine. Movement redraws into the texture without mips; 16 still calls in a row
// only count, and the next call redraws once into the one with mips, whatever its orientation.
// From then on still calls draw nothing until the camera moves. A target that isn't created is
// redrawn in place, without changing the target or the still count.
TreeImposterRenderer::Step TreeImposterRenderer::Advance(float pitch, float yaw, bool targetCreated)
{
    Step step;
    if (m_StillFrames < kStillFramesForMips || m_UsingMips)
    {
        if (targetCreated)
        {
            const bool still = std::isfinite(m_LastPitch) && std::fabs(WrapImposterAngle(pitch - m_LastPitch)) < kImposterStillAngle &&
                               std::isfinite(m_LastYaw) && std::fabs(WrapImposterAngle(yaw - m_LastYaw)) < kImposterStillAngle;
            if (still)
            {
                ++m_StillFrames;
                // The last orientation is left alone here, so slow drift adds up: at 0.04 degrees
                // a frame the third frame is 0.12 away from the last render and triggers a redraw.
                return step;
            }
            m_StillFrames = 0;
            if (m_UsingMips)
            {
                m_UsingMips = false;
                if (m_Camera != nullptr)
                    m_Camera->SetTargetTexture(m_TextureWithoutMips);
                step.targetChanged = true;
            }
        }
    }
    else
    {
        m_UsingMips = true;
        if (m_Camera != nullptr)
            m_Camera->SetTargetTexture(m_TextureWithMips);
        step.targetChanged = true;
    }
    m_LastPitch = pitch;
    m_LastYaw = yaw;
    step.render = true;
    return step;
}

bool TreeImposterRenderer::UpdateImposters(const Camera& mainCamera)
{
    if (!m_Valid)
        return false;
    if (GfxDeviceExists() && !GetGfxDevice().IsInsideFrame())
        GetGfxDevice().BeginFrame();
    const Vector3f euler = QuaternionToEuler(mainCamera.GetGameObject().GetTransform().GetRotation());
    const RenderTexture* target = GetCurrentTexture();
    // The created state is read before Advance, which may switch the current texture.
    const Step step = Advance(euler.x, euler.y, target != nullptr && target->IsCreated());
    if (step.render)
        Render(euler.x, euler.y);
    return step.targetChanged;
}

void TreeImposterRenderer::Render(float pitch, float yaw)
{
    ++m_RenderCount;
    if (m_Camera == nullptr)
        return;
    Transform& transform = m_Camera->GetGameObject().GetTransform();
    transform.SetLocalEulerAngles(Vector3f(pitch * kImposterRadToDeg, yaw * kImposterRadToDeg, 0.0f));
    // Taken after the rotation is set but before RenderPrototype moves the camera, so its
    // translation is not tied to a prototype of this render.
    m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();

    RenderManager& manager = GetRenderManager();
    RenderManagerCamera* previous = manager.GetCurrentCamera();
    if (!GfxDeviceExists())
        return;
    // RenderPrototype leaves the viewport on the last strip and clearing switched off. Both are
    // restored here so that this one clear covers the whole texture.
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    m_Camera->MakeCurrent();
    m_Camera->Clear(false);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->UpdateAmbientColors();
    // The strips were laid out at construction; a prototype beyond them has no rectangle and is
    // skipped.
    for (size_t i = 0; i < m_Database.GetPrototypes().size() && i < m_Rectangles.size(); ++i)
        RenderPrototype(i);
    // Puts back the camera that was current before, which may be null or not a Camera.
    if (auto* camera = dynamic_cast<Camera*>(previous))
        camera->MakeCurrent();
    else
        manager.SetCurrentCamera(previous);
}

void TreeImposterRenderer::RenderPrototype(size_t index)
{
    const TreeDatabase::Prototype& prototype = m_Database.GetPrototypes()[index];
    if (prototype.mesh == nullptr || prototype.materials.empty())
        return;
    const float h = prototype.treeHeight;
    const float w = prototype.treeWidth;
    Transform& transform = m_Camera->GetGameObject().GetTransform();
    // First centres the camera on the h units below the visible height, then backs it off along
    // its view direction. With h = 10, w = 6 and visible height 9 the centre is y = 4 and the
    // distance 32. The mesh itself is drawn at the origin.
    transform.SetPosition(Vector3f(0.0f, prototype.treeVisibleHeight - h * 0.5f, 0.0f));
    transform.SetPosition(transform.GetPosition() + transform.TransformDirection(Vector3f(0, 0, 1)) * (-2.0f * (h + w)));

    // Clearing here would wipe the strips already drawn.
    m_Camera->SetClearFlags(kCameraClearNothing);
    m_Camera->SetNormalizedViewportRect(m_Rectangles[index]);
    // The aspect is set explicitly because rounding the texture width changes the strip's own
    // texel ratio. With the size below, a 6 x 10 tree of aspect 0.6 gets half extents 3 x 5; a 12
    // x 8 tree is capped at aspect 1 and gets 6 x 6, so its full width fits.
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    m_Camera->SetOrthographicSize(std::max(h, w) * 0.5f);
    GlobalShaderState& state = GetGlobalShaderState();
    m_Camera->SetupRenderState(state, kRenderFlagExplicitRender | kRenderFlagSetRenderTarget);

    Matrix4x4f identity;
    identity.SetIdentity();
    for (size_t i = 0; i < prototype.materials.size(); ++i)
    {
        Material* material = prototype.materials[i];
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        // Material i draws submesh i; surplus materials and those without a shader draw nothing.
        if (shader == nullptr || int(i) >= prototype.mesh->GetSubMeshCount())
            continue;
        const int subShader = shader->GetActiveSubShaderIndex();
        for (int p = 0; p < material->GetPassCount(); ++p)
            if (const VertexChannelBindings* channels = material->SetPass(p, state, subShader))
                DrawMeshNowWithMatrix(*channels, *prototype.mesh, identity, int(i));
    }
}

void TreeImposterRenderer::GetBillboardFade(float& outTilt, float& outFade) const
{
    // Works in degrees. Pitches above 90 are taken as upward looks stored as 270 to 360, so 350
    // becomes -10.
    float p = std::isfinite(m_LastPitch) ? m_LastPitch * kImposterRadToDeg : 0.0f;
    if (p > 90.0f)
        p -= 360.0f;
    outTilt = 1.0f - std::cos(p / kImposterRadToDeg);
    const float magnitude = std::fabs(p);
    if (magnitude < 40.0f)
    {
        outFade = 0.1f;
        return;
    }
    // Smoothstep from 40 to 90 degrees with a floor of 0.1: at 65 degrees x is 0.5 and the fade
    // 0.5; at 45 the curve gives 0.028, so the floor applies.
    const float x = std::clamp((magnitude - 40.0f) / 50.0f, 0.0f, 1.0f);
    outFade = std::max(x * x * (3.0f - 2.0f * x), 0.1f);
}
