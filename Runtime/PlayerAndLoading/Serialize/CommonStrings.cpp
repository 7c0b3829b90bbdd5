/*
 * Stores the common names as one packed, constant run of characters and finds the stored copy of a
 * given text. A single list macro expands once into struct members and once into their
 * initialisers, so sizes and contents stay in step. The named literals and the buffer bounds are
 * addresses inside that block. The table's constructor walks the block from begin to end and files
 * a hash and a pointer for each text in one of 19 buckets. A lookup returns a pointer into the
 * block, so subtracting the block's begin from it gives the text's offset.
 */
#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"

#include <cstring>
#include <vector>

namespace
{
// The block, in its fixed order; offsets into it are part of the stored type trees.
#define ORVEX_COMMON_STRINGS(X)                                                                     \
    X(AABB, "AABB") X(AnimationClip, "AnimationClip") X(AnimationCurve, "AnimationCurve")            \
    X(AnimationState, "AnimationState") X(Array, "Array") X(Base, "Base") X(BitField, "BitField")   \
    X(bitset, "bitset") X(bool, "bool") X(char, "char") X(ColorRGBA, "ColorRGBA")                  \
    X(Component, "Component") X(data, "data") X(deque, "deque") X(double, "double")                \
    X(dynamic_array, "dynamic_array") X(FastPropertyName, "FastPropertyName") X(first, "first")    \
    X(float, "float") X(Font, "Font") X(GameObject, "GameObject") X(Generic_Mono, "Generic Mono")  \
    X(GradientNEW, "GradientNEW") X(GUID, "GUID") X(GUIStyle, "GUIStyle") X(int, "int")            \
    X(list, "list") X(long_long, "long long") X(map, "map") X(Matrix4x4f, "Matrix4x4f")            \
    X(MdFour, "MdFour") X(MonoBehaviour, "MonoBehaviour") X(MonoScript, "MonoScript")              \
    X(m_ByteSize, "m_ByteSize") X(m_Curve, "m_Curve")                                              \
    X(m_EditorClassIdentifier, "m_EditorClassIdentifier") X(m_EditorHideFlags, "m_EditorHideFlags") \
    X(m_Enabled, "m_Enabled") X(m_ExtensionPtr, "m_ExtensionPtr") X(m_GameObject, "m_GameObject")  \
    X(m_Index, "m_Index") X(m_IsArray, "m_IsArray") X(m_IsStatic, "m_IsStatic")                    \
    X(m_MetaFlag, "m_MetaFlag") X(m_Name, "m_Name") X(m_ObjectHideFlags, "m_ObjectHideFlags")      \
    X(m_PrefabInternal, "m_PrefabInternal") X(m_PrefabParentObject, "m_PrefabParentObject")        \
    X(m_Script, "m_Script") X(m_StaticEditorFlags, "m_StaticEditorFlags") X(m_Type, "m_Type")      \
    X(m_Version, "m_Version") X(Object, "Object") X(pair, "pair")                                  \
    X(PPtr_Component, "PPtr<Component>") X(PPtr_GameObject, "PPtr<GameObject>")                    \
    X(PPtr_Material, "PPtr<Material>") X(PPtr_MonoBehaviour, "PPtr<MonoBehaviour>")                \
    X(PPtr_MonoScript, "PPtr<MonoScript>") X(PPtr_Object, "PPtr<Object>")                          \
    X(PPtr_Prefab, "PPtr<Prefab>") X(PPtr_Sprite, "PPtr<Sprite>") X(PPtr_TextAsset, "PPtr<TextAsset>") \
    X(PPtr_Texture, "PPtr<Texture>") X(PPtr_Texture2D, "PPtr<Texture2D>")                          \
    X(PPtr_Transform, "PPtr<Transform>") X(Prefab, "Prefab") X(Quaternionf, "Quaternionf")         \
    X(Rectf, "Rectf") X(RectInt, "RectInt") X(RectOffset, "RectOffset") X(second, "second")        \
    X(set, "set") X(short, "short") X(size, "size") X(SInt16, "SInt16") X(SInt32, "SInt32")        \
    X(SInt64, "SInt64") X(SInt8, "SInt8") X(staticvector, "staticvector") X(string, "string")      \
    X(TextAsset, "TextAsset") X(TextMesh, "TextMesh") X(Texture, "Texture") X(Texture2D, "Texture2D") \
    X(Transform, "Transform") X(TypelessData, "TypelessData") X(UInt16, "UInt16") X(UInt32, "UInt32") \
    X(UInt64, "UInt64") X(UInt8, "UInt8") X(unsigned_int, "unsigned int")                          \
    X(unsigned_long_long, "unsigned long long") X(unsigned_short, "unsigned short")                \
    X(vector, "vector") X(Vector2f, "Vector2f") X(Vector3f, "Vector3f") X(Vector4f, "Vector4f")    \
    X(m_ScriptingClassIdentifier, "m_ScriptingClassIdentifier") X(Empty, "")

// One struct of char arrays laid out without padding gives one contiguous buffer whose member
// offsets are the texts' offsets.
struct CommonStringBlock
{
// sizeof counts the terminating NUL: "AABB" takes bytes 0 to 4, AnimationClip starts at 5 and
// AnimationCurve at 19. Inserting, removing or reordering a name shifts the offsets of those after
// it.
#define ORVEX_CS_MEMBER(id, text) char s_##id[sizeof(text)];
    ORVEX_COMMON_STRINGS(ORVEX_CS_MEMBER)
#undef ORVEX_CS_MEMBER
};
// Alignment 1 leaves no reason for padding between members; a member of a wider type would fail
// here.
static_assert(alignof(CommonStringBlock) == 1, "the block must be one packed run of texts");

const CommonStringBlock kBlock = {
#define ORVEX_CS_VALUE(id, text) text,
    ORVEX_COMMON_STRINGS(ORVEX_CS_VALUE)
#undef ORVEX_CS_VALUE
};

const char* BlockBegin()
{
    return reinterpret_cast<const char*>(&kBlock);
}
} // namespace

