/*
 * Runs one input through the converting or the plain stream readers, and builds the seed inputs
 * for both. The bytes after the selector go into FuzzBlocks, which a MemoryCacherReadBlocks serves
 * to the transfer in small blocks. The converting read interprets them by StoredTree, which is
 * generated from FuzzStoredRecord, so whatever that struct's Transfer writes is a well-formed
 * seed. InitializeSerializeFuzzing has to run before the entries, since the read into
 * FuzzCurrentRecord relies on the process-wide converters and rename it registers. The records
 * read are discarded; the entries look for misbehaviour during the read, not for particular
 * values.
 */
#include "Runtime/PlayerAndLoading/Serialize/fuzz/SerializeFuzzEntries.h"

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <cstdarg>
#include <cstring>
#include <map>

namespace
{
// Small blocks so that inputs of a few hundred bytes cross block boundaries.
constexpr size_t kFuzzBlockSize = 64;

// Raw bytes as classes keep them: a count, then the bytes (the readers bound the count).
template <class TF> void TransferImage(TF& t, std::vector<UInt8>& image)
{
    // When writing, this is the count that gets stored; when reading, the next call replaces it
    // with the count from the data.
    UInt32 size = UInt32(image.size());
    t.TransferTypeless(&size, "image");
    // The resize must come between the count and the bytes: it makes room for them, and it may
    // move the buffer, so data() is taken only afterwards.
    if (t.IsReading())
        image.resize(size);
    t.TransferTypelessData(size, image.empty() ? nullptr : image.data());
}

// The layout the data was stored with: variable-size siblings, arrays of strings, nested arrays,
// aligned bytes and references.
struct FuzzStoredRecord
{
    std::vector<std::string> names;
    std::vector<std::vector<SInt32>> nested;
    std::string title;
    SInt32 count = 0;
    UInt8 small = 0;
    bool flag = false;
    float ratio = 0;
    std::vector<PPtr<Object>> references;
    std::vector<UInt16> shorts;
    std::map<std::string, SInt32> table;
    std::vector<UInt8> image;
    double precise = 0;

    static const char* GetTypeString() { return "FuzzRecord"; }
    template <class TF> void Transfer(TF& t)
    {
        // The first field stored, so a record's first four bytes are the count of names.
        // AddBrokenVariants overwrites exactly those bytes.
        t.Transfer(names, "names");
        t.Transfer(nested, "nested");
        t.Transfer(title, "title");
        t.Transfer(count, "count");
        t.Transfer(small, "small");
        t.Transfer(flag, "flag");
        // small and flag take one byte each; the padding after them puts ratio back on an aligned
        // position.
        t.Align();
        t.Transfer(ratio, "ratio");
        t.Transfer(references, "references");
        t.Transfer(shorts, "shorts");
        t.Transfer(table, "table");
        TransferImage(t, image);
        t.Transfer(precise, "precise");
    }
};

// Today's layout of the same record: fields asked out of stored order, "count" renamed, "small",
// "ratio", "precise" and "shorts" retyped, a field the data lacks.
struct FuzzCurrentRecord
{
    std::string title;
    // The stored tree calls this field "count". Without the registered rename the request for
    // "m_Count" would find no match and -1 would stay.
    SInt32 renamedCount = -1;
    std::vector<std::string> names;
    double ratio = 0;
    SInt64 small = 0;
    std::vector<SInt32> shorts;
    std::vector<std::vector<SInt32>> nested;
    std::vector<PPtr<Object>> references;
    // The stored tree has no such field, so no stored value exists for it.
    SInt32 added = 5;
    std::vector<UInt8> image;
    std::map<std::string, SInt32> table;
    float precise = 0;

