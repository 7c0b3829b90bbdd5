/*
 * Turns the fields of a managed class into transfer commands and runs them for one serialization
 * backend. TransferObject derives a key from the backend type, takes the matching list from the
 * class's cache or builds a temporary one, and gives a cursor over it to ExecuteCommands.
 * WalkFields and AppendNested recurse to place a nested class's commands directly behind the
 * command of its field. A cache is published by one compare-exchange and then read without locks,
 * so it has to be complete by then. After-deserialize callbacks can wait in a per-thread chain of
 * collections.
 */
#include "Runtime/Mono/ScriptSerializer.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/Internal/ScriptTransferCommands.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

// Owns the command lists of one class and its layout tree. BuildCache fills it while a single
// thread can see it; once GetCommandList has installed it, readers use `count` and `entries`
// without a lock.
struct CommandListCache
{
    struct Entry
    {
        TransferListKey key;
        CommandListBuild* list = nullptr;
    };
    int32_t count = 0;
    // BuildCache appends without a bounds check, so kCachedKeys may not grow past these seven
    // slots; its five keys leave two unused.
    Entry entries[7];
    // The layout the type tree list generates, made at the first converting read and compared
    // with each stored layout; installed once like the cache itself.
    std::atomic<TypeTree*> layout{nullptr};
};

