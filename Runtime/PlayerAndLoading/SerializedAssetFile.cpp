/*
 * Loads a serialized asset file and fills objects from it. Initialization takes over the byte
 * source and the resource images, checks the header, has the metadata reader fill the object,
 * type, script and external tables, then checks and patches script indices and class IDs so that
 * later code can index the tables directly. Queries look objects up by path ID in the object
 * table. ReadObject picks between a layout-converting read and a direct stream read, keeping the
 * outcome of its layout comparison in the type record. A refused load leaves its reason in
 * m_Failure.
 */
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Internal/SerializedFileMetadata.h"
#include "Runtime/PlayerAndLoading/Serialize/FileCacherRead.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace
{
// PatchObjectClassIDs turns a script behaviour into a terrain only if its script has this path ID
// and lies in an external file that matches the GUID or the path below.
constexpr SInt64 kBuiltinTerrainScriptPathID = 12000;
const char kBuiltinResourcesPath[] = "library/orvex default resources";
const UInt32 kBuiltinResourcesGuid[4] = {0, 0, 14, 0};
const char kScriptExtractionFailure[] = "Script extraction failure";

// The header words are big-endian whatever the endianness byte says; that byte governs only the
// metadata and the objects. Each byte is widened before its shift, so a top byte of 0x80 or more
// does not land in the sign bit of an int. Example: 00 00 01 2C gives 256 + 44 = 300.
UInt32 BigEndianWord(const UInt8* bytes)
{
    return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
}

// The parameters come as expected, then read, while both messages print read first. The sizes are
// narrowed to int to match %d, so the text is exact only up to INT_MAX.
void ReportSerializationMismatch(int classID, SInt64 expected, SInt64 read)
{
    if (classID == kMonoBehaviourClassID)
        ErrorString(FormatString("A script behaviour has a different serialization layout when loading. (Read %d bytes "
                                 "but expected %d bytes)\nDid you #ifdef ORVEX_EDITOR a section of your serialized "
                                 "properties in any of your scripts?",
                                 int(read), int(expected))
                        .c_str());
    else
        ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                                 ClassNameOfID(classID).c_str(), int(read), int(expected))
                        .c_str());
}
} // namespace

// Returns string literals, so the caller never frees the result and may keep it. The switch has no
// default, which lets a compiler warn when a new enumerator lacks a text; a value outside the enum
// falls through to "unknown".
const char* SerializedFileFailureName(SerializedFileFailure failure)
{
    switch (failure)
    {
    case SerializedFileFailure::kNone: return "none";
    case SerializedFileFailure::kNoFile: return "the file cannot be opened";
    case SerializedFileFailure::kStreamTooShort: return "shorter than a header";
    case SerializedFileFailure::kInvalidMetadataSize: return "invalid metadata size";
    case SerializedFileFailure::kUnsupportedFormat: return "unsupported format version";
    case SerializedFileFailure::kFileSizePastStream: return "file size past the end of the stream";
    case SerializedFileFailure::kDataOffsetPastFileSize: return "data offset past the file size";
    case SerializedFileFailure::kInvalidEndianness: return "invalid endianness";
    case SerializedFileFailure::kMetadataTruncated: return "metadata truncated";
    case SerializedFileFailure::kWrongTargetPlatform: return "built for another target platform";
    case SerializedFileFailure::kInvalidTypeTree: return "invalid type tree";
    case SerializedFileFailure::kCountOutOfRange: return "count out of range";
    case SerializedFileFailure::kObjectOutsideData: return "object outside the data";
    case SerializedFileFailure::kEngineVersionMismatch: return "engine version mismatch";
    case SerializedFileFailure::kScriptIndexOutOfRange: return "script type index out of range";
    case SerializedFileFailure::kScriptFileIndexOutOfRange: return "script reference file index out of range";
    case SerializedFileFailure::kScriptExtractionFailure: return "script extraction failure";
    case SerializedFileFailure::kObjectSizeMismatch: return "an object's data disagrees with its size";
    }
    return "unknown";
}

// --- external references ---

void ExternalFileReferenceList::push_back(const ExternalFileReference& reference)
{
    // Growing adds blocks and never moves existing entries, so the argument may itself be an
    // element of this list.
    resize(m_Size + 1);
    (*this)[m_Size - 1] = reference;
}