namespace CommonString
{
// These are constant addresses, so they are set before any dynamic initialiser runs. The header's
// extern declarations must be seen first, because a namespace-scope const would otherwise have
// internal linkage.
#define ORVEX_CS_NAMED(id) const char* const gLiteral_##id = kBlock.s_##id;
ORVEX_CS_NAMED(AABB)
ORVEX_CS_NAMED(Array)
ORVEX_CS_NAMED(Base)
ORVEX_CS_NAMED(bool)
ORVEX_CS_NAMED(char)
ORVEX_CS_NAMED(data)
ORVEX_CS_NAMED(double)
ORVEX_CS_NAMED(first)
ORVEX_CS_NAMED(float)
ORVEX_CS_NAMED(int)
ORVEX_CS_NAMED(map)
ORVEX_CS_NAMED(pair)
ORVEX_CS_NAMED(second)
ORVEX_CS_NAMED(size)
ORVEX_CS_NAMED(SInt16)
ORVEX_CS_NAMED(SInt64)
ORVEX_CS_NAMED(SInt8)
ORVEX_CS_NAMED(string)
ORVEX_CS_NAMED(TypelessData)
ORVEX_CS_NAMED(UInt16)
ORVEX_CS_NAMED(UInt64)
ORVEX_CS_NAMED(UInt8)
ORVEX_CS_NAMED(vector)
ORVEX_CS_NAMED(Empty)
#undef ORVEX_CS_NAMED
const char* const gLiteral_unsigned_int = kBlock.s_unsigned_int;
} // namespace CommonString

const char* GetCommonStringBufferBegin()
{
    return BlockBegin();
}

// One past the NUL of the last text, so the range is half-open and this pointer itself is not a
// common string.
const char* GetCommonStringBufferEnd()
{
    return BlockBegin() + sizeof(CommonStringBlock);
}

// For "int" the value goes 0x69, 0x6FE, 0x7054. The result must not depend on the platform's char
// signedness, hence the signed char pointer.
uint32_t CommonStringHash(const char* text)
{
    uint32_t h = 0;
    for (const signed char* p = reinterpret_cast<const signed char*>(text); *p != 0; ++p)
    {
        // Sign extension makes a byte such as 0xE9 count as -23, added modulo 2^32.
        h = (h << 4) + uint32_t(int32_t(*p));
        // The top four bits are folded into bits 4 to 7 and then cleared, so h stays below 2^28
        // and the next shift loses nothing: 0x12345678 becomes 0x02345668.
        const uint32_t g = h & 0xF0000000u;
        h = (h ^ (g >> 24)) & ~g;
    }
    return h;
}

struct CommonStringTable::Entry
{
    // The full hash, not the bucket index, so Find can reject most unequal texts of the same
    // bucket without a strcmp.
    uint32_t hash;
    const char* text;
};

// Plain heap, not a memory label: the table lives as long as the process and is destroyed after
// the player has already torn its labelled allocators down.
struct CommonStringTable::Bucket
{
    std::vector<Entry> entries;
};

CommonStringTable::CommonStringTable() : m_Buckets(new Bucket[kBucketCount])
{
    // Stepping by length plus one lands on the next text only because the block has no gaps: from
    // "AABB" at 0 to "AnimationClip" at 5.
    for (const char* p = GetCommonStringBufferBegin(); p < GetCommonStringBufferEnd(); p += std::strlen(p) + 1)
    {
        const uint32_t hash = CommonStringHash(p);
        // "int" hashes to 0x7054, which is 28756, and goes into bucket 28756 % 19 = 9. The entry
        // borrows the block's text and copies nothing.
        m_Buckets[hash % kBucketCount].entries.push_back(Entry{hash, p});
    }
}

CommonStringTable::~CommonStringTable()
{
    // Frees only the buckets and their entries; the texts belong to the static block, so pointers
    // returned by Find stay usable.
    delete[] m_Buckets;
}

const CommonStringTable& CommonStringTable::Get()
{
    // Built on first use rather than by a static initialiser: type trees may be generated from
    // other static initialisers, and a function-local static is ready whenever it is reached.
    static const CommonStringTable table;
    return table;
}

const char* CommonStringTable::Find(const char* text) const
{
    if (text == nullptr)
        return nullptr;
    // A plain range test that saves hashing. It does not check for the start of a text: a pointer
    // to offset 1 comes back unchanged and reads "ABB".
    if (IsCommonString(text))
        return text;
    const uint32_t hash = CommonStringHash(text);
    const Bucket& bucket = m_Buckets[hash % kBucketCount];
    // Equal hashes do not prove equal texts, so strcmp decides.
    for (const Entry& e : bucket.entries)
        if (e.hash == hash && std::strcmp(e.text, text) == 0)
            return e.text;
    return nullptr;
}

const char* FindCommonString(const char* text)
{
    return CommonStringTable::Get().Find(text);
}
