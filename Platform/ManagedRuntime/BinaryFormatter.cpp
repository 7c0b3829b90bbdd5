/*
 * Writes a graph of managed objects to the .NET binary serialization format and reads it back, for
 * a small set of record and field types. Layouts built from the registered classes decide which
 * fields travel and how, and both directions use them. The writer numbers objects as it meets them
 * and writes them from a queue, linked by id. The reader works in three passes: it parses and
 * checks all records against the classes reachable from the root class, then checks that each
 * reference fits, and only then creates objects and links them. Failures carry a text, which the
 * OrRaise functions turn into a SerializationException.
 */
#include "Platform/ManagedRuntime/BinaryFormatter.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <bit>
#include <cstring>
#include <deque>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <unordered_map>

static_assert(std::endian::native == std::endian::little, "the format is little-endian; values are copied as they lie");

namespace Managed
{
namespace
{
// The record types that are written or parsed here. The values are bytes of the format itself, so
// they can't be renumbered.
enum RecordType : uint8_t
{
    kSerializationHeader = 0,
    kClassWithId = 1,
    kClassWithMembersAndTypes = 5,
    kBinaryArray = 7,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
};

// How a member's type is announced in a class record. What follows it in the type info depends on
// this value: a primitive type byte, a type name, or a type name and a library id.
enum BinaryType : uint8_t
{
    kBinaryPrimitive = 0,
    kBinarySystemClass = 3,
    kBinaryClass = 4,
    kBinaryPrimitiveArray = 7,
};

// kPrimitiveNone is 0 so that the result of PrimitiveOf can be tested directly as a condition.
enum PrimitiveType : uint8_t
{
    kPrimitiveNone = 0,
    kPrimitiveBoolean = 1,
    kPrimitiveDouble = 6,
    kPrimitiveInt32 = 8,
    kPrimitiveSingle = 11,
};

enum BinaryArrayType : uint8_t
{
    kArraySingle = 0,
    kArrayRectangular = 2,
};

// Arrays of references whose referrer is not known yet: no file of ours comes near it.
constexpr int32_t kMaxReferenceArrayLength = 1 << 16;
// Applies to every string the reader takes in: library, class, member and type names.
constexpr size_t kMaxNameLength = 1024;

// Serves the error text for a refused record. It names record types of the format that the parser
// does not take; the rest fall to the default.
const char* RecordTypeName(uint8_t type)
{
    switch (type)
    {
    case 2: return "a system class with members";
    case 3: return "a class with members";
    case 4: return "a system class with members and types";
    case 6: return "a string";
    case 8: return "a typed primitive";
    case 16: return "an array of objects";
    case 17: return "an array of strings";
    case 21: return "a method call";
    case 22: return "a method return";
    default: return "an unknown record";
    }
}

// Compares class records by identity. kPrimitiveNone means that the class is not one of the four
// primitives the format carries here.
uint8_t PrimitiveOf(const ClassRecord* klass)
{
    const CorlibClasses& c = Corlib();
    if (klass == c.m_Boolean) return kPrimitiveBoolean;
    if (klass == c.m_Int32) return kPrimitiveInt32;
    if (klass == c.m_Single) return kPrimitiveSingle;
    if (klass == c.m_Double) return kPrimitiveDouble;
    return kPrimitiveNone;
}

// 0 marks a type that is not accepted. The array parsers test for it before CheckPrimitiveValues
// divides by the size.
size_t PrimitiveSize(uint8_t primitive)
{
    switch (primitive)
    {
    case kPrimitiveBoolean: return 1;
    case kPrimitiveInt32:
    case kPrimitiveSingle: return 4;
    case kPrimitiveDouble: return 8;
    default: return 0;
    }
}

ClassRecord* PrimitiveClass(uint8_t primitive)
{
    const CorlibClasses& c = Corlib();
    switch (primitive)
    {
    case kPrimitiveBoolean: return c.m_Boolean;
    case kPrimitiveInt32: return c.m_Int32;
    case kPrimitiveSingle: return c.m_Single;
    case kPrimitiveDouble: return c.m_Double;
    default: return nullptr;
    }
}

std::string FullName(const ClassRecord* klass)
{
    std::string name;
    TypeGetFullName(&klass->m_Type, name);
    return name;
}

// Version, culture and key are fixed text. When reading, only the part before the first comma is
// compared, so other values there are accepted.
std::string LibraryName(const ImageRecord* image)
{
    return std::string(image->m_AssemblyName) + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
}

// The assembly part of a library name ("Game" of "Game, Version=...").
std::string AssemblyPart(const std::string& library)
{
    // Without a comma, find returns npos and substr keeps the whole name.
    const size_t comma = library.find(',');
    std::string part = library.substr(0, comma);
    while (!part.empty() && part.back() == ' ')
        part.pop_back();
    return part;
}

// Abstract classes are refused, as are all kinds other than Class, arrays among them; arrays are
// handled apart by their element class.
bool IsSerializableClass(const ClassRecord* klass)
{
    return klass->m_Kind == ClassKind::Class && (klass->m_Flags & kTypeAttrSerializable) != 0 &&
           (klass->m_Flags & kTypeAttrAbstract) == 0;
}

// How one field travels: its binary type and what follows it in the member type info.
struct MemberKind
{
    uint8_t m_BinaryType = 0;
    uint8_t m_Primitive = kPrimitiveNone; // primitives, primitive arrays and T[,]
    ClassRecord* m_Class = nullptr;       // references: the class, or the array's element class
    int m_Rank = 0;                       // 0 for a value or class reference, else the array's rank
    std::string m_TypeName;               // system and user classes
};

// Sorts a field by its declared type, not by the object it holds. For example, int gives
// kBinaryPrimitive, int[] kBinaryPrimitiveArray, int[,] kBinarySystemClass with the array's full
// name, and both a serializable class and a one-dimensional array of it kBinaryClass. Returns
// false with `error` set for a type that fits none of the cases.
bool KindOf(const FieldRecord* field, MemberKind& kind, std::string& error)
{
    ClassRecord* klass = field->m_Type->m_Class;
    if (const uint8_t primitive = PrimitiveOf(klass))
    {
        kind.m_BinaryType = kBinaryPrimitive;
        kind.m_Primitive = primitive;
        return true;
    }
    if (klass->m_Kind == ClassKind::Array && klass->m_ElementClass != nullptr)
    {
        ClassRecord* element = klass->m_ElementClass;
        kind.m_Rank = ArrayRank(klass);
        if (const uint8_t primitive = PrimitiveOf(element))
        {
            kind.m_Primitive = primitive;
            kind.m_BinaryType = kind.m_Rank == 1 ? kBinaryPrimitiveArray : kBinarySystemClass;
            if (kind.m_Rank == 2)
                kind.m_TypeName = FullName(klass);
            return true;
        }
        if (kind.m_Rank == 1 && IsSerializableClass(element))
        {
            // The type name is that of the array, while m_Class is the element class, because the
            // library id that follows is the element's. m_Rank tells this case from a plain class
            // reference.
            kind.m_BinaryType = kBinaryClass;
            kind.m_Class = element;
            kind.m_TypeName = FullName(klass);
            return true;
        }
    }
    else if (IsSerializableClass(klass))
    {
        kind.m_BinaryType = kBinaryClass;
        kind.m_Class = klass;
        kind.m_TypeName = FullName(klass);
        return true;
    }
    // Reached also by an array whose element class is refused or whose rank does not fit.
    error = std::string("field ") + field->m_Name + " of " + FullName(field->m_Parent) + " has a type the save format does not hold";
    return false;
}

// The members of one class, with m_Fields and m_Kinds in step: index i in both is the same member.
// The writer and the accepted set use declaration order; the reader also makes layouts in the
// order a file lists the members.
struct Layout
{
    ClassRecord* m_Class = nullptr;
    std::string m_ClassName; // full name
    std::vector<const FieldRecord*> m_Fields;
    std::vector<MemberKind> m_Kinds;
};

// Static fields, constants and fields marked as not serialized don't travel. They are also unknown
// to the reader, which refuses a file that names one.
bool IsSerializedField(const FieldRecord* field)
{
    return !field->IsStatic() && (field->m_Flags & (kFieldLiteral | kFieldNotSerialized)) == 0;
}

// Every serialized field of the class in declaration order. Inherited fields would travel under
// "Base+name" names, which no record uses: such a class is refused.
bool LayoutOf(ClassRecord* klass, Layout& layout, std::string& error)
{
    if (!IsSerializableClass(klass))
    {
        error = "class " + FullName(klass) + " is not serializable";
        return false;
    }
    // The walk stops at System.Object. A base class without serialized fields does no harm, so
    // only a field that would travel makes the class fail.
    for (const ClassRecord* base = klass->m_Parent; base != nullptr && base != Corlib().m_Object; base = base->m_Parent)
        for (const FieldRecord* field : base->m_Fields)
            if (IsSerializedField(field))
            {
                error = "class " + FullName(klass) + " inherits serialized fields";
                return false;
            }
    layout.m_Class = klass;
    layout.m_ClassName = FullName(klass);
    for (const FieldRecord* field : klass->m_Fields)
    {
        if (!IsSerializedField(field))
            continue;
        // On failure the layout is left partly filled; both callers throw it away.
        MemberKind kind;
        if (!KindOf(field, kind, error))
            return false;
        layout.m_Fields.push_back(field);
        layout.m_Kinds.push_back(std::move(kind));
    }
    return true;
}

// m_Offset counts from the start of the object, header included.
void* FieldAddress(ObjectHeader* object, const FieldRecord* field)
{
    return reinterpret_cast<char*>(object) + field->m_Offset;
}

// ---------------------------------------------------------------------------------------------
// Writer

class Writer
{
public:
    // Appends to `out` and keeps a reference to it, so the vector must outlive the writer.
    explicit Writer(std::vector<uint8_t>& out) : m_Out(out) {}

