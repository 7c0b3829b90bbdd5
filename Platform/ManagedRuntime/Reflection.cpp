/*
 * Answers questions about classes at run time: which method fits given arguments, what a class's
 * qualified name is and which class a name means, which attribute objects a class carries, and
 * which class a generic definition forms with an argument. It also holds the managed Stack.
 * Attribute objects and generic instances live in two process-wide tables, which the functions
 * here touch only while holding Internal::RecordsMutex(). Name and method lookups walk the class
 * records directly and do not take that lock themselves.
 */
#include "Platform/ManagedRuntime/Reflection.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace Managed
{
namespace
{
struct AttributeEntry
{
    // Matched by address, so an entry belongs to exactly this record and not to classes derived
    // from it.
    const ClassRecord* owner;
    GCHandle instance;
};

// Few classes carry attribute instances; a flat list in addition order is enough. Like the class
// records, the tables live as long as the process (never destroyed at exit).
std::vector<AttributeEntry>& AttributeEntries()
{
    static auto* const s_Entries = new std::vector<AttributeEntry>();
    return *s_Entries;
}

// Keyed by definition and argument. The accessor takes no lock; its callers already hold the
// records mutex.
std::map<std::pair<const ClassRecord*, const ClassRecord*>, ClassRecord*>& GenericInstances()
{
    static auto* const s_Instances = new std::map<std::pair<const ClassRecord*, const ClassRecord*>, ClassRecord*>();
    return *s_Instances;
}

bool ParameterTakes(const TypeRecord* parameter, const ClassRecord* argument)
{
    // Arguments are described by class alone, which cannot stand for a reference to a variable, so
    // a by-ref parameter fits none.
    if (parameter->m_ByRef)
        return false;
    return ClassIsAssignableFrom(parameter->m_Class, argument);
}

bool FullNameIs(const ClassRecord* c, const char* fullName, size_t length)
{
    const size_t nsLength = std::strlen(c->m_Namespace);
    if (nsLength == 0)
        return std::strlen(c->m_Name) == length && std::strncmp(c->m_Name, fullName, length) == 0;
    // The total length is compared first, which keeps the index of the dot inside the name.
    // "System.String" has 13 characters: 6 for the namespace, 1 for the dot and 6 for the name.
    // fullName need not end at `length`.
    return nsLength + 1 + std::strlen(c->m_Name) == length && std::strncmp(c->m_Namespace, fullName, nsLength) == 0 &&
           fullName[nsLength] == '.' && std::strncmp(c->m_Name, fullName + nsLength + 1, length - nsLength - 1) == 0;
}

ClassRecord* FindInImage(const ImageRecord* image, const char* fullName, size_t length)
{
    for (ClassRecord* c : image->m_Classes)
        if (FullNameIs(c, fullName, length))
            return c;
    return nullptr;
}

std::string Trimmed(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return std::string(begin, end);
}
} // namespace

bool ClassIsAssignableFrom(const ClassRecord* target, const ClassRecord* value)
{
    if (target == nullptr || value == nullptr)
        return false;
    // System.Object takes every non-null class outright, without a look at its parents.
    return target == Corlib().m_Object || ClassIsSubclassOf(value, target);
}

const MethodRecord* ClassFindInstanceMethod(const ClassRecord* klass, const char* name,
                                            const ClassRecord* const* argumentClasses, int argumentCount)
{
    if (name == nullptr)
        return nullptr;
    // Starts at the class itself and moves up, so a method of a derived class is found before one
    // it hides or overrides.
    for (const ClassRecord* c = klass; c != nullptr; c = c->m_Parent)
    {
        for (const MethodRecord* m : c->m_Methods)
        {
            // The parameter count is checked here, before the types, so the loop below cannot run
            // past m_ParamTypes. With a count of 0 argumentClasses is never read and may be null.
            if (m->IsStatic() || m->m_IsGenericDefinition || m->ParamCount() != argumentCount ||
                std::strcmp(m->m_Name, name) != 0)
                continue;
            bool takes = true;
            for (int i = 0; i < argumentCount && takes; ++i)
                takes = ParameterTakes(m->m_ParamTypes[i], argumentClasses[i]);
            // The first method that fits wins, with no search for a closer one: if an overload
            // taking Object stands before one taking String in m_Methods, a String argument gets
            // the Object overload.
            if (takes)
                return m;
        }
    }
    return nullptr;
}

bool ClassIsPrimitive(const ClassRecord* klass)
{
    // The type code alone does not decide; the class must also be of kind ValueType.
    if (klass == nullptr || klass->m_Kind != ClassKind::ValueType)
        return false;
    switch (klass->m_Type.m_TypeCode)
    {
    case kTypeBoolean: case kTypeChar: case kTypeSByte: case kTypeByte: case kTypeInt16: case kTypeUInt16:
    case kTypeInt32: case kTypeUInt32: case kTypeInt64: case kTypeUInt64: case kTypeSingle: case kTypeDouble:
    case kTypeIntPtr: case kTypeUIntPtr:
        return true;
    default:
        return false;
    }
}

void ClassGetAssemblyQualifiedName(const ClassRecord* klass, std::string& out)
{
    out.clear();
    if (klass == nullptr)
        return;
    if (klass->m_Namespace[0] != '\0')
    {
        out += klass->m_Namespace;
        out += '.';
    }
    out += klass->m_Name;
    if (!klass->m_GenericArguments.empty())
    {
        out += '[';
        for (size_t i = 0; i < klass->m_GenericArguments.size(); ++i)
        {
            // The recursive call clears its output first, so it needs a string of its own; passing
            // `out` would wipe the text built so far. G in namespace N of assembly A, closed over
            // M.P of assembly B, gives "N.G[[M.P, B]], A".
            std::string argument;
            ClassGetAssemblyQualifiedName(klass->m_GenericArguments[i], argument);
            out += i != 0 ? ",[" : "[";
            out += argument;
            out += ']';
        }
        out += ']';
    }
    if (klass->m_Image != nullptr)
    {
        out += ", ";
        out += klass->m_Image->m_AssemblyName;
    }
}

ClassRecord* ClassFromAssemblyQualifiedName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Generic instances are named by their arguments; only plain names are looked up here.
    const char* comma = std::strchr(name, ',');
    const char* end = comma != nullptr ? comma : name + std::strlen(name);
    const std::string typeName = Trimmed(name, end);
    // The first comma of a generic name may lie inside its brackets: "N.G[[M.P, B]], A" is cut to
    // "N.G[[M.P". The '[' is still there, so the name is refused either way.
    if (typeName.empty() || typeName.find('[') != std::string::npos)
        return nullptr;
    std::string assembly;
    if (comma != nullptr)
    {
        // The assembly name ends at the next comma; anything behind it, such as a version, is
        // ignored.
        const char* next = std::strchr(comma + 1, ',');
        assembly = Trimmed(comma + 1, next != nullptr ? next : comma + 1 + std::strlen(comma + 1));
    }
    if (!assembly.empty())
    {
        // A named assembly is the only one searched: if it is unknown or lacks the class, the
        // result is null and no other image is tried.
        const ImageRecord* image = ImageFind(assembly.c_str());
        return image != nullptr ? FindInImage(image, typeName.c_str(), typeName.size()) : nullptr;
    }
    // Without an assembly the class library goes first, so its class wins over one of the same
    // full name elsewhere.
    if (ClassRecord* c = FindInImage(GetCorlib(), typeName.c_str(), typeName.size()))
        return c;
    struct Search
    {
        const std::string* name;
        ClassRecord* found;
    } search{&typeName, nullptr};
    ForEachImage(
        [](ImageRecord* image, void* user) {
            Search& s = *static_cast<Search*>(user);
            // The callback returns nothing and so cannot end the walk; this test keeps the first
            // match from being replaced by a later image.
            if (s.found == nullptr)
                s.found = FindInImage(image, s.name->c_str(), s.name->size());
        },
        &search);
    return search.found;
}

