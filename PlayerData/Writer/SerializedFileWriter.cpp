/*
 * Builds a whole serialized file in memory and, on request, puts it on disk by renaming a finished
 * temporary. Write() first fixes the table order and the object positions, then encodes the
 * metadata into its own buffer, because its size decides where the data starts from format 9 on.
 * Only then does it assemble header, metadata and data, with the metadata last before format 9.
 * Field offsets are gathered relative to the metadata buffer and made absolute at the end. Errors
 * return through Fail(), before the caller's buffer or layout is touched.
 */
#include "PlayerData/Writer/SerializedFileWriter.h"

#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unistd.h>

namespace
{
// Appends fields in one byte order; positions are counted from the buffer start.
class ByteSink
{
public:
    // Keeps a reference to the buffer, so the buffer must outlive the sink. Other code may append
    // to the same buffer in between, as Write() does with the file.
    ByteSink(std::vector<UInt8>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    size_t Position() const { return m_Out.size(); }
    void U8(UInt8 v) { m_Out.push_back(v); }
    void U16(UInt16 v) { Put(v, 2); }
    void U32(UInt32 v) { Put(v, 4); }
    void U64(UInt64 v) { Put(v, 8); }
    // Writes the characters and a closing NUL, with no length, so an empty text still takes one
    // byte.
    void Text(const std::string& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }
    void Bytes(const std::vector<UInt8>& bytes) { m_Out.insert(m_Out.end(), bytes.begin(), bytes.end()); }
    // Zero bytes until the position is a multiple of `alignment`.
    void Align(size_t alignment)
    {
        while (m_Out.size() % alignment != 0)
            m_Out.push_back(0);
    }

private:
    // Writes the low `width` bytes of v. For 0x1234 with width 2, big-endian shifts by 8 and then
    // 0, giving 12 34; little-endian shifts by 0 and then 8, giving 34 12. Shifting the value
    // keeps the result independent of the machine's own byte order.
    void Put(UInt64 v, int width)
    {
        for (int i = 0; i < width; ++i)
        {
            const int shift = m_BigEndian ? (width - 1 - i) * 8 : i * 8;
            m_Out.push_back(UInt8(v >> shift));
        }
    }

    std::vector<UInt8>& m_Out;
    bool m_BigEndian;
};

// Returns false so that a caller can report and leave in one statement. `error` may be null, and
// it is not cleared on success, so its text means something only after a failure.
bool Fail(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

// The children of node `index`: the following nodes one level deeper, up to the next node at the
// same level or above.
std::vector<size_t> ChildrenOf(const TypeTree& tree, size_t index)
{
    // With levels 0 1 2 2 1, node 0 has children 1 and 4, and node 1 has children 2 and 3.
    std::vector<size_t> children;
    const int level = tree.NodeAt(index).m_Level;
    for (size_t i = index + 1; i < tree.NodeCount(); ++i)
    {
        const int l = tree.NodeAt(i).m_Level;
        if (l <= level)
            break;
        // Nodes deeper than this are descendants of a child, which the recursion reaches through
        // that child.
        if (l == level + 1)
            children.push_back(i);
    }
    return children;
}

// Writes a node, its child count and then each child's subtree, depth first. The texts are stored
// inline, so the tree's string offsets are resolved here instead of being copied. A failure may
// leave part of the tree in the sink; Write() then drops the whole buffer.
bool WriteRecursiveNode(ByteSink& sink, const TypeTree& tree, size_t index, UInt32 format, std::string* error)
{
    const TypeTreeNode& node = tree.NodeAt(index);
    const char* type = tree.GetString(node.m_TypeStrOffset);
    const char* name = tree.GetString(node.m_NameStrOffset);
    if (type == nullptr || name == nullptr)
        return Fail(error, "a type tree node names a string outside its tables");
    sink.Text(type);
    sink.Text(name);
    sink.U32(UInt32(node.m_ByteSize));
    // Format 3 stores neither the index nor the meta flag. Format 2 stores both and has one extra
    // word before the index.
    if (format == 3)
    {
        sink.U32(node.m_IsArray);
        // Cut to 16 bits before widening, so the upper half of the stored word is zero whatever
        // the sign of the version.
        sink.U32(UInt16(node.m_Version));
    }
    else
    {
        if (format == 2)
            sink.U32(0);
        sink.U32(UInt32(node.m_Index));
        sink.U32(node.m_IsArray);
        sink.U32(UInt16(node.m_Version));
        sink.U32(node.m_MetaFlag);
    }
    const std::vector<size_t> children = ChildrenOf(tree, index);
    sink.U32(UInt32(children.size()));
    for (size_t child : children)
        if (!WriteRecursiveNode(sink, tree, child, format, error))
            return false;
    return true;
}

bool WriteTree(ByteSink& sink, const SerializedFileWriterType& type, UInt32 format, std::string* error)
{
    // Raw bytes win over `tree` and are copied without byte swapping or checks, so they must
    // already suit the format and the byte order.
    if (!type.rawTree.empty())
    {
        sink.Bytes(type.rawTree);
        return true;
    }
    if (type.tree == nullptr || type.tree->NodeCount() == 0)
        return Fail(error, "type " + std::to_string(type.typeID) + " needs a stored tree");
    const TypeTree& tree = *type.tree;
    // These formats store a flat table: both counts, 24 bytes for each node (2+1+1 and five
    // words), then the string buffer. Format 11 falls between them and uses the recursive form, as
    // do those below 10.
    if (format == 10 || format >= 12)
    {
        sink.U32(UInt32(tree.NodeCount()));
        sink.U32(UInt32(tree.StringBuffer().size()));
        for (size_t i = 0; i < tree.NodeCount(); ++i)
        {
            const TypeTreeNode& n = tree.NodeAt(i);
            sink.U16(UInt16(n.m_Version));
            sink.U8(n.m_Level);
            sink.U8(n.m_IsArray);
            // String offsets go out unchanged, which works because the buffer they index follows
            // the nodes whole.
            sink.U32(UInt32(n.m_TypeStrOffset));
            sink.U32(UInt32(n.m_NameStrOffset));
            sink.U32(UInt32(n.m_ByteSize));
            sink.U32(UInt32(n.m_Index));
            sink.U32(n.m_MetaFlag);
        }
        const dynamic_array<char>& strings = tree.StringBuffer();
        for (size_t i = 0; i < strings.size(); ++i)
            sink.U8(UInt8(strings[i]));
        return true;
    }
    return WriteRecursiveNode(sink, tree, 0, format, error);
}

// Rounds up by division, so the alignment need not be a power of two, but it must not be zero.
// AlignUp(29, 8) is 36 / 8 * 8 = 32, and AlignUp(32, 8) stays 32.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

SerializedFileWriter::SerializedFileWriter(UInt32 formatVersion, bool bigEndian)
    : m_FormatVersion(formatVersion), m_BigEndian(bigEndian)
{
}

// Keeps only the pointer to the tree and leaves both hashes zero.
void SerializedFileWriter::AddType(SInt32 typeID, const TypeTree* tree)
{
    SerializedFileWriterType type;
    type.typeID = typeID;
    type.tree = tree;
    m_Types.push_back(type);
}

// Copies the bytes, so the caller may reuse its buffer. The script type index stays -1 and the
// stripped byte 0.
void SerializedFileWriter::AddObject(SInt64 pathID, SInt16 classID, const std::vector<UInt8>& bytes)
{
    SerializedFileWriterObject object;
    object.pathID = pathID;
    object.typeID = classID;
    object.classID = classID;
    object.bytes = bytes;
    m_Objects.push_back(object);
}

// Changes nothing in the writer, so the same content can be written again. `out` and `layoutOut`
// are assigned only after the last check has passed.
bool SerializedFileWriter::Write(std::vector<UInt8>& out, SerializedFileLayout* layoutOut, std::string* error) const
{
    const UInt32 format = m_FormatVersion;
    if (format < 2 || format > 15)
        return Fail(error, "format " + std::to_string(format) + " is not one this writer knows (2 to 15)");

    // Texts end at their NUL: one inside a text would shift every field after it.
    auto hasNul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
    bool nulInText = hasNul(m_VersionText) || hasNul(m_TrailingText);
    for (const SerializedFileWriterExternalRef& ref : m_ExternalRefs)
        nulInText = nulInText || hasNul(ref.pathName) || hasNul(ref.leadingText);
    if (nulInText)
        return Fail(error, "a text holds a NUL byte");

    SerializedFileLayout layout;
    const bool oldPlacement = format < 9;

    // Table order: by path ID, stable, so equal IDs keep the order they were added in.
    std::vector<size_t> order(m_Objects.size());
    // The objects stay where they are and only their indices are sorted. From here on `starts`,
    // `entries` and `dataOffsets` follow `order`, so position i in each means m_Objects[order[i]].
    std::iota(order.begin(), order.end(), size_t(0));
    if (m_SortObjects)
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return m_Objects[a].pathID < m_Objects[b].pathID; });

