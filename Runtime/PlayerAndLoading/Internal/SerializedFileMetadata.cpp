/*
 * Turns a serialized file's metadata block into the tables of its SerializedAssetFile. Read takes
 * the sections strictly in stored order, since the block has no index: m_Cursor is the one
 * position they share, and the format number decides which fields exist. The small readers check
 * the bytes left, copy, swap byte order when needed and advance. A failing step returns false up
 * through its callers, and the first reason is kept in the file; tables filled before it stay
 * partly filled. Type trees come either as a flat node blob or as recursively nested nodes.
 */
#include "Runtime/PlayerAndLoading/Internal/SerializedFileMetadata.h"

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"
#include "Runtime/PlayerAndLoading/Serialize/SwapEndianBytes.h"

#include <cstring>
#include <type_traits>

namespace
{
const char kHeaderInvalidMessage[] = "Fatal error while reading file. Header is invalid!";
const char kBuildTargetMessage[] =
    "The file can not be loaded because it was created for another build target that is not compatible with this "
    "platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's "
    "Build target is: %d\n";

// Node records are copied straight into TypeTreeNode, so this has to agree with the size and field
// layout of that type.
constexpr size_t kNodeRecordSize = 24;
constexpr size_t kNodeBlobCountsSize = 8;

// The fewest bytes one recursively stored node can take: two empty texts, byteSize, the
// format's fields and childCount.
size_t MinimumRecursiveNodeSize(int format)
{
    // Format 3 stores isArray and version, 18 bytes in all. Format 2 has four skipped bytes before
    // index, isArray, version and metaFlags and needs 30; the remaining recursive formats need 26.
    if (format == 3)
        return 2 + 4 + 8 + 4;
    if (format == 2)
        return 2 + 4 + 4 + 16 + 4;
    return 2 + 4 + 16 + 4;
}

// Format 11 is the exception in the middle: it stores its trees recursively, although 10 and
// everything from 12 up use the blob.
bool IsNodeBlobFormat(int format)
{
    return format == 10 || format >= 12;
}

size_t MinimumTreeSize(int format)
{
    // A blob must hold at least one node but may have an empty string buffer, hence 8 + 24 = 32
    // bytes.
    return IsNodeBlobFormat(format) ? kNodeBlobCountsSize + kNodeRecordSize : MinimumRecursiveNodeSize(format);
}

// A stored name offset must name the start of a common string or a NUL-ended text in the buffer:
// anything else would have the tree point outside its tables.
bool IsValidNameOffset(SInt32 offset, const char* buffer, size_t bufferSize)
{
    // The top bit selects the common string table and the other bits are the offset: 0x80000005
    // means offset 5, accepted only if byte 4 there is a NUL, so that 5 starts a string.
    if (offset < 0)
    {
        const char* begin = GetCommonStringBufferBegin();
        const size_t common = size_t(UInt32(offset) & 0x7FFFFFFFu);
        const size_t commonSize = size_t(GetCommonStringBufferEnd() - begin);
        return common < commonSize && (common == 0 || begin[common - 1] == '\0');
    }
    const size_t at = size_t(offset);
    return at < bufferSize && std::memchr(buffer + at, 0, bufferSize - at) != nullptr;
}
} // namespace

// The block is referenced, not copied, so both data and file must outlive the reader.
SerializedFileMetadataReader::SerializedFileMetadataReader(SerializedAssetFile& file, const UInt8* data, size_t size,
                                                           int format, bool swapped, UInt32 dataOffset,
                                                           uint64_t dataEnd)
    : m_File(file), m_Data(data), m_Size(size), m_Format(format), m_Swapped(swapped), m_DataOffset(dataOffset),
      m_DataEnd(dataEnd)
{
}

// Returns false so that callers can write return Fail(...). A later failure cannot overwrite the
// first, which is the one nearest the cause.
bool SerializedFileMetadataReader::Fail(SerializedFileFailure failure)
{
    if (m_File.m_Failure == SerializedFileFailure::kNone)
        m_File.m_Failure = failure;
    return false;
}

