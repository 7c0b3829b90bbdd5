#pragma once
// Sprite (class ID 213): a rectangle of a Texture2D prepared for 2D drawing: pivot, nine-slice
// border, pixels-per-unit scale and a small render mesh whose UVs follow from a position rule.
// The mesh is a quad, or a tight mesh traced from the texture's alpha (SpriteMeshGeneration.h).

#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/UserList.h"

#include <cstdint>
#include <vector>

class Texture2D;

// Only pos is stored; the UV comes from the render data's uvTransform.
struct SpriteVertex
{
    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);

    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// settingsRaw bits.
enum SpriteSettingsBits : uint32_t
{
    kSpritePacked = 1u << 0,
    kSpriteRectanglePacking = 1u << 1, // clear: tight packing
    kSpriteTightMesh = 1u << 6,
};

enum SpriteMeshType
{
    kSpriteMeshFullRect = 0,
    kSpriteMeshTight = 1,
};

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    Rectf textureRect;
    Vector2f textureRectOffset = Vector2f(0, 0);
    uint32_t settingsRaw = 0; // bits outside SpriteSettingsBits are kept as stored
    Vector4f uvTransform = Vector4f(1, 0, 1, 0);
    bool uvsDirty = true; // not stored

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Sprite : public NamedObject
{
    ORVEX_OBJECT_CLASS(Sprite, NamedObject, 213, false)
    ORVEX_DECLARE_TRANSFER
public:
    Sprite(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Sprite() override;

    void Reset() override;
    void AfterLoad(int mode) override;
    // Tells the users (renderers) before the sprite goes.
    void PrepareForDestroy() override;

    // Fills the sprite from a texture (not null): the quad, or a tight mesh when asked and the
    // texture has CPU pixels and the rectangle is at least 32 x 32.
    bool Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                    uint32_t extrude, int meshType, const Vector4f& border);
    // Recomputes the vertex UVs from uvTransform and the texture's uploaded size when they are
    // dirty (or forced) and the texture exists.
    void UpdateUVs(bool force);
    // The outlines of the opaque area in sprite units; extrude -1 takes m_Extrude.
    void GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection,
                         std::vector<std::vector<Vector2f>>& outlines, int extrude);
    AABB GetBounds() const;

    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderData() { return m_RD; }
    Texture2D* GetTexture() const;
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    UserList& GetUsers() { return m_Users; }
    // A renderer that batches the sprite stamps the device fence after which a threaded device
    // no longer reads its vertices; destruction waits for it first.
    void MarkUsedByBatch(uint32_t fence)
    {
        m_BatchFence = fence;
        m_UsedByBatch = true;
    }
    bool IsUsedByBatch() const { return m_UsedByBatch; }
    uint32_t GetBatchFence() const { return m_BatchFence; }

    // Every live sprite's UVs become dirty (texture quality or reload changes the uploaded sizes).
    static void MarkAllSpriteUVsDirty();
    // Installs MarkAllSpriteUVsDirty as the textures' reload notice.
    static void InstallTextureReloadNotice();

private:
    Rectf m_Rect;
    Vector2f m_Offset = Vector2f(0, 0);
    Vector4f m_Border = Vector4f(0, 0, 0, 0);
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    UserList m_Users;
    uint32_t m_BatchFence = 0; // not stored
    bool m_UsedByBatch = false;
};

// UV rectangles as (xMin, yMin, xMax, yMax) over the texture's uploaded size; (0, 0, 1, 1)
// without a texture.
Vector4f GetSpriteOuterUV(const Sprite& sprite);
Vector4f GetSpriteInnerUV(const Sprite& sprite);
// (left, bottom, right, top) of the rectangle that the texture rectangle leaves out.
Vector4f GetSpritePadding(const Sprite& sprite);
