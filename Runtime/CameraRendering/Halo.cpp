/*
 * Draws soft glows by turning a list of halo records into view-space triangles at each render. A
 * Halo component takes a record from the manager when it is added, keeps the handle, and pushes
 * its values into that record when its colour or size is set or its transform changes; handle 0
 * means it holds no record. RenderHalos then culls, fades and streams the records through
 * WriteHaloVertices and draws them with one shared material. A manager has to be present before
 * halos are added, since AddToManager does nothing without one.
 */
#include "Runtime/CameraRendering/Halo.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <algorithm>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(HaloManager)
ORVEX_IMPLEMENT_OBJECT_CLASS(Halo)
ORVEX_IMPLEMENT_OBJECT_CLASS(HaloLayer)

namespace
{
const bool s_HaloClassesProvided = []
{
    // Of the three classes, Halo alone passes an initialize callback, because it has a message
    // handler to register.
    ProvideEngineClassRegistration(
        ClassRegistration{HaloManager::kClassID, &HaloManager::RegisterClass, nullptr, nullptr, nullptr});
    ProvideEngineClassRegistration(
        ClassRegistration{Halo::kClassID, &Halo::RegisterClass, &Halo::InitializeClass, nullptr, nullptr});
    ProvideEngineClassRegistration(
        ClassRegistration{HaloLayer::kClassID, &HaloLayer::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

constexpr int kHaloHideFlags = 61;
constexpr uint32_t kHaloChannelMask = 13;
// An instance ID and not a pointer, so a material destroyed elsewhere is noticed at the next
// lookup.
int32_t s_HaloMaterialID = 0;

void HandleHaloTransformChanged(Object* receiver, int, MessageData&)
{
    // The cast relies on InitializeClass registering this handler under Halo's class ID.
    static_cast<Halo*>(receiver)->UpdateHaloRecord();
}

uint8_t FadeChannel(uint8_t c, int k)
{
    // Scales by k + 1 over 256, so k = 255 returns c unchanged and k = 0 gives 0 for any c. For
    // example c = 200 and k = 127 give 200 * 128 / 256 = 100.
    return uint8_t((int(c) * (k + 1)) / 256);
}

uint8_t LinearChannel(uint8_t c)
{
    // Converts one channel by passing it through the red slot of a float colour, which leaves the
    // rounding back to a byte to the colour class.
    return ColorRGBA32::FromColorRGBAf(ColorRGBAf(GammaToLinearSpace(c / 255.0f), 0.0f, 0.0f, 0.0f)).r;
}
} // namespace

int WriteHaloVertices(const HaloRecord* records, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                      bool linearColorSpace, HaloVertex* out)
{
    // the rim's offsets in strip order, each after a centre
    static constexpr float kRim[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const HaloRecord& record = records[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(record.position);
        const float s = record.size;
        // View space looks down negative z, so this drops halos whose centre is nearer than one
        // size or behind the camera, and those on layers the mask hides. Skipped records leave no
        // gap in the output, because the write position follows written and not i.
        if (p.z > -s || (record.layerMask & cullingMask) == 0)
            continue;
        ColorRGBA32 color = record.color;
        if (p.z > -2.0f * s)
        {
            // Fades from full at two sizes away to nothing at one size, so a halo does not pop as
            // the camera reaches it. At p.z = -1.5 * s this gives k = floor(127.5 + 0.5) = 128,
            // about half. A size of 0 never gets here, since the test above has already dropped
            // each z that would pass this one.
            const int k = int(std::floor(-255.0f * (p.z / s + 1.0f) + 0.5f));
            color = ColorRGBA32(FadeChannel(color.r, k), FadeChannel(color.g, k), FadeChannel(color.b, k),
                                FadeChannel(color.a, k));
        }
        // Done after the fade, so the fade works on the stored colour values; alpha is not a
        // colour and stays as it is.
        if (linearColorSpace)
            color = ColorRGBA32(LinearChannel(color.r), LinearChannel(color.g), LinearChannel(color.b), color.a);
        HaloVertex* v = out + written * kHaloVertexCount;
        // The centre is raised a third of the size towards the camera, making the fan a shallow
        // pyramid. The distance test keeps p.z at or below -s, so the raised point is still in
        // front of the camera.
        const HaloVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * s), color, 0.5f, 0.5f};
        int n = 0;
        // One leading centre, nine centre and rim pairs and two trailing centres make the 21
        // vertices. The repeated centres form triangles of no area, which is what lets the next
        // halo follow in the same strip without a visible join.
        v[n++] = centre;
        for (const auto& rim : kRim)
        {
            v[n++] = centre;
            // Rim offsets of -1, 0 and 1 map to texture coordinates 0, 0.5 and 1, so the square
            // shows the whole texture.
            v[n++] = HaloVertex{Vector3f(p.x + rim[0] * s, p.y + rim[1] * s, p.z), color, (rim[0] + 1.0f) * 0.5f,
                                (rim[1] + 1.0f) * 0.5f};
        }
        v[n++] = centre;
        v[n++] = centre;
        ++written;
    }
    return written;
}

Material* GetHaloMaterial()
{
    // Made again when its shader has gone (an unloaded set of built-in resources).
    if (s_HaloMaterialID != 0)
        if (Material* material = DereferenceAs<Material>(s_HaloMaterialID))
            if (material->GetOwnShader() != nullptr)
                return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Halo") : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHaloHideFlags);
    // A failed creation leaves 0 here, so a later call starts over.
    s_HaloMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// --- HaloManager ---------------------------------------------------------------------------------

HaloManager* GetHaloManager()
{
    Object* manager = ManagerPtrByIndex(kManagerIndexHaloManager);
    // The slot is checked by class ID before the cast, because it may hold an object of another
    // class.
    return manager != nullptr && manager->GetClassID() == HaloManager::kClassID ? static_cast<HaloManager*>(manager)
                                                                                 : nullptr;
}

HaloManager::HaloManager(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

HaloManager::~HaloManager()
{
    // Covers a manager that is destroyed while still published. The comparison keeps it from
    // clearing a newer manager that has taken its place.
    if (GetHaloManagerInterface() == this)
        SetHaloManagerInterface(nullptr);
}

void HaloManager::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Loading may run more than once on the same object; the flag keeps it from entering the queue
    // twice.
    if (!m_Registered)
        GetRenderManager().AddQueueRenderable(this, kRenderQueue);
    m_Registered = true;
    SetHaloManagerInterface(this);
}

void HaloManager::PrepareForDestroy()
{
    // The render manager is fetched by pointer because it may already be gone at shutdown.
    if (m_Registered)
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->RemoveQueueRenderable(this);
    m_Registered = false;
    if (GetHaloManagerInterface() == this)
        SetHaloManagerInterface(nullptr);
    Super::PrepareForDestroy();
}

int HaloManager::AddHalo()
{
    // Records stay in ascending handle order, so the last one has the highest handle and adding 1
    // is unique among those present. With handles 1, 2, 3, removing 2 makes the next one 4, but
    // removing 3 makes it 3 again, so a handle must be forgotten once its record is removed.
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(HaloRecord{Vector3f(0.0f, 0.0f, 0.0f), ColorRGBA32(0, 0, 0, 255), 1.0f, handle, 1u});
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask)
{
    // A handle with no record is ignored without a message.
    for (HaloRecord& record : m_Halos)
        if (record.handle == handle)
        {
            record.position = position;
            record.color = color;
            record.size = size;
            record.layerMask = layerMask;
            return;
        }
}

void HaloManager::RemoveHalo(int handle)
{
    const auto it =
        std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const HaloRecord& r) { return r.handle == handle; });
    // Erasing in place keeps the ascending order AddHalo relies on. Handle 0 matches no record, so
    // removing a halo that was never added changes nothing.
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

void HaloManager::RenderHalos(CullResults& results, GlobalShaderState& passContext)
{
    if (m_Halos.empty() || results.replacementShader != nullptr || !GfxDeviceExists())
        return;
    Material* material = GetHaloMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr)
        return;
    const int subShader = shader->GetActiveSubShaderIndex();
    Camera* camera = dynamic_cast<Camera*>(GetRenderManager().GetCurrentCamera());
    if (camera == nullptr)
        return;
    // The limit is applied before culling: with 4000 records the first 3120 are considered, and
    // the others are not drawn even if some of those are hidden.
    const int n = HaloDrawCount(m_Halos.size());
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // The chunk is sized as if no halo were culled, and the count really used is given on release.
    const uint32_t maxVertices = uint32_t(n * kHaloVertexCount);
    if (vbo == nullptr || !vbo->GetChunk(sizeof(HaloVertex), maxVertices, 0, kPrimitiveTriangleStrip, &vertices, nullptr))
        return;
    const int written = WriteHaloVertices(m_Halos.data(), n, camera->GetWorldToCameraMatrix(),
                                          camera->GetCullingMask(), PlayerSettingsValue() == kLinearColorSpace,
                                          static_cast<HaloVertex*>(vertices));
    const uint32_t used = uint32_t(written * kHaloVertexCount);
    // Released even when nothing was written, so the buffer is never left with an open chunk.
    vbo->ReleaseChunk(used, 0);
    if (used == 0)
        return;

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in view space, so both matrices must be identity or the camera
    // transform would apply twice. The projection stays the camera's, and the saved pair is put
    // back after the draw.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (const VertexChannelBindings* channels = material->SetPassWithShader(0, shader, passContext, subShader))
    {
        static VertexFormat::Lazy s_Format{kHaloChannelMask, nullptr};
        VertexFormat* format = VertexFormat::GetLazy(s_Format);
        vbo->DrawChunk(*channels, format != nullptr ? format->GetVertexDeclaration(channels->channelMask, nullptr)
                                                    : nullptr);
    }
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
}

// --- Halo ----------------------------------------------------------------------------------------

Halo::Halo(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Halo::~Halo() = default;

void Halo::InitializeClass()
{
    // Moving the object has to refresh the record, because the manager keeps its own copy of the
    // position.
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleHaloTransformChanged, kMessageParameterInt);
}

template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_Size, "m_Size", TransferMetaFlags(0x800));
}