namespace
{
// Fields of the transferred object are at depth 0, and each nested class or list element adds one.
// From depth 8 on, class and list fields are refused, which ends a cycle such as A holding B
// holding A. Struct fields still pass, as a struct cannot contain itself by value.
constexpr int32_t kMaxNestingDepth = 8;

// Filled in build order; a cache never changes after it is installed.
constexpr TransferListKey kCachedKeys[] = {
    {kScriptTransferStreamRead, 0}, {kScriptTransferStreamWrite, 0}, {kScriptTransferTypeTree, 0},
    {kScriptTransferRemap, 1},      {kScriptTransferSafeRead, 0},
};

std::atomic<int64_t> s_LiveLists{0};
std::atomic<int64_t> s_SafeReadFastPaths{0};
std::atomic<ScriptSerializer::ScriptImageFilter> s_ScriptImageFilter{nullptr};

CommandListBuild* NewList()
{
    s_LiveLists.fetch_add(1, std::memory_order_relaxed);
    return new CommandListBuild();
}

void DeleteList(CommandListBuild* list)
{
    if (list == nullptr)
        return;
    s_LiveLists.fetch_sub(1, std::memory_order_relaxed);
    delete list;
}

// The result is still null when there is no manager. The walk then adds no callbacks, takes public
// fields alone and ends base classes at the class library roots.
const CommonScriptingClasses* DefaultCommon(const CommonScriptingClasses* common)
{
    if (common != nullptr)
        return common;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Gives a backend its key at compile time; one without a specialization fails to compile in
// TransferObject. A key is found in a cache when both bytes equal an entry of kCachedKeys. Remap
// is listed there with 1, so with a 0 here each remap transfer would build its own list.
template <class T> constexpr TransferListKey KeyOf();
template <> constexpr TransferListKey KeyOf<StreamReadTransfer>() { return {kScriptTransferStreamRead, 0}; }
template <> constexpr TransferListKey KeyOf<StreamReadSwappedTransfer>() { return {kScriptTransferStreamReadSwapped, 0}; }
template <> constexpr TransferListKey KeyOf<StreamWriteTransfer>() { return {kScriptTransferStreamWrite, 0}; }
template <> constexpr TransferListKey KeyOf<SafeReadTransfer>() { return {kScriptTransferSafeRead, 0}; }
template <> constexpr TransferListKey KeyOf<TypeTreeTransfer>() { return {kScriptTransferTypeTree, 0}; }
template <> constexpr TransferListKey KeyOf<RemapPPtrTransfer>() { return {kScriptTransferRemap, 1}; }

bool IsListClass(ScriptingClassPtr klass)
{
    return klass != nullptr && (klass->m_Kind == Managed::ClassKind::Array || ScriptingClassIsGenericList(klass));
}

ScriptingClassPtr ListElementClass(ScriptingClassPtr listClass)
{
    if (listClass->m_Kind == Managed::ClassKind::Array)
        return listClass->m_ElementClass;
    return listClass->m_GenericArguments.empty() ? nullptr : listClass->m_GenericArguments[0];
}

std::string QualifiedName(ScriptingClassPtr klass)
{
    const char* ns = ScriptingClassGetNamespace(klass);
    std::string name;
    if (ns != nullptr && ns[0] != '\0')
    {
        name = ns;
        name += "::";
    }
    name += ScriptingClassGetName(klass);
    return name;
}

void ReportDepthLimit(ScriptingClassPtr klass)
{
    const std::string name = QualifiedName(klass);
    char message[1024];
    std::snprintf(message, sizeof(message),
                  "Serialization depth limit exceeded at '%s'. There may be an object composition cycle in one or "
                  "more of your serialized classes.",
                  name.c_str());
    // The script list is main-thread state: other threads log without a context object.
    int32_t context = 0;
    if (CurrentThreadIsMainThread())
    {
        if (MonoScript* script = GetMonoScriptRegistry().FindScriptByClass(klass))
            context = script->GetInstanceID();
    }
    LogMessage(message, 0, __FILE__, __LINE__, kLogError, context);
}

// Decides whether a field gets commands. The exclusions come first, so a static, init-only or
// NotSerialized field stays out even if it is public or carries the serializeField attribute.
// `info.metaFlags` is set whatever the answer.
bool IsFieldSerialized(CommandListBuild& list, ScriptingClassPtr walked, int32_t depth, ScriptFieldInfo& info,
                       const CommonScriptingClasses* common)
{
    info.metaFlags = 0x800;
    if ((info.fieldAttributes & (Managed::kFieldStatic | Managed::kFieldInitOnly | Managed::kFieldNotSerialized)) != 0)
        return false;
    if (info.fieldClass == nullptr)
        return false;
    if (info.typeCode == Managed::kTypeClass)
    {
        if (common != nullptr && common->multicastDelegate != nullptr &&
            ScriptingClassIsSubclassOf(info.fieldClass, common->multicastDelegate))
            return false;
        // A field of its own type would nest without end; references to engine objects are fine.
        const bool engineObject = common != nullptr && common->object != nullptr &&
                                  ScriptingClassIsSubclassOf(info.fieldClass, common->object);
        // Catches direct self-reference alone, such as a Node field inside Node. A cycle through a
        // second class passes here and is cut by the depth test below.
        if (info.fieldClass == ScriptingFieldGetParent(info.field) && !engineObject)
            return false;
    }
    if (depth >= kMaxNestingDepth && (info.typeCode == Managed::kTypeClass || IsListClass(info.fieldClass)))
    {
        if (list.depthLimitReported == 0)
        {
            ReportDepthLimit(walked);
            list.depthLimitReported = 1;
        }
        return false;
    }
    if (info.name == nullptr || std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.fieldAttributes & 0x7) == Managed::kFieldPublic)
        return true;
    // `walked` is the class whose fields are being visited, so during a base walk the base is
    // asked for the attribute, not the class derived from it.
    if (common != nullptr && common->serializePrivateVariables != nullptr &&
        ScriptingClassHasAttribute(walked, common->serializePrivateVariables))
        return true;
    return common != nullptr && common->serializeField != nullptr &&
           ScriptingFieldHasAttribute(info.field, common->serializeField);
}

void WalkFields(const WalkContext& context, CommandListBuild& list, bool skipCallbacks);

FieldDescription DescribeField(const ScriptFieldInfo& info)
{
    FieldDescription d;
    d.field = info.field;
    d.name = info.name;
    d.typeName = ScriptingClassGetName(info.fieldClass);
    d.fieldClass = info.fieldClass;
    d.typeCode = info.typeCode;
    d.offset = ScriptingFieldGetOffset(info.field);
    d.metaFlags = info.metaFlags;
    d.commandClass = info.fieldClass;
    d.commandTypeCode = info.typeCode;
    return d;
}

// Walks `klass` into a temporary list and appends `head` and the walked commands behind it.
bool AppendNested(const WalkContext& nestedContext, CommandListBuild& list, FieldTransferCommand head)
{
    // A separate list makes the command count known before the head is written, and lets the head
    // be dropped without undoing anything in `list`.
    CommandListBuild nested;
    // The nested walk belongs to the same build: it reports only when the build has not yet.
    nested.depthLimitReported = list.depthLimitReported;
    WalkFields(nestedContext, nested, false);
    list.depthLimitReported |= nested.depthLimitReported;
    // Callback commands count as content, so a references-only build keeps a nested callback
    // receiver even when it has no reference fields.
    if (nestedContext.key.referencesOnly != 0 && nested.commands.empty())
        return false;
    // Counts everything below the head, deeper heads included. A class with an int and a struct of
    // two floats, one command each, gives int, struct head, float, float: 4 here, while the
    // struct's own head says 2.
    head.description.subCommandCount = int32_t(nested.commands.size());
    list.commands.push_back(head);
    for (const FieldTransferCommand& c : nested.commands)
        list.commands.push_back(c);
    return true;
}

// Adds one command for an array or generic list field, with the work per element in
// `elementCommand`. The backend's choice for the element type is tried first; otherwise a
// serializable script class is walked and its commands follow the list command. Element types that
// fit neither leave the field without a command.
void AddListFieldCommand(const ScriptFieldInfo& info, CommandListBuild& list, const BackendCommands& backend)
{
    ScriptingClassPtr elementClass = ListElementClass(info.fieldClass);
    if (elementClass == nullptr)
        return;
    // The copy keeps the list field's name, key and attributes; class, type and depth become the
    // element's. A list at depth 7 has its element class walked at depth 8, where further class
    // and list fields are refused.
    ScriptFieldInfo element = info;
    element.fieldClass = elementClass;
    element.fieldType = ScriptingClassGetType(elementClass);
    element.typeCode = elementClass->m_Type.m_TypeCode;
    element.depth = info.depth + 1;

    FieldTransferCommand command;
    command.function = backend.list;
    command.description = DescribeField(info);
    command.description.commandClass = elementClass;
    command.description.commandTypeCode = element.typeCode;
    const ChosenCommand chosen = backend.chooseElement(element, command.description);
    if (chosen.function != nullptr)
    {
        if (info.key.referencesOnly != 0 && !chosen.canHoldReferences)
            return;
        command.description.elementCommand = chosen.function;
        list.commands.push_back(command);
        return;
    }
    // An engine type without a command in this backend ends here; going on would test it as a
    // script class and might walk its managed fields.
    if (chosen.engineType)
        return;
    if ((element.typeCode == Managed::kTypeValueType || element.typeCode == Managed::kTypeClass) &&
        ScriptSerializer::IsSerializableScriptClass(elementClass))
    {
        command.description.elementCommand = backend.nestedElement;
        command.description.elementTypeName = ScriptingClassGetName(elementClass);
        AppendNested(WalkContext{elementClass, info.common, element.depth, info.key}, list, command);
    }
}

// Lists are split off first, since their element type decides what is transferred. For other
// fields the backend's own command wins over walking, so a type the backend handles is not opened
// up field by field.
void AddFieldCommand(const ScriptFieldInfo& info, CommandListBuild& list, const BackendCommands& backend)
{
    if (IsListClass(info.fieldClass))
    {
        AddListFieldCommand(info, list, backend);
        return;
    }
    FieldTransferCommand command;
    command.description = DescribeField(info);
    const ChosenCommand chosen = backend.chooseField(info, command.description);
    if (chosen.function != nullptr)
    {
        if (info.key.referencesOnly != 0 && !chosen.canHoldReferences)
            return;
        command.function = chosen.function;
        list.commands.push_back(command);
        return;
    }
    if (chosen.engineType)
        return;
    if ((info.typeCode == Managed::kTypeValueType || info.typeCode == Managed::kTypeClass) &&
        ScriptSerializer::IsSerializableScriptClass(info.fieldClass))
    {
        command.function = backend.nested;
        AppendNested(WalkContext{info.fieldClass, info.common, info.depth + 1, info.key}, list, command);
    }
}

void AddCallbackCommand(const ScriptingMethodEntry& interfaceMethod, ScriptingClassPtr interfaceClass,
                        ScriptingClassPtr klass, CommandListBuild& list, const BackendCommands& backend, bool after)
{
    if (interfaceClass == nullptr || interfaceMethod.method == nullptr ||
        !ScriptingClassIsSubclassOf(klass, interfaceClass))
        return;
    // The implementation is looked up once, at build time, against the class being walked; for a
    // nested field that is the field's declared class. The before and after commands share one
    // backend function and differ in the two bytes set below.
    const Managed::MethodRecord* resolved = Managed::ClassResolveVirtual(klass, interfaceMethod.method);
    if (resolved == nullptr || resolved->m_Invoker == nullptr)
        return;
    FieldTransferCommand command;
    command.function = backend.callback;
    command.method.method = const_cast<ScriptingMethodPtr>(resolved);
    command.method.flags = interfaceMethod.flags;
    command.before = after ? 0 : 1;
    command.after = after ? 1 : 0;
    list.commands.push_back(command);
}

// True where the upward walk ends. With Enemy deriving from Character and Character from
// MonoBehaviour, Enemy's parent is still walked and Character's is not, so the engine base adds no
// fields here.
bool StopsBaseWalk(ScriptingClassPtr parent, const CommonScriptingClasses* common)
{
    if (parent == nullptr || parent == Managed::Corlib().m_Object || parent == Managed::Corlib().m_ValueType)
        return true;
    if (common == nullptr)
        return false;
    return parent == common->monoBehaviour || parent == common->scriptableObject || parent == common->systemObject;
}

// Appends one class's commands in a fixed order: before callback, base class fields from the
// topmost down, own fields, after callback. Commands run in list order, so changing this order
// changes the layout that the stream backends write and expect.
void WalkFields(const WalkContext& context, CommandListBuild& list, bool skipCallbacks)
{
    const BackendCommands* backend = GetBackendCommands(context.key.kind);
    assert(backend != nullptr);
    const CommonScriptingClasses* common = context.common;
    if (!skipCallbacks && common != nullptr)
        AddCallbackCommand(common->serializationCallbackReceiver_OnBeforeSerialize,
                           common->iSerializationCallbackReceiver, context.klass, list, *backend, false);

    ScriptingClassPtr parent = ScriptingClassGetParent(context.klass);
    if (!StopsBaseWalk(parent, common))
    {
        // Base fields lie in the same object, so the depth stays the same. Callbacks are skipped
        // because the outer call already adds them for the derived class; otherwise they would be
        // repeated for each base that implements the interface.
        WalkContext base = context;
        base.klass = parent;
        WalkFields(base, list, true);
    }

    for (ScriptingFieldPtr field : context.klass->m_Fields)
    {
        ScriptFieldInfo info;
        info.field = field;
        info.fieldType = ScriptingFieldGetType(field);
        info.fieldClass = info.fieldType != nullptr ? info.fieldType->m_Class : nullptr;
        info.typeCode = info.fieldType != nullptr ? info.fieldType->m_TypeCode : 0;
        info.fieldAttributes = ScriptingFieldGetFlags(field);
        info.name = ScriptingFieldGetName(field);
        info.key = context.key;
        info.depth = context.depth;
        info.common = common;
        if (IsFieldSerialized(list, context.klass, context.depth, info, common))
            AddFieldCommand(info, list, *backend);
    }

    if (!skipCallbacks && common != nullptr)
        AddCallbackCommand(common->serializationCallbackReceiver_OnAfterDeserialize,
                           common->iSerializationCallbackReceiver, context.klass, list, *backend, true);
}

// Builds the lists of all cached keys at once, whichever was asked for, so the cache never has to
// grow after it is installed. The caller owns the result until then.
CommandListCache* BuildCache(ScriptingClassPtr klass, const CommonScriptingClasses* common, uint8_t& reported)
{
    CommandListCache* cache = new CommandListCache();
    for (const TransferListKey& key : kCachedKeys)
    {
        CommandListBuild* list = NewList();
        // One report per cache build, however many of its lists reach the limit.
        list->depthLimitReported = reported;
        ScriptSerializer::BuildCommandList(klass, key, common, *list);
        reported |= list->depthLimitReported;
        cache->entries[cache->count].key = key;
        cache->entries[cache->count].list = list;
        ++cache->count;
    }
    return cache;
}

// The class's fields as the type tree list describes them, under a root named after the class.
// Generated without an object: a class's layout does not depend on its values.
const TypeTree& CurrentLayout(CommandListCache& cache, ScriptingClassPtr klass, const CommandListBuild& typeTreeList)
{
    if (const TypeTree* installed = cache.layout.load(std::memory_order_acquire))
        return *installed;
    auto* tree = new TypeTree(kMemTypeTree);
    TypeTreeTransfer transfer(*tree, kGenerateForComparison);
    transfer.BeginField(CommonString::gLiteral_Base, ScriptingClassGetName(klass), nullptr, kNoTransferFlags);
    CommandCursor cursor;
    cursor.first = typeTreeList.commands.begin();
    cursor.next = cursor.first;
    cursor.end = typeTreeList.commands.end();
    cursor.total = int32_t(typeTreeList.commands.size());
    cursor.remaining = cursor.total;
    // With null data in the target, MakeNestedTarget hands null data on to the nested level and
    // creates no object.
    ScriptSerializerInternal::ExecuteCommands(cursor, &transfer, ScriptTarget{1, nullptr, klass}, nullptr);
    transfer.EndField();
    TypeTree* expected = nullptr;
    // On failure `expected` holds the tree that won. An installed tree stays until the cache is
    // freed, so the returned reference is valid for as long as the cache is.
    if (cache.layout.compare_exchange_strong(expected, tree, std::memory_order_acq_rel, std::memory_order_acquire))
        return *tree;
    delete tree; // another thread's layout serves
    return *expected;
}

// The converting read of data whose stored layout equals the class's: the stored fields are found
// once through the reader's own lookup, compared node for node with today's layout, and, when
// equal, read by the stream read's list from the first field's stored position (no per-field name
// lookups). False, with nothing read, whenever the converting read has to do it.
bool StreamReadMatchingLayout(SafeReadTransfer& transfer, ScriptingObjectPtr object, MonoScriptCache* record,
                              const CommonScriptingClasses* common)
{
    // Data of the other byte order keeps the converting read.
    if (record == nullptr || (transfer.GetFlags() & kSwapEndianess) != 0 || transfer.GetPositionStackDepth() == 0)
        return false;
    uint8_t reported = 0;
    // Needed for its side effect too: it installs the cache if the record has none, so the load
    // below can find it.
    const CommandListBuild* typeTreeList =
        ScriptSerializer::GetCommandList(record, {kScriptTransferTypeTree, 0}, reported, common);
    CommandListCache* cache = std::atomic_ref<CommandListCache*>(record->commandListCache).load(std::memory_order_acquire);
    if (typeTreeList == nullptr || cache == nullptr)
        return false;
    const TypeTree& layout = CurrentLayout(*cache, record->klass, *typeTreeList);
    const TypeTreeIterator first = layout.Root().FirstChild();
    if (first.IsNull())
        return false;

    TypeConverterFunction converter = nullptr;
    if (transfer.BeginField(first.Name(), first.Type(), &converter, true) == SafeReadTransfer::kFieldAbsent)
        return false;
    // Node and position are taken while the field is open, because EndField leaves it again.
    const TypeTreeIterator storedFirst = transfer.CurrentNode();
    const int64_t position = transfer.CurrentPosition();
    transfer.EndField();

    // The stored fields from the first one on must be today's fields exactly, none more or fewer.
    TypeTreeIterator stored = storedFirst;
    TypeTreeIterator current = first;
    // Both sibling chains have to end together. Stored a, b, c against today's a, b stops with c
    // left over and is refused below, although each compared pair was equal.
    for (; !stored.IsNull() && !current.IsNull(); stored = stored.NextSibling(), current = current.NextSibling())
    {
        if (!TypeTreesEqual(current, stored))
            return false;
    }
    if (!stored.IsNull() || !current.IsNull())
        return false;

    CachedReader& safeCache = transfer.GetCachedReader();
    CacheReaderBase* cacher = safeCache.GetCacher();
    const size_t end = safeCache.GetRangeEnd();
    // A position computed from broken counts is the converting read's to report.
    if (cacher == nullptr || position < int64_t(safeCache.GetRangeStart()) || position > int64_t(end))
        return false;

    // Both readers walk the same block source: the converting one lets go of its block first.
    safeCache.SetPosition(cacher->FileLength() + 1);
    StreamReadTransfer stream(transfer.GetFlags(), transfer.GetMemoryLabel());
    // The third argument is a length: with the position at 40 and the range ending at 100, the
    // stream gets 60 bytes.
    stream.SetupRead(*cacher, size_t(position), end - size_t(position));
    // Passing the record selects its cached stream read list. The call does not come back here,
    // since the matching attempt is compiled in for SafeReadTransfer alone. That list holds the
    // callback commands too, so the converting list must not run afterwards.
    ScriptSerializer::TransferObject(stream, object, record->klass, record, common);
    safeCache.SetPosition(stream.EndRead());
    s_SafeReadFastPaths.fetch_add(1, std::memory_order_relaxed);
    return true;
}
} // namespace

