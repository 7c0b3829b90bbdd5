// Linking this target supplies the class table's lines of its managers: the registry produces the
// real class, not a placeholder, and the manager is found at its index once stored there.

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

namespace
{
// Runs one check over a table of four managers: each class is registered as a real one, produced
// by its ID, stored at its manager index and found again through its own accessor. A row holds
// what differs between the managers, so the test body stays the same for all of them. The manager
// table is shared by the whole process, so the loop saves the entry it replaces and restores it
// before destroying the object.
struct ManagerClass
{
    const char* name;
    int classID;
    int managerIndex;
    Object* (*current)();
    bool (*isTheClass)(Object*);
};

// Gives the cast a plain function address that a table row can hold; a null object yields false.
template <class T> bool Is(Object* object)
{
    return dynamic_cast<T*>(object) != nullptr;
}

// The lambdas capture nothing, so they convert to function pointers, and the cast to Object* gives
// the differing accessors one signature.
const ManagerClass kManagers[] = {
    {"TimeManager", 5, kManagerIndexTimeManager, [] { return static_cast<Object*>(GetTimeManagerPtr()); },
     &Is<TimeManager>},
    {"BuildSettings", 141, kManagerIndexBuildSettings,
     [] { return static_cast<Object*>(GetBuildSettingsPtr()); }, &Is<BuildSettings>},
    {"ResourceManager", 147, kManagerIndexResourceManager,
     [] { return static_cast<Object*>(GetResourceManagerPtr()); }, &Is<ResourceManager>},
    {"RuntimeInitializeOnLoadManager", 300, kManagerIndexRuntimeInitializeOnLoadManager,
     [] { return static_cast<Object*>(GetRuntimeInitializeOnLoadManager()); },
     &Is<RuntimeInitializeOnLoadManager>},
};
} // namespace

TEST(ManagerClassesTest, TheClassTableRegistersTheRealManagers)
{
    ObjectRegistryStaticInitialize();
    // Skips registration when an earlier test in the process has already filled the registry.
    if (ClassInfoById(5) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    for (const ManagerClass& m : kManagers)
    {
        SCOPED_TRACE(m.name);
        EXPECT_FALSE(IsPlaceholderClass(m.classID));
        Object* object = ProduceObject(m.classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(m.isTheClass(object));
        Object* previous = ManagerPtrByIndex(m.managerIndex);
        SetManagerPtrByIndex(m.managerIndex, object);
        EXPECT_EQ(object, m.current());
        // Clearing the entry shows that the accessor reads the table each time and keeps no
        // pointer of its own.
        SetManagerPtrByIndex(m.managerIndex, nullptr);
        EXPECT_EQ(nullptr, m.current());
        SetManagerPtrByIndex(m.managerIndex, previous);
        DestroySingleObject(object);
    }
}
