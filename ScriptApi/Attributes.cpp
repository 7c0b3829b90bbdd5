/*
 * Builds the attribute objects that engine classes carry, registers their classes with the managed
 * runtime, and answers questions about them for script components. The New functions allocate an
 * object and fill in its fields; the RegisterManagedClass functions describe name, parent and
 * members to a ClassBuilder and finish with Done. AttributeHelperEngine reads the data back: it
 * turns a System.Type into a class record and climbs m_Parent until MonoBehaviour or the end of
 * the chain, looking at the attributes each class carries itself. RegisterAttributeClasses touches
 * the classes through ClassOf, which is what brings their registration about.
 */
#include "ScriptApi/Attributes.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <vector>

namespace OrvexEngine
{
namespace
{
using Managed::ClassBuilder;
using Managed::ClassOf;
using Managed::ClassRecord;
using Managed::Corlib;
using Managed::ObjectHeader;

// ClassOf supplies the record that belongs to T, and that match is what makes the unchecked
// downcast valid. The callers set the fields afterwards, so an attribute is complete only once its
// New returns.
template <typename T>
T* NewOf()
{
    return static_cast<T*>(Managed::ObjectNewConstructed(ClassOf<T>()));
}

// For classes with no fields or methods, whose mere presence on a type or member is the message. A
// null parent stands for System.Attribute; the class is sealed whichever parent is used.
template <typename T>
void Marker(const char* nameSpace, const char* name, ClassRecord* parent = nullptr)
{
    ClassBuilder<T>(kEngineAssemblyFileName, nameSpace, name, parent != nullptr ? parent : Corlib().m_Attribute,
                    kSealed)
        .Done();
}

ClassRecord* MonoBehaviourClass()
{
    return ClassOf<MonoBehaviour>();
}

// Looks at klass alone and not at its bases. The callers climb the parent chain themselves, which
// also lets them tell which class the attribute sits on.
bool CarriesOwn(const ClassRecord* klass, const ClassRecord* attribute)
{
    std::vector<ObjectHeader*> own;
    Managed::ClassGetOwnAttributeInstances(klass, attribute, own);
    // Registrations that declare an attribute class without an instance count too.
    return !own.empty() || Managed::HasAttribute(klass->m_Attributes, attribute);
}

// The last method's parameters and result are System.Type objects, as the engine passes them.
void TypeSignature(ClassRecord* klass, Managed::TypeRecord* result)
{
    // Amends whichever method was added last, so it has to run directly after the Method call it
    // belongs to and before the next one. The C++ parameters are plain ObjectHeader pointers, and
    // the record is changed here to name System.Type instead.
    Managed::MethodRecord* m = klass->m_Methods.back();
    for (Managed::TypeRecord*& parameter : m->m_ParamTypes)
        parameter = &Corlib().m_Type->m_Type;
    // Null leaves the recorded return type alone, as for CheckIsEditorScript, whose bool needs no
    // correction.
    if (result != nullptr)
        m->m_ReturnType = result;
}

// Null entries are stored as they come and keep their position, and an empty vector gives an array
// of length 0 rather than null. GetRequiredComponents depends on both.
Managed::ArrayObject* TypeArray(const std::vector<ObjectHeader*>& types)
{
    Managed::ArrayObject* array = Managed::ArrayNew(Corlib().m_Type, int(types.size()));
    for (size_t i = 0; i < types.size(); ++i)
        *array->ReferenceAt(int(i)) = types[i];
    return array;
}
} // namespace

void SerializeField::RegisterManagedClass() { Marker<SerializeField>(kEngine, "SerializeField"); }
void SerializePrivateVariables::RegisterManagedClass()
{
    Marker<SerializePrivateVariables>(kEngine, "SerializePrivateVariables");
}
void HideInInspector::RegisterManagedClass() { Marker<HideInInspector>(kEngine, "HideInInspector"); }
// There is no data to read from this one: GetParentTypeDisallowingMultipleInclusion only asks
// whether a class carries it.
void DisallowMultipleComponent::RegisterManagedClass()
{
    Marker<DisallowMultipleComponent>(kEngine, "DisallowMultipleComponent");
}
// CheckIsEditorScript looks for this class on a script and its bases, again by presence alone.
void ExecuteInEditMode::RegisterManagedClass() { Marker<ExecuteInEditMode>(kEngine, "ExecuteInEditMode"); }
void WrapperlessIcall::RegisterManagedClass() { Marker<WrapperlessIcall>(kEngine, "WrapperlessIcall"); }
void WritableAttribute::RegisterManagedClass() { Marker<WritableAttribute>(kEngine, "WritableAttribute"); }
void AssemblyIsEditorAssembly::RegisterManagedClass()
{
    Marker<AssemblyIsEditorAssembly>(kEngine, "AssemblyIsEditorAssembly");
}
void SelectionBaseAttribute::RegisterManagedClass()
{
    Marker<SelectionBaseAttribute>(kEngine, "SelectionBaseAttribute");
}
void SharedBetweenAnimatorsAttribute::RegisterManagedClass()
{
    Marker<SharedBetweenAnimatorsAttribute>(kEngine, "SharedBetweenAnimatorsAttribute");
}

void RPC::RegisterManagedClass()
{
    Marker<RPC>(kEngine, "RPC");
}

// Leaves m_Type1 and m_Type2 untouched. GetRequiredComponents reads all three slots, so it has to
// cope with null in the unused ones.
RequireComponent* RequireComponent::New(ObjectHeader* requiredComponent)
{
    RequireComponent* attribute = NewOf<RequireComponent>();
    attribute->m_Type0 = requiredComponent;
    return attribute;
}

void RequireComponent::RegisterManagedClass()
{
    ClassBuilder<RequireComponent>(kEngineAssemblyFileName, kEngine, "RequireComponent", Corlib().m_Attribute, kSealed)
        .Field("m_Type0", &RequireComponent::m_Type0)
        .Field("m_Type1", &RequireComponent::m_Type1)
        .Field("m_Type2", &RequireComponent::m_Type2)
        .Done();
}

// Without an explicit order the entry gets 0, the same value m_Ordering starts with.
AddComponentMenu* AddComponentMenu::New(Managed::StringObject* menuName)
{
    return New(menuName, 0);
}

AddComponentMenu* AddComponentMenu::New(Managed::StringObject* menuName, int32_t order)
{
    AddComponentMenu* attribute = NewOf<AddComponentMenu>();
    attribute->m_AddComponentMenu = menuName;
    attribute->m_Ordering = order;
    return attribute;
}

void AddComponentMenu::RegisterManagedClass()
{
    ClassBuilder<AddComponentMenu>(kEngineAssemblyFileName, kEngine, "AddComponentMenu", Corlib().m_Attribute, kSealed)
        .Field("m_AddComponentMenu", &AddComponentMenu::m_AddComponentMenu, Managed::kFieldPrivate)
        .Field("m_Ordering", &AddComponentMenu::m_Ordering, Managed::kFieldPrivate)
        .Done();
}

// Abstract, so it serves only as a parent. The decorations from TooltipAttribute to
// TextAreaAttribute pass ClassOf<PropertyAttribute>() when they register, so the base exists by
// the time a derived class needs it, whichever is asked for first.
void PropertyAttribute::RegisterManagedClass()
{
    ClassBuilder<PropertyAttribute>(kEngineAssemblyFileName, kEngine, "PropertyAttribute", Corlib().m_Attribute,
                                    Managed::kTypeAttrPublic | Managed::kTypeAttrAbstract)
        .Done();
}

TooltipAttribute* TooltipAttribute::New(Managed::StringObject* text)
{
    TooltipAttribute* attribute = NewOf<TooltipAttribute>();
    attribute->tooltip = text;
    return attribute;
}
void TooltipAttribute::RegisterManagedClass()
{
    ClassBuilder<TooltipAttribute>(kEngineAssemblyFileName, kEngine, "TooltipAttribute", ClassOf<PropertyAttribute>(),
                                   kSealed)
        .Field("tooltip", &TooltipAttribute::tooltip)
        .Done();
}

SpaceAttribute* SpaceAttribute::New(float value)
{
    SpaceAttribute* attribute = NewOf<SpaceAttribute>();
    attribute->height = value;
    return attribute;
}
void SpaceAttribute::RegisterManagedClass()
{
    ClassBuilder<SpaceAttribute>(kEngineAssemblyFileName, kEngine, "SpaceAttribute", ClassOf<PropertyAttribute>(),
                                 kSealed)
        .Field("height", &SpaceAttribute::height)
        .Done();
}

HeaderAttribute* HeaderAttribute::New(Managed::StringObject* text)
{
    HeaderAttribute* attribute = NewOf<HeaderAttribute>();
    attribute->header = text;
    return attribute;
}
void HeaderAttribute::RegisterManagedClass()
{
    ClassBuilder<HeaderAttribute>(kEngineAssemblyFileName, kEngine, "HeaderAttribute", ClassOf<PropertyAttribute>(),
                                  kSealed)
        .Field("header", &HeaderAttribute::header)
        .Done();
}

// The bounds are stored as they come, with no ordering or clamping; a reader of min and max gets
// exactly the two arguments.
RangeAttribute* RangeAttribute::New(float low, float high)
{
    RangeAttribute* attribute = NewOf<RangeAttribute>();
    attribute->min = low;
    attribute->max = high;
    return attribute;
}
void RangeAttribute::RegisterManagedClass()
{
    ClassBuilder<RangeAttribute>(kEngineAssemblyFileName, kEngine, "RangeAttribute", ClassOf<PropertyAttribute>(),
                                 kSealed)
        .Field("min", &RangeAttribute::min)
        .Field("max", &RangeAttribute::max)
        .Done();
}

MultilineAttribute* MultilineAttribute::New()
{
    MultilineAttribute* attribute = NewOf<MultilineAttribute>();
    // The field's own initial value is 0, so the default of the parameterless constructor has to
    // be written here.
    attribute->lines = 3;
    return attribute;
}
void MultilineAttribute::RegisterManagedClass()
{
    ClassBuilder<MultilineAttribute>(kEngineAssemblyFileName, kEngine, "MultilineAttribute",
                                     ClassOf<PropertyAttribute>(), kSealed)
        .Field("lines", &MultilineAttribute::lines)
        .Done();
}

TextAreaAttribute* TextAreaAttribute::New(int32_t minimum, int32_t maximum)
{
    TextAreaAttribute* attribute = NewOf<TextAreaAttribute>();
    attribute->minLines = minimum;
    attribute->maxLines = maximum;
    return attribute;
}
void TextAreaAttribute::RegisterManagedClass()
{
    ClassBuilder<TextAreaAttribute>(kEngineAssemblyFileName, kEngine, "TextAreaAttribute",
                                    ClassOf<PropertyAttribute>(), kSealed)
        .Field("minLines", &TextAreaAttribute::minLines)
        .Field("maxLines", &TextAreaAttribute::maxLines)
        .Done();
}

namespace Serialization
{
FormerlySerializedAsAttribute* FormerlySerializedAsAttribute::New(Managed::StringObject* oldName)
{
    FormerlySerializedAsAttribute* attribute = NewOf<FormerlySerializedAsAttribute>();
    attribute->m_oldName = oldName;
    return attribute;
}
// The field is registered as private, so managed code gets the name through get_oldName.
void FormerlySerializedAsAttribute::RegisterManagedClass()
{
    ClassBuilder<FormerlySerializedAsAttribute>(kEngineAssemblyFileName, "OrvexEngine.Serialization",
                                                "FormerlySerializedAsAttribute", Corlib().m_Attribute, kSealed)
        .Field("m_oldName", &FormerlySerializedAsAttribute::m_oldName, Managed::kFieldPrivate)
        .Method<&FormerlySerializedAsAttribute::get_oldName>("get_oldName")
        .Done();
}
} // namespace Serialization

namespace Internal
{
// The value is held as an object reference, so a number or bool has to arrive boxed. Null is a
// legitimate value too, and Equals and GetHashCode each give it a branch of its own.
DefaultValueAttribute* DefaultValueAttribute::New(ObjectHeader* value)
{
    DefaultValueAttribute* attribute = NewOf<DefaultValueAttribute>();
    attribute->DefaultValue = value;
    return attribute;
}

bool DefaultValueAttribute::Equals(ObjectHeader* obj)
{
    // The class test has to come before the cast below, because static_cast checks nothing at run
    // time. The class is registered without the sealed flag, so an instance of a subclass is
    // accepted as well.
    if (obj == nullptr || !Managed::ClassIsSubclassOf(Managed::ObjectGetClass(obj), ClassOf<DefaultValueAttribute>()))
        return false;
    ObjectHeader* other = static_cast<DefaultValueAttribute*>(obj)->DefaultValue;
    // ObjectEquals needs an object to ask, so a null value on this side is settled here: null
    // against null is true, null against a boxed 5 is false.
    if (DefaultValue == nullptr)
        return other == nullptr;
    return Managed::ObjectEquals(DefaultValue, other);
}

int32_t DefaultValueAttribute::GetHashCode()
{
    if (DefaultValue == nullptr)
    {
        // The attribute base's hash: the object's identity.
        const uintptr_t address = reinterpret_cast<uintptr_t>(this);
        return static_cast<int32_t>(address ^ (address >> 32));
    }
    // Uses the held value's own hash, in step with Equals, which compares the held values rather
    // than the attribute objects.
    return Managed::ObjectGetHashCode(DefaultValue);
}

void DefaultValueAttribute::RegisterManagedClass()
{
    // Equals and GetHashCode replace the methods of System.Object and therefore need the virtual
    // flag; get_Value is an ordinary method and goes without.
    const uint16_t overrideMethod = Managed::kMethodPublic | Managed::kMethodVirtual;
    ClassBuilder<DefaultValueAttribute>(kEngineAssemblyFileName, "OrvexEngine.Internal", "DefaultValueAttribute",
                                        Corlib().m_Attribute)
        .Field("DefaultValue", &DefaultValueAttribute::DefaultValue, Managed::kFieldPrivate)
        .Method<&DefaultValueAttribute::get_Value>("get_Value")
        .Method<&DefaultValueAttribute::Equals>("Equals", overrideMethod)
        .Method<&DefaultValueAttribute::GetHashCode>("GetHashCode", overrideMethod)
        .Done();
}

void ExcludeFromDocsAttribute::RegisterManagedClass()
{
    Marker<ExcludeFromDocsAttribute>("OrvexEngine.Internal", "ExcludeFromDocsAttribute");
}
} // namespace Internal

void SliderState::RegisterManagedClass()
{
    ClassBuilder<SliderState>(kEngineAssemblyFileName, kEngine, "SliderState")
        .Field("dragStartPos", &SliderState::dragStartPos)
        .Field("dragStartValue", &SliderState::dragStartValue)
        .Field("isDragging", &SliderState::isDragging)
        .Done();
}

ObjectHeader* Security::LoadAndVerifyAssembly(Managed::ArrayObject*)
{
    return nullptr;
}

void Security::RegisterManagedClass()
{
    ClassBuilder<Security>(kEngineAssemblyFileName, kEngine, "Security", nullptr, kSealed)
        .Method<&Security::LoadAndVerifyAssembly>("LoadAndVerifyAssembly", Managed::kMethodPublic | Managed::kMethodStatic)
        .Done();
}

// Collects the classes from the given one up to, but not including, MonoBehaviour, then tests them
// in reverse so that the most basic carrier wins. With C : B : A : MonoBehaviour the chain is {C,
// B, A}; if both A and C carry the attribute, A is returned. A null type, or MonoBehaviour itself,
// leaves the chain empty and gives null.
ObjectHeader* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(ObjectHeader* type)
{
    std::vector<ClassRecord*> chain;
    ClassRecord* monoBehaviour = MonoBehaviourClass();
    for (ClassRecord* c = type != nullptr ? Managed::ClassFromSystemType(type) : nullptr; c != nullptr && c != monoBehaviour;
         c = c->m_Parent)
        chain.push_back(c);
    // From the class nearest to MonoBehaviour down to the given one.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        // Own attributes only: a test that also saw inherited ones could not show which class
        // introduced the attribute.
        if (CarriesOwn(*it, ClassOf<DisallowMultipleComponent>()))
            return Managed::ClassGetSystemType(*it);
    }
    return nullptr;
}

