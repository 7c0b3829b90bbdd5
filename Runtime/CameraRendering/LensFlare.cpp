/*
 * Keeps one global table of flare records, fades every used record separately for each registered
 * camera, and draws the visible ones as textured quads. A record's handle is its index in the
 * table and also its index in each camera's fade vector, so slots are reused but never erased, and
 * both grow together. LensFlare components copy their settings and transform into their record
 * whenever these are refreshed, and a FlareLayer registers its camera. RenderFlares then steps the
 * fades for the current camera, places each record in camera space and has the Flare asset write
 * four vertices per element.
 */
#include "Runtime/CameraRendering/LensFlare.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <algorithm>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(Flare)
ORVEX_IMPLEMENT_OBJECT_CLASS(LensFlare)
ORVEX_IMPLEMENT_OBJECT_CLASS(FlareLayer)

namespace
{
// The value is never the point: initialising it runs the registrations during static
// initialisation. Only LensFlare passes a class initialiser, because it must create the manager
// and hook transform changes.
const bool s_FlareClassesProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{Flare::kClassID, &Flare::RegisterClass, nullptr, nullptr, nullptr});
    ProvideEngineClassRegistration(
        ClassRegistration{LensFlare::kClassID, &LensFlare::RegisterClass, &LensFlare::InitializeClass, nullptr, nullptr});
    ProvideEngineClassRegistration(
        ClassRegistration{FlareLayer::kClassID, &FlareLayer::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

constexpr int kFlareHideFlags = 61;
constexpr uint32_t kFlareChannelMask = 13;
// A directional source has no position to end its occlusion ray at, so colliders further away than
// this don't hide it.
constexpr float kDirectionalRayLength = 10000.0f;

FlareManager* s_FlareManager = nullptr;
// Held as an instance ID and looked up on each use, so a destroyed material reads as null instead
// of leaving a stale pointer. Zero means none has been made.
int32_t s_FlareMaterialID = 0;

void HandleLensFlareTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<LensFlare*>(receiver)->UpdateFlareRecord();
}

// Accepts only an exact Camera: the class ID test turns away derived classes that the component
// query may return. Null when there is no game object or no such camera.
Camera* CameraOnGameObject(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    return camera != nullptr && camera->GetClassID() == Camera::kClassID ? camera : nullptr;
}

// Rounds to 8 bits per channel before converting to linear, then rounds again, so the result is
// the conversion of the stored 8-bit colour rather than of the float one. Alpha is not converted.
ColorRGBA32 FlareColor32(const ColorRGBAf& c, bool linear)
{
    ColorRGBA32 out = ColorRGBA32::FromColorRGBAf(c);
    if (!linear)
        return out;
    const ColorRGBAf back = out.ToColorRGBAf();
    return ColorRGBA32::FromColorRGBAf(ColorRGBAf(GammaToLinearSpace(back.r), GammaToLinearSpace(back.g),
                                                  GammaToLinearSpace(back.b), back.a));
}
} // namespace

// The clamps are 0 and 1, not the target, so the target is expected to be one of those two. At a
// fade speed of 3 per second a flare takes a third of a second to appear and two thirds to vanish.
float StepFlareFade(float value, float target, float step)
{
    if (value < target)
        return std::min(1.0f, value + step);
    if (value > target)
        return std::max(0.0f, value - step * 0.5f);
    return value;
}

// --- Flare ---------------------------------------------------------------------------------------

template <class TransferFunction> void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", TransferMetaFlags(0x800));
    transfer.Transfer(m_Position, "m_Position", TransferMetaFlags(0x800));
    transfer.Transfer(m_Size, "m_Size", TransferMetaFlags(0x800));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

Flare::Flare(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Flare::~Flare() = default;

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", TransferMetaFlags(0x800));
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", TransferMetaFlags(0x800));
    transfer.Transfer(m_Elements, "m_Elements", TransferMetaFlags(0x800));
    transfer.Transfer(m_UseFog, "m_UseFog");
}

