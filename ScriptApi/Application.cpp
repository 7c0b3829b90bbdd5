/*
 * Gives scripts the Application class: most members forward to the engine through internal call
 * slots, while log handlers and the building of JavaScript calls are handled here. Log handlers
 * sit in static delegate fields, one list for messages on the main thread and one for messages on
 * any thread; adding a handler stores it and then tells the engine, which delivers messages back
 * through CallLogCallback. ExternalCall turns a function name and its arguments into script text,
 * converting each argument by its class, and passes that text to the engine. RegisterManagedClass
 * publishes the methods and the handler fields to the managed runtime.
 */
#include "ScriptApi/Application.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <atomic>
#include <cstring>
#include <string>

namespace OrvexEngine
{
namespace
{
// The handler fields are managed static fields (the collector scans them). Threaded handlers are
// read on any thread while the main thread adds and removes: writes are release stores, reads
// acquire loads, and a combined delegate never changes, so a reader sees a whole list.
LogCallback* s_LogCallbackHandler = nullptr;
// Called for every message, including those logged on the main thread, so its handlers must cope
// with running on any thread.
LogCallback* s_LogCallbackHandlerThreaded = nullptr;
// Remembers the one handler set through RegisterLogCallback so that the next call can take it out
// again. It is never invoked from this field; the handler runs because it is also in one of the
// two lists.
LogCallback* s_RegisterLogCallbackDeprecated = nullptr;

// The fields are plain pointers because their addresses are registered as managed static fields;
// the atomic access is laid over them here. Every read should go through this function, or the
// ordering with StoreHandler is lost.
LogCallback* LoadHandler(LogCallback*& field)
{
    return std::atomic_ref<LogCallback*>(field).load(std::memory_order_acquire);
}

// Takes the base delegate type because combining and removing return it; the cast relies on only
// LogCallback objects being combined. Null is a valid value and means no handlers. Only the store
// itself is atomic: load, combine and store are separate steps, so two threads changing one list
// at once could lose a handler. Changes belong on the main thread.
void StoreHandler(LogCallback*& field, Managed::DelegateObject* value)
{
    std::atomic_ref<LogCallback*>(field).store(static_cast<LogCallback*>(value), std::memory_order_release);
}

// Each slot pairs a C++ signature with the full managed name, parameter types included. The two
// must be changed together: nothing in the string is checked against the template argument by the
// compiler.
InternalCallSlot<void(bool, bool)> s_SetLogCallbackDefined{
    "OrvexEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)"};
InternalCallSlot<void()> s_Quit{"OrvexEngine.Application::Quit()"};
InternalCallSlot<ScriptingObjectPtr(ScriptingStringPtr, int32_t, bool, bool)> s_LoadLevelAsync{
    "OrvexEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)"};
InternalCallSlot<bool()> s_IsPlaying{"OrvexEngine.Application::get_isPlaying()"};
InternalCallSlot<bool()> s_IsEditor{"OrvexEngine.Application::get_isEditor()"};
InternalCallSlot<bool()> s_IsWebPlayer{"OrvexEngine.Application::get_isWebPlayer()"};
// Enums cross this boundary as 32-bit integers and are cast to their type in the public method, as
// with the reachability below.
InternalCallSlot<int32_t()> s_Platform{"OrvexEngine.Application::get_platform()"};
InternalCallSlot<void(ScriptingStringPtr, int32_t)> s_CaptureScreenshot{
    "OrvexEngine.Application::CaptureScreenshot(System.String,System.Int32)"};
InternalCallSlot<ScriptingStringPtr()> s_DataPath{"OrvexEngine.Application::get_dataPath()"};
InternalCallSlot<ScriptingStringPtr()> s_PersistentDataPath{"OrvexEngine.Application::get_persistentDataPath()"};
InternalCallSlot<void(ScriptingStringPtr)> s_InternalExternalCall{
    "OrvexEngine.Application::Internal_ExternalCall(System.String)"};
InternalCallSlot<void(ScriptingStringPtr)> s_OpenURL{"OrvexEngine.Application::OpenURL(System.String)"};
InternalCallSlot<int32_t()> s_GetTargetFrameRate{"OrvexEngine.Application::get_targetFrameRate()"};
InternalCallSlot<void(int32_t)> s_SetTargetFrameRate{"OrvexEngine.Application::set_targetFrameRate(System.Int32)"};
InternalCallSlot<int32_t()> s_InternetReachability{"OrvexEngine.Application::get_internetReachability()"};

// Writes a quoted JavaScript string literal. The text a"b comes out as "a\"b", and a line break as
// the two characters \n, so the literal stays on one line. The string must not be null; AppendJS
// deals with null before it gets here.
void AppendJSString(const Managed::StringObject* s, std::u16string& out)
{
    out += u'"';
    const char16_t* chars = s->Chars();
    for (int i = 0; i < s->m_Length; ++i)
    {
        const char16_t c = chars[i];
        switch (c)
        {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        // These three are dropped, not escaped. U+2028 and U+2029 count as line terminators in
        // JavaScript, and older engines reject them inside a string literal.
        case u'\0':
        case u'\u2028':
        case u'\u2029': break;
        // All other units pass through unchanged, so a surrogate pair is copied as its two halves
        // and stays intact.
        default: out += c; break;
        }
    }
    out += u'"';
}

// The number formatters give UTF-8 while the script text is UTF-16; a temporary managed string
// does the conversion.
void AppendUTF8(const std::string& text, std::u16string& out)
{
    Managed::StringObject* s = Managed::StringNew(text.c_str());
    out.append(s->Chars(), s->m_Length);
}

// Comparing the generic definition, not the class itself, accepts List`1 whatever its element
// type, so a list of integers and a list of strings both match.
bool IsList(const Managed::ClassRecord* klass)
{
    if (klass->m_Kind == Managed::ClassKind::Array)
        return true;
    const Managed::CorlibClasses& c = Managed::Corlib();
    return klass->m_GenericDefinition == c.m_ListDefinition || Managed::ClassIsSubclassOf(klass, c.m_ArrayList);
}

// Declared ahead because the two functions call each other: an array is written element by
// element, and an element may be an array again.
void AppendJS(Managed::ObjectHeader* o, std::u16string& out);

// Elements of an array or List`1; a value element is boxed for its conversion.
void AppendJSElements(Managed::ArrayObject* items, int count, std::u16string& out)
{
    // A list without a backing array adds nothing, which leaves the caller with an empty pair of
    // brackets.
    if (items == nullptr)
        return;
    const Managed::ClassRecord* element = items->m_Class->m_ElementClass;
    // Arrays of structs and enums hold the values themselves, not references. Reading such an
    // element as a reference would treat its bytes as an address, hence the two ways of fetching
    // an item below.
    const bool values = element != nullptr && (element->m_Kind == Managed::ClassKind::ValueType ||
                                               element->m_Kind == Managed::ClassKind::Enum);
    const int size = Managed::ArrayElementSize(items->m_Class);
    // For a List`1 the count is its size, which is often below the length of its backing array: a
    // list of 3 in an array of 4 writes 3 elements, not the spare slot. The second test keeps the
    // walk inside the array should the count be larger.
    for (int i = 0; i < count && i < items->m_Length; ++i)
    {
        if (i != 0)
            out += u", ";
        // Boxing gives the value an object header, and with it the class by which AppendJS chooses
        // the format. A reference element may be null and is then written as null.
        Managed::ObjectHeader* item = values
                                          ? Managed::Box(const_cast<Managed::ClassRecord*>(element),
                                                         items->ElementAddress(i, size))
                                          : *items->ReferenceAt(i);
        AppendJS(item, out);
    }
}

// Picks the JavaScript form by the exact class of the object. Numbers of the listed types are
// written bare, text is quoted, and arrays and lists become new Array(...). An enum does not match
// its underlying integer type here and ends up as quoted text, as does a 64-bit integer: a long 5
// is written as "5".
void AppendJS(Managed::ObjectHeader* o, std::u16string& out)
{
    using namespace Managed;
    if (o == nullptr)
    {
        out += u"null";
        return;
    }
    const CorlibClasses& c = Corlib();
    ClassRecord* klass = o->m_Class;
    if (klass == c.m_String)
    {
        AppendJSString(static_cast<StringObject*>(o), out);
        return;
    }
    if (klass == c.m_Int32)
        return AppendUTF8(FormatInt32(UnboxAs<int32_t>(o)), out);
    if (klass == c.m_Int16)
        return AppendUTF8(FormatInt32(UnboxAs<int16_t>(o)), out);
    // Widened to 64 bits because the upper half of the range does not fit a signed 32-bit integer:
    // 4294967295 would otherwise be written as -1. The 16-bit and 8-bit types fit and take the
    // shorter way.
    if (klass == c.m_UInt32)
        return AppendUTF8(FormatInt64(UnboxAs<uint32_t>(o)), out);
    if (klass == c.m_UInt16)
        return AppendUTF8(FormatInt32(UnboxAs<uint16_t>(o)), out);
    if (klass == c.m_Byte)
        return AppendUTF8(FormatInt32(UnboxAs<uint8_t>(o)), out);
    if (klass == c.m_Single)
        return AppendUTF8(FormatSingle(UnboxAs<float>(o)), out);
    if (klass == c.m_Double)
        return AppendUTF8(FormatDouble(UnboxAs<double>(o)), out);
    // A character becomes a string of length one: x gives "x", and a double quote gives "\"".
    if (klass == c.m_Char)
    {
        const char16_t ch = UnboxAs<char16_t>(o);
        if (ch == u'"')
            out += u"\"\\\"\"";
        else
        {
            out += u'"';
            out += ch;
            out += u'"';
        }
        return;
    }
    if (IsList(klass))
    {
        // Nested arrays nest in the text as well: {1, 2} and {3, 4} inside an outer array give new
        // Array(new Array(1, 2), new Array(3, 4)).
        out += u"new Array(";
        if (klass->m_Kind == ClassKind::Array)
        {
            ArrayObject* array = static_cast<ArrayObject*>(o);
            AppendJSElements(array, array->m_Length, out);
        }
        else if (klass->m_GenericDefinition == c.m_ListDefinition)
        {
            ListObject* list = static_cast<ListObject*>(o);
            AppendJSElements(list->m_Items, list->m_Size, out);
        }
        out += u")";
        return;
    }
    // Anything else (Booleans too): its text, quoted as a string.
    AppendJSString(ObjectToString(o), out);
}

// The length is passed along, so the result does not depend on a terminator.
Managed::StringObject* FromUTF16(const std::u16string& text)
{
    return Managed::StringNewUTF16(text.data(), static_cast<int>(text.size()));
}
} // namespace

// The unnamed pointer only selects the overload. An enum cannot carry a static member function, so
// its registration is a free function, while classes such as LogCallback have their own.
void RegisterManagedClass(LogType*)
{
    Managed::ClassBuilder<LogType>(kEngineAssemblyFileName, kEngine, "LogType", nullptr, kSealed).Done();
}

void RegisterManagedClass(NetworkReachability*)
{
    Managed::ClassBuilder<NetworkReachability>(kEngineAssemblyFileName, kEngine, "NetworkReachability", nullptr,
                                               kSealed)
        .Done();
}

void RegisterManagedClass(RuntimePlatform*)
{
    Managed::ClassBuilder<RuntimePlatform>(kEngineAssemblyFileName, kEngine, "RuntimePlatform", nullptr, kSealed)
        .Done();
}

void LogCallback::RegisterManagedClass()
{
    // A nested type of Application in the engine assembly ("Application/LogCallback").
    Managed::ClassBuilder<LogCallback>(kEngineAssemblyFileName, kEngine, "LogCallback",
                                       Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

LogCallback* LogCallback::New(Managed::ObjectHeader* target, const Managed::MethodRecord* method)
{
    return static_cast<LogCallback*>(Managed::DelegateNew(Managed::ClassOf<LogCallback>(), target, method));
}

void Application::add_logMessageReceived(LogCallback* handler)
{
    // The combined list is stored before the engine is told, so a message arriving straight after
    // the call below already finds the handler.
    StoreHandler(s_LogCallbackHandler, Managed::DelegateCombine(LoadHandler(s_LogCallbackHandler), handler));
    // The second flag is worked out from the other list: passing plain false would tell the engine
    // that no threaded handlers exist although some may have been added earlier.
    SetLogCallbackDefined(true, LoadHandler(s_LogCallbackHandlerThreaded) != nullptr);
}

// The engine is not told of a removal, so it may go on calling CallLogCallback with both lists
// empty; the null tests there make such a call do nothing.
void Application::remove_logMessageReceived(LogCallback* handler)
{
    StoreHandler(s_LogCallbackHandler, Managed::DelegateRemove(LoadHandler(s_LogCallbackHandler), handler));
}

void Application::add_logMessageReceivedThreaded(LogCallback* handler)
{
    StoreHandler(s_LogCallbackHandlerThreaded,
                 Managed::DelegateCombine(LoadHandler(s_LogCallbackHandlerThreaded), handler));
    // A threaded handler needs messages from all threads, so both flags are set whatever the other
    // list holds.
    SetLogCallbackDefined(true, true);
}

void Application::remove_logMessageReceivedThreaded(LogCallback* handler)
{
    StoreHandler(s_LogCallbackHandlerThreaded,
                 Managed::DelegateRemove(LoadHandler(s_LogCallbackHandlerThreaded), handler));
}

void Application::RegisterLogCallback(LogCallback* handler)
{
    RegisterLogCallback(handler, false);
}

// Keeps at most one handler of this older kind: each call replaces the previous one. Registering
// A, then B with threaded set, leaves A in neither list and B in the threaded one. Handlers added
// through the events stay, unless one equals the handler being replaced.
void Application::RegisterLogCallback(LogCallback* handler, bool threaded)
{
    // Which list the previous handler joined is not recorded, so it is removed from both; removing
    // a delegate that is not in a list leaves that list as it was.
    if (LogCallback* previous = LoadHandler(s_RegisterLogCallbackDeprecated))
    {
        remove_logMessageReceived(previous);
        remove_logMessageReceivedThreaded(previous);
    }
    // Stored before the null test, so that passing null also forgets the old handler and a later
    // call does not try to remove it again.
    StoreHandler(s_RegisterLogCallbackDeprecated, handler);
    if (handler == nullptr)
        return;
    if (threaded)
        add_logMessageReceivedThreaded(handler);
    else
        add_logMessageReceived(handler);
}

void Application::CallLogCallback(Managed::StringObject* logString, Managed::StringObject* stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    // Reference arguments are passed as the object pointers themselves, the enum by the address of
    // its value. That address is of a parameter on this stack frame, so it holds only for the
    // duration of the call.
    void* args[3] = {logString, stackTrace, &type};
    Managed::ExceptionObject* exception = nullptr;
    if (invokedOnMainThread)
    {
        // The field is read once into a local. Testing the field and then reading it again could
        // meet a null if another thread's call overlaps with a removal.
        if (LogCallback* handler = LoadHandler(s_LogCallbackHandler))
        {
            Managed::DelegateInvoke(handler, args, &exception);
            // A handler's exception is raised on to the caller. When it comes from this first
            // list, the threaded handlers do not get the message.
            if (exception != nullptr)
                Managed::Raise(exception);
        }
    }
    // Not an alternative to the branch above: a message from the main thread goes to both lists,
    // the main thread one first, while a message from another thread goes only to this one.
    if (LogCallback* handler = LoadHandler(s_LogCallbackHandlerThreaded))
    {
        Managed::DelegateInvoke(handler, args, &exception);
        if (exception != nullptr)
            Managed::Raise(exception);
    }
}

void Application::SetLogCallbackDefined(bool defined, bool threaded) { s_SetLogCallbackDefined(defined, threaded); }
void Application::Quit() { s_Quit(); }

AsyncOperation* Application::LoadLevelAsync(Managed::StringObject* levelName)
{
    // The caller chooses only the name. The index goes along as -1, and the load is neither
    // additive nor bound to complete in the next frame.
    return LoadLevelAsync(levelName, -1, false, false);
}

AsyncOperation* Application::LoadLevelAsync(Managed::StringObject* monoLevelName, int32_t index, bool additive,
                                            bool mustCompleteNextFrame)
{
    // The cast is unchecked: the engine must answer an AsyncOperation or null.
    return static_cast<AsyncOperation*>(s_LoadLevelAsync(monoLevelName, index, additive, mustCompleteNextFrame));
}

bool Application::get_isPlaying() { return s_IsPlaying(); }
bool Application::get_isEditor() { return s_IsEditor(); }
bool Application::get_isWebPlayer() { return s_IsWebPlayer(); }
RuntimePlatform Application::get_platform() { return static_cast<RuntimePlatform>(s_Platform()); }
void Application::CaptureScreenshot(Managed::StringObject* filename, int32_t superSize)
{
    s_CaptureScreenshot(filename, superSize);
}
Managed::StringObject* Application::get_dataPath() { return s_DataPath(); }
Managed::StringObject* Application::get_persistentDataPath() { return s_PersistentDataPath(); }

// The arguments are turned into text before anything reaches the engine, so an exception during
// the conversion means that no call is made. For Save with 1, "x" and null the engine receives
// Save(1, "x", null);
void Application::ExternalCall(Managed::StringObject* functionName, Managed::Array<Managed::ObjectHeader*>* args)
{
    Internal_ExternalCall(BuildInvocationForArguments(functionName, args));
}

void Application::Internal_ExternalCall(Managed::StringObject* script) { s_InternalExternalCall(script); }

Managed::StringObject* Application::BuildInvocationForArguments(Managed::StringObject* functionName,
                                                                Managed::Array<Managed::ObjectHeader*>* args)
{
    // A null array raises a null reference exception, while an empty one is valid and gives a call
    // without arguments, such as Save();
    if (args == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr));
    std::u16string text;
    // The name goes in as it stands, without quotes or escapes, because it is the function to call
    // and not a value. A null name is left out, and the text then starts with the bracket.
    if (functionName != nullptr)
        text.append(functionName->Chars(), functionName->m_Length);
    text += u'(';
    for (int i = 0; i < args->m_Length; ++i)
    {
        if (i != 0)
            text += u", ";
        AppendJS((*args)[i], text);
    }
    text += u");";
    return FromUTF16(text);
}

// Uses the same conversion as an argument of ExternalCall, but for a single value and without a
// call around it. A null object gives the text null, not a null result.
Managed::StringObject* Application::ObjectToJSString(Managed::ObjectHeader* o)
{
    std::u16string text;
    AppendJS(o, text);
    return FromUTF16(text);
}

void Application::OpenURL(Managed::StringObject* url) { s_OpenURL(url); }
int32_t Application::get_targetFrameRate() { return s_GetTargetFrameRate(); }
void Application::set_targetFrameRate(int32_t value) { s_SetTargetFrameRate(value); }
NetworkReachability Application::get_internetReachability()
{
    return static_cast<NetworkReachability>(s_InternetReachability());
}

// The three readers return a snapshot. Since combined delegates do not change, a handler added
// later is missing from a pointer fetched earlier; fetch again to see it.
LogCallback* Application::MainThreadHandlers() { return LoadHandler(s_LogCallbackHandler); }
LogCallback* Application::ThreadedHandlers() { return LoadHandler(s_LogCallbackHandlerThreaded); }
LogCallback* Application::DeprecatedHandler() { return LoadHandler(s_RegisterLogCallbackDeprecated); }

// Empties all three fields together, so that no deprecated handler is remembered that is no longer
// in a list. The engine's own flags are left as they were.
void Application::ClearHandlersForTesting()
{
    StoreHandler(s_LogCallbackHandler, nullptr);
    StoreHandler(s_LogCallbackHandlerThreaded, nullptr);
    StoreHandler(s_RegisterLogCallbackDeprecated, nullptr);
}

void Application::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t p = kMethodPrivate | kMethodStatic;
    // The static fields are registered by address, so managed code and the functions above share
    // the same storage, and the collector sees the delegates held there; unregistered, a delegate
    // referenced only from C++ could be collected while still in use. The casts on
    // RegisterLogCallback and LoadLevelAsync choose between overloads, whose plain address would
    // be ambiguous. A method's name and signature here must match what scripts were built against.
    ClassBuilder<Application>(kEngineAssemblyFileName, kEngine, "Application", nullptr, kSealed)
        .StaticField("s_LogCallbackHandler", &s_LogCallbackHandler, kFieldPrivate)
        .StaticField("s_LogCallbackHandlerThreaded", &s_LogCallbackHandlerThreaded, kFieldPrivate)
        .StaticField("s_RegisterLogCallbackDeprecated", &s_RegisterLogCallbackDeprecated, kFieldPrivate)
        .Method<&Application::add_logMessageReceived>("add_logMessageReceived", s)
        .Method<&Application::remove_logMessageReceived>("remove_logMessageReceived", s)
        .Method<&Application::add_logMessageReceivedThreaded>("add_logMessageReceivedThreaded", s)
        .Method<&Application::remove_logMessageReceivedThreaded>("remove_logMessageReceivedThreaded", s)
        .Method<static_cast<void (*)(LogCallback*)>(&Application::RegisterLogCallback)>("RegisterLogCallback", s)
        .Method<static_cast<void (*)(LogCallback*, bool)>(&Application::RegisterLogCallback)>(
            "RegisterLogCallback", s)
        .Method<&Application::CallLogCallback>("CallLogCallback", p)
        .Method<&Application::SetLogCallbackDefined>("SetLogCallbackDefined", p)
        .Method<&Application::Quit>("Quit", s)
        .Method<static_cast<AsyncOperation* (*)(StringObject*)>(&Application::LoadLevelAsync)>("LoadLevelAsync", s)
        .Method<static_cast<AsyncOperation* (*)(StringObject*, int32_t, bool, bool)>(&Application::LoadLevelAsync)>(
            "LoadLevelAsync", p)
        .Method<&Application::get_isPlaying>("get_isPlaying", s)
        .Method<&Application::get_isEditor>("get_isEditor", s)
        .Method<&Application::get_isWebPlayer>("get_isWebPlayer", s)
        .Method<&Application::get_platform>("get_platform", s)
        .Method<&Application::CaptureScreenshot>("CaptureScreenshot", s)
        .Method<&Application::get_dataPath>("get_dataPath", s)
        .Method<&Application::get_persistentDataPath>("get_persistentDataPath", s)
        .Method<&Application::ExternalCall>("ExternalCall", s)
        .Method<&Application::Internal_ExternalCall>("Internal_ExternalCall", p)
        .Method<&Application::BuildInvocationForArguments>("BuildInvocationForArguments", p)
        .Method<&Application::ObjectToJSString>("ObjectToJSString", p)
        .Method<&Application::OpenURL>("OpenURL", s)
        .Method<&Application::get_targetFrameRate>("get_targetFrameRate", s)
        .Method<&Application::set_targetFrameRate>("set_targetFrameRate", s)
        .Method<&Application::get_internetReachability>("get_internetReachability", s)
        .Done();
}
} // namespace OrvexEngine