    // Writes the header, then one record after another until the queue is empty. Records are never
    // nested: a member holds just a reference id, and its target gets a record of its own later.
    // On false the output is incomplete and m_Error tells why.
    bool Write(ObjectHeader* root)
    {
        // Must come first: it gives the root id 1, which the header below names as the root, and
        // puts it in the queue.
        IdOf(root);
        PutU8(kSerializationHeader);
        // The header's four numbers are root id 1, header id -1, and format version 1 and 0. The
        // reader checks the root id and the version.
        PutI32(1);
        PutI32(-1);
        PutI32(1);
        PutI32(0);
        while (!m_Queue.empty())
        {
            ObjectHeader* object = m_Queue.front();
            // Writing an object may add the objects it refers to, so the queue can grow inside
            // this loop. It still ends, as an object enters the queue only once.
            m_Queue.pop_front();
            if (!WriteObject(object))
                return false;
        }
        PutU8(kMessageEnd);
        return true;
    }

    std::string m_Error;

private:
    void PutU8(uint8_t v) { m_Out.push_back(v); }
    void PutI32(int32_t v) { PutBytes(&v, 4); }
    void PutBytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_Out.insert(m_Out.end(), b, b + n);
    }
    // The length goes first, seven bits per byte from the low end, with the high bit set while
    // more follow. A length of 300 becomes 0xAC 0x02: 300 & 0x7F is 44, or 0x2C, plus 0x80, and
    // 300 >> 7 is 2. An empty string is a single 0 byte.
    void PutString(const std::string& s)
    {
        size_t n = s.size();
        do
        {
            uint8_t byte = static_cast<uint8_t>(n & 0x7F);
            n >>= 7;
            if (n != 0)
                byte |= 0x80;
            PutU8(byte);
        } while (n != 0);
        PutBytes(s.data(), s.size());
    }

    // Gives an object its id on first sight and queues it for writing. Later references get the
    // same id, so shared objects are written once and cycles come to an end.
    int32_t IdOf(ObjectHeader* object)
    {
        auto found = m_Ids.find(object);
        if (found != m_Ids.end())
            return found->second;
        const int32_t id = m_NextId++;
        m_Ids.emplace(object, id);
        m_Queue.push_back(object);
        return id;
    }

    // Has a side effect: the first call for an image writes a library record at the current
    // position. It must therefore be called between records, never inside one.
    int32_t LibraryOf(const ImageRecord* image)
    {
        auto found = m_Libraries.find(image);
        if (found != m_Libraries.end())
            return found->second;
        // Objects and libraries draw from one counter, so an id is never used for both. The reader
        // refuses an id that is declared twice.
        const int32_t id = m_NextId++;
        m_Libraries.emplace(image, id);
        PutU8(kBinaryLibrary);
        PutI32(id);
        PutString(LibraryName(image));
        return id;
    }

    // Builds a class's layout once and keeps it for further objects of that class. The layout lies
    // on the heap, so the returned pointer stays good when the map grows.
    const Layout* LayoutFor(ClassRecord* klass)
    {
        std::unique_ptr<Layout>& slot = m_Layouts[klass];
        if (!slot)
        {
            auto layout = std::make_unique<Layout>();
            if (!LayoutOf(klass, *layout, m_Error))
                return nullptr;
            slot = std::move(layout);
        }
        return slot.get();
    }

    // The id may belong to an object whose record comes later; the reader resolves references
    // after it has parsed everything.
    void PutReference(ObjectHeader* target)
    {
        if (target == nullptr)
        {
            PutU8(kObjectNull);
            return;
        }
        PutU8(kMemberReference);
        PutI32(IdOf(target));
    }

    // Picks the shortest form: 1 null takes one byte, 2 to 255 take two and 256 or more take five.
    // Callers pass at least 1.
    void PutNulls(int32_t count)
    {
        if (count == 1)
            PutU8(kObjectNull);
        else if (count < 256)
        {
            PutU8(kObjectNullMultiple256);
            PutU8(static_cast<uint8_t>(count));
        }
        else
        {
            PutU8(kObjectNullMultiple);
            PutI32(count);
        }
    }

