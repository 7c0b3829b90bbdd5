/*
 * Pushes serialized files through the script component read, write, type tree and remap code,
 * using one script class with many field kinds. InitializeScriptComponentFuzzing has to run first:
 * it registers the classes and fills the World() singleton that the reference mapping and
 * NewBoundBehaviour read. An input is opened as a file in memory, its behaviours are read one at a
 * time into fresh objects, and each one that has a script instance goes on to the other passes.
 * The seed function runs the other way, from filled fields to stream bytes. Both install the
 * reference mapping for the length of the call.
 */
#include "Runtime/Mono/tests/fuzz/ScriptComponentFuzzEntries.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/BridgeTestClasses.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/GenerateIDFunctor.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstdarg>
#include <memory>

namespace ScriptComponentFuzz
{
using Managed::Array;
using Managed::ClassBuilder;
using Managed::List;
using Managed::ObjectHeader;
using Managed::StringObject;

// The script manager's own script image: its classes are script classes without any filter.
constexpr const char* kFuzzImage = "Assembly-CSharp.dll";
// Serves as the filter on a file's object table and as the ID given to ProduceObject, so the two
// have to stay the same class.
constexpr int kMonoBehaviourClassID = 114;
// Enough behaviours to reach every read path, few enough that one input stays fast.
constexpr size_t kMaxBehavioursRead = 8;

// The two underlying types, four bytes and one byte wide, cover a wide and a narrow enum field.
enum class FuzzIntEnum : int32_t { kA, kB };
enum class FuzzByteEnum : uint8_t { kA, kB };
// The unnamed pointer parameter selects the overload by type. An enum cannot carry a static
// RegisterManagedClass member as the classes below do.
inline void RegisterManagedClass(FuzzIntEnum*) { ClassBuilder<FuzzIntEnum>(kFuzzImage, "", "FuzzIntEnum").Done(); }
inline void RegisterManagedClass(FuzzByteEnum*) { ClassBuilder<FuzzByteEnum>(kFuzzImage, "", "FuzzByteEnum").Done(); }

// Has no ObjectHeader, so it is a value type: the script holds it inline and it cannot be null,
// unlike FuzzNested.
struct FuzzPoint
{
    int32_t x = 0;
    int32_t y = 0;
};
inline void RegisterManagedClass(FuzzPoint*)
{
    ClassBuilder<FuzzPoint>(kFuzzImage, "", "FuzzPoint", nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("x", &FuzzPoint::x)
        .Field("y", &FuzzPoint::y)
        .Done();
}

// A nested serializable class with a string and a list of its own.
struct FuzzNested : ObjectHeader
{
    int32_t m_Value = 0;
    StringObject* m_Label = nullptr;
    Array<int32_t>* m_Values = nullptr;
    static void RegisterManagedClass()
    {
        ClassBuilder<FuzzNested>(kFuzzImage, "", "FuzzNested", nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
            .Field("m_Value", &FuzzNested::m_Value)
            .Field("m_Label", &FuzzNested::m_Label)
            .Field("m_Values", &FuzzNested::m_Values)
            .Done();
    }
};

// One field of every kind a script component can serialize.
struct FuzzEveryKindScript : OrvexEngine::MonoBehaviour
{
    // A member becomes a script field through its entry in RegisterManagedClass below. One added
    // here without an entry there takes no part in reads and writes.
    bool m_Flag = false;
    char16_t m_Letter = 0;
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
    FuzzIntEnum m_IntEnum = FuzzIntEnum::kA;
    FuzzByteEnum m_ByteEnum = FuzzByteEnum::kA;
    Array<uint8_t>* m_Bytes = nullptr;
    Array<int32_t>* m_Ints = nullptr;
    List<float>* m_Floats = nullptr;
    Array<StringObject*>* m_Texts = nullptr;
    FuzzNested* m_Nested = nullptr;
    Array<FuzzNested*>* m_NestedList = nullptr;
    FuzzPoint m_Point;
    Vector2f m_V2;
    Vector3f m_V3;
    Vector4f m_V4;
    Rectf m_Rect;
    Quaternionf m_Rotation;
    Matrix4x4f m_Matrix;
    AABB m_Bounds;
    ColorRGBAf m_Color;
    ColorRGBA32 m_Color32;
    BitField m_Mask;
    // From here on the managed type of a field comes from a class looked up by name at
    // registration, not from the C++ type, which says no more than object or array.
    ObjectHeader* m_Curve = nullptr;
    ObjectHeader* m_Gradient = nullptr;
    ObjectHeader* m_Offset = nullptr;
    ObjectHeader* m_Style = nullptr;
    ObjectHeader* m_Reference = nullptr;
    Managed::ArrayObject* m_References = nullptr;
    Managed::ArrayObject* m_Path = nullptr;
    Managed::ArrayObject* m_Curves = nullptr;
    Managed::ArrayObject* m_Styles = nullptr;
    static void RegisterManagedClass();
};

// Callers take a null result to mean that the scripting API has no such class, and leave out the
// field or its value.
ScriptingClassPtr FuzzEngineClass(const char* name)
{
    return Managed::ClassFromName(Managed::ImageFind("OrvexEngine.dll"), "OrvexEngine", name);
}

// Adds a field whose managed type is known at run time, which the typed Field() calls do not
// cover. F supplies nothing but the offset, so the C++ member must have the layout of the class
// passed in.
template <class F>
void AddEngineField(ClassBuilder<FuzzEveryKindScript>& builder, const char* name, F FuzzEveryKindScript::*member,
                    ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return; // a scripting API without the class: the field is left out
    Managed::Detail::AddField(builder.Record(), name, &klass->m_Type,
                              Managed::Detail::MemberOffset<FuzzEveryKindScript, F>(member), Managed::kFieldPublic,
                              nullptr, {}, {});
}

void FuzzEveryKindScript::RegisterManagedClass()
{
    ClassBuilder<FuzzEveryKindScript> builder(kFuzzImage, "", "FuzzEveryKindScript",
                                              Managed::ClassOf<OrvexEngine::MonoBehaviour>());
    builder.Field("m_Flag", &FuzzEveryKindScript::m_Flag)
        .Field("m_Letter", &FuzzEveryKindScript::m_Letter)
        .Field("m_SByte", &FuzzEveryKindScript::m_SByte)
        .Field("m_Byte", &FuzzEveryKindScript::m_Byte)
        .Field("m_Short", &FuzzEveryKindScript::m_Short)
        .Field("m_UShort", &FuzzEveryKindScript::m_UShort)
        .Field("m_Int", &FuzzEveryKindScript::m_Int)
        .Field("m_UInt", &FuzzEveryKindScript::m_UInt)
        .Field("m_Long", &FuzzEveryKindScript::m_Long)
        .Field("m_ULong", &FuzzEveryKindScript::m_ULong)
        .Field("m_Float", &FuzzEveryKindScript::m_Float)
        .Field("m_Double", &FuzzEveryKindScript::m_Double)
        .Field("m_Text", &FuzzEveryKindScript::m_Text)
        .Field("m_IntEnum", &FuzzEveryKindScript::m_IntEnum)
        .Field("m_ByteEnum", &FuzzEveryKindScript::m_ByteEnum)
        .Field("m_Bytes", &FuzzEveryKindScript::m_Bytes)
        .Field("m_Ints", &FuzzEveryKindScript::m_Ints)
        .Field("m_Floats", &FuzzEveryKindScript::m_Floats)
        .Field("m_Texts", &FuzzEveryKindScript::m_Texts)
        .Field("m_Nested", &FuzzEveryKindScript::m_Nested)
        .Field("m_NestedList", &FuzzEveryKindScript::m_NestedList)
        .Field("m_Point", &FuzzEveryKindScript::m_Point);
    AddEngineField(builder, "m_V2", &FuzzEveryKindScript::m_V2, FuzzEngineClass("Vector2"));
    AddEngineField(builder, "m_V3", &FuzzEveryKindScript::m_V3, FuzzEngineClass("Vector3"));
    AddEngineField(builder, "m_V4", &FuzzEveryKindScript::m_V4, FuzzEngineClass("Vector4"));
    AddEngineField(builder, "m_Rect", &FuzzEveryKindScript::m_Rect, FuzzEngineClass("Rect"));
    AddEngineField(builder, "m_Rotation", &FuzzEveryKindScript::m_Rotation, FuzzEngineClass("Quaternion"));
    AddEngineField(builder, "m_Matrix", &FuzzEveryKindScript::m_Matrix, FuzzEngineClass("Matrix4x4"));
    AddEngineField(builder, "m_Bounds", &FuzzEveryKindScript::m_Bounds, FuzzEngineClass("Bounds"));
    AddEngineField(builder, "m_Color", &FuzzEveryKindScript::m_Color, FuzzEngineClass("Color"));
    AddEngineField(builder, "m_Color32", &FuzzEveryKindScript::m_Color32, FuzzEngineClass("Color32"));
    AddEngineField(builder, "m_Mask", &FuzzEveryKindScript::m_Mask, FuzzEngineClass("LayerMask"));
    AddEngineField(builder, "m_Curve", &FuzzEveryKindScript::m_Curve, FuzzEngineClass("AnimationCurve"));
    AddEngineField(builder, "m_Gradient", &FuzzEveryKindScript::m_Gradient, FuzzEngineClass("Gradient"));
    AddEngineField(builder, "m_Offset", &FuzzEveryKindScript::m_Offset, FuzzEngineClass("RectOffset"));
    AddEngineField(builder, "m_Style", &FuzzEveryKindScript::m_Style, FuzzEngineClass("GUIStyle"));
    AddEngineField(builder, "m_Reference", &FuzzEveryKindScript::m_Reference, FuzzEngineClass("Object"));
    // Passes a missing element class on as null, so that AddEngineField drops the array field too
    // instead of an array class being requested for nothing.
    const auto arrayOf = [](ScriptingClassPtr element) {
        return element != nullptr ? Managed::ArrayClassOf(element) : nullptr;
    };
    AddEngineField(builder, "m_References", &FuzzEveryKindScript::m_References, arrayOf(FuzzEngineClass("Object")));
    AddEngineField(builder, "m_Path", &FuzzEveryKindScript::m_Path, arrayOf(FuzzEngineClass("Vector3")));
    AddEngineField(builder, "m_Curves", &FuzzEveryKindScript::m_Curves, arrayOf(FuzzEngineClass("AnimationCurve")));
    AddEngineField(builder, "m_Styles", &FuzzEveryKindScript::m_Styles, arrayOf(FuzzEngineClass("GUIStyle")));
    // Has to stay last, because the AddEngineField calls above still append to the builder's
    // record.
    builder.Done();
}

// Drops the message without touching the argument list.
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// The fuzz script's asset and the referenced object, made once and kept for the process.
struct FuzzWorld
{
    // Set once per process, while the script and its ID below are renewed whenever the asset is no
    // longer found under that ID.
    ScriptingClassPtr klass = nullptr;
    MonoScript* script = nullptr;
    int32_t scriptID = 0;
};
FuzzWorld& World()
{
    // Built on first use, so it does not depend on the order in which static objects of the
    // program are initialized.
    static FuzzWorld world;
    return world;
}

// File references: the seed's script asset and target (both the script asset here) are known,
// everything else names no object.
class FuzzReferences : public InstanceIDRemapHook
{
public:
    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier) override
    {
        // Path 2 or 3 with file ID 0 gives the script's instance ID. Path 9, or path 2 with file
        // ID 1, gives 0, the null reference.
        if (identifier.fileID == 0 &&
            (identifier.pathID == kScriptComponentFuzzScriptPathID || identifier.pathID == kScriptComponentFuzzTargetPathID))
            return World().scriptID;
        return 0;
    }
    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        SerializedIdentifier identifier;
        // The mapping is not symmetric: a reference read from path 3 becomes the script's ID and
        // is written back as path 2. The test against 0 keeps a null reference from matching while
        // scriptID is still 0.
        if (instanceID != 0 && instanceID == World().scriptID)
            identifier.pathID = kScriptComponentFuzzScriptPathID;
        return identifier;
    }
};

// Remaps every reference to itself (the visit is what is fuzzed).
class KeepReferences : public GenerateIDFunctor
{
public:
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override { return oldInstanceID; }
};

// Installs the reference mapping for one scope.
class ScopedReferences
{
public:
    // Remembers the hook that was there and puts it back at the end, so scopes may nest as long as
    // they end in reverse order.
    ScopedReferences() : m_Previous(GetInstanceIDRemapHook()) { SetInstanceIDRemapHook(&m_References); }
    ~ScopedReferences() { SetInstanceIDRemapHook(m_Previous); }
    // The hook points at this object's own m_References. A copy would restore the previous hook a
    // second time when it is destroyed.
    ScopedReferences(const ScopedReferences&) = delete;
    ScopedReferences& operator=(const ScopedReferences&) = delete;

private:
    FuzzReferences m_References;
    InstanceIDRemapHook* m_Previous;
};

// Makes an empty behaviour bound to the fuzz script, or returns null if none could be produced.
// The caller owns it and ends it with DestroySingleObject. Callers also check GetInstance(), since
// a behaviour can lack a script instance.
MonoBehaviour* NewBoundBehaviour()
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        ProduceObject(kMonoBehaviourClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (behaviour == nullptr)
        return nullptr;
    behaviour->Reset();
    behaviour->BindProducedScript(World().scriptID, World().script);
    return behaviour;
}

// What a read left in the fields goes through the other lists: written, described, remapped.
void ExerciseOtherBackends(MonoBehaviour& behaviour)
{
    {
        // The written bytes are thrown away; the point is to run the writer over whatever values
        // the read left behind. The writer is declared before the transfer that uses it, so it is
        // destroyed after it.
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetupWrite(writer);
        behaviour.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    {
        TypeTree tree;
        GenerateTypeTree(static_cast<Object&>(behaviour), tree, 0);
    }
    // The first pass visits the references without storing anything, the second stores the
    // remapped IDs. KeepReferences hands back the ID it was given, so the stored IDs equal the old
    // ones.
    for (bool writeBack : {false, true})
    {
        KeepReferences keep;
        RemapPPtrTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&keep);
        behaviour.TransferRemapPPtr(transfer);
    }
}

// Takes the managed element class from T and the length from the list: {1, 2, 3} gives an array of
// length 3 with slots 0 to 2 set.
template <class T> Array<T>* MakeFuzzArray(std::initializer_list<T> values)
{
    auto* array = static_cast<Array<T>*>(Managed::ArrayNew(Managed::ElementClassOf<T>(), int(values.size())));
    int i = 0;
    for (const T& v : values)
        (*array)[i++] = v;
    return array;
}

void FillEveryField(FuzzEveryKindScript& s)
{
    // The numbers show up a wrong sign or width. Signed fields are negative, and unsigned ones lie
    // above the signed maximum of their size, as 250 > 127, 54321 > 32767 and 4000000000 >
    // 2147483647. Both 64-bit values need more than 32 bits.
    s.m_Flag = true;
    s.m_Letter = u'\u00e9';
    s.m_SByte = -5;
    s.m_Byte = 250;
    s.m_Short = -1234;
    s.m_UShort = 54321;
    s.m_Int = -123456;
    s.m_UInt = 4000000000u;
    s.m_Long = -1234567890123LL;
    s.m_ULong = 12345678901234ULL;
    s.m_Float = 2.5f;
    s.m_Double = -0.125;
    // The accented letter takes two bytes in UTF-8, so this text has 13 characters but 14 bytes,
    // and mixing up the two lengths shows.
    s.m_Text = ScriptingStringNew("h\xC3\xA9llo, fuzzer");
    s.m_IntEnum = FuzzIntEnum::kB;
    s.m_ByteEnum = FuzzByteEnum::kB;
    s.m_Bytes = MakeFuzzArray<uint8_t>({1, 2, 3});
    s.m_Ints = MakeFuzzArray<int32_t>({4, 5, 6, 7});
    // The list starts empty and grows through ListAdd, so its count follows from the two values
    // added.
    s.m_Floats = static_cast<List<float>*>(Managed::ListNew(Managed::ClassOf<List<float>>(), 0));
    for (float f : {0.5f, 1.5f})
        Managed::ListAdd(s.m_Floats, &f);
    // The null in the middle makes the writer deal with a missing string between two present ones.
    s.m_Texts = MakeFuzzArray<StringObject*>({ScriptingStringNew("a"), nullptr, ScriptingStringNew("ccc")});
    s.m_Nested = static_cast<FuzzNested*>(Managed::ObjectNewConstructed(Managed::ClassOf<FuzzNested>()));
    s.m_Nested->m_Value = 11;
    s.m_Nested->m_Label = ScriptingStringNew("nested");
    s.m_Nested->m_Values = MakeFuzzArray<int32_t>({8, 9});
    // Slot 0 gets an object with its label and values left unset, and slot 1 stays null, so a
    // nested list with a missing element is covered as well.
    s.m_NestedList = static_cast<Array<FuzzNested*>*>(Managed::ArrayNew(Managed::ClassOf<FuzzNested>(), 2));
    (*s.m_NestedList)[0] = static_cast<FuzzNested*>(Managed::ObjectNewConstructed(Managed::ClassOf<FuzzNested>()));
    (*s.m_NestedList)[0]->m_Value = 12;
    s.m_Point = FuzzPoint{3, 4};
    s.m_V2 = Vector2f(1, 2);
    s.m_V3 = Vector3f(3, 4, 5);
    s.m_V4 = Vector4f(6, 7, 8, 9);
    s.m_Rect = Rectf(1, 2, 3, 4);
    s.m_Rotation = Quaternionf(0, 0, 0, 1);
    s.m_Matrix.SetIdentity();
    s.m_Bounds = AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    s.m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    s.m_Color32 = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    s.m_Mask.m_Bits = 0x5;
    // Constructing the objects, not just allocating them, gives them their native records. Where
    // the scripting API lacks the class, the pointer stays null and the field was not registered
    // either.
    for (auto [field, name] : {std::pair{&s.m_Curve, "AnimationCurve"}, std::pair{&s.m_Gradient, "Gradient"},
                               std::pair{&s.m_Offset, "RectOffset"}, std::pair{&s.m_Style, "GUIStyle"}})
    {
        if (ScriptingClassPtr klass = FuzzEngineClass(name))
            *field = Managed::ObjectNewConstructed(klass);
    }
    // The reference points at the script asset itself, which the mapping knows, so it is written
    // as a path ID and not as null. The array below repeats it in slot 0 and keeps slot 1 null.
    s.m_Reference = ScriptingWrapperForInstanceID(World().scriptID, false);
    if (ScriptingClassPtr object = FuzzEngineClass("Object"))
    {
        s.m_References = Managed::ArrayNew(object, 2);
        *s.m_References->ReferenceAt(0) = s.m_Reference;
    }
    if (ScriptingClassPtr vector3 = FuzzEngineClass("Vector3"))
    {
        s.m_Path = Managed::ArrayNew(vector3, 2);
        // Elements of a value type lie inline in the array, hence the explicit stride. The path
        // becomes (0, 0, 0) and (0, 0, 7).
        static_cast<Vector3f*>(s.m_Path->ElementAddress(1, sizeof(Vector3f)))->z = 7;
    }
    // The curve and style arrays have a length but no objects in their slots, so the element code
    // meets null there.
    if (ScriptingClassPtr curve = FuzzEngineClass("AnimationCurve"))
        s.m_Curves = Managed::ArrayNew(curve, 1);
    if (ScriptingClassPtr style = FuzzEngineClass("GUIStyle"))
        s.m_Styles = Managed::ArrayNew(style, 2);
}
} // namespace ScriptComponentFuzz