    // Object data positions. From format 9 they count from the data offset, which is itself a
    // multiple of the alignment, so aligning the relative start aligns the absolute one. Before 9
    // they are absolute and the data follows the 20-byte header.
    const size_t dataBase = oldPlacement ? 20 : 0;
    std::vector<size_t> starts(order.size());
    size_t dataEnd = dataBase;
    for (size_t i = 0; i < order.size(); ++i)
    {
        // Objects of 5 and 3 bytes with alignment 8 start at 0 and 8 and end at 11 from format 9
        // on. Before 9 they start at 24 and 32 and end at 35, since the count begins at 20.
        const size_t start = AlignUp(dataEnd, m_ObjectAlignment);
        starts[i] = start;
        dataEnd = start + m_Objects[order[i]].bytes.size();
    }
    if (dataEnd > 0x7FFFFFFFu)
        return Fail(error, "object data does not fit in a 32-bit offset");

    // The metadata proper; "aligned" counts from its first byte.
    std::vector<UInt8> md;
    // Offsets taken from this sink are relative to `md`; at() adds the metadata's place in the
    // file at the end.
    ByteSink sink(md, m_BigEndian);
    std::vector<size_t> typeTreeOffsets, typeEntryOffsets;
    std::vector<SerializedFileLayout::ObjectEntry> entries;
    std::vector<size_t> scriptRefOffsets, externalOffsets;
    size_t versionText = SerializedFileLayout::kNone, targetPlatform = SerializedFileLayout::kNone;
    size_t treeFlag = SerializedFileLayout::kNone, typeCount, objectCount, scriptRefCount = SerializedFileLayout::kNone,
           externalCount;
    constexpr size_t kNone = SerializedFileLayout::kNone;

