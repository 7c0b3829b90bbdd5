#pragma once
// The converting-read fixture's tools: generate an old type's tree, write the old object's bytes in
// either byte order, then read them into another type through the stored tree.

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <cstring>
#include <string>
#include <vector>

namespace SafeReadTest
{
// The stored side: a tree and the object's bytes.
struct StoredObject
{
    TypeTree tree;
    std::vector<uint8_t> bytes;
    bool bigEndian = false;
};

template <class T> StoredObject Store(T& object, bool swapped)
{
    StoredObject stored;
    stored.bigEndian = swapped;
    GenerateTypeTree(object, stored.tree);
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer;
        transfer.SetupWrite(writer);
        transfer.Transfer(object, "Base");
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer;
        transfer.SetupWrite(writer);
        transfer.Transfer(object, "Base");
        transfer.CompleteWriting();
    }
    stored.bytes.resize(writer.FileLength());
    for (size_t i = 0; i < stored.bytes.size(); ++i)
        stored.bytes[i] =
            writer
                .GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return stored;
}

// Reads bytes described by the stored tree into `object`; returns the SafeReadTransfer's
// element walk count so tests can check the single-pass promises.
template <class T>
uint64_t ReadInto(const TypeTreeIterator& storedRoot, const std::vector<uint8_t>& bytes, bool bigEndian,
                  T& object, const char* rootName = "Base", const TypeTreeReadPlan* plan = nullptr)
{
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1); // a block pointer for an empty object too
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), bytes.size() + 1);
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, storedRoot, 0, bytes.size(), bigEndian ? UInt32(kSwapEndianess) : 0u,
                             kMemBaseObject, plan);
    transfer.Transfer(object, rootName);
    transfer.EndReadObject();
    return transfer.GetElementWalkCount();
}

template <class T> uint64_t ReadInto(const StoredObject& stored, T& object)
{
    return ReadInto(stored.tree.Root(), stored.bytes, stored.bigEndian, object);
}

// An older layout's stored bytes, with their own type tree, read into an engine object through
// its converting read (as loading stored data of another form does).
template <class Old, class T> void ReadOlderLayoutInto(Old& old, T& object)
{
    StoredObject stored = Store(old, false);
    std::vector<uint8_t> copy(stored.bytes);
    copy.resize(stored.bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(), 0u);
    object.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

// Collects error entries while alive.
class LogCapture
{
public:
    LogCapture()
    {
        Messages().clear();
        SetLogCallback(&Capture, true);
    }
    ~LogCapture() { SetLogCallback(nullptr, true); }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    int Count(const char* part) const
    {
        int n = 0;
        for (const std::string& m : Messages())
            n += m.find(part) != std::string::npos;
        return n;
    }

private:
    static void Capture(const std::string& message, const std::string&, int)
    {
        Messages().push_back(message);
    }
};
} // namespace SafeReadTest
