/*
 * Holds one element's color, vertices, material and texture, and copies what changed into its
 * canvas's instructions. Setters raise bits in m_DirtyFlags and MarkDirty enters the renderer in
 * its canvas's set; CanvasManager::CopyDirtyRenderers later calls CopyToInstructions, which runs a
 * CopyStep per raised bit. The first handle leads to the element or mask-push instruction, the
 * second to the mask pop. Changes of structure raise orderDirty on the owning list instead, and
 * AttachToCanvas then links the handles again with all copies due.
 */
#include "Runtime/TextAndCanvas/CanvasRenderer.h"

#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasManager.h"
#include "Runtime/TextAndCanvas/UIMaterials.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace UI
{
ORVEX_IMPLEMENT_OBJECT_CLASS(CanvasRenderer)

const uint16_t CanvasRenderer::kCopyOrder[9] = {kDirtySortIndex, kDirtyMatrix, kDirtyVertices,
                                                kDirtyLocalBounds, kDirtyRect, kDirtyKind,
                                                kDirtyColor, kDirtyAlpha, kDirtyMaterial};

namespace
{
void HandleCanvasRendererTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(int(data.data));
}

void HandleCanvasRendererGroupChanged(Object* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

bool HasNaNComponent(const Vector3f& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
} // namespace

CanvasRenderer::CanvasRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

// The handles and the dirty set are left in PrepareForDestroy, not here; the destructor frees just
// the vertex array.
CanvasRenderer::~CanvasRenderer()
{
    FreeVertices();
}

// Color, vertices, material and mask state are not serialized, so they have to be set again on a
// loaded renderer.
template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(CanvasRenderer)

void CanvasRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleCanvasRendererTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnCanvasGroupChanged, &HandleCanvasRendererGroupChanged, 0);
}

void CanvasRenderer::FreeVertices()
{
    if (m_Vertices != nullptr)
        FreeWithLabel(m_Vertices, GetMemoryLabel());
    m_Vertices = nullptr;
    m_VertexCount = 0;
}

Canvas* CanvasRenderer::LookUpCanvas()
{
    m_Canvas = FindCanvasInParents(GetGameObjectPtr());
    return m_Canvas;
}

void CanvasRenderer::ForgetCanvas(const Canvas& canvas)
{
    // Tested apart from m_Canvas, because LookUpCanvas can move m_Canvas to another canvas while
    // the renderer still sits in the old one's set.
    if (m_DirtyCanvasID == canvas.GetInstanceID())
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemoveDirtyRenderer(*this);
    if (m_Canvas == &canvas)
        m_Canvas = nullptr;
}

void CanvasRenderer::MarkDirty()
{
    // Without a canvas there is no set to join. The raised bits stay in m_DirtyFlags, and
    // AttachToCanvas marks again once a canvas is found.
    if (m_Canvas == nullptr)
        return;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddDirtyRenderer(*m_Canvas, *this);
}

void CanvasRenderer::SetOwnerOrderDirty()
{
    if (m_FirstHandle.owner != nullptr)
        m_FirstHandle.owner->orderDirty = true;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void CanvasRenderer::AfterLoad(int mode)
{
    Component::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // Only an active renderer without an instruction asks for a rebuild. Bit 2 of the mode also
    // stops it: mode 2 or 3 returns here, mode 1 goes on.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_FirstHandle.IsAttached() || (mode & 2) != 0)
        return;
    if (Canvas* canvas = LookUpCanvas())
        canvas->SetOrderDirtyUpwards();
}

void CanvasRenderer::CheckConsistency()
{
    Component::CheckConsistency();
    SetOwnerOrderDirty();
}

void CanvasRenderer::PrepareForDestroy()
{
    DetachUIInstructionHandle(m_FirstHandle);
    DetachUIInstructionHandle(m_SecondHandle);
    Clear();
    // Has to come after Clear, which marks the renderer dirty and may put it back into a set; the
    // manager would otherwise keep a pointer to a destroyed object.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(*this);
    m_Canvas = nullptr;
    Component::PrepareForDestroy();
}

void CanvasRenderer::OnTransformChanged(int mask)
{
    if ((mask & kChangeParent) != 0)
    {
        // Leaves the old canvas's set before the lookup. If no canvas stands above the new parent,
        // MarkDirty returns early and the old entry would stay.
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemoveDirtyRenderer(*this);
        if (Canvas* canvas = LookUpCanvas())
        {
            canvas->SetOrderDirtyUpwards();
            // After a move between canvases the old list still holds this renderer's instruction,
            // so it has to be rebuilt as well as the new one.
            if (m_FirstHandle.owner != nullptr && m_FirstHandle.owner != &canvas->GetRenderData())
                m_FirstHandle.owner->orderDirty = true;
        }
        else
            SetOwnerOrderDirty();
    }
    if ((mask & kChangeSiblingOrder) != 0)
        SetOwnerOrderDirty();
    if ((mask & (kChangePosition | kChangeRotation | kChangeScale)) != 0 && m_Canvas != nullptr &&
        m_Canvas->GetRenderMode() != WorldSpace && m_Canvas->GetPixelPerfect())
        SendMessage(kOnRectTransformDimensionsChange);
    // The owner is already due for a rebuild, and AttachToCanvas then raises kDirtyAllCopies, so
    // marking single parts here would be wasted work.
    if (m_FirstHandle.owner != nullptr && m_FirstHandle.owner->orderDirty)
        return;
    // Alpha is included because other canvas groups may now stand above the element. The rect goes
    // with the matrix, since it is the local bounds carried through it.
    m_DirtyFlags |= kDirtySortIndex | kDirtyAlpha | kDirtyKind | kDirtyMatrix | kDirtyRect;
    MarkDirty();
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    m_DirtyFlags |= kDirtyAlpha;
    MarkDirty();
}

// ---------------------------------------------------------------------------------------------
// State from the scripts

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color.r != m_Color.r || color.g != m_Color.g || color.b != m_Color.b || color.a != m_Color.a)
        m_Color = color;
    m_DirtyFlags |= kDirtyColor;
    MarkDirty();
}