    if (format >= 7)
    {
        versionText = sink.Position();
        sink.Text(m_VersionText);
    }
    if (format >= 8)
    {
        targetPlatform = sink.Position();
        sink.U32(UInt32(m_TargetPlatform));
    }
    if (format >= 13)
    {
        treeFlag = sink.Position();
        sink.U8(m_TypeTreeFlag);
        typeCount = sink.Position();
        sink.U32(UInt32(m_Types.size()));
        for (const SerializedFileWriterType& type : m_Types)
        {
            // An entry is the type ID, four hash words and perhaps a tree; a negative ID puts four
            // more words before the hash. That makes 20 or 36 bytes ahead of the tree.
            typeEntryOffsets.push_back(sink.Position());
            sink.U32(UInt32(type.typeID));
            if (type.typeID < 0)
                for (UInt32 word : type.scriptIdentifierHash)
                    sink.U32(word);
            for (UInt32 word : type.typeHash)
                sink.U32(word);
            // An entry is added even without a tree, so this list stays parallel to
            // `typeEntryOffsets`. Flag values other than 0 and 1 are written as they are but bring
            // no trees.
            typeTreeOffsets.push_back(m_TypeTreeFlag == 1 ? sink.Position() : kNone);
            if (m_TypeTreeFlag == 1 && !WriteTree(sink, type, format, error))
                return false;
        }
    }
    else
    {
        // Before 13 a listed type always carries its tree.
        const bool trees = m_TypeTreeFlag != 0;
        // There is no flag field here: a zero count stands for "no trees", and the types that were
        // added are then left out without an error.
        typeCount = sink.Position();
        sink.U32(trees ? UInt32(m_Types.size()) : 0u);
        if (trees)
            for (const SerializedFileWriterType& type : m_Types)
            {
                if (type.typeID < 0)
                    return Fail(error, "negative type IDs need format 13 or later");
                typeEntryOffsets.push_back(sink.Position());
                sink.U32(UInt32(type.typeID));
                typeTreeOffsets.push_back(sink.Position());
                if (!WriteTree(sink, type, format, error))
                    return false;
            }
    }
    if (format >= 7 && format <= 13)
        sink.U32(0);