ORVEX_IMPLEMENT_TRANSFER(Halo)

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A halo that already has a record refreshes it with the loaded values; one without a record
    // gets its values in AddToManager.
    if ((mode & 1) == 0 && m_Handle != 0)
        UpdateHaloRecord();
    // The result is dropped; the call makes the shared material now instead of during the first
    // render.
    GetHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManager();
    if (manager == nullptr)
        return;
    m_Handle = manager->AddHalo();
    // AddHalo fills in placeholder values, so the real ones must follow at once.
    UpdateHaloRecord();
}

void Halo::RemoveFromManager()
{
    if (HaloManager* manager = GetHaloManager())
        manager->RemoveHalo(m_Handle);
    // Cleared even without a manager, so later setters do not write to a record that may by then
    // belong to another halo.
    m_Handle = 0;
}

void Halo::UpdateHaloRecord()
{
    if (m_Handle == 0)
        return;
    HaloManager* manager = GetHaloManager();
    GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || gameObject == nullptr)
        return;
    const uint32_t layer = gameObject->GetLayer();
    // The layer becomes a single bit, so layer 5 gives 32. A layer of 32 or more gives 0, which no
    // culling mask matches, and avoids a shift wider than the type.
    manager->UpdateHalo(m_Handle, GetTransform().GetPosition(), m_Color, m_Size, layer < 32 ? 1u << layer : 0u);
}

HaloLayer::~HaloLayer() = default;
