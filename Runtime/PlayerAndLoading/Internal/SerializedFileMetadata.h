#pragma once
// The metadata reader of SerializedAssetFile: walks the metadata block (already in memory, bounded)
// in the file's byte order and fills the file's tables. Every field read is checked against the
// block's end, and every count against the bytes left, before anything is reserved.

#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

class SerializedFileMetadataReader
{
public:
    // data/size: the metadata proper; dataEnd: where object data must end (relative to the file).
    SerializedFileMetadataReader(SerializedAssetFile& file, const UInt8* data, size_t size, int format, bool swapped,
                                 UInt32 dataOffset, uint64_t dataEnd);

    // Fills the file's tables; on failure the file's failure reason is set.
    bool Read();

    // A stored type tree at the cursor (both forms, by format). Public for the tests' tree cases.
    bool ReadStoredTypeTree(TypeTree& tree);

    // The recursion limits of the node reader.
    static constexpr int kMaxTreeDepth = 50;      // a node at this depth fails
    static constexpr SInt32 kMaxChildCount = 5000; // more children than this fail

private:
    template <class T> bool ReadValue(T& value);
    bool ReadText(std::string& text);
    bool SkipText();
    bool AlignCursor();
    bool Skip(size_t n);
    // A count that is not negative and whose entries (each at least minEntrySize bytes) fit in
    // the bytes left.
    bool ReadCount(SInt32& count, size_t minEntrySize);
    bool ReadPathID(SInt64& pathID);

    bool ReadTypes();
    bool ReadObjectTable();
    bool CheckEngineVersion() const;
    bool ReadScriptTypeRefs();
    bool ReadExternalRefs();
    bool ReadNodeBlob(TypeTree& tree);
    bool ReadRecursiveNode(TypeTree& tree, const TypeTreeIterator& node, int depth);
    bool FailTree();
    bool Fail(SerializedFileFailure failure);

    SerializedAssetFile& m_File;
    const UInt8* m_Data;
    size_t m_Size;
    size_t m_Cursor = 0;
    int m_Format;
    bool m_Swapped;
    UInt32 m_DataOffset;
    uint64_t m_DataEnd;
};
