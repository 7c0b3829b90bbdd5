#pragma once
// SerializedAssetFile: the reader of one serialized object file (player data, built-in resources,
// files inside bundles). It checks the 20-byte header, reads the metadata once (types with their
// stored trees, the object table, script type references, external references) and then reads one
// object at a time, on request, through a two-block cache over the file.
//
// The metadata comes from outside (downloaded bundles among it): every size, count and offset is
// checked before it is used, and a file that fails any check is refused as a whole. Why a file was
// refused is kept in GetFailure() (the header fails without a message; the persistent manager
// reports it).
//
// Lifetime: created with new, reference counted from 1; Release() destroys it at 0. A file owns its
// three resource images once they are handed to InitializeRead.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeReadPlan.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CacheReaderBase;
class Object;
class ResourceImage;

// Bits of SerializedAssetFile's options word (also transfer flags of every object read).
using SerializedFileOptions = UInt32;
constexpr SerializedFileOptions kSerializedFileOptionsAlwaysSet = 0x100;
constexpr SerializedFileOptions kSerializedFileSwapped = 0x200;
constexpr SerializedFileOptions kSerializedFileBuiltinResources = 0x1000000;

constexpr int kSerializedFileMinimumFormat = 2;
constexpr int kSerializedFileCurrentFormat = 15;
constexpr SInt32 kSerializedFileTargetPlatform = 9;
constexpr const char* kSerializedFileEngineVersion = "5.0.2f1";
constexpr int kSerializedFileResourceImageKinds = 3;
constexpr size_t kSerializedFileHeaderSize = 20;

// Why a file was refused (our own record; the reader's messages are the log's).
enum class SerializedFileFailure : int
{
    kNone = 0,
    kNoFile,                   // the path could not be opened
    kStreamTooShort,           // fewer than 20 bytes
    kInvalidMetadataSize,      // 0xFFFFFFFF, 0 before format 9, or past the file
    kUnsupportedFormat,        // version 1 or above 15
    kFileSizePastStream,       // start + fileSize beyond the readable stream
    kDataOffsetPastFileSize,   // format 9 and later
    kInvalidEndianness,        // endianness byte above 1
    kMetadataTruncated,        // a field or text runs past the metadata block
    kWrongTargetPlatform,      // logged with the build-target message
    kInvalidTypeTree,          // a stored tree that cannot be a tree
    kCountOutOfRange,          // a negative count or one the metadata cannot hold
    kObjectOutsideData,        // an object entry outside [dataOffset, data end)
    kEngineVersionMismatch,    // logged with the version message
    kScriptIndexOutOfRange,    // an object's script type index outside the table
    kScriptFileIndexOutOfRange,// a script reference naming an external reference that is not there
    kScriptExtractionFailure,  // logged with "Script extraction failure"
    kObjectSizeMismatch,       // an object read more or fewer bytes than its entry gives (set by MarkDamaged)
};
// A short English name of the failure (the dump program prints it).
const char* SerializedFileFailureName(SerializedFileFailure failure);

// The header as stored (big-endian in the file, host order here).
struct SerializedFileHeader
{
    UInt32 metadataSize = 0;
    UInt32 fileSize = 0;
    UInt32 formatVersion = 0;
    UInt32 dataOffset = 0;
    UInt8 endianness = 0;
};

struct SerializedTypeRecord
{
    UInt32 scriptIdentifierHash[4] = {0, 0, 0, 0};
    UInt32 typeHash[4] = {0, 0, 0, 0};
    std::unique_ptr<TypeTree> storedTypeTree; // null when the file stores no tree for the type
    SInt32 comparisonState = -1;              // -1 not compared, 0 same layout as the class, 1 different
    // Worked out on the first converting read of the type, for every later one.
    std::unique_ptr<TypeTreeReadPlan> readPlan;
};

struct SerializedObjectEntry
{
    SInt64 pathID = 0;
    SInt32 byteStart = 0; // after reading: dataOffset + byteStart, relative to the stream start
    SInt32 byteSize = 0;
    SInt32 typeID = 0;
    SInt16 classID = 0;
    SInt16 scriptTypeIndex = -1;
    UInt8 stripped = 0;
};

