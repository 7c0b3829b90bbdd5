/*
 * Implements helper classes that the engine and scripts reach by name: invoking a method by its
 * string name, the exception that ends a GUI pass early, the static GUI utility, and the state
 * objects kept per control. Both coroutine entry points end in InvokeByName, which searches for a
 * method, binds the single argument, converting it if needed, and invokes the result. The GUI
 * utility forwards mostly to natives through call slots. BeginGUI stores the skin mode and
 * instance ID that GetDefaultSkin and EndGUI read later, so it has to run first in a pass.
 */
#include "ScriptApi/ScriptHelperClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gc/gc_allocator.h>

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

namespace OrvexEngine
{
namespace
{
using Managed::ClassRecord;
using Managed::Corlib;
using Managed::MethodRecord;
using Managed::ObjectHeader;
using Managed::TypeRecord;

// One bound argument: what the invoker's slot gets, with room for a converted value.
struct BoundArgument
{
    // Points to the object itself for a reference parameter, into the box for a value of the exact
    // type, or at `converted` below after a widening. In that last case the pointer refers to this
    // very struct, so a copy would still point into the original.
    void* slot = nullptr;
    // Eight bytes hold the widest primitive handled here, and the braces zero them, so a narrow
    // result leaves the remaining bytes at zero.
    union
    {
        int64_t i64;
        uint64_t u64;
        double f64;
        float f32;
        unsigned char bytes[8];
    } converted{};
};

// Depends on the type codes from Char through UInt64 forming one unbroken run of integer types.
// Single and Double fall outside it, which is what makes Convert treat them separately.
bool IsIntegerCode(uint8_t code)
{
    return code >= Managed::kTypeChar && code <= Managed::kTypeUInt64;
}

bool IsUnsignedCode(uint8_t code)
{
    return code == Managed::kTypeChar || code == Managed::kTypeByte || code == Managed::kTypeUInt16 ||
           code == Managed::kTypeUInt32 || code == Managed::kTypeUInt64;
}

// The widening conversions the runtime's binder makes between primitives (never to or from
// bool, never narrowing, never from a signed value to an unsigned type).
bool Widens(uint8_t from, uint8_t to)
{
    using namespace Managed;
    // Identical types are absent because Bind accepts an exact class match before asking. The
    // target must cover the whole source range: Byte goes to Char, but Char does not go to Int16,
    // since 65535 would not fit. Range is the only test, not precision, so Int64 to Single is
    // allowed even though large values get rounded.
    switch (from)
    {
    case kTypeChar:
        return to == kTypeUInt16 || to == kTypeUInt32 || to == kTypeInt32 || to == kTypeUInt64 ||
               to == kTypeInt64 || to == kTypeSingle || to == kTypeDouble;
    case kTypeSByte:
        return to == kTypeInt16 || to == kTypeInt32 || to == kTypeInt64 || to == kTypeSingle ||
               to == kTypeDouble;
    case kTypeByte:
        return to == kTypeChar || to == kTypeUInt16 || to == kTypeInt16 || to == kTypeUInt32 ||
               to == kTypeInt32 || to == kTypeUInt64 || to == kTypeInt64 || to == kTypeSingle ||
               to == kTypeDouble;
    case kTypeInt16:
        return to == kTypeInt32 || to == kTypeInt64 || to == kTypeSingle || to == kTypeDouble;
    case kTypeUInt16:
        return to == kTypeUInt32 || to == kTypeInt32 || to == kTypeUInt64 || to == kTypeInt64 ||
               to == kTypeSingle || to == kTypeDouble;
    case kTypeInt32:
        return to == kTypeInt64 || to == kTypeSingle || to == kTypeDouble;
    case kTypeUInt32:
        return to == kTypeUInt64 || to == kTypeInt64 || to == kTypeSingle || to == kTypeDouble;
    case kTypeInt64:
    case kTypeUInt64:
        return to == kTypeSingle || to == kTypeDouble;
    case kTypeSingle:
        return to == kTypeDouble;
    default:
        return false;
    }
}

// Copying the bytes avoids any assumption about the alignment of the boxed value and keeps clear
// of aliasing rules; T has to be trivially copyable.
template <typename T> T ReadAs(const void* value)
{
    T out;
    std::memcpy(&out, value, sizeof(T));
    return out;
}

// Stores the boxed primitive `value` of type code `from` as type code `to` (a widening).
void Convert(const void* value, uint8_t from, uint8_t to, BoundArgument& out)
{
    using namespace Managed;
    // The value is kept in three forms. The first switch fills the one that matches the source
    // type, the lines after it derive the others for integers, and the second switch picks the
    // form the target needs.
    double asDouble = 0.0;
    int64_t asSigned = 0;
    uint64_t asUnsigned = 0;
    switch (from)
    {
    case kTypeChar:
        asUnsigned = ReadAs<char16_t>(value);
        break;
    case kTypeSByte:
        asSigned = ReadAs<int8_t>(value);
        break;
    case kTypeByte:
        asUnsigned = ReadAs<uint8_t>(value);
        break;
    case kTypeInt16:
        asSigned = ReadAs<int16_t>(value);
        break;
    case kTypeUInt16:
        asUnsigned = ReadAs<uint16_t>(value);
        break;
    case kTypeInt32:
        asSigned = ReadAs<int32_t>(value);
        break;
    case kTypeUInt32:
        asUnsigned = ReadAs<uint32_t>(value);
        break;
    case kTypeInt64:
        asSigned = ReadAs<int64_t>(value);
        break;
    case kTypeUInt64:
        asUnsigned = ReadAs<uint64_t>(value);
        break;
    case kTypeSingle:
        asDouble = ReadAs<float>(value);
        break;
    default:
        break;
    }
    const bool integer = IsIntegerCode(from);
    const bool fromUnsigned = IsUnsignedCode(from);
    // For an Int16 holding -5 this gives asDouble -5.0, and further down asUnsigned becomes 2^64 -
    // 5. That wrapped number is never read, because Widens refuses every signed to unsigned pair.
    if (integer)
        asDouble = fromUnsigned ? double(asUnsigned) : double(asSigned);
    if (integer && fromUnsigned)
        asSigned = int64_t(asUnsigned); // only ever widened into a type that holds it
    if (integer && !fromUnsigned)
        asUnsigned = uint64_t(asSigned);
    switch (to)
    {
    case kTypeSingle:
        // Integers go straight to float instead of through asDouble. A large 64-bit value would
        // otherwise be rounded twice, first to double and then to float, and could end on a
        // different neighbour.
        out.converted.f32 = integer ? (fromUnsigned ? float(asUnsigned) : float(asSigned)) : float(asDouble);
        break;
    case kTypeDouble:
        out.converted.f64 = asDouble;
        break;
    case kTypeChar:
    {
        // Types narrower than the union are copied to its first bytes, so a reader that takes just
        // sizeof(type) bytes at the slot gets the right value whatever the byte order.
        const char16_t c = char16_t(asUnsigned);
        std::memcpy(out.converted.bytes, &c, sizeof(c));
        break;
    }
    case kTypeInt16:
    {
        const int16_t v = int16_t(asSigned);
        std::memcpy(out.converted.bytes, &v, sizeof(v));
        break;
    }
    case kTypeUInt16:
    {
        const uint16_t v = uint16_t(asUnsigned);
        std::memcpy(out.converted.bytes, &v, sizeof(v));
        break;
    }
    case kTypeInt32:
    {
        const int32_t v = int32_t(asSigned);
        std::memcpy(out.converted.bytes, &v, sizeof(v));
        break;
    }
    case kTypeUInt32:
    {
        const uint32_t v = uint32_t(asUnsigned);
        std::memcpy(out.converted.bytes, &v, sizeof(v));
        break;
    }
    case kTypeInt64:
        out.converted.i64 = asSigned;
        break;
    case kTypeUInt64:
        out.converted.u64 = asUnsigned;
        break;
    default:
        break;
    }
    // The slot now refers to storage inside `out`, so the caller must keep that object in place
    // until the invocation has finished.
    out.slot = out.converted.bytes;
}

// Whether `argument` binds to a parameter of type `parameter`, and how it is passed.
bool Bind(const TypeRecord* parameter, ObjectHeader* argument, BoundArgument& out)
{
    // By-reference parameters never bind: there is no variable of the caller's that the method
    // could write back to.
    if (parameter == nullptr || parameter->m_ByRef || parameter->m_Class == nullptr)
        return false;
    ClassRecord* wanted = parameter->m_Class;
    const bool valueParameter =
        wanted->m_Kind == Managed::ClassKind::ValueType || wanted->m_Kind == Managed::ClassKind::Enum;
    if (argument == nullptr)
    {
        // Null reaches reference parameters only.
        if (valueParameter)
            return false;
        out.slot = nullptr;
        return true;
    }
    ClassRecord* given = Managed::ObjectGetClass(argument);
    if (Managed::ClassIsSubclassOf(given, wanted))
    {
        // The parameter's kind decides, not the argument's. A boxed Int32 passed to an Int32
        // parameter is unboxed, while the same box passed to an Object parameter goes through
        // whole.
        out.slot = valueParameter ? Managed::Unbox(argument) : static_cast<void*>(argument);
        return true;
    }
    // Only value types can be widened. A boxed enum has a different kind and stops here, so it
    // binds solely through the class test above.
    if (!valueParameter || given->m_Kind != Managed::ClassKind::ValueType)
        return false;
    const uint8_t from = given->m_Type.m_TypeCode;
    const uint8_t to = parameter->m_TypeCode;
    // An ordinary struct also ends here, since its type code is not in the widening table.
    if (!Widens(from, to))
        return false;
    Convert(Managed::Unbox(argument), from, to, out);
    return true;
}

// The first method named `name` of `klass` or a base, static or instance as asked, taking no
// argument (variable null) or the one argument; null when none binds.
const MethodRecord* FindBindable(ClassRecord* klass, const std::string& name, bool wantStatic,
                                 ObjectHeader* variable, BoundArgument& bound)
{
    const int argumentCount = variable != nullptr ? 1 : 0;
    // Starts at the most derived class and takes the first method that binds, in list order,
    // without ranking overloads. If a class lists Wait(Double) before Wait(Int32), an Int32
    // argument selects the Double version, because that widening is allowed.
    for (ClassRecord* c = klass; c != nullptr; c = c->m_Parent)
    {
        for (const MethodRecord* m : c->m_Methods)
        {
            if (m->IsStatic() != wantStatic || m->m_IsGenericDefinition || m->ParamCount() != argumentCount ||
                name != m->m_Name)
                continue;
            // Bind writes to `bound` only when it succeeds, so an overload that was turned down
            // leaves nothing behind for the next candidate.
            if (argumentCount == 0 || Bind(m->m_ParamTypes[0], variable, bound))
                return m;
        }
    }
    return nullptr;
}

[[noreturn]] void RaiseMissingMethod(ClassRecord* klass, const std::string& name)
{
    std::string typeName;
    // Names the class where the search began, even though its bases were searched as well.
    Managed::TypeGetFullName(&klass->m_Type, typeName);
    const std::string message = "Method '" + typeName + "." + name + "' not found.";
    Managed::Raise(Managed::ExceptionNew(Corlib().m_MissingMethodException, message.c_str()));
}

ObjectHeader* InvokeByName(ClassRecord* klass, ObjectHeader* target, Managed::StringObject* nameObject,
                           ObjectHeader* variable)
{
    if (nameObject == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_ArgumentNullException, "name"));
    const std::string name = Managed::StringToUTF8(nameObject);
    BoundArgument bound;
    // A null target asks for a static method. A null variable asks for a method without
    // parameters, so an overload with one parameter is not considered for it.
    const MethodRecord* method = FindBindable(klass, name, target == nullptr, variable, bound);
    if (method == nullptr)
        RaiseMissingMethod(klass, name);
    if (target != nullptr)
        method = Managed::ClassResolveVirtual(Managed::ObjectGetClass(target), method);
    // The array has one element even for a method without parameters; the slot is then still null
    // and the parameter count is zero.
    void* arguments[1] = {bound.slot};
    Managed::ExceptionObject* exception = nullptr;
    ObjectHeader* result = Managed::Invoke(method, target, arguments, &exception);
    // The invoker hands an exception back through the pointer instead of raising it. Raising the
    // same object here gives the caller the method's own exception, without a wrapper, and the
    // result is used only when there was none.
    if (exception != nullptr)
        Managed::Raise(exception);
    return result;
}

// Replaces the signature that Method<> described from the C++ function (System.Type has no C++
// counterpart of its own).
void SetSignature(ClassRecord* klass, std::initializer_list<TypeRecord*> parameters, TypeRecord* returnType)
{
    // Edits the method added last, so the call must come directly after the Method<> it corrects;
    // adding another method in between would change the wrong signature. A null return type keeps
    // the one already described.
    MethodRecord* m = klass->m_Methods.back();
    m->m_ParamTypes.assign(parameters.begin(), parameters.end());
    if (returnType != nullptr)
        m->m_ReturnType = returnType;
}

bool IsExitGUIException(const Managed::ExceptionObject* exception)
{
    // Accepts null, which lets EndGUIFromException pass an inner exception without testing it
    // first. Classes derived from ExitGUIException count too.
    return exception != nullptr && Managed::ClassIsSubclassOf(Managed::ObjectGetClass(exception),
                                                              Managed::ClassOf<ExitGUIException>());
}
} // namespace