template <class T> bool SerializedFileMetadataReader::ReadValue(T& value)
{
    // The subtraction cannot wrap, because the cursor is only moved after a check that keeps it at
    // or below m_Size. On failure neither the value nor the cursor changes.
    if (m_Size - m_Cursor < sizeof(T))
        return Fail(SerializedFileFailure::kMetadataTruncated);
    // Copied bytewise because fields may sit at unaligned addresses in the block.
    std::memcpy(&value, m_Data + m_Cursor, sizeof(T));
    m_Cursor += sizeof(T);
    if constexpr (sizeof(T) > 1)
    {
        if (m_Swapped)
            SwapEndianBytes(value);
    }
    return true;
}

bool SerializedFileMetadataReader::ReadText(std::string& text)
{
    // An empty block has no buffer at all.
    const void* nul = m_Cursor < m_Size ? std::memchr(m_Data + m_Cursor, 0, m_Size - m_Cursor) : nullptr;
    if (nul == nullptr)
        return Fail(SerializedFileFailure::kMetadataTruncated);
    const size_t length = size_t(static_cast<const UInt8*>(nul) - (m_Data + m_Cursor));
    text.assign(reinterpret_cast<const char*>(m_Data + m_Cursor), length);
    // Steps over the terminating NUL too, so an empty text still takes one byte.
    m_Cursor += length + 1;
    return true;
}

bool SerializedFileMetadataReader::SkipText()
{
    const void* nul = m_Cursor < m_Size ? std::memchr(m_Data + m_Cursor, 0, m_Size - m_Cursor) : nullptr;
    if (nul == nullptr)
        return Fail(SerializedFileFailure::kMetadataTruncated);
    m_Cursor = size_t(static_cast<const UInt8*>(nul) - m_Data) + 1;
    return true;
}

bool SerializedFileMetadataReader::Skip(size_t n)
{
    if (m_Size - m_Cursor < n)
        return Fail(SerializedFileFailure::kMetadataTruncated);
    m_Cursor += n;
    return true;
}

bool SerializedFileMetadataReader::AlignCursor()
{
    // Alignment counts from the start of the block, not from a memory address: cursor 5 skips 3
    // bytes to 8, and cursor 8 skips none. Padding that would pass the end fails as truncated.
    return Skip(((m_Cursor + 3) & ~size_t(3)) - m_Cursor);
}

// minEntrySize is a lower bound, not the exact size. It need only be small enough to accept valid
// tables: 100 entries of at least 20 bytes are refused when fewer than 2000 bytes remain. The
// product is taken in 64 bits so that it cannot wrap.
bool SerializedFileMetadataReader::ReadCount(SInt32& count, size_t minEntrySize)
{
    if (!ReadValue(count))
        return false;
    // Bounded before anything is reserved: a hostile count must not size an allocation.
    if (count < 0 || uint64_t(count) * minEntrySize > m_Size - m_Cursor)
        return Fail(SerializedFileFailure::kCountOutOfRange);
    return true;
}

bool SerializedFileMetadataReader::ReadPathID(SInt64& pathID)
{
    // From format 14 a path ID is 64 bits wide and aligned to four bytes; before that it is an
    // unaligned 32-bit value, widened with its sign.
    if (m_Format >= 14)
        return AlignCursor() && ReadValue(pathID);
    SInt32 narrow = 0;
    if (!ReadValue(narrow))
        return false;
    pathID = narrow;
    return true;
}