// Gathers the types class by class, klass first and its bases after it. Two result shapes are
// possible: a fixed array of three slots that may hold nulls, or a compacted array without nulls.
// Callers have to accept both, and null when no RequireComponent instance was found. Types are not
// deduplicated, so one named by a class and again by its base appears twice.
Managed::ArrayObject* AttributeHelperEngine::GetRequiredComponents(ObjectHeader* klass)
{
    ClassRecord* monoBehaviour = MonoBehaviourClass();
    std::vector<ObjectHeader*> list;
    // Records that an attribute was seen, which an empty list cannot show: an attribute whose
    // three slots are all null still produces an array of length 0, not null.
    bool haveList = false;
    std::vector<ObjectHeader*> attributes;
    for (ClassRecord* c = klass != nullptr ? Managed::ClassFromSystemType(klass) : nullptr; c != nullptr && c != monoBehaviour;
         c = c->m_Parent)
    {
        // Only instances count here, unlike in CarriesOwn, since the types have to be read from an
        // instance's fields. A class that merely declares the attribute class contributes nothing.
        Managed::ClassGetOwnAttributeInstances(c, ClassOf<RequireComponent>(), attributes);
        for (ObjectHeader* entry : attributes)
        {
            RequireComponent* attribute = static_cast<RequireComponent*>(entry);
            // Shortcut for the common case: nothing found so far, one attribute on this class, and
            // MonoBehaviour directly above, so no further class can add anything. The slots are
            // returned unfiltered: a script requiring just Rigidbody gives {Rigidbody, null,
            // null}, length 3.
            if (!haveList && attributes.size() == 1 && c->m_Parent == monoBehaviour)
                return TypeArray({attribute->m_Type0, attribute->m_Type1, attribute->m_Type2});
            haveList = true;
            // Null slots are dropped on this path. If C requires Rigidbody and its base B,
            // directly below MonoBehaviour, requires Camera, haveList is already true when B is
            // reached, so the shortcut is skipped and the result is {Rigidbody, Camera}, length 2.
            for (ObjectHeader* required : {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2})
                if (required != nullptr)
                    list.push_back(required);
        }
    }
    return haveList ? TypeArray(list) : nullptr;
}

