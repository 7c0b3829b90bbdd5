/*
 * Draws an in-game overlay for one selected lighting system: a box around its renderer in the
 * scene, and its debug texture in a corner of the window with the UV charts on top. A single view
 * object is created and destroyed here together with the camera hook that calls Draw after
 * rendering. Draw may step the selection on a timer, then resolves the renderer, refreshes the
 * cached texture, and draws bounds and quads. Renderers are remembered by instance ID and looked
 * up again for each draw. The viewport and matrices changed for drawing are put back afterwards.
 */
#include "Runtime/GlobalIllumination/GIDebugView.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GlobalIllumination/GIModule.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/MeshDrawing.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/TimeSinceStartup.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <algorithm>
#include <new>

namespace
{
// The values index kDebugShaderNames as well as the view's material arrays, so the order here and
// there must stay the same.
enum DebugMaterial
{
    kTextureUV = 0,
    kUnlitColor = 1,
    kUV1sAsPositions = 2,
};
const char* const kDebugShaderNames[3] = {"Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/UV1sAsPositions"};
// Light blue at roughly 37% alpha, shared by the charts and the bounding box.
const ColorRGBAf kChartColor(125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f);
constexpr BuiltinShaderVectorParam kDebugDynamicLightmapST = BuiltinShaderVectorParam(60);

GIDebugView* s_View = nullptr;

// Null when there is no current scene mapping; the chart functions then keep their 1, 1, 0, 0
// transform.
const EnlightenRendererInformation* RendererInfo(int32_t instanceID)
{
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    return mapping != nullptr ? mapping->GetRendererInformation(instanceID) : nullptr;
}
} // namespace

// Finds the largest size that fits the window and keeps the texture's proportions. Note that the
// height comes before the width in the output parameters.
void ComputeGIDebugQuadSize(int textureWidth, int textureHeight, float factor, float windowWidth, float windowHeight,
                            int& outHeight, int& outWidth)
{
    // Positive texture sizes also protect the two divisions: the width divides here, and a zero
    // height would make aspect zero for the one below.
    if (factor > 0.0f && textureWidth > 0 && textureHeight > 0)
    {
        const float aspect = float(textureHeight) / float(textureWidth);
        const float byHeight = float(int(factor * (windowHeight - 10.0f + 0.5f)));
        const float byWidth = aspect * float(int(factor * (windowWidth - 10.0f + 0.5f)));
        // For a 512x256 texture, factor 1 and an 800x600 window, aspect is 0.5, byHeight 590 and
        // byWidth 0.5 * 790 = 395. The smaller wins: height 395, width 790.
        outHeight = int(std::min(byHeight, byWidth));
        outWidth = int(float(outHeight) / aspect);
        return;
    }
    // A factor of zero or less asks for the texture's own size, whatever the window's.
    outHeight = textureHeight;
    outWidth = textureWidth;
}

GIDebugView::GIDebugView() = default;

GIDebugView::~GIDebugView()
{
    // At clean-up the objects may already be gone with the rest: only what still exists is destroyed.
    if (m_Texture != nullptr)
        if (Object* texture = FindObjectByInstanceID(m_TextureInstanceID))
            DestroyObjectLocked(texture);
    // The stored pointers are only compared with null here and the ID does the lookup, so each ID
    // must be updated whenever its pointer is.
    for (int i = 0; i < 3; ++i)
        if (m_Materials[i] != nullptr)
            if (Object* material = FindObjectByInstanceID(m_MaterialInstanceIDs[i]))
                DestroyObjectLocked(material);
}

// Creates a material on first use. Null is a normal result, and callers skip their drawing for it.
Material* GIDebugView::DebugMaterial(int which)
{
    if (!m_MaterialTried[which])
    {
        // Set before the lookup so that a missing shader costs one search and not one per frame.
        // The null result then stays for the life of the view.
        m_MaterialTried[which] = true;
        ScriptMapper* mapper = GetScriptMapperPtr();
        if (Shader* shader = mapper != nullptr ? mapper->FindShader(kDebugShaderNames[which]) : nullptr)
        {
            m_Materials[which] = Material::CreateMaterial(shader, 61);
            m_MaterialInstanceIDs[which] = m_Materials[which] != nullptr ? m_Materials[which]->GetInstanceID() : 0;
        }
    }
    return m_Materials[which];
}