// Entries live in fixed-size blocks held by pointer, so references to surviving elements stay
// valid when the list grows. Shrinking keeps the blocks allocated.
void ExternalFileReferenceList::resize(size_t n)
{
    while (m_Blocks.size() * kBlockSize < n)
        m_Blocks.push_back(std::make_unique<ExternalFileReference[]>(kBlockSize));
    // Dropped entries are reset to defaults because their slots are reused: after shrinking from 5
    // to 3 and growing back to 5, entries 3 and 4 must read as fresh ones.
    for (size_t i = n; i < m_Size; ++i)
        (*this)[i] = ExternalFileReference();
    m_Size = n;
}

void ExternalFileReferenceList::clear()
{
    // Unlike resize(0), this frees the blocks, so every reference to an entry becomes dangling.
    m_Blocks.clear();
    m_Size = 0;
}

// --- the file ---

SerializedAssetFile::SerializedAssetFile() = default;

SerializedAssetFile::~SerializedAssetFile()
{
    // The reader goes first, so it never outlives the images.
    m_Reader.reset();
    // A file owns its images: they live exactly as long as the objects that read from them.
    for (ResourceImage*& image : m_ResourceImages)
    {
        delete image;
        image = nullptr;
    }
}

// fetch_sub returns the count before the decrement, so 1 means this caller held the last
// reference. The acquire-release order makes writes done by other threads before their own Release
// visible to the thread that runs the destructor. The object must come from new, and a caller must
// not touch it after this call.
void SerializedAssetFile::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Only the first failure is kept, so an outer step cannot hide the more precise cause set by an
// inner one. The result is constantly false so that callers can write "return Fail(...)".
bool SerializedAssetFile::Fail(SerializedFileFailure failure)
{
    if (m_Failure == SerializedFileFailure::kNone)
        m_Failure = failure;
    return false;
}

// Overwrites any earlier failure, unlike Fail, and stores a text that GetFailureDetail then
// prefers to the generic name.
void SerializedAssetFile::MarkDamaged(std::string detail)
{
    m_Failure = SerializedFileFailure::kObjectSizeMismatch;
    m_FailureDetail = std::move(detail);
}

std::string SerializedAssetFile::GetFailureDetail() const
{
    // Fail stores no text, so a refused header yields the name of its enumerator, and a file
    // without failure yields "none".
    return m_FailureDetail.empty() ? std::string(SerializedFileFailureName(m_Failure)) : m_FailureDetail;
}

// Controls only the log output; the failure itself is recorded by Fail whether or not reports are
// on.
void SerializedAssetFile::ReportRefusal(const char* message) const
{
    if (m_ReportRefusals)
        ErrorString(message);
}

// Ownership of the images passes to this object even when the call returns false, so the caller
// must not delete them afterwards. A null array means no images.
bool SerializedAssetFile::InitializeRead(std::string_view path,
                                         ResourceImage* resourceImages[kSerializedFileResourceImageKinds],
                                         size_t blockSize, SerializedFileOptions options, UInt32 start, UInt32 length)
{
    // Set before the source is attached, because InitializeReadFromSource takes the reader's own
    // name only when this is still empty.
    m_PathName = std::string(path);
    if (!FileSystemIsFile(path))
    {
        // The file still takes the images, as it would have on any other failure.
        for (int kind = 0; kind < kSerializedFileResourceImageKinds; ++kind)
            m_ResourceImages[kind] = resourceImages != nullptr ? resourceImages[kind] : nullptr;
        return Fail(SerializedFileFailure::kNoFile);
    }
    return InitializeReadFromSource(std::make_unique<FileCacherRead>(path, blockSize), resourceImages, options, start,
                                    length);
}