ObjectHeader* SetupCoroutine::InvokeMember(ObjectHeader* target, Managed::StringObject* name,
                                           ObjectHeader* variable)
{
    // The target is tested before the name, so when both are null the NullReferenceException wins
    // over the ArgumentNullException for the name.
    if (target == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_NullReferenceException, nullptr));
    return InvokeByName(Managed::ObjectGetClass(target), target, name, variable);
}

ObjectHeader* SetupCoroutine::InvokeStatic(ObjectHeader* type, Managed::StringObject* name,
                                           ObjectHeader* variable)
{
    ClassRecord* klass = type != nullptr ? Managed::ClassFromSystemType(type) : nullptr;
    if (klass == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_ArgumentNullException, "type"));
    // The null target limits the search to static methods of the class and its bases.
    return InvokeByName(klass, nullptr, name, variable);
}

void SetupCoroutine::RegisterManagedClass()
{
    using namespace Managed;
    TypeRecord* systemType = &Corlib().m_Type->m_Type;
    ClassBuilder<SetupCoroutine> builder(kEngineAssemblyFileName, kEngine, "SetupCoroutine", nullptr,
                                         kTypeAttrPublic | kTypeAttrSealed);
    builder.Method<&SetupCoroutine::InvokeMember>("InvokeMember", kMethodPublic)
        .Method<&SetupCoroutine::InvokeStatic>("InvokeStatic", kMethodPublic);
    // InvokeStatic takes its type as a plain object in C++, so the first parameter has to be
    // renamed to System.Type here. InvokeMember really takes an object and keeps its described
    // signature.
    SetSignature(builder.Record(), {systemType, &Corlib().m_String->m_Type, &Corlib().m_Object->m_Type},
                 nullptr);
    builder.Done();
}

