// The kit's trigger and contact reports and their script messages. Until the reports are built
// the step records nothing and sends nothing.
#include "Runtime/Physics3DGlue/PhysicsManager.h"

void PhysicsManager::onContact(const PxContactPairHeader&, const PxContactPair*, uint32_t) {}
void PhysicsManager::onTrigger(PxTriggerPair*, uint32_t) {}

void PhysicsManager::ProcessReports()
{
    ProcessTriggers();
    ProcessTriggerStays();
    ProcessCollisions();
}

void PhysicsManager::ProcessTriggers() {}
void PhysicsManager::ProcessTriggerStays() {}
void PhysicsManager::ProcessCollisions() {}
