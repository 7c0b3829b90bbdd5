// The physics side of the player loop: the fixed step, the pose restore before the first fixed
// step of a frame, the interpolation pass after the last one, and the per-frame cloth step.
#include "Runtime/Physics3DGlue/PhysicsManager.h"

void PhysicsManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    m_ColliderTransformMessages = enabled;
}

void PhysicsManager::QueueColliderMessage(PendingColliderMessage& message)
{
    message.Unlink();
    message.next = &m_PendingColliderMessages;
    message.prev = m_PendingColliderMessages.prev;
    m_PendingColliderMessages.prev->next = &message;
    m_PendingColliderMessages.prev = &message;
}

void PhysicsManager::Simulate() {}
void PhysicsManager::RestoreSimulatedPoses() {}
void PhysicsManager::InterpolatePoses() {}
void PhysicsManager::StepCloth() {}
void InstallPhysicsPlayerLoopHooks() {}