bool SerializedFileMetadataReader::Read()
{
    std::string version;
    if (m_Format >= 7 && !ReadText(version))
        return false;
    // Formats below 7 store no version, so theirs is the empty string.
    m_File.m_EngineVersion = version;

    if (m_Format >= 8)
    {
        if (!ReadValue(m_File.m_TargetPlatform))
            return false;
        // Checked before the types are read, so a file for another platform is refused for that
        // reason and not for a later mismatch.
        if (m_File.m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            m_File.ReportRefusal(FormatString(kBuildTargetMessage, m_File.m_TargetPlatform).c_str());
            return Fail(SerializedFileFailure::kWrongTargetPlatform);
        }
    }

    if (!ReadTypes())
        return false;
    // Formats 7 to 13 have four bytes here that are not used; leaving them unread would shift the
    // object table.
    if (m_Format >= 7 && m_Format <= 13 && !Skip(4))
        return false;
    if (!ReadObjectTable())
        return false;
    // Placed after the types and the object table because the check depends on both: whether there
    // are type trees and whether there are objects.
    if (!CheckEngineVersion())
    {
        m_File.ReportRefusal(FormatString("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                                 m_File.m_PathName.c_str(), kSerializedFileEngineVersion, version.c_str())
                        .c_str());
        return Fail(SerializedFileFailure::kEngineVersionMismatch);
    }
    if (m_Format >= 11 && !ReadScriptTypeRefs())
        return false;
    if (!ReadExternalRefs())
        return false;
    if (m_Format >= 5 && !SkipText())
        return false;
    return true;
}

bool SerializedFileMetadataReader::ReadTypes()
{
    if (m_Format >= 13)
    {
        UInt8 hasTypeTrees = 0;
        SInt32 count = 0;
        if (!ReadValue(hasTypeTrees))
            return false;
        const bool withTrees = hasTypeTrees == 1;
        // The bound counts the type ID and the type hash, plus the smallest tree when trees
        // follow. The script identifier hash is left out, as only negative type IDs have it.
        if (!ReadCount(count, 4 + 16 + (withTrees ? MinimumTreeSize(m_Format) : 0)))
            return false;
        m_File.m_HasTypeTrees = hasTypeTrees != 0;
        for (SInt32 i = 0; i < count; ++i)
        {
            SInt32 typeID = 0;
            if (!ReadValue(typeID))
                return false;
            SerializedTypeRecord& record = m_File.FindOrCreateTypeRecord(typeID);
            if (typeID < 0)
                for (UInt32& word : record.scriptIdentifierHash)
                    if (!ReadValue(word))
                        return false;
            for (UInt32& word : record.typeHash)
                if (!ReadValue(word))
                    return false;
            if (withTrees)
            {
                // The tree is handed to the record only once it has been read whole; on failure
                // the unique_ptr frees it and the record keeps no half-read tree.
                auto tree = std::make_unique<TypeTree>();
                if (!ReadStoredTypeTree(*tree))
                    return false;
                record.storedTypeTree = std::move(tree);
            }
        }
        return true;
    }

    SInt32 count = 0;
    if (!ReadCount(count, 4 + MinimumTreeSize(m_Format)))
        return false;
    // These formats have no flag for trees: a tree follows each type ID, so having types means
    // having trees.
    m_File.m_HasTypeTrees = count > 0;
    for (SInt32 i = 0; i < count; ++i)
    {
        SInt32 typeID = 0;
        if (!ReadValue(typeID))
            return false;
        auto tree = std::make_unique<TypeTree>();
        if (!ReadStoredTypeTree(*tree))
            return false;
        m_File.FindOrCreateTypeRecord(typeID).storedTypeTree = std::move(tree);
    }
    return true;
}

bool SerializedFileMetadataReader::ReadObjectTable()
{
    // This gives 20 bytes before format 14, 24 for format 14 and 25 from format 15. Alignment
    // padding before a path ID is not counted, which keeps the figure a lower bound.
    size_t entrySize = (m_Format >= 14 ? 8 : 4) + 4 + 4 + 4 + 2 + 2 + (m_Format >= 15 ? 1 : 0);
    SInt32 count = 0;
    if (!ReadCount(count, entrySize))
        return false;
    std::vector<SerializedObjectEntry>& table = m_File.m_ObjectTable;
    table.reserve(size_t(count));
    for (SInt32 i = 0; i < count; ++i)
    {
        SerializedObjectEntry entry;
        // Formats below 11 have two unused bytes in this place, so their entries keep -1.
        SInt16 scriptTypeIndex = -1;
        if (!ReadPathID(entry.pathID) || !ReadValue(entry.byteStart) || !ReadValue(entry.byteSize) ||
            !ReadValue(entry.typeID) || !ReadValue(entry.classID))
            return false;
        if (m_Format >= 11)
        {
            if (!ReadValue(scriptTypeIndex))
                return false;
        }
        else if (!Skip(2))
            return false;
        entry.scriptTypeIndex = scriptTypeIndex;
        if (m_Format >= 15 && !ReadValue(entry.stripped))
            return false;

        // 64-bit sums: a stored start near 2^31 must not wrap into the file. The position is kept
        // in the entry's 32-bit field, so it must also fit there.
        const int64_t start = int64_t(entry.byteStart) + int64_t(m_DataOffset);
        if (start < 0 || entry.byteSize < 0 || uint64_t(start) + uint64_t(entry.byteSize) > m_DataEnd ||
            start > INT32_MAX)
            return Fail(SerializedFileFailure::kObjectOutsideData);
        // From here on the start counts from the beginning of the file: a stored 16 with a data
        // offset of 4096 becomes 4112.
        entry.byteStart = SInt32(start);
        table.push_back(entry);
    }
    return true;
}

bool SerializedFileMetadataReader::CheckEngineVersion() const
{
    // With type trees the stored layout describes itself, and without objects there is nothing to
    // misread, so the version matters only when neither holds. Builtin resource files are exempt
    // by option.
    if (m_File.m_ObjectTable.empty() || m_File.m_HasTypeTrees || (m_File.m_Options & kSerializedFileBuiltinResources) != 0)
        return true;
    const std::string& version = m_File.m_EngineVersion;
    const size_t lineBreak = version.find('\n');
    // When the version has a line break, only the text after the first one counts, and it must be
    // exactly 2: "abc\n2" passes whatever stands before the break.
    if (lineBreak != std::string::npos)
        return version.compare(lineBreak + 1, std::string::npos, "2") == 0;
    return version == kSerializedFileEngineVersion;
}

bool SerializedFileMetadataReader::ReadScriptTypeRefs()
{
    SInt32 count = 0;
    // A file index of 4 bytes plus a path ID of 8 bytes from format 14, or 4 before it.
    if (!ReadCount(count, m_Format >= 14 ? 12 : 8))
        return false;
    m_File.m_ScriptTypeRefs.reserve(size_t(count));
    for (SInt32 i = 0; i < count; ++i)
    {
        ScriptTypeReference reference;
        if (!ReadValue(reference.fileIndex) || !ReadPathID(reference.pathID))
            return false;
        m_File.m_ScriptTypeRefs.push_back(reference);
    }
    return true;
}

bool SerializedFileMetadataReader::ReadExternalRefs()
{
    // From format 6: a skipped text (1), guid (16), type (4) and path name (1), which makes 22.
    // Format 5 lacks the skipped text, and older formats store the path name alone.
    const size_t entrySize = m_Format >= 6 ? 22 : m_Format == 5 ? 21 : 1;
    SInt32 count = 0;
    if (!ReadCount(count, entrySize))
        return false;
    ExternalFileReferenceList& refs = m_File.m_ExternalRefs;
    refs.resize(size_t(count));
    for (SInt32 i = 0; i < count; ++i)
    {
        // Positions matter: PersistentManager::AddStreamReferences gives entry i the file ID i +
        // 1, so entries may be neither dropped nor reordered.
        ExternalFileReference& reference = refs[size_t(i)];
        if (m_Format >= 6 && !SkipText())
            return false;
        if (m_Format >= 5)
        {
            for (UInt32& word : reference.guid)
                if (!ReadValue(word))
                    return false;
            if (!ReadValue(reference.type))
                return false;
        }
        if (!ReadText(reference.pathName))
            return false;
    }
    return true;
}

bool SerializedFileMetadataReader::FailTree()
{
    m_File.ReportRefusal(kHeaderInvalidMessage);
    return Fail(SerializedFileFailure::kInvalidTypeTree);
}

bool SerializedFileMetadataReader::ReadStoredTypeTree(TypeTree& tree)
{
    if (IsNodeBlobFormat(m_Format))
        return ReadNodeBlob(tree);
    return ReadRecursiveNode(tree, tree.Root(), 0);
}

bool SerializedFileMetadataReader::ReadNodeBlob(TypeTree& tree)
{
    SInt32 nodeCount = 0;
    SInt32 stringBufferSize = 0;
    if (!ReadValue(nodeCount) || !ReadValue(stringBufferSize))
        return false;
    if (nodeCount < 1 || stringBufferSize < 0)
        return FailTree();
    // Three nodes and 10 string bytes make 3 * 24 + 10 = 82. Computed in 64 bits and compared with
    // the bytes left, so the two copies below need no check of their own.
    const uint64_t blobSize = uint64_t(nodeCount) * kNodeRecordSize + uint64_t(stringBufferSize);
    if (blobSize > m_Size - m_Cursor)
        return FailTree();

    dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
    if (!nodes.resize_uninitialized(size_t(nodeCount)))
        return Fail(SerializedFileFailure::kCountOutOfRange);
    std::memcpy(nodes.data(), m_Data + m_Cursor, size_t(nodeCount) * kNodeRecordSize);
    m_Cursor += size_t(nodeCount) * kNodeRecordSize;
    dynamic_array<char>& strings = tree.StringBuffer();
    if (!strings.resize_uninitialized(size_t(stringBufferSize)))
        return Fail(SerializedFileFailure::kCountOutOfRange);
    // An empty string buffer may have no storage, and memcpy must not be given a null pointer.
    if (stringBufferSize > 0)
        std::memcpy(strings.data(), m_Data + m_Cursor, size_t(stringBufferSize));
    m_Cursor += size_t(stringBufferSize);

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        TypeTreeNode& node = nodes[i];
        // Swapped before the checks below, which need the offsets in native order. The fields not
        // listed are single bytes.
        if (m_Swapped)
        {
            SwapEndianBytes(node.m_Version);
            SwapEndianBytes(node.m_TypeStrOffset);
            SwapEndianBytes(node.m_NameStrOffset);
            SwapEndianBytes(node.m_ByteSize);
            SwapEndianBytes(node.m_Index);
            SwapEndianBytes(node.m_MetaFlag);
        }
        // One root, and the pre-order levels every tree walk relies on.
        const bool levelOk = i == 0 ? node.m_Level == 0 : node.m_Level >= 1 && node.m_Level <= nodes[i - 1].m_Level + 1;
        // Levels 0, 1, 2, 1 pass; 0, 2 fails for the gap and 0, 1, 0 for its second root. The
        // offsets can be checked here because the string buffer was copied before this loop.
        if (!levelOk || !IsValidNameOffset(node.m_TypeStrOffset, strings.data(), strings.size()) ||
            !IsValidNameOffset(node.m_NameStrOffset, strings.data(), strings.size()))
            return FailTree();
    }
    tree.ByteOffsets().clear();
    return true;
}

