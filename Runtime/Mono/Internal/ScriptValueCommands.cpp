// The field commands of the engine's own types on each backend: built-in values are moved in
// place (the managed struct's memory is the native record's), native-backed classes through a
// native value copied into or out of the record their object keeps, references as the persistent
// reference of the object's instance ID.

#include "Runtime/Mono/Internal/ScriptValueCommands.h"

#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Runtime/Mono/Internal/ScriptBackendTraits.h"
#include "Runtime/Mono/ScriptNativeRecords.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Gradient.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <atomic>
#include <cstring>
#include <string>
#include <type_traits>

using namespace ScriptSerializerInternal;

namespace
{
// Holds only a pointer, so the table handed to SetScriptGUIStyleFunctions has to stay valid for as
// long as commands may run. The release store there pairs with the acquire loads, which makes a
// table filled before it was set fully visible to other threads.
std::atomic<const ScriptGUIStyleFunctions*> s_GUIStyleFunctions{nullptr};

// --- The serialized forms of the GUI style record --------------------------------------------------

// The reference kinds inside a style, for their "PPtr<...>" type names.
struct Texture2DReference
{
    static const char* GetClassStringStatic() { return "Texture2D"; }
};
struct FontReference
{
    static const char* GetClassStringStatic() { return "Font"; }
};

// Wraps the raw instance ID in a typed PPtr for one transfer, so the field's type name follows
// Kind, for example "PPtr<Texture2D>" for a background. The ID is copied back afterwards because a
// reading or remapping backend changes the local, not the style.
template <class Kind, class B> void TransferStyleReference(int32_t& instanceID, const char* name, B& transfer)
{
    PPtr<Kind> reference(instanceID);
    transfer.Transfer(reference, name);
    instanceID = reference.GetInstanceID();
}

// A view over the caller's record: it keeps a reference, so the record must outlive the form, and
// a read writes straight into it. The four names and their order are the stored layout.
struct RectOffsetForm
{
    ScriptRectOffsetData& data;
    static const char* GetTypeString() { return "RectOffset"; }
    template <class B> void Transfer(B& transfer)
    {
        transfer.Transfer(data.m_Left, "m_Left");
        transfer.Transfer(data.m_Right, "m_Right");
        transfer.Transfer(data.m_Top, "m_Top");
        transfer.Transfer(data.m_Bottom, "m_Bottom");
    }
};

struct StyleStateForm
{
    ScriptGUIStyleStateData& data;
    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class B> void Transfer(B& transfer)
    {
        TransferStyleReference<Texture2DReference>(data.m_Background, "m_Background", transfer);
        transfer.Transfer(data.m_TextColor, "m_TextColor");
    }
};

// The record keeps flags as bytes while the stored form is a bool, so the value passes through a
// local. It is also normalised: a byte of 2 is transferred as true and comes back as 1, even when
// the backend only writes.
template <class B> void TransferStyleBool(uint8_t& value, const char* name, B& transfer)
{
    bool flag = value != 0;
    transfer.Transfer(flag, name);
    value = flag ? 1 : 0;
}

// The 26 stored fields of a GUI style, the same order on every backend.
struct GUIStyleForm
{
    ScriptGUIStyleData& data;
    static const char* GetTypeString() { return "GUIStyle"; }
    // One name, eight states, four offsets and thirteen single values make up the 26. A plain
    // stream carries no field names, so moving, adding or dropping a line here shifts every later
    // field of data already stored.
    template <class B> void Transfer(B& transfer)
    {
        // Names are matched to the record's arrays by index alone: entry 4, "m_OnNormal", names
        // m_States[4].
        static const char* const kStateNames[ScriptGUIStyleData::kStateCount] = {
            "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        static const char* const kOffsetNames[ScriptGUIStyleData::kOffsetCount] = {"m_Border", "m_Margin", "m_Padding",
                                                                                   "m_Overflow"};
        if constexpr (kIsSafeRead<B>)
        {
            // A scalar of the style: taken only under its own type name, else converted or kept.
            TypeConverterFunction converter = nullptr;
            // There are three outcomes. Absent opens no field and leaves the name as it was, a
            // positive result means the stored type can be read directly, and anything else goes
            // through the converter when one was given.
            const int result = transfer.BeginField("m_Name", "string", &converter, false);
            if (result != SafeReadTransfer::kFieldAbsent)
            {
                if (result > 0)
                    SerializeTraits<std::string>::Transfer(data.m_Name, transfer);
                else if (converter != nullptr)
                    converter(&data.m_Name, transfer);
                // Owed for every field that was begun, even when no converter was found; otherwise
                // the lookups that follow would still be inside "m_Name".
                transfer.EndField();
            }
        }
        else
            transfer.Transfer(data.m_Name, "m_Name");
        // A string can end at any byte, so the padding has to be passed before the first state.
        transfer.Align();
        for (int i = 0; i < ScriptGUIStyleData::kStateCount; ++i)
        {
            StyleStateForm state{data.m_States[i]};
            transfer.Transfer(state, kStateNames[i]);
        }
        for (int i = 0; i < ScriptGUIStyleData::kOffsetCount; ++i)
        {
            RectOffsetForm offset{data.m_Offsets[i]};
            transfer.Transfer(offset, kOffsetNames[i]);
        }
        TransferStyleReference<FontReference>(data.m_Font, "m_Font", transfer);
        transfer.Transfer(data.m_FontSize, "m_FontSize");
        transfer.Transfer(data.m_FontStyle, "m_FontStyle");
        transfer.Transfer(data.m_Alignment, "m_Alignment");
        TransferStyleBool(data.m_WordWrap, "m_WordWrap", transfer);
        TransferStyleBool(data.m_RichText, "m_RichText", transfer);
        // Each pair of one-byte flags is followed by an Align. Leaving one out would misplace the
        // wider values stored behind it.
        transfer.Align();
        transfer.Transfer(data.m_TextClipping, "m_TextClipping");
        transfer.Transfer(data.m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(data.m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(data.m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(data.m_FixedHeight, "m_FixedHeight");
        TransferStyleBool(data.m_StretchWidth, "m_StretchWidth", transfer);
        TransferStyleBool(data.m_StretchHeight, "m_StretchHeight", transfer);
        transfer.Align();
    }
};

// The native value of each native-backed class and how it is copied to and from the record.
template <class T> struct NativeRecord;
// Both directions assign whole objects, so the curve's own copy rules apply and the record must
// already hold a constructed curve, not raw memory.
template <> struct NativeRecord<AnimationCurve>
{
    using Value = AnimationCurve;
    static void Load(const void* record, Value& out) { out = *static_cast<const AnimationCurve*>(record); }
    static void Store(const Value& value, void* record) { *static_cast<AnimationCurve*>(record) = value; }
    template <class B> static void Transfer(Value& value, const FieldDescription& d, B& transfer)
    {
        transfer.Transfer(value, d.name, TransferMetaFlags(d.metaFlags));
    }
};
template <> struct NativeRecord<Gradient>
{
    using Value = Gradient;
    static void Load(const void* record, Value& out) { out = *static_cast<const Gradient*>(record); }
    static void Store(const Value& value, void* record) { *static_cast<Gradient*>(record) = value; }
    template <class B> static void Transfer(Value& value, const FieldDescription& d, B& transfer)
    {
        transfer.Transfer(value, d.name, TransferMetaFlags(d.metaFlags));
    }
};
// Moved as raw bytes, which needs the record to have exactly this layout; the static_assert
// further down pins the size to 16 bytes. The form exists only during the transfer, to give the
// four values their names.
template <> struct NativeRecord<ScriptRectOffsetData>
{
    using Value = ScriptRectOffsetData;
    static void Load(const void* record, Value& out) { std::memcpy(&out, record, sizeof(Value)); }
    static void Store(const Value& value, void* record) { std::memcpy(record, &value, sizeof(Value)); }
    template <class B> static void Transfer(Value& value, const FieldDescription& d, B& transfer)
    {
        RectOffsetForm form{value};
        transfer.Transfer(form, d.name, TransferMetaFlags(d.metaFlags));
    }
};
template <> struct NativeRecord<ScriptGUIStyleData>
{
    using Value = ScriptGUIStyleData;
    static void Load(const void* record, Value& out)
    {
        // The record is not copied directly: the registered table converts it. Without a table, or
        // without this entry in it, `out` keeps the values it came with, which is a
        // value-initialised style when called through NativeBackedCommand.
        if (const ScriptGUIStyleFunctions* f = s_GUIStyleFunctions.load(std::memory_order_acquire); f && f->toData)
            f->toData(record, out);
    }
    static void Store(const Value& value, void* record)
    {
        // The same rule in the other direction: with no conversion at hand the object's record is
        // left unchanged.
        if (const ScriptGUIStyleFunctions* f = s_GUIStyleFunctions.load(std::memory_order_acquire); f && f->fromData)
            f->fromData(value, record);
    }
    template <class B> static void Transfer(Value& value, const FieldDescription& d, B& transfer)
    {
        GUIStyleForm form{value};
        transfer.Transfer(form, d.name, TransferMetaFlags(d.metaFlags));
    }
};

// The record address a native-backed object keeps in its first field after the header.
void* RecordOf(ScriptingObjectPtr object)
{
    // A null object gives a null address, as does an object whose record field is null, and both
    // copy helpers then skip the copy. The field is reached by byte offset, not through a declared
    // member, hence the memcpy.
    if (object == nullptr)
        return nullptr;
    void* record = nullptr;
    std::memcpy(&record, reinterpret_cast<const char*>(object) + Managed::kObjectHeaderSize, sizeof(record));
    return record;
}

// Copies the record of the object in `copy` (a new constructed object when null, so a null field
// yields the class's defaults; the caller's field is not changed).
template <class T> void ManagedToNative(ScriptingClassPtr klass, ScriptingObjectPtr copy, T& out)
{
    if (copy == nullptr)
        copy = Managed::ObjectNewConstructed(klass);
    if (const void* record = RecordOf(copy))
        NativeRecord<T>::Load(record, out);
}

// Copies `value` into the record of the object in `slot`, making and storing the object when null.
template <class T> void NativeToManaged(ScriptingClassPtr klass, const T& value, ScriptingObjectPtr* slot)
{
    // A new object is stored in the slot before its record is filled, so the field refers to it
    // from then on. An object already there is reused, which means that other holders of the same
    // object see the new values too.
    if (*slot == nullptr)
        *slot = Managed::ObjectNewConstructed(klass);
    if (void* record = RecordOf(*slot))
        NativeRecord<T>::Store(value, record);
}

// Has to run after the record was written, so that the script method sees the values just read. It
// does nothing for the other native-backed classes.
template <class T> void AfterRead(ScriptingObjectPtr object)
{
    if constexpr (std::is_same_v<T, ScriptGUIStyleData>)
        InvokeGUIStyleAfterDeserialize(object);
}

// The backend branch is chosen at compile time, and each one works on a local native value, not on
// the record itself. A null `field` means there is no object to fill; a read still transfers the
// value, since a stream has to move past its bytes.
template <class B, class T> void NativeBackedCommand(const FieldTransferCommand& command, CommandContext& context)
{
    B& transfer = TransferOf<B>(context);
    const FieldDescription& d = command.description;
    ScriptingObjectPtr* field = static_cast<ScriptingObjectPtr*>(FieldAddress(context.target, d.offset));
    // A class set for the command wins over the field's declared class. It decides what is
    // constructed when the field is null; ReferenceCommand applies the same rule to its type
    // check.
    ScriptingClassPtr klass = d.commandClass != nullptr ? d.commandClass : d.fieldClass;
    // Value-initialised, so a read starts from T's own defaults and not from the object's present
    // record. A stored style that lacks one of its fields therefore resets that field to the
    // default.
    T value{};
    if constexpr (kIsTypeTree<B>)
        NativeRecord<T>::Transfer(value, d, transfer);
    else if constexpr (kIsStreamWrite<B>)
    {
        ManagedToNative(klass, field != nullptr ? *field : nullptr, value);
        NativeRecord<T>::Transfer(value, d, transfer);
    }
    else if constexpr (kIsStreamRead<B>)
    {
        NativeRecord<T>::Transfer(value, d, transfer);
        if (field != nullptr)
        {
            NativeToManaged(klass, value, field);
            AfterRead<T>(*field);
        }
    }
    else if constexpr (kIsSafeRead<B>)
    {
        NativeRecord<T>::Transfer(value, d, transfer);
        // When the stored data has no such field, the managed object keeps its values, a null
        // field stays null and no callback runs.
        if (field != nullptr && transfer.DidReadLastField())
        {
            NativeToManaged(klass, value, field);
            AfterRead<T>(*field);
        }
    }
    else if constexpr (kIsRemap<B>)
    {
        // Only styles hold references. A null field is visited as a default style and stays null.
        if constexpr (std::is_same_v<T, ScriptGUIStyleData>)
        {
            ManagedToNative(klass, field != nullptr ? *field : nullptr, value);
            NativeRecord<T>::Transfer(value, d, transfer);
            // The style goes back as one value, not reference by reference, so this is done only
            // in a pass that writes references. A pass that merely collects them leaves the record
            // alone.
            if (field != nullptr && *field != nullptr && transfer.IsReadingPPtr())
            {
                NativeToManaged(klass, value, field);
                AfterRead<T>(*field);
            }
        }
    }
}

// --- Built-in values -------------------------------------------------------------------------------

template <class B, class T> void BuiltinValueCommand(const FieldTransferCommand& command, CommandContext& context)
{
    if constexpr (kIsRemap<B>)
        return; // values hold no references
    else
    {
        B& transfer = TransferOf<B>(context);
        const FieldDescription& d = command.description;
        T local{};
        T* value = static_cast<T*>(FieldAddress(context.target, d.offset));
        // With no target the transfer runs on a scratch value, so a type tree can still be built
        // and a stream still moves past the bytes. Otherwise the backend works directly on the
        // managed memory, which relies on the size check in ChooseEngineFieldCommand.
        if (value == nullptr)
            value = &local;
        transfer.Transfer(*value, d.name, TransferMetaFlags(d.metaFlags));
    }
}

// --- References ----------------------------------------------------------------------------------

// The managed object of an instance ID for a field of `klass`: null for 0, for an ID without an
// object, and for an object of another class (which the field's type cannot hold).
ScriptingObjectPtr ReferenceFor(int32_t instanceID, ScriptingClassPtr klass, UInt32 transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperForInstanceID(instanceID, transferFlags != 0);
    // A null `klass` switches the class test off. A derived object passes it, so a field of a base
    // type can take any object below that type.
    if (wrapper != nullptr && klass != nullptr && !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
        return nullptr;
    return wrapper;
}

// Answers 0 both for a null reference and for no target. ReferenceFor turns 0 back into null, so a
// null field survives being written and read.
int32_t InstanceIDOf(const ScriptingObjectPtr* field)
{
    return field != nullptr && *field != nullptr ? ScriptingObjectInstanceID(*field) : 0;
}

// Unlike the native-backed classes, no record is copied. The object travels as its instance ID in
// a temporary PPtr, TransferPPtr lets the backend handle that ID, and the reading branches turn
// the result back into an object through ReferenceFor.
template <class B> void ReferenceCommand(const FieldTransferCommand& command, CommandContext& context)
{
    B& transfer = TransferOf<B>(context);
    const FieldDescription& d = command.description;
    ScriptingObjectPtr* field = static_cast<ScriptingObjectPtr*>(FieldAddress(context.target, d.offset));
    ScriptingClassPtr klass = d.commandClass != nullptr ? d.commandClass : d.fieldClass;
    PPtr<Object> reference;
    if constexpr (kIsTypeTree<B>)
    {
        // A class named Enemy gives "PPtr<$Enemy>" here. The safe read further down asks for plain
        // "PPtr<$>", without a class name.
        const std::string typeName = std::string("PPtr<$") + ScriptingClassGetName(klass) + ">";
        transfer.BeginField(d.name, typeName.c_str(), nullptr, TransferMetaFlags(d.metaFlags));
        transfer.TransferPPtr(reference.InstanceIDRef());
        transfer.EndField();
    }
    else if constexpr (kIsStreamWrite<B>)
    {
        reference.SetInstanceID(InstanceIDOf(field));
        transfer.TransferPPtr(reference.InstanceIDRef());
    }
    else if constexpr (kIsStreamRead<B>)
    {
        transfer.TransferPPtr(reference.InstanceIDRef());
        if (field != nullptr)
            *field = ReferenceFor(reference.GetInstanceID(), klass, transfer.GetFlags());
    }
    else if constexpr (kIsSafeRead<B>)
    {
        TypeConverterFunction converter = nullptr;
        const int result = transfer.BeginField(d.name, "PPtr<$>", &converter, true);
        // No field was opened, so this return has to come before EndField. The managed field keeps
        // the object it has.
        if (result == SafeReadTransfer::kFieldAbsent)
            return;
        if (result > 0)
            transfer.TransferPPtr(reference.InstanceIDRef());
        else if (converter != nullptr)
            converter(&reference, transfer);
        transfer.EndField();
        if (field != nullptr && transfer.DidReadLastField())
            *field = ReferenceFor(reference.GetInstanceID(), klass, transfer.GetFlags());
    }
    else if constexpr (kIsRemap<B>)
    {
        reference.SetInstanceID(InstanceIDOf(field));
        // The flags belong to this one reference. Push and pop must stay under the same condition,
        // or a leftover flag would spill over to the fields that follow.
        if (d.metaFlags != 0)
            transfer.PushMetaFlag(d.metaFlags);
        transfer.TransferPPtr(reference.InstanceIDRef());
        if (d.metaFlags != 0)
            transfer.PopMetaFlag();
        // Only a write-back pass changes the field: a collecting pass must not touch the object.
        if (field != nullptr && transfer.IsReadingPPtr())
            *field = ReferenceFor(reference.GetInstanceID(), klass, transfer.GetFlags());
    }
}

// --- The command table -----------------------------------------------------------------------------

template <class B> CommandFunction CommandFor(EngineFieldType type)
{
    // An engine type without a case here ends at the null below and gets no command. A new
    // built-in value also needs its size in BuiltinValueSize, or the chooser would check it as a
    // native-backed class.
    switch (type)
    {
    case EngineFieldType::kVector3: return &BuiltinValueCommand<B, Vector3f>;
    case EngineFieldType::kVector2: return &BuiltinValueCommand<B, Vector2f>;
    case EngineFieldType::kVector4: return &BuiltinValueCommand<B, Vector4f>;
    case EngineFieldType::kRect: return &BuiltinValueCommand<B, Rectf>;
    case EngineFieldType::kQuaternion: return &BuiltinValueCommand<B, Quaternionf>;
    case EngineFieldType::kMatrix4x4: return &BuiltinValueCommand<B, Matrix4x4f>;
    case EngineFieldType::kBounds: return &BuiltinValueCommand<B, AABB>;
    case EngineFieldType::kColor: return &BuiltinValueCommand<B, ColorRGBAf>;
    case EngineFieldType::kColor32: return &BuiltinValueCommand<B, ColorRGBA32>;
    case EngineFieldType::kLayerMask: return &BuiltinValueCommand<B, BitField>;
    case EngineFieldType::kAnimationCurve: return &NativeBackedCommand<B, AnimationCurve>;
    case EngineFieldType::kGradient: return &NativeBackedCommand<B, Gradient>;
    case EngineFieldType::kRectOffset: return &NativeBackedCommand<B, ScriptRectOffsetData>;
    case EngineFieldType::kGUIStyle: return &NativeBackedCommand<B, ScriptGUIStyleData>;
    case EngineFieldType::kObjectReference: return &ReferenceCommand<B>;
    case EngineFieldType::kNone: break;
    }
    return nullptr;
}

// The native size of each built-in value: the managed struct must match it byte for byte.
int BuiltinValueSize(EngineFieldType type)
{
    // Zero doubles as the answer "not a built-in value"; ChooseEngineFieldCommand uses it to pick
    // which layout check applies.
    switch (type)
    {
    case EngineFieldType::kVector3: return int(sizeof(Vector3f));
    case EngineFieldType::kVector2: return int(sizeof(Vector2f));
    case EngineFieldType::kVector4: return int(sizeof(Vector4f));
    case EngineFieldType::kRect: return int(sizeof(Rectf));
    case EngineFieldType::kQuaternion: return int(sizeof(Quaternionf));
    case EngineFieldType::kMatrix4x4: return int(sizeof(Matrix4x4f));
    case EngineFieldType::kBounds: return int(sizeof(AABB));
    case EngineFieldType::kColor: return int(sizeof(ColorRGBAf));
    case EngineFieldType::kColor32: return int(sizeof(ColorRGBA32));
    case EngineFieldType::kLayerMask: return int(sizeof(BitField));
    default: return 0;
    }
}

// Managed structs and stored data both depend on these sizes, so padding must not creep in: a
// matrix of sixteen floats, for example, is 16 x 4 = 64 bytes.
static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16 && sizeof(Rectf) == 16 &&
              sizeof(Quaternionf) == 16 && sizeof(Matrix4x4f) == 64 && sizeof(AABB) == 24 &&
              sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4 && sizeof(BitField) == 4);
static_assert(sizeof(ScriptRectOffsetData) == 16);
} // namespace

// Keeps the pointer without copying the table. Passing null withdraws it, after which styles load
// as defaults and are no longer stored into their records.
void SetScriptGUIStyleFunctions(const ScriptGUIStyleFunctions* functions)
{
    s_GUIStyleFunctions.store(functions, std::memory_order_release);
}

const ScriptGUIStyleFunctions* GetScriptGUIStyleFunctions()
{
    return s_GUIStyleFunctions.load(std::memory_order_acquire);
}

EngineFieldType ClassifyEngineFieldType(ScriptingClassPtr klass, int typeCode, const CommonScriptingClasses* common)
{
    if (common == nullptr || klass == nullptr)
        return EngineFieldType::kNone;
    // Compared by class pointer, so neither a subclass nor a class of the same name from another
    // image matches one of these entries.
    const std::pair<ScriptingClassPtr, EngineFieldType> byIdentity[] = {
        {common->vector3, EngineFieldType::kVector3},
        {common->vector2, EngineFieldType::kVector2},
        {common->vector4, EngineFieldType::kVector4},
        {common->rect, EngineFieldType::kRect},
        {common->quaternion, EngineFieldType::kQuaternion},
        {common->matrix4x4, EngineFieldType::kMatrix4x4},
        {common->bounds, EngineFieldType::kBounds},
        {common->color, EngineFieldType::kColor},
        {common->color32, EngineFieldType::kColor32},
        {common->layerMask, EngineFieldType::kLayerMask},
        {common->animationCurve, EngineFieldType::kAnimationCurve},
        {common->gradient, EngineFieldType::kGradient},
        {common->rectOffset, EngineFieldType::kRectOffset},
        {common->guiStyle, EngineFieldType::kGUIStyle},
    };
    for (const auto& [c, type] : byIdentity)
    {
        // An entry the table could not fill is null and is passed over.
        if (c != nullptr && c == klass)
            return type;
    }
    // The gradient entry may be missing from an older table: the engine image's class of that name.
    if (std::strcmp(ScriptingClassGetName(klass), "Gradient") == 0 && common->engineImage != nullptr &&
        ScriptingClassGetImage(klass) == common->engineImage)
        return EngineFieldType::kGradient;
    // The broadest test comes last, so that the specific classes above are claimed first. It also
    // demands the plain class type code, which keeps other kinds of field out.
    if (typeCode == Managed::kTypeClass && common->object != nullptr && ScriptingClassIsSubclassOf(klass, common->object))
        return EngineFieldType::kObjectReference;
    return EngineFieldType::kNone;
}

ChosenCommand ChooseEngineFieldCommand(uint8_t backendKind, const ScriptFieldInfo& info, FieldDescription&)
{
    // Returned untouched, this means "not an engine type". Once engineType is set, a return
    // without a function says something else: the type is known, but the class's layout cannot be
    // used by its command.
    ChosenCommand chosen;
    const EngineFieldType type = ClassifyEngineFieldType(info.fieldClass, info.typeCode, info.common);
    if (type == EngineFieldType::kNone)
        return chosen;
    chosen.engineType = true;
    // For a size example, a Vector3 struct reported as 16 bytes is refused because the native
    // value has 12. For a native-backed class, a 16-byte header and 8-byte pointers would require
    // at least 24 bytes. References skip both checks, as their command never looks inside the
    // object.
    if (const int size = BuiltinValueSize(type); size != 0)
    {
        // A registration whose struct differs from the native record would be read out of bounds.
        if (ScriptingClassValueSize(info.fieldClass) != size)
            return chosen;
    }
    else if (type != EngineFieldType::kObjectReference)
    {
        // A native-backed object must have room for its record's address after the header.
        if (ScriptingClassInstanceSize(info.fieldClass) < int(Managed::kObjectHeaderSize + sizeof(void*)))
            return chosen;
    }
    chosen.function = EngineFieldCommandFor(backendKind, type);
    chosen.canHoldReferences = type == EngineFieldType::kGUIStyle || type == EngineFieldType::kObjectReference;
    return chosen;
}

CommandFunction EngineFieldCommandFor(uint8_t backendKind, EngineFieldType type)
{
    // One transfer class per backend kind. A kind without a case yields null, the same answer as
    // for kNone.
    switch (backendKind)
    {
    case kScriptTransferStreamRead: return CommandFor<StreamReadTransfer>(type);
    case kScriptTransferStreamReadSwapped: return CommandFor<StreamReadSwappedTransfer>(type);
    case kScriptTransferStreamWrite: return CommandFor<StreamWriteTransfer>(type);
    case kScriptTransferSafeRead: return CommandFor<SafeReadTransfer>(type);
    case kScriptTransferTypeTree: return CommandFor<TypeTreeTransfer>(type);
    case kScriptTransferRemap: return CommandFor<RemapPPtrTransfer>(type);
    default: return nullptr;
    }
}

namespace ScriptSerializerInternal
{
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    if (style == nullptr)
        return;
    // Looked up on every call: the style's class may be a subclass with its own method.
    ScriptingMethodPtr method = ScriptingClassFindMethodFlags(ScriptingObjectGetClass(style), "InternalOnAfterDeserialize",
                                                              0, kScriptingMethodInstanceOnly);
    // The method is optional; a style class without it is simply left as read.
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method, style);
    invocation.InvokeSimple();
}
} // namespace ScriptSerializerInternal