void ExitGUIException::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ExitGUIException>(kEngineAssemblyFileName, kEngine, "ExitGUIException", Corlib().m_Exception,
                                   kTypeAttrPublic | kTypeAttrSealed)
        .Done();
}

namespace
{
InternalCallSlot<Managed::StringObject*()> s_GetSystemCopyBuffer{"OrvexEngine.GUIUtility::get_systemCopyBuffer()"};
InternalCallSlot<void(Managed::StringObject*)> s_SetSystemCopyBuffer{
    "OrvexEngine.GUIUtility::set_systemCopyBuffer(System.String)"};
// The name spells out the managed enum while the C++ signature uses int32_t, so GetControlID casts
// its FocusType before the call.
InternalCallSlot<int32_t(int32_t, int32_t)> s_GUIUtilityGetControlID{
    "OrvexEngine.GUIUtility::GetControlID(System.Int32,OrvexEngine.FocusType)"};
InternalCallSlot<void(int32_t)> s_GUIUtilitySetHotControl{"OrvexEngine.GUIUtility::Internal_SetHotControl(System.Int32)"};
InternalCallSlot<int32_t()> s_GUIUtilityGetKeyboardControl{"OrvexEngine.GUIUtility::get_keyboardControl()"};
InternalCallSlot<void(int32_t)> s_GUIUtilitySetKeyboardControl{
    "OrvexEngine.GUIUtility::set_keyboardControl(System.Int32)"};
InternalCallSlot<ScriptingObjectPtr(int32_t)> s_GUIUtilityGetDefaultSkin{
    "OrvexEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)"};
InternalCallSlot<void()> s_GUIUtilityExitGUI{"OrvexEngine.GUIUtility::Internal_ExitGUI()"};
InternalCallSlot<int32_t()> s_GUIUtilityGetGUIDepth{"OrvexEngine.GUIUtility::Internal_GetGUIDepth()"};
// This native belongs to the GUI class, unlike its neighbours; BeginGUI uses it to clear the
// changed flag.
InternalCallSlot<void(bool)> s_GUIUtilitySetGUIChanged{"OrvexEngine.GUI::set_changed(System.Boolean)"};
} // namespace

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    // Both values are stored before anything below can raise. GetDefaultSkin reads the mode, and
    // EndGUI uses the ID to select the layout list again.
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
    // The pass starts with the default skin current (what setting GUI.skin to null does).
    CheckOnGUI();
    GUI::set_skin(nullptr);
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    // Comes last, so the pass begins with the changed flag false whatever the setup above did to
    // it.
    s_GUIUtilitySetGUIChanged(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    // The native side leaves the GUI whatever the layout run or the clearing raised.
    try
    {
        Event* current = Event::get_current();
        // Raised inside the try block, so even a missing current event still leaves the GUI on the
        // native side.
        if (current == nullptr)
            Managed::Raise(Managed::ExceptionNew(Corlib().m_NullReferenceException, nullptr));
        // The type is read only when a layout run may follow (reading it has no other effect).
        if ((layoutType == 1 || layoutType == 2) && current->get_type() == static_cast<int32_t>(EventType::Layout))
        {
            // Type 1 runs the normal layout and type 2 the window variant. Any other value, such
            // as 0, skips the layout run even during a Layout event and goes on to the cleanup
            // below.
            if (layoutType == 1)
                GUILayoutUtility::Layout();
            else
                GUILayoutUtility::LayoutFromEditorWindow();
        }
        // Selects by the ID BeginGUI stored, not by whichever list is selected at this point.
        GUILayoutUtility::SelectIDList(s_OriginalID, false);
        GUIContent::ClearStaticCache();
    }
    catch (...)
    {
        Internal_ExitGUI();
        throw;
    }
    // Placed after the try block, so an exception from this call is not caught above and the
    // native exit is not attempted a second time.
    Internal_ExitGUI();
}