    // The same type name as the stored record, and the one under which the rename is registered.
    static const char* GetTypeString() { return "FuzzRecord"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(title, "title");
        t.Transfer(precise, "precise");
        t.Transfer(renamedCount, "m_Count");
        t.Transfer(names, "names");
        t.Transfer(ratio, "ratio");
        t.Transfer(small, "small");
        t.Transfer(shorts, "shorts");
        t.Transfer(added, "added");
        TransferImage(t, image);
        t.Transfer(references, "references");
        t.Transfer(table, "table");
        t.Transfer(nested, "nested");
    }
};

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// Generated on first use and shared by all later inputs. An empty sample is enough because the
// tree describes the fields and their types, not the values.
const TypeTree& StoredTree()
{
    static const TypeTree tree = []
    {
        TypeTree t;
        FuzzStoredRecord sample;
        GenerateTypeTree(sample, t);
        return t;
    }();
    return tree;
}

// The input's bytes in blocks, as a memory block source walks them.
struct FuzzBlocks
{
    // The block pointers point into this buffer, so it must not be resized after construction, and
    // the struct must outlive the cacher that walks it. A copy would still point into the
    // original's buffer.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
    FuzzBlocks(const uint8_t* data, size_t size) : bytes(data, data + size)
    {
        bytes.resize(size + kFuzzBlockSize); // no block pointer past the buffer, even for size 0
        // A block starts at each multiple of 64 up to and including size, and the extra 64 bytes
        // keep each one whole. Size 0 gives one block; size 64 gives two, in a buffer of 128
        // bytes, the second being only padding.
        for (size_t offset = 0; offset <= size; offset += kFuzzBlockSize)
            blocks.push_back(bytes.data() + offset);
    }
};

// The writer type picks the byte order, so native and swapped seeds come from the same record and
// the same code.
template <class Writer> std::vector<uint8_t> WriteRecord(FuzzStoredRecord& record)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    Writer writer;
    writer.SetupWrite(sink);
    writer.Transfer(record, "Base");
    writer.CompleteWriting();
    std::vector<uint8_t> bytes(sink.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] =
            sink.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// Variant 0 keeps the defaults, so its arrays have zero counts. Variant 1 fills the fields with
// values that show up conversion mistakes: 200 and 0xFFFF turn negative if widened as signed, -7
// has to keep its sign, and the five image bytes do not fill a multiple of four.
FuzzStoredRecord SampleRecord(int variant)
{
    FuzzStoredRecord r;
    if (variant == 0)
        return r;
    r.names = {"alpha", "", "a longer name than sixteen bytes"};
    r.nested = {{1}, {}, {2, 3, 4}};
    r.title = "title";
    r.count = -7;
    r.small = 200;
    r.flag = true;
    r.ratio = 0.25f;
    r.references = {PPtr<Object>(4), PPtr<Object>(0)};
    r.shorts = {1, 0xFFFF};
    r.table = {{"one", 1}, {"two", 2}};
    r.image = {9, 8, 7, 6, 5};
    r.precise = 1.0 / 3.0;
    return r;
}

std::vector<uint8_t> WithSelector(uint8_t selector, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> input;
    input.push_back(selector);
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

// Broken variants of a written record: cut short, and its first count set to what no object holds.
void AddBrokenVariants(std::vector<SerializeFuzzCorpusFile>& corpus, const char* prefix, uint8_t selector,
                       const std::vector<uint8_t>& bytes, bool bigEndian)
{
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    corpus.push_back({std::string(prefix) + "-truncated", WithSelector(selector, cut)});
    // The largest signed 32-bit value, and the one that reads as -1 when signed.
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        std::vector<uint8_t> patched = bytes;
        // Stored in the record's own byte order, so the reader sees the intended count: 0x7FFFFFFF
        // becomes 0xFFFFFF7F for a swapped record, while 0xFFFFFFFF is the same either way.
        uint32_t stored = bigEndian ? __builtin_bswap32(count) : count;
        // Needs at least four bytes, which a written record has because even an empty names array
        // stores its count.
        std::memcpy(patched.data(), &stored, 4);
        corpus.push_back({std::string(prefix) + (count == 0x7FFFFFFFu ? "-count-max" : "-count-negative"),
                          WithSelector(selector, patched)});
    }
}
} // namespace

void InitializeSerializeFuzzing(bool quietConsole)
{
    if (quietConsole)
        SetPrintConsoleHook(&QuietConsole);
    // One known converter stands for the whole set: if it is found, a repeated call does not
    // register the set again.
    if (!FindTypeConverter("UInt8", "SInt64"))
        RegisterTypeConverters();
    RegisterFieldRename("FuzzRecord", "count", "m_Count");
}

