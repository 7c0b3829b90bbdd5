/*
 * Serialises an object by walking its type tree, with JSON fields laid over a default object's
 * bytes. One recursive walk moves through three things in step: the tree, the JSON (absent where
 * nothing is given) and a cursor in the defaults. Where JSON is given it is checked and written,
 * but the matching default bytes are still consumed, so the cursor stays aligned with the tree. At
 * the end the cursor must stand exactly at the end of the defaults. The same walk without JSON
 * re-emits an object's bytes in the opposite byte order.
 */
#include "PlayerData/Builder/Internal/TreeJsonEncoder.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
using Bytes = std::vector<unsigned char>;

// Reads the default object's bytes; a null buffer stands for a fresh element (all zeros, arrays
// empty).
struct DefaultCursor
{
    const Bytes* bytes = nullptr;
    size_t position = 0;
    // Stays set once a read has gone past the end. The walk carries on with zeros, and WalkObject
    // reports the mismatch afterwards.
    bool overrun = false;

    void Read(unsigned char* into, size_t n)
    {
        if (n == 0)
            return;
        if (bytes == nullptr)
        {
            std::memset(into, 0, n);
            return;
        }
        // The position is pinned to the end, so further non-empty reads fail the same way and the
        // zeros keep array counts at 0.
        if (position + n > bytes->size())
        {
            overrun = true;
            std::memset(into, 0, n);
            position = bytes->size();
            return;
        }
        std::memcpy(into, bytes->data() + position, n);
        position += n;
    }
    // Rounds up to a multiple of four from the object's first byte: 5 becomes 8 and 8 stays. A
    // fresh element has no position to keep.
    void Align()
    {
        if (bytes != nullptr)
            position = (position + 3) & ~size_t(3);
    }
};

bool IsOneOf(const char* type, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (std::strcmp(type, n) == 0)
            return true;
    return false;
}

// Walks the tree for one object. In each walking method a null json means "take the default", and
// a null out means "consume the defaults but write nothing". The tree, resolver and error string
// are held by reference and must outlive the encoder.
class Encoder
{
public:
    void SetSkipUnknownRootFields(bool skip) { m_SkipUnknownRootFields = skip; }
    Encoder(const TypeTree& tree, const JsonReferenceResolver& resolver, std::string& error, bool swap = false)
        : m_Tree(tree), m_Resolver(resolver), m_Error(error), m_Children(tree.NodeCount()), m_Swap(swap)
    {
        // Children from the levels: depth-first order, each node one level below its father.
        std::vector<size_t> fathers;
        for (size_t i = 0; i < tree.NodeCount(); ++i)
        {
            const size_t level = tree.NodeAt(i).m_Level;
            // Cuts the chain of open ancestors back to this node's level, leaving its father last.
            // For levels 0, 1, 2, 1 the fourth node trims the chain to the root alone and becomes
            // the root's second child.
            fathers.resize(level);
            if (level > 0 && !fathers.empty())
                m_Children[fathers.back()].push_back(i);
            fathers.push_back(i);
        }
    }

    // Aligns the defaults and the output separately after the body, because their lengths may
    // differ once JSON has replaced a text or an array. Output padding counts from the start of
    // the vector, so out must begin empty for the object.
    bool Node(size_t index, const JsonValue* json, DefaultCursor& def, Bytes* out, const std::string& path)
    {
        if (!NodeBody(index, json, def, out, path))
            return false;
        if ((m_Tree.NodeAt(index).m_MetaFlag & kAlignBytesFlag) != 0)
        {
            def.Align();
            if (out != nullptr)
                while (out->size() % 4 != 0)
                    out->push_back(0);
        }
        return true;
    }

private:
    // Always returns false, so a caller can report and leave in one statement. An empty path is
    // the root, shown as "fields".
    bool Fail(const std::string& path, const std::string& what)
    {
        m_Error = (path.empty() ? std::string("fields") : path) + ": " + what;
        return false;
    }

