#pragma once
// Reflection over the class records: what scripts reach through System.Reflection and System.Type
// (method lookup by name and argument types, the primitive test, type names and their lookup,
// attribute instances, closed generic classes) and the non-generic stack collection.

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <string>
#include <vector>

namespace Managed
{
// An instance method named `name` declared by `klass` or one of its bases, of any access, whose
// parameters take arguments of the given classes in order (a parameter takes its own class and
// every class assignable to it, as the runtime's default binder does; by-reference parameters
// take nothing). Null when there is none.
const MethodRecord* ClassFindInstanceMethod(const ClassRecord* klass, const char* name,
                                            const ClassRecord* const* argumentClasses, int argumentCount);

// Boolean, Char, the integer types, Single, Double, IntPtr and UIntPtr.
bool ClassIsPrimitive(const ClassRecord* klass);
// `value` may be stored where `target` is wanted: the same class, a subclass or an implementer,
// and any class for System.Object.
bool ClassIsAssignableFrom(const ClassRecord* target, const ClassRecord* value);

// "Namespace.Name, Assembly" (the assembly name without ".dll"); generic instances add their
// arguments in brackets.
void ClassGetAssemblyQualifiedName(const ClassRecord* klass, std::string& out);
// The class of an assembly-qualified name ("Namespace.Name, Assembly[, Version=...]"; parts after
// the assembly name are ignored); without an assembly, the class library and then every image is
// searched. Null (nothing raised) when no class has that name.
ClassRecord* ClassFromAssemblyQualifiedName(const char* name);

// Attribute instances with field values. The instance stays alive as long as the process; its class
// joins klass->m_Attributes, so HasAttribute sees it too.
void ClassAddAttributeInstance(ClassRecord* klass, ObjectHeader* attribute);
// The attribute instances `klass` itself carries (not its bases') whose class is
// `attributeClass` or derives from it, in the order they were added; every one when attributeClass is null.
void ClassGetOwnAttributeInstances(const ClassRecord* klass, const ClassRecord* attributeClass,
                                   std::vector<ObjectHeader*>& out);

// The closed generic class `definition` of `argument` (one type parameter), made on first use from
// the definition's layout and methods (reference-type arguments share the definition's body), unless
// a closed class was registered for that argument.
ClassRecord* GenericClassOf(ClassRecord* definition, ClassRecord* argument);
// Declares `closed` as the class `definition` of `argument` (a value-type argument has its own body).
void RegisterGenericInstance(ClassRecord* definition, ClassRecord* argument, ClassRecord* closed);

// System.Collections.Stack: {items, size, version}.
struct StackObject : ObjectHeader
{
    ArrayObject* m_Array;
    int32_t m_Size;
    int32_t m_Version;

    void Push(ObjectHeader* value);
    ObjectHeader* Pop();
    ObjectHeader* Peek();
    int32_t get_Count() const { return m_Size; }
    static void RegisterManagedClass();
};
ClassRecord* StackClass();
// Pushes `value` (may be null), growing the items array by doubling.
void StackPush(StackObject* stack, ObjectHeader* value);
// The top entry, removed (Pop) or kept (Peek); an empty stack raises System.InvalidOperationException
// "Stack empty.".
ObjectHeader* StackPop(StackObject* stack);
ObjectHeader* StackPeek(StackObject* stack);
} // namespace Managed
