/*
 * Builds, stores and measures sprites: a rectangle of a texture, a small mesh in pivot-relative
 * units and the rule that turns mesh positions into UVs. Initialize or a load fills the render
 * data and marks the UVs dirty; UpdateUVs later computes them, once the texture has an uploaded
 * size. A texture reload notice, installed when the class is initialised, marks the sprites dirty
 * again. The free functions at the end derive UV rectangles and padding from the same render data.
 */
#include "Runtime/GraphicsResources/Sprite.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"
#include "Runtime/GraphicsResources/SpriteMeshGeneration.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cassert>
#include <cstdio>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Sprite)

namespace
{
void InitializeSpriteClass()
{
    Sprite::InstallTextureReloadNotice();
}

// The notice is a plain function pointer held by Texture, so it is taken back when the Sprite
// class is cleaned up.
void CleanupSpriteClass()
{
    Texture::SetSpritesReloadNotice(nullptr);
}

const bool s_SpriteProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{Sprite::kClassID, &Sprite::RegisterClass, &InitializeSpriteClass, nullptr, &CleanupSpriteClass});
    return true;
}();

constexpr int kSpriteVertexVersion = 2;
constexpr int kRectTight = 32; // smaller rectangles always get the quad
} // namespace

template <class TransferFunction> void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSpriteVertexVersion);
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(pos, "pos");
        // Version 1 data also carried uv, and only SafeReadTransfer checks the stored version. The
        // value read is provisional: loading marks the UVs dirty, and UpdateUVs overwrites it.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsVersionAtMost(1))
                transfer.Transfer(uv, "uv");
    }
}

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // The indices are 16-bit and may end off a word boundary: 3 indices take 6 bytes. Aligning
        // here fixes where textureRect starts, so this call is part of the stored layout.
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
    }
}

Sprite::Sprite(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_Users(this) {}

Sprite::~Sprite() = default;

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // The texture is the only object reference a sprite stores, so remapping goes straight to
        // the render data.
        m_RD.Transfer(transfer);
        return;
    }
    else
    {
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_RD, "m_RD");
        transfer.Align();
        if (!transfer.IsReading())
            return;
        // The flag is not stored, so loaded vertices must be marked by hand or they would keep
        // stale or zero UVs.
        m_RD.uvsDirty = true;
        // Stored indices come from outside: a renderer would read past the vertices.
        bool valid = m_RD.indices.size() % 3 == 0;
        // With 4 vertices the indices 0 to 3 pass and 4 fails. An empty mesh passes too, since 0
        // is a multiple of 3.
        for (uint16_t index : m_RD.indices)
            valid = valid && index < m_RD.vertices.size();
        if (!valid)
        {
            char text[256];
            std::snprintf(text, sizeof(text), "Sprite '%s' has corrupt stored mesh data (%zu vertices, %zu indices)",
                          GetName(), m_RD.vertices.size(), m_RD.indices.size());
            ErrorStringObject(text, GetInstanceID());
            // Both arrays are emptied together, so no index is left without its vertex; the sprite
            // stays loaded with nothing to draw.
            m_RD.vertices.clear();
            m_RD.indices.clear();
        }
    }
}

ORVEX_IMPLEMENT_TRANSFER(Sprite)

void Sprite::Reset()
{
    // Only the stored values go back to their defaults; the user list and the batch fence describe
    // the live object and stay.
    Super::Reset();
    m_Rect = Rectf();
    m_Offset = Vector2f(0, 0);
    m_Border = Vector4f(0, 0, 0, 0);
    m_RD = SpriteRenderData();
    m_PixelsToUnits = 100.0f;
    m_Extrude = 0;
}

void Sprite::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // If the texture has no uploaded size yet, the UVs simply stay dirty for a later call.
    UpdateUVs(false);
}

