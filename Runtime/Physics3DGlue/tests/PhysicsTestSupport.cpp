/*
 * Brings the physics kit up and down around a single test and records what is logged meanwhile.
 * SetUp opens the capture, StartKit starts the kit and its manager when a test asks for them, and
 * TearDown unwinds everything in reverse. The log entries sit in one static list that outlives
 * each capture.
 */
#include "Runtime/Physics3DGlue/tests/PhysicsTestSupport.h"

#include "Platform/PhysicsKit/PxFoundation.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/PlatformServices/Log.h"

namespace
{
void CapturePhysicsLog(const std::string& message, const std::string&, int type)
{
    PhysicsLogCapture::Entries().push_back({message, type});
}
} // namespace

PhysicsLogCapture::PhysicsLogCapture()
{
    // Entries from an earlier test would otherwise be counted in this one.
    Entries().clear();
    SetLogCallback(&CapturePhysicsLog, true);
}

PhysicsLogCapture::~PhysicsLogCapture()
{
    SetLogCallback(nullptr, true);
}

std::vector<PhysicsLogCapture::Entry>& PhysicsLogCapture::Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

int PhysicsLogCapture::Count(const std::string& message)
{
    int count = 0;
    for (const Entry& entry : Entries())
        count += entry.message == message ? 1 : 0;
    return count;
}

void PhysicsKitTest::SetUpTestSuite()
{
    InitializeMainThreadAllocators();
    PhysicsManager::RegisterClass();
    PhysicMaterial::RegisterClass();
}

void PhysicsKitTest::SetUp()
{
    m_Log = std::make_unique<PhysicsLogCapture>();
}

void PhysicsKitTest::StartKit()
{
    PhysicsManager::InitializePhysics();
    m_Started = true;
    m_Manager = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Manager);
}

void PhysicsKitTest::StopKit()
{
    // Objects go newest first, while the manager and the kit they were made under are still up.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroySingleObject(*it);
    m_Objects.clear();
    if (m_Manager != nullptr)
    {
        // The index is emptied first, so a lookup cannot return the manager once it is destroyed.
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
    }
    // False when StartKit never ran or StopKit already did, so TearDown may call StopKit after a
    // test has.
    if (m_Started)
        PhysicsManager::CleanupPhysics();
    m_Started = false;
}

void PhysicsKitTest::TearDown()
{
    StopKit();
    PxTestDevice::reset();
    // Read after the kit is down, when a block still counted is one that was not released.
    EXPECT_EQ(GetPhysicsAllocator().GetLiveCount(), 0);
    m_Log.reset();
}

PhysicMaterial* PhysicsKitTest::NewMaterial(float dynamicFriction, float staticFriction, float bounciness, int combine)
{
    auto* material = static_cast<PhysicMaterial*>(Object::Produce(PhysicMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->SetDynamicFriction(dynamicFriction);
    material->SetStaticFriction(staticFriction);
    material->SetBounciness(bounciness);
    material->SetFrictionCombine(combine);
    material->SetBounceCombine(combine);
    // The fixture owns the material from here and destroys it in StopKit.
    m_Objects.push_back(material);
    return material;
}