bool GUIUtility::EndGUIFromException(Managed::ExceptionObject* exception)
{
    if (exception == nullptr)
        return false;
    // Looks at the exception and one inner level. An ExitGUIException wrapped once is recognised;
    // wrapped twice, it is not, and the method returns false.
    if (!IsExitGUIException(exception) && !IsExitGUIException(exception->m_InnerException))
        return false;
    // Returning true tells the caller that the native exit has already been made. On the false
    // paths the GUI state is left untouched.
    Internal_ExitGUI();
    return true;
}

Managed::StringObject* GUIUtility::get_systemCopyBuffer()
{
    return s_GetSystemCopyBuffer();
}

void GUIUtility::set_systemCopyBuffer(Managed::StringObject* value)
{
    s_SetSystemCopyBuffer(value);
}

int32_t GUIUtility::GetControlID(FocusType focus)
{
    // Without a hint from the caller, 0 is passed as the hint.
    return GetControlID(0, focus);
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    return s_GUIUtilityGetControlID(hint, static_cast<int32_t>(focus));
}

void GUIUtility::set_hotControl(int32_t value)
{
    Internal_SetHotControl(value);
}

void GUIUtility::Internal_SetHotControl(int32_t value)
{
    s_GUIUtilitySetHotControl(value);
}