    const char* TypeOf(size_t index) const
    {
        const char* t = m_Tree.GetString(m_Tree.NodeAt(index).m_TypeStrOffset);
        return t != nullptr ? t : "";
    }
    const char* NameOf(size_t index) const
    {
        const char* n = m_Tree.GetString(m_Tree.NodeAt(index).m_NameStrOffset);
        return n != nullptr ? n : "";
    }

    // Emits the low width bytes of value, lowest first, or highest first when swapping: 0x1234 in
    // two bytes is 34 12, or 12 34 swapped.
    void Put(Bytes* out, uint64_t value, size_t width) const
    {
        if (out == nullptr)
            return;
        for (size_t i = 0; i < width; ++i)
            out->push_back((unsigned char)(value >> (8 * (m_Swap ? width - 1 - i : i))));
    }

    // Chooses how a node is encoded; the order of the tests matters. References and hashes have
    // children of their own, so they must be caught before the general object case, which would
    // refuse a JSON text.
    bool NodeBody(size_t index, const JsonValue* json, DefaultCursor& def, Bytes* out, const std::string& path)
    {
        const TypeTreeNode& node = m_Tree.NodeAt(index);
        const std::vector<size_t>& kids = m_Children[index];
        if (json != nullptr && json->IsNull() && std::strncmp(TypeOf(index), "PPtr<", 5) != 0)
            return Fail(path, "null is only for references");

        if (node.m_IsArray != 0)
            return ArrayNode(index, json, def, out, path);

        // Without JSON a reference falls through to the ordinary walk, which copies its default
        // identifiers field by field.
        if (json != nullptr && std::strncmp(TypeOf(index), "PPtr<", 5) == 0)
            return ReferenceNode(index, *json, def, out, path);

        if (kids.empty())
            return Leaf(index, json, def, out, path);

        if (json != nullptr && json->IsString() && std::strcmp(TypeOf(index), "Hash128") == 0)
            return HashNode(index, *json, def, out, path);

        // Containers (vector, string, map, ...) wrap one array node: the JSON gives the elements.
        if (json != nullptr && (json->IsArray() || json->IsString()) && kids.size() == 1 &&
            m_Tree.NodeAt(kids[0]).m_IsArray != 0)
            return Node(kids[0], json, def, out, path);

        if (json != nullptr && !json->IsObject())
            return Fail(path, std::string(TypeOf(index)) + " is given as an object of its fields");
        // Members are checked against the tree before the children are walked, so a misspelt name
        // is an error and not a silently kept default.
        if (json != nullptr)
            for (const auto& member : json->Members())
            {
                bool known = false;
                for (size_t kid : kids)
                    known = known || member.first == NameOf(kid);
                // A script component's own fields join its tree only once its script is set.
                if (!known && !(m_SkipUnknownRootFields && path.empty()))
                    return Fail(path, "no field \"" + member.first + "\" in " + TypeOf(index));
            }
        // The tree sets the order, not the JSON. A field that the JSON leaves out is still
        // visited, with a null child, to copy its default.
        for (size_t kid : kids)
        {
            const std::string name = NameOf(kid);
            const JsonValue* child = json != nullptr ? json->Find(name) : nullptr;
            if (!Node(kid, child, def, out, path.empty() ? name : path + "." + name))
                return false;
        }
        return true;
    }