bool SerializedFileMetadataReader::ReadRecursiveNode(TypeTree& tree, const TypeTreeIterator& it, int depth)
{
    std::string typeName;
    std::string name;
    SInt32 byteSize = 0;
    if (!ReadText(typeName) || !ReadText(name) || !ReadValue(byteSize))
        return false;
    tree.SetTypeName(it, TypeTree::NormalizeOldTypeName(typeName.c_str()));
    tree.SetName(it, name.c_str());

    // These defaults stand for what format 3 does not store: it has neither an index nor meta
    // flags.
    SInt32 index = -1;
    SInt32 isArray = 0;
    SInt32 version = 1;
    UInt32 metaFlags = 0;
    if (m_Format == 3)
    {
        if (!ReadValue(isArray) || !ReadValue(version))
            return false;
    }
    else
    {
        if (m_Format == 2 && !Skip(4))
            return false;
        if (!ReadValue(index) || !ReadValue(isArray) || !ReadValue(version) || !ReadValue(metaFlags))
            return false;
    }
    {
        // The reference is confined to this block, as AddChildNode below may grow the node array
        // and move its elements.
        TypeTreeNode& node = tree.NodeAt(it.Position());
        node.m_ByteSize = byteSize;
        node.m_Index = index;
        node.m_IsArray = UInt8(isArray & 0xFF);
        node.m_Version = SInt16(version & 0xFFFF);
        node.m_MetaFlag = metaFlags;
    }

    SInt32 childCount = 0;
    if (!ReadValue(childCount))
        return false;
    // The root has depth 0, so depths 0 to 49 are accepted and a node at depth 50 fails even
    // without children. This bounds the recursion on the stack.
    if (depth >= kMaxTreeDepth || childCount < 0 || childCount > kMaxChildCount)
        return FailTree();
    // For format 3, 1000 children need at least 18000 more bytes; a smaller rest is refused before
    // a child is added.
    if (uint64_t(childCount) * MinimumRecursiveNodeSize(m_Format) > m_Size - m_Cursor)
        return Fail(SerializedFileFailure::kCountOutOfRange);
    for (SInt32 i = 0; i < childCount; ++i)
    {
        // Appended before it is read: the nodes stay in depth-first pre-order.
        const TypeTreeIterator child = tree.AddChildNode(it);
        if (!ReadRecursiveNode(tree, child, depth + 1))
            return false;
    }
    return true;
}