// Appends to `out` without clearing it and takes `common` as given; the manager's table is filled
// in by GetCommandList and TransferObject, not here.
void ScriptSerializer::BuildCommandList(ScriptingClassPtr klass, TransferListKey key,
                                        const CommonScriptingClasses* common, CommandListBuild& out)
{
    WalkFields(WalkContext{klass, common, 0, key}, out, false);
}

// `common` matters in the building call alone: once a cache is installed, a different table still
// gets the same lists. Likewise `depthLimitReported` changes only in a call that builds. The
// returned list belongs to the cache and lasts until that is freed.
const CommandListBuild* ScriptSerializer::GetCommandList(MonoScriptCache* record, TransferListKey key,
                                                         uint8_t& depthLimitReported,
                                                         const CommonScriptingClasses* common)
{
    if (record == nullptr || record->klass == nullptr)
        return nullptr;
    // The member is a plain pointer, so code that may run beside an install has to reach it
    // through atomic_ref. The acquire load pairs with the release in the exchange below and makes
    // the lists' contents visible along with the pointer.
    std::atomic_ref<CommandListCache*> word(record->commandListCache);
    CommandListCache* cache = word.load(std::memory_order_acquire);
    if (cache == nullptr)
    {
        // Installed once, before the first cache exists (two first transfers may race here).
        static const bool s_FreeInstalled =
            (MonoScriptCache::SetCommandListCacheFree(&ScriptSerializer::FreeCommandListCache), true);
        (void)s_FreeInstalled;
        CommandListCache* built = BuildCache(record->klass, DefaultCommon(common), depthLimitReported);
        CommandListCache* expected = nullptr;
        if (word.compare_exchange_strong(expected, built, std::memory_order_acq_rel, std::memory_order_acquire))
            cache = built;
        else
        {
            // Another thread installed its cache first: ours goes, theirs serves.
            FreeCommandListCache(built);
            cache = expected;
        }
    }
    for (int32_t i = 0; i < cache->count; ++i)
    {
        if (cache->entries[i].key == key)
            return cache->entries[i].list;
    }
    // The swapped read's key ends here, and TransferObject then builds a temporary list for it.
    return nullptr;
}

