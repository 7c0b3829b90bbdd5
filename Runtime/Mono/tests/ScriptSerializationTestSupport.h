/*
 * Supplies the script classes, the common classes table and the helpers that the serializer tests
 * run on. Each class describes itself to the managed side in a registration function, and the
 * names, flags and attributes given there decide what is serialized, not the C++ access of a
 * member. A test makes an object with New, passes it to a helper that runs one transfer backend,
 * and compares the resulting bytes, tree nodes or fields. The transfer helpers hand Common() to
 * the serializer, and its first call also installs the filter that admits the test image. The
 * callback log and the target of captured messages are static state shared by all tests.
 */
#pragma once
// Script classes for the script serializer's tests, registered in a test image of their own, a
// common classes table that names the test's attribute, interface and delegate classes, and
// helpers that run one backend over one managed object.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/Internal/ScriptTransferCommands.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerializer.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/ValueTypeRoundTripSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ScriptSerializationTest
{
using Managed::Array;
using Managed::ClassBuilder;
using Managed::ClassOf;
using Managed::List;
using Managed::ObjectHeader;
using Managed::StringObject;

// All classes here are registered in this image, and the filter set in Common() finds it by the
// same name.
constexpr const char* kImage = "ScriptSerializationTest.dll";

// The underlying type decides how an enum is stored. In each of the three, kA is 0, the default of
// the fields, and kB is 1.
enum class IntEnum : int32_t { kA, kB };
enum class ByteEnum : uint8_t { kA, kB };
// Eight bytes wide, which the serializer has no command for: such a field is left out and
// reported.
enum class LongEnum : int64_t { kA, kB };
// An enum cannot have a static member function, so its registration is an overload chosen by the
// pointer's type. The pointer itself is not used.
inline void RegisterManagedClass(IntEnum*) { ClassBuilder<IntEnum>(kImage, "", "IntEnum").Done(); }
inline void RegisterManagedClass(ByteEnum*) { ClassBuilder<ByteEnum>(kImage, "", "ByteEnum").Done(); }
inline void RegisterManagedClass(LongEnum*) { ClassBuilder<LongEnum>(kImage, "", "LongEnum").Done(); }

// Attributes, the callback interface, a delegate.
struct SerializeFieldAttribute : ObjectHeader { static void RegisterManagedClass(); };
struct SerializePrivateAttribute : ObjectHeader { static void RegisterManagedClass(); };
// Receivers do not derive from this in C++. They are tied to it by the Interface call in their
// registration.
struct CallbackInterface : ObjectHeader { static void RegisterManagedClass(); };
struct TestDelegate : ObjectHeader { static void RegisterManagedClass(); };

// Field selection: a serializable base with one field, then every kind of refusal.
struct SelectionBase : ObjectHeader
{
    // Has to come before the fields of the derived class in the command list.
    int32_t m_BaseField = 0;
    static void RegisterManagedClass();
};
// In C++ these members are all alike. What sets them apart is the flags, attributes and managed
// names passed at registration, so a new case needs an entry there as well as here.
struct SelectionScript : SelectionBase
{
    int32_t m_Public = 0;
    int32_t m_Private = 0;
    int32_t m_PrivateSerialized = 0;
    int32_t m_ReadOnly = 0;
    int32_t m_NonSerialized = 0;
    // Registered under a name with a dot in it, which is what keeps it out.
    int32_t m_Dotted = 0;
    TestDelegate* m_Delegate = nullptr;
    // Refused because its type is the class itself. A cycle through a second class is not caught
    // this way; CycleA covers that.
    SelectionScript* m_Self = nullptr;
    static inline int32_t s_Static = 0;
    static void RegisterManagedClass();
};
// The field is private and has no attribute of its own; the attribute on the class brings it in.
struct PrivateVariablesScript : ObjectHeader
{
    int32_t m_Private = 0;
    static void RegisterManagedClass();
};

// The golden-bytes class: one field of each simple kind.
struct GoldenScript : ObjectHeader
{
    bool m_Flag = false;
    int32_t m_Value = 0;
    char16_t m_Letter = 0;
    Array<uint8_t>* m_Bytes = nullptr;
    IntEnum m_IntEnum = IntEnum::kA;
    ByteEnum m_ByteEnum = ByteEnum::kA;
    // Placed ahead of m_Text so that leaving it out is tested in mid-object: the string must
    // follow directly on the byte-based enum.
    LongEnum m_LongEnum = LongEnum::kA;
    StringObject* m_Text = nullptr;
    static void RegisterManagedClass();
};

// Every number kind, a string and lists of numbers and strings.
struct AllKindsScript : ObjectHeader
{
    // These fields, in the order of their registration, make up the layout that the swapped read
    // test walks by hand. Adding or moving one means changing the offsets there.
    int8_t m_SByte = 0;
    uint8_t m_Byte = 0;
    int16_t m_Short = 0;
    uint16_t m_UShort = 0;
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    int64_t m_Long = 0;
    uint64_t m_ULong = 0;
    float m_Float = 0;
    double m_Double = 0;
    StringObject* m_Text = nullptr;
    Array<int32_t>* m_Ints = nullptr;
    List<float>* m_Floats = nullptr;
    Array<StringObject*>* m_Texts = nullptr;
    static void RegisterManagedClass();
};

// Its data is just a count and the elements, which makes the bytes easy to predict and to write by
// hand.
struct IntArrayScript : ObjectHeader
{
    Array<int32_t>* m_Values = nullptr;
    static void RegisterManagedClass();
};
// Stores its field in the same form as IntArrayScript, so bytes written from one class can be read
// into the other.
struct IntListScript : ObjectHeader
{
    List<int32_t>* m_Values = nullptr;
    static void RegisterManagedClass();
};
// Two one-byte element types and a four-byte one, since the alignment flags differ between them.
struct SmallListsScript : ObjectHeader
{
    Array<uint8_t>* m_Bytes = nullptr;
    Array<int8_t>* m_SBytes = nullptr;
    Array<int32_t>* m_Ints = nullptr;
    static void RegisterManagedClass();
};

// Callbacks: an outer class and a nested one, both receivers; they log what they saw.
struct CallbackNested : ObjectHeader
{
    int32_t m_Value = 0;
    void OnBeforeSerialize();
    void OnAfterDeserialize();
    static void RegisterManagedClass();
};
struct CallbackScript : ObjectHeader
{
    int32_t m_Value = 0;
    // May be left null: a read creates the nested object and then runs its callback too.
    CallbackNested* m_Nested = nullptr;
    void OnBeforeSerialize();
    void OnAfterDeserialize();
    static void RegisterManagedClass();
};
// Returned by reference so that a test can empty it between steps.
std::vector<std::string>& CallbackLog();

// Numbers and strings only, no callbacks: the remap list is empty.
struct PlainNested : ObjectHeader
{
    int32_t m_A = 0;
    static void RegisterManagedClass();
};
// The nested class also holds nothing but a number, so nothing beneath m_Nested keeps its command
// in the remap list. The null default serves the test of null nested fields.
struct NumbersOnlyScript : ObjectHeader
{
    int32_t m_A = 0;
    StringObject* m_Text = nullptr;
    PlainNested* m_Nested = nullptr;
    static void RegisterManagedClass();
};

// A list of a nested class and a nested value type.
struct PointValue
{
    // The struct has no object header: it lies inside the object that owns it and so can never be
    // null.
    int32_t x = 0;
    int32_t y = 0;
};
inline void RegisterManagedClass(PointValue*)
{
    // The flags are spelled out because kSerializable is declared further down.
    ClassBuilder<PointValue>(kImage, "", "PointValue", nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("x", &PointValue::x)
        .Field("y", &PointValue::y)
        .Done();
}
struct NestedListScript : ObjectHeader
{
    Array<PlainNested*>* m_Items = nullptr;
    PointValue m_Point;
    static void RegisterManagedClass();
};

// A composition cycle: CycleA holds a CycleB, which holds a CycleA.
struct CycleB;
// The two classes refer to each other by pointer, so the forward declaration is enough for C++,
// but a command list that follows the fields would never end without a depth limit.
struct CycleA : ObjectHeader
{
    CycleB* m_B = nullptr;
    int32_t m_Depth = 0;
    static void RegisterManagedClass();
};
struct CycleB : ObjectHeader
{
    CycleA* m_A = nullptr;
    static void RegisterManagedClass();
};

// The table the serializer is given in these tests.
const CommonScriptingClasses& Common();

// Works for any type that ClassOf can look up. The object belongs to the managed runtime, and no
// test deletes it.
template <class T> T* New()
{
    return static_cast<T*>(Managed::ObjectNewConstructed(ClassOf<T>()));
}

// Captures every logged message while alive.
class SerializationLogCapture
{
public:
    // Captures do not nest: a second one takes over the hook, and its destructor switches
    // capturing off for the first as well.
    SerializationLogCapture();
    ~SerializationLogCapture();
    // The hook appends through this vector's address, so the capture must stay where it was
    // created. Tests may clear the vector midway to count afresh.
    std::vector<std::string> messages;
    int Count(const std::string& prefix) const;
};

// Runs one backend over the object; no cache record unless one is given.
std::vector<uint8_t> Write(ObjectHeader* object, MonoScriptCache* cache = nullptr);
// With swapped set, the bytes are taken to be in the opposite byte order, so the caller has to
// supply them that way.
void Read(const std::vector<uint8_t>& bytes, ObjectHeader* object, bool swapped, MonoScriptCache* cache = nullptr);
void Generate(ObjectHeader* object, TypeTree& tree, MonoScriptCache* cache = nullptr);
// Reads bytes stored with `storedTree` into the object through the converting read.
void SafeRead(const TypeTree& storedTree, const std::vector<uint8_t>& bytes, ObjectHeader* object,
              MonoScriptCache* cache = nullptr);
// A cache record of the object's class that no registry holds.
MonoScriptCache* NewCacheRecord(ScriptingClassPtr klass);
// The counterpart of NewCacheRecord. It frees the command lists too, so no transfer may still be
// using the record.
void DeleteCacheRecord(MonoScriptCache* record);
// The names of a list's field commands, in order (callbacks as "<before>" / "<after>").
std::vector<std::string> CommandNames(const CommandListBuild& list);

// --- Definitions (inline: both test programs include this) --------------------------------------

constexpr uint32_t kSerializable = Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable;

// The serializer is told about this class through Common(), which stores its class pointer.
inline void SerializeFieldAttribute::RegisterManagedClass()
{
    ClassBuilder<SerializeFieldAttribute>(kImage, "OrvexEngine", "SerializeField").Done();
}
inline void SerializePrivateAttribute::RegisterManagedClass()
{
    ClassBuilder<SerializePrivateAttribute>(kImage, "OrvexEngine", "SerializePrivateVariables").Done();
}
// Declares the two methods without bodies. Common() looks them up by these exact names, so a name
// changed here has to be changed there and in both receivers.
inline void CallbackInterface::RegisterManagedClass()
{
    const uint16_t flags = Managed::kMethodPublic | Managed::kMethodVirtual | Managed::kMethodAbstract;
    ClassBuilder<CallbackInterface>(kImage, "OrvexEngine", "ISerializationCallbackReceiver", nullptr,
                                    Managed::kTypeAttrPublic | Managed::kTypeAttrInterface | Managed::kTypeAttrAbstract)
        .MethodDeclaration("OnBeforeSerialize", flags, false, {}, &Managed::Corlib().m_Void->m_Type)
        .MethodDeclaration("OnAfterDeserialize", flags, false, {}, &Managed::Corlib().m_Void->m_Type)
        .Done();
}
// The parent is the same class that Common() gives as multicastDelegate, and that parentage is
// what marks the type as a delegate.
inline void TestDelegate::RegisterManagedClass()
{
    ClassBuilder<TestDelegate>(kImage, "", "TestDelegate", Managed::Corlib().m_MulticastDelegate).Done();
}
inline void SelectionBase::RegisterManagedClass()
{
    ClassBuilder<SelectionBase>(kImage, "", "SelectionBase", nullptr, kSerializable)
        .Field("m_BaseField", &SelectionBase::m_BaseField)
        .Done();
}
// Naming the parent through ClassOf makes the base class known before this one is built. Of the
// two private fields only m_PrivateSerialized is given the attribute, so the pair shows that the
// attribute makes the difference.
inline void SelectionScript::RegisterManagedClass()
{
    ClassBuilder<SelectionScript>(kImage, "Game", "SelectionScript", ClassOf<SelectionBase>())
        .Field("m_Public", &SelectionScript::m_Public)
        .Field("m_Private", &SelectionScript::m_Private, Managed::kFieldPrivate)
        .Field("m_PrivateSerialized", &SelectionScript::m_PrivateSerialized, Managed::kFieldPrivate,
               {ClassOf<SerializeFieldAttribute>()})
        .Field("m_ReadOnly", &SelectionScript::m_ReadOnly, Managed::kFieldPublic | Managed::kFieldInitOnly)
        .Field("m_NonSerialized", &SelectionScript::m_NonSerialized, Managed::kFieldPublic | Managed::kFieldNotSerialized)
        .Field("m_Dotted.Name", &SelectionScript::m_Dotted)
        .Field("m_Delegate", &SelectionScript::m_Delegate)
        .Field("m_Self", &SelectionScript::m_Self)
        .StaticField("s_Static", &SelectionScript::s_Static)
        .Done();
}
inline void PrivateVariablesScript::RegisterManagedClass()
{
    ClassBuilder<PrivateVariablesScript>(kImage, "", "PrivateVariablesScript")
        .Field("m_Private", &PrivateVariablesScript::m_Private, Managed::kFieldPrivate)
        .Attribute(ClassOf<SerializePrivateAttribute>())
        .Done();
}
// The expected bytes in the golden test follow this order. m_LongEnum is registered like the rest,
// so it is the serializer and not the registration that leaves it out.
inline void GoldenScript::RegisterManagedClass()
{
    ClassBuilder<GoldenScript>(kImage, "", "GoldenScript")
        .Field("m_Flag", &GoldenScript::m_Flag)
        .Field("m_Value", &GoldenScript::m_Value)
        .Field("m_Letter", &GoldenScript::m_Letter)
        .Field("m_Bytes", &GoldenScript::m_Bytes)
        .Field("m_IntEnum", &GoldenScript::m_IntEnum)
        .Field("m_ByteEnum", &GoldenScript::m_ByteEnum)
        .Field("m_LongEnum", &GoldenScript::m_LongEnum)
        .Field("m_Text", &GoldenScript::m_Text)
        .Done();
}
// The converting read works with these names and the swapped read test with their order, so both
// matter to the tests.
inline void AllKindsScript::RegisterManagedClass()
{
    ClassBuilder<AllKindsScript>(kImage, "", "AllKindsScript")
        .Field("m_SByte", &AllKindsScript::m_SByte)
        .Field("m_Byte", &AllKindsScript::m_Byte)
        .Field("m_Short", &AllKindsScript::m_Short)
        .Field("m_UShort", &AllKindsScript::m_UShort)
        .Field("m_Int", &AllKindsScript::m_Int)
        .Field("m_UInt", &AllKindsScript::m_UInt)
        .Field("m_Long", &AllKindsScript::m_Long)
        .Field("m_ULong", &AllKindsScript::m_ULong)
        .Field("m_Float", &AllKindsScript::m_Float)
        .Field("m_Double", &AllKindsScript::m_Double)
        .Field("m_Text", &AllKindsScript::m_Text)
        .Field("m_Ints", &AllKindsScript::m_Ints)
        .Field("m_Floats", &AllKindsScript::m_Floats)
        .Field("m_Texts", &AllKindsScript::m_Texts)
        .Done();
}
inline void IntArrayScript::RegisterManagedClass()
{
    ClassBuilder<IntArrayScript>(kImage, "", "IntArrayScript").Field("m_Values", &IntArrayScript::m_Values).Done();
}
inline void IntListScript::RegisterManagedClass()
{
    ClassBuilder<IntListScript>(kImage, "", "IntListScript").Field("m_Values", &IntListScript::m_Values).Done();
}
inline void SmallListsScript::RegisterManagedClass()
{
    ClassBuilder<SmallListsScript>(kImage, "", "SmallListsScript")
        .Field("m_Bytes", &SmallListsScript::m_Bytes)
        .Field("m_SBytes", &SmallListsScript::m_SBytes)
        .Field("m_Ints", &SmallListsScript::m_Ints)
        .Done();
}

inline std::vector<std::string>& CallbackLog()
{
    // Created on first use. As the function is inline, every source file that includes this header
    // shares the one log.
    static std::vector<std::string> log;
    return log;
}
// The value is recorded as it is at the time of the call, so the log shows whether a callback ran
// before or after the fields were read.
inline void CallbackNested::OnBeforeSerialize() { CallbackLog().push_back("nested before " + std::to_string(m_Value)); }
inline void CallbackNested::OnAfterDeserialize() { CallbackLog().push_back("nested after " + std::to_string(m_Value)); }
inline void CallbackScript::OnBeforeSerialize()
{
    // Logged ahead of the change, so a first write of 1 logs 1 and stores 101. Writing the same
    // object again would log 101 and store 201.
    CallbackLog().push_back("outer before " + std::to_string(m_Value));
    m_Value += 100; // a change made here must reach the written data
}
inline void CallbackScript::OnAfterDeserialize() { CallbackLog().push_back("outer after " + std::to_string(m_Value)); }
// The method names have to equal those that the interface declares. The class is marked
// serializable, as are the other classes here that serve as a field's type or as a base.
inline void CallbackNested::RegisterManagedClass()
{
    const uint16_t flags = Managed::kMethodPublic | Managed::kMethodVirtual;
    ClassBuilder<CallbackNested>(kImage, "", "CallbackNested", nullptr, kSerializable)
        .Field("m_Value", &CallbackNested::m_Value)
        .Interface(ClassOf<CallbackInterface>())
        .Method<&CallbackNested::OnBeforeSerialize>("OnBeforeSerialize", flags)
        .Method<&CallbackNested::OnAfterDeserialize>("OnAfterDeserialize", flags)
        .Done();
}
// m_Value comes before m_Nested, which puts the outer int at bytes 0 to 3 and the nested one at 4
// to 7.
inline void CallbackScript::RegisterManagedClass()
{
    const uint16_t flags = Managed::kMethodPublic | Managed::kMethodVirtual;
    ClassBuilder<CallbackScript>(kImage, "", "CallbackScript")
        .Field("m_Value", &CallbackScript::m_Value)
        .Field("m_Nested", &CallbackScript::m_Nested)
        .Interface(ClassOf<CallbackInterface>())
        .Method<&CallbackScript::OnBeforeSerialize>("OnBeforeSerialize", flags)
        .Method<&CallbackScript::OnAfterDeserialize>("OnAfterDeserialize", flags)
        .Done();
}
inline void PlainNested::RegisterManagedClass()
{
    ClassBuilder<PlainNested>(kImage, "", "PlainNested", nullptr, kSerializable).Field("m_A", &PlainNested::m_A).Done();
}
inline void NumbersOnlyScript::RegisterManagedClass()
{
    ClassBuilder<NumbersOnlyScript>(kImage, "", "NumbersOnlyScript")
        .Field("m_A", &NumbersOnlyScript::m_A)
        .Field("m_Text", &NumbersOnlyScript::m_Text)
        .Field("m_Nested", &NumbersOnlyScript::m_Nested)
        .Done();
}
inline void NestedListScript::RegisterManagedClass()
{
    ClassBuilder<NestedListScript>(kImage, "", "NestedListScript")
        .Field("m_Items", &NestedListScript::m_Items)
        .Field("m_Point", &NestedListScript::m_Point)
        .Done();
}
inline void CycleA::RegisterManagedClass()
{
    ClassBuilder<CycleA> builder(kImage, "Game", "CycleA", nullptr, kSerializable);
    // CycleB's registration refers back to CycleA, whose record exists from here on.
    builder.Field("m_Depth", &CycleA::m_Depth).Field("m_B", &CycleA::m_B).Done();
}
inline void CycleB::RegisterManagedClass()
{
    ClassBuilder<CycleB>(kImage, "Game", "CycleB", nullptr, kSerializable).Field("m_A", &CycleB::m_A).Done();
}

// The table is built once, by the lambda, on the first call. That call registers classes, which is
// why the test with two threads makes it on the main thread before starting them.
inline const CommonScriptingClasses& Common()
{
    static const CommonScriptingClasses common = [] {
        // The test image is not one of the script manager's assemblies.
        ScriptSerializer::SetScriptImageFilter([](ScriptingImagePtr image) {
            // Extends the normal rule instead of replacing it: any other image is still judged by
            // IsScriptImage. Nothing here takes the filter away again.
            return image == Managed::ImageFind(kImage) || ScriptSerializer::IsScriptImage(image);
        });
        CommonScriptingClasses c;
        c.systemObject = Managed::Corlib().m_Object;
        c.multicastDelegate = Managed::Corlib().m_MulticastDelegate;
        c.serializeField = ClassOf<SerializeFieldAttribute>();
        c.serializePrivateVariables = ClassOf<SerializePrivateAttribute>();
        c.iSerializationCallbackReceiver = ClassOf<CallbackInterface>();
        // Finds the two callback methods by walking the interface's methods. The names are
        // compared as strings, since equal text need not mean equal pointers.
        for (ScriptingMethodPtr m : c.iSerializationCallbackReceiver->m_Methods)
        {
            if (std::string(m->m_Name) == "OnBeforeSerialize")
                c.serializationCallbackReceiver_OnBeforeSerialize.method = m;
            else if (std::string(m->m_Name) == "OnAfterDeserialize")
                c.serializationCallbackReceiver_OnAfterDeserialize.method = m;
        }
        return c;
    }();
    // The table lives until the program ends, so its address can be handed to the serializer on
    // each call.
    return common;
}

// Holds the vector of the live capture, or null when there is none. A reference to the pointer is
// returned so that the capture can set and reset it.
inline std::vector<std::string>*& CapturedMessages()
{
    static std::vector<std::string>* messages = nullptr;
    return messages;
}
// The parameter list has to match the hook's type; everything but the message text is ignored.
inline void CaptureMessage(const std::string& message, std::string&, std::string&, int, std::string&, int*, int, int)
{
    // Without a live capture there is nowhere to store the message, so it is dropped here.
    if (CapturedMessages() != nullptr)
        CapturedMessages()->push_back(message);
}
inline SerializationLogCapture::SerializationLogCapture()
{
    // The target is set before the hook, so the first message that arrives already has somewhere
    // to go.
    CapturedMessages() = &messages;
    SetLogMessageHook(&CaptureMessage);
}
inline SerializationLogCapture::~SerializationLogCapture()
{
    // The reverse of the constructor's order: the hook is removed while its target still exists.
    // It is set to null, not to a hook that was there earlier.
    SetLogMessageHook(nullptr);
    CapturedMessages() = nullptr;
}
inline int SerializationLogCapture::Count(const std::string& prefix) const
{
    int n = 0;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and ignores the same text further on.
    for (const std::string& m : messages)
        n += m.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Runs the stream write and gathers the result in one vector. The object can be changed by it:
// null nested objects are filled in and OnBeforeSerialize may alter fields.
inline std::vector<uint8_t> Write(ObjectHeader* object, MonoScriptCache* cache)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer;
    transfer.SetupWrite(writer);
    ScriptSerializer::TransferObject(transfer, object, object->m_Class, cache, &Common());
    // Has to come before the length and the blocks are read, so that they cover all that was
    // written.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer keeps its data in blocks of equal size, so the quotient picks the block and the
    // remainder the place in it. Were the size 256, byte 300 would be found in block 1 at 44.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The two byte orders are separate transfer types, so the same steps are written out once for
// each.
inline void Read(const std::vector<uint8_t>& bytes, ObjectHeader* object, bool swapped, MonoScriptCache* cache)
{
    // Declared ahead of the cacher and the transfer that read from it, and therefore destroyed
    // after them.
    ValueTypeRoundTrip::Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    if (swapped)
    {
        StreamReadSwappedTransfer transfer;
        transfer.SetupRead(cacher, 0, bytes.size());
        ScriptSerializer::TransferObject(transfer, object, object->m_Class, cache, &Common());
        transfer.EndRead();
    }
    else
    {
        StreamReadTransfer transfer;
        transfer.SetupRead(cacher, 0, bytes.size());
        ScriptSerializer::TransferObject(transfer, object, object->m_Class, cache, &Common());
        transfer.EndRead();
    }
}

inline void Generate(ObjectHeader* object, TypeTree& tree, MonoScriptCache* cache)
{
    // Lets a test pass a tree that has been used before. Node pointers taken from its earlier
    // content must not be used after this.
    tree.Clear();
    TypeTreeTransfer transfer(tree, 0);
    // Opens the root node that the object's fields hang from. Paths given to FindNode start below
    // it, as in "m_Point.y".
    transfer.BeginField("Base", object->m_Class->m_Name, nullptr, kNoTransferFlags);
    ScriptSerializer::TransferObject(transfer, object, object->m_Class, cache, &Common());
    transfer.EndField();
}

inline void SafeRead(const TypeTree& storedTree, const std::vector<uint8_t>& bytes, ObjectHeader* object,
                     MonoScriptCache* cache)
{
    ValueTypeRoundTrip::Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    SafeReadTransfer transfer;
    // The stored tree describes the bytes, so it has to come from the class that wrote them, not
    // from the class of the object being filled.
    transfer.SetupReadObject(cacher, storedTree.Root(), 0, bytes.size(), 0);
    TypeConverterFunction converter = nullptr;
    // The root is asked for under the class name of the target object, which may differ from the
    // class that was stored. If it counts as absent, the object is left as it was, and EndField is
    // skipped because no field was opened.
    if (transfer.BeginField("Base", object->m_Class->m_Name, &converter, true) != SafeReadTransfer::kFieldAbsent)
    {
        ScriptSerializer::TransferObject(transfer, object, object->m_Class, cache, &Common());
        transfer.EndField();
    }
    // Needed on both paths, as it closes SetupReadObject and not the field.
    transfer.EndReadObject();
}

// Only the class is filled in; the first transfer that is given the record installs the command
// lists.
inline MonoScriptCache* NewCacheRecord(ScriptingClassPtr klass)
{
    MonoScriptCache* record = new MonoScriptCache();
    record->klass = klass;
    return record;
}
inline void DeleteCacheRecord(MonoScriptCache* record)
{
    // The lists go first, while the record that points to them still exists.
    ScriptSerializer::FreeCommandListCache(record->commandListCache);
    record->commandListCache = nullptr;
    delete record;
}

// The list is flat: the commands of a nested class follow the command of its field, so nesting
// shows in the result only as order.
inline std::vector<std::string> CommandNames(const CommandListBuild& list)
{
    std::vector<std::string> names;
    for (const FieldTransferCommand& c : list.commands)
    {
        // Callbacks are recognized by their flags before the name is looked at, since they do not
        // stand for a field.
        if (c.before)
            names.push_back("<before>");
        else if (c.after)
            names.push_back("<after>");
        else
            names.push_back(c.description.name);
    }
    return names;
}
// Engine classes, tree nodes, arrays and strings as the serialization tests look at them.
inline ScriptingClassPtr FindEngineClass(const char* name)
{
    // Searches the engine's image, not the test image, so the classes declared above are not found
    // by it.
    return Managed::ClassFromName(Managed::ImageFind("OrvexEngine.dll"), "OrvexEngine", name);
}

// The path is dotted, as in "m_Items.Array.data". The result points into the tree and holds only
// while the tree lives and is not generated again; a path that leads nowhere gives null.
inline const TypeTreeNode* FindNode(const TypeTree& tree, const char* path)
{
    TypeTreeIterator it = FindTypeTreeNodeByPath(tree.Root(), path);
    return it.IsNull() ? nullptr : &it.Node();
}

inline std::string NodeType(const TypeTree& tree, const char* path)
{
    TypeTreeIterator it = FindTypeTreeNodeByPath(tree.Root(), path);
    // A missing node becomes a text of its own, so a comparison fails with a readable message and
    // nothing is dereferenced.
    return it.IsNull() ? std::string("<none>") : std::string(it.Type());
}

// The array gets exactly as many elements as the list has, so an empty list gives an array of
// length 0 and not null. Pointers work as elements too, null ones included.
template <class T> Array<T>* MakeArray(std::initializer_list<T> values)
{
    Array<T>* array = static_cast<Array<T>*>(Managed::ArrayNew(Managed::ElementClassOf<T>(), int(values.size())));
    int i = 0;
    for (const T& v : values)
        (*array)[i++] = v;
    return array;
}

inline std::string Text(StringObject* s)
{
    // Null is given a text of its own because the tests have to tell a null string from an empty
    // one.
    return s == nullptr ? std::string("<null>") : ScriptingStringToCpp(s);
}

} // namespace ScriptSerializationTest
