#pragma once
// CanvasRenderer (class 222): the drawable state of one UI element (quads, colour, material,
// texture, mask flag). Scripts push state in; the renderer records what changed as dirty bits and
// copies the changes into its instructions when its canvas prepares. It belongs to the nearest
// canvas at or above its game object.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/TextAndCanvas/CanvasRenderData.h"

#include <cstdint>

class Material;
class Texture;

namespace UI
{
class Canvas;

class CanvasRenderer : public Component
{
    ORVEX_OBJECT_CLASS(CanvasRenderer, Component, 222, false)
    ORVEX_DECLARE_TRANSFER
public:
    // Dirty bits; the copy steps run in the order of kCopyOrder.
    enum DirtyBits : uint16_t
    {
        kDirtyRect = 0x001,
        kDirtyMatrix = 0x002,
        kDirtyLocalBounds = 0x004,
        kDirtyMaterial = 0x008,
        kDirtyKind = 0x010,
        kDirtyVertices = 0x020,
        kDirtyColor = 0x040,
        kDirtyAlpha = 0x080,
        kDirtySortIndex = 0x100,
        kDirtyForced = 0x200,
        kDirtyAllCopies = 0x1FF,
    };
    static const uint16_t kCopyOrder[9];

    CanvasRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    static void InitializeClass();

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void PrepareForDestroy() override;

    // Message handlers.
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged();

    // Always marks the colour, even when it is the stored one.
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetMaskFlag(bool mask);
    bool GetMaskFlag() const { return m_IsMask; }
    void SetMaterial(Material* material, Texture* texture);
    // The stored material when it still resolves to a Material.
    Material* GetMaterial() const;
    int32_t GetMaterialInstanceID() const { return m_Material; }
    int32_t GetTextureInstanceID() const { return m_Texture; }
    // A null source sets no vertices.
    void SetVertices(const UIVertex* source, size_t count);
    const UIVertex* GetVertices() const { return m_Vertices; }
    size_t GetVertexCount() const { return m_VertexCount; }
    void Clear();
    int32_t GetAbsoluteDepth() const;

    int32_t GetStencilPushMaterial() const { return m_StencilPushMaterial; }
    int32_t GetStencilPopMaterial() const { return m_StencilPopMaterial; }
    void SetStencilMaterials(int32_t push, int32_t pop)
    {
        m_StencilPushMaterial = push;
        m_StencilPopMaterial = pop;
    }

    uint16_t GetDirtyBits() const { return m_DirtyFlags; }
    void SetDirtyBits(uint16_t bits) { m_DirtyFlags |= bits; }
    Canvas* GetCanvas() const { return m_Canvas; }
    // Looks the canvas up again (nearest Canvas on the game object or above).
    Canvas* LookUpCanvas();
    // The canvas is going: the renderer leaves its dirty set and no longer points at it.
    void ForgetCanvas(const Canvas& canvas);
    // Enters the dirty set of its canvas; nothing without one.
    void MarkDirty();

    // Attaches the first (or, for a mask's closer, the second) handle to the rebuilding canvas's
    // list when the renderer belongs to that canvas; all copy bits are then set. Whether it did.
    bool AttachToCanvas(Canvas& rebuilding, bool second);
    UIInstructionHandle& GetFirstHandle() { return m_FirstHandle; }
    UIInstructionHandle& GetSecondHandle() { return m_SecondHandle; }
    // Copies the changed state into the attached instructions (see the bit table).
    void CopyToInstructions();

    // The canvas whose dirty set holds the renderer, 0 for none (the manager keeps it).
    int32_t m_DirtyCanvasID = 0;

private:
    void FreeVertices();
    void SetOwnerOrderDirty();
    void CopyStep(uint16_t bit, UIInstruction& instruction, bool second);

    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    UIVertex* m_Vertices = nullptr;
    size_t m_VertexCount = 0;
    int32_t m_Material = 0;
    int32_t m_StencilPushMaterial = 0;
    int32_t m_StencilPopMaterial = 0;
    int32_t m_Texture = 0;
    uint16_t m_DirtyFlags = 0;
    bool m_IsMask = false;
    Canvas* m_Canvas = nullptr;
    UIInstructionHandle m_FirstHandle;
    UIInstructionHandle m_SecondHandle;
};
} // namespace UI