// Climbs from klass towards MonoBehaviour and stops at the first hit. Only a yes or no is wanted,
// so the order of the search does not matter and no chain has to be collected. Null, or
// MonoBehaviour itself, gives false.
bool AttributeHelperEngine::CheckIsEditorScript(ObjectHeader* klass)
{
    ClassRecord* monoBehaviour = MonoBehaviourClass();
    for (ClassRecord* c = klass != nullptr ? Managed::ClassFromSystemType(klass) : nullptr; c != nullptr && c != monoBehaviour;
         c = c->m_Parent)
    {
        if (CarriesOwn(c, ClassOf<ExecuteInEditMode>()))
            return true;
    }
    return false;
}

void AttributeHelperEngine::RegisterManagedClass()
{
    using namespace Managed;
    // Abstract together with sealed is how the runtime's metadata expresses a C# static class: it
    // can be neither instantiated nor derived from.
    ClassBuilder<AttributeHelperEngine> builder(kEngineAssemblyFileName, kEngine, "AttributeHelperEngine", nullptr,
                                                kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed);
    builder.StaticField("_disallowMultipleComponentArray", &AttributeHelperEngine::_disallowMultipleComponentArray,
                        kFieldPrivate)
        .StaticField("_executeInEditModeArray", &AttributeHelperEngine::_executeInEditModeArray, kFieldPrivate)
        .StaticField("_requireComponentArray", &AttributeHelperEngine::_requireComponentArray, kFieldPrivate)
        .Method<&AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion>(
            "GetParentTypeDisallowingMultipleInclusion", kPrivateStaticMethod);
    // The builder is kept in a named variable because the chain has to be interrupted after each
    // method, while that method is still the last one in the record.
    TypeSignature(builder.Record(), &Corlib().m_Type->m_Type);
    builder.Method<&AttributeHelperEngine::GetRequiredComponents>("GetRequiredComponents", kPrivateStaticMethod);
    // The result is System.Type[], not a single System.Type, so the array class is what gets
    // recorded.
    TypeSignature(builder.Record(), &ArrayClassOf(Corlib().m_Type)->m_Type);
    builder.Method<&AttributeHelperEngine::CheckIsEditorScript>("CheckIsEditorScript", kPrivateStaticMethod);
    TypeSignature(builder.Record(), nullptr);
    builder.Done();
    // The static constructor's arrays; nothing reads them.
    _disallowMultipleComponentArray = ArrayNew(ClassOf<DisallowMultipleComponent>(), 1);
    _executeInEditModeArray = ArrayNew(ClassOf<ExecuteInEditMode>(), 1);
    _requireComponentArray = ArrayNew(ClassOf<RequireComponent>(), 1);
}