    bool ArrayNode(size_t index, const JsonValue* json, DefaultCursor& def, Bytes* out, const std::string& path)
    {
        const std::vector<size_t>& kids = m_Children[index];
        // An array node has two children, the size and the element; the element's node is walked
        // once for each entry.
        if (kids.size() != 2)
            return Fail(path, "an array node without its size and data");
        const size_t data = kids[1];
        unsigned char raw[4];
        // The count is read directly and not through the size child. With a fresh cursor it comes
        // out as 0, so nested arrays of new elements start empty.
        def.Read(raw, 4);
        int32_t defaultCount = 0;
        std::memcpy(&defaultCount, raw, 4);
        if (defaultCount < 0)
            return Fail(path, "the default object holds a negative count");

        if (json == nullptr)
        {
            Put(out, uint32_t(defaultCount), 4);
            for (int32_t i = 0; i < defaultCount; ++i)
                if (!Node(data, nullptr, def, out, path + "[" + std::to_string(i) + "]"))
                    return false;
            return true;
        }

        // Elements of one byte can be given as a text, which is how strings are written: the count
        // is the number of bytes, not characters.
        const bool byteElements = m_Children[data].empty() && m_Tree.NodeAt(data).m_ByteSize == 1;
        if (json->IsString() && byteElements && IsOneOf(TypeOf(data), {"char", "UInt8", "SInt8"}))
        {
            const std::string& text = json->AsString();
            if (text.size() > size_t(std::numeric_limits<int32_t>::max()))
                return Fail(path, "text too long");
            Put(out, uint32_t(text.size()), 4);
            if (out != nullptr)
                out->insert(out->end(), text.begin(), text.end());
        }
        else if (json->IsArray())
        {
            if (json->Size() > size_t(std::numeric_limits<int32_t>::max()))
                return Fail(path, "array too long");
            Put(out, uint32_t(json->Size()), 4);
            for (size_t i = 0; i < json->Size(); ++i)
            {
                const std::string at = path + "[" + std::to_string(i) + "]";
                // An element that exists in the defaults is laid over it, so fields it omits keep
                // that element's values. Beyond the default count it is laid over zeros: with 2
                // defaults and 3 JSON elements, the third uses a fresh cursor.
                if (i < size_t(defaultCount))
                {
                    if (!Node(data, &(*json)[i], def, out, at))
                        return false;
                }
                else
                {
                    DefaultCursor fresh;
                    if (!Node(data, &(*json)[i], fresh, out, at))
                        return false;
                }
            }
        }
        else
            return Fail(path, "expects an array");

        // Step over the default elements that the JSON replaced.
        const size_t skipFrom = json->IsArray() ? json->Size() : 0;
        // Elements can vary in size, so they are walked with no output instead of being skipped by
        // a fixed width. An array of 1 against 3 defaults has used one and skips two; a text has
        // used none and skips them all.
        for (size_t i = skipFrom; i < size_t(defaultCount); ++i)
            if (!Node(data, nullptr, def, nullptr, path))
                return false;
        return true;
    }

    // A Hash128 may be given as its 32 hexadecimal characters, the bytes in index order (never
    // swapped: they are sixteen one-byte fields).
    bool HashNode(size_t index, const JsonValue& json, DefaultCursor& def, Bytes* out, const std::string& path)
    {
        const std::vector<size_t>& kids = m_Children[index];
        unsigned char bytes[16] = {};
        if (kids.size() != 16 || json.AsString().size() != 32 || !HexToBytes(json.AsString().c_str(), 16, bytes))
            return Fail(path, "a Hash128 is given as 32 hexadecimal characters");
        // The default hash is consumed without output, so the next field reads from the right
        // place.
        for (size_t kid : kids)
            if (!Node(kid, nullptr, def, nullptr, path))
                return false;
        if (out != nullptr)
            out->insert(out->end(), bytes, bytes + 16);
        return true;
    }

    // The resolver turns the JSON into a file and path identifier; its reason becomes the error
    // text when it declines.
    bool ReferenceNode(size_t index, const JsonValue& json, DefaultCursor& def, Bytes* out, const std::string& path)
    {
        SerializedIdentifier identifier;
        std::string why;
        if (!m_Resolver(json, identifier, why))
            return Fail(path, why);
        // Keep the defaults cursor in step, then write the resolved pair in the tree's widths.
        for (size_t kid : m_Children[index])
            if (!Node(kid, nullptr, def, nullptr, path))
                return false;
        // The order and widths come from the tree. The file identifier passes through uint32_t, so
        // a negative one is not sign-extended in a wider field.
        for (size_t kid : m_Children[index])
        {
            const char* name = NameOf(kid);
            const size_t width = size_t(m_Tree.NodeAt(kid).m_ByteSize);
            if (std::strcmp(name, "m_FileID") == 0)
                Put(out, uint64_t(uint32_t(identifier.fileID)), width);
            else if (std::strcmp(name, "m_PathID") == 0)
                Put(out, uint64_t(identifier.pathID), width);
            else
                return Fail(path, std::string("unexpected field \"") + name + "\" in a reference");
        }
        return true;
    }