ORVEX_IMPLEMENT_TRANSFER(Flare)

void Flare::Reset()
{
    Super::Reset();
    // One default element rather than none, since a flare without elements is skipped when
    // drawing.
    m_Elements.assign(1, FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A negative size marks the half texel as unknown. RenderFlares fills it in at the first draw,
    // when the texture has been resolved, so each load makes it be measured again.
    m_HalfTexel = Vector2f(-1.0f, -1.0f);
}

// Layouts 0 and 1 are fixed mosaics with a large image on top; a higher layout is a square grid
// with layout - 1 cells per side, so layout 2 is the whole texture. Here v runs down from the top.
// hx and hy are half a texel and pull edges inward so that filtering doesn't blend in a
// neighbouring cell. The image index is not range-checked: one past the last cell gives
// coordinates beyond 1.
void Flare::GetImageCell(int layout, uint32_t image, float hx, float hy, float out[4])
{
    const int k = int(image);
    float uMin, uMax, vMin, vMax;
    if (layout == 0)
    {
        if (k == 0)
        {
            uMin = hx, uMax = 1.0f - hx, vMin = hy, vMax = 0.5f - hy;
        }
        else
        {
            // Images 1 to 4 fill the lower half as two columns and two rows. Image 4 gives j = 3,
            // c = 1, r = 1, so u is 0.5 to 1 and v is 0.75 to 1 before the inset.
            const int j = k - 1, c = j % 2, r = j / 2;
            uMin = 0.5f * c + hx, uMax = 0.5f * (c + 1) - hx;
            vMin = 0.5f + 0.25f * r + hy, vMax = 0.5f + 0.25f * (r + 1) - hy;
        }
    }
    else if (layout == 1)
    {
        if (k == 0)
            uMin = 0.0f, uMax = 1.0f - hx, vMin = 0.0f, vMax = 0.5f - hy;
        else if (k == 1)
            uMin = 0.0f, uMax = 0.5f - hx, vMin = 0.5f, vMax = 0.75f - hy;
        else if (k == 2)
            uMin = 0.0f, uMax = 0.5f - hx, vMin = 0.75f, vMax = 1.0f - hy;
        else
        {
            // Images 3 to 10 are the small cells in the lower right quarter, two columns by four
            // rows. Image 6 gives c = 1, r = 1, so u is 0.75 to 1 and v is 0.625 to 0.75 before
            // the inset.
            const int j = k - 3, c = j % 2, r = j / 2;
            uMin = 0.5f + 0.25f * c + hx, uMax = 0.5f + 0.25f * (c + 1) - hx;
            vMin = 0.5f + 0.125f * r + hy, vMax = 0.5f + 0.125f * (r + 1) - hy;
        }
    }
    else
    {
        // Cells are numbered row by row. Layout 4 has q = 3, so image 5 is c = 2, r = 1: u from
        // 2/3 to 1 and v from 1/3 to 2/3 before the inset.
        const int q = layout - 1, c = k % q, r = k / q;
        uMin = float(c) / q + hx, uMax = float(c + 1) / q - hx;
        vMin = float(r) / q + hy, vMax = float(r + 1) / q - hy;
    }
    out[0] = uMin, out[1] = uMax, out[2] = vMin, out[3] = vMax;
}

// The caller must provide room for four vertices per element at out; nothing here checks it. All
// quads share the depth p.z and differ only in centre, size, colour and cell.
void Flare::BuildVertices(const Vector3f& p, float brightness, const ColorRGBAf& sourceColor, float hx, float hy,
                          bool linearColorSpace, FlareVertex* out) const
{
    // Unit direction from the screen centre to the source, used by rotating elements. A source
    // almost at the centre has no usable direction and would divide by zero, so it keeps the x
    // axis.
    Vector2f d(1.0f, 0.0f);
    const float lengthSquared = p.x * p.x + p.y * p.y;
    if (lengthSquared > 0.00001f)
    {
        const float length = std::sqrt(lengthSquared);
        d = Vector2f(p.x / length, p.y / length);
    }
    // Colours are scaled by the gamma-encoded brightness, because any conversion to linear comes
    // afterwards in FlareColor32. The zoom below uses the plain brightness.
    const float g = LinearToGammaSpace(brightness);
    for (const FlareElement& element : m_Elements)
    {
        float cell[4];
        GetImageCell(m_TextureLayout, element.m_ImageIndex, hx, hy, cell);
        const float uMin = cell[0], uMax = cell[1], vMin = cell[2], vMax = cell[3];
        // Half the quad's side. Scaling by depth cancels the perspective divide, so a flare keeps
        // its screen size at any distance. Size 50 at p.z = -10 with brightness 1 gives s = -5, a
        // quad 10 units wide; the sign of p.z carries into the corner offsets.
        const float s = element.m_Size * p.z * (element.m_Zoom ? brightness * 0.01f : 0.01f);
        float A = s, B = s;
        if (element.m_Rotate)
        {
            // Turns the quad so that one diagonal lies along d. The factor 1.4 is about the square
            // root of 2, which keeps the corners as far from the centre as those of the unrotated
            // square. With d = (1, 0) the corners are at 1.4s left, right, above and below.
            A = 1.4f * s * d.y;
            B = 1.4f * s * d.x;
        }
        // Position 0 sits on the source, 1 on the screen centre and larger values beyond it: with
        // p.x = 4, position 1.5 gives cx = -2.
        const float cx = (1.0f - element.m_Position) * p.x, cy = (1.0f - element.m_Position) * p.y;
        ColorRGBAf c = element.m_Color;
        // Brightness dims the colour in all cases but one: an element that takes the source colour
        // with m_Fade off.
        if (element.m_UseLightColor)
        {
            c = ColorRGBAf(c.r * sourceColor.r, c.g * sourceColor.g, c.b * sourceColor.b, c.a * sourceColor.a);
            if (element.m_Fade)
                c = ColorRGBAf(c.r * g, c.g * g, c.b * g, c.a * g);
        }
        else
            c = ColorRGBAf(c.r * g, c.g * g, c.b * g, c.a * g);
        const ColorRGBA32 color = FlareColor32(c, linearColorSpace);
        // The v coordinates are flipped because GetImageCell measures them from the top.
        out[0] = FlareVertex{Vector3f(cx - B, cy - A, p.z), color, uMax, 1.0f - vMin};
        out[1] = FlareVertex{Vector3f(cx + A, cy - B, p.z), color, uMin, 1.0f - vMin};
        out[2] = FlareVertex{Vector3f(cx + B, cy + A, p.z), color, uMin, 1.0f - vMax};
        out[3] = FlareVertex{Vector3f(cx - A, cy + B, p.z), color, uMax, 1.0f - vMax};
        out += 4;
    }
}

// --- FlareManager --------------------------------------------------------------------------------

Material* GetFlareMaterial()
{
    // Made again when its shader has gone (an unloaded set of built-in resources).
    if (s_FlareMaterialID != 0)
        if (Material* material = DereferenceAs<Material>(s_FlareMaterialID))
            if (material->GetOwnShader() != nullptr)
                return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Flare") : nullptr;
    // Nothing is cached on failure, so the next call searches for the shader again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kFlareHideFlags);
    s_FlareMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

namespace
{
// Creates the manager without touching the material, so class initialisation doesn't depend on the
// shader being available yet.
FlareManager& EnsureFlareManager()
{
    if (s_FlareManager == nullptr)
    {
        s_FlareManager = new FlareManager();
        SetFlareManagerInterface(s_FlareManager);
    }
    return *s_FlareManager;
}
} // namespace

FlareManager& GetFlareManager()
{
    // Called for its side effect: each access retries the material while it is missing. The result
    // may still be null, which RenderFlares checks for itself.
    GetFlareMaterial();
    return EnsureFlareManager();
}

// Returns the first free slot, or appends one. A reused slot still holds its last owner's
// settings, so the caller must fill in the record next.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (!m_Records[i].used)
        {
            m_Records[i].used = true;
            // Without this reset the new flare would start at the visibility its predecessor had.
            // Indexing by i holds because every fade vector is as long as the record table.
            for (auto& [camera, fades] : m_Fades)
                fades[i] = 0.0f;
            return int(i);
        }
    Record record;
    record.used = true;
    m_Records.push_back(record);
    for (auto& [camera, fades] : m_Fades)
        fades.push_back(0.0f);
    return int(m_Records.size() - 1);
}

void FlareManager::UpdateFlare(int handle, PPtr<Flare> flare, const Vector3f& positionOrDirection, bool directional,
                               float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t /*layerMask*/,
                               uint32_t ignoreLayerMask)
{
    // Handles out of range, including the -1 of an unregistered flare, are ignored.
    if (handle < 0 || size_t(handle) >= m_Records.size())
        return;
    Record& record = m_Records[size_t(handle)];
    record.color = color;
    record.position = positionOrDirection;
    record.flare = flare.GetInstanceID();
    record.ignoreLayers = ignoreLayerMask;
    record.brightness = brightness;
    record.fadeSpeed = fadeSpeed;
    record.directional = directional;
}

// Only frees the slot; erasing it would shift the handles of all later flares. The caller must
// forget its handle, as the next AddFlare may give the slot away.
void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && size_t(handle) < m_Records.size())
        m_Records[size_t(handle)].used = false;
}