    // Arrays go to WriteArray. For other objects the first one of a class carries the full member
    // description, and later ones just point back to it.
    bool WriteObject(ObjectHeader* object)
    {
        ClassRecord* klass = object->m_Class;
        if (klass->m_Kind == ClassKind::Array)
            return WriteArray(static_cast<ArrayObject*>(object));
        const Layout* layout = LayoutFor(klass);
        if (layout == nullptr)
            return false;
        // every library the record names is declared before it
        const int32_t library = LibraryOf(klass->m_Image);
        for (const MemberKind& kind : layout->m_Kinds)
            if (kind.m_BinaryType == kBinaryClass)
                LibraryOf(kind.m_Class->m_Image);
        // The object came from the queue, so IdOf has given it an id and this look-up adds no
        // entry.
        const int32_t id = m_Ids[object];
        auto first = m_ClassRecords.find(klass);
        if (first != m_ClassRecords.end())
        {
            // The second number is the object id of the first record of this class, whose member
            // names and types apply here too.
            PutU8(kClassWithId);
            PutI32(id);
            PutI32(first->second);
        }
        else
        {
            m_ClassRecords.emplace(klass, id);
            // The order is fixed: id, class name, member count, all names, all binary types, then
            // the type info of each member, the library id and last the values.
            PutU8(kClassWithMembersAndTypes);
            PutI32(id);
            PutString(FullName(klass));
            PutI32(static_cast<int32_t>(layout->m_Fields.size()));
            for (const FieldRecord* field : layout->m_Fields)
                PutString(field->m_Name);
            for (const MemberKind& kind : layout->m_Kinds)
                PutU8(kind.m_BinaryType);
            for (const MemberKind& kind : layout->m_Kinds)
            {
                if (kind.m_BinaryType == kBinaryPrimitive || kind.m_BinaryType == kBinaryPrimitiveArray)
                    PutU8(kind.m_Primitive);
                else if (kind.m_BinaryType == kBinarySystemClass)
                    PutString(kind.m_TypeName);
                else
                {
                    PutString(kind.m_TypeName);
                    // Reads the map directly instead of calling LibraryOf, which could start a
                    // record in the middle of this one. The loop above has declared the library
                    // already.
                    PutI32(m_Libraries[kind.m_Class->m_Image]);
                }
            }
            PutI32(library);
        }
        // Values follow in the order of the names above, without any tag for primitives, so the
        // two orders have to stay the same.
        for (size_t i = 0; i < layout->m_Fields.size(); ++i)
        {
            void* address = FieldAddress(object, layout->m_Fields[i]);
            const MemberKind& kind = layout->m_Kinds[i];
            if (kind.m_BinaryType == kBinaryPrimitive)
                PutBytes(address, PrimitiveSize(kind.m_Primitive));
            else
                PutReference(*static_cast<ObjectHeader**>(address));
        }
        return true;
    }

    // Handles three forms: one-dimensional primitive arrays, two-dimensional primitive arrays and
    // one-dimensional arrays of a serializable class. Other arrays fail with m_Error set.
    bool WriteArray(ArrayObject* array)
    {
        ClassRecord* element = array->m_Class->m_ElementClass;
        const int rank = ArrayRank(array->m_Class);
        const uint8_t primitive = PrimitiveOf(element);
        const int32_t id = m_Ids[array];
        if (primitive != kPrimitiveNone && rank == 1)
        {
            PutU8(kArraySinglePrimitive);
            PutI32(id);
            PutI32(array->m_Length);
            PutU8(primitive);
            // The values are copied in one block as they lie in memory, with no per-element tag.
            PutBytes(array->Data(), static_cast<size_t>(array->m_Length) * PrimitiveSize(primitive));
            return true;
        }
        // Two dimensions need the general array record, which holds the rank and both lengths
        // before the element type. m_Length here counts the elements of both dimensions together.
        if (primitive != kPrimitiveNone && rank == 2)
        {
            PutU8(kBinaryArray);
            PutI32(id);
            PutU8(kArrayRectangular);
            PutI32(2);
            PutI32(ArrayGetLength(array, 0));
            PutI32(ArrayGetLength(array, 1));
            PutU8(kBinaryPrimitive);
            PutU8(primitive);
            PutBytes(array->Data(), static_cast<size_t>(array->m_Length) * PrimitiveSize(primitive));
            return true;
        }
        if (rank != 1 || !IsSerializableClass(element))
        {
            m_Error = "array " + FullName(array->m_Class) + " has a type the save format does not hold";
            return false;
        }
        // Comes before the array record is begun, since it may write a library record.
        const int32_t library = LibraryOf(element->m_Image);
        PutU8(kBinaryArray);
        PutI32(id);
        PutU8(kArraySingle);
        PutI32(1);
        PutI32(array->m_Length);
        PutU8(kBinaryClass);
        PutString(FullName(element));
        PutI32(library);
        // Counts nulls not yet written, so that neighbours share one record. The elements a, null,
        // null, b become a reference, a run of 2 and a reference.
        int32_t nulls = 0;
        for (int32_t i = 0; i < array->m_Length; ++i)
        {
            ObjectHeader* item = *array->ReferenceAt(i);
            if (item == nullptr)
            {
                ++nulls;
                continue;
            }
            if (nulls != 0)
                PutNulls(nulls);
            nulls = 0;
            // The class must match exactly; an instance of a derived class is refused, as the
            // reader demands the same.
            if (item->m_Class != element)
            {
                m_Error = "an element of " + FullName(array->m_Class) + " is a " + FullName(item->m_Class);
                return false;
            }
            PutReference(item);
        }
        // Nulls at the end of the array have no later element to flush them.
        if (nulls != 0)
            PutNulls(nulls);
        return true;
    }