// Fills the list in the mapping's renderer order, which is the order SelectSystem steps through.
// The output is emptied even when there is no mapping.
void GIDebugView::CollectGIDebugRenderers(std::vector<GIDebugRendererEntry>& out)
{
    out.clear();
    EnlightenSceneMapping* mapping = GICurrentSceneMapping();
    if (mapping == nullptr)
        return;
    const auto& systems = mapping->GetSystems();
    const auto& renderers = mapping->GetRenderers();
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        const EnlightenRendererInformation& info = renderers[i];
        if (info.systemId < 0 || size_t(info.systemId) >= systems.size())
            continue;
        const EnlightenSystemInformation& system = systems[size_t(info.systemId)];
        const int32_t id = info.renderer.GetInstanceID();
        Object* object = GIObjectAsMeshRenderer(id);
        // A terrain is listed only at the index its system names. If entries 4, 5 and 6 are
        // terrain entries of a system whose rendererIndex is 4, just entry 4 is added. Mesh
        // renderers are not filtered this way, and an ID that is neither kind still gets an entry,
        // with a null renderer.
        if (object == nullptr && (object = GIObjectAsTerrain(id)) != nullptr && system.rendererIndex != i)
            continue;
        out.push_back(GIDebugRendererEntry{object, GIGuidFromHash(system.inputSystemHash)});
    }
}

void GIDebugView::SelectSystem(int step)
{
    std::vector<GIDebugRendererEntry> list;
    CollectGIDebugRenderers(list);
    if (list.empty())
        return;
    const int count = int(list.size());
    // The remainder keeps the sign of step and is smaller than count, so one correction either way
    // wraps the index. With 5 entries, 4 + 1 becomes 0 and 0 - 1 becomes 4.
    int index = m_SelectedIndex + step % count;
    if (index < 0)
        index += count;
    if (index >= count)
        index -= count;
    // The list is rebuilt on each call and may have shrunk. An old index of 9 with 3 entries left
    // and step 1 gives 10, then 7, which is clamped to 2.
    index = std::clamp(index, 0, count - 1);
    m_SelectedIndex = index;
    // For an entry without an object the index still moves on, while the previous renderer and
    // system stay selected. The next step thus gets past it.
    if (list[size_t(index)].renderer != nullptr)
    {
        m_Renderer = list[size_t(index)].renderer->GetInstanceID();
        m_SystemGuid = list[size_t(index)].systemGuid;
    }
}

// Keeps one texture and rebuilds it when the manager reports another hash for the selected system
// and mode.
void GIDebugView::UpdateTexture()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return;
    const Hash128 hash = manager->GetDebugTextureHash(m_SystemGuid, m_Mode);
    // The hash is the only sign of change; system and mode are not compared themselves. Without a
    // texture the creation is tried again on each call, even for an unchanged hash.
    if (hash == m_TextureHash && m_Texture != nullptr)
        return;
    if (m_Texture != nullptr)
        DestroyObjectLocked(m_Texture);
    m_Texture = manager->CreateDebugTexture(m_SystemGuid, m_Mode);
    // Kept for the destructor, which looks the texture up by this ID.
    m_TextureInstanceID = m_Texture != nullptr ? m_Texture->GetInstanceID() : 0;
    m_TextureHash = hash;
}

