/*
 * Turns sprite references into streamed triangles, singly through Render or in runs through
 * RenderMultiple and RenderBatch. The sprite is looked up by instance ID at each use, so one that
 * does not resolve gives no geometry. SetSprite and AfterLoad refresh what depends on it: the
 * bounds are marked dirty for UpdateTransformInfo, and the texture goes into the property block
 * that the draws hand to the device. The tint is not in that block; it is packed into the vertex
 * colours as geometry is copied. Class start-up also installs the default material load, a
 * RectTransform hook and the binding for sprite curves.
 */
#include "Runtime/MeshRendering/SpriteRenderer.h"

#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/VertexData.h"
#include "Runtime/MeshRendering/VertexFormat.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(SpriteRenderer)

namespace
{
// The value itself is not read; the constant exists so that its initialiser runs during static
// initialisation and hands the class's functions to the engine class table.
const bool s_SpriteRendererProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass,
                                                     &SpriteRenderer::InitializeClass, nullptr,
                                                     &SpriteRenderer::CleanupClass});
    return true;
}();

// Bits 0, 2 and 3. With the bits 1 and 7 of the mask below, the two give the stream layouts used
// here: 0x0D and 0x8F.
constexpr uint32_t kSpriteBaseChannels = 0x0Du;
constexpr uint32_t kSpriteNormalTangentChannels = 0x82u;
constexpr int kSpriteClassID = 213;

// Held by instance ID: a destroyed material then reads as none.
int32_t s_SpriteDefaultMaterialID = 0;
SpriteRendererAnimationBinding* s_SpriteBinding = nullptr;
FastPropertyName s_SpriteMainTex;
FastPropertyName s_SpriteMainTexTexelSize;

// Guarded so that it can be called repeatedly. InitializeClass calls it, and so does the static
// SetTextureProperties, which therefore does not rely on class start-up having run. Validity of
// the first name stands for both.
void EnsureSpritePropertyNames()
{
    if (!s_SpriteMainTex.IsValid())
    {
        s_SpriteMainTex.Init("_MainTex");
        s_SpriteMainTexTexelSize.Init("_MainTex_TexelSize");
    }
}

// Without player settings this answers false, so colours are then packed unconverted.
bool SpriteColorSpaceIsLinear()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->m_ActiveColorSpace == 1;
}

// The sRGB curve has a linear toe up to 0.04045 and a power segment up to 1; from 1 upwards a
// plain 2.2 power takes over, which also gives 1 at 1. Example: 0.5 becomes (0.555 / 1.055)^2.4,
// about 0.214.
float SpriteGammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.2f);
}

uint8_t SpriteColorByte(float c)
{
    // Written as a negated comparison so that NaN also yields 0; converting NaN to an integer
    // further down would be undefined.
    if (!(c > 0.0f))
        return 0;
    if (c > 1.0f)
        return 255;
    return uint8_t(std::floor(c * 255.0f + 0.5f));
}

// The two formats are function statics, so both draw paths share them and each is looked up
// lazily. channelMask describes the streamed vertices and must come from GetRequiredChannels:
// anything other than the base mask selects the format with normals and tangents. The mask in
// channels is what the pass reads. Returns null when there is no format.
VertexDeclaration* SpriteDeclaration(uint32_t channelMask, const VertexChannelBindings& channels)
{
    static VertexFormat::Lazy s_Base{kSpriteBaseChannels, nullptr};
    static VertexFormat::Lazy s_WithNormals{kSpriteBaseChannels | kSpriteNormalTangentChannels, nullptr};
    VertexFormat* format = VertexFormat::GetLazy(channelMask == kSpriteBaseChannels ? s_Base : s_WithNormals);
    return format != nullptr ? format->GetVertexDeclaration(channels.channelMask, nullptr) : nullptr;
}

// The kind check is what makes the downcast valid: a batch node may belong to another renderer
// type. The static_cast also adjusts the pointer, since IBatchRenderNode is the second base of
// SpriteRenderer.
const SpriteRenderer* SpriteOfItem(const BatchInstanceData& item)
{
    return item.node != nullptr && item.node->GetRendererKind() == kRendererSprite
               ? static_cast<const SpriteRenderer*>(item.node)
               : nullptr;
}
} // namespace

