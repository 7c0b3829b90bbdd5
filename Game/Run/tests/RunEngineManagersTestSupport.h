#pragma once
// The engine managers a run test world keeps beside its UI world: a tag manager (the engine's
// defaults; the test adds its tags and layers), the physics manager, and a time manager reading a
// fixed clock that starts at 1000 s and moves only when the test moves it. Made in that order; the
// tag and time slots are put back as they were, and the physics slot emptied, when it goes.

#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

class RunEngineManagers
{
public:
    RunEngineManagers()
    {
        m_PreviousTags = ManagerPtrByIndex(kManagerIndexTagManager);
        m_Tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Tags->ResetDefaults();
        SetManagerPtrByIndex(kManagerIndexTagManager, m_Tags);

        PhysicsManager::InitializePhysics();
        m_Physics = static_cast<PhysicsManager*>(::Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Physics);

        ClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&Clock);
        m_Time = static_cast<TimeManager*>(::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        m_Time->Update();
    }

    ~RunEngineManagers()
    {
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
        PhysicsManager::CleanupPhysics();
        SetManagerPtrByIndex(kManagerIndexTagManager, m_PreviousTags);
        DestroySingleObject(m_Tags);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        TimeManager::SetRealTimeFunction(nullptr);
    }

    RunEngineManagers(const RunEngineManagers&) = delete;
    RunEngineManagers& operator=(const RunEngineManagers&) = delete;

    // The clock's reading in seconds.
    static double& ClockNow()
    {
        static double s_Now = 0.0;
        return s_Now;
    }

    TagManager* m_Tags = nullptr;
    PhysicsManager* m_Physics = nullptr;
    TimeManager* m_Time = nullptr;

private:
    static double Clock() { return ClockNow(); }

    ::Object* m_PreviousTags = nullptr;
    ::Object* m_PreviousTime = nullptr;
};