void Sprite::PrepareForDestroy()
{
    // Users hear of the deletion as a mesh's users do, then lose the link.
    m_Users.SendMessage(kDidDeleteMesh);
    m_Users.Clear();
    // The wait comes before the base class tears down, because a threaded device may still read
    // the vertices. A fence of 0 means there is nothing to wait for.
    if (m_UsedByBatch && m_BatchFence != 0 && GfxDeviceExists())
        GetGfxDevice().WaitOnCPUFence(m_BatchFence);
    m_UsedByBatch = false;
    Super::PrepareForDestroy();
}

Texture2D* Sprite::GetTexture() const
{
    return DereferenceAs<Texture2D>(m_RD.texture.GetInstanceID());
}

bool Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                        uint32_t extrude, int meshType, const Vector4f& border)
{
    assert(texture != nullptr && "callers reject a missing texture");
    const SharedTextureData* data = texture->GetTextureData();
    // Tracing needs CPU pixels, so a tight request without them, or on a small rectangle, takes
    // the quad branch instead.
    const bool tight = meshType == kSpriteMeshTight && rect.width >= kRectTight && rect.height >= kRectTight &&
                       data != nullptr && data->GetData() != nullptr;

    m_Rect = rect;
    // The offset is the pivot measured from the rectangle's centre, in pixels. A 64x32 rectangle
    // with pivot (0, 0) gives (-32, -16).
    m_Offset = Vector2f(rect.width * (pivot.x - 0.5f), rect.height * (pivot.y - 0.5f));
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = PPtr<Texture2D>(texture->GetInstanceID());

    if (tight)
    {
        // Starts as the whole rectangle because the generator leaves its outputs alone when it
        // fails.
        Rectf covered(0, 0, rect.width, rect.height);
        GenerateSpriteMesh(texture, pixelsToUnits, rect, m_Offset, -1.0f, 0, true, extrude, 1, nullptr,
                           &m_RD.vertices, &m_RD.indices, &covered, &m_RD.uvTransform);
        // The covered area is relative to the sprite's rectangle. Covered x 4 in a rectangle at x
        // 64 becomes texture x 68.
        m_RD.textureRect = Rectf(covered.x + rect.x, covered.y + rect.y, covered.width, covered.height);
        m_RD.settingsRaw |= kSpriteTightMesh;
    }
    else
    {
        const float w = rect.width, h = rect.height, ox = m_Offset.x, oy = m_Offset.y, ppu = pixelsToUnits;
        // This undoes the vertex positions below: pos.x * ppu + rect.x + w / 2 + ox is a texture
        // pixel. With rect.x 10, w 64, ox 0 and ppu 100, the left edge at -0.32 gives -32 + 42 =
        // 10.
        m_RD.uvTransform = Vector4f(ppu, rect.x + w / 2 + ox, ppu, rect.y + h / 2 + oy);
        m_RD.vertices.assign(4, SpriteVertex());
        m_RD.vertices[0].pos = Vector3f((-w / 2 - ox) / ppu, (h / 2 - oy) / ppu, 0);
        m_RD.vertices[1].pos = Vector3f((w / 2 - ox) / ppu, (h / 2 - oy) / ppu, 0);
        m_RD.vertices[2].pos = Vector3f((-w / 2 - ox) / ppu, (-h / 2 - oy) / ppu, 0);
        m_RD.vertices[3].pos = Vector3f((w / 2 - ox) / ppu, (-h / 2 - oy) / ppu, 0);
        // The vertices run top left, top right, bottom left, bottom right; both triangles wind
        // clockwise with y up.
        m_RD.indices = {0, 1, 2, 2, 1, 3};
        m_RD.textureRect = rect;
        // A tight request that fell back to the quad still records the request.
        m_RD.settingsRaw = (m_RD.settingsRaw & ~uint32_t(kSpriteTightMesh)) | ((uint32_t(meshType) & 1u) << 6);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_RD.uvsDirty = true;
    return true;
}

void Sprite::UpdateUVs(bool force)
{
    if (!m_RD.uvsDirty && !force)
        return;
    // Each early return below leaves the flag set, so a sprite whose texture arrives later still
    // gets its UVs.
    const Texture2D* texture = GetTexture();
    if (texture == nullptr)
        return;
    const float width = float(texture->GetGLWidth()), height = float(texture->GetGLHeight());
    if (width <= 0.0f || height <= 0.0f)
        return;
    const Vector4f& t = m_RD.uvTransform;
    // The transform yields texture pixels, and the division brings them to 0..1: pixel 10 of a
    // 128-wide texture becomes 0.078125.
    for (SpriteVertex& vertex : m_RD.vertices)
        vertex.uv = Vector2f((vertex.pos.x * t.x + t.y) / width, (vertex.pos.y * t.z + t.w) / height);
    m_RD.uvsDirty = false;
}

void Sprite::GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection,
                             std::vector<std::vector<Vector2f>>& outlines, int extrude)
{
    const uint32_t useExtrude = extrude == -1 ? m_Extrude : uint32_t(extrude);
    // Passing null for the mesh outputs leaves the sprite's own vertices and indices as they are.
    GenerateSpriteMesh(GetTexture(), m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection,
                       useExtrude, 1, &outlines, nullptr, nullptr, nullptr, nullptr);
}