int32_t GUIUtility::get_keyboardControl()
{
    return s_GUIUtilityGetKeyboardControl();
}

void GUIUtility::set_keyboardControl(int32_t value)
{
    s_GUIUtilitySetKeyboardControl(value);
}

GUISkin* GUIUtility::GetDefaultSkin()
{
    // Depends on the mode of the latest BeginGUI, so the answer can change from one pass to the
    // next.
    return Internal_GetDefaultSkin(s_SkinMode);
}

GUISkin* GUIUtility::Internal_GetDefaultSkin(int32_t skinMode)
{
    ScriptingObjectPtr skin = s_GUIUtilityGetDefaultSkin(skinMode);
    // The native returns an untyped object. Checking its class first is what makes the static_cast
    // below valid; null or an object of another class gives null.
    if (skin == nullptr || !Managed::ClassIsSubclassOf(Managed::ObjectGetClass(skin), Managed::ClassOf<GUISkin>()))
        return nullptr;
    return static_cast<GUISkin*>(skin);
}

void GUIUtility::Internal_ExitGUI()
{
    s_GUIUtilityExitGUI();
}

void GUIUtility::CheckOnGUI()
{
    // A depth of zero or less means that no GUI pass is running. BeginGUI makes the same check
    // before it touches the skin.
    if (Internal_GetGUIDepth() <= 0)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_ArgumentException, "You can only call GUI functions from inside OnGUI."));
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    return s_GUIUtilityGetGUIDepth();
}