bool SerializedAssetFile::InitializeReadFromSource(std::unique_ptr<CacheReaderBase> source,
                                                   ResourceImage* resourceImages[kSerializedFileResourceImageKinds],
                                                   SerializedFileOptions options, UInt32 start, UInt32 length)
{
    // One object reads one source: a second initialization on an object that already has a reader
    // is a programming error.
    assert(source != nullptr && m_Reader == nullptr);
    m_Reader = std::move(source);
    if (m_PathName.empty())
        m_PathName = m_Reader->PathName();
    for (int kind = 0; kind < kSerializedFileResourceImageKinds; ++kind)
        m_ResourceImages[kind] = resourceImages != nullptr ? resourceImages[kind] : nullptr;

    // The stream never reaches past what the source holds: an overstated length would read blocks
    // that are not there.
    const uint64_t sourceLength = std::min<uint64_t>(m_Reader->FileLength(), UINT32_MAX);
    m_StreamStart = start;
    // A length of UInt32(-1) stands for everything the source holds. Any other value is capped:
    // 5000 asked of a 3000-byte source gives 3000.
    m_StreamLength = UInt32(length == UInt32(-1) ? sourceLength : std::min<uint64_t>(length, sourceLength));
    m_Options = options | kSerializedFileOptionsAlwaysSet;
    // Provisional: ReadHeader replaces it with the endianness stored in the file once the header
    // has passed its checks.
    m_ByteSwapped = (options & kSerializedFileSwapped) != 0;
    return ReadHeader();
}

// Runs in a fixed order: range checks on the header, metadata, script references, class ID
// patching. Each stage relies on the limits checked by the one before, so a new step that indexes
// a table belongs after CheckScriptReferences.
bool SerializedAssetFile::ReadHeader()
{
    m_Failure = SerializedFileFailure::kNone;
    // Every sum below in 64 bits: stored 32-bit sizes must not wrap past the checks.
    const uint64_t start = m_StreamStart;
    const uint64_t length = m_StreamLength;
    if (start + kSerializedFileHeaderSize > length)
        return Fail(SerializedFileFailure::kStreamTooShort);

    UInt8 raw[kSerializedFileHeaderSize];
    m_Reader->ReadRanged(raw, size_t(start), kSerializedFileHeaderSize);
    m_Header.metadataSize = BigEndianWord(raw);
    m_Header.fileSize = BigEndianWord(raw + 4);
    m_Header.formatVersion = BigEndianWord(raw + 8);
    m_Header.dataOffset = BigEndianWord(raw + 12);
    m_Header.endianness = raw[16];

    const uint64_t metadataSize = m_Header.metadataSize;
    const uint64_t fileSize = m_Header.fileSize;
    const UInt32 format = m_Header.formatVersion;
    if (m_Header.metadataSize == 0xFFFFFFFFu)
        return Fail(SerializedFileFailure::kInvalidMetadataSize);
    if (format == 1 || format > UInt32(kSerializedFileCurrentFormat))
        return Fail(SerializedFileFailure::kUnsupportedFormat);

    // The two layouts keep their metadata in different places; the branches below reduce both to
    // these values. The metadata start is a position in the source, while the data end counts from
    // the start of this file.
    uint64_t metadataStart = 0;
    uint64_t metadataLength = 0;
    uint64_t dataEnd = 0;
    UInt32 dataOffset = 0;
    UInt8 endianness = 0;
    if (format >= 9)
    {
        // With start 0x10 and a stored file size of 0xFFFFFFF8, a 32-bit sum would wrap to 8 and
        // pass; in 64 bits it is 0x100000008 and is refused.
        if (start + fileSize > length)
            return Fail(SerializedFileFailure::kFileSizePastStream);
        if (m_Header.dataOffset > fileSize)
            return Fail(SerializedFileFailure::kDataOffsetPastFileSize);
        // Refused before the block is allocated: the metadata must lie inside the file.
        if (kSerializedFileHeaderSize + metadataSize > fileSize)
            return Fail(SerializedFileFailure::kInvalidMetadataSize);
        endianness = m_Header.endianness;
        metadataStart = start + kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        dataEnd = fileSize;
        dataOffset = m_Header.dataOffset;
    }
    else
    {
        // In formats before 9 the metadata sits at the end of the file and its first byte is the
        // endianness, so a size of 0 would leave no byte to read and make the length below wrap.
        if (metadataSize == 0)
            return Fail(SerializedFileFailure::kInvalidMetadataSize);
        if (start + fileSize > length)
            return Fail(SerializedFileFailure::kFileSizePastStream);
        // Must come before the subtractions below, which are unsigned and would wrap.
        if (metadataSize > fileSize)
            return Fail(SerializedFileFailure::kInvalidMetadataSize);
        m_Reader->ReadRanged(&endianness, size_t(start + fileSize - metadataSize), 1);
        // Example with start 0, file size 1000 and metadata size 200: the endianness byte is at
        // 800, the metadata runs from 801 for 199 bytes, and the object data ends at 800.
        metadataStart = start + fileSize - metadataSize + 1;
        metadataLength = metadataSize - 1;
        dataEnd = fileSize - metadataSize;
    }
    if (endianness > 1)
        return Fail(SerializedFileFailure::kInvalidEndianness);
    m_ByteSwapped = endianness == 1;

    // The metadata is read once, whole; it lives only while the tables are filled.
    std::vector<UInt8> metadata(static_cast<size_t>(metadataLength));
    if (metadataLength > 0)
        m_Reader->ReadRanged(metadata.data(), size_t(metadataStart), size_t(metadataLength));
    // The reader works on the local buffer and fills the tables of this object, so the buffer has
    // to stay alive until Read returns.
    SerializedFileMetadataReader reader(*this, metadata.data(), metadata.size(), int(format), m_ByteSwapped,
                                        dataOffset, dataEnd);
    if (!reader.Read())
        return false;

    // Up to format 10 the script table is derived from the objects themselves. This comes before
    // the check so that derived references are validated like stored ones.
    if (format <= 10 && !ExtractOldScriptReferences())
        return false;
    if (!CheckScriptReferences())
        return false;
    PatchObjectClassIDs();
    return true;
}

