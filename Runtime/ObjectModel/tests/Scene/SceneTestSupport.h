#pragma once
// The scene-graph tests' shared set-up: the engine's classes plus the tests' own classes are
// registered once per process, the message table is built after every class registered its
// handlers, and a fixture makes small hierarchies and captures what is logged.
//
// A test file adds classes of its own before the first fixture runs, from a namespace-scope
// initialiser:   static const bool s_Added = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(MyClass));
// Handlers of a test class are registered from its initializeClass callback, which runs before the
// table is built.
//
// Test classes of this header: MessageProbe (287, a Component handling every engine message but
// "OnTransformChanged"), MessageProbeChild (289, derives from it and registers nothing),
// TransformChangeProbe (288, a Component handling only "OnTransformChanged").

#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SceneTest
{
// What the probes saw, in order.
struct Event
{
    enum Kind
    {
        kMessage,
        kAfterLoad,
        kDeactivate,
        kCheckConsistency,
    };
    Kind kind;
    int32_t instanceID;
    int value;  // message index or mode
};

inline std::vector<Event>& Events()
{
    static std::vector<Event> events;
    return events;
}

// Called for every message a probe handles (after it is recorded); null for none.
using ProbeCallback = void (*)(Component& receiver, int messageIndex, MessageData& data);
inline ProbeCallback& ProbeCallbackSlot()
{
    static ProbeCallback callback = nullptr;
    return callback;
}
inline void SetProbeCallback(ProbeCallback callback)
{
    ProbeCallbackSlot() = callback;
}

// Called from a probe's Deactivate (after it is recorded); null for none.
using DeactivateCallback = void (*)(Component& component, int mode);
inline DeactivateCallback& DeactivateCallbackSlot()
{
    static DeactivateCallback callback = nullptr;
    return callback;
}

inline std::vector<ClassRegistration>& ExtraClasses()
{
    static std::vector<ClassRegistration> classes;
    return classes;
}
inline bool AddExtraClass(const ClassRegistration& registration)
{
    ExtraClasses().push_back(registration);
    return true;
}

inline void ProbeHandler(Object* receiver, int messageIndex, MessageData& data)
{
    Events().push_back({Event::kMessage, receiver->GetInstanceID(), messageIndex});
    if (ProbeCallbackSlot() != nullptr)
        ProbeCallbackSlot()(*static_cast<Component*>(receiver), messageIndex, data);
}
} // namespace SceneTest

// Records its after-loads and deactivations and handles every engine message but "OnTransformChanged".
class MessageProbe : public Component
{
    ORVEX_OBJECT_CLASS(MessageProbe, Component, 287, false)
public:
    MessageProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    void AfterLoad(int mode) override
    {
        SceneTest::Events().push_back({SceneTest::Event::kAfterLoad, GetInstanceID(), mode});
    }
    void Deactivate(int mode) override
    {
        SceneTest::Events().push_back({SceneTest::Event::kDeactivate, GetInstanceID(), mode});
        if (SceneTest::DeactivateCallbackSlot() != nullptr)
            SceneTest::DeactivateCallbackSlot()(*this, mode);
    }
    void CheckConsistency() override
    {
        SceneTest::Events().push_back({SceneTest::Event::kCheckConsistency, GetInstanceID(), 0});
        Component::CheckConsistency();
    }
    static void InitializeClass()
    {
        MessageIdentifier* const* messages = GetEngineMessages();
        for (int i = 0; i < kEngineMessageCount; ++i)
        {
            if (messages[i] != &kTransformChanged && messages[i]->messageID >= 0)
                RegisterMessageHandler(kClassID, *messages[i], &SceneTest::ProbeHandler, messages[i]->parameterClassId);
        }
    }
};
inline void MessageProbe::RegisterClass()
{
    RegisterClassT<MessageProbe>();
}
inline Object* MessageProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<MessageProbe>(label, mode);
}

// Inherits every handler of its base.
class MessageProbeChild : public MessageProbe
{
    ORVEX_OBJECT_CLASS(MessageProbeChild, MessageProbe, 289, false)
public:
    MessageProbeChild(MemLabelIdentifier label, ObjectCreationMode mode) : MessageProbe(label, mode) {}
};
inline void MessageProbeChild::RegisterClass()
{
    RegisterClassT<MessageProbeChild>();
}
inline Object* MessageProbeChild::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<MessageProbeChild>(label, mode);
}

// Wants "OnTransformChanged" and nothing else.
class TransformChangeProbe : public Component
{
    ORVEX_OBJECT_CLASS(TransformChangeProbe, Component, 288, false)
public:
    TransformChangeProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kTransformChanged, &SceneTest::ProbeHandler, kTransformChanged.parameterClassId);
    }
};
inline void TransformChangeProbe::RegisterClass()
{
    RegisterClassT<TransformChangeProbe>();
}
inline Object* TransformChangeProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<TransformChangeProbe>(label, mode);
}