// Sizes the fades to the current table, which AddFlare relies on. Adding a camera again restarts
// its fades from zero.
void FlareManager::AddCamera(const Camera* camera)
{
    if (camera != nullptr)
        m_Fades[camera].assign(m_Records.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera* camera)
{
    m_Fades.erase(camera);
}

// The pointer is to the vector itself, so it survives added flares, but not the removal of its
// camera.
std::vector<float>* FlareManager::GetFades(const Camera* camera)
{
    const auto it = m_Fades.find(camera);
    return it != m_Fades.end() ? &it->second : nullptr;
}

bool FlareManager::IsOnScreen(const Vector3f& v, bool directional, float farClip)
{
    const bool inside = v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
    return inside && (directional || v.z < farClip);
}

Vector3f FlareManager::CameraSpacePosition(const Record& record, const Matrix4x4f& worldToCamera, float nearClip)
{
    // Directions are transformed without translation, so moving the camera doesn't shift a
    // directional flare. The record holds the way the light travels, hence the negative factor:
    // with near 0.3, a camera-space direction of (0, 0, 1) is placed at (0, 0, -0.6).
    if (!record.directional)
        return worldToCamera.MultiplyPoint3(record.position);
    const Vector3f d = worldToCamera.MultiplyVector3(record.position);
    const float k = -2.0f * nearClip;
    return Vector3f(d.x * k, d.y * k, d.z * k);
}

// Moves the fades by one step per call, so calling it twice in a frame for the same camera fades
// twice as fast.
void FlareManager::UpdateVisibility(const Camera& camera)
{
    std::vector<float>* fades = GetFades(&camera);
    if (fades == nullptr || m_Records.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play, or without a time manager, a whole second is assumed; at the default speed of
    // 3 the flare then reaches its target in a single call.
    const float dt = IsWorldPlaying() && time != nullptr ? time->GetDeltaTime() : 1.0f;
    const Vector3f cameraPosition = camera.GetPosition();
    IRaycast* raycast = GetPhysicsRaycastInterface();
    for (size_t i = 0; i < m_Records.size() && i < fades->size(); ++i)
    {
        const Record& record = m_Records[i];
        if (!record.used)
            continue;
        float target = 0.0f;
        // For a directional source any point against its direction from the camera projects to the
        // same viewport position, so one step away is enough.
        const Vector3f point = record.directional ? cameraPosition - record.position : record.position;
        if (IsOnScreen(camera.WorldToViewportPoint(point), record.directional, camera.GetFar()))
        {
            target = 1.0f;
            // Without a physics interface the viewport test alone decides.
            if (raycast != nullptr)
            {
                Ray ray;
                ray.origin = cameraPosition;
                float distance = kDirectionalRayLength;
                if (record.directional)
                    ray.direction = -record.position;
                else
                {
                    const Vector3f delta = record.position - cameraPosition;
                    distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
                    // A source exactly at the camera has no direction to normalise; the ray then
                    // has zero length and an arbitrary axis.
                    ray.direction = distance > 0.0f ? delta * (1.0f / distance) : Vector3f(0.0f, 0.0f, 1.0f);
                }
                RaycastHit hit;
                // The mask is inverted because the record lists layers to ignore while the ray
                // wants layers to hit. For a positioned source the ray ends at the source, so
                // things behind it don't block it.
                if (raycast->Raycast(ray, distance, ~record.ignoreLayers, hit))
                    target = 0.0f;
            }
        }
        (*fades)[i] = StepFlareFade((*fades)[i], target, record.fadeSpeed * dt);
    }
}

void FlareManager::RenderFlares()
{
    // Cleared before the early returns, so a call that draws nothing reports zero.
    m_LastPassSetups = 0;
    Material* material = GetFlareMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr || !GfxDeviceExists())
        return;
    const int subShader = shader->GetActiveSubShaderIndex();
    Camera* camera = dynamic_cast<Camera*>(GetRenderManager().GetCurrentCamera());
    if (camera == nullptr)
        return;
    const float n = camera->GetNear();
    UpdateVisibility(*camera);
    std::vector<float>* fades = GetFades(camera);
    if (fades == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // BuildVertices writes camera-space positions, so view and world must be identity while
    // drawing. From here on, failures only skip a flare, so that the loop still reaches the
    // restore at the end.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const Matrix4x4f& M = camera->GetWorldToCameraMatrix();
    const bool linear = PlayerSettingsValue() == kLinearColorSpace;
    const RenderSettings* settings = GetRenderSettingsPtr();
    Texture* lastTexture = nullptr;
    const VertexChannelBindings* channels = nullptr;
    DynamicVBO* vbo = device.GetDynamicVBO();
    static VertexFormat::Lazy s_Format{kFlareChannelMask, nullptr};
    for (size_t i = 0; i < m_Records.size() && i < fades->size(); ++i)
    {
        const Record& record = m_Records[i];
        const float v = (*fades)[i];
        Flare* flare = record.used && v > 0.0f ? DereferenceAs<Flare>(record.flare) : nullptr;
        if (flare == nullptr)
            continue;
        const Vector3f P = CameraSpacePosition(record, M, n);
        Texture* texture = DereferenceAs<Texture>(flare->m_FlareTexture.GetInstanceID());
        if (texture == nullptr)
            continue;
        // The pass is set again only when the texture differs from that of the last flare that got
        // this far, so sharing needs neighbouring records. The texture goes into the global sheet
        // first because the pass is set up from that state.
        if (texture != lastTexture)
        {
            GetGlobalShaderState().sheet.SetTexture(FastPropertyName("_FlareTexture"), texture);
            channels = material->SetPassWithShader(0, shader, GetGlobalShaderState(), subShader);
            lastTexture = texture;
            ++m_LastPassSetups;
        }
        if (flare->m_HalfTexel.x == -1.0f)
            flare->m_HalfTexel = Vector2f(texture->GetTexelSizeX() * 0.5f, texture->GetTexelSizeY() * 0.5f);
        float b = record.brightness * v;
        if (flare->m_UseFog && settings != nullptr && settings->GetUseFog())
        {
            // Squared exponential fog: density 0.01 at depth 100 gives x = 1 and leaves about 37
            // percent of the brightness. Squaring also makes the sign of P.z irrelevant.
            const float x = settings->GetFogDensity() * P.z;
            b *= std::exp(-(x * x));
        }
        const uint32_t count = uint32_t(flare->m_Elements.size()) * 4u;
        void* vertices = nullptr;
        if (channels == nullptr || vbo == nullptr || count == 0 ||
            !vbo->GetChunk(sizeof(FlareVertex), count, 0, kPrimitiveQuads, &vertices, nullptr))
            continue;
        flare->BuildVertices(P, b, record.color, flare->m_HalfTexel.x, flare->m_HalfTexel.y, linear,
                             static_cast<FlareVertex*>(vertices));
        // The chunk is handed back before the draw, so the vertices pointer must not be written to
        // after this.
        vbo->ReleaseChunk(count, 0);
        VertexFormat* format = VertexFormat::GetLazy(s_Format);
        vbo->DrawChunk(*channels, format != nullptr ? format->GetVertexDeclaration(channels->channelMask, nullptr)
                                                    : nullptr);
    }
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
}

// --- LensFlare -----------------------------------------------------------------------------------

LensFlare::LensFlare(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

LensFlare::~LensFlare() = default;

void LensFlare::InitializeClass()
{
    // Lights of the first scene find the flare interface before any flare layer has asked for it.
    EnsureFlareManager();
    // Records hold a copy of the position or direction, so without this handler a moving object
    // would leave its flare behind.
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleLensFlareTransformChanged, kMessageParameterInt);
}

template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", TransferMetaFlags(0x800));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
}

ORVEX_IMPLEMENT_TRANSFER(LensFlare)

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers.m_Bits = 6u;
    m_Directional = false;
}