// Walks the top-level fields of each script behaviour's stored type tree, adding up their sizes to
// find where m_Script lies in the object's bytes, and reads the reference there. Equal references
// share one entry in m_ScriptTypeRefs. One behaviour without a stored tree or a reachable m_Script
// refuses the whole file.
bool SerializedAssetFile::ExtractOldScriptReferences()
{
    for (SerializedObjectEntry& entry : m_ObjectTable)
    {
        if (entry.classID != kMonoBehaviourClassID)
            continue;
        auto record = m_TypeRecords.find(entry.typeID);
        const TypeTree* tree = record != m_TypeRecords.end() ? record->second.storedTypeTree.get() : nullptr;
        if (tree == nullptr)
        {
            ReportRefusal(kScriptExtractionFailure);
            return Fail(SerializedFileFailure::kScriptExtractionFailure);
        }

        bool found = false;
        SInt32 fileID = 0;
        SInt32 pathID = 0;
        int64_t offset = 0;
        for (TypeTreeIterator child = tree->Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            const TypeTreeNode& node = child.Node();
            if (std::strcmp(child.Name(), "m_Script") == 0)
            {
                // The reference must lie inside the object's own bytes.
                if (offset + 8 > entry.byteSize)
                    break;
                UInt8 bytes[8];
                // The object's start is relative to the file and the field's offset is relative to
                // the object, so both are added to the stream start.
                m_Reader->ReadRanged(bytes, size_t(m_StreamStart) + size_t(entry.byteStart) + size_t(offset), 8);
                // memcpy is used because the bytes have no guaranteed alignment for a 32-bit load.
                // The layout is a 32-bit file index followed by a 32-bit path ID, widened to 64
                // bits below.
                std::memcpy(&fileID, bytes, 4);
                std::memcpy(&pathID, bytes + 4, 4);
                if (m_ByteSwapped)
                {
                    fileID = SInt32(__builtin_bswap32(UInt32(fileID)));
                    pathID = SInt32(__builtin_bswap32(UInt32(pathID)));
                }
                found = true;
                break;
            }
            // A negative size gives no fixed width to add, so the offsets of all later fields are
            // unknown. Stopping here leaves found false, and the file is refused.
            if (node.m_ByteSize < 0)
                break;
            offset += node.m_ByteSize;
            // Rounds up to the next multiple of 4: after a 12-byte and an aligned 1-byte field, 13
            // becomes 16, while 16 stays 16.
            if ((node.m_MetaFlag & kAlignBytesFlag) != 0)
                offset = (offset + 3) & ~int64_t(3);
        }
        if (!found)
        {
            ReportRefusal(kScriptExtractionFailure);
            return Fail(SerializedFileFailure::kScriptExtractionFailure);
        }

        const ScriptTypeReference reference{fileID, SInt64(pathID)};
        auto same = std::find_if(m_ScriptTypeRefs.begin(), m_ScriptTypeRefs.end(),
                                 [&](const ScriptTypeReference& r)
                                 { return r.fileIndex == reference.fileIndex && r.pathID == reference.pathID; });
        // Taken before push_back, which may invalidate the iterator. When nothing matched, the
        // distance equals the current size, which is the slot the new reference gets.
        size_t index = size_t(same - m_ScriptTypeRefs.begin());
        if (same == m_ScriptTypeRefs.end())
        {
            // The index is stored in 16 bits.
            if (m_ScriptTypeRefs.size() >= size_t(INT16_MAX))
                return Fail(SerializedFileFailure::kScriptIndexOutOfRange);
            m_ScriptTypeRefs.push_back(reference);
        }
        entry.scriptTypeIndex = SInt16(index);
    }
    return true;
}