namespace SceneTest
{
// Engine class IDs the tests name, for classes this layer does not link.
constexpr int kRigidbody = 54;
constexpr int kHingeJoint = 59;
constexpr int kLight = 108;
constexpr int kScriptComponent = 114;

// Engine classes, the probes and every added class, once per process, as engine start does it.
inline void EnsureSceneClassesRegistered()
{
    static const bool registered = [] {
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterClassRegistration(
            ClassRegistration{MessageProbe::kClassID, &MessageProbe::RegisterClass, &MessageProbe::InitializeClass,
                              nullptr, nullptr});
        RegisterClassRegistration(ORVEX_CLASS_REGISTRATION(MessageProbeChild));
        RegisterClassRegistration(ClassRegistration{TransformChangeProbe::kClassID, &TransformChangeProbe::RegisterClass,
                                                    &TransformChangeProbe::InitializeClass, nullptr, nullptr});
        for (const ClassRegistration& registration : ExtraClasses())
            RegisterClassRegistration(registration);
        RegisterAllClassesAndMessages();
        return true;
    }();
    (void)registered;
}

struct LoggedEntry
{
    std::string message;
    int instanceID;
};

inline std::vector<LoggedEntry>& Logged()
{
    static std::vector<LoggedEntry> logged;
    return logged;
}

inline void CaptureLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int,
                       int instanceID)
{
    Logged().push_back({message, instanceID});
}

// Makes game objects with a Transform and destroys everything it made at the end.
class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSceneClassesRegistered();
        Events().clear();
        Logged().clear();
        SetProbeCallback(nullptr);
        DeactivateCallbackSlot() = nullptr;
        SetLogMessageHook(&CaptureLog);
    }

    void TearDown() override
    {
        SetLogMessageHook(nullptr);
        SetProbeCallback(nullptr);
        DeactivateCallbackSlot() = nullptr;
        // Components first (their game objects still list them), then the game objects.
        for (auto it = m_MadeComponents.rbegin(); it != m_MadeComponents.rend(); ++it)
        {
            if (Object* object = LiveObject(*it))
            {
                Component* component = static_cast<Component*>(object);
                if (GameObject* owner = component->GetGameObjectPtr())
                {
                    const int index = owner->GetComponentIndex(component);
                    if (index >= 0)
                        owner->GetComponentContainerInternal()[size_t(index)].component = nullptr;
                }
                if (component->IsDerivedFromClassID(Transform::kClassID))
                {
                    Transform* transform = static_cast<Transform*>(component);
                    transform->GetChildrenInternal().clear();
                    transform->SetFatherInternal(nullptr);
                }
                DestroySingleObject(object);
            }
        }
        for (auto it = m_MadeGameObjects.rbegin(); it != m_MadeGameObjects.rend(); ++it)
        {
            if (Object* object = LiveObject(*it))
            {
                static_cast<GameObject*>(object)->GetComponentContainerInternal().clear();
                DestroySingleObject(object);
            }
        }
        m_MadeComponents.clear();
        m_MadeGameObjects.clear();
    }

    static Object* LiveObject(int32_t instanceID)
    {
        return InstanceIDExists(instanceID) ? PPtrDereference(instanceID) : nullptr;
    }

    // An inactive game object with a reset Transform, not yet parented.
    GameObject& MakeGameObject(const char* name = "Probe")
    {
        GameObject* gameObject = static_cast<GameObject*>(ProduceObject(GameObject::kClassID, 0, kMemBaseObject,
                                                                        kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        m_MadeGameObjects.push_back(gameObject->GetInstanceID());
        AddComponent(*gameObject, Transform::kClassID);
        return *gameObject;
    }

    // Produces, resets and adds a component of the class (AddComponentEntry).
    Component& AddComponent(GameObject& gameObject, int classID)
    {
        Component& component = MakeComponent(classID);
        gameObject.AddComponentEntry(component);
        return component;
    }

    // A component on no game object; destroyed at the end.
    Component& MakeComponent(int classID)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        assert(object != nullptr && object->IsDerivedFromClassID(Component::kClassID));
        object->Reset();
        m_MadeComponents.push_back(object->GetInstanceID());
        return *static_cast<Component*>(object);
    }

    // Sets the father without any check or notification.
    static void Attach(GameObject& child, GameObject& father)
    {
        Transform& childTransform = child.GetTransform();
        Transform& fatherTransform = father.GetTransform();
        childTransform.SetFatherInternal(&fatherTransform);
        fatherTransform.GetChildrenInternal().push_back(&childTransform);
    }

    static int CountLogged(const std::string& text)
    {
        int count = 0;
        for (const LoggedEntry& entry : Logged())
            count += entry.message == text ? 1 : 0;
        return count;
    }

    static std::vector<Event> EventsOf(Event::Kind kind)
    {
        std::vector<Event> out;
        for (const Event& event : Events())
        {
            if (event.kind == kind)
                out.push_back(event);
        }
        return out;
    }

    std::vector<int32_t> m_MadeComponents;
    std::vector<int32_t> m_MadeGameObjects;
};
} // namespace SceneTest