void LensFlare::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if ((mode & 1) == 0)
        UpdateFlareRecord();
}

void LensFlare::AddToManager()
{
    m_Handle = GetFlareManager().AddFlare();
    // The new slot holds defaults or another flare's data until this copies the component's
    // settings in.
    UpdateFlareRecord();
}

void LensFlare::RemoveFromManager()
{
    GetFlareManager().DeleteFlare(m_Handle);
    // Makes later transform messages and loads return early instead of writing to a slot that may
    // have a new owner.
    m_Handle = -1;
}

// Copies the component into its record. Code that changes the public fields must call this for the
// change to show. Does nothing until the component has a handle and a game object.
void LensFlare::UpdateFlareRecord()
{
    if (m_Handle == -1 || GetGameObjectPtr() == nullptr)
        return;
    const Transform& transform = GetTransform();
    const Vector3f position =
        m_Directional ? transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform.GetPosition();
    // A flare reference that doesn't resolve is stored as 0, and the record then draws nothing.
    const int32_t flare = DereferenceAs<Flare>(m_Flare.GetInstanceID()) != nullptr ? m_Flare.GetInstanceID() : 0;
    FlareManager& manager = GetFlareManager();
    if (size_t(m_Handle) >= manager.GetRecords().size())
        return;
    FlareManager::Record& record = manager.GetRecords()[size_t(m_Handle)];
    record.color = m_Color;
    record.position = position;
    record.flare = flare;
    record.ignoreLayers = m_IgnoreLayers.m_Bits;
    record.brightness = m_Brightness;
    record.fadeSpeed = m_FadeSpeed;
    record.directional = m_Directional;
}

// --- FlareLayer ----------------------------------------------------------------------------------

FlareLayer::~FlareLayer() = default;

void FlareLayer::AddToManager()
{
    // May be null when the object has no plain camera; AddCamera ignores that and no fades are
    // kept.
    m_Camera = CameraOnGameObject(*this);
    GetFlareManager().AddCamera(m_Camera);
}

void FlareLayer::RemoveFromManager()
{
    // The pointer serves only as a map key and is not dereferenced. Null removes nothing, because
    // AddCamera never stores it.
    GetFlareManager().RemoveCamera(m_Camera);
    m_Camera = nullptr;
}