void GIDebugView::Draw()
{
    if (!IsWorldPlaying() || !HasEnlightenRuntimeManager())
        return;
    if (m_AutoCycle && !m_Paused)
    {
        const double now = m_Clock != nullptr ? m_Clock() : GetTimeSinceStartup();
        if (now > m_NextStepTime)
        {
            // Counted from the current time and not from the previous deadline, so a long frame
            // causes one step and no burst. With an interval of 2, a step at 10.3 sets the next
            // deadline to 12.3.
            m_NextStepTime = now + double(m_Interval);
            SelectSystem(1);
        }
    }
    // Resolving the ID on each draw means a renderer that no longer exists simply ends the draw.
    // Terrain is tried only when the ID is not a mesh renderer.
    Object* meshRenderer = GIObjectAsMeshRenderer(m_Renderer);
    Object* terrain = meshRenderer == nullptr ? GIObjectAsTerrain(m_Renderer) : nullptr;
    Object* target = meshRenderer != nullptr ? meshRenderer : terrain;
    if (target == nullptr)
        return;
    UpdateTexture();
    if (m_Texture == nullptr || !GfxDeviceExists())
        return;
    ++m_DrawCount;
    GLTextureSettings& settings = m_Texture->GetSettingsForEdit();
    // Copied before SetFilterMode, since settings refers to the texture's own data. The overlay's
    // filter must not stay on the texture.
    const int32_t oldFilter = settings.m_FilterMode;
    m_Texture->SetFilterMode(m_FilterMode);
    if (meshRenderer != nullptr)
    {
        AABB box;
        static_cast<MeshRenderer*>(meshRenderer)->GetWorldAABB(box);
        DrawGIDebugBounds(box);
    }
    else if (ITerrainManager* terrains = GetTerrainManager())
        DrawGIDebugBounds(terrains->GetTerrainBounds(*static_cast<Component*>(terrain)));
    DrawGIDebugTextureQuads(*m_Texture, *target, m_Mode, 1.0f);
    m_Texture->SetFilterMode(oldFilter);
}

// Sets the transform both on the device and in the built-in shader values. Both callers do this
// before the material's SetPass.
void GIDebugView::SetLightmapSTProperties(const float st[4])
{
    GfxDevice& device = GetGfxDevice();
    device.SetLightmapST(st);
    device.GetBuiltinParamValues().GetVector(kDebugDynamicLightmapST) = Vector4f(st[0], st[1], st[2], st[3]);
}