SpriteRenderer::SpriteRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererSprite, label, mode)
{
    // Both shadow flags start off for sprites, overriding what the base constructor set up.
    m_CastShadows = 0;
    m_ReceiveShadows = 0;
}

SpriteRenderer::~SpriteRenderer() = default;

template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
}

ORVEX_IMPLEMENT_TRANSFER(SpriteRenderer)

namespace
{
// A RectTransform added beside a sprite renderer takes the sprite's size and pivot.
bool SpriteShapeForRectTransform(Object& renderer, RectTransformSpriteShape& shape)
{
    // The cast relies on the hook being called with a SpriteRenderer. When the sprite does not
    // resolve, shape is left untouched and false is returned.
    Sprite* sprite = DereferenceAs<Sprite>(static_cast<SpriteRenderer&>(renderer).GetSprite().GetInstanceID());
    if (sprite == nullptr)
        return false;
    const Rectf& rect = sprite->GetRect();
    const float pixelsToUnits = sprite->GetPixelsToUnits();
    // Pixels become units: a 200 by 100 rect at 100 pixels per unit gives a size of 2 by 1. The
    // bounds below are taken as the sprite reports them, without this division.
    shape.size = Vector2f(rect.width / pixelsToUnits, rect.height / pixelsToUnits);
    const AABB bounds = sprite->GetBounds();
    shape.boundsCenter = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
    shape.boundsExtent = Vector2f(bounds.GetExtent().x, bounds.GetExtent().y);
    return true;
}
} // namespace

void SpriteRenderer::InitializeClass()
{
    SetRectTransformSpriteShapeHook(&SpriteShapeForRectTransform);
    EnsureSpritePropertyNames();
    // The built-in material is loaded from a callback because this function may run before
    // graphics are initialised. Until the callback has run, GetDefaultMaterial yields null.
    GlobalCallbacks::Get().didInitializeGraphics.Register(&SpriteRenderer::LoadDefaultMaterial);
    SpriteRendererAnimationBinding::Register(GetMecanimAnimation());
}

void SpriteRenderer::CleanupClass()
{
    GlobalCallbacks::Get().didInitializeGraphics.Unregister(&SpriteRenderer::LoadDefaultMaterial);
    SpriteRendererAnimationBinding::Cleanup();
    SetRectTransformSpriteShapeHook(nullptr);
    s_SpriteDefaultMaterialID = 0;
}

void SpriteRenderer::LoadDefaultMaterial()
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // The ID is tested first so that a missing built-in resource leaves the current default in
    // place instead of clearing it. Once past this test, a resource that is not a Material does
    // clear it, because the cast gives null.
    if (resources.GetResourceInstanceID(Material::kClassID, "Sprites-Default.mat") == 0)
        return;
    SetDefaultMaterial(
        dynamic_cast<Material*>(resources.GetResource(Material::kClassID, "Sprites-Default.mat")));
}

Material* SpriteRenderer::GetDefaultMaterial()
{
    return DereferenceAs<Material>(s_SpriteDefaultMaterialID);
}

void SpriteRenderer::SetDefaultMaterial(Material* material)
{
    s_SpriteDefaultMaterialID = material != nullptr ? material->GetInstanceID() : 0;
}

// A reset renderer gets exactly one material slot. If the default material is not loaded, the slot
// is still created but holds a null reference.
void SpriteRenderer::ResetWithContext()
{
    Super::ResetWithContext();
    SetMaterialCount(1);
    Material* material = GetDefaultMaterial();
    SetMaterial(PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0), 0);
}

// Loading writes m_Sprite directly, without SetSprite, so the bounds and the texture properties
// have to be refreshed here.
void SpriteRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    MarkBoundsDirty();
    UpdatePropertyBlock();
}

Sprite* SpriteRenderer::ResolveSprite() const
{
    return DereferenceAs<Sprite>(m_Sprite.GetInstanceID());
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    // The comparison is between references, so assigning the same sprite again does not rebuild
    // the property block.
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    MarkBoundsDirty();
    UpdatePropertyBlock();
}

