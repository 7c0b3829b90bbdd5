#pragma once
// Class, type, field, method and image records: what the scripting runtime services query.
// Records are made once by the registration of each class (ClassRegistration.h) and live as long
// as the process; texts they hold are literals or owned by the runtime.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Managed
{
// ECMA-335 element-type codes.
enum TypeCode : uint8_t
{
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeSByte = 0x04,
    kTypeByte = 0x05,
    kTypeInt16 = 0x06,
    kTypeUInt16 = 0x07,
    kTypeInt32 = 0x08,
    kTypeUInt32 = 0x09,
    kTypeInt64 = 0x0A,
    kTypeUInt64 = 0x0B,
    kTypeSingle = 0x0C,
    kTypeDouble = 0x0D,
    kTypeString = 0x0E,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeGenericParameter = 0x13,
    kTypeGenericInstance = 0x15,
    kTypeIntPtr = 0x18,
    kTypeUIntPtr = 0x19,
    kTypeObject = 0x1C,
    kTypeSZArray = 0x1D,
    kTypeArray = 0x14, // multi-dimensional (T[,])
};

// Type attribute flags (ECMA-335 TypeAttributes).
enum : uint32_t
{
    kTypeAttrPublic = 0x1,
    kTypeAttrInterface = 0x20,
    kTypeAttrAbstract = 0x80,
    kTypeAttrSealed = 0x100,
    kTypeAttrSerializable = 0x2000,
};

// Field attribute flags (ECMA-335 FieldAttributes); the low three bits are the access.
enum : uint16_t
{
    kFieldPrivate = 0x1,
    kFieldFamily = 0x4,
    kFieldPublic = 0x6,
    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldLiteral = 0x40,
    kFieldNotSerialized = 0x80,
};

// Method attribute flags (ECMA-335 MethodAttributes).
enum : uint16_t
{
    kMethodPrivate = 0x1,
    kMethodPublic = 0x6,
    kMethodStatic = 0x10,
    kMethodFinal = 0x20,
    kMethodVirtual = 0x40,
    kMethodAbstract = 0x400,
};

enum class ClassKind : uint8_t
{
    Class,            // reference class (String, Object, arrays have their own kinds)
    ValueType,        // struct or primitive
    Enum,
    Interface,
    Array,
    GenericParameter,
};

// The type of a field, parameter, return value or class. By-reference types (ref/out
// parameters) are separate records of the same class.
struct TypeRecord
{
    ClassRecord* m_Class;
    uint8_t m_TypeCode;
    bool m_ByRef;
};

// Invoker of a method: `args` is the argument-pointer array (a pointer to each value, or the
// managed reference itself); returns the result, boxed for value types, null for void. A managed
// exception leaves it as ManagedException (Invoke in Invoker.h turns that into a result).
using InvokerFunction = ObjectHeader* (*)(const MethodRecord& method, ObjectHeader* target, void** args);

struct FieldRecord
{
    const char* m_Name;
    TypeRecord* m_Type;
    ClassRecord* m_Parent;
    int32_t m_Offset;       // from the start of an instance, header included; 0 for a static
    uint16_t m_Flags;
    void* m_StaticAddress;  // storage of a static field (scanned by the collector), else null
    std::vector<ClassRecord*> m_Attributes;
    std::vector<const char*> m_FormerNames; // names the serializer also accepts

    bool IsStatic() const { return (m_Flags & kFieldStatic) != 0; }
};

struct MethodRecord
{
    const char* m_Name;
    ClassRecord* m_Parent;
    uint16_t m_Flags;
    bool m_IsGenericDefinition;
    std::vector<TypeRecord*> m_ParamTypes;
    TypeRecord* m_ReturnType;
    InvokerFunction m_Invoker; // null for an abstract method
    std::vector<ClassRecord*> m_Attributes;

    bool IsStatic() const { return (m_Flags & kMethodStatic) != 0; }
    int ParamCount() const { return static_cast<int>(m_ParamTypes.size()); }
};

struct ClassRecord
{
    const char* m_Name;
    const char* m_Namespace;
    ImageRecord* m_Image;
    ClassRecord* m_Parent;          // null for System.Object and interfaces
    uint32_t m_Flags;               // type attribute flags
    ClassKind m_Kind;
    bool m_IsGenericDefinition;
    bool m_HasReferences;           // instances hold managed references (collector must scan)
    int32_t m_InstanceSize;         // header included
    int32_t m_ValueSize;            // bytes of one value in a field or array element
    TypeRecord m_Type;              // this class as a value / reference type
    TypeRecord m_ByRefType;         // the same passed by reference
    ClassRecord* m_ElementClass;    // arrays: the element class; enums: the underlying class
    ClassRecord* m_GenericDefinition; // generic instances (List`1 of X): the definition
    std::vector<ClassRecord*> m_GenericArguments;
    std::vector<FieldRecord*> m_Fields;   // declared here, in declaration order
    std::vector<MethodRecord*> m_Methods; // declared here, in declaration order
    std::vector<ClassRecord*> m_Interfaces;
    std::vector<ClassRecord*> m_Attributes;
    std::vector<int32_t> m_ReferenceOffsets; // every reference slot of an instance, bases included
    void (*m_Finalizer)(ObjectHeader*);      // runs the native destructor; inherited
    ClassRecord* m_ArrayClass;               // cache of the one-dimensional array of this class
    ClassRecord* m_ListClass;                // cache of List`1 of this class
    uint32_t m_SystemTypeHandle;             // GC handle of the System.Type object, made on demand
};

struct ImageRecord
{
    const char* m_Name;         // file name, "mscorlib.dll"
    const char* m_AssemblyName; // "mscorlib"
    std::vector<ClassRecord*> m_Classes;
};

// Images by name: with or without the ".dll"/".exe" ending. Null when there is none.
ImageRecord* ImageFind(const char* name);
// The image of that file name, made empty when it does not exist yet.
ImageRecord* ImageGetOrCreate(const char* fileName);
ImageRecord* GetCorlib();
// Calls `visit` for every image.
void ForEachImage(void (*visit)(ImageRecord* image, void* user), void* user);
ClassRecord* ClassFromName(const ImageRecord* image, const char* nameSpace, const char* name);

// True when `klass` is `base`, derives from it or implements it.
bool ClassIsSubclassOf(const ClassRecord* klass, const ClassRecord* base);
// A field declared by `klass` or its bases.
FieldRecord* ClassGetFieldByName(const ClassRecord* klass, const char* name);
bool HasAttribute(const std::vector<ClassRecord*>& attributes, const ClassRecord* attribute);
// The one-dimensional array class of `element` (made on first use; thread-safe).
ClassRecord* ArrayClassOf(ClassRecord* element);
// The rectangular two-dimensional array class of `element` ("Int32[,]"; made on first use).
ClassRecord* Array2ClassOf(ClassRecord* element);
// `List`1` of `element` (made on first use; thread-safe).
ClassRecord* ListClassOf(ClassRecord* element);
// The method that a call of `method` on an instance of `klass` runs (virtual dispatch by name
// and parameter types; `method` itself when it is not virtual or final).
const MethodRecord* ClassResolveVirtual(const ClassRecord* klass, const MethodRecord* method);
// Full type name as the class library prints it ("System.Int32", "OrvexEngine.Foo[]",
// "System.Collections.Generic.List`1[OrvexEngine.Foo]"); written into `out`.
void TypeGetFullName(const TypeRecord* type, std::string& out);
// The System.Type object of a class (made on first use); and back.
ObjectHeader* ClassGetSystemType(ClassRecord* klass);
ClassRecord* ClassFromSystemType(ObjectHeader* systemType);
} // namespace Managed