void ClassAddAttributeInstance(ClassRecord* klass, ObjectHeader* attribute)
{
    if (klass == nullptr || attribute == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    // The object goes into the table through a handle and its class into m_Attributes below, both
    // under one lock so that the two stay in step. Adding the same attribute twice records it
    // twice.
    AttributeEntries().push_back({klass, GCHandleNew(attribute)});
    klass->m_Attributes.push_back(ObjectGetClass(attribute));
}

void ClassGetOwnAttributeInstances(const ClassRecord* klass, const ClassRecord* attributeClass,
                                   std::vector<ObjectHeader*>& out)
{
    out.clear();
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    for (const AttributeEntry& entry : AttributeEntries())
    {
        if (entry.owner != klass)
            continue;
        ObjectHeader* instance = GCHandleGetTarget(entry.instance);
        // A null attributeClass selects every instance; otherwise classes derived from it match
        // too. Results keep the order in which they were added.
        if (attributeClass == nullptr || ClassIsSubclassOf(ObjectGetClass(instance), attributeClass))
            out.push_back(instance);
    }
}

// Enters a ready-made class for the pair, replacing any earlier entry. Call it before
// GenericClassOf is first asked for the pair: a record handed out earlier stays in use by its
// holders, and would be a different class by address.
void RegisterGenericInstance(ClassRecord* definition, ClassRecord* argument, ClassRecord* closed)
{
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    closed->m_GenericDefinition = definition;
    closed->m_GenericArguments = {argument};
    GenericInstances()[{definition, argument}] = closed;
}

ClassRecord* GenericClassOf(ClassRecord* definition, ClassRecord* argument)
{
    if (definition == nullptr || argument == nullptr)
        return nullptr;
    // Held from the lookup to the insertion, so two threads asking for the same pair get the same
    // record.
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    auto found = GenericInstances().find({definition, argument});
    if (found != GenericInstances().end())
        return found->second;
    // The shared body: the definition's fields and methods, under a record of its own.
    ClassRecord* c = new ClassRecord(*definition);
    c->m_IsGenericDefinition = false;
    // The copied type records still point to the definition; they must name the new class, or its
    // types would lead back to the open one.
    c->m_Type = {c, kTypeGenericInstance, false};
    c->m_ByRefType = {c, kTypeGenericInstance, true};
    c->m_GenericDefinition = definition;
    c->m_GenericArguments = {argument};
    // These belong to the definition. Left as copied, they would pass the definition's array
    // class, list class and type handle off as the new class's own.
    c->m_ArrayClass = nullptr;
    c->m_ListClass = nullptr;
    c->m_SystemTypeHandle = 0;
    GenericInstances()[{definition, argument}] = c;
    return c;
}

void StackObject::RegisterManagedClass()
{
    ClassBuilder<StackObject>("mscorlib.dll", "System.Collections", "Stack")
        .Interface(Corlib().m_IEnumerable)
        .Field("_array", &StackObject::m_Array, kFieldPrivate)
        .Field("_size", &StackObject::m_Size, kFieldPrivate)
        .Field("_version", &StackObject::m_Version, kFieldPrivate)
        .Method<&StackObject::Push>("Push", kMethodPublic | kMethodVirtual)
        .Method<&StackObject::Pop>("Pop", kMethodPublic | kMethodVirtual)
        .Method<&StackObject::Peek>("Peek", kMethodPublic | kMethodVirtual)
        .Method<&StackObject::get_Count>("get_Count", kMethodPublic | kMethodVirtual)
        .Done();
}

void StackObject::Push(ObjectHeader* value) { StackPush(this, value); }
ObjectHeader* StackObject::Pop() { return StackPop(this); }
ObjectHeader* StackObject::Peek() { return StackPeek(this); }

ClassRecord* StackClass()
{
    return ClassOf<StackObject>();
}

void StackPush(StackObject* stack, ObjectHeader* value)
{
    // Full or not yet allocated. The capacity starts at 10 and doubles to 20, 40 and so on, so
    // elements are copied only rarely.
    if (stack->m_Array == nullptr || stack->m_Size == stack->m_Array->m_Length)
    {
        const int capacity = stack->m_Array == nullptr ? 10 : stack->m_Array->m_Length * 2;
        ArrayObject* grown = ArrayNew(Corlib().m_Object, capacity);
        for (int i = 0; i < stack->m_Size; ++i)
            *grown->ReferenceAt(i) = *stack->m_Array->ReferenceAt(i);
        // Switched only after the copy, so the stack refers to the old array until all its
        // elements are in the new one.
        stack->m_Array = grown;
    }
    *stack->m_Array->ReferenceAt(stack->m_Size++) = value;
    // Counts changes: Push and Pop raise it, Peek does not.
    ++stack->m_Version;
}

ObjectHeader* StackPeek(StackObject* stack)
{
    if (stack->m_Size == 0)
        Raise(ExceptionNew(Corlib().m_InvalidOperationException, "Stack empty."));
    return *stack->m_Array->ReferenceAt(stack->m_Size - 1);
}

ObjectHeader* StackPop(StackObject* stack)
{
    // StackPeek raises on an empty stack, so m_Size cannot fall below 0. The freed slot is then
    // set to null, or the array would go on referring to the popped object.
    ObjectHeader* top = StackPeek(stack);
    *stack->m_Array->ReferenceAt(--stack->m_Size) = nullptr;
    ++stack->m_Version;
    return top;
}
} // namespace Managed