AABB Sprite::GetBounds() const
{
    const float ppu = m_PixelsToUnits;
    // The box is given as centre and half size, relative to the pivot. For 64x32 at 100 pixels per
    // unit with pivot (0, 0), both are (0.32, 0.16), so the box starts at the pivot and ends at
    // (0.64, 0.32).
    return AABB(Vector3f(-m_Offset.x / ppu, -m_Offset.y / ppu, 0),
                Vector3f(m_Rect.width / (2 * ppu), m_Rect.height / (2 * ppu), 0));
}

void Sprite::MarkAllSpriteUVsDirty()
{
    std::vector<Object*> sprites;
    FindObjectsOfType(kClassID, &sprites, false);
    // This only marks; the new UVs appear at each sprite's next UpdateUVs.
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.uvsDirty = true;
}

void Sprite::InstallTextureReloadNotice()
{
    Texture::SetSpritesReloadNotice(&MarkAllSpriteUVsDirty);
}

namespace
{
bool UploadedSize(const Sprite& sprite, float& width, float& height)
{
    const Texture2D* texture = sprite.GetTexture();
    // A size of zero would be divided by in the callers, so it is treated like a missing texture.
    if (texture == nullptr || texture->GetGLWidth() <= 0 || texture->GetGLHeight() <= 0)
        return false;
    width = float(texture->GetGLWidth());
    height = float(texture->GetGLHeight());
    return true;
}
} // namespace

Vector4f GetSpriteOuterUV(const Sprite& sprite)
{
    float w, h;
    if (!UploadedSize(sprite, w, h))
        return Vector4f(0, 0, 1, 1);
    const Rectf& r = sprite.GetRenderData().textureRect;
    return Vector4f(r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h);
}

Vector4f GetSpriteInnerUV(const Sprite& sprite)
{
    float w, h;
    if (!UploadedSize(sprite, w, h))
        return Vector4f(0, 0, 1, 1);
    const Rectf& r = sprite.GetRenderData().textureRect;
    const Vector4f& b = sprite.GetBorder();
    const Vector4f p = GetSpritePadding(sprite);
    // The border is measured from the full rectangle, but r has already lost the padding, so the
    // padding comes off first. With a left border of 10 and padding of 4, the inner edge lies 6
    // pixels inside r.
    return Vector4f((r.x + b.x - p.x) / w, (r.y + b.y - p.y) / h, (r.GetXMax() - (b.z - p.z)) / w,
                    (r.GetYMax() - (b.w - p.w)) / h);
}

Vector4f GetSpritePadding(const Sprite& sprite)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    const Rectf& rect = sprite.GetRect();
    // Left and bottom are the offset itself; right and top are what remains. A 50-wide texture
    // rectangle at offset 4 in a 64-wide sprite leaves 10 on the right. For a quad all four are 0.
    return Vector4f(rd.textureRectOffset.x, rd.textureRectOffset.y,
                    rect.width - (rd.textureRectOffset.x + rd.textureRect.width),
                    rect.height - (rd.textureRectOffset.y + rd.textureRect.height));
}