    std::vector<uint8_t>& m_Out;
    int32_t m_NextId = 1;
    // Object to id. The entry stays after the object is written, which is what keeps it from being
    // queued again.
    std::unordered_map<const ObjectHeader*, int32_t> m_Ids;
    std::unordered_map<const ImageRecord*, int32_t> m_Libraries;
    // Class to the object id of its first record, the one with the member description.
    std::unordered_map<const ClassRecord*, int32_t> m_ClassRecords;
    std::unordered_map<ClassRecord*, std::unique_ptr<Layout>> m_Layouts;
    std::deque<ObjectHeader*> m_Queue;
};

// ---------------------------------------------------------------------------------------------
// Reader

enum class ParsedKind : uint8_t
{
    Class,
    PrimitiveArray,
    Rank2Array,
    ClassArray,
};

// One member or array element. The parser stores positions and ids only; the values themselves are
// copied or linked in Build.
struct ParsedValue
{
    size_t m_Offset;    // where the value or reference record starts
    int32_t m_Reference; // references: the target's id, 0 for null
};

// A record after parsing, before any managed object exists for it. Which fields count depends on
// m_Kind: m_Length1 is used for two-dimensional arrays, m_Layout for class records, and m_Values
// for class records and arrays of references.
struct ParsedObject
{
    ParsedKind m_Kind;
    int32_t m_Id;
    size_t m_Offset;
    ClassRecord* m_Class;      // the class, or the arrays' element class
    uint8_t m_Primitive;
    int32_t m_Length0;
    int32_t m_Length1;
    size_t m_DataOffset;       // primitive arrays' raw values
    const Layout* m_Layout;    // class records: the members in file order
    std::vector<ParsedValue> m_Values;
};

// The root class and every class its fields name, transitively, by full name. Made once per
// root class: class records never change after registration.
using AcceptedSet = std::unordered_map<std::string, std::unique_ptr<Layout>>;

// Adds the class and, through its reference fields, all classes it can reach. Element classes of
// arrays are included, as m_Class holds them. If one of them can't be serialized, the whole set
// fails.
bool AddAccepted(ClassRecord* klass, AcceptedSet& accepted, std::string& error)
{
    const std::string name = FullName(klass);
    if (accepted.count(name) != 0)
        return true;
    auto layout = std::make_unique<Layout>();
    if (!LayoutOf(klass, *layout, error))
        return false;
    const Layout* raw = layout.get();
    // The entry is made before the recursion, so a class that refers to itself, directly or in a
    // circle, is found on the next visit and the recursion ends.
    accepted.emplace(name, std::move(layout));
    for (const MemberKind& kind : raw->m_Kinds)
        if (kind.m_BinaryType == kBinaryClass && !AddAccepted(kind.m_Class, accepted, error))
            return false;
    return true;
}

// Returns the shared set for a root class, or null with `error` set. The lock covers look-up and
// building; once stored, a set is no longer changed, so callers read it without the lock.
const AcceptedSet* AcceptedSetOf(ClassRecord* rootClass, std::string& error)
{
    static std::mutex s_Mutex;
    // The map is never destroyed and a finished set is never removed, so the returned pointers and
    // the layouts in them stay good until the process ends.
    static auto* const s_Sets = new std::unordered_map<const ClassRecord*, std::unique_ptr<AcceptedSet>>;
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::unique_ptr<AcceptedSet>& slot = (*s_Sets)[rootClass];
    if (!slot)
    {
        auto set = std::make_unique<AcceptedSet>();
        if (!AddAccepted(rootClass, *set, error))
        {
            // Removes the empty slot that the look-up made. A later call for the same class then
            // tries again and reports its error.
            s_Sets->erase(rootClass);
            return nullptr;
        }
        slot = std::move(set);
    }
    return slot.get();
}

// Reads one message. ParseAll turns bytes into ParsedObject entries, Resolve checks the links
// between them and Build makes the managed objects. No managed object is created unless the first
// two passes succeed.
class Reader
{
public:
    // Neither the data nor the limits are copied. Both must stay in place until Read returns, as
    // Build still copies primitive values out of the data.
    Reader(const uint8_t* data, size_t size, ClassRecord* rootClass, const std::vector<BinaryFormatterArrayLimit>& limits)
        : m_Data(data), m_Size(size), m_RootClass(rootClass), m_Limits(limits)
    {
    }

    ObjectHeader* Read()
    {
        std::string error;
        m_Accepted = AcceptedSetOf(m_RootClass, error);
        if (m_Accepted == nullptr)
        {
            Fail(0, error);
            return nullptr;
        }
        if (!ParseAll() || !Resolve())
            return nullptr;
        return Build();
    }

    std::string m_Error;

private:
    // Keeps the first reason only, so a later and vaguer message can't replace it. The return
    // value is false in every case, which lets callers write "return Fail(...)".
    bool Fail(size_t offset, const std::string& reason)
    {
        if (m_Error.empty())
            m_Error = reason + " at offset " + std::to_string(offset);
        return false;
    }

    bool Need(size_t n)
    {
        // m_Pos never exceeds m_Size, so the subtraction can't wrap, whereas m_Pos + n could for a
        // large n.
        if (m_Size - m_Pos < n)
            return Fail(m_Pos, "the data ends inside a record");
        return true;
    }
    bool GetU8(uint8_t& v)
    {
        if (!Need(1))
            return false;
        v = m_Data[m_Pos++];
        return true;
    }
    bool GetI32(int32_t& v)
    {
        if (!Need(4))
            return false;
        // memcpy, because a number in the data may lie at any address, aligned or not.
        std::memcpy(&v, m_Data + m_Pos, 4);
        m_Pos += 4;
        return true;
    }
    // Reverses PutString: 0xAC 0x02 gives 44 + (2 << 7) = 300.
    bool GetString(std::string& s)
    {
        const size_t at = m_Pos;
        size_t length = 0;
        for (int shift = 0;; shift += 7)
        {
            uint8_t byte;
            if (!GetU8(byte))
                return false;
            // The fifth byte can add only 4 more bits to a 32-bit length. The mask also covers the
            // continuation bit, so the loop ends here at the latest and the shift never goes
            // beyond 28.
            if (shift == 28 && (byte & 0xF0) != 0)
                return Fail(at, "a string length is out of range");
            length |= static_cast<size_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                break;
        }
        // Tested before the characters are copied, so the length in the data doesn't decide how
        // much memory is taken.
        if (length > kMaxNameLength)
            return Fail(at, "a name is too long");
        if (!Need(length))
            return false;
        s.assign(reinterpret_cast<const char*>(m_Data + m_Pos), length);
        m_Pos += length;
        return true;
    }

    // Null means that the class can't be reached from the root class. Names from the data are
    // looked up only in this set, so a file can't bring in another registered class.
    const Layout* AcceptedLayout(const std::string& name) const
    {
        auto found = m_Accepted->find(name);
        return found != m_Accepted->end() ? found->second.get() : nullptr;
    }

    // Libraries and objects share one set of ids. Id 0 is kept back, as m_Reference uses 0 for
    // null.
    bool ClaimId(int32_t id, size_t offset)
    {
        if (id == 0)
            return Fail(offset, "an object id is 0");
        if (!m_Ids.insert(id).second)
            return Fail(offset, "id " + std::to_string(id) + " is declared twice");
        return true;
    }