// Draws the square from 0 to 1, with texture coordinates equal to positions. The caller must have
// set matrices that map this square to the viewport.
void GIDebugView::DrawUnitQuad(Material& material)
{
    GfxDevice& device = GetGfxDevice();
    Shader* shader = material.GetShader();
    const VertexChannelBindings* channels =
        material.SetPass(0, GetGlobalShaderState(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    if (channels == nullptr)
        return;
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    // Listed around the edge, as a quad primitive needs; swapping two neighbours would make the
    // shape cross itself.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// Draws frame, texture and charts as three layers in that order. There is no early return between
// saving and restoring the device state, and any added exit would have to restore it as well.
void GIDebugView::DrawGIDebugTextureQuads(Texture2D& texture, Object& renderer, int mode, float factor)
{
    GfxDevice& device = GetGfxDevice();
    int32_t oldViewport[4];
    device.GetViewport(oldViewport);
    const Matrix4x4f oldWorld = device.GetWorldMatrix();
    const Matrix4x4f oldView = device.GetViewMatrix();
    const Matrix4x4f oldProjection = device.GetProjectionMatrix();
    const bool oldSRGB = device.GetSRGBWrite();
    const bool linear = PlayerSettingsValue() == 1;
    device.SetSRGBWrite(linear);

    const Rectf& window = GetRenderManager().GetWindowRect();
    int b = 0, c = 0;
    // b receives the height and c the width, which is why they appear swapped in the viewports
    // below.
    ComputeGIDebugQuadSize(texture.GetDataWidth(), texture.GetDataHeight(), factor, window.width, window.height, b, c);
    const int x = int(window.x);

    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    Matrix4x4f projection;
    // Maps 0 to 1 onto the whole viewport on both axes, so the viewport alone decides where
    // DrawUnitQuad lands.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);

    // One pixel larger than the texture on every side. With window.x 0, width 790 and height 395,
    // the frame is 4, 4, 792, 397 and the texture 5, 5, 790, 395, leaving a visible border.
    const int32_t frame[4] = {x + 4, 4, c + 2, b + 2};
    std::copy(frame, frame + 4, m_FrameViewport);
    device.SetViewport(frame);
    if (Material* color = DebugMaterial(kUnlitColor))
    {
        // White marks a fitted quad, orange one drawn at the texture's own size.
        const ColorRGBAf frameColor = factor > 0.0f ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)
                                                    : ColorRGBAf(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);
        color->SetColor(FastPropertyName("_Color").index, frameColor);
        DrawUnitQuad(*color);
    }

    const int32_t quad[4] = {x + 5, 5, c, b};
    std::copy(quad, quad + 4, m_TextureViewport);
    device.SetViewport(quad);
    if (Material* textured = DebugMaterial(kTextureUV))
    {
        textured->SetTexture(FastPropertyName("_MainTex").index, &texture);
        textured->SetFloat(FastPropertyName("_StaticUV1").index, (mode == 5 || mode == 6) ? 1.0f : 0.0f);
        const float decode = mode == 2 ? 97.0f : ((mode == 3 || mode == 5) ? 5.0f : -1.0f);
        textured->SetColor(FastPropertyName("_Decode_HDR").index, ColorRGBAf(decode, 1.0f, 0.0f, 0.0f));
        // Only modes 2 and 3 ask the shader to convert, and only while the setting is 0; sRGB
        // writing is switched on above for the setting 1.
        const bool convert = (mode == 2 || mode == 3) && PlayerSettingsValue() == 0;
        textured->SetFloat(FastPropertyName("_ConvertToLinearSpace").index, convert ? 1.0f : 0.0f);
        const float st[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        SetLightmapSTProperties(st);
        DrawUnitQuad(*textured);
    }

    // The texture's viewport and the identity matrices are still active, so the charts line up
    // with the texels beneath. The 1 passed on selects the dynamic lightmap transform and is
    // unrelated to this function's mode.
    if (factor > 0.0f)
    {
        if (GIObjectAsMeshRenderer(renderer.GetInstanceID()) != nullptr)
            DrawRendererUV1Charts(1, renderer);
        else if (GIObjectAsTerrain(renderer.GetInstanceID()) != nullptr)
            DrawTerrainUV1Charts(1, renderer);
    }

    device.SetViewport(oldViewport);
    device.SetWorldMatrix(oldWorld);
    device.SetViewMatrix(oldView);
    device.SetProjectionMatrix(oldProjection);
    device.SetSRGBWrite(oldSRGB);
}

// Shared last step of both chart functions: they work out the transform, this draws the mesh with
// its UVs as positions. Mode 0 selects the static UVs in the shader.
void GIDebugView::DrawChartsOf(Object& object, const float st[4], int mode)
{
    Material* material = DebugMaterial(kUV1sAsPositions);
    if (material == nullptr)
        return;
    material->SetColor(FastPropertyName("_Color").index, kChartColor);
    material->SetFloat(FastPropertyName("_StaticUV1").index, mode == 0 ? 1.0f : 0.0f);
    SetLightmapSTProperties(st);
    GfxDevice& device = GetGfxDevice();
    Shader* shader = material->GetShader();
    const VertexChannelBindings* channels =
        material->SetPass(0, GetGlobalShaderState(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    if (channels == nullptr)
        return;
    DeviceByteStateScope rasterSwitch(device);
    device.SetRasterSwitch(1);
    if (Object* meshObject = GIObjectAsMeshRenderer(object.GetInstanceID()))
    {
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(meshObject);
        // Each material slot is translated to its mesh subset, because slot numbers and subset
        // numbers need not agree.
        if (Mesh* mesh = renderer.GetCachedMesh())
            for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
                DrawMeshWithChannels(*channels, *mesh, renderer.GetSubsetIndex(slot),
                                     renderer.GetAdditionalVertexStreamsMesh());
    }
    else if (ITerrainManager* terrains = GetTerrainManager())
    {
        // Terrain is drawn through one quad mesh, with subset 0 alone.
        if (Mesh* mesh = terrains->GetTerrainQuadMesh(*static_cast<Component*>(&object)))
            DrawMeshWithChannels(*channels, *mesh, 0);
    }
}

void GIDebugView::DrawRendererUV1Charts(int mode, Object& renderer)
{
    // Scale 1 and offset 0: the UVs fill the whole quad. This remains in use when no lightmap data
    // is found.
    float st[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    if (mode == 1)
    {
        if (const EnlightenRendererInformation* info = RendererInfo(renderer.GetInstanceID()))
        {
            // Where the meta pass drew the renderer: its lightmap UVs stretched over its rectangle.
            Object* meshObject = GIObjectAsMeshRenderer(renderer.GetInstanceID());
            Vector4f s;
            EnlightenSceneMapping::GetRendererLightmapST(
                s, meshObject != nullptr ? static_cast<MeshRenderer*>(meshObject) : nullptr, *info);
            st[0] = s.x, st[1] = s.y, st[2] = s.z, st[3] = s.w;
        }
    }
    else if (mode == 0)
    {
        if (Object* meshObject = GIObjectAsMeshRenderer(renderer.GetInstanceID()))
        {
            const MeshRenderer& mesh = *static_cast<MeshRenderer*>(meshObject);
            // A negative index means that the renderer has no static lightmap, so the default
            // transform stays.
            if (mesh.GetLightmapIndex(0) >= 0)
            {
                const Vector4f& s = mesh.GetLightmapST(0);
                st[0] = s.x, st[1] = s.y, st[2] = s.z, st[3] = s.w;
            }
        }
    }
    DrawChartsOf(renderer, st, mode);
}

// Here the transform is read directly from the mapping's record. Mode 0 has no lookup of its own,
// so it draws with the default.
void GIDebugView::DrawTerrainUV1Charts(int mode, Object& terrain)
{
    float st[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    if (mode == 1)
        if (const EnlightenRendererInformation* info = RendererInfo(terrain.GetInstanceID()))
        {
            const Vector4f& s = info->dynamicLightmapSTInSystem;
            st[0] = s.x, st[1] = s.y, st[2] = s.z, st[3] = s.w;
        }
    DrawChartsOf(terrain, st, mode);
}

void GIDebugView::DrawGIDebugBounds(const AABB& box)
{
    Material* material = DebugMaterial(kUnlitColor);
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f oldWorld = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The box is already in world space. View and projection are left alone, so it appears in the
    // scene as the camera sees it.
    device.SetWorldMatrix(identity);
    material->SetColor(FastPropertyName("_Color").index, kChartColor);
    Shader* shader = material->GetShader();
    const VertexChannelBindings* channels =
        material->SetPass(0, GetGlobalShaderState(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    if (channels != nullptr)
    {
        // One percent larger, so that the lines do not coincide with the faces of a box-shaped
        // object.
        const Vector3f e = box.m_Extent * 1.01f;
        const Vector3f& c = box.m_Center;
        Vector3f corners[8];
        // Bit 1 picks the x side, bit 2 the z side and bit 4 the y side. Corner 5 is therefore +x,
        // +y, -z, and corners 0 to 3 form the bottom. Each edge below joins two corners that
        // differ in one bit.
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 4) ? e.y : -e.y),
                                  c.z + ((i & 2) ? e.z : -e.z));
        // bottom rectangle, top rectangle, four verticals
        const int edges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                  {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        device.ImmediateBegin(kPrimitiveLines, nullptr);
        for (const auto& edge : edges)
            for (int end : edge)
                device.ImmediateVertex(corners[end].x, corners[end].y, corners[end].z);
        device.ImmediateEnd();
    }
    // Also reached when SetPass gave no channels, because the world matrix has been replaced by
    // then.
    device.SetWorldMatrix(oldWorld);
}

bool HasGIDebugView()
{
    return s_View != nullptr;
}

GIDebugView* GetGIDebugView()
{
    return s_View;
}

namespace
{
void DrawGIDebugViewAfterRender()
{
    if (HasGIDebugView())
        GetGIDebugView()->Draw();
}
} // namespace

// A second call while a view exists does nothing. The hook is installed last, when s_View already
// points to a finished object.
void CreateGIDebugView()
{
    if (s_View != nullptr)
        return;
    void* block = MallocWithLabel(sizeof(GIDebugView), 16, kMemGI, 0, __FILE__, __LINE__);
    s_View = new (block) GIDebugView();
    Camera::SetAfterRenderDebugHook(&DrawGIDebugViewAfterRender);
}

void DestroyGIDebugView()
{
    if (s_View == nullptr)
        return;
    // Unhooked first so that no camera can call into a view being torn down. Placement new
    // requires the explicit destructor call before the memory goes back under the same label, and
    // the null lets CreateGIDebugView build a new view later.
    Camera::SetAfterRenderDebugHook(nullptr);
    s_View->~GIDebugView();
    FreeWithLabel(s_View, kMemGI);
    s_View = nullptr;
}