void CanvasRenderer::SetMaskFlag(bool mask)
{
    if (mask == m_IsMask)
        return;
    m_IsMask = mask;
    if (mask)
        CreateStencilMaterials(*this);
    else
        DestroyStencilMaterials(*this);
    // A mask needs a second instruction for its pop, so switching the flag changes the list's
    // structure and not just the material.
    SetOwnerOrderDirty();
    m_DirtyFlags |= kDirtyMaterial;
    MarkDirty();
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    const int32_t materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    const bool materialChanged = materialID != m_Material;
    // A mask's stencil materials are dropped while the old ID is still stored and made again after
    // the new one is in place. A change of texture alone leaves them as they are.
    if (materialChanged)
    {
        DestroyStencilMaterials(*this);
        m_Material = materialID;
        if (m_IsMask)
            CreateStencilMaterials(*this);
    }
    if (!materialChanged && textureID == m_Texture)
        return;
    m_Texture = textureID;
    m_DirtyFlags |= kDirtyMaterial;
    MarkDirty();
}

Material* CanvasRenderer::GetMaterial() const
{
    return DereferenceAs<Material>(m_Material);
}

void CanvasRenderer::SetVertices(const UIVertex* source, size_t count)
{
    if (source == nullptr)
        count = 0;
    // An equal count reuses the array, so the address held by the instruction stays good. Going
    // from 4 to 6 vertices frees the old block and allocates 6 * 60 = 360 bytes; a count of 0
    // leaves no array at all.
    if (count != m_VertexCount)
    {
        FreeVertices();
        if (count != 0)
        {
            m_Vertices = static_cast<UIVertex*>(MallocWithLabel(count * sizeof(UIVertex), 16, GetMemoryLabel(),
                                                                kAllocateOptionNone, __FILE__, __LINE__));
            m_VertexCount = count;
        }
    }
    if (count != 0)
        std::memcpy(static_cast<void*>(m_Vertices), source, count * sizeof(UIVertex));
    // The local bounds come from the positions and the rect from those bounds, so new vertices
    // make all three stale.
    m_DirtyFlags |= kDirtyVertices | kDirtyLocalBounds | kDirtyRect;
    MarkDirty();
}

void CanvasRenderer::Clear()
{
    FreeVertices();
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_Color.r != white.r || m_Color.g != white.g || m_Color.b != white.b || m_Color.a != white.a)
        m_Color = white;
    if (m_Material != 0)
    {
        DestroyStencilMaterials(*this);
        m_Material = 0;
        if (m_IsMask)
            CreateStencilMaterials(*this);
    }
    m_Texture = 0;
    // kDirtyForced lets the copy run even on an inactive object, so the instruction lets go of the
    // freed vertex array.
    m_DirtyFlags |= kDirtyForced | kDirtyColor | kDirtyVertices | kDirtyMaterial | kDirtyLocalBounds | kDirtyRect;
    MarkDirty();
}

int32_t CanvasRenderer::GetAbsoluteDepth() const
{
    return m_FirstHandle.IsAttached() ? m_FirstHandle.absoluteDepth : -1;
}

// ---------------------------------------------------------------------------------------------
// Instructions

bool CanvasRenderer::AttachToCanvas(Canvas& rebuilding, bool second)
{
    // Refuses when a nearer canvas owns the element. The lookup also refreshes m_Canvas, so the
    // MarkDirty below reaches the set of the canvas being rebuilt.
    if (LookUpCanvas() != &rebuilding)
        return false;
    AttachUIInstructionHandle(second ? m_SecondHandle : m_FirstHandle, rebuilding.GetRenderData());
    m_DirtyFlags |= kDirtyAllCopies;
    MarkDirty();
    return true;
}

