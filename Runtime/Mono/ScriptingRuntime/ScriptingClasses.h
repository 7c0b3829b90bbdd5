#pragma once
// Queries of managed classes, types, fields and methods. Every operation takes a non-null record
// unless marked null-safe. Texts returned (names, namespaces) are owned by the runtime and stay
// valid; ScriptingTypeGetName returns an allocation the caller frees with ScriptingFreeText.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Lookup.
ScriptingClassPtr ScriptingClassFromName(ScriptingImagePtr image, const char* nameSpace, const char* name);
ScriptingClassPtr ScriptingClassFromType(ScriptingTypePtr t);
// Null-safe.
ScriptingClassPtr ScriptingClassFromSystemType(ScriptingObjectPtr systemType);
ScriptingImagePtr ScriptingGetCorlib();
// The loaded image of that assembly name (with or without ".dll"), null when none.
ScriptingImagePtr ScriptingImageFromName(const char* assembly);

// Names and place.
const char* ScriptingClassGetName(ScriptingClassPtr c);
const char* ScriptingClassGetNamespace(ScriptingClassPtr c);
ScriptingImagePtr ScriptingClassGetImage(ScriptingClassPtr c);
const char* ScriptingClassGetImageName(ScriptingClassPtr c);
ScriptingClassPtr ScriptingClassGetParent(ScriptingClassPtr c);

// Tests. IsSubclassOf is true also for the class itself and for an implemented interface;
// IsInterface also for a generic parameter.
bool ScriptingClassIsSubclassOf(ScriptingClassPtr c, ScriptingClassPtr base);
bool ScriptingClassIsValueType(ScriptingClassPtr c);
bool ScriptingClassIsEnum(ScriptingClassPtr c);
bool ScriptingClassIsAbstract(ScriptingClassPtr c);
bool ScriptingClassIsInterface(ScriptingClassPtr c);
bool ScriptingClassIsGenericDefinition(ScriptingClassPtr c);
uint32_t ScriptingClassGetFlags(ScriptingClassPtr c);

// Sizes. ValueSize: bytes of one value in a field or array element (1 bool and 8-bit, 2 char and
// 16-bit, 4 32-bit numbers, 8 64-bit numbers, the pointer size for every reference, the instance
// size less the header for a value type, the underlying type's for an enum, 0 void, -1 otherwise).
int ScriptingClassInstanceSize(ScriptingClassPtr c);
int ScriptingClassValueSize(ScriptingClassPtr c);
int ScriptingClassGetElementSize(ScriptingClassPtr arrayClass);
// Null when the class is not an array class.
ScriptingTypePtr ScriptingClassGetElementType(ScriptingClassPtr arrayClass);

// Types.
ScriptingTypePtr ScriptingClassGetType(ScriptingClassPtr c);
// Null-safe.
ScriptingObjectPtr ScriptingClassGetSystemType(ScriptingClassPtr c);
// The ECMA-335 element-type code.
int ScriptingTypeGetTypeCode(ScriptingTypePtr t);
ScriptingClassPtr ScriptingTypeGetElementClass(ScriptingTypePtr t);
// Full name ("System.Int32", "OrvexEngine.Foo[]"); free it with ScriptingFreeText.
char* ScriptingTypeGetName(ScriptingTypePtr t);
void ScriptingFreeText(char* text);

// The class library's List`1 (any element type).
bool ScriptingClassIsGenericList(ScriptingClassPtr c);
// The items array field of a List`1 class, null for any other class.
ScriptingFieldPtr ScriptingListItemsField(ScriptingClassPtr c);

// Attributes: a custom attribute whose class is exactly `attribute`.
bool ScriptingClassHasAttribute(ScriptingClassPtr c, ScriptingClassPtr attribute);
bool ScriptingFieldHasAttribute(ScriptingFieldPtr f, ScriptingClassPtr attribute);
bool ScriptingHasAttribute(ScriptingMethodPtr m, ScriptingClassPtr attribute);

// Fields.
// Appends the fields `c` declares (not its bases'), in declaration order.
void ScriptingClassGetFields(ScriptingClassPtr c, std::vector<ScriptingFieldPtr>& out);
// Searches `c`, then its bases.
ScriptingFieldPtr ScriptingClassGetFieldByName(ScriptingClassPtr c, const char* name);
const char* ScriptingFieldGetName(ScriptingFieldPtr f);
ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr f);
ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr f);
// From the start of an instance, the object header included.
int ScriptingFieldGetOffset(ScriptingFieldPtr f);
uint16_t ScriptingFieldGetFlags(ScriptingFieldPtr f);
bool IsPublicFieldFlags(uint16_t flags);
// Formats "Unsupported enum type '%s' used for field '%s' in class '%s'" for the field; the caller
// decides whether to log it.
void CheckScriptFieldType(std::string& out, ScriptingFieldPtr f);

// Methods.
enum ScriptingMethodSearchFlags : int
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodParameterless = 4,
    kScriptingMethodDeclaringClassOnly = 8,
};
// Appends the methods `c` declares.
void ScriptingClassGetMethods(ScriptingClassPtr c, std::vector<ScriptingMethodPtr>& out);
// The first method of `c` named `name` with paramCount parameters (-1: any count) that passes the
// flags, searching the bases unless flag 8 is given; null when none.
ScriptingMethodPtr ScriptingClassFindMethodFlags(ScriptingClassPtr c, const char* name, int paramCount, int flags);
ScriptingMethodPtr ScriptingClassFindMethod(ScriptingClassPtr c, const char* name, int paramCount);
// The same, writing a method entry (both words cleared when nothing is found).
void ScriptingClassFindMethodEntry(ScriptingMethodEntry& out, ScriptingClassPtr c, const char* name, int paramCount,
                                   int flags = 0);
const char* ScriptingMethodGetName(ScriptingMethodPtr m);
int ScriptingMethodParamCount(ScriptingMethodPtr m);
// Null when i is not below the parameter count.
ScriptingTypePtr ScriptingMethodGetParamType(ScriptingMethodPtr m, int i);
// The class of parameter i, null when the method has no such parameter.
ScriptingClassPtr ScriptingMethodGetParamClass(ScriptingMethodPtr m, int i);
ScriptingTypePtr ScriptingMethodGetReturnType(ScriptingMethodPtr m);
bool ScriptingMethodIsInstance(ScriptingMethodPtr m);
// False for a method the scripting API declares but does not implement yet (calling it raises
// "Method has no body"); engine callers of optional script methods treat it as absent.
bool ScriptingMethodHasBody(ScriptingMethodPtr m);
ScriptingClassPtr ScriptingMethodGetClass(ScriptingMethodPtr m);