using namespace ScriptComponentFuzz;

void InitializeScriptComponentFuzzing(bool startRuntime, bool quietConsole)
{
    // Comes before any start-up work, so that messages from it are dropped too. Passing false
    // leaves a hook installed earlier in place.
    if (quietConsole)
        SetPrintConsoleHook(&QuietConsole);
    // The static initializer runs the start-up once per process, with the startRuntime value of
    // the first call; later values have no effect. The manager and script checks further down run
    // on every call.
    static const bool started = [startRuntime] {
        if (startRuntime)
        {
            InitializeMainThreadAllocators();
            CreateScriptingRootDomain();
        }
        EnsureBridgeEngineClasses();
        RegisterScriptApiClasses();
        // One known pair serves as the probe for whether the converters are already registered,
        // which avoids registering them twice.
        if (!FindTypeConverter("UInt8", "SInt64"))
            RegisterTypeConverters();
        // Must follow the engine and scripting API classes: registering the fuzz script looks them
        // up by name and leaves out the field of each one it does not find.
        World().klass = Managed::ClassOf<FuzzEveryKindScript>();
        return true;
    }();
    (void)started;
    // Other users of the process (the bridge's tests) make and destroy script managers: load one
    // with the engine assembly and the script image whenever there is none.
    MonoManager* manager = GetMonoManagerPtr();
    // Two assemblies are needed, the engine's and the script image, so a manager with fewer than
    // two is not enough. One with two or more is used as it is.
    if (manager == nullptr || manager->GetAssemblyCount() < 2)
    {
        manager = static_cast<MonoManager*>(ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        // The names have to be set before AfterLoad, which works from them.
        manager->SetAssemblyNames({kEngineAssemblyFileName, kFuzzImage});
        manager->AfterLoad(0);
    }
    FuzzWorld& world = World();
    // Another user of the process may have destroyed the script. The cached pointer is therefore
    // just compared with what its ID finds now, and not followed until they match.
    if (world.script == nullptr || FindObjectInMemory(world.scriptID) != world.script)
    {
        // A script already registered for the class is taken first, so that the class does not get
        // a second asset.
        world.script = ScriptRegistryFindByClass(world.klass);
        if (world.script == nullptr)
            world.script = CreateMonoScriptForClass(world.klass);
        world.scriptID = world.script->GetInstanceID();
    }
}

// Returns 0 for every input, including an empty one and one that does not open as a file. Byte 0
// is the selector, so an input of one byte means an empty file.
int FuzzScriptComponentOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t blockSize = (data[0] & 1) ? 7168 : 64;
    // Installed before the file is opened and removed after it is released, so every reference in
    // between goes through the mapping.
    ScopedReferences references;
    // Given up through Release() at the end rather than delete, whether or not the file could be
    // opened.
    auto* file = new SerializedAssetFile;
    auto source = std::make_unique<MemoryBlockSource>(std::vector<uint8_t>(data + 1, data + size), blockSize, "fuzz");
    if (file->InitializeReadFromSource(std::move(source), nullptr, 0))
    {
        size_t read = 0;
        for (const SerializedObjectEntry& entry : file->GetObjectTable())
        {
            int classID = 0;
            ScriptTypeReference script;
            MemLabelIdentifier label = kMemDefault;
            if (!file->GetObjectInfo(entry.pathID, classID, script, label) || classID != kMonoBehaviourClassID)
                continue;
            // Entries of other classes were skipped above and do not count. The post-increment
            // lets counts 0 to 7 through and stops at the ninth behaviour.
            if (read++ == kMaxBehavioursRead)
                break;
            MonoBehaviour* behaviour = NewBoundBehaviour();
            if (behaviour == nullptr)
                continue;
            file->ReadObject(entry.pathID, 1, false, nullptr, nullptr, *behaviour);
            // Without an instance there are no script fields for the other passes to visit.
            if (behaviour->GetInstance() != nullptr)
                ExerciseOtherBackends(*behaviour);
            // Destroyed before the next entry is read, so behaviours do not pile up within one
            // input.
            DestroySingleObject(behaviour);
        }
    }
    file->Release();
    return 0;
}