// File indices are one-based, with 0 accepted as not naming an external file, so with 3 external
// references the values 0 to 3 pass. A script index of -1 means the object has no script; other
// negative values are refused.
bool SerializedAssetFile::CheckScriptReferences()
{
    // Both indices come from the file and are used to index tables later on.
    for (const ScriptTypeReference& reference : m_ScriptTypeRefs)
        if (reference.fileIndex < 0 || uint64_t(reference.fileIndex) > m_ExternalRefs.size())
            return Fail(SerializedFileFailure::kScriptFileIndexOutOfRange);
    for (const SerializedObjectEntry& entry : m_ObjectTable)
        if (entry.scriptTypeIndex != -1 &&
            (entry.scriptTypeIndex < 0 || size_t(entry.scriptTypeIndex) >= m_ScriptTypeRefs.size()))
            return Fail(SerializedFileFailure::kScriptIndexOutOfRange);
    return true;
}

// Rewrites classID only. typeID keeps the stored value because it is the key to the type record
// that describes the object's bytes. Each entry is switched on once, so a replaced ID is not
// mapped again.
void SerializedAssetFile::PatchObjectClassIDs()
{
    for (SerializedObjectEntry& entry : m_ObjectTable)
    {
        switch (entry.classID)
        {
        case kMonoBehaviourClassID:
        {
            if (entry.scriptTypeIndex == -1)
                break;
            const ScriptTypeReference& reference = m_ScriptTypeRefs[size_t(entry.scriptTypeIndex)];
            if (reference.fileIndex <= 0 || reference.pathID != kBuiltinTerrainScriptPathID)
                break;
            // Subtracting 1 turns the one-based index into a list position; 0 was ruled out above
            // and the upper bound by CheckScriptReferences.
            const ExternalFileReference& external = m_ExternalRefs[size_t(reference.fileIndex - 1)];
            if (std::memcmp(external.guid, kBuiltinResourcesGuid, sizeof(kBuiltinResourcesGuid)) == 0 ||
                external.pathName == kBuiltinResourcesPath)
            {
                entry.classID = kTerrainClassID;
                // The object no longer counts as scripted, so GetObjectInfo reports the reference
                // {-1, 0} for it.
                entry.scriptTypeIndex = -1;
            }
            break;
        }
        case 1012: entry.classID = 1011; break;
        case 241: entry.classID = 240; break;
        case 243: entry.classID = 273; break;
        case 245: entry.classID = 272; break;
        default: break;
        }
    }
}

// --- queries ---

const SerializedObjectEntry* SerializedAssetFile::FindObjectEntry(SInt64 pathID) const
{
    // A binary search, so the table must stay sorted by ascending path ID. lower_bound gives the
    // first entry not below the ID, hence the equality test: searching 7 among 3, 5, 9 stops at 9
    // and returns null.
    auto it = std::lower_bound(m_ObjectTable.begin(), m_ObjectTable.end(), pathID,
                               [](const SerializedObjectEntry& e, SInt64 id) { return e.pathID < id; });
    return it != m_ObjectTable.end() && it->pathID == pathID ? &*it : nullptr;
}

