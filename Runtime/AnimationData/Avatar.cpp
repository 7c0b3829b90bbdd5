/*
 * Loads, checks and releases an avatar constant that lives in m_Allocator's memory and is
 * therefore freed as a block. A transfer handles the size, the constant and the m_TOS table in
 * that order, and a failed read leaves a default constant in place. CheckConsistency goes further:
 * it replaces, repairs or cuts back a constant whose contents the later computations could not
 * use. Objects in m_ObjectUsers are told after a load and again before destruction.
 */
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimationData/Internal/StoredBlob.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

ORVEX_IMPLEMENT_OBJECT_CLASS(Avatar)

namespace
{
const bool s_AvatarProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(Avatar));
    return true;
}();

// True for the transfers that fill the object from stored data. Code that discards the old
// contents is compiled for these alone, so writing an avatar leaves it intact.
template <class TransferFunction> constexpr bool IsAvatarReader()
{
#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        return true;
#endif
    return std::is_same_v<TransferFunction, StreamReadTransfer> ||
           std::is_same_v<TransferFunction, StreamReadSwappedTransfer>;
}
} // namespace

Avatar::Avatar(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_ObjectUsers(this) {}

Avatar::~Avatar()
{
    m_ObjectUsers.Clear();
    m_TOS.clear();
    // The pointer is dropped before ReleaseAll frees the memory it refers to.
    m_Avatar = nullptr;
    m_Allocator.ReleaseAll();
}

void Avatar::PrepareForDestroy()
{
    // Sent before the base class's own teardown, while the constant still exists; the destructor
    // releases it later.
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
    NamedObject::PrepareForDestroy();
}

void Avatar::AfterLoad(int mode)
{
    NamedObject::AfterLoad(mode);
    m_ObjectUsers.SendMessage(kDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    NamedObject::CheckConsistency();
    if (m_Avatar == nullptr)
        return;
    // This check comes first because its failure replaces the whole constant, which leaves nothing
    // for the later checks to examine.
    if (!mecanim::AvatarSkeletonIsSound(*m_Avatar))
    {
        // The same treatment as a corrupt stored constant.
        char text[256];
        std::snprintf(text, sizeof text,
                      "Avatar '%s': the stored avatar constant (%u bytes) is corrupt or could not be "
                      "allocated; the avatar keeps a default constant",
                      GetName(), unsigned(m_AvatarSize));
        ErrorStringObject(text, GetInstanceID());
        ResetConstant();
        // The default constant did not come from stored bytes, so the stored size no longer
        // describes it.
        m_AvatarSize = 0;
        return;
    }
    if (!mecanim::RootMotionChainIsSound(*m_Avatar))
    {
        // The evaluation would find no chain to move the bone along: the avatar has no such bone.
        char text[320];
        std::snprintf(text, sizeof text,
                      "Avatar '%s': its root-motion bone %d lies outside its root-motion skeleton, or that "
                      "skeleton indexes outside the avatar's; the avatar is used without a root-motion bone",
                      GetName(), int(m_Avatar->m_RootMotionBoneIndex));
        ErrorStringObject(text, GetInstanceID());
        m_Avatar->m_RootMotionBoneIndex = -1;
    }
    // Runs ahead of the human checks so that they judge the repaired constant.
    mecanim::RepairHumanSkeletonIndex(*m_Avatar, m_Allocator);
    // The null test must stay first, since HumanIsSound is given the dereferenced human.
    if (!m_Avatar->m_Human.IsNull() &&
        (!mecanim::HumanIsSound(*m_Avatar->m_Human) || !mecanim::HumanIndexArraysAreSound(*m_Avatar)))
    {
        char text[320];
        std::snprintf(text, sizeof text,
                      "Avatar '%s': its human description lacks a bone the humanoid computations need or "
                      "indexes outside its skeleton; the avatar is used as a generic avatar",
                      GetName());
        ErrorStringObject(text, GetInstanceID());
        // Only the human part is detached; the rest of the constant stays in use.
        m_Avatar->m_Human.Set(nullptr);
    }
}

bool Avatar::IsHuman() const
{
    // A human skeleton without nodes counts as not human, as does a missing constant.
    const mecanim::Skeleton* human = m_Avatar ? m_Avatar->GetHumanSkeleton() : nullptr;
    return human != nullptr && human->m_Node.size() > 0;
}

mecanim::AvatarConstant& Avatar::NewConstant()
{
    // References into the previous constant dangle after this call, because the reset frees its
    // memory.
    ResetConstant();
    return *m_Avatar;
}

void Avatar::ResetConstant()
{
    m_Avatar = nullptr;
    m_Allocator.ReleaseAll();
    m_Avatar = m_Allocator.Construct<mecanim::AvatarConstant>();
    assert(m_Avatar != nullptr);
}

uint32_t Avatar::MeasureConstantSize()
{
    return MeasureStoredBlobSize(m_Avatar, m_Allocator, "m_Avatar");
}

template <class TransferFunction> void Avatar::TransferConstant(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        // The type tree needs only the layout, so a temporary prototype is described and the live
        // constant and its allocator stay untouched.
        auto prototype = std::make_unique<mecanim::AvatarConstant>();
        transfer.Transfer(*prototype, "m_Avatar");
    }
    else
    {
        mecanim::BlobAllocatorScope scope(&m_Allocator);
        bool trusted = true;
        if constexpr (IsAvatarReader<TransferFunction>())
        {
            m_Avatar = nullptr;
            m_Allocator.ReleaseAll();
            // Relies on m_AvatarSize, which Transfer has read just before. A refusal is only noted
            // here and handled together with the other failures after the read.
            trusted = ReserveStoredBlob(transfer, m_Allocator, m_AvatarSize);
        }
        // A reader always gets a fresh constant here, having cleared the pointer above; other
        // transfers construct one only when none exists.
        if (m_Avatar == nullptr)
            m_Avatar = m_Allocator.Construct<mecanim::AvatarConstant>();
        if (!TransferBlobRoot(transfer, m_Avatar, "m_Avatar"))
            trusted = false;
        if constexpr (IsAvatarReader<TransferFunction>())
        {
            // scope.Failed covers allocations that failed within the nested data, which the root's
            // own result may not show.
            if (!trusted || scope.Failed())
            {
                char text[256];
                std::snprintf(text, sizeof text,
                              "Avatar '%s': the stored avatar constant (%u bytes) is corrupt or could not be "
                              "allocated; the avatar keeps a default constant",
                              GetName(), unsigned(m_AvatarSize));
                ErrorStringObject(text, GetInstanceID());
                // Discards whatever was partly read, so m_Avatar does not point at a half-filled
                // constant.
                ResetConstant();
                m_AvatarSize = 0;
            }
        }
    }
}

template <class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Must precede the constant, whose memory is reserved from this size.
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    TransferConstant(transfer);
    // Entries from an earlier load must not survive into the new table.
    if constexpr (IsAvatarReader<TransferFunction>())
        m_TOS.clear();
    transfer.Transfer(m_TOS, "m_TOS");
}

ORVEX_IMPLEMENT_TRANSFER(Avatar)