void CanvasRenderer::CopyStep(uint16_t bit, UIInstruction& instruction, bool second)
{
    switch (bit)
    {
    case kDirtySortIndex:
        // Both instructions of a mask carry the first handle's index: with the push at 3 and the
        // pop at 8, both get sortIndex 3.
        if (!second)
            instruction.sortIndex = m_FirstHandle.instructionIndex;
        else
            instruction.sortIndex = m_FirstHandle.IsAttached() ? m_FirstHandle.instructionIndex : -1;
        break;
    case kDirtyMatrix:
    {
        const UIInstructionHandle& handle = second ? m_SecondHandle : m_FirstHandle;
        Matrix4x4f localToWorld;
        if (Transform* transform = QueryTransform())
            transform->LocalToWorldMatrix(localToWorld);
        else
            localToWorld.SetIdentity();
        // A vertex goes from element space to world space and then to canvas space. The owner is
        // not null here, because CopyToInstructions runs a step only for a handle whose
        // GetInstruction succeeded.
        MultiplyMatrices4x4(&handle.owner->worldToCanvas, &localToWorld, &instruction.matrix);
        break;
    }
    case kDirtyVertices:
        // SetVertices and Clear raise kDirtyVertices because this step is what hands the
        // instruction the array's current address and count.
        instruction.vertices = m_Vertices;
        instruction.vertexCount = m_VertexCount;
        break;
    case kDirtyLocalBounds:
    {
        const float inf = std::numeric_limits<float>::infinity();
        Vector3f lo(inf, inf, inf);
        Vector3f hi(-inf, -inf, -inf);
        for (size_t i = 0; i < m_VertexCount; ++i)
        {
            const Vector3f& p = m_Vertices[i].position;
            lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        instruction.boundsMin = lo;
        instruction.boundsMax = hi;
        break;
    }
    case kDirtyRect:
    {
        // Turns min and max into center and half size: bounds 0..10 by 0..4 give center (5, 2) and
        // half size (5, 2), and an identity matrix leads back to a rect of 10 by 4 at the origin.
        const AABB local((instruction.boundsMin + instruction.boundsMax) * 0.5f,
                         (instruction.boundsMax - instruction.boundsMin) * 0.5f);
        AABB canvasBox;
        TransformAABBByMatrix(local, instruction.matrix, canvasBox);
        Vector3f lo = canvasBox.GetMin();
        Vector3f hi = canvasBox.GetMax();
        // Without vertices the bounds are still infinite, and inf + -inf makes the center NaN.
        // Zeroing both corners then gives an empty rect at the origin. A NaN in any one component
        // resets x and y together.
        if (HasNaNComponent(lo))
            lo.x = lo.y = 0.0f;
        if (HasNaNComponent(hi))
            hi.x = hi.y = 0.0f;
        instruction.rect = Rectf(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        break;
    }
    case kDirtyKind:
        instruction.kind = second ? kUIInstructionMaskPop : (m_IsMask ? kUIInstructionMaskPush : kUIInstructionElement);
        break;
    case kDirtyColor:
        instruction.color = m_Color;
        break;
    case kDirtyAlpha:
    {
        // The walk ends before the canvas's own transform, so a group on the canvas object itself
        // is not multiplied in here. A null stop lets it climb to the top.
        const Transform* stop = m_Canvas != nullptr ? m_Canvas->QueryTransform() : nullptr;
        instruction.alpha = CanvasGroupAlphaProduct(QueryTransform(), stop);
        break;
    }
    case kDirtyMaterial:
        // Chosen by the instruction's kind rather than m_IsMask, so that the push and the pop of
        // one mask each get their own stencil material; the kind must therefore be written first.
        instruction.material = instruction.kind == kUIInstructionMaskPop    ? m_StencilPopMaterial
                               : instruction.kind == kUIInstructionMaskPush ? m_StencilPushMaterial
                                                                            : m_Material;
        instruction.texture = m_Texture;
        break;
    default:
        break;
    }
}

void CanvasRenderer::CopyToInstructions()
{
    // Returning here or below keeps the bits, so changes made while detached or inactive are still
    // due at a later copy.
    if (m_DirtyFlags == 0 || (!m_FirstHandle.IsAttached() && !m_SecondHandle.IsAttached()))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if ((gameObject == nullptr || !gameObject->IsActiveInHierarchy()) && (m_DirtyFlags & kDirtyForced) == 0)
        return;
    // kCopyOrder puts sources before what is derived from them: the rect reads the matrix and
    // local bounds from the instruction, and the material reads the kind. Another order would use
    // values from the previous copy.
    for (uint16_t bit : kCopyOrder)
    {
        if ((m_DirtyFlags & bit) == 0)
            continue;
        if (UIInstruction* instruction = m_FirstHandle.GetInstruction())
        {
            CopyStep(bit, *instruction, false);
            m_FirstHandle.owner->batchesDirty = true;
        }
        if (UIInstruction* instruction = m_SecondHandle.GetInstruction())
        {
            CopyStep(bit, *instruction, true);
            m_SecondHandle.owner->batchesDirty = true;
        }
    }
    // Cleared once both instructions have had every step; clearing inside the loop would hide the
    // remaining bits.
    m_DirtyFlags = 0;
}
} // namespace UI
