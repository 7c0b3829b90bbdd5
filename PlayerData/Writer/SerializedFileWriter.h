#pragma once
// Writes serialized object files: the 20-byte header, the metadata (version text, target platform,
// types with optional stored trees and hashes, the object table, script type references, external
// references) and the objects' bytes as given, for formats 2 to 15 in either byte order. The player
// only reads this format; the builder and the tests' fixtures are the only writers.
//
// Write() also reports where every field landed (SerializedFileLayout), so a test can patch a
// header field or a count to a deliberately bad value and check that the reader refuses it.

#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

#include <cstddef>
#include <string>
#include <vector>

class TypeTree;

struct SerializedFileWriterType
{
    SInt32 typeID = 0; // the class ID, or negative for a script type (format 13 and later)
    UInt32 scriptIdentifierHash[4] = {0, 0, 0, 0}; // written only for negative type IDs
    UInt32 typeHash[4] = {0, 0, 0, 0};
    // Stored tree, written when the file has trees; not owned, must outlive Write().
    const TypeTree* tree = nullptr;
    // When not empty, written verbatim in place of `tree` (for malformed trees in tests).
    std::vector<UInt8> rawTree;
};

struct SerializedFileWriterObject
{
    SInt64 pathID = 0;
    SInt32 typeID = 0;
    SInt16 classID = 0;
    SInt16 scriptTypeIndex = -1; // format 11 and later
    UInt8 stripped = 0;          // format 15
    std::vector<UInt8> bytes;    // already in the file's byte order
};

struct SerializedFileWriterScriptRef
{
    SInt32 fileIndex = 0; // 0 this file, n external reference n - 1
    SInt64 pathID = 0;
};

struct SerializedFileWriterExternalRef
{
    std::string pathName;
    UInt32 guid[4] = {0, 0, 0, 0}; // format 5 and later
    SInt32 type = 0;               // format 5 and later
    std::string leadingText;       // the skipped text of format 6 and later
};

// Absolute offsets into the written bytes; kNone where the format has no such field.
struct SerializedFileLayout
{
    static constexpr size_t kNone = size_t(-1);

    // Header (always big-endian).
    size_t metadataSizeOffset = 0;
    size_t fileSizeOffset = 4;
    size_t formatVersionOffset = 8;
    size_t dataOffsetOffset = 12;
    size_t endiannessOffset = 16; // the header byte from format 9, else the metadata's first byte

    size_t metadataStart = 0;     // first byte of the metadata proper
    size_t metadataEnd = 0;       // one past its last byte
    size_t dataOffset = 0;        // what the header says (0 before format 9)
    size_t fileSize = 0;

    size_t versionTextOffset = kNone;
    size_t targetPlatformOffset = kNone;
    size_t typeTreeFlagOffset = kNone; // format 13 and later
    size_t typeCountOffset = kNone;
    std::vector<size_t> typeEntryOffsets; // each entry's typeID
    std::vector<size_t> typeTreeOffsets;  // each entry's tree, kNone when none was written
    size_t objectCountOffset = kNone;
    // Each object entry's fields, table order (kNone where the format lacks the field).
    struct ObjectEntry
    {
        size_t pathID, byteStart, byteSize, typeID, classID, scriptTypeIndex, stripped;
    };
    std::vector<ObjectEntry> objectEntries;
    size_t scriptRefCountOffset = kNone;
    std::vector<size_t> scriptRefOffsets;
    size_t externalCountOffset = kNone;
    std::vector<size_t> externalOffsets;
    std::vector<size_t> objectDataOffsets; // each object's first data byte, table order
};

class SerializedFileWriter
{
public:
    // formatVersion 2 to 15 (others are written as asked, for refusal tests; see Write()).
    explicit SerializedFileWriter(UInt32 formatVersion = 15, bool bigEndian = false);

    UInt32 GetFormatVersion() const { return m_FormatVersion; }
    bool IsBigEndian() const { return m_BigEndian; }

