#pragma once
// The physics tests' fixture: the kit started as the class initialisation starts it (with the
// test device's failures chosen first), the manager at its index, a capture of the log, and the
// kit released again with the allocator's live count checked. Header-only: the folder's benchmark
// compiles the support sources of tests/ and has no GoogleTest.

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/Physics3DGlue/PhysicMaterial.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PhysicsLogCapture
{
public:
    PhysicsLogCapture();
    ~PhysicsLogCapture();
    struct Entry
    {
        std::string message;
        int type;
    };
    static std::vector<Entry>& Entries();
    // How many entries carry exactly this text.
    static int Count(const std::string& message);
};

class PhysicsKitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the kit (InitializePhysics) and puts a new manager at index 9.
    void StartKit();
    void StopKit();
    PhysicMaterial* NewMaterial(float dynamicFriction, float staticFriction, float bounciness, int combine = 0);

    std::unique_ptr<PhysicsLogCapture> m_Log;
    PhysicsManager* m_Manager = nullptr;
    std::vector<Object*> m_Objects;
    bool m_Started = false;
};


inline void CapturePhysicsLog(const std::string& message, const std::string&, int type)
{
    PhysicsLogCapture::Entries().push_back({message, type});
}

inline PhysicsLogCapture::PhysicsLogCapture()
{
    Entries().clear();
    SetLogCallback(&CapturePhysicsLog, true);
}

inline PhysicsLogCapture::~PhysicsLogCapture()
{
    SetLogCallback(nullptr, true);
}

inline std::vector<PhysicsLogCapture::Entry>& PhysicsLogCapture::Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

inline int PhysicsLogCapture::Count(const std::string& message)
{
    int count = 0;
    for (const Entry& entry : Entries())
        count += entry.message == message ? 1 : 0;
    return count;
}

inline void PhysicsKitTest::SetUpTestSuite()
{
    InitializeMainThreadAllocators();
    PhysicsManager::RegisterClass();
    PhysicMaterial::RegisterClass();
    // The derivation table the object queries read, whichever fixture of the program ran first.
    RegisterAllClasses();
}

inline void PhysicsKitTest::SetUp()
{
    m_Log = std::make_unique<PhysicsLogCapture>();
}

inline void PhysicsKitTest::StartKit()
{
    PhysicsManager::InitializePhysics();
    m_Started = true;
    m_Manager = static_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Manager);
}

inline void PhysicsKitTest::StopKit()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroySingleObject(*it);
    m_Objects.clear();
    if (m_Manager != nullptr)
    {
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
    }
    if (m_Started)
        PhysicsManager::CleanupPhysics();
    m_Started = false;
}

inline void PhysicsKitTest::TearDown()
{
    StopKit();
    PxTestDevice::reset();
    EXPECT_EQ(GetPhysicsAllocator().GetLiveCount(), 0);
    m_Log.reset();
}

inline PhysicMaterial* PhysicsKitTest::NewMaterial(float dynamicFriction, float staticFriction, float bounciness, int combine)
{
    auto* material = static_cast<PhysicMaterial*>(Object::Produce(PhysicMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->SetDynamicFriction(dynamicFriction);
    material->SetStaticFriction(staticFriction);
    material->SetBounciness(bounciness);
    material->SetFrictionCombine(combine);
    material->SetBounceCombine(combine);
    m_Objects.push_back(material);
    return material;
}