void SpriteRenderer::SetTextureProperties(MaterialPropertyBlock& block, const Texture2D* texture)
{
    EnsureSpritePropertyNames();
    if (texture == nullptr)
    {
        // Texture ID 0 and a zero size are written explicitly, so a block reused from an earlier
        // sprite does not keep that sprite's texture.
        const float zero[4] = {0, 0, 0, 0};
        block.SetTexture(s_SpriteMainTex.index, kTexDim2D, 0);
        block.SetVector(s_SpriteMainTexTexelSize.index, zero);
        return;
    }
    // Packed as texel width, texel height, width, height, with the sizes taken from the GL
    // dimensions.
    const float texel[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                            float(texture->GetGLHeight())};
    block.SetTexture(s_SpriteMainTex.index, kTexDim2D, uint32_t(texture->GetTextureID()));
    block.SetVector(s_SpriteMainTexTexelSize.index, texel);
}

void SpriteRenderer::UpdatePropertyBlock()
{
    Sprite* sprite = ResolveSprite();
    // Without a sprite the block keeps its last contents. That does not show, because both draw
    // paths skip a renderer whose sprite does not resolve.
    if (sprite == nullptr)
        return;
    MaterialPropertyBlock& block = GetOrCreatePropertyBlock();
    SetTextureProperties(block, sprite->GetTexture());
    // The hash has to follow the writes above, since it is computed from the block's contents; a
    // later change to the block needs it computed again.
    block.ComputeHash();
}

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = ResolveSprite();
    // A missing sprite gives a zero-size box at the local origin, which UpdateTransformInfo then
    // moves to the object's position.
    m_TransformInfo.localAABB =
        sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    if (m_TransformDirty)
        m_TransformInfo.transformType = transform.LocalToWorldMatrix(m_TransformInfo.worldMatrix);
    // The low three bits are replaced by 2 whatever the transform reported, and the higher bits
    // are kept: 0x9 becomes 0xA. This happens on every call, even when the matrix was not
    // recomputed.
    m_TransformInfo.transformType = (m_TransformInfo.transformType & ~7u) | 2u;
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Recomputed unconditionally, because either the matrix or the local box may have changed. It
    // must come after both updates above.
    TransformAABBSlow(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

bool SpriteRenderer::GetGeometryCounts(int& vertexCount, int& indexCount) const
{
    Sprite* sprite = ResolveSprite();
    if (sprite == nullptr)
        return false;
    vertexCount = int(sprite->GetRenderData().vertices.size());
    indexCount = int(sprite->GetRenderData().indices.size());
    return true;
}

// Empty arrays are reported as null, because data() on an empty vector may return a non-null
// pointer. RenderBatch relies on this to skip such sprites.
void SpriteRenderer::GetGeometry(const void*& vertices, const uint16_t*& indices) const
{
    vertices = nullptr;
    indices = nullptr;
    Sprite* sprite = ResolveSprite();
    if (sprite == nullptr)
        return;
    const SpriteRenderData& data = sprite->GetRenderData();
    vertices = data.vertices.empty() ? nullptr : data.vertices.data();
    indices = data.indices.empty() ? nullptr : data.indices.data();
}

uint32_t SpriteRenderer::GetRequiredChannels(const VertexChannelBindings& channels)
{
    uint32_t mask = kSpriteBaseChannels;
    // Either bit is enough to add both, so a pass that reads only 0x02 still gets the 0x8F layout.
    // That keeps the result to the two masks SpriteDeclaration has formats for.
    if ((channels.channelMask & kSpriteNormalTangentChannels) != 0)
        mask |= kSpriteNormalTangentChannels;
    return mask;
}

uint32_t SpriteRenderer::PackVertexColor(const ColorRGBAf& color, bool linear)
{
    ColorRGBAf c = color;
    if (linear)
    {
        // Alpha is coverage rather than light, so it stays as given. Example: 0.5 in red packs to
        // 55 with linear set and to 128 without, while 0.5 in alpha packs to 128 in both cases.
        c.r = SpriteGammaToLinear(c.r);
        c.g = SpriteGammaToLinear(c.g);
        c.b = SpriteGammaToLinear(c.b);
    }
    return ColorRGBA32(SpriteColorByte(c.r), SpriteColorByte(c.g), SpriteColorByte(c.b), SpriteColorByte(c.a))
        .GetUInt32();
}

void SpriteRenderer::Render(int, const VertexChannelBindings& channels)
{
    int vertexCount = 0;
    int indexCount = 0;
    const void* vertices = nullptr;
    const uint16_t* indices = nullptr;
    // Counts are checked before a chunk is requested, so a sprite that is missing or has no
    // vertices or indices costs nothing on the device.
    if (!GetGeometryCounts(vertexCount, indexCount) || vertexCount <= 0 || indexCount < 1)
        return;
    GetGeometry(vertices, indices);
    const uint32_t channelMask = GetRequiredChannels(channels);
    const uint32_t stride = CalculateVertexStride(channelMask, kDefaultChannelFormats);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    void* outVertices = nullptr;
    uint16_t* outIndices = nullptr;
    if (vbo == nullptr || !vbo->GetChunk(stride, uint32_t(vertexCount), uint32_t(indexCount),
                                         kPrimitiveTriangles, &outVertices, &outIndices))
        return;
    // The identity matrix leaves the streamed vertices in the sprite's own space. RenderBatch
    // differs: it passes each item's world matrix along with the geometry.
    Matrix4x4f identity;
    identity.SetIdentity();
    CopyTransformedGeometry(outVertices, outIndices, channelMask, identity, vertices, vertexCount, indices,
                            indexCount, PackVertexColor(m_Color, SpriteColorSpaceIsLinear()), 0);
    // The chunk is released with the counts actually written, and this has to happen before
    // DrawChunk draws it. The property block is set in between so that it applies to this draw.
    vbo->ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
    if (m_PropertyBlock != nullptr)
        device.SetMaterialProperties(*m_PropertyBlock);
    vbo->DrawChunk(channels, SpriteDeclaration(channelMask, channels));
}

void SpriteRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count,
                                    const VertexChannelBindings& channels, bool)
{
    // Items whose sprite does not resolve add nothing; RenderBatch skips them.
    size_t runStart = 0;
    int runIndices = 0;
    int runVertices = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const SpriteRenderer* renderer = SpriteOfItem(instances[i]);
        int vertexCount = 0;
        int indexCount = 0;
        if (renderer == nullptr || !renderer->GetGeometryCounts(vertexCount, indexCount))
            continue;
        // A run is closed before the item that would overflow it: 1500 indices followed by 600
        // would make 2100, over 2048, so the 1500 are drawn and the 600 start a new run. The
        // runIndices > 0 test lets a single sprite above the limit form a batch of its own,
        // because sprites are not split.
        if (runIndices > 0 && runIndices + indexCount > kSpriteBatchMaxIndices)
        {
            RenderBatch(instances + runStart, i - runStart, runIndices, runVertices, channels);
            runStart = i;
            runIndices = 0;
            runVertices = 0;
        }
        runIndices += indexCount;
        runVertices += vertexCount;
    }
    // Draws the last open run. With no items, or none that resolve, the totals are zero and
    // RenderBatch returns at once.
    RenderBatch(instances + runStart, count - runStart, runIndices, runVertices, channels);
}

void SpriteRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, int indexTotal,
                                 int vertexTotal, const VertexChannelBindings& channels)
{
    if (count == 0 || indexTotal == 0 || vertexTotal == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const SpriteRenderer* first = SpriteOfItem(instances[0]);
    // One property block serves the whole batch, so the items of a run need to share the first
    // item's texture. Tints may differ, because they travel in the vertices.
    if (first != nullptr && first->GetPropertyBlock() != nullptr)
        device.SetMaterialProperties(*first->GetPropertyBlock());
    const uint32_t channelMask = GetRequiredChannels(channels);
    // Taken before the geometry is submitted so that each sprite can be marked with it; the
    // matching InsertCPUFence follows EndDynamicBatching. Keep the two paired, with no other fence
    // inserted between them.
    const CPUFence fence = device.GetNextCPUFence();
    VertexDeclaration* declaration = SpriteDeclaration(channelMask, channels);
    const uint32_t stride = CalculateVertexStride(channelMask, kDefaultChannelFormats);
    // The totals reserve the space that the loop below fills, so they must cover the same items
    // with the same counts that RenderMultiple summed. If the device refuses, no sprite is marked
    // and no fence is inserted.
    if (!device.BeginDynamicBatching(channels, channelMask, stride, declaration, uint32_t(vertexTotal),
                                     uint32_t(indexTotal), kPrimitiveTriangles))
        return;
    const bool linear = SpriteColorSpaceIsLinear();
    for (size_t i = 0; i < count; ++i)
    {
        const SpriteRenderer* renderer = SpriteOfItem(instances[i]);
        int vertexCount = 0;
        int indexCount = 0;
        if (renderer == nullptr || !renderer->GetGeometryCounts(vertexCount, indexCount))
            continue;
        const void* vertices = nullptr;
        const uint16_t* indices = nullptr;
        renderer->GetGeometry(vertices, indices);
        if (vertices == nullptr || indices == nullptr)
            continue;
        if (Sprite* sprite = renderer->ResolveSprite())
            sprite->MarkUsedByBatch(fence);
        // The matrix comes from the batch item rather than the renderer, and the colour is packed
        // per sprite, so differently placed and tinted sprites fit in one draw.
        BatchRawDataTransform raw;
        raw.matrix = instances[i].worldMatrix;
        raw.color = PackVertexColor(renderer->m_Color, linear);
        device.DynamicBatchRawData(&raw, vertices, vertexCount, indices, indexCount, 0);
    }
    device.EndDynamicBatching(0);
    device.InsertCPUFence();
}

// --- Animation binding ---------------------------------------------------------------------------

float SpriteRendererAnimationBinding::GetFloatValue(const BoundCurve&) const
{
    return 0.0f;
}

void SpriteRendererAnimationBinding::SetFloatValue(const BoundCurve&, float) const {}

void SpriteRendererAnimationBinding::SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const
{
    // Going through SetSprite also refreshes the bounds and the texture properties. A target that
    // is null or of another type is ignored.
    if (auto* renderer = dynamic_cast<SpriteRenderer*>(bind.target))
        renderer->SetSprite(PPtr<Sprite>(instanceID));
}

int32_t SpriteRendererAnimationBinding::GetPPtrValue(const BoundCurve& bind) const
{
    auto* renderer = dynamic_cast<SpriteRenderer*>(bind.target);
    return renderer != nullptr ? renderer->GetSprite().GetInstanceID() : 0;
}

bool SpriteRendererAnimationBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                     GenericBinding& outBinding) const
{
    if (!isPPtrCurve || attribute != "m_Sprite")
        return false;
    // There is just one bindable attribute, so 0 is enough to identify it. Float curves are
    // refused even when they name m_Sprite.
    outBinding.attribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::BindValue(Object&, const GenericBinding&, BoundCurve&) const
{
    // Returns the sprite class ID, 213, not the renderer's own 212.
    return kSpriteClassID;
}

std::string SpriteRendererAnimationBinding::SerializedPropertyPathToCurveAttribute(Object&, const char*) const
{
    return std::string();
}

std::string SpriteRendererAnimationBinding::CurveAttributeToSerializedPath(const BoundCurve&) const
{
    return std::string();
}

void SpriteRendererAnimationBinding::Register(IAnimation* animation)
{
    // One shared binding serves all sprite renderers. A second call does nothing until Cleanup has
    // reset the pointer, so the binding is neither leaked nor registered twice.
    if (animation == nullptr || s_SpriteBinding != nullptr)
        return;
    s_SpriteBinding = new SpriteRendererAnimationBinding();
    animation->RegisterBinding(SpriteRenderer::kClassID, kBindingType, s_SpriteBinding);
}

void SpriteRendererAnimationBinding::Cleanup()
{
    delete s_SpriteBinding;
    s_SpriteBinding = nullptr;
}