    void SetVersionText(const std::string& text) { m_VersionText = text; } // default "5.0.2f1"
    void SetTargetPlatform(SInt32 platform) { m_TargetPlatform = platform; } // default 9
    // Whether stored trees are written. From format 13 this is the flag byte (1 = trees); before
    // 13 a file has trees exactly when it lists types, so without trees no types are written.
    void SetHasTypeTrees(bool hasTrees) { m_TypeTreeFlag = hasTrees ? 1 : 0; }
    // Format 13 and later: the raw flag byte (only exactly 1 means trees).
    void SetTypeTreeFlag(UInt8 flag) { m_TypeTreeFlag = flag; }
    // Pads each object so that its first byte sits at a multiple of `alignment` from the file start
    // (1 packs them). Default 8.
    void SetObjectAlignment(UInt32 alignment) { m_ObjectAlignment = alignment == 0 ? 1 : alignment; }
    // Sorts the object table by path ID before writing (default on; the reader needs the order).
    void SetSortObjects(bool sort) { m_SortObjects = sort; }
    // The skipped text after the external references (format 5 and later).
    void SetTrailingText(const std::string& text) { m_TrailingText = text; }

    void AddType(const SerializedFileWriterType& type) { m_Types.push_back(type); }
    void AddObject(const SerializedFileWriterObject& object) { m_Objects.push_back(object); }
    void AddScriptTypeReference(const SerializedFileWriterScriptRef& ref) { m_ScriptRefs.push_back(ref); }
    void AddExternalReference(const SerializedFileWriterExternalRef& ref) { m_ExternalRefs.push_back(ref); }
    // Convenience: a type with just an ID (and optional tree).
    void AddType(SInt32 typeID, const TypeTree* tree = nullptr);
    // Convenience: an object whose typeID is its classID.
    void AddObject(SInt64 pathID, SInt16 classID, const std::vector<UInt8>& bytes);

    // The whole file. False (and `error` set) when what was added cannot be written in this
    // format (e.g. a tree is needed but missing, a format below 2); the output is then untouched.
    bool Write(std::vector<UInt8>& out, SerializedFileLayout* layout = nullptr, std::string* error = nullptr) const;
    // Same, into a file: written to a temporary beside it and renamed over it, so a failed write
    // never leaves a half-written file.
    bool WriteToFile(const std::string& path, SerializedFileLayout* layout = nullptr, std::string* error = nullptr) const;

private:
    UInt32 m_FormatVersion;
    bool m_BigEndian;
    std::string m_VersionText = "5.0.2f1";
    SInt32 m_TargetPlatform = 9;
    UInt8 m_TypeTreeFlag = 0;
    UInt32 m_ObjectAlignment = 8;
    bool m_SortObjects = true;
    std::string m_TrailingText;
    std::vector<SerializedFileWriterType> m_Types;
    std::vector<SerializedFileWriterObject> m_Objects;
    std::vector<SerializedFileWriterScriptRef> m_ScriptRefs;
    std::vector<SerializedFileWriterExternalRef> m_ExternalRefs;
};

// Patching helpers for refusal tests: store a value at an absolute offset in the given byte order.
void PatchBigEndianUInt32(std::vector<UInt8>& bytes, size_t offset, UInt32 value);
void PatchUInt32(std::vector<UInt8>& bytes, size_t offset, UInt32 value, bool bigEndian);
void PatchUInt16(std::vector<UInt8>& bytes, size_t offset, UInt16 value, bool bigEndian);
void PatchUInt64(std::vector<UInt8>& bytes, size_t offset, UInt64 value, bool bigEndian);

// Writes bytes to a temporary beside `path`, then renames it over `path`. False with `error` set
// on failure; the old file (if any) stays as it was.
bool WriteFileReplacing(const std::string& path, const std::vector<UInt8>& bytes, std::string* error = nullptr);