bool SerializedAssetFile::HasObject(SInt64 pathID) const
{
    return FindObjectEntry(pathID) != nullptr;
}

int SerializedAssetFile::GetClassID(SInt64 pathID) const
{
    const SerializedObjectEntry* entry = FindObjectEntry(pathID);
    // Callers must ask only about objects in the file; with asserts compiled out, an unknown ID
    // gives 0.
    assert(entry != nullptr);
    return entry != nullptr ? entry->classID : 0;
}

// On false none of the outputs is written. The class ID is the patched one, and the label is the
// same for all objects of the file.
bool SerializedAssetFile::GetObjectInfo(SInt64 pathID, int& outClassID, ScriptTypeReference& outScriptType,
                                        MemLabelIdentifier& outLabel) const
{
    const SerializedObjectEntry* entry = FindObjectEntry(pathID);
    if (entry == nullptr)
        return false;
    outClassID = entry->classID;
    if (entry->scriptTypeIndex == -1)
        outScriptType = ScriptTypeReference{-1, 0};
    else
        outScriptType = m_ScriptTypeRefs[size_t(entry->scriptTypeIndex)];
    outLabel = m_ObjectMemLabel;
    return true;
}

// Null means either an unknown object or a type without a stored tree. The tree stays owned by its
// type record, so the pointer must not be freed or kept beyond this file.
const TypeTree* SerializedAssetFile::GetStoredTypeTree(SInt64 pathID) const
{
    const SerializedObjectEntry* entry = FindObjectEntry(pathID);
    if (entry == nullptr)
        return nullptr;
    auto it = m_TypeRecords.find(entry->typeID);
    return it != m_TypeRecords.end() ? it->second.storedTypeTree.get() : nullptr;
}

void SerializedAssetFile::CollectProducibleObjects(std::vector<SInt64>& outPathIDs) const
{
    // Results are appended to what the caller already has, in table order; objects whose class is
    // unknown or has no factory are left out.
    outPathIDs.reserve(outPathIDs.size() + m_ObjectTable.size());
    for (const SerializedObjectEntry& entry : m_ObjectTable)
    {
        const ClassInfo* info = ClassInfoById(entry.classID);
        if (info != nullptr && info->factory != nullptr)
            outPathIDs.push_back(entry.pathID);
    }
}

SInt64 SerializedAssetFile::GetHighestPathID() const
{
    // The last entry is the highest only because the table is sorted, as FindObjectEntry also
    // requires. An empty table gives 0.
    return m_ObjectTable.empty() ? 0 : m_ObjectTable.back().pathID;
}

void SerializedAssetFile::AddExternalReference(const ExternalFileReference& reference)
{
    m_ExternalRefs.push_back(reference);
}

SerializedTypeRecord& SerializedAssetFile::FindOrCreateTypeRecord(SInt32 typeID)
{
    // operator[] inserts a default record for a new ID, so this is for filling the table;
    // ReadObject uses find to avoid adding types.
    return m_TypeRecords[typeID];
}

// --- objects ---