int FuzzSafeReadOneInput(const uint8_t* data, size_t size)
{
    // Without this check there would be no selector to read, and size - 1 would wrap to a huge
    // length. An input of one byte is allowed and means an empty object.
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    FuzzBlocks input(data + 1, size - 1);
    MemoryCacherReadBlocks cacher(input.blocks.data(), size - 1, kFuzzBlockSize);
    SafeReadTransfer transfer;
    // Only the two low bits count: selector 3 reads big-endian data into the current layout, and 4
    // behaves like 0.
    const UInt32 flags = kReadWriteFromSerializedFile | ((selector & 1) ? UInt32(kSwapEndianess) : 0u);
    // The object's size is the input's length without the selector, so the padding in FuzzBlocks
    // is not part of the object.
    transfer.SetupReadObject(cacher, StoredTree().Root(), 0, size - 1, flags);
    if (selector & 2)
    {
        FuzzCurrentRecord record;
        transfer.Transfer(record, "Base");
    }
    else
    {
        FuzzStoredRecord record;
        transfer.Transfer(record, "Base");
    }
    transfer.EndReadObject();
    return 0;
}

int FuzzStreamReadOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    FuzzBlocks input(data + 1, size - 1);
    MemoryCacherReadBlocks cacher(input.blocks.data(), size - 1, kFuzzBlockSize);
    // There is no tree here: the bytes are taken strictly in the order of FuzzStoredRecord's
    // Transfer, so a damaged count shifts the meaning of all that follows.
    FuzzStoredRecord record;
    if (selector & 1)
    {
        StreamReadSwappedTransfer transfer(kReadWriteFromSerializedFile | kSwapEndianess);
        transfer.SetupRead(cacher, 0, size - 1);
        transfer.Transfer(record, "Base");
        transfer.EndRead();
    }
    else
    {
        StreamReadTransfer transfer(kReadWriteFromSerializedFile);
        transfer.SetupRead(cacher, 0, size - 1);
        transfer.Transfer(record, "Base");
        transfer.EndRead();
    }
    return 0;
}

std::vector<SerializeFuzzCorpusFile> MakeSafeReadFuzzCorpus()
{
    std::vector<SerializeFuzzCorpusFile> corpus;
    for (int variant : {0, 1})
    {
        FuzzStoredRecord record = SampleRecord(variant);
        const std::vector<uint8_t> native = WriteRecord<StreamWriteTransfer>(record);
        const std::vector<uint8_t> swapped = WriteRecord<StreamWriteSwappedTransfer>(record);
        const std::string base = variant == 0 ? "empty" : "sample";
        // The loop value is the selector itself: 0 for the stored layout, 2 for the current one,
        // with bit 0 added for swapped data. Both layouts use the same record bytes, so
        // "sample-current-big" differs from "sample-stored-big" only in its first byte, 3 against
        // 1.
        for (uint8_t asCurrent : {0, 2})
        {
            const std::string layout = asCurrent ? "-current" : "-stored";
            corpus.push_back({base + layout + "-native", WithSelector(asCurrent, native)});
            corpus.push_back({base + layout + "-big", WithSelector(uint8_t(asCurrent | 1), swapped)});
            if (variant == 1)
            {
                AddBrokenVariants(corpus, (base + layout + "-native").c_str(), asCurrent, native, false);
                AddBrokenVariants(corpus, (base + layout + "-big").c_str(), uint8_t(asCurrent | 1), swapped,
                                  true);
            }
        }
    }
    return corpus;
}

// Gives eight files: one whole record per byte order, each with a cut version and two with a
// patched count.
std::vector<SerializeFuzzCorpusFile> MakeStreamReadFuzzCorpus()
{
    std::vector<SerializeFuzzCorpusFile> corpus;
    FuzzStoredRecord record = SampleRecord(1);
    const std::vector<uint8_t> native = WriteRecord<StreamWriteTransfer>(record);
    const std::vector<uint8_t> swapped = WriteRecord<StreamWriteSwappedTransfer>(record);
    corpus.push_back({"sample-native", WithSelector(0, native)});
    corpus.push_back({"sample-swapped", WithSelector(1, swapped)});
    AddBrokenVariants(corpus, "sample-native", 0, native, false);
    AddBrokenVariants(corpus, "sample-swapped", 1, swapped, true);
    return corpus;
}