// The returned records are ignored; asking for them is the point. The order is not critical for
// the decorations, since a derived class asks for PropertyAttribute itself. A new attribute class
// needs a line here to be registered along with the rest.
void RegisterAttributeClasses()
{
    ClassOf<SerializeField>();
    ClassOf<SerializePrivateVariables>();
    ClassOf<HideInInspector>();
    ClassOf<DisallowMultipleComponent>();
    ClassOf<RequireComponent>();
    ClassOf<AddComponentMenu>();
    ClassOf<ExecuteInEditMode>();
    ClassOf<WrapperlessIcall>();
    ClassOf<WritableAttribute>();
    ClassOf<AssemblyIsEditorAssembly>();
    ClassOf<SelectionBaseAttribute>();
    ClassOf<SharedBetweenAnimatorsAttribute>();
    ClassOf<RPC>();
    ClassOf<PropertyAttribute>();
    ClassOf<TooltipAttribute>();
    ClassOf<SpaceAttribute>();
    ClassOf<HeaderAttribute>();
    ClassOf<RangeAttribute>();
    ClassOf<MultilineAttribute>();
    ClassOf<TextAreaAttribute>();
    ClassOf<Serialization::FormerlySerializedAsAttribute>();
    ClassOf<Internal::DefaultValueAttribute>();
    ClassOf<Internal::ExcludeFromDocsAttribute>();
    ClassOf<OrvexEngineInternal::TypeInferenceRuleAttribute>();
    ClassOf<OrvexEngineInternal::GenericStack>();
    ClassOf<SliderState>();
    ClassOf<Security>();
    ClassOf<AttributeHelperEngine>();
}
} // namespace OrvexEngine