    bool ParseAll()
    {
        uint8_t type;
        if (!GetU8(type))
            return false;
        if (type != kSerializationHeader)
            return Fail(0, "the data does not start with a serialization header");
        int32_t headerId, major, minor;
        // The header id is read to move past it and is not checked.
        if (!GetI32(m_RootId) || !GetI32(headerId) || !GetI32(major) || !GetI32(minor))
            return false;
        // Offset 9 is where the major version starts: 1 byte of record type, 4 of root id and 4 of
        // header id.
        if (major != 1 || minor != 0)
            return Fail(9, "the format version is not 1.0");
        for (;;)
        {
            // Start of the record. The parsers get it to compute offsets for messages: the id lies
            // at `at + 1` and what follows it at `at + 5`.
            const size_t at = m_Pos;
            if (m_Pos == m_Size)
                return Fail(at, "the data ends before the message end");
            // Can't fail, as the test above made sure that a byte is left.
            GetU8(type);
            bool ok;
            switch (type)
            {
            case kBinaryLibrary: ok = ParseLibrary(at); break;
            case kClassWithMembersAndTypes: ok = ParseClassWithMembersAndTypes(at); break;
            case kClassWithId: ok = ParseClassWithId(at); break;
            case kArraySinglePrimitive: ok = ParseArraySinglePrimitive(at); break;
            case kBinaryArray: ok = ParseBinaryArray(at); break;
            case kMessageEnd:
                // The message must fill the data exactly; anything after the end record is an
                // error.
                if (m_Pos != m_Size)
                    return Fail(m_Pos, "bytes follow the message end");
                return true;
            default:
                return Fail(at, "record type " + std::to_string(type) + " (" + RecordTypeName(type) + ") is not accepted");
            }
            if (!ok)
                return false;
        }
    }

    bool ParseLibrary(size_t at)
    {
        int32_t id;
        std::string name;
        if (!GetI32(id) || !ClaimId(id, at + 1) || !GetString(name))
            return false;
        // Only the assembly name is kept, for CheckLibrary to compare.
        m_Libraries.emplace(id, AssemblyPart(name));
        return true;
    }

    // A library id declared before, whose assembly holds the class.
    bool CheckLibrary(int32_t library, const ClassRecord* klass, size_t at)
    {
        auto found = m_Libraries.find(library);
        if (found == m_Libraries.end())
            return Fail(at, "library id " + std::to_string(library) + " is not declared");
        if (found->second != klass->m_Image->m_AssemblyName)
            return Fail(at, "class " + FullName(klass) + " is not in library " + found->second);
        return true;
    }

    // Reads a record that describes its own class. Names, types and libraries must agree with the
    // registered class. The members may come in another order, and some may be absent; an absent
    // one is left as ObjectNew made it.
    bool ParseClassWithMembersAndTypes(size_t at)
    {
        ParsedObject object{};
        object.m_Kind = ParsedKind::Class;
        object.m_Offset = at;
        std::string name;
        int32_t count;
        if (!GetI32(object.m_Id) || !ClaimId(object.m_Id, at + 1) || !GetString(name))
            return false;
        const Layout* accepted = AcceptedLayout(name);
        if (accepted == nullptr)
            return Fail(at + 5, "class " + name + " is not accepted here");
        const size_t countAt = m_Pos;
        if (!GetI32(count))
            return false;
        // Bounds the count before anything is sized by it. A lower count than the class declares
        // is allowed.
        if (count < 0 || static_cast<size_t>(count) > accepted->m_Fields.size())
            return Fail(countAt, "class " + name + " has " + std::to_string(count) + " members, more than it declares");
        // A layout of its own for this record, because the values follow in the file's member
        // order, not in declaration order.
        auto layout = std::make_unique<Layout>();
        layout->m_Class = accepted->m_Class;
        layout->m_ClassName = accepted->m_ClassName;
        for (int32_t i = 0; i < count; ++i)
        {
            const size_t nameAt = m_Pos;
            std::string member;
            if (!GetString(member))
                return false;
            // Finds the member by name; the index then gives both the field and its kind. Reaching
            // the end means that the class has no such member.
            size_t index = 0;
            while (index < accepted->m_Fields.size() && member != accepted->m_Fields[index]->m_Name)
                ++index;
            if (index == accepted->m_Fields.size())
                return Fail(nameAt, "class " + name + " has no member " + member);
            for (const FieldRecord* seen : layout->m_Fields)
                if (seen == accepted->m_Fields[index])
                    return Fail(nameAt, "member " + member + " appears twice");
            layout->m_Fields.push_back(accepted->m_Fields[index]);
            layout->m_Kinds.push_back(accepted->m_Kinds[index]);
        }
        // All binary types come before the first type info, so they are collected first and
        // compared in the loop below.
        std::vector<uint8_t> binaryTypes(static_cast<size_t>(count));
        const size_t typesAt = m_Pos;
        for (uint8_t& binaryType : binaryTypes)
            if (!GetU8(binaryType))
                return false;
        for (int32_t i = 0; i < count; ++i)
        {
            // The expected kind comes from the registered field, not from the data. It also
            // decides which type info is read next, which is sound only after the binary type was
            // found equal.
            const MemberKind& expected = layout->m_Kinds[static_cast<size_t>(i)];
            const std::string member = layout->m_Fields[static_cast<size_t>(i)]->m_Name;
            const size_t infoAt = m_Pos;
            if (binaryTypes[static_cast<size_t>(i)] != expected.m_BinaryType)
                return Fail(typesAt + static_cast<size_t>(i), "member " + member + " has another type than " + name + " declares");
            if (expected.m_BinaryType == kBinaryPrimitive || expected.m_BinaryType == kBinaryPrimitiveArray)
            {
                uint8_t primitive;
                if (!GetU8(primitive))
                    return false;
                if (primitive != expected.m_Primitive)
                    return Fail(infoAt, "member " + member + " has another type than " + name + " declares");
            }
            else
            {
                std::string typeName;
                if (!GetString(typeName))
                    return false;
                if (typeName != expected.m_TypeName)
                    return Fail(infoAt, "member " + member + " has another type than " + name + " declares");
                if (expected.m_BinaryType == kBinaryClass)
                {
                    int32_t library;
                    if (!GetI32(library) || !CheckLibrary(library, expected.m_Class, infoAt))
                        return false;
                }
            }
        }
        int32_t library;
        const size_t libraryAt = m_Pos;
        if (!GetI32(library) || !CheckLibrary(library, accepted->m_Class, libraryAt))
            return false;
        object.m_Class = accepted->m_Class;
        // The raw pointers are taken before the layout moves into m_OwnedLayouts. The move hands
        // over ownership and leaves the layout at its address, so the pointers stay good.
        object.m_Layout = layout.get();
        m_ClassLayouts.emplace(object.m_Id, layout.get());
        m_OwnedLayouts.push_back(std::move(layout));
        if (!ParseValues(object))
            return false;
        Add(std::move(object));
        return true;
    }

    // An object whose class was described by an earlier record. That record must come first in the
    // data, as its layout is looked up at once.
    bool ParseClassWithId(size_t at)
    {
        ParsedObject object{};
        object.m_Kind = ParsedKind::Class;
        object.m_Offset = at;
        int32_t metadata;
        if (!GetI32(object.m_Id) || !ClaimId(object.m_Id, at + 1) || !GetI32(metadata))
            return false;
        auto found = m_ClassLayouts.find(metadata);
        if (found == m_ClassLayouts.end())
            return Fail(at + 5, "class record " + std::to_string(metadata) + " is not declared");
        object.m_Layout = found->second;
        object.m_Class = found->second->m_Class;
        if (!ParseValues(object))
            return false;
        Add(std::move(object));
        return true;
    }