bool SerializedAssetFile::ReadObject(SInt64 pathID, int mode, bool persistent, const TypeTree** outStoredTree,
                                     bool* outConverted, Object& object)
{
    if (outConverted != nullptr)
        *outConverted = false;
    // Objects are mostly read in table order: try the entry after the last one read before searching.
    const SerializedObjectEntry* entry = nullptr;
    if (m_NextReadIndex < m_ObjectTable.size() && m_ObjectTable[m_NextReadIndex].pathID == pathID)
        entry = &m_ObjectTable[m_NextReadIndex];
    else
        entry = FindObjectEntry(pathID);
    // An ID missing from the table returns true with the object and outStoredTree untouched, so
    // true alone does not show that data was read.
    if (entry == nullptr)
        return true;
    // After the last entry this equals the table size; the bound test above then fails and the
    // next call searches.
    m_NextReadIndex = size_t(entry - m_ObjectTable.data()) + 1;

    // A type the file never listed has no stored layout: read it as stored without one, and leave
    // the table as it was.
    auto found = m_TypeRecords.find(entry->typeID);
    SerializedTypeRecord* record = found != m_TypeRecords.end() ? &found->second : nullptr;
    // The comparison runs once per type and is cached: -1 is undecided, 0 equal, 1 different. It
    // is made only when the object's class is the stored type, so for a class replaced by
    // PatchObjectClassIDs it stays undecided, and a stored tree then leads to the converting read.
    if (record != nullptr && m_HasTypeTrees && record->comparisonState == -1 && object.GetClassID() == entry->typeID)
    {
        if (record->storedTypeTree == nullptr)
            record->comparisonState = 1;
        else
        {
            TypeTree generated;
            GenerateTypeTree(object, generated, m_Options | kGenerateForComparison);
            record->comparisonState = TypeTreesEqual(generated.Root(), record->storedTypeTree->Root()) ? 0 : 1;
        }
    }

    Object::SetPersistentFlag(&object, persistent);

    const UInt32 flags = m_Options | (m_ByteSwapped ? (kSwapEndianess | kReadWriteFromSerializedFile)
                                                    : kReadWriteFromSerializedFile) |
                         (mode == 1 ? kLoadByPersistentManager : 0);
    const size_t position = size_t(m_StreamStart) + size_t(entry->byteStart);
    const size_t byteSize = size_t(entry->byteSize);
    const MemLabelIdentifier label = object.GetMemoryLabel();
    const TypeTree* storedTree = record != nullptr ? record->storedTypeTree.get() : nullptr;
    size_t read = byteSize;
    bool agrees = true;

    // Anything but a proven match is converted, including the undecided state. Without a stored
    // tree there is nothing to convert from, so state 1 then still ends in a direct read.
    if (storedTree != nullptr && record->comparisonState != 0)
    {
        // The plan is kept for all objects of the type and rebuilt only when it was made for
        // another tree.
        if (record->readPlan == nullptr || record->readPlan->Tree() != storedTree)
            record->readPlan = std::make_unique<TypeTreeReadPlan>(*storedTree);
        SafeReadTransfer transfer;
        transfer.SetupReadObject(*m_Reader, storedTree->Root(), position, byteSize, flags, label,
                                 record->readPlan.get());
        // Done before the transfer, so a field that the transfer does not write holds what Reset
        // gave it.
        object.Reset();
        object.TransferSafeRead(transfer);
        // EndReadObject returns a position in the source; subtracting the object's start gives the
        // bytes consumed.
        read = transfer.EndReadObject() - position;
        // Fewer bytes are normal here: the stored layout may hold fields the class no longer reads.
        agrees = read <= byteSize;
        if (outConverted != nullptr)
            *outConverted = true;
    }
    else if (!m_ByteSwapped)
    {
        StreamReadTransfer transfer(flags, label);
        transfer.SetupRead(*m_Reader, position, byteSize);
        // Only this direct unswapped read is given the images; the file keeps ownership of them.
        transfer.GetCachedReader().SetResourceImages(m_ResourceImages);
        object.TransferStreamRead(transfer);
        read = transfer.EndRead() - position;
        // A direct read has to consume exactly the stored size: 60 of 64 bytes is a mismatch here
        // but passes in the converting branch.
        agrees = read == byteSize;
    }
    else
    {
        StreamReadSwappedTransfer transfer(flags, label);
        transfer.SetupRead(*m_Reader, position, byteSize);
        object.TransferStreamReadSwapped(transfer);
        read = transfer.EndRead() - position;
        agrees = read == byteSize;
    }

    // This and the hide flags are applied before the size check returns, so they hold for
    // mismatched objects too.
    if (outStoredTree != nullptr)
        *outStoredTree = storedTree;
    if ((m_Options & kSerializedFileBuiltinResources) != 0)
        object.SetHideFlags(0x3F);
    if (agrees)
        return true;
    // Recorded even when reporting is off; a later mismatch overwrites it.
    m_LastMismatch = SizeMismatch{pathID, object.GetClassID(), SInt64(byteSize), SInt64(read)};
    if (m_ReportMismatches)
        ReportSerializationMismatch(object.GetClassID(), SInt64(byteSize), SInt64(read));
    return false;
}