namespace OrvexEngineInternal
{
namespace
{
// Indexed by the numeric value of TypeInferenceRules, so the order has to match the enum:
// TypeOfFirstArgument is 3 and finds the fourth name. Adding a rule means extending the enum, this
// table and the bound in New together.
const char* const kRuleNames[] = {"TypeReferencedByFirstArgument", "TypeReferencedBySecondArgument",
                                  "ArrayOfTypeReferencedByFirstArgument", "TypeOfFirstArgument"};
} // namespace

TypeInferenceRuleAttribute* TypeInferenceRuleAttribute::New(Managed::StringObject* rule)
{
    TypeInferenceRuleAttribute* attribute = static_cast<TypeInferenceRuleAttribute*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<TypeInferenceRuleAttribute>()));
    attribute->_rule = rule;
    return attribute;
}

TypeInferenceRuleAttribute* TypeInferenceRuleAttribute::New(TypeInferenceRules rule)
{
    const int index = static_cast<int>(rule);
    // An enum can hold a number that none of its members has, so the index is checked before the
    // lookup. 0 to 3 read the table; anything else, such as -1 or 4, takes the fallback literal
    // instead of reading outside it.
    return New(Managed::StringNew(index >= 0 && index < 4 ? kRuleNames[index] : ""));
}

// ToString is flagged virtual because it replaces the one of System.Object; it returns the rule
// text itself, without building a new string.
void TypeInferenceRuleAttribute::RegisterManagedClass()
{
    Managed::ClassBuilder<TypeInferenceRuleAttribute>(kEngineAssemblyFileName, "OrvexEngineInternal",
                                                      "TypeInferenceRuleAttribute", Managed::Corlib().m_Attribute,
                                                      OrvexEngine::kSealed)
        .Field("_rule", &TypeInferenceRuleAttribute::_rule, Managed::kFieldPrivate)
        .Method<&TypeInferenceRuleAttribute::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Done();
}

// Adds no members of its own. The runtime's stack class is the parent, which matches the C++ side,
// where the struct derives from StackObject.
void GenericStack::RegisterManagedClass()
{
    Managed::ClassBuilder<GenericStack>(kEngineAssemblyFileName, "OrvexEngineInternal", "GenericStack",
                                        Managed::StackClass())
        .Done();
}
} // namespace OrvexEngineInternal
