#pragma once
// SpriteRenderer (class ID 212): draws a Sprite tinted by a colour. Each draw streams the sprite's
// small vertex and index arrays into the device's dynamic vertex buffer; runs of sprites go into
// dynamic batches of at most 2048 indices. The sprite's texture reaches the shader through the
// renderer's property block ("_MainTex", "_MainTex_TexelSize"); the default material is the
// built-in "Sprites-Default.mat". Main thread only.

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/MeshRendering/BatchMeshInterfaces.h"
#include "Runtime/ObjectModel/AnimationModuleInterface.h"
#include "Runtime/PlatformServices/Math/Color.h"

#include <cstdint>

class Material;
class MaterialPropertyBlock;
class Sprite;
class Texture2D;

// At most this many indices per sprite batch.
constexpr int kSpriteBatchMaxIndices = 2048;

class SpriteRenderer : public Renderer, public IBatchRenderNode
{
    ORVEX_OBJECT_CLASS(SpriteRenderer, Renderer, 212, false)
    ORVEX_DECLARE_TRANSFER
public:
    SpriteRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    void AfterLoad(int mode) override;
    void ResetWithContext() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;

    // BaseRenderer.
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    bool SupportsBatching() const override { return true; }
    void RenderMultiple(const BatchInstanceData* instances, size_t count,
                        const VertexChannelBindings& channels, bool dynamicBatchingAllowed) override;
    const IBatchRenderNode* GetBatchRenderNode() const override { return this; }
    uint8_t GetRendererKind() const override { return kRendererSprite; }
    int32_t GetRendererInstanceID() const override { return GetInstanceID(); }

    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }

    // False without a sprite.
    bool GetGeometryCounts(int& vertexCount, int& indexCount) const;
    // The sprite's 20-byte vertices and 16-bit indices, or nulls.
    void GetGeometry(const void*& vertices, const uint16_t*& indices) const;
    // Position, colour and uv (0x0D), plus normal and tangent (0x82) when the pass reads them.
    static uint32_t GetRequiredChannels(const VertexChannelBindings& channels);
    // A run of sprites as one dynamic batch.
    static void RenderBatch(const BatchInstanceData* instances, size_t count, int indexTotal, int vertexTotal,
                            const VertexChannelBindings& channels);
    // The colour bytes (r, g, b, a in memory order) sprites carry: linear converts r, g, b from
    // sRGB first; then clamped and floor(c * 255 + 0.5).
    static uint32_t PackVertexColor(const ColorRGBAf& color, bool linear);
    // "_MainTex" and "_MainTex_TexelSize" of the texture (none and zeros without one).
    static void SetTextureProperties(MaterialPropertyBlock& block, const Texture2D* texture);

    // The default material (null until graphics initialisation loaded it).
    static Material* GetDefaultMaterial();
    // What the graphics-start load stores (tests set their own; null clears it).
    static void SetDefaultMaterial(Material* material);
    static void LoadDefaultMaterial();
    static void InitializeClass();
    static void CleanupClass();

private:
    void UpdatePropertyBlock();
    Sprite* ResolveSprite() const;

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
};

// Object-reference curves on "m_Sprite" swap the renderer's sprite.
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override;
    void SetFloatValue(const BoundCurve& bind, float value) const override;
    void SetPPtrValue(const BoundCurve& bind, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bind) const override;
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                         GenericBinding& outBinding) const override;
    int BindValue(Object& target, const GenericBinding& binding, BoundCurve& outBound) const override;
    std::string SerializedPropertyPathToCurveAttribute(Object& target,
                                                       const char* propertyPath) const override;
    std::string CurveAttributeToSerializedPath(const BoundCurve& bind) const override;

    static constexpr int kBindingType = 23;
    // Creates the binding and registers it with `animation` for class 212; null does nothing.
    static void Register(IAnimation* animation);
    static void Cleanup();
};
