/*
 * Stores, resets and clamps the two surface values of a 2D physics material; live fixtures are not
 * touched here.
 */
#include "Runtime/Physics2DGlue/PhysicsMaterial2D.h"

#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>

ORVEX_IMPLEMENT_OBJECT_CLASS(PhysicsMaterial2D)

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

PhysicsMaterial2D::~PhysicsMaterial2D() = default;

template <class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction", TransferMetaFlags(0x800));
    transfer.Transfer(m_Bounciness, "bounciness", TransferMetaFlags(0x800));
}
ORVEX_IMPLEMENT_TRANSFER(PhysicsMaterial2D)

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = 0.4f;
    m_Bounciness = 0.0f;
}

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The lower bound is applied first, then the upper: -1 becomes 0 and 200000 becomes 100000.
    m_Friction = std::min(std::max(m_Friction, 0.0f), 100000.0f);
    m_Bounciness = std::min(std::max(m_Bounciness, 0.0f), 100000.0f);
}
