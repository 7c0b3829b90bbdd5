#include "Platform/ManagedRuntime/ManagedClass.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Internal/GCConfig.h"
#include "Platform/ManagedRuntime/Internal/RuntimeCore.h"
#include "Platform/ManagedRuntime/ManagedList.h"

#include <atomic>
#include <cstring>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Managed
{
namespace
{
std::vector<ImageRecord*>& Images()
{
    static std::vector<ImageRecord*> images;
    return images;
}

bool NameMatches(const char* fileName, const char* name)
{
    size_t n = std::strlen(name);
    if (std::strcmp(fileName, name) == 0)
        return true;
    // "mscorlib" finds "mscorlib.dll"; ".exe" images likewise.
    size_t f = std::strlen(fileName);
    if (f == n + 4 && std::strncmp(fileName, name, n) == 0 &&
        (std::strcmp(fileName + n, ".dll") == 0 || std::strcmp(fileName + n, ".exe") == 0))
        return true;
    return false;
}

const char* CopyText(const std::string& s)
{
    char* copy = new char[s.size() + 1];
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

struct SystemTypeObject : ObjectHeader
{
    ClassRecord* m_TypeClass;
};

// Resolved overrides by (class, declared method): the walk compares names and parameters of every
// method up the chain, and the UI passes dispatch per element per frame. A method added to any
// class, or a class completed, empties it (registration only; an override is never taken away).
struct VirtualKey
{
    const ClassRecord* klass;
    const MethodRecord* method;
    bool operator==(const VirtualKey& other) const { return klass == other.klass && method == other.method; }
};
struct VirtualKeyHash
{
    size_t operator()(const VirtualKey& key) const
    {
        return std::hash<const void*>()(key.klass) * 31u + std::hash<const void*>()(key.method);
    }
};
std::mutex& VirtualCacheMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}
std::unordered_map<VirtualKey, const MethodRecord*, VirtualKeyHash>& VirtualCache()
{
    static std::unordered_map<VirtualKey, const MethodRecord*, VirtualKeyHash> s_Cache;
    return s_Cache;
}
// Script calls resolve the same few overrides again and again, often from the same thread: each
// thread keeps its latest answers in a small table of its own, read without the lock. Forgetting
// the resolutions starts a new generation, and a thread's table of an older one is emptied
// before it is read.
std::atomic<uint64_t>& VirtualCacheGeneration()
{
    static std::atomic<uint64_t> s_Generation{1};
    return s_Generation;
}
struct ThreadVirtualCache
{
    struct Entry
    {
        const ClassRecord* klass = nullptr;
        const MethodRecord* method = nullptr;
        const MethodRecord* resolved = nullptr;
    };
    static constexpr size_t kSize = 256;
    uint64_t generation = 0;
    Entry entries[kSize];
};
ThreadVirtualCache& ThreadVirtuals()
{
    thread_local ThreadVirtualCache s_Cache;
    return s_Cache;
}
ThreadVirtualCache::Entry& ThreadVirtualEntry(const ClassRecord* klass, const MethodRecord* method)
{
    ThreadVirtualCache& cache = ThreadVirtuals();
    const uint64_t generation = VirtualCacheGeneration().load(std::memory_order_acquire);
    if (cache.generation != generation)
    {
        for (ThreadVirtualCache::Entry& entry : cache.entries)
            entry = {};
        cache.generation = generation;
    }
    const uintptr_t mixed = (reinterpret_cast<uintptr_t>(klass) >> 4) * 0x9E3779B1u ^ (reinterpret_cast<uintptr_t>(method) >> 4);
    return cache.entries[(mixed ^ (mixed >> 11)) % ThreadVirtualCache::kSize];
}
void ForgetResolvedVirtuals()
{
    std::lock_guard<std::mutex> lock(VirtualCacheMutex());
    VirtualCache().clear();
    VirtualCacheGeneration().fetch_add(1, std::memory_order_release);
}

bool SameSignature(const MethodRecord* a, const MethodRecord* b)
{
    if (std::strcmp(a->m_Name, b->m_Name) != 0 || a->m_ParamTypes.size() != b->m_ParamTypes.size())
        return false;
    for (size_t i = 0; i < a->m_ParamTypes.size(); ++i)
        if (a->m_ParamTypes[i]->m_Class != b->m_ParamTypes[i]->m_Class ||
            a->m_ParamTypes[i]->m_ByRef != b->m_ParamTypes[i]->m_ByRef)
            return false;
    return true;
}
} // namespace

ImageRecord* ImageFind(const char* name)
{
    Corlib();
    if (!name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    for (ImageRecord* image : Images())
        if (NameMatches(image->m_Name, name))
            return image;
    return nullptr;
}

ImageRecord* ImageGetOrCreate(const char* fileName)
{
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    for (ImageRecord* image : Images())
        if (std::strcmp(image->m_Name, fileName) == 0)
            return image;
    ImageRecord* image = new ImageRecord{};
    image->m_Name = CopyText(fileName);
    std::string assembly = fileName;
    if (assembly.size() > 4 && (assembly.ends_with(".dll") || assembly.ends_with(".exe")))
        assembly.resize(assembly.size() - 4);
    image->m_AssemblyName = CopyText(assembly);
    Images().push_back(image);
    return image;
}

ImageRecord* GetCorlib()
{
    return Corlib().m_Object->m_Image;
}

void ForEachImage(void (*visit)(ImageRecord*, void*), void* user)
{
    std::vector<ImageRecord*> images;
    {
        std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
        images = Images();
    }
    for (ImageRecord* image : images)
        visit(image, user);
}

ClassRecord* ClassFromName(const ImageRecord* image, const char* nameSpace, const char* name)
{
    if (!image || !name)
        return nullptr;
    if (!nameSpace)
        nameSpace = "";
    for (ClassRecord* c : image->m_Classes)
        if (std::strcmp(c->m_Name, name) == 0 && std::strcmp(c->m_Namespace, nameSpace) == 0)
            return c;
    return nullptr;
}

namespace
{
// Bumped whenever a class's parent or interfaces may have changed: remembered answers of older
// generations are not used.
std::atomic<uint32_t> s_ClassGraphGeneration{1};

bool WalkIsSubclassOf(const ClassRecord* klass, const ClassRecord* base)
{
    for (const ClassRecord* c = klass; c; c = c->m_Parent)
    {
        if (c == base)
            return true;
        for (const ClassRecord* i : c->m_Interfaces)
            if (WalkIsSubclassOf(i, base))
                return true;
    }
    return false;
}
} // namespace

bool ClassIsSubclassOf(const ClassRecord* klass, const ClassRecord* base)
{
    if (klass == base)
        return klass != nullptr;
    if (klass == nullptr)
        return false;
    // Component queries and casts ask the same few pairs over and over, and a negative answer walks
    // every base and interface. Per thread, so no lock; records are never freed, so a pointer pair
    // names one question for good.
    struct Remembered
    {
        const ClassRecord* klass;
        const ClassRecord* base;
        uint32_t generation;
        bool answer;
    };
    thread_local Remembered t_Recent[64] = {};
    const uintptr_t mixed = (reinterpret_cast<uintptr_t>(klass) >> 4) ^ (reinterpret_cast<uintptr_t>(base) >> 2);
    Remembered& slot = t_Recent[(mixed ^ (mixed >> 6)) & 63u];
    const uint32_t generation = s_ClassGraphGeneration.load(std::memory_order_acquire);
    if (slot.klass == klass && slot.base == base && slot.generation == generation)
        return slot.answer;
    const bool answer = WalkIsSubclassOf(klass, base);
    slot = Remembered{klass, base, generation, answer};
    return answer;
}

namespace Detail
{
void ClassGraphChanged()
{
    s_ClassGraphGeneration.fetch_add(1, std::memory_order_acq_rel);
}
} // namespace Detail

FieldRecord* ClassGetFieldByName(const ClassRecord* klass, const char* name)
{
    for (const ClassRecord* c = klass; c; c = c->m_Parent)
        for (FieldRecord* f : c->m_Fields)
            if (std::strcmp(f->m_Name, name) == 0)
                return f;
    return nullptr;
}

bool HasAttribute(const std::vector<ClassRecord*>& attributes, const ClassRecord* attribute)
{
    for (const ClassRecord* a : attributes)
        if (a == attribute)
            return true;
    return false;
}

namespace
{
// The class of an array of `element`: one-dimensional ("T[]") or rectangular ("T[,]").
ClassRecord* NewArrayClassRecord(ClassRecord* element, const char* suffix, uint8_t typeCode)
{
    ClassRecord* a = new ClassRecord{};
    a->m_Name = CopyText(std::string(element->m_Name) + suffix);
    a->m_Namespace = element->m_Namespace;
    a->m_Image = element->m_Image;
    a->m_Parent = Corlib().m_Array;
    a->m_Flags = kTypeAttrPublic | kTypeAttrSealed | kTypeAttrSerializable;
    a->m_Kind = ClassKind::Array;
    a->m_HasReferences = element->m_Kind != ClassKind::ValueType && element->m_Kind != ClassKind::Enum
                             ? true
                             : element->m_HasReferences;
    a->m_InstanceSize = kArrayDataOffset;
    a->m_ValueSize = kReferenceSize;
    a->m_Type = {a, typeCode, false};
    a->m_ByRefType = {a, typeCode, true};
    a->m_ElementClass = element;
    a->m_Interfaces = {Corlib().m_IList, Corlib().m_IEnumerable};
    return a;
}
} // namespace

ClassRecord* ArrayClassOf(ClassRecord* element)
{
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    if (element->m_ArrayClass)
        return element->m_ArrayClass;
    element->m_ArrayClass = NewArrayClassRecord(element, "[]", kTypeSZArray);
    return element->m_ArrayClass;
}

ClassRecord* Array2ClassOf(ClassRecord* element)
{
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    // records live as long as the process, like the images that hold the other classes
    static auto* const s_Classes = new std::unordered_map<ClassRecord*, ClassRecord*>;
    ClassRecord*& cached = (*s_Classes)[element];
    if (!cached)
        cached = NewArrayClassRecord(element, "[,]", kTypeArray);
    return cached;
}

ClassRecord* ListClassOf(ClassRecord* element)
{
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    if (element->m_ListClass)
        return element->m_ListClass;
    ClassRecord* def = Corlib().m_ListDefinition;
    ClassRecord* l = new ClassRecord{};
    l->m_Name = def->m_Name;
    l->m_Namespace = def->m_Namespace;
    l->m_Image = def->m_Image;
    l->m_Parent = Corlib().m_Object;
    l->m_Flags = def->m_Flags;
    l->m_Kind = ClassKind::Class;
    l->m_HasReferences = true;
    l->m_InstanceSize = sizeof(ListObject);
    l->m_ValueSize = kReferenceSize;
    l->m_Type = {l, kTypeGenericInstance, false};
    l->m_ByRefType = {l, kTypeGenericInstance, true};
    l->m_GenericDefinition = def;
    l->m_GenericArguments = {element};
    l->m_Interfaces = def->m_Interfaces;
    ClassRecord* items = ArrayClassOf(element);
    l->m_Fields.push_back(def->m_Fields[0]); // the shared constant DefaultCapacity
    Detail::AddField(l, "_items", &items->m_Type, Detail::MemberOffset<ListObject>(&ListObject::m_Items), kFieldPrivate, nullptr, {}, {});
    Detail::AddField(l, "_size", &Corlib().m_Int32->m_Type, Detail::MemberOffset<ListObject>(&ListObject::m_Size), kFieldPrivate, nullptr, {}, {});
    Detail::AddField(l, "_version", &Corlib().m_Int32->m_Type, Detail::MemberOffset<ListObject>(&ListObject::m_Version), kFieldPrivate, nullptr,
                     {}, {});
    Detail::ClassEnd(l, nullptr);
    element->m_ListClass = l;
    return l;
}

const MethodRecord* ClassResolveVirtual(const ClassRecord* klass, const MethodRecord* method)
{
    if (!(method->m_Flags & kMethodVirtual) || (method->m_Flags & kMethodFinal))
        return method;
    ThreadVirtualCache::Entry& mine = ThreadVirtualEntry(klass, method);
    if (mine.klass == klass && mine.method == method)
        return mine.resolved;
    const VirtualKey key{klass, method};
    {
        std::lock_guard<std::mutex> lock(VirtualCacheMutex());
        auto found = VirtualCache().find(key);
        if (found != VirtualCache().end())
        {
            mine = {klass, method, found->second};
            return found->second;
        }
    }
    const MethodRecord* resolved = method;
    for (const ClassRecord* c = klass; c && c != method->m_Parent && resolved == method; c = c->m_Parent)
        for (const MethodRecord* m : c->m_Methods)
            if (m->m_Invoker && !m->IsStatic() && SameSignature(m, method))
            {
                resolved = m;
                break;
            }
    std::lock_guard<std::mutex> lock(VirtualCacheMutex());
    VirtualCache()[key] = resolved;
    mine = {klass, method, resolved};
    return resolved;
}

void TypeGetFullName(const TypeRecord* type, std::string& out)
{
    const ClassRecord* c = type->m_Class;
    out.clear();
    if (c->m_Kind == ClassKind::Array)
    {
        TypeGetFullName(&c->m_ElementClass->m_Type, out);
        out += c->m_Type.m_TypeCode == kTypeArray ? "[,]" : "[]";
    }
    else
    {
        if (c->m_Namespace[0])
        {
            out += c->m_Namespace;
            out += '.';
        }
        out += c->m_Name;
        if (!c->m_GenericArguments.empty())
        {
            out += '<';
            for (size_t i = 0; i < c->m_GenericArguments.size(); ++i)
            {
                std::string arg;
                TypeGetFullName(&c->m_GenericArguments[i]->m_Type, arg);
                if (i)
                    out += ',';
                out += arg;
            }
            out += '>';
        }
    }
    if (type->m_ByRef)
        out += '&';
}

ObjectHeader* ClassGetSystemType(ClassRecord* klass)
{
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    if (!klass->m_SystemTypeHandle)
    {
        SystemTypeObject* t = static_cast<SystemTypeObject*>(ObjectNew(Corlib().m_Type));
        t->m_TypeClass = klass;
        klass->m_SystemTypeHandle = GCHandleNew(t);
    }
    return GCHandleGetTarget(klass->m_SystemTypeHandle);
}

ClassRecord* ClassFromSystemType(ObjectHeader* systemType)
{
    if (!systemType || systemType->m_Class != Corlib().m_Type)
        return nullptr;
    return static_cast<SystemTypeObject*>(systemType)->m_TypeClass;
}

namespace Detail
{
ClassRecord* ClassBegin(const char* imageName, const char* nameSpace, const char* name, ClassRecord* parent,
                        ClassKind kind, uint32_t flags, int32_t instanceSize, int32_t valueSize)
{
    ClassRecord* c = new ClassRecord{};
    c->m_Name = name;
    c->m_Namespace = nameSpace ? nameSpace : "";
    c->m_Image = ImageGetOrCreate(imageName);
    c->m_Parent = parent;
    c->m_Kind = kind;
    if (kind == ClassKind::Interface)
        flags |= kTypeAttrInterface | kTypeAttrAbstract;
    c->m_Flags = flags;
    c->m_InstanceSize = instanceSize;
    c->m_ValueSize = valueSize;
    uint8_t code = kTypeClass;
    if (kind == ClassKind::ValueType || kind == ClassKind::Enum)
        code = kTypeValueType;
    else if (kind == ClassKind::GenericParameter)
        code = kTypeGenericParameter;
    c->m_Type = {c, code, false};
    c->m_ByRefType = {c, code, true};
    std::lock_guard<std::recursive_mutex> lock(Internal::RecordsMutex());
    c->m_Image->m_Classes.push_back(c);
    ClassGraphChanged();
    return c;
}

FieldRecord* AddField(ClassRecord* klass, const char* name, TypeRecord* type, int32_t offset, uint16_t flags,
                      void* staticAddress, std::initializer_list<ClassRecord*> attributes,
                      std::initializer_list<const char*> formerNames)
{
    FieldRecord* f = new FieldRecord{};
    f->m_Name = name;
    f->m_Type = type;
    f->m_Parent = klass;
    f->m_Offset = (flags & kFieldStatic) ? 0 : offset;
    f->m_Flags = flags;
    f->m_StaticAddress = staticAddress;
    f->m_Attributes.assign(attributes.begin(), attributes.end());
    f->m_FormerNames.assign(formerNames.begin(), formerNames.end());
    klass->m_Fields.push_back(f);
    return f;
}

MethodRecord* AddMethod(ClassRecord* klass, const char* name, uint16_t flags, InvokerFunction invoker)
{
    MethodRecord* m = new MethodRecord{};
    m->m_Name = name;
    m->m_Parent = klass;
    m->m_Flags = flags;
    m->m_Invoker = invoker;
    klass->m_Methods.push_back(m);
    ForgetResolvedVirtuals();
    return m;
}

static bool IsReferenceClass(const ClassRecord* c)
{
    return c->m_Kind == ClassKind::Class || c->m_Kind == ClassKind::Interface || c->m_Kind == ClassKind::Array;
}

void ClassEnd(ClassRecord* klass, void (*finalizer)(ObjectHeader*))
{
    // Its methods' parameter types are set now.
    ForgetResolvedVirtuals();
    ClassGraphChanged();
    klass->m_ReferenceOffsets.clear();
    if (klass->m_Parent && IsReferenceClass(klass) && klass->m_Kind != ClassKind::Array)
        klass->m_ReferenceOffsets = klass->m_Parent->m_ReferenceOffsets;
    for (const FieldRecord* f : klass->m_Fields)
    {
        if (f->IsStatic() || f->m_Type->m_ByRef)
            continue;
        const ClassRecord* t = f->m_Type->m_Class;
        if (IsReferenceClass(t))
            klass->m_ReferenceOffsets.push_back(f->m_Offset);
        else if (t->m_Kind == ClassKind::ValueType && t != klass)
            for (int32_t inner : t->m_ReferenceOffsets)
                klass->m_ReferenceOffsets.push_back(f->m_Offset + inner - static_cast<int32_t>(kObjectHeaderSize));
    }
    if (klass->m_Kind == ClassKind::ValueType || klass->m_Kind == ClassKind::Enum)
        klass->m_HasReferences = !klass->m_ReferenceOffsets.empty();
    else
        klass->m_HasReferences = true;
    klass->m_Finalizer = finalizer ? finalizer : (klass->m_Parent ? klass->m_Parent->m_Finalizer : nullptr);
}
} // namespace Detail
} // namespace Managed
