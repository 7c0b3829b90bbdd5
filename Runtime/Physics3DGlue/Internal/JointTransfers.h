#pragma once
// The transfers of the joint records and of the joint base's blocks; included by the joints'
// sources only, which instantiate them for every backend through their own transfers.

#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics3DGlue/Joint.h"
#include "Runtime/Physics3DGlue/JointRecords.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <type_traits>

template <class TransferFunction> void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", TransferMetaFlags(0x800));
    transfer.Transfer(damper, "damper", TransferMetaFlags(0x800));
    transfer.Transfer(targetPosition, "targetPosition", TransferMetaFlags(0x800));
}

template <class TransferFunction> void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", TransferMetaFlags(0x800));
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin", TransferMetaFlags(0x100));
}

template <class TransferFunction> void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", TransferMetaFlags(0x800));
    transfer.Transfer(max, "max", TransferMetaFlags(0x800));
    transfer.Transfer(minBounce, "minBounce", TransferMetaFlags(0x800));
    transfer.Transfer(maxBounce, "maxBounce", TransferMetaFlags(0x800));
    transfer.Transfer(contactDistance, "contactDistance", TransferMetaFlags(0x800));
}

template <class TransferFunction> void SoftJointLimitSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", TransferMetaFlags(0x800));
    transfer.Transfer(damper, "damper", TransferMetaFlags(0x800));
}

template <class TransferFunction> void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit", TransferMetaFlags(0x800));
    transfer.Transfer(bounciness, "bounciness", TransferMetaFlags(0x800));
    transfer.Transfer(contactDistance, "contactDistance", TransferMetaFlags(0x800));
}

template <class TransferFunction> void SoftJointLimitOld::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit");
    transfer.Transfer(bounciness, "bounciness");
    transfer.Transfer(spring, "spring");
    transfer.Transfer(damper, "damper");
}

template <class TransferFunction> void JointDrive::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(mode, "mode", TransferMetaFlags(0x800));
    transfer.Transfer(positionSpring, "positionSpring", TransferMetaFlags(0x800));
    transfer.Transfer(positionDamper, "positionDamper", TransferMetaFlags(0x800));
    transfer.Transfer(maximumForce, "maximumForce", TransferMetaFlags(0x800));
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Version 1 had no force limit on a position drive.
        if (transfer.IsOldVersion(1) && mode == kPosition)
            maximumForce = 3.40282347e38f;
    }
}

template <class TransferFunction> void Joint::TransferConnectedBody(TransferFunction& transfer)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", TransferMetaFlags(0x800));
}

template <class TransferFunction> void Joint::TransferAnchors(TransferFunction& transfer, bool withAxis)
{
    bool autoConfigure = m_AutoConfigureConnectedAnchor != 0;
    transfer.Transfer(m_Anchor, "m_Anchor", TransferMetaFlags(0x200800));
    if (withAxis)
        transfer.Transfer(m_Axis, "m_Axis", TransferMetaFlags(0x200800));
    transfer.Transfer(autoConfigure, "m_AutoConfigureConnectedAnchor", TransferMetaFlags(0x800));
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", TransferMetaFlags(0x200800));
    m_AutoConfigureConnectedAnchor = autoConfigure ? 1 : 0;
}

template <class TransferFunction> void Joint::TransferBreakSettings(TransferFunction& transfer)
{
    bool enableCollision = m_EnableCollision != 0;
    bool enablePreprocessing = m_EnablePreprocessing != 0;
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(enableCollision, "m_EnableCollision");
    transfer.Transfer(enablePreprocessing, "m_EnablePreprocessing");
    m_EnableCollision = enableCollision ? 1 : 0;
    m_EnablePreprocessing = enablePreprocessing ? 1 : 0;
}

// The whole transfer of a joint: its own fields go between the anchors and the break settings;
// the reference-visiting backend sees only the connected body.
#define ORVEX_JOINT_TRANSFER_BEGIN(WITH_ANCHORS, WITH_AXIS)                                                  \
    Component::Transfer(transfer);                                                                           \
    TransferConnectedBody(transfer);                                                                         \
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)                                       \
        return;                                                                                              \
    else                                                                                                     \
    {                                                                                                        \
        if (WITH_ANCHORS)                                                                                    \
            TransferAnchors(transfer, WITH_AXIS);

#define ORVEX_JOINT_TRANSFER_END                                                                             \
    TransferBreakSettings(transfer);                                                                         \
    }