    // Encodes one scalar. The default is read before the JSON is looked at, so the cursor moves on
    // whether or not the value is replaced.
    bool Leaf(size_t index, const JsonValue* json, DefaultCursor& def, Bytes* out, const std::string& path)
    {
        const TypeTreeNode& node = m_Tree.NodeAt(index);
        // The raw buffer holds eight bytes, so a negative (variable) or larger size must stop
        // here.
        if (node.m_ByteSize < 0 || node.m_ByteSize > 8)
            return Fail(path, std::string("a leaf of type ") + TypeOf(index) + " has no fixed size");
        const size_t width = size_t(node.m_ByteSize);
        unsigned char raw[8] = {};
        def.Read(raw, width);
        if (json == nullptr)
        {
            // A 32-bit colour's word is its four bytes in memory order in either byte order.
            const bool colorWord = std::strcmp(NameOf(index), "rgba") == 0 && std::strcmp(TypeOf(index), "unsigned int") == 0;
            if (out != nullptr && m_Swap && !colorWord)
                out->insert(out->end(), std::make_reverse_iterator(raw + width), std::make_reverse_iterator(raw));
            else if (out != nullptr)
                out->insert(out->end(), raw, raw + width);
            return true;
        }
        const char* type = TypeOf(index);
        if (IsOneOf(type, {"float", "double"}))
        {
            if (!json->IsNumber())
                return Fail(path, std::string(type) + " needs a number");
            if (width == 4)
            {
                // The value is narrowed to float first and its bits go out as an integer, so Put
                // applies the byte order to it as to any other value.
                const float f = float(json->AsDouble());
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                Put(out, bits, 4);
            }
            else
            {
                const double d = json->AsDouble();
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                Put(out, bits, 8);
            }
            return true;
        }
        if (std::strcmp(type, "bool") == 0)
        {
            if (!json->IsBool())
                return Fail(path, "a bool needs true or false");
            Put(out, json->AsBool() ? 1 : 0, width);
            return true;
        }
        // A char may also be a number: anything but a text goes on to the integer checks below,
        // where char counts as signed.
        if (std::strcmp(type, "char") == 0 && json->IsString())
        {
            if (json->AsString().size() != 1)
                return Fail(path, "a char needs a text of one byte");
            Put(out, (unsigned char)json->AsString()[0], width);
            return true;
        }
        // The engine keeps its flags (a behaviour's m_Enabled, a script's bool fields) as UInt8:
        // those take true and false too.
        if (std::strcmp(type, "UInt8") == 0 && json->IsBool())
        {
            Put(out, json->AsBool() ? 1 : 0, width);
            return true;
        }
        if (!json->IsInteger())
            return Fail(path, std::string(type) + " needs an integer");
        // A type missing from this list is treated as unsigned and refuses negative values.
        const bool isSigned = IsOneOf(type, {"SInt8", "SInt16", "short", "int", "SInt32", "long long", "SInt64", "char"});
        // Must come before the range limits, where a width of 0 would give a negative shift.
        if (width == 0)
            return Fail(path, "a leaf of size 0");
        if (isSigned)
        {
            if (json->IsUnsignedHuge())
                return Fail(path, "value out of range");
            const int64_t v = json->AsInt64();
            // One byte allows -128 to 127 and two bytes -32768 to 32767. Eight bytes take the
            // limits directly, because shifting a signed 1 into the top bit is no way to form
            // them.
            const int64_t lo = width == 8 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (8 * width - 1));
            const int64_t hi = width == 8 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (8 * width - 1)) - 1;
            if (v < lo || v > hi)
                return Fail(path, "value " + std::to_string(v) + " out of range for " + type);
            Put(out, uint64_t(v), width);
        }
        else
        {
            if (!json->IsUnsignedHuge() && json->AsInt64() < 0)
                return Fail(path, std::string("a negative value for ") + type);
            const uint64_t v = json->AsUInt64();
            // Two bytes allow up to 65535. The width test comes first because a shift by 64 bits
            // is undefined.
            if (width < 8 && v > ((uint64_t(1) << (8 * width)) - 1))
                return Fail(path, "value " + std::to_string(v) + " out of range for " + type);
            Put(out, v, width);
        }
        return true;
    }

    const TypeTree& m_Tree;
    const JsonReferenceResolver& m_Resolver;
    std::string& m_Error;
    // For each node index, the indexes of its direct children in tree order; filled once by the
    // constructor.
    std::vector<std::vector<size_t>> m_Children;
    bool m_Swap;
    bool m_SkipUnknownRootFields = false;
};