ObjectHeader* GUIUtility::GetStateObject(ObjectHeader* type, int32_t controlID)
{
    return GUIStateObjects::GetStateObject(type, controlID);
}

void GUIUtility::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t publicStatic = kMethodPublic | kMethodStatic;
    const uint16_t internalStatic = kMethodPublic | kMethodStatic;
    // Registers the enum ahead of the builder, because both GetControlID signatures name it.
    ClassOf<FocusType>();
    ClassBuilder<GUIUtility> builder(kEngineAssemblyFileName, kEngine, "GUIUtility", nullptr);
    // GetControlID is overloaded, so each registration needs a cast to choose one version.
    // GetStateObject has to stay last in the chain, since SetSignature below changes whichever
    // method was added last.
    builder.StaticField("s_SkinMode", &GUIUtility::s_SkinMode, kFieldPrivate)
        .StaticField("s_OriginalID", &GUIUtility::s_OriginalID, kFieldPrivate)
        .StaticField("s_EditorScreenPointOffset", &GUIUtility::s_EditorScreenPointOffset, kFieldPrivate)
        .StaticField("s_HasKeyboardFocus", &GUIUtility::s_HasKeyboardFocus, kFieldPrivate)
        .Method<&GUIUtility::BeginGUI>("BeginGUI", kPrivateStaticMethod)
        .Method<&GUIUtility::EndGUI>("EndGUI", kPrivateStaticMethod)
        .Method<&GUIUtility::EndGUIFromException>("EndGUIFromException", kPrivateStaticMethod)
        .Method<&GUIUtility::get_systemCopyBuffer>("get_systemCopyBuffer", publicStatic)
        .Method<&GUIUtility::set_systemCopyBuffer>("set_systemCopyBuffer", publicStatic)
        .Method<static_cast<int32_t (*)(FocusType)>(&GUIUtility::GetControlID)>("GetControlID", publicStatic)
        .Method<static_cast<int32_t (*)(int32_t, FocusType)>(&GUIUtility::GetControlID)>("GetControlID", publicStatic)
        .Method<&GUIUtility::set_hotControl>("set_hotControl", publicStatic)
        .Method<&GUIUtility::Internal_SetHotControl>("Internal_SetHotControl", kPrivateStaticMethod)
        .Method<&GUIUtility::get_keyboardControl>("get_keyboardControl", publicStatic)
        .Method<&GUIUtility::set_keyboardControl>("set_keyboardControl", publicStatic)
        .Method<&GUIUtility::GetDefaultSkin>("GetDefaultSkin", internalStatic)
        .Method<&GUIUtility::Internal_GetDefaultSkin>("Internal_GetDefaultSkin", kPrivateStaticMethod)
        .Method<&GUIUtility::Internal_ExitGUI>("Internal_ExitGUI", kPrivateStaticMethod)
        .Method<&GUIUtility::CheckOnGUI>("CheckOnGUI", internalStatic)
        .Method<&GUIUtility::Internal_GetGUIDepth>("Internal_GetGUIDepth", internalStatic)
        .Method<&GUIUtility::GetStateObject>("GetStateObject", publicStatic);
    // SetSignature replaces the whole parameter list, so the unchanged Int32 has to be given again
    // along with System.Type.
    SetSignature(builder.Record(), {&Corlib().m_Type->m_Type, &Corlib().m_Int32->m_Type}, nullptr);
    builder.Done();
}

// An enum has no member functions, so a free function registers it. The pointer parameter only
// selects this overload and is not used.
void RegisterManagedClass(FocusType*)
{
    Managed::ClassBuilder<FocusType>(kEngineAssemblyFileName, kEngine, "FocusType", nullptr, kSealed).Done();
}

// --- GUIStateObjects -----------------------------------------------------------------------------