    // Adds exactly one entry to m_Values per member, in layout order; Resolve and Build rely on
    // the indices matching.
    bool ParseValues(ParsedObject& object)
    {
        for (const MemberKind& kind : object.m_Layout->m_Kinds)
        {
            const size_t at = m_Pos;
            if (kind.m_BinaryType == kBinaryPrimitive)
            {
                const size_t size = PrimitiveSize(kind.m_Primitive);
                if (!Need(size))
                    return false;
                // Build copies this byte straight into a Boolean field, so other values have to be
                // refused here.
                if (kind.m_Primitive == kPrimitiveBoolean && m_Data[m_Pos] > 1)
                    return Fail(at, "a Boolean is neither 0 nor 1");
                m_Pos += size;
                // A primitive keeps its offset and a reference of 0. Resolve tells it from a null
                // reference by the member's kind.
                object.m_Values.push_back({at, 0});
                continue;
            }
            int32_t reference = 0;
            if (!GetReference(reference))
                return false;
            object.m_Values.push_back({at, reference});
        }
        return true;
    }

    // Takes a null record or a member reference and nothing else, so an object nested in place of
    // a reference is an error. Null comes back as 0.
    bool GetReference(int32_t& reference)
    {
        const size_t at = m_Pos;
        uint8_t type;
        if (!GetU8(type))
            return false;
        if (type == kObjectNull)
        {
            reference = 0;
            return true;
        }
        if (type != kMemberReference)
            return Fail(at, "record type " + std::to_string(type) + " is not a reference");
        if (!GetI32(reference))
            return false;
        // An explicit 0 would be mistaken for null later.
        if (reference == 0)
            return Fail(at + 1, "a reference names id 0");
        return true;
    }

    bool ParseArraySinglePrimitive(size_t at)
    {
        ParsedObject object{};
        object.m_Kind = ParsedKind::PrimitiveArray;
        object.m_Offset = at;
        if (!GetI32(object.m_Id) || !ClaimId(object.m_Id, at + 1) || !GetI32(object.m_Length0) || !GetU8(object.m_Primitive))
            return false;
        if (object.m_Length0 < 0)
            return Fail(at + 5, "an array length is negative");
        const size_t size = PrimitiveSize(object.m_Primitive);
        // Must precede CheckPrimitiveValues, which divides by this size.
        if (size == 0)
            return Fail(at + 9, "primitive type " + std::to_string(object.m_Primitive) + " is not accepted");
        object.m_Class = PrimitiveClass(object.m_Primitive);
        object.m_DataOffset = m_Pos;
        if (!CheckPrimitiveValues(object, static_cast<size_t>(object.m_Length0)))
            return false;
        Add(std::move(object));
        return true;
    }

    // Checks that `count` values are present and moves past them without copying. The data offset
    // has to be stored before this call.
    bool CheckPrimitiveValues(const ParsedObject& object, size_t count)
    {
        const size_t size = PrimitiveSize(object.m_Primitive);
        // Dividing the rest of the data avoids an overflow of count * size. With 10 bytes left and
        // 4-byte values, 10 / 4 is 2, so a count of 3 fails.
        if (count > (m_Size - m_Pos) / size)
            return Fail(m_Pos, "the data ends inside an array");
        if (object.m_Primitive == kPrimitiveBoolean)
            for (size_t i = 0; i < count; ++i)
                if (m_Data[m_Pos + i] > 1)
                    return Fail(m_Pos + i, "a Boolean is neither 0 nor 1");
        m_Pos += count * size;
        return true;
    }

    // Takes two forms: a two-dimensional array of primitives and a one-dimensional array of an
    // accepted class. The rank and array type have to agree before the lengths are read, since the
    // rank says how many there are.
    bool ParseBinaryArray(size_t at)
    {
        ParsedObject object{};
        object.m_Offset = at;
        uint8_t arrayType, binaryType;
        int32_t rank;
        if (!GetI32(object.m_Id) || !ClaimId(object.m_Id, at + 1) || !GetU8(arrayType) || !GetI32(rank))
            return false;
        if (!(arrayType == kArraySingle && rank == 1) && !(arrayType == kArrayRectangular && rank == 2))
            return Fail(at + 5, "only one-dimensional and rectangular two-dimensional arrays are accepted");
        const size_t lengthsAt = m_Pos;
        if (!GetI32(object.m_Length0) || (rank == 2 && !GetI32(object.m_Length1)))
            return false;
        // m_Length1 is still 0 for one dimension, so this test suits both forms.
        if (object.m_Length0 < 0 || object.m_Length1 < 0)
            return Fail(lengthsAt, "an array length is negative");
        const size_t typeAt = m_Pos;
        if (!GetU8(binaryType))
            return false;
        if (binaryType == kBinaryPrimitive && rank == 2)
        {
            object.m_Kind = ParsedKind::Rank2Array;
            if (!GetU8(object.m_Primitive))
                return false;
            if (PrimitiveSize(object.m_Primitive) == 0)
                return Fail(typeAt + 1, "primitive type " + std::to_string(object.m_Primitive) + " is not accepted");
            object.m_Class = PrimitiveClass(object.m_Primitive);
            object.m_DataOffset = m_Pos;
            // Multiplied in 64 bits, where two non-negative 32-bit lengths can't overflow. 65536 x
            // 65536 gives 4294967296 and is refused, where a 32-bit product would be 0.
            const uint64_t count = static_cast<uint64_t>(object.m_Length0) * static_cast<uint64_t>(object.m_Length1);
            if (count > INT32_MAX)
                return Fail(lengthsAt, "an array is too long");
            if (!CheckPrimitiveValues(object, static_cast<size_t>(count)))
                return false;
            Add(std::move(object));
            return true;
        }
        if (binaryType != kBinaryClass || rank != 1)
            return Fail(typeAt, "array element type " + std::to_string(binaryType) + " is not accepted");
        object.m_Kind = ParsedKind::ClassArray;
        std::string name;
        int32_t library;
        const size_t nameAt = m_Pos;
        if (!GetString(name))
            return false;
        const Layout* accepted = AcceptedLayout(name);
        if (accepted == nullptr)
            return Fail(nameAt, "class " + name + " is not accepted here");
        if (!GetI32(library) || !CheckLibrary(library, accepted->m_Class, nameAt))
            return false;
        // A run of nulls stands for many elements in a few bytes, so the size of the data does not
        // bound the length; this limit does.
        if (object.m_Length0 > kMaxReferenceArrayLength)
            return Fail(lengthsAt, "an array is too long");
        object.m_Class = accepted->m_Class;
        int32_t filled = 0;
        // Each pass reads one reference, one null or a run of nulls until the declared length is
        // reached.
        while (filled < object.m_Length0)
        {
            const size_t elementAt = m_Pos;
            uint8_t type;
            if (!GetU8(type))
                return false;
            int32_t nulls = 0;
            if (type == kObjectNullMultiple256)
            {
                uint8_t count;
                if (!GetU8(count))
                    return false;
                nulls = count;
            }
            else if (type == kObjectNullMultiple)
            {
                if (!GetI32(nulls))
                    return false;
            }
            else
            {
                // Goes back to the type byte so that GetReference can read the whole record; it
                // also handles a single null.
                m_Pos = elementAt;
                int32_t reference;
                if (!GetReference(reference))
                    return false;
                object.m_Values.push_back({elementAt, reference});
                ++filled;
                continue;
            }
            // A run of 0 or less would make no progress, and one that is too long would add more
            // elements than the array has. With length 5 and 3 filled, 2 is the most allowed.
            if (nulls < 1 || nulls > object.m_Length0 - filled)
                return Fail(elementAt, "a run of nulls does not fit the array");
            // One entry per null keeps the index in m_Values equal to the element's index, which
            // Build uses.
            for (int32_t i = 0; i < nulls; ++i)
                object.m_Values.push_back({elementAt, 0});
            filled += nulls;
        }
        Add(std::move(object));
        return true;
    }