    objectCount = sink.Position();
    sink.U32(UInt32(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
    {
        const SerializedFileWriterObject& object = m_Objects[order[i]];
        SerializedFileLayout::ObjectEntry entry{};
        if (format >= 14)
        {
            // A format 15 entry is 25 bytes long, so three zero bytes come before the next one.
            // The offset is taken after the padding so that it points at the path ID itself. The
            // metadata starts at byte 20, a multiple of 4, so the field is aligned in the file
            // too.
            sink.Align(4);
            entry.pathID = sink.Position();
            sink.U64(UInt64(object.pathID));
        }
        else
        {
            // Older formats have 32 bits for the path ID; a larger one is refused, because cutting
            // it could turn it into another object's ID.
            if (object.pathID < INT32_MIN || object.pathID > INT32_MAX)
                return Fail(error, "path ID " + std::to_string(object.pathID) + " needs format 14 or later");
            entry.pathID = sink.Position();
            sink.U32(UInt32(SInt32(object.pathID)));
        }
        entry.byteStart = sink.Position();
        sink.U32(UInt32(starts[i]));
        entry.byteSize = sink.Position();
        sink.U32(UInt32(object.bytes.size()));
        entry.typeID = sink.Position();
        sink.U32(UInt32(object.typeID));
        entry.classID = sink.Position();
        sink.U16(UInt16(object.classID));
        // The two bytes exist in every format. Before 11 they are written as zero and the layout
        // reports no such field.
        entry.scriptTypeIndex = format >= 11 ? sink.Position() : kNone;
        sink.U16(format >= 11 ? UInt16(object.scriptTypeIndex) : UInt16(0));
        entry.stripped = kNone;
        if (format >= 15)
        {
            entry.stripped = sink.Position();
            sink.U8(object.stripped);
        }
        entries.push_back(entry);
    }

    if (format >= 11)
    {
        scriptRefCount = sink.Position();
        sink.U32(UInt32(m_ScriptRefs.size()));
        for (const SerializedFileWriterScriptRef& ref : m_ScriptRefs)
        {
            // Points at the file index, which is not aligned itself; the padding comes between it
            // and the path ID.
            scriptRefOffsets.push_back(sink.Position());
            sink.U32(UInt32(ref.fileIndex));
            if (format >= 14)
            {
                sink.Align(4);
                sink.U64(UInt64(ref.pathID));
            }
            else
            {
                if (ref.pathID < INT32_MIN || ref.pathID > INT32_MAX)
                    return Fail(error, "script path ID needs format 14 or later");
                sink.U32(UInt32(SInt32(ref.pathID)));
            }
        }
    }
    else if (!m_ScriptRefs.empty())
        return Fail(error, "script type references need format 11 or later");

    externalCount = sink.Position();
    sink.U32(UInt32(m_ExternalRefs.size()));
    for (const SerializedFileWriterExternalRef& ref : m_ExternalRefs)
    {
        externalOffsets.push_back(sink.Position());
        // The fields grow with the format: only the path up to format 4, GUID and type before it
        // from 5, and the leading text before those from 6.
        if (format >= 6)
            sink.Text(ref.leadingText);
        if (format >= 5)
        {
            for (UInt32 word : ref.guid)
                sink.U32(word);
            sink.U32(UInt32(ref.type));
        }
        sink.Text(ref.pathName);
    }
    // Written even when empty, as a single NUL.
    if (format >= 5)
        sink.Text(m_TrailingText);

    // Where the metadata proper lands in the file.
    size_t metadataStart, metadataSize, dataOffset, fileSize, objectShift;
    if (oldPlacement)
    {
        // Before format 9 the metadata follows the data. If the data ends at 35, byte 35 holds the
        // endianness, the metadata proper starts at 36, and the stored size counts both.
        metadataSize = md.size() + 1; // the endianness byte leads the block
        metadataStart = dataEnd + 1;
        dataOffset = 0;
        fileSize = dataEnd + metadataSize;
        objectShift = 0;
        layout.endiannessOffset = dataEnd;
    }
    else
    {
        metadataSize = md.size();
        metadataStart = 20;
        // With 50 bytes of metadata and alignment 8, 70 is rounded up to 72; data ending at 11
        // then gives a file of 83 bytes.
        dataOffset = AlignUp(20 + md.size(), std::max<size_t>(m_ObjectAlignment, 1));
        fileSize = dataOffset + dataEnd;
        objectShift = dataOffset;
    }
    // Checked before the sizes are narrowed for the header, where a larger value would wrap.
    if (fileSize > 0xFFFFFFFFu)
        return Fail(error, "the file does not fit in 32-bit sizes");

    std::vector<UInt8> file;
    file.reserve(fileSize);
    // The header is big-endian whatever byte order the rest of the file uses.
    ByteSink header(file, true);
    header.U32(UInt32(metadataSize));
    header.U32(UInt32(fileSize));
    header.U32(format);
    header.U32(UInt32(dataOffset));
    // Before format 9 this byte stays 0, and the real one is written in front of the metadata.
    header.U8(oldPlacement ? 0 : (m_BigEndian ? 1 : 0));
    header.U8(0);
    header.U8(0);
    header.U8(0);
    if (!oldPlacement)
        file.insert(file.end(), md.begin(), md.end());
    file.resize(objectShift + dataBase, 0);
    std::vector<size_t> dataOffsets;
    for (size_t i = 0; i < order.size(); ++i)
    {
        // Fills the alignment gap with zeros, so the object's first byte lands exactly where the
        // object table says.
        file.resize(objectShift + starts[i], 0);
        dataOffsets.push_back(file.size());
        const std::vector<UInt8>& bytes = m_Objects[order[i]].bytes;
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    file.resize(objectShift + dataEnd, 0);
    if (oldPlacement)
    {
        file.push_back(m_BigEndian ? 1 : 0);
        file.insert(file.end(), md.begin(), md.end());
    }

    if (layoutOut != nullptr)
    {
        // kNone must pass through unchanged: adding the start to it would wrap to a small offset
        // that looks valid.
        auto at = [&](size_t offset) { return offset == kNone ? kNone : offset + metadataStart; };
        layout.metadataStart = metadataStart;
        layout.metadataEnd = metadataStart + md.size();
        layout.dataOffset = dataOffset;
        layout.fileSize = fileSize;
        layout.versionTextOffset = at(versionText);
        layout.targetPlatformOffset = at(targetPlatform);
        layout.typeTreeFlagOffset = at(treeFlag);
        layout.typeCountOffset = at(typeCount);
        for (size_t o : typeEntryOffsets)
            layout.typeEntryOffsets.push_back(at(o));
        for (size_t o : typeTreeOffsets)
            layout.typeTreeOffsets.push_back(at(o));
        layout.objectCountOffset = at(objectCount);
        for (SerializedFileLayout::ObjectEntry e : entries)
            layout.objectEntries.push_back({at(e.pathID), at(e.byteStart), at(e.byteSize), at(e.typeID), at(e.classID),
                                            at(e.scriptTypeIndex), at(e.stripped)});
        layout.scriptRefCountOffset = at(scriptRefCount);
        for (size_t o : scriptRefOffsets)
            layout.scriptRefOffsets.push_back(at(o));
        layout.externalCountOffset = at(externalCount);
        for (size_t o : externalOffsets)
            layout.externalOffsets.push_back(at(o));
        layout.objectDataOffsets = dataOffsets;
        *layoutOut = layout;
    }
    out.swap(file);
    return true;
}

// `layout` is filled as soon as the bytes are built, so it may be set even when this returns false
// because the file could not be written.
bool SerializedFileWriter::WriteToFile(const std::string& path, SerializedFileLayout* layout, std::string* error) const
{
    std::vector<UInt8> bytes;
    if (!Write(bytes, layout, error))
        return false;
    return WriteFileReplacing(path, bytes, error);
}

// at() throws std::out_of_range instead of writing outside the buffer, so an offset of kNone
// throws before any byte changes. An offset too near the end changes the bytes that fit first: at
// offset 8 of 10 bytes, two are stored before the throw.
void PatchUInt32(std::vector<UInt8>& bytes, size_t offset, UInt32 value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = UInt8(value >> (bigEndian ? (3 - i) * 8 : i * 8));
}

void PatchBigEndianUInt32(std::vector<UInt8>& bytes, size_t offset, UInt32 value)
{
    PatchUInt32(bytes, offset, value, true);
}

void PatchUInt16(std::vector<UInt8>& bytes, size_t offset, UInt16 value, bool bigEndian)
{
    for (int i = 0; i < 2; ++i)
        bytes.at(offset + i) = UInt8(value >> (bigEndian ? (1 - i) * 8 : i * 8));
}

void PatchUInt64(std::vector<UInt8>& bytes, size_t offset, UInt64 value, bool bigEndian)
{
    for (int i = 0; i < 8; ++i)
        bytes.at(offset + i) = UInt8(value >> (bigEndian ? (7 - i) * 8 : i * 8));
}

bool WriteFileReplacing(const std::string& path, const std::vector<UInt8>& bytes, std::string* error)
{
    // Beside the target, so that the rename stays within one directory; the process ID keeps two
    // processes writing the same path from sharing a temporary.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
        return Fail(error, "cannot create \"" + temp + "\": " + std::strerror(errno));
    // An empty vector may have a null data(), so fwrite is skipped and an empty file counts as
    // written.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fflush hands the C library's buffer to the system and fsync pushes it to storage. Both come
    // before the rename, so the new name is not given to data still waiting to be written.
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    // Closes the file even after a failed write, and a failure here counts as well.
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed)
    {
        // Saved first, because remove() may change errno before the message is made.
        const int saved = errno;
        std::remove(temp.c_str());
        return Fail(error, "cannot write \"" + temp + "\": " + std::strerror(saved));
    }
    // rename() replaces an existing target in one step, so another process opening `path` finds
    // either the old file or the complete new one.
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        const int saved = errno;
        std::remove(temp.c_str());
        return Fail(error, "cannot rename \"" + temp + "\" to \"" + path + "\": " + std::strerror(saved));
    }
    return true;
}