// Common path of the public functions below. The result is built in a local vector and swapped
// into out only on success, so a failure leaves out unchanged and sets error.
bool WalkObject(const TypeTree& tree, const std::vector<unsigned char>& defaults, const JsonValue* fields,
                const JsonReferenceResolver& resolver, std::vector<unsigned char>& out, std::string& error, bool swap,
                bool skipUnknownRootFields = false)
{
    if (tree.NodeCount() == 0)
    {
        error = "empty type tree";
        return false;
    }
    Encoder encoder(tree, resolver, error, swap);
    encoder.SetSkipUnknownRootFields(skipUnknownRootFields);
    DefaultCursor def;
    def.bytes = &defaults;
    Bytes bytes;
    // Node 0 is the root, and its empty path is what marks the root level for the unknown-field
    // rule.
    if (!encoder.Node(0, fields, def, &bytes, ""))
        return false;
    // Catches defaults that are too short (overrun) or too long (bytes left over). Either means
    // that the bytes and the tree describe different layouts, and the output cannot be relied on.
    if (def.overrun || def.position != defaults.size())
    {
        error = "the class's default bytes do not follow its type tree (" + std::to_string(def.position) + " of " +
                std::to_string(defaults.size()) + " bytes walked)";
        return false;
    }
    out.swap(bytes);
    return true;
}
} // namespace

bool EncodeObjectFromJson(const TypeTree& tree, const std::vector<unsigned char>& defaults, const JsonValue* fields,
                          const JsonReferenceResolver& resolver, std::vector<unsigned char>& out, std::string& error)
{
    return WalkObject(tree, defaults, fields, resolver, out, error, false);
}

// Unknown names are tolerated at the root only; inside a nested object they still fail.
bool EncodeObjectFromJsonKnownFields(const TypeTree& tree, const std::vector<unsigned char>& defaults,
                                     const JsonValue* fields, const JsonReferenceResolver& resolver,
                                     std::vector<unsigned char>& out, std::string& error)
{
    return WalkObject(tree, defaults, fields, resolver, out, error, false, true);
}

// Gives the object itself as the defaults and no fields, so each value is copied from the input
// and reversed on the way out. Counts are read before they are swapped, so the walk still knows
// each array's length.
bool SwapObjectBytesByTree(const TypeTree& tree, const std::vector<unsigned char>& littleEndian,
                           std::vector<unsigned char>& out, std::string& error)
{
    // A placeholder to satisfy the signature: the resolver is consulted only where there is JSON,
    // and this walk has none.
    const JsonReferenceResolver none = [](const JsonValue&, SerializedIdentifier&, std::string&) { return false; };
    return WalkObject(tree, littleEndian, nullptr, none, out, error, true);
}
