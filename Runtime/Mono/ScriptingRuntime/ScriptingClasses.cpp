/*
 * Gives the engine a flat set of functions over the managed runtime's class, type, field and
 * method records, so that callers need not know their layout. Most read one member or pass the
 * call on; value sizes, method search and the list and attribute checks add rules of their own.
 * Returned pointers refer to the runtime's records, except for the text of ScriptingTypeGetName,
 * which the caller must hand to ScriptingFreeText. Arguments must not be null unless a function
 * tests for it.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cstring>

using Managed::ClassKind;

ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return Managed::ClassFromName(image, nameSpace, name);
}

ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr t)
{
    return t->m_Class;
}

ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType)
{
    // Null passes through, so callers can test the resulting class alone.
    return systemType ? Managed::ClassFromSystemType(systemType) : nullptr;
}

ScriptingImagePtr ScriptingGetCorlib()
{
    return Managed::GetCorlib();
}

ScriptingImagePtr ScriptingImageFromName(const char* assembly)
{
    return Managed::ImageFind(assembly);
}

const char* ScriptingClassGetName(ScriptingClassPtr c)
{
    return c->m_Name;
}

const char* ScriptingClassGetNamespace(ScriptingClassPtr c)
{
    return c->m_Namespace;
}

ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr c)
{
    return c->m_Image;
}

const char* ScriptingClassGetImageName(ScriptingClassPtr c)
{
    // A class without an image gives empty text, never a null pointer from here.
    return c->m_Image ? c->m_Image->m_Name : "";
}

ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr c)
{
    return c->m_Parent;
}

bool ScriptingClassIsSubclassOf(ScriptingClassPtr c, ScriptingClassPtr base)
{
    return Managed::ClassIsSubclassOf(c, base);
}

bool ScriptingClassIsValueType(ScriptingClassPtr c)
{
    // Enums have a kind of their own, so they must be named here to count as value types.
    return c->m_Kind == ClassKind::ValueType || c->m_Kind == ClassKind::Enum;
}

bool ScriptingClassIsEnum(ScriptingClassPtr c)
{
    return c->m_Kind == ClassKind::Enum;
}

bool ScriptingClassIsAbstract(ScriptingClassPtr c)
{
    return (c->m_Flags & Managed::kTypeAttrAbstract) != 0;
}

bool ScriptingClassIsInterface(ScriptingClassPtr c)
{
    // Generic parameters are reported as interfaces too.
    return c->m_Kind == ClassKind::Interface || c->m_Kind == ClassKind::GenericParameter;
}

bool ScriptingClassIsGenericDefinition(ScriptingClassPtr c)
{
    return c->m_IsGenericDefinition;
}

uint32_t ScriptingClassGetFlags(ScriptingClassPtr c)
{
    return c->m_Flags;
}

int ScriptingClassInstanceSize(ScriptingClassPtr c)
{
    return c->m_InstanceSize;
}

// Bytes that a variable or array element of this class takes up, as opposed to the size of a boxed
// instance. Returns -1 where no size can be given, such as for a generic parameter.
int ScriptingClassValueSize(ScriptingClassPtr c)
{
    // An enum is as large as its underlying type: one based on Int32 recurses into that class and
    // gives 4. This comes before the switch so that the enum's own type code plays no part.
    if (c->m_Kind == ClassKind::Enum)
        return c->m_ElementClass ? ScriptingClassValueSize(c->m_ElementClass) : -1;
    switch (c->m_Type.m_TypeCode)
    {
    case Managed::kTypeVoid:
        return 0;
    case Managed::kTypeBoolean:
    case Managed::kTypeSByte:
    case Managed::kTypeByte:
        return 1;
    case Managed::kTypeChar:
    case Managed::kTypeInt16:
    case Managed::kTypeUInt16:
        return 2;
    case Managed::kTypeInt32:
    case Managed::kTypeUInt32:
    case Managed::kTypeSingle:
        return 4;
    case Managed::kTypeInt64:
    case Managed::kTypeUInt64:
    case Managed::kTypeDouble:
        return 8;
    default:
        break;
    }
    switch (c->m_Kind)
    {
    case ClassKind::ValueType:
        // The instance size includes the object header, which an unboxed value lacks. With a
        // 16-byte header, an instance size of 28 means 12 bytes of value.
        return c->m_InstanceSize - static_cast<int>(Managed::kObjectHeaderSize);
    case ClassKind::Class:
    case ClassKind::Interface:
    case ClassKind::Array:
        // A variable of a reference kind holds just the reference, however large the object is.
        return static_cast<int>(Managed::kReferenceSize);
    default:
        return -1;
    }
}

int ScriptingClassGetElementSize(ScriptingClassPtr arrayClass)
{
    return Managed::ArrayElementSize(arrayClass);
}

ScriptingTypePtr ScriptingClassGetElementType(ScriptingClassPtr arrayClass)
{
    ScriptingClassPtr element = arrayClass->m_ElementClass;
    // A class recorded as its own element class has no real element type, so it gives null just as
    // a missing one does.
    return element && element != arrayClass ? &element->m_Type : nullptr;
}

ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr c)
{
    return &c->m_Type;
}

ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr c)
{
    return c ? Managed::ClassGetSystemType(c) : nullptr;
}

int ScriptingTypeGetTypeCode(ScriptingTypePtr t)
{
    return t->m_TypeCode;
}

ScriptingClassPtr ScriptingTypeGetElementClass(ScriptingTypePtr t)
{
    return t->m_Class->m_ElementClass;
}

// Returns a copy that the caller owns, because the string it is built in ends with this function.
char* ScriptingTypeGetName(ScriptingTypePtr t)
{
    std::string name;
    Managed::TypeGetFullName(t, name);
    // One byte more than the length makes room for the terminating zero, which the copy below
    // includes.
    char* text = static_cast<char*>(ORVEX_MALLOC(kMemMono, name.size() + 1));
    std::memcpy(text, name.c_str(), name.size() + 1);
    return text;
}

// Must get text from ScriptingTypeGetName, as the memory label has to match the one used there.
void ScriptingFreeText(char* text)
{
    ORVEX_FREE(kMemMono, text);
}

bool ScriptingClassIsGenericList(ScriptingClassPtr c)
{
    // The image is compared as well, so a class of the same name in a script assembly is not taken
    // for the library's list.
    return std::strcmp(c->m_Name, "List`1") == 0 && c->m_Image == Managed::GetCorlib();
}

ScriptingFieldPtr ScriptingListItemsField(ScriptingClassPtr c)
{
    if (!ScriptingClassIsGenericList(c))
        return nullptr;
    // The class library declares a literal before the items array; ours may not, so take the
    // first declared array field, which is the second declared field there.
    for (ScriptingFieldPtr f : c->m_Fields)
    {
        // Static fields are skipped because they hold no data of the list instance, and fields of
        // other types such as counters fail the array test.
        if (!f->IsStatic() && f->m_Type->m_TypeCode == Managed::kTypeSZArray)
            return f;
    }
    return nullptr;
}

bool ScriptingClassHasAttribute(ScriptingClassPtr c, ScriptingClassPtr attribute)
{
    return Managed::HasAttribute(c->m_Attributes, attribute);
}

bool ScriptingFieldHasAttribute(ScriptingFieldPtr f, ScriptingClassPtr attribute)
{
    return Managed::HasAttribute(f->m_Attributes, attribute);
}

bool ScriptingHasAttribute(ScriptingMethodPtr m, ScriptingClassPtr attribute)
{
    return Managed::HasAttribute(m->m_Attributes, attribute);
}

// Appends without clearing, so one vector can collect the fields of several classes. Base classes
// are not walked here.
void ScriptingClassGetFields(ScriptingClassPtr c, std::vector<ScriptingFieldPtr>& out)
{
    out.insert(out.end(), c->m_Fields.begin(), c->m_Fields.end());
}

ScriptingFieldPtr ScriptingClassGetFieldByName(ScriptingClassPtr c, const char* name)
{
    return Managed::ClassGetFieldByName(c, name);
}

const char* ScriptingFieldGetName(ScriptingFieldPtr f)
{
    return f->m_Name;
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr f)
{
    return f->m_Type;
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr f)
{
    return f->m_Parent;
}

int ScriptingFieldGetOffset(ScriptingFieldPtr f)
{
    return f->m_Offset;
}

uint16_t ScriptingFieldGetFlags(ScriptingFieldPtr f)
{
    return f->m_Flags;
}

bool IsPublicFieldFlags(uint16_t flags)
{
    // The low four bits hold the access level, and 6 is public. Flags 0x16, public and static,
    // give 6 and pass; 0x11, private and static, gives 1 and fails.
    return (flags & 0xF) == 6;
}

// Only writes the message, replacing what the string held. The decision that the type is
// unsupported lies with the caller.
void CheckScriptFieldType(std::string& out, ScriptingFieldPtr f)
{
    std::string typeName;
    Managed::TypeGetFullName(f->m_Type, typeName);
    out = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName.c_str(), f->m_Name,
                       f->m_Parent->m_Name);
}

void ScriptingClassGetMethods(ScriptingClassPtr c, std::vector<ScriptingMethodPtr>& out)
{
    out.insert(out.end(), c->m_Methods.begin(), c->m_Methods.end());
}

namespace
{
// All conditions must hold together, so asking for static-only and instance-only at once matches
// nothing.
bool MethodQualifies(const Managed::MethodRecord& m, const char* name, int paramCount, int flags)
{
    if (std::strcmp(m.m_Name, name) != 0)
        return false;
    // A count of -1 accepts any number of parameters.
    if (paramCount != -1 && m.ParamCount() != paramCount)
        return false;
    // A generic definition has open type parameters and cannot be called as it is, so it never
    // matches.
    if (m.m_IsGenericDefinition)
        return false;
    if ((flags & kScriptingMethodStaticOnly) && !m.IsStatic())
        return false;
    if ((flags & kScriptingMethodInstanceOnly) && m.IsStatic())
        return false;
    if ((flags & kScriptingMethodParameterless) && m.ParamCount() != 0)
        return false;
    return true;
}
} // namespace

// Searches the class itself before its bases, so an override or a hiding method is found ahead of
// the inherited one. Within one class the first match in the method list wins, which matters for
// overloads when the count is -1.
ScriptingMethodPtr ScriptingClassFindMethodFlags(ScriptingClassPtr c, const char* name, int paramCount, int flags)
{
    for (ScriptingClassPtr klass = c; klass; klass = klass->m_Parent)
    {
        for (ScriptingMethodPtr m : klass->m_Methods)
        {
            if (MethodQualifies(*m, name, paramCount, flags))
                return m;
        }
        // Stops after the first class, so inherited methods are not considered.
        if (flags & kScriptingMethodDeclaringClassOnly)
            break;
    }
    return nullptr;
}

ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr c, const char* name, int paramCount)
{
    return ScriptingClassFindMethodFlags(c, name, paramCount, 0);
}

void ScriptingClassFindMethodEntry(ScriptingMethodEntry& out, ScriptingClassPtr c, const char* name, int paramCount,
                                   int flags)
{
    out.method = ScriptingClassFindMethodFlags(c, name, paramCount, flags);
    // Flags are cleared only when nothing was found; otherwise they stay as the caller had them.
    if (!out.method)
        out.flags = 0;
}

const char* ScriptingMethodGetName(ScriptingMethodPtr m)
{
    return m->m_Name;
}

int ScriptingMethodParamCount(ScriptingMethodPtr m)
{
    return m->ParamCount();
}

ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr m, int i)
{
    // The range test comes before the cast, so a negative index gives null and never turns into a
    // huge unsigned one.
    return i >= 0 && i < m->ParamCount() ? m->m_ParamTypes[static_cast<size_t>(i)] : nullptr;
}

ScriptingClassPtr ScriptingMethodGetParamClass(ScriptingMethodPtr m, int i)
{
    ScriptingTypePtr type = ScriptingMethodGetParamType(m, i);
    // An index out of range arrives here as a null type, which must not be dereferenced for its
    // class.
    return type != nullptr ? ScriptingClassFromType(type) : nullptr;
}

ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr m)
{
    return m->m_ReturnType;
}

bool ScriptingMethodIsInstance(ScriptingMethodPtr m)
{
    return !m->IsStatic();
}

bool ScriptingMethodHasBody(ScriptingMethodPtr m)
{
    // Accepts null, so the result of a failed method search can be passed in directly.
    return m != nullptr && m->m_Invoker != nullptr;
}

ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr m)
{
    return m->m_Parent;
}
