/*
 * Keeps an object's detail levels and, while the object is active, ties them to the global manager
 * and to the renderers they list. Loading an active group registers it: the manager entry comes
 * first, then each listed renderer is claimed and its scene node refreshed. Deactivation,
 * destruction and a reload undo this in the opposite order. The manager index ties both sides
 * together, so the manager calls back when it moves an entry, and transform changes are passed on
 * through the same index.
 */
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"

#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <string>

ORVEX_IMPLEMENT_OBJECT_CLASS(LODGroup)

namespace
{
// The cast relies on the handler being registered for this class's ID only, in InitializeClass.
// The message's data word carries the transform change flags.
void LODGroupTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(int(data.data));
}

// The object model cannot see this class: this module provides the class table's line 205.
const bool s_LODGroupProvided = [] {
    ProvideEngineClassRegistration(
        ClassRegistration{LODGroup::kClassID, &LODGroup::RegisterClass, &LODGroup::InitializeClass, nullptr, nullptr});
    // The returned value carries nothing; the constant exists so that the lambda runs during
    // static initialisation.
    return true;
}();

// Gives null when the ID yields no object or one that is not a renderer. The class check has to
// come before the static_cast, which verifies nothing itself.
Renderer* ResolveLODRenderer(const LODRenderer& entry)
{
    Object* object = PPtrDereference(entry.renderer.GetInstanceID());
    if (object == nullptr || !object->IsDerivedFromClassID(Renderer::kClassID))
        return nullptr;
    return static_cast<Renderer*>(object);
}
} // namespace

template <class TransferFunction> void LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
}

template <class TransferFunction> void LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(fadeMode, "fadeMode");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    transfer.Transfer(renderers, "renderers");
}

LODGroup::LODGroup(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

LODGroup::~LODGroup() = default;

void LODGroup::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &LODGroupTransformChanged, kTransformChanged.parameterClassId);
}

template <class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(1));
    // The enabled flag is a single byte, so the stream is aligned again after it.
    transfer.Align();
}

ORVEX_IMPLEMENT_TRANSFER(LODGroup)

void LODGroup::Reset()
{
    Component::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_LODs.clear();
}

// The levels are appended to whatever m_LODs holds, so exactly three result only when the list was
// empty, as Reset leaves it.
void LODGroup::ResetWithContext()
{
    Component::ResetWithContext();
    const float heights[] = {0.6f, 0.3f, 0.1f};
    for (float height : heights)
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::CheckConsistency()
{
    Component::CheckConsistency();
    // Levels are cut from the end: of ten stored levels the first eight stay.
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
}

void LODGroup::AfterLoad(int mode)
{
    // Stored data may hold more LODs than the manager's entry has room for.
    CheckConsistency();
    Component::AfterLoad(mode);
    // A group loaded again while registered must first give up its old entry and renderers, since
    // the level list may have changed. For an unregistered group this does nothing.
    UnregisterFromManager();
    if (IsActive())
        RegisterWithManager();
}

void LODGroup::Deactivate(int mode)
{
    Component::Deactivate(mode);
    UnregisterFromManager();
}

void LODGroup::PrepareForDestroy()
{
    // A group that was deactivated before already has index -1, so the second unregistration
    // returns at once.
    Component::PrepareForDestroy();
    UnregisterFromManager();
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    return GetTransform().TransformPoint(m_LocalReferencePoint);
}

float LODGroup::GetWorldSpaceScale() const
{
    // Taking absolute values keeps a mirrored object's size positive: a scale of (-2, 1, 3) gives
    // 3, and with m_Size 1.5 the world size is 4.5.
    const Vector3f scale = GetTransform().GetLossyScale();
    return MaxComponent(Abs(scale));
}

float LODGroup::GetWorldSpaceSize() const
{
    return GetWorldSpaceScale() * m_Size;
}

// The index must be set before the renderers are registered, because refreshing their nodes picks
// up the group's index. A disabled group still claims its renderers but gets index 0, so it counts
// as registered and UnregisterFromManager will release them.
void LODGroup::RegisterWithManager()
{
    if (m_Enabled != 0)
        m_ManagerIndex = GetLODGroupManager().AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        m_ManagerIndex = 0;
    RegisterRenderers();
}

void LODGroup::RegisterRenderers()
{
    for (size_t i = 0; i < m_LODs.size(); ++i)
    {
        const LOD& lod = m_LODs[i];
        for (size_t r = 0; r < lod.renderers.size(); ++r)
        {
            Renderer* renderer = ResolveLODRenderer(lod.renderers[r]);
            if (renderer == nullptr)
                continue;
            // The renderer's current owner decides the case: none means this group claims it,
            // another group keeps it and a warning is logged, and this group itself means a
            // repeated listing.
            IRendererLODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                // The owner is set before the refresh so that the node takes its mask and index
                // from this group. Since a claimed renderer now has an owner, a second listing
                // takes the last branch and m_Renderers holds it only once.
                renderer->SetLODGroup(this);
                m_Renderers.push_back(renderer);
                renderer->RefreshSceneNodeLOD();
            }
            else if (owner != static_cast<IRendererLODGroup*>(this))
            {
                const std::string message =
                    FormatString("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                 renderer->GetName(), GetName(),
                                 static_cast<LODGroup*>(owner)->GetName());
                WarningStringObject(message.c_str(), renderer->GetInstanceID());
            }
            else
            {
                // Listed in several LODs of this group: the node's mask gains this LOD too.
                renderer->RefreshSceneNodeLOD();
            }
        }
    }
}