bool ScriptSerializer::IsSerializableScriptClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    if ((ScriptingClassGetFlags(klass) & Managed::kTypeAttrSerializable) == 0)
        return false;
    // An enum is a value type and would otherwise be walked like a struct.
    if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass) ||
        klass->m_Kind == Managed::ClassKind::GenericParameter || ScriptingClassIsEnum(klass))
        return false;
    // The class library is refused before the filter is asked, so a filter cannot let its types
    // in.
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    if (image == nullptr || image == Managed::GetCorlib())
        return false;
    ScriptImageFilter filter = s_ScriptImageFilter.load(std::memory_order_acquire);
    return filter != nullptr ? filter(image) : IsScriptImage(image);
}

bool ScriptSerializer::IsScriptImage(ScriptingImagePtr image)
{
    if (image == nullptr || image == Managed::GetCorlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager == nullptr || manager->GetAssemblyCount() == 0 || manager->GetAssemblyIndex(image) >= 0;
}

// Affects lists built from now on. A class whose cache is already installed keeps the nested
// classes chosen under the earlier filter.
void ScriptSerializer::SetScriptImageFilter(ScriptImageFilter filter)
{
    s_ScriptImageFilter.store(filter, std::memory_order_release);
}

// Also disposes of a cache that lost the install race. No reader may still hold a list or layout
// from it, as both are freed here. The layout is null if no converting read asked for it, and
// deleting null does nothing.
void ScriptSerializer::FreeCommandListCache(CommandListCache* cache)
{
    if (cache == nullptr)
        return;
    for (int32_t i = 0; i < cache->count; ++i)
        DeleteList(cache->entries[i].list);
    delete cache->layout.load(std::memory_order_acquire);
    delete cache;
}

int ScriptSerializer::GetCacheEntryCount(const CommandListCache* cache)
{
    return cache != nullptr ? cache->count : 0;
}

TransferListKey ScriptSerializer::GetCacheEntryKey(const CommandListCache* cache, int index)
{
    assert(cache != nullptr && index >= 0 && index < cache->count);
    return cache->entries[index].key;
}

// One class with an installed cache accounts for five, and a swapped read of it makes that six
// while it runs.
int64_t ScriptSerializer::GetLiveListCount()
{
    return s_LiveLists.load(std::memory_order_relaxed);
}

int64_t ScriptSerializer::GetSafeReadFastPathCount()
{
    return s_SafeReadFastPaths.load(std::memory_order_relaxed);
}

// A null object or class makes this a no-op. A given `cache` has to be the record of `klass`,
// because GetCommandList builds from the record's own class; the matching-layout read is tried
// only after checking that.
template <class TransferFunction>
void ScriptSerializer::TransferObject(TransferFunction& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                                      MonoScriptCache* cache, const CommonScriptingClasses* common)
{
    if (object == nullptr || klass == nullptr)
        return;
    constexpr TransferListKey key = KeyOf<TransferFunction>();
    common = DefaultCommon(common);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (cache != nullptr && cache->klass == klass && StreamReadMatchingLayout(transfer, object, cache, common))
            return;
    }
    uint8_t reported = 0;
    const CommandListBuild* list = GetCommandList(cache, key, reported, common);
    CommandListBuild* temporary = nullptr;
    if (list == nullptr)
    {
        temporary = NewList();
        BuildCommandList(klass, key, common, *temporary);
        list = temporary;
    }
    CommandCursor cursor;
    cursor.first = list->commands.begin();
    cursor.next = cursor.first;
    cursor.end = list->commands.end();
    cursor.total = int32_t(list->commands.size());
    cursor.remaining = cursor.total;
    // The leading 1 goes with a managed object; MakeNestedTarget uses 0 for a struct's address
    // inside its parent.
    ScriptSerializerInternal::ExecuteCommands(cursor, &transfer, ScriptTarget{1, object, klass}, nullptr);
    DeleteList(temporary);
}