namespace
{
// Control ID -> state object; the nodes live in memory the collector scans, so the objects stay
// alive for the rest of the run.
using GUIStateObjectMap =
    std::unordered_map<int32_t, ObjectHeader*, std::hash<int32_t>, std::equal_to<int32_t>,
                       traceable_allocator<std::pair<const int32_t, ObjectHeader*>>>;

// The map object itself comes from plain new, which the collector does not scan. That is enough,
// because traceable_allocator takes the nodes from memory that is scanned but never collected.
GUIStateObjectMap& GUIStateObjectCache()
{
    // Never destroyed: finalizers and late GUI code may still look into it at exit.
    static GUIStateObjectMap* const s_Cache = new GUIStateObjectMap();
    return *s_Cache;
}

bool GUIStateObjectsHasParameterlessConstructor(const ClassRecord* klass)
{
    // Looks at the class's own methods only, since constructors are not inherited. One without an
    // invoker does not count, because it could not be called.
    for (const MethodRecord* m : klass->m_Methods)
        if (std::strcmp(m->m_Name, ".ctor") == 0 && m->m_ParamTypes.empty() && !m->IsStatic() && m->m_Invoker)
            return true;
    return false;
}

// What the runtime's activation does: the parameterless constructor of a class, or a zeroed box
// of a value type.
ObjectHeader* GUIStateObjectsCreate(ClassRecord* klass)
{
    const bool isValue = klass->m_Kind == Managed::ClassKind::ValueType || klass->m_Kind == Managed::ClassKind::Enum;
    // Value types skip the test, as they can be created zeroed without a constructor. The message
    // carries the namespace only if there is one: "Game.State" for a class in Game, plain "State"
    // otherwise.
    if (!isValue && !GUIStateObjectsHasParameterlessConstructor(klass))
    {
        const std::string text = std::string("No parameterless constructor defined for type '") +
                                 (klass->m_Namespace != nullptr && klass->m_Namespace[0] != '\0'
                                      ? std::string(klass->m_Namespace) + "."
                                      : std::string()) +
                                 klass->m_Name + "'.";
        Managed::Raise(Managed::ExceptionNew(Corlib().m_MissingMethodException, text.c_str()));
    }
    ObjectHeader* made = Managed::ObjectNewConstructed(klass);
    // A null result is reported as an abstract class, with the same exception type as a missing
    // constructor.
    if (made == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_MissingMethodException, "Cannot create an abstract class."));
    return made;
}
} // namespace

ObjectHeader* GUIStateObjects::GetStateObject(ObjectHeader* type, int32_t controlID)
{
    ClassRecord* klass = type != nullptr ? Managed::ClassFromSystemType(type) : nullptr;
    if (klass == nullptr)
        Managed::Raise(Managed::ExceptionNew(Corlib().m_ArgumentNullException, "type"));
    return GetStateObject(klass, controlID);
}

ObjectHeader* GUIStateObjects::GetStateObject(ClassRecord* klass, int32_t controlID)
{
    GUIStateObjectMap& cache = GUIStateObjectCache();
    const auto found = cache.find(controlID);
    // The stored object must be of exactly the requested class; a derived one does not count. If
    // control 7 holds an A and a B is requested, the B takes its place, and a later request for A
    // makes a new object without the earlier state.
    if (found != cache.end() && found->second != nullptr && Managed::ObjectGetClass(found->second) == klass)
        return found->second;
    // Created before the map is changed, so a constructor that raises leaves the previous entry in
    // place. The insertion then looks the ID up afresh, which stays correct even if the
    // constructor itself added entries and made the map rehash.
    ObjectHeader* made = GUIStateObjectsCreate(klass);
    cache[controlID] = made;
    return made;
}

void GUIStateObjects::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<GUIStateObjects> builder(kEngineAssemblyFileName, kEngine, "GUIStateObjects", nullptr);
    // The cast picks the overload that takes a System.Type object; the one taking a ClassRecord is
    // for C++ callers and is not registered.
    builder.Method<static_cast<ObjectHeader* (*)(ObjectHeader*, int32_t)>(&GUIStateObjects::GetStateObject)>(
        "GetStateObject", kMethodPublic | kMethodStatic);
    SetSignature(builder.Record(), {&Corlib().m_Type->m_Type, &Corlib().m_Int32->m_Type}, nullptr);
    builder.Done();
}

// FocusType is not listed because registering GUIUtility brings it in.
void RegisterScriptHelperClasses()
{
    Managed::ClassOf<SetupCoroutine>();
    Managed::ClassOf<ExitGUIException>();
    Managed::ClassOf<GUIUtility>();
    Managed::ClassOf<GUIStateObjects>();
}
} // namespace OrvexEngine