void LODGroup::UnregisterFromManager()
{
    if (m_ManagerIndex == -1)
        return;
    // Renderers are detached while the entry still exists, so no node of this group refers to the
    // index when the manager hands it to another group.
    UnregisterRenderers();
    // Index 0 belongs to a disabled group, which has no entry to remove.
    if (m_ManagerIndex != 0)
        GetLODGroupManager().RemoveLODGroup(m_ManagerIndex);
    m_ManagerIndex = -1;
}

void LODGroup::UnregisterRenderers()
{
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        Renderer* renderer = m_Renderers[i];
        // The refresh follows the detaching, so the node is rebuilt without a group.
        renderer->SetLODGroup(nullptr);
        renderer->RefreshSceneNodeLOD();
    }
    m_Renderers.clear();
}

void LODGroup::SetManagerIndex(int index)
{
    // The new index is stored first because the refresh below copies it into the renderers' nodes.
    m_ManagerIndex = index;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_Renderers[i]->RefreshSceneNodeLOD();
}

// The renderer itself isn't touched, only the raw pointer is dropped. Order in m_Renderers has no
// meaning, so the last pointer can fill the gap, and one match is enough because no renderer is
// held twice.
void LODGroup::RemoveRenderer(Renderer& renderer)
{
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        if (m_Renderers[i] == &renderer)
        {
            m_Renderers[i] = m_Renderers[m_Renderers.size() - 1];
            m_Renderers.resize_uninitialized(m_Renderers.size() - 1);
            return;
        }
    }
}

// Compares instance IDs without resolving the references. A renderer listed in LODs 0 and 2 gets
// mask 1 | 4 = 5, and one that is not listed gets 0. The limit of 32 keeps the shift within the
// width of the mask.
uint32_t LODGroup::GetLODMaskForRenderer(const Renderer& renderer) const
{
    const int32_t instanceID = renderer.GetInstanceID();
    uint32_t mask = 0;
    for (size_t i = 0; i < m_LODs.size() && i < 32; ++i)
    {
        const LOD& lod = m_LODs[i];
        for (size_t r = 0; r < lod.renderers.size(); ++r)
        {
            if (lod.renderers[r].renderer.GetInstanceID() == instanceID)
            {
                mask |= 1u << i;
                break;
            }
        }
    }
    return mask;
}

// Hands out the raw index, so an unregistered group reports -1 here where GetLODGroupIndex reports
// 0.
void LODGroup::GetLODInfoForRenderer(const Renderer& renderer, uint32_t& outMask, int& outManagerIndex) const
{
    outMask = GetLODMaskForRenderer(renderer);
    outManagerIndex = m_ManagerIndex;
}

void LODGroup::OnTransformChanged(int flags)
{
    if (m_ManagerIndex == -1)
        return;
    // A disabled group has no entry to update.
    if (m_ManagerIndex == 0)
        return;
    LODGroupManager& manager = GetLODGroupManager();
    // The entry's distances depend on the world size, so flag 8 calls for computing them again.
    // Otherwise the size is taken as unchanged and moving the reference point is enough.
    if ((flags & 8) != 0)
        manager.UpdateLODGroup(m_ManagerIndex, *this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        manager.GetEntry(size_t(m_ManagerIndex)).worldReferencePoint = GetWorldReferencePoint();
}

MinMaxAABB LODGroup::GetLocalBounds() const
{
    MinMaxAABB bounds;
    CalculateLocalBounds(bounds);
    return bounds;
}

void LODGroup::CalculateLocalBounds(MinMaxAABB& out) const
{
    // Whatever the caller passed in is discarded, so a group without usable renderers leaves the
    // empty box.
    out = MinMaxAABB();
    Matrix4x4f worldToLocal;
    GetTransform().GetWorldToLocalMatrix(worldToLocal);
    for (size_t i = 0; i < m_LODs.size(); ++i)
    {
        const LOD& lod = m_LODs[i];
        for (size_t r = 0; r < lod.renderers.size(); ++r)
        {
            Renderer* renderer = ResolveLODRenderer(lod.renderers[r]);
            // The transform is read below, which needs the renderer to be attached to a game
            // object.
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
                continue;
            const AABB localBox = renderer->GetTransformInfo().localAABB;
            Matrix4x4f rendererToWorld;
            renderer->GetTransformForRendering().LocalToWorldMatrix(rendererToWorld);
            Matrix4x4f toGroup;
            // Goes from the renderer's space to world space and then into the group's, so one
            // transformation carries the local box all the way.
            MultiplyMatrices4x4(&worldToLocal, &rendererToWorld, &toGroup);
            AABB transformed;
            TransformAABBSlow(localBox, toGroup, transformed);
            // The transformed box is axis-aligned in the group's space, so its two extreme corners
            // are enough to cover it.
            out.Encapsulate(transformed.GetMin());
            out.Encapsulate(transformed.GetMax());
        }
    }
}
