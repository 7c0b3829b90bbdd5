#pragma once
// A component for the destruction tests (class 296): records its deactivations, will-destroys and
// destructors (with the thread they ran on), can act as a script component, and runs a test's
// callback from inside its will-destroy step. Register it with
//   static const bool s_Added = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(DestructionProbe));

#include "Runtime/ObjectModel/Component.h"

#include <atomic>
#include <pthread.h>
#include <vector>

class DestructionProbe : public Component
{
    ORVEX_OBJECT_CLASS(DestructionProbe, Component, 296, false)
public:
    enum Step
    {
        kDeactivated,
        kWillDestroy,
        kDestructed,
    };
    struct Record
    {
        Step step;
        int tag;
        int mode;
    };
    using WillDestroyCallback = void (*)(DestructionProbe& probe);

    DestructionProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    ~DestructionProbe() override
    {
        if (pthread_equal(pthread_self(), MainThread()) != 0)
        {
            Records().push_back({kDestructed, m_Tag, 0});
            ++MainThreadDestructions();
        }
        else
            ++OtherThreadDestructions(); // only counts: the worker must not touch shared test state
    }

    bool IsScriptComponent() const override { return m_IsScript; }
    void Deactivate(int mode) override { Records().push_back({kDeactivated, m_Tag, mode}); }
    void WillDestroy() override
    {
        // Set first, as a script's OnDestroy marks itself before it runs.
        m_WillDestroyRan = true;
        Records().push_back({kWillDestroy, m_Tag, 0});
        if (WillDestroyCallbackSlot() != nullptr)
            WillDestroyCallbackSlot()(*this);
    }

    // The scripting bridge's answer for test script components.
    static bool ScriptWillDestroyRan(const Component& component)
    {
        return component.GetClassID() == kClassID && static_cast<const DestructionProbe&>(component).m_WillDestroyRan;
    }

    static std::vector<Record>& Records()
    {
        static std::vector<Record> records;
        return records;
    }
    static WillDestroyCallback& WillDestroyCallbackSlot()
    {
        static WillDestroyCallback callback = nullptr;
        return callback;
    }
    static pthread_t& MainThread()
    {
        static pthread_t thread = pthread_self();
        return thread;
    }
    static std::atomic<int>& MainThreadDestructions()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static std::atomic<int>& OtherThreadDestructions()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static void ResetRecords()
    {
        MainThread() = pthread_self();
        Records().clear();
        WillDestroyCallbackSlot() = nullptr;
        MainThreadDestructions() = 0;
        OtherThreadDestructions() = 0;
    }

    int m_Tag = 0;
    bool m_IsScript = false;
    bool m_WillDestroyRan = false;
};
inline void DestructionProbe::RegisterClass()
{
    RegisterClassT<DestructionProbe>();
}
inline Object* DestructionProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<DestructionProbe>(label, mode);
}