// The template's body is in this source file, so other files depend on these instantiations to
// link. A further backend needs a line here and a KeyOf specialization.
#define ORVEX_INSTANTIATE_SCRIPT_TRANSFER(BACKEND)                                                                     \
    template void ScriptSerializer::TransferObject<BACKEND>(BACKEND&, ScriptingObjectPtr, ScriptingClassPtr,           \
                                                            MonoScriptCache*, const CommonScriptingClasses*);
ORVEX_INSTANTIATE_SCRIPT_TRANSFER(TypeTreeTransfer)
ORVEX_INSTANTIATE_SCRIPT_TRANSFER(StreamReadTransfer)
ORVEX_INSTANTIATE_SCRIPT_TRANSFER(StreamReadSwappedTransfer)
ORVEX_INSTANTIATE_SCRIPT_TRANSFER(StreamWriteTransfer)
ORVEX_INSTANTIATE_SCRIPT_TRANSFER(RemapPPtrTransfer)
ORVEX_INSTANTIATE_SCRIPT_TRANSFER(SafeReadTransfer)
#undef ORVEX_INSTANTIATE_SCRIPT_TRANSFER

// --- Running ---------------------------------------------------------------------------------------

namespace
{
thread_local DeferredAfterDeserializeCallbacks* t_DeferredCallbacks = nullptr;
} // namespace