struct ScriptTypeReference
{
    SInt32 fileIndex = 0; // 0 this file, n external reference n - 1
    SInt64 pathID = 0;
};

struct ExternalFileReference
{
    std::string pathName;
    SInt32 type = 0;
    UInt32 guid[4] = {0, 0, 0, 0};
};

// External references in blocks of 1024: appending never moves an element, so a reference to one
// stays valid while the persistent manager adds more.
class ExternalFileReferenceList
{
public:
    static constexpr size_t kBlockSize = 1024;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    ExternalFileReference& operator[](size_t i) { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    const ExternalFileReference& operator[](size_t i) const { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    void push_back(const ExternalFileReference& reference);
    // Grows with zeroed elements (never shrinks below what is there when n is larger).
    void resize(size_t n);
    void clear();

private:
    std::vector<std::unique_ptr<ExternalFileReference[]>> m_Blocks;
    size_t m_Size = 0;
};

class SerializedAssetFile
{
public:
    SerializedAssetFile();
    SerializedAssetFile(const SerializedAssetFile&) = delete;
    SerializedAssetFile& operator=(const SerializedAssetFile&) = delete;

    // Opens path with two cache blocks of blockSize bytes and reads header and metadata. The file
    // takes the three images (any may be null) whatever the result. length -1 (as UInt32) means
    // the file's length. Options get bit 0x100; bit 0x1000000 marks the built-in resource files.
    bool InitializeRead(std::string_view path, ResourceImage* resourceImages[kSerializedFileResourceImageKinds],
                        size_t blockSize, SerializedFileOptions options, UInt32 start = 0, UInt32 length = UInt32(-1));
    // The same over a block source of our own (memory fixtures, fuzzing); the file takes the source.
    bool InitializeReadFromSource(std::unique_ptr<CacheReaderBase> source,
                                  ResourceImage* resourceImages[kSerializedFileResourceImageKinds],
                                  SerializedFileOptions options, UInt32 start = 0, UInt32 length = UInt32(-1));

    bool HasObject(SInt64 pathID) const;
    // The entry's class ID; the entry must exist.
    int GetClassID(SInt64 pathID) const;
    // False when the path ID is absent; scriptType is {-1, 0} without a script type.
    bool GetObjectInfo(SInt64 pathID, int& outClassID, ScriptTypeReference& outScriptType,
                       MemLabelIdentifier& outLabel) const;
    // The stored tree of the entry's type, or null (also for an absent path ID).
    const TypeTree* GetStoredTypeTree(SInt64 pathID) const;
    // Path IDs, in table order, of the entries whose class has a factory.
    void CollectProducibleObjects(std::vector<SInt64>& outPathIDs) const;
    // The last entry's path ID, 0 for an empty table.
    SInt64 GetHighestPathID() const;
    void AddExternalReference(const ExternalFileReference& reference);

    // Reads the stored object into `object` (constructed by the caller). mode 1 is the persistent
    // manager's; persistent sets the object's persistent bit. storedTree receives the type's stored
    // tree (untouched when the path ID is absent); converted tells whether the converting read ran.
    // Either out pointer may be null. False when the bytes read disagree with the entry's size (the
    // streamed read any difference, the converting read more bytes): GetLastMismatch() says how,
    // and the mismatch is logged unless mismatches are not reported. The object keeps what was read.
    bool ReadObject(SInt64 pathID, int mode, bool persistent, const TypeTree** outStoredTree, bool* outConverted,
                    Object& object);

    // The last read whose size disagreed with its entry.
    struct SizeMismatch
    {
        SInt64 pathID = 0;
        int classID = 0;
        SInt64 expected = 0;
        SInt64 read = 0;
    };
    const SizeMismatch& GetLastMismatch() const { return m_LastMismatch; }
    // Whether ReadObject logs a size mismatch itself (default true). The persistent manager reports
    // one as the damage of the whole file instead.
    void SetReportMismatches(bool report) { m_ReportMismatches = report; }
    // Marks an opened file as damaged (a failure found after the header was read): GetFailure()
    // gives kObjectSizeMismatch from now on and GetFailureDetail() the reason.
    void MarkDamaged(std::string detail);
    bool IsDamaged() const { return m_Failure != SerializedFileFailure::kNone; }
    // Why the file was refused, in words; names the object when an object's read found it.
    std::string GetFailureDetail() const;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; destroys the file at 0.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // The record of typeID, inserted zeroed (comparisonState -1) when absent.
    SerializedTypeRecord& FindOrCreateTypeRecord(SInt32 typeID);
    const std::map<SInt32, SerializedTypeRecord>& GetTypeRecords() const { return m_TypeRecords; }

    const std::vector<SerializedObjectEntry>& GetObjectTable() const { return m_ObjectTable; }
    // The entry of pathID, or null.
    const SerializedObjectEntry* FindObjectEntry(SInt64 pathID) const;
    const std::vector<ScriptTypeReference>& GetScriptTypeRefs() const { return m_ScriptTypeRefs; }
    const ExternalFileReferenceList& GetExternalRefs() const { return m_ExternalRefs; }
    ExternalFileReferenceList& GetExternalRefs() { return m_ExternalRefs; }

    SInt32 GetTargetPlatform() const { return m_TargetPlatform; }
    bool IsByteSwapped() const { return m_ByteSwapped; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    SerializedFileOptions GetOptions() const { return m_Options; }
    MemLabelIdentifier GetObjectMemLabel() const { return m_ObjectMemLabel; }
    UInt32 GetStreamStart() const { return m_StreamStart; }
    UInt32 GetStreamLength() const { return m_StreamLength; }
    ResourceImage* GetResourceImage(int kind) const { return m_ResourceImages[kind]; }

    // Ours, for the dump program and tests: what the header said, the stored engine version text,
    // and why the file was refused (kNone after a successful read).
    const SerializedFileHeader& GetHeader() const { return m_Header; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    SerializedFileFailure GetFailure() const { return m_Failure; }
    const std::string& GetPathName() const { return m_PathName; }

    // Set by the persistent manager when it opens the file as an external stream.
    bool isExternalStream = false;
    // Whether InitializeRead logs why it refuses the file (default true). The persistent manager
    // turns it off when it opens again a file whose refusal it logged already.
    void SetReportRefusals(bool report) { m_ReportRefusals = report; }

private:
    ~SerializedAssetFile();

    bool ReadHeader();
    bool ExtractOldScriptReferences();
    bool CheckScriptReferences();
    void PatchObjectClassIDs();
    bool Fail(SerializedFileFailure failure);
    // Logs why the file is refused, unless refusals are not reported.
    void ReportRefusal(const char* message) const;
    friend class SerializedFileMetadataReader;

    std::map<SInt32, SerializedTypeRecord> m_TypeRecords;
    UInt32 m_StreamStart = 0;
    UInt32 m_StreamLength = 0;
    std::vector<SerializedObjectEntry> m_ObjectTable;
    bool m_ByteSwapped = false;
    SerializedFileOptions m_Options = kSerializedFileOptionsAlwaysSet;
    bool m_HasTypeTrees = false;
    SInt32 m_TargetPlatform = -2;
    MemLabelIdentifier m_ObjectMemLabel = kMemBaseObject;
    std::vector<ScriptTypeReference> m_ScriptTypeRefs;
    ExternalFileReferenceList m_ExternalRefs;
    std::unique_ptr<CacheReaderBase> m_Reader;
    ResourceImage* m_ResourceImages[kSerializedFileResourceImageKinds] = {nullptr, nullptr, nullptr};
    std::atomic<int> m_RefCount{1};

    SerializedFileHeader m_Header;
    std::string m_EngineVersion;
    std::string m_PathName;
    SerializedFileFailure m_Failure = SerializedFileFailure::kNone;
    bool m_ReportRefusals = true;
    bool m_ReportMismatches = true;
    SizeMismatch m_LastMismatch;
    std::string m_FailureDetail;
    // ReadObject's guess of the next entry (reads run on one thread at a time).
    size_t m_NextReadIndex = 0;
};