    // The index holds positions rather than pointers, because the vector may move its elements
    // while it grows.
    void Add(ParsedObject&& object)
    {
        m_Index.emplace(object.m_Id, m_Objects.size());
        m_Objects.push_back(std::move(object));
    }

    // The most elements of that field, or -1 for no limit.
    void LimitOf(const Layout& layout, const FieldRecord* field, int32_t& length0, int32_t& length1) const
    {
        // Both class name and field name must match. If several limits name the same field, the
        // last one counts.
        length0 = length1 = -1;
        for (const BinaryFormatterArrayLimit& limit : m_Limits)
            if (layout.m_ClassName == limit.m_ClassName && std::strcmp(field->m_Name, limit.m_FieldName) == 0)
            {
                length0 = limit.m_Length0;
                length1 = limit.m_Length1;
            }
    }

    // Looks among objects only, so a reference to a library's id fails as not declared. The
    // pointer stays good because nothing is added to m_Objects after parsing.
    const ParsedObject* Target(const ParsedValue& value)
    {
        auto found = m_Index.find(value.m_Reference);
        if (found == m_Index.end())
        {
            Fail(value.m_Offset, "id " + std::to_string(value.m_Reference) + " is not declared");
            return nullptr;
        }
        return &m_Objects[found->second];
    }

    // Runs when all records are known, so a reference may point forward or back. Afterwards each
    // non-null reference leads to an object of the right type, and Build depends on that.
    bool Resolve()
    {
        auto root = m_Index.find(m_RootId);
        if (root == m_Index.end())
            return Fail(1, "the root id " + std::to_string(m_RootId) + " is not declared");
        const ParsedObject& rootObject = m_Objects[root->second];
        // The root must be of exactly the requested class; neither an array nor another accepted
        // class will do.
        if (rootObject.m_Kind != ParsedKind::Class || rootObject.m_Class != m_RootClass)
            return Fail(rootObject.m_Offset, "the root is not a " + FullName(m_RootClass));
        // Covers every object in the data, including those the root does not lead to, as Build
        // creates and links them all.
        for (const ParsedObject& object : m_Objects)
        {
            if (object.m_Kind == ParsedKind::ClassArray)
            {
                for (const ParsedValue& value : object.m_Values)
                {
                    if (value.m_Reference == 0)
                        continue;
                    const ParsedObject* target = Target(value);
                    if (target == nullptr)
                        return false;
                    if (target->m_Kind != ParsedKind::Class || target->m_Class != object.m_Class)
                        return Fail(value.m_Offset, "an element of a " + FullName(object.m_Class) + " array has another type");
                }
                continue;
            }
            // Primitive arrays hold no references, so nothing is left to check for them.
            if (object.m_Kind != ParsedKind::Class)
                continue;
            for (size_t i = 0; i < object.m_Values.size(); ++i)
            {
                const MemberKind& kind = object.m_Layout->m_Kinds[i];
                const ParsedValue& value = object.m_Values[i];
                if (kind.m_BinaryType == kBinaryPrimitive || value.m_Reference == 0)
                    continue;
                const FieldRecord* field = object.m_Layout->m_Fields[i];
                const ParsedObject* target = Target(value);
                if (target == nullptr)
                    return false;
                // Compares what the field declares with what the target record is. Without this,
                // Build would store an object of one type in a field of another.
                bool typeMatches;
                if (kind.m_Rank == 0)
                    typeMatches = target->m_Kind == ParsedKind::Class && target->m_Class == kind.m_Class;
                else if (kind.m_BinaryType == kBinaryPrimitiveArray)
                    typeMatches = target->m_Kind == ParsedKind::PrimitiveArray && target->m_Primitive == kind.m_Primitive;
                else if (kind.m_BinaryType == kBinarySystemClass)
                    typeMatches = target->m_Kind == ParsedKind::Rank2Array && target->m_Primitive == kind.m_Primitive;
                else
                    typeMatches = target->m_Kind == ParsedKind::ClassArray && target->m_Class == kind.m_Class;
                if (!typeMatches)
                    return Fail(value.m_Offset, std::string("member ") + field->m_Name + " refers to an object of another type");
                int32_t limit0, limit1;
                // A limit belongs to the field, so it can be tested only here, where the field
                // that refers to the array is known. The message gives the array's offset, not the
                // reference's.
                LimitOf(*object.m_Layout, field, limit0, limit1);
                if (kind.m_Rank == 1 && limit0 >= 0 && target->m_Length0 > limit0)
                    return Fail(target->m_Offset, std::string("array ") + field->m_Name + " holds more than " + std::to_string(limit0) + " elements");
                // Each dimension is compared with its own limit, and a negative limit leaves that
                // dimension open. With limits 4 and 8, an array of 5 x 2 fails though it has fewer
                // elements than 4 x 8.
                if (kind.m_Rank == 2 && ((limit0 >= 0 && target->m_Length0 > limit0) || (limit1 >= 0 && target->m_Length1 > limit1)))
                    return Fail(target->m_Offset, std::string("array ") + field->m_Name + " holds more than " + std::to_string(limit0) + " x " +
                                                      std::to_string(limit1) + " elements");
            }
        }
        return true;
    }

