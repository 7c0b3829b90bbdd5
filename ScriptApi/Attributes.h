#pragma once
// The engine assembly's attributes, the small classes that go with them, and AttributeHelperEngine,
// whose static methods the engine calls when it adds a script component. A class carries an
// attribute instance through Managed::ClassAddAttributeInstance (its registration does that):
//
//   ClassBuilder<cRunner>(...).Done();
//   Managed::ClassAddAttributeInstance(ClassOf<cRunner>(), RequireComponent::New(TypeOf<Rigidbody>()));

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Platform/ManagedRuntime/Reflection.h"

#include <cstdint>

namespace OrvexEngine
{
struct SerializeField : Managed::ObjectHeader { static void RegisterManagedClass(); };
struct SerializePrivateVariables : Managed::ObjectHeader { static void RegisterManagedClass(); };
struct HideInInspector : Managed::ObjectHeader { static void RegisterManagedClass(); };
struct DisallowMultipleComponent : Managed::ObjectHeader { static void RegisterManagedClass(); };
struct ExecuteInEditMode : Managed::ObjectHeader { static void RegisterManagedClass(); };
// Marks a member that is itself an internal call.
struct WrapperlessIcall : Managed::ObjectHeader { static void RegisterManagedClass(); };
struct WritableAttribute : Managed::ObjectHeader { static void RegisterManagedClass(); };
struct AssemblyIsEditorAssembly : Managed::ObjectHeader { static void RegisterManagedClass(); };
struct SelectionBaseAttribute : Managed::ObjectHeader { static void RegisterManagedClass(); };
struct SharedBetweenAnimatorsAttribute : Managed::ObjectHeader { static void RegisterManagedClass(); };
// Marks a script method that peers may call over the network: its name is registered with the
// network layer when the script's method table is built.
struct RPC : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};

struct RequireComponent : Managed::ObjectHeader
{
    Managed::ObjectHeader* m_Type0 = nullptr; // System.Type objects
    Managed::ObjectHeader* m_Type1 = nullptr;
    Managed::ObjectHeader* m_Type2 = nullptr;

    // (requiredComponent): m_Type0 only.
    static RequireComponent* New(Managed::ObjectHeader* requiredComponent);
    static void RegisterManagedClass();
};

struct AddComponentMenu : Managed::ObjectHeader
{
    Managed::StringObject* m_AddComponentMenu = nullptr;
    int32_t m_Ordering = 0;

    static AddComponentMenu* New(Managed::StringObject* menuName);
    static AddComponentMenu* New(Managed::StringObject* menuName, int32_t order);
    static void RegisterManagedClass();
};

// The abstract base of the inspector's field decorations.
struct PropertyAttribute : Managed::ObjectHeader { static void RegisterManagedClass(); };

struct TooltipAttribute : PropertyAttribute
{
    Managed::StringObject* tooltip = nullptr;
    static TooltipAttribute* New(Managed::StringObject* tooltip);
    static void RegisterManagedClass();
};
struct SpaceAttribute : PropertyAttribute
{
    float height = 0.0f;
    static SpaceAttribute* New(float height);
    static void RegisterManagedClass();
};
struct HeaderAttribute : PropertyAttribute
{
    Managed::StringObject* header = nullptr;
    static HeaderAttribute* New(Managed::StringObject* header);
    static void RegisterManagedClass();
};
struct RangeAttribute : PropertyAttribute
{
    float min = 0.0f;
    float max = 0.0f;
    static RangeAttribute* New(float min, float max);
    static void RegisterManagedClass();
};
struct MultilineAttribute : PropertyAttribute
{
    int32_t lines = 0;
    // (): lines 3.
    static MultilineAttribute* New();
    static void RegisterManagedClass();
};
struct TextAreaAttribute : PropertyAttribute
{
    int32_t minLines = 0;
    int32_t maxLines = 0;
    static TextAreaAttribute* New(int32_t minLines, int32_t maxLines);
    static void RegisterManagedClass();
};

namespace Serialization
{
struct FormerlySerializedAsAttribute : Managed::ObjectHeader
{
    Managed::StringObject* m_oldName = nullptr;
    static FormerlySerializedAsAttribute* New(Managed::StringObject* oldName);
    Managed::StringObject* get_oldName() const { return m_oldName; }
    static void RegisterManagedClass();
};
} // namespace Serialization

namespace Internal
{
struct DefaultValueAttribute : Managed::ObjectHeader
{
    Managed::ObjectHeader* DefaultValue = nullptr;

    static DefaultValueAttribute* New(Managed::ObjectHeader* value);
    Managed::ObjectHeader* get_Value() const { return DefaultValue; }
    // False unless obj is one; then both null: true, only this null: false, else the values' Equals.
    bool Equals(Managed::ObjectHeader* obj);
    int32_t GetHashCode();
    static void RegisterManagedClass();
};
struct ExcludeFromDocsAttribute : Managed::ObjectHeader { static void RegisterManagedClass(); };
} // namespace Internal

// The engine's small classes beside the attributes.
struct SliderState : Managed::ObjectHeader
{
    float dragStartPos = 0.0f;
    float dragStartValue = 0.0f;
    bool isDragging = false;
    static void RegisterManagedClass();
};

struct Security : Managed::ObjectHeader
{
    // Null whatever it is given.
    static Managed::ObjectHeader* LoadAndVerifyAssembly(Managed::ArrayObject* assemblyData);
    static void RegisterManagedClass();
};

struct AttributeHelperEngine : Managed::ObjectHeader
{
    static inline Managed::ArrayObject* _disallowMultipleComponentArray = nullptr;
    static inline Managed::ArrayObject* _executeInEditModeArray = nullptr;
    static inline Managed::ArrayObject* _requireComponentArray = nullptr;

    // The most basic class of type's chain below MonoBehaviour that itself carries
    // DisallowMultipleComponent, or null (System.Type objects in and out).
    static Managed::ObjectHeader* GetParentTypeDisallowingMultipleInclusion(Managed::ObjectHeader* type);
    // The component types klass's RequireComponent attributes name (a System.Type array), or null.
    static Managed::ArrayObject* GetRequiredComponents(Managed::ObjectHeader* klass);
    // Whether klass or a base below MonoBehaviour carries ExecuteInEditMode.
    static bool CheckIsEditorScript(Managed::ObjectHeader* klass);
    static void RegisterManagedClass();
};

// Registers every class above.
void RegisterAttributeClasses();
} // namespace OrvexEngine

namespace OrvexEngineInternal
{
enum class TypeInferenceRules : int32_t
{
    TypeReferencedByFirstArgument = 0,
    TypeReferencedBySecondArgument = 1,
    ArrayOfTypeReferencedByFirstArgument = 2,
    TypeOfFirstArgument = 3,
};

struct TypeInferenceRuleAttribute : Managed::ObjectHeader
{
    Managed::StringObject* _rule = nullptr;
    static TypeInferenceRuleAttribute* New(Managed::StringObject* rule);
    // _rule is the member's name.
    static TypeInferenceRuleAttribute* New(TypeInferenceRules rule);
    Managed::StringObject* ToString() const { return _rule; }
    static void RegisterManagedClass();
};

// The immediate-mode GUI's stack of layout groups and scroll views.
struct GenericStack : Managed::StackObject
{
    static void RegisterManagedClass();
};
} // namespace OrvexEngineInternal
