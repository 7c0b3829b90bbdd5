/*
 * Runs ToString, Equals and GetHashCode by virtual dispatch and supplies their built-in bodies for
 * the root class, value types, strings and boxed primitives. RegisterRootMethods puts those bodies
 * on the class records and keeps the three root records in static pointers. ObjectToString,
 * ObjectEquals and ObjectGetHashCode pass the matching root record to Dispatch, which resolves it
 * for the object's class, and then call the invoker found. They call Corlib() first because the
 * pointers are null until registration has run. Invokers return objects, so bool and integer
 * results are boxed by the body and unboxed by the caller.
 */
#include "Platform/ManagedRuntime/ObjectMethods.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace Managed
{
namespace
{
// These three stand for the virtual methods themselves: Dispatch resolves an override from them,
// and the hash shortcut compares against one by address.
MethodRecord* s_RootToString = nullptr;
MethodRecord* s_RootEquals = nullptr;
MethodRecord* s_RootGetHashCode = nullptr;

[[noreturn]] void RaiseNullTarget()
{
    Raise(ExceptionNew(Corlib().m_NullReferenceException, "Object reference not set to an instance of an object"));
}

ObjectHeader* BoxBool(bool value)
{
    return Box(Corlib().m_Boolean, &value);
}
ObjectHeader* BoxInt(int32_t value)
{
    return Box(Corlib().m_Int32, &value);
}

// System.Object: the full type name, reference identity, an address hash (the heap never moves).
ObjectHeader* RootToString(const MethodRecord&, ObjectHeader* self, void**)
{
    std::string name;
    TypeGetFullName(&self->m_Class->m_Type, name);
    return StringNew(name.c_str());
}
ObjectHeader* RootEquals(const MethodRecord&, ObjectHeader* self, void** args)
{
    // A reference argument is the object pointer itself in args[0], not a pointer to it;
    // ObjectEquals fills the array the same way.
    return BoxBool(self == static_cast<ObjectHeader*>(args[0]));
}
ObjectHeader* RootGetHashCode(const MethodRecord&, ObjectHeader* self, void**)
{
    return BoxInt(ObjectIdentityHash(self));
}

// System.ValueType: boxes of the same class with the same bytes are equal. The bytes hash.
ObjectHeader* ValueTypeEquals(const MethodRecord&, ObjectHeader* self, void** args)
{
    ObjectHeader* other = static_cast<ObjectHeader*>(args[0]);
    // The class test must come before memcmp: it also guarantees that both boxes hold m_ValueSize
    // bytes.
    if (other == nullptr || other->m_Class != self->m_Class)
        return BoxBool(false);
    // The comparison is on raw bytes, so a reference held inside the value counts by its address
    // and its own Equals is not called.
    return BoxBool(std::memcmp(Unbox(self), Unbox(other), static_cast<size_t>(self->m_Class->m_ValueSize)) == 0);
}
ObjectHeader* ValueTypeGetHashCode(const MethodRecord&, ObjectHeader* self, void**)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(Unbox(self));
    // Unsigned, so that overflow wraps with a defined result. The bytes 1 and 2 give 17 * 23 + 1 =
    // 392, then 392 * 23 + 2 = 9018. Boxes that ValueTypeEquals finds equal hash alike, as the
    // same bytes go in.
    uint32_t h = 17;
    for (int32_t i = 0; i < self->m_Class->m_ValueSize; ++i)
        h = h * 23u + bytes[i];
    return BoxInt(static_cast<int32_t>(h));
}

// The boxed primitives.
template <typename T> std::string PrimitiveText(T value)
{
    // The order of the branches matters. bool and char16_t are unsigned types and would print as
    // numbers further down; float and double count as signed for is_signed_v and would be cut to
    // integers, 2.5 to "2".
    if constexpr (std::is_same_v<T, bool>)
        return value ? "True" : "False";
    else if constexpr (std::is_same_v<T, char16_t>)
    {
        char out[4];
        // The returned length sets the size of the string. One UTF-16 unit takes at most 3 bytes
        // in UTF-8, so the buffer is large enough.
        return std::string(out, UTF16ToUTF8(&value, 1, out));
    }
    else if constexpr (std::is_same_v<T, float>)
        return FormatSingle(value);
    else if constexpr (std::is_same_v<T, double>)
        return FormatDouble(value);
    else if constexpr (std::is_signed_v<T>)
        return FormatInt64(static_cast<int64_t>(value));
    else
        return std::to_string(static_cast<unsigned long long>(value));
}

template <typename T> bool PrimitiveEquals(T a, T b)
{
    // Reals differ from C++ == in one case: two NaN values are equal here, so a boxed NaN equals
    // another boxed NaN.
    if constexpr (std::is_same_v<T, float>)
        return SingleEquals(a, b);
    else if constexpr (std::is_same_v<T, double>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

// Types of up to 32 bits that need no special branch hash to their own value. A char fills both
// halves: 'A' (0x41) gives 0x00410041.
template <typename T> int32_t PrimitiveHash(T value)
{
    if constexpr (std::is_same_v<T, float>)
        return SingleHash(value);
    else if constexpr (sizeof(T) == 8)
    {
        // Folds both halves into 32 bits so that the high one counts too: 4294967301 is 1 in the
        // high half and 5 in the low one, and 5 ^ 1 gives 4.
        const uint64_t bits = std::bit_cast<uint64_t>(value);
        return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
    }
    else if constexpr (std::is_same_v<T, bool>)
        return value ? 1 : 0;
    else if constexpr (std::is_same_v<T, char16_t>)
        return static_cast<int32_t>(static_cast<uint32_t>(value) | (static_cast<uint32_t>(value) << 16));
    else
        return static_cast<int32_t>(value);
}

template <typename T> struct PrimitiveMethods
{
    static ObjectHeader* ToString(const MethodRecord&, ObjectHeader* self, void**)
    {
        return StringNew(PrimitiveText(UnboxAs<T>(self)).c_str());
    }
    static ObjectHeader* Equals(const MethodRecord&, ObjectHeader* self, void** args)
    {
        ObjectHeader* other = static_cast<ObjectHeader*>(args[0]);
        // The class is compared before `other` is unboxed, since UnboxAs<T> reads the box as a T.
        // A boxed Int32 1 and a boxed Int64 1 are therefore not equal.
        return BoxBool(other != nullptr && other->m_Class == self->m_Class &&
                       PrimitiveEquals(UnboxAs<T>(self), UnboxAs<T>(other)));
    }
    static ObjectHeader* GetHashCode(const MethodRecord&, ObjectHeader* self, void**)
    {
        return BoxInt(PrimitiveHash(UnboxAs<T>(self)));
    }
};

// System.String: itself, ordinal equality, a hash of its characters.
ObjectHeader* StringToString(const MethodRecord&, ObjectHeader* self, void**)
{
    return self;
}
ObjectHeader* StringEqualsMethod(const MethodRecord&, ObjectHeader* self, void** args)
{
    ObjectHeader* other = static_cast<ObjectHeader*>(args[0]);
    // The class test is what makes the cast of `other` to StringObject valid, so it has to stay in
    // front.
    return BoxBool(other != nullptr && other->m_Class == self->m_Class &&
                   StringEquals(static_cast<StringObject*>(self), static_cast<StringObject*>(other)));
}
ObjectHeader* StringGetHashCode(const MethodRecord&, ObjectHeader* self, void**)
{
    const StringObject* s = static_cast<StringObject*>(self);
    // Each step is h * 33 plus the UTF-16 unit, wrapping at 32 bits: "a" gives 5381 * 33 + 97 =
    // 177670. The loop runs to m_Length, so a zero character inside the string counts as well.
    uint32_t h = 5381;
    for (int32_t i = 0; i < s->m_Length; ++i)
        h = (h << 5) + h + s->Chars()[i];
    return BoxInt(static_cast<int32_t>(h));
}

struct MethodSet
{
    InvokerFunction m_ToString;
    InvokerFunction m_Equals;
    InvokerFunction m_GetHashCode;
};

// Builds a signature of no parameter (null) or one. The type records are kept by pointer and must
// outlive the method.
MethodRecord* Declare(ClassRecord* klass, const char* name, uint16_t flags, InvokerFunction invoker,
                      TypeRecord* parameter, TypeRecord* result)
{
    MethodRecord* m = Detail::AddMethod(klass, name, flags, invoker);
    if (parameter != nullptr)
        m->m_ParamTypes.push_back(parameter);
    m->m_ReturnType = result;
    return m;
}

// A null entry declares nothing, which leaves the class with the method it inherits.
void DeclareSet(ClassRecord* klass, const MethodSet& set, uint16_t flags)
{
    const CorlibClasses& c = Corlib();
    if (set.m_ToString)
        Declare(klass, "ToString", flags, set.m_ToString, nullptr, &c.m_String->m_Type);
    if (set.m_Equals)
        Declare(klass, "Equals", flags, set.m_Equals, &c.m_Object->m_Type, &c.m_Boolean->m_Type);
    if (set.m_GetHashCode)
        Declare(klass, "GetHashCode", flags, set.m_GetHashCode, nullptr, &c.m_Int32->m_Type);
}

// T must be the C++ type the class's boxes really hold, because the three invokers made here read
// the box as T.
template <typename T> void DeclarePrimitive(ClassRecord* klass)
{
    using P = PrimitiveMethods<T>;
    DeclareSet(klass, {&P::ToString, &P::Equals, &P::GetHashCode}, kMethodPublic | kMethodVirtual);
}

const MethodRecord* Dispatch(ObjectHeader* o, const MethodRecord* root)
{
    // The class is read from the object on the next line, so a null target has to raise before
    // that.
    if (o == nullptr)
        RaiseNullTarget();
    return ClassResolveVirtual(o->m_Class, root);
}
} // namespace

namespace Detail
{
// Runs inside the class library's registration, which `Corlib()` guards: reads the records it
// is filling through the table itself.
void RegisterRootMethods()
{
    const CorlibClasses& c = Corlib();
    const uint16_t virtualFlags = kMethodPublic | kMethodVirtual;
    // The root's methods go through Declare and not DeclareSet because the records it returns must
    // be kept for Dispatch.
    s_RootToString = Declare(c.m_Object, "ToString", virtualFlags, &RootToString, nullptr, &c.m_String->m_Type);
    s_RootEquals = Declare(c.m_Object, "Equals", virtualFlags, &RootEquals, &c.m_Object->m_Type, &c.m_Boolean->m_Type);
    s_RootGetHashCode = Declare(c.m_Object, "GetHashCode", virtualFlags, &RootGetHashCode, nullptr, &c.m_Int32->m_Type);
    // No ToString here: a value type that does not override it falls back to RootToString and
    // prints its full type name.
    DeclareSet(c.m_ValueType, {nullptr, &ValueTypeEquals, &ValueTypeGetHashCode}, virtualFlags);
    DeclareSet(c.m_String, {&StringToString, &StringEqualsMethod, &StringGetHashCode}, virtualFlags);
    DeclarePrimitive<bool>(c.m_Boolean);
    DeclarePrimitive<char16_t>(c.m_Char);
    DeclarePrimitive<int8_t>(c.m_SByte);
    DeclarePrimitive<uint8_t>(c.m_Byte);
    DeclarePrimitive<int16_t>(c.m_Int16);
    DeclarePrimitive<uint16_t>(c.m_UInt16);
    DeclarePrimitive<int32_t>(c.m_Int32);
    DeclarePrimitive<uint32_t>(c.m_UInt32);
    DeclarePrimitive<int64_t>(c.m_Int64);
    DeclarePrimitive<uint64_t>(c.m_UInt64);
    DeclarePrimitive<float>(c.m_Single);
    DeclarePrimitive<double>(c.m_Double);
}
} // namespace Detail

StringObject* ObjectToString(ObjectHeader* o)
{
    Corlib();
    const MethodRecord* m = Dispatch(o, s_RootToString);
    EnteredMethodScope scope(m);
    return static_cast<StringObject*>(m->m_Invoker(*m, o, nullptr));
}

bool ObjectEquals(ObjectHeader* o, ObjectHeader* other)
{
    Corlib();
    const MethodRecord* m = Dispatch(o, s_RootEquals);
    EnteredMethodScope scope(m);
    void* args[1] = {other};
    return UnboxAs<bool>(m->m_Invoker(*m, o, args));
}

// The shortcut skips the invoker but must give the same number as RootGetHashCode; change the two
// together.
int32_t ObjectGetHashCode(ObjectHeader* o)
{
    Corlib();
    const MethodRecord* m = Dispatch(o, s_RootGetHashCode);
    // The root's own hash needs no box: hashed containers ask it for every lookup.
    if (m == s_RootGetHashCode)
        return ObjectIdentityHash(o);
    EnteredMethodScope scope(m);
    return UnboxAs<int32_t>(m->m_Invoker(*m, o, nullptr));
}

bool IsRootGetHashCode(const MethodRecord* method)
{
    // Before registration the static pointer is null too, and without the first test a null method
    // would match it.
    return method != nullptr && method == s_RootGetHashCode;
}

bool ObjectStaticEquals(ObjectHeader* a, ObjectHeader* b)
{
    // Also covers two nulls. The same object is equal to itself without its Equals being asked,
    // even when the class overrides it.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    return ObjectEquals(a, b);
}

int32_t SingleHash(float value)
{
    // Takes the bits, not the numeric value: 1.0f is 0x3F800000 and hashes to 1065353216, while a
    // numeric cast would give 1 for both 1.0f and 1.5f.
    return std::bit_cast<int32_t>(value);
}

bool SingleEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

ObjectHeader* ObjectIsInstance(ObjectHeader* o, const ClassRecord* klass)
{
    return o != nullptr && ClassIsSubclassOf(o->m_Class, klass) ? o : nullptr;
}

ObjectHeader* ObjectCastChecked(ObjectHeader* o, const ClassRecord* klass)
{
    // Null passes a checked cast to any class and comes back as null; only a real object of
    // another class raises.
    if (o == nullptr || ClassIsSubclassOf(o->m_Class, klass))
        return o;
    std::string from, to;
    TypeGetFullName(&o->m_Class->m_Type, from);
    TypeGetFullName(&klass->m_Type, to);
    const std::string message = "Cannot cast from source type " + from + " to destination type " + to + ".";
    Raise(ExceptionNew(Corlib().m_InvalidCastException, message.c_str()));
}
} // namespace Managed