// Returns no bytes and leaves outTree alone when there is no behaviour or no script instance.
std::vector<uint8_t> ScriptComponentFuzzSeedBehaviour(TypeTree& outTree)
{
    ScopedReferences references;
    std::vector<uint8_t> bytes;
    MonoBehaviour* behaviour = NewBoundBehaviour();
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return bytes;
    // The cast holds because the behaviour is bound to the fuzz script, whose managed fields are
    // registered at the offsets of this C++ struct.
    FillEveryField(*reinterpret_cast<FuzzEveryKindScript*>(behaviour->GetInstance()));
    BlockMemoryCacheWriter writer(kMemSerialization);
    // References as a file stores them: through the mapping, as the player-data writer does.
    StreamWriteTransfer transfer(kReadWriteFromSerializedFile);
    transfer.SetupWrite(writer);
    behaviour->TransferStreamWrite(transfer);
    transfer.CompleteWriting();
    // The length is taken after CompleteWriting, when the transfer has handed over its last bytes.
    // The writer keeps them in blocks, so byte i sits in block i / kBlockSize at offset i %
    // kBlockSize; byte kBlockSize is the first of block 1.
    bytes.resize(size_t(writer.FileLength()));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    // The tree is made from the same filled behaviour that was written, before it is destroyed, so
    // that it describes these bytes.
    GenerateTypeTree(static_cast<Object&>(*behaviour), outTree, 0);
    DestroySingleObject(behaviour);
    return bytes;
}