// Becomes the innermost collection of the thread, so it has to be detached on the same thread and
// before the outer one.
DeferredAfterDeserializeCallbacks::DeferredAfterDeserializeCallbacks()
    : m_Outer(t_DeferredCallbacks), m_Attached(true)
{
    t_DeferredCallbacks = this;
}

DeferredAfterDeserializeCallbacks::~DeferredAfterDeserializeCallbacks()
{
    Drop();
}

void DeferredAfterDeserializeCallbacks::Detach()
{
    if (!m_Attached)
        return;
    assert(t_DeferredCallbacks == this && "collections end in the order they began");
    t_DeferredCallbacks = m_Outer;
    m_Attached = false;
}

void DeferredAfterDeserializeCallbacks::Run()
{
    // Detached first so that reads made by a callback reach the outer collection, or get false
    // from Collect if there is none. Otherwise Collect could append to this array, and reallocate
    // it, during the loop.
    Detach();
    // A callback may read further objects (and collect again elsewhere): walk by index.
    for (size_t i = 0; i < m_Count; ++i)
        if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(m_Calls[i].target))
        {
            ScriptingInvocationNoArgs invocation(m_Calls[i].method, target);
            invocation.InvokeSimple();
        }
    Drop();
}

// Frees the handles that keep the targets alive without calling anything. The members are reset,
// so a second Drop, or a Run after it, finds nothing to do.
void DeferredAfterDeserializeCallbacks::Drop()
{
    Detach();
    for (size_t i = 0; i < m_Count; ++i)
        ScriptingGCHandleFree(m_Calls[i].target);
    std::free(m_Calls);
    m_Calls = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

// A false return leaves the callback with the caller, who then has to run it.
bool DeferredAfterDeserializeCallbacks::Collect(ScriptingMethodPtr method, ScriptingObjectPtr target)
{
    DeferredAfterDeserializeCallbacks* calls = t_DeferredCallbacks;
    if (calls == nullptr)
        return false;
    if (calls->m_Count == calls->m_Capacity)
    {
        // Capacity goes 0, 4, 8, 16. When realloc fails it leaves the old block alone, so the
        // calls collected so far survive. It moves entries as raw bytes, so Call has to stay
        // trivially copyable.
        const size_t capacity = calls->m_Capacity == 0 ? 4 : calls->m_Capacity * 2;
        void* grown = std::realloc(calls->m_Calls, capacity * sizeof(Call));
        if (grown == nullptr)
            return false; // run at once rather than lose it
        calls->m_Calls = static_cast<Call*>(grown);
        calls->m_Capacity = capacity;
    }
    calls->m_Calls[calls->m_Count++] = Call{method, ScriptingGCHandleNew(target)};
    return true;
}

namespace ScriptSerializerInternal
{
// Runs the commands from the cursor's position to its end against one target. A command reaches
// the cursor through the context, so a nested head can work through the commands behind it; any it
// left would run next with this same target, not the nested one.
void ExecuteCommands(CommandCursor& cursor, void* transfer, const ScriptTarget& target, ScriptListSlot* slot)
{
    CommandContext context;
    context.target = target;
    context.cursor = &cursor;
    context.transfer = transfer;
    context.slot = slot;
    while (cursor.next != cursor.end)
    {
        const FieldTransferCommand& command = *cursor.next;
        // Advanced before the call, so the command sees what lies behind it: in a list of three,
        // the first runs with `remaining` at 2. The loop then follows wherever the command left
        // `next`.
        ++cursor.next;
        cursor.remaining = int32_t(cursor.end - cursor.next);
        command.function(command, context);
    }
}

// Finds the object a class field refers to, constructing one if the reference is null. With
// `store` false the new object is not written back, so the parent's field stays null. A field
// without an address gives a target with null data.
ScriptTarget GetOrCreateNestedObject(const FieldDescription& field, const ScriptTarget& parent, bool store)
{
    void* address = FieldAddress(parent, field.offset);
    if (address == nullptr)
        return ScriptTarget{1, nullptr, field.fieldClass};
    ScriptingObjectPtr* slot = static_cast<ScriptingObjectPtr*>(address);
    ScriptingObjectPtr object = *slot;
    if (object == nullptr)
    {
        object = Managed::ObjectNewConstructed(field.fieldClass);
        if (store)
            *slot = object;
    }
    return ScriptTarget{1, object, field.fieldClass};
}

// A struct lies inside its parent, so its commands work on that address in place. A class field is
// followed through its reference, and a null one is filled with a new object, which changes the
// parent.
ScriptTarget MakeNestedTarget(const FieldDescription& field, const ScriptTarget& parent)
{
    if (parent.data == nullptr)
        return ScriptTarget{1, nullptr, field.fieldClass};
    if (ScriptingClassIsValueType(field.fieldClass))
        return ScriptTarget{0, FieldAddress(parent, field.offset), field.fieldClass};
    return GetOrCreateNestedObject(field, parent, true);
}

void ManagedStringToUtf8(ScriptingStringPtr string, std::string& out)
{
    // A null string gives an empty result; clearing matters when the caller reuses `out`.
    if (string == nullptr)
    {
        out.clear();
        return;
    }
    ScriptingStringToCpp(out, string);
}
} // namespace ScriptSerializerInternal
