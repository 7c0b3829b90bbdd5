#pragma once
// A character's skeleton for the animator: the avatar constant (skeleton, default poses, optional
// human, root-motion bone) in one relocatable blob, plus the transform path of each path ID. Its
// users (animators) hear "OnDidModifyAvatar" after a load and before destruction.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/TempString.h"
#include "Runtime/PlayerAndLoading/UserList.h"

#include <map>

class Avatar : public NamedObject
{
    ORVEX_OBJECT_CLASS(Avatar, NamedObject, 90, false)
    ORVEX_DECLARE_TRANSFER
public:
    using PathTable = std::map<uint32_t, LabelledString<kMemString>>;

    Avatar(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Avatar() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;

    mecanim::AvatarConstant* GetConstant() const { return m_Avatar; }
    bool IsHuman() const;
    UserList& GetUserList() { return m_ObjectUsers; }
    mecanim::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    // A fresh default constant from the avatar's allocator (builders and tests).
    mecanim::AvatarConstant& NewConstant();
    // Bytes the constant takes when read into one fresh block: what a writer stores as
    // m_AvatarSize.
    uint32_t MeasureConstantSize();

    PathTable m_TOS;
    uint32_t m_AvatarSize = 0;

private:
    template <class TransferFunction> void TransferConstant(TransferFunction& transfer);
    void ResetConstant();

    mecanim::memory::ChainedAllocator m_Allocator{4096};
    mecanim::AvatarConstant* m_Avatar = nullptr;
    UserList m_ObjectUsers;
};
