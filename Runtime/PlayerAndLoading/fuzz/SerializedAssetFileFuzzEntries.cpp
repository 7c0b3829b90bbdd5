/*
 * Turns one input into an in-memory serialized file, opens it and, if that succeeds, reads the
 * stored type trees, the producible-object list, each object's info, the external references and
 * the data of selected objects. Lengths are added to a volatile sum so that the compiler cannot
 * drop the reads behind them. Initialization has to come before the first input, because objects
 * are produced from the registered classes.
 */
#include "Runtime/PlayerAndLoading/fuzz/SerializedAssetFileFuzzEntries.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"

#include <cstdarg>
#include <memory>
#include <vector>

namespace
{
// Enough objects to reach every read path, few enough that one input stays fast.
constexpr size_t kMaxObjectsRead = 32;

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// Every name of a stored tree: the node offsets must name text inside the tree's tables.
size_t WalkStoredTree(const TypeTree& tree)
{
    // Nodes are visited by index, not by parent and child, so each one is reached however the tree
    // nests. Measuring a name reads it up to its terminator.
    size_t total = 0;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeIterator it(&tree, i);
        total += std::char_traits<char>::length(it.Name()) + std::char_traits<char>::length(it.Type());
    }
    return total;
}
} // namespace

void InitializeSerializedAssetFileFuzzing(bool quietConsole)
{
    // Passing false leaves a hook from an earlier call installed.
    if (quietConsole)
        SetPrintConsoleHook(&QuietConsole);
    ObjectRegistryStaticInitialize();
    // One class stands for the whole table: if the time manager is known, both registration calls
    // are skipped.
    if (ClassInfoById(kTimeManagerClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    if (!FindTypeConverter("UInt8", "SInt64"))
        RegisterTypeConverters();
}

int FuzzSerializedAssetFileOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The selector is not part of the file. A selector of 3 sets both bits, and an input of one
    // byte gives an empty file.
    const uint8_t selector = data[0];
    const SerializedFileOptions options = (selector & 1) ? kSerializedFileBuiltinResources : 0;
    const size_t blockSize = (selector & 2) ? 7168 : 64;
    auto* file = new SerializedAssetFile;
    auto source = std::make_unique<MemoryBlockSource>(std::vector<uint8_t>(data + 1, data + size), blockSize, "fuzz");
    if (file->InitializeReadFromSource(std::move(source), nullptr, options))
    {
        volatile size_t sink = 0;
        for (const auto& [typeID, record] : file->GetTypeRecords())
            if (record.storedTypeTree != nullptr)
                sink = sink + WalkStoredTree(*record.storedTypeTree);
        std::vector<SInt64> producible;
        file->CollectProducibleObjects(producible);
        size_t read = 0;
        for (const SerializedObjectEntry& entry : file->GetObjectTable())
        {
            int classID = 0;
            ScriptTypeReference script;
            MemLabelIdentifier label = kMemDefault;
            if (!file->GetObjectInfo(entry.pathID, classID, script, label))
                continue;
            // External file indices count from 1: index 1 reads refs[0], and 0 or less names no
            // external file.
            if (const ExternalFileReferenceList& refs = file->GetExternalRefs(); script.fileIndex > 0)
                sink = sink + refs[size_t(script.fileIndex - 1)].pathName.size();
            // The limit applies to object reads only; later entries still have their info and
            // script reference queried.
            if ((classID != kTimeManagerClassID && classID != kMonoBehaviourClassID) || read == kMaxObjectsRead)
                continue;
            // Counted before production, so an object that cannot be produced also uses up one of
            // the 32 reads.
            ++read;
            Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
            if (object == nullptr)
                continue;
            const TypeTree* storedTree = nullptr;
            bool converted = false;
            file->ReadObject(entry.pathID, 1, false, &storedTree, &converted, *object);
            // Destroyed within its own iteration, so objects do not pile up over a long run of
            // inputs.
            DestroySingleObject(object);
        }
        (void)sink;
    }
    // Reached whether or not the file opened, so a rejected input gives up its reference too.
    file->Release();
    return 0;
}