    ObjectHeader* Build()
    {
        // the objects are held where the collector sees them until the root holds them
        ArrayObject* made = ArrayNew(Corlib().m_Object, static_cast<int>(m_Objects.size()));
        // The first pass creates every object and fills the primitive arrays. References wait for
        // the second pass, since a target may come later in the list or be part of a cycle.
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            const ParsedObject& object = m_Objects[i];
            ObjectHeader* instance = nullptr;
            switch (object.m_Kind)
            {
            case ParsedKind::Class: instance = ObjectNew(object.m_Class); break;
            case ParsedKind::PrimitiveArray:
            case ParsedKind::ClassArray: instance = ArrayNew(object.m_Class, object.m_Length0); break;
            case ParsedKind::Rank2Array: instance = Array2New(object.m_Class, object.m_Length0, object.m_Length1); break;
            }
            *made->ReferenceAt(static_cast<int>(i)) = instance;
            if (object.m_Kind == ParsedKind::PrimitiveArray || object.m_Kind == ParsedKind::Rank2Array)
            {
                ArrayObject* array = static_cast<ArrayObject*>(instance);
                // Parsing has checked that these bytes lie within the data.
                std::memcpy(array->Data(), m_Data + object.m_DataOffset, static_cast<size_t>(array->m_Length) * PrimitiveSize(object.m_Primitive));
            }
        }
        // Resolve has found every id that is passed in here, so the look-up with [] adds no entry.
        auto instanceOf = [&](int32_t id) { return *made->ReferenceAt(static_cast<int>(m_Index[id])); };
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            const ParsedObject& object = m_Objects[i];
            ObjectHeader* instance = *made->ReferenceAt(static_cast<int>(i));
            if (object.m_Kind == ParsedKind::ClassArray)
            {
                ArrayObject* array = static_cast<ArrayObject*>(instance);
                // Null elements are skipped and stay as the new array holds them.
                for (size_t e = 0; e < object.m_Values.size(); ++e)
                    if (object.m_Values[e].m_Reference != 0)
                        *array->ReferenceAt(static_cast<int>(e)) = instanceOf(object.m_Values[e].m_Reference);
                continue;
            }
            if (object.m_Kind != ParsedKind::Class)
                continue;
            // Members are matched by index across m_Values, m_Fields and m_Kinds, all in the
            // file's order.
            for (size_t m = 0; m < object.m_Values.size(); ++m)
            {
                const FieldRecord* field = object.m_Layout->m_Fields[m];
                const MemberKind& kind = object.m_Layout->m_Kinds[m];
                void* address = FieldAddress(instance, field);
                if (kind.m_BinaryType == kBinaryPrimitive)
                    std::memcpy(address, m_Data + object.m_Values[m].m_Offset, PrimitiveSize(kind.m_Primitive));
                else if (object.m_Values[m].m_Reference != 0)
                    *static_cast<ObjectHeader**>(address) = instanceOf(object.m_Values[m].m_Reference);
            }
        }
        return instanceOf(m_RootId);
    }

    const uint8_t* m_Data;
    size_t m_Size;
    // Next byte to read; at most m_Size, which Need relies on.
    size_t m_Pos = 0;
    ClassRecord* m_RootClass;
    const std::vector<BinaryFormatterArrayLimit>& m_Limits;
    int32_t m_RootId = 0;
    const AcceptedSet* m_Accepted = nullptr;
    std::unordered_map<int32_t, std::string> m_Libraries; // id -> assembly name
    std::unordered_map<int32_t, const Layout*> m_ClassLayouts; // class record's object id -> members
    // Owns the layouts that m_ClassLayouts and the parsed objects point to, so it has to live as
    // long as they are used.
    std::vector<std::unique_ptr<Layout>> m_OwnedLayouts;
    // Object id to position in m_Objects. Unlike m_Ids it leaves out libraries.
    std::unordered_map<int32_t, size_t> m_Index;
    std::vector<ParsedObject> m_Objects;
    std::unordered_set<int32_t> m_Ids;
};
} // namespace

// Appends the message to `out` and leaves what it already holds. `error` may be null and is
// written on failure only.
bool BinaryFormatterSerialize(ObjectHeader* root, std::vector<uint8_t>& out, std::string* error)
{
    if (root == nullptr)
    {
        if (error != nullptr)
            *error = "there is no object to serialize";
        return false;
    }
    // Written to a buffer of its own first, so `out` is unchanged when an object in the middle of
    // the graph can't be written.
    std::vector<uint8_t> bytes;
    Writer writer(bytes);
    if (!writer.Write(root))
    {
        if (error != nullptr)
            *error = writer.m_Error;
        return false;
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

// Returns the root, or null with the reason in `error` if that is not null. `rootClass` fixes
// which classes the data may name; `limits` caps the arrays of single fields.
ObjectHeader* BinaryFormatterDeserialize(const uint8_t* data, size_t size, ClassRecord* rootClass,
                                         const std::vector<BinaryFormatterArrayLimit>& limits, std::string* error)
{
    Reader reader(data, size, rootClass, limits);
    ObjectHeader* root = size == 0 ? nullptr : reader.Read();
    if (root == nullptr && error != nullptr)
        *error = size == 0 ? std::string("the data is empty at offset 0") : reader.m_Error;
    return root;
}

// Registers the class on first use and returns the same record from then on; initialization of a
// local static runs once even with several threads. It adds no fields to those of ExceptionObject.
ClassRecord* SerializationExceptionClass()
{
    static ClassRecord* const s_Class = [] {
        ClassRecord* c = Detail::ClassBegin("mscorlib.dll", "System.Runtime.Serialization", "SerializationException",
                                            Corlib().m_SystemException, ClassKind::Class, kTypeAttrPublic | kTypeAttrSerializable,
                                            sizeof(ExceptionObject), kReferenceSize);
        Detail::ClassEnd(c, nullptr);
        return c;
    }();
    return s_Class;
}

// Turns a null root into a SerializationException whose message is the reader's text, with the
// offset where reading stopped.
ObjectHeader* BinaryFormatterDeserializeOrRaise(const uint8_t* data, size_t size, ClassRecord* rootClass,
                                                const std::vector<BinaryFormatterArrayLimit>& limits)
{
    std::string error;
    ObjectHeader* root = BinaryFormatterDeserialize(data, size, rootClass, limits, &error);
    if (root == nullptr)
        Raise(ExceptionNew(SerializationExceptionClass(), error.c_str()));
    return root;
}

void BinaryFormatterSerializeOrRaise(ObjectHeader* root, std::vector<uint8_t>& out)
{
    std::string error;
    if (!BinaryFormatterSerialize(root, out, &error))
        Raise(ExceptionNew(SerializationExceptionClass(), error.c_str()));
}

// Copies a graph by writing it and reading it back. Objects that are shared or form a cycle inside
// the graph are shared in the same way in the copy, while fields that aren't serialized are not
// carried over. Null gives null; a graph that can't be written or read raises.
ObjectHeader* BinaryFormatterDeepClone(ObjectHeader* root)
{
    if (root == nullptr)
        return nullptr;
    std::vector<uint8_t> bytes;
    BinaryFormatterSerializeOrRaise(root, bytes);
    // The root's own class serves as the expected class, so an array as root raises here. The
    // empty list means no array limits.
    return BinaryFormatterDeserializeOrRaise(bytes.data(), bytes.size(), root->m_Class, {});
}
} // namespace Managed
