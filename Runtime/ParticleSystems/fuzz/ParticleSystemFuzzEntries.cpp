/*
 * Turns one fuzz input into a full read and write-back of a ParticleSystem. The selector byte
 * picks one of three readers, and whatever state that reader leaves in the object then goes
 * through the same stream writer before the object is destroyed. Class registration is checked on
 * every input, so the entry also works when a caller has not initialized first.
 */
#include "Runtime/ParticleSystems/fuzz/ParticleSystemFuzzEntries.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <vector>

namespace
{
void IgnoreParticleSystemFuzzLog(const std::string&, const std::string&, int) {}
} // namespace

void InitializeParticleSystemFuzzing(bool quietConsole)
{
    ObjectRegistryStaticInitialize();
    // A known ParticleSystem class means registration has already run, so repeated calls skip it.
    if (ClassInfoById(ParticleSystem::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    // Passing false leaves the current callback in place, so silence requested at startup survives
    // the call made for each input.
    if (quietConsole)
        SetLogCallback(&IgnoreParticleSystemFuzzLog, false);
}

int FuzzParticleSystemOneInput(const uint8_t* data, size_t size)
{
    // Without a selector byte there is nothing to choose a reader by. A single byte goes on and
    // reads an object of length 0.
    if (size < 1)
        return 0;
    InitializeParticleSystemFuzzing(false);
    const bool swapped = (data[0] & 1) != 0;
    const bool converting = (data[0] & 2) != 0;
    // Exactly the object's bytes, so a sanitizer sees any read past them; an empty object still
    // needs a block for the cacher to point at.
    const size_t length = size - 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    // Only the block grows to one byte; length stays 0, so the reader is still told that the
    // object is empty.
    if (bytes.empty())
        bytes.push_back(0);
    ParticleSystem* system = static_cast<ParticleSystem*>(
        ProduceObject(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (system == nullptr)
        return 0;
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    // Tested before the byte order, so selector 3 is a converting read of swapped data, 1 a
    // swapped stream read, and 4 a plain one because higher bits are ignored.
    if (converting)
    {
        ParticleSystem* prototype = static_cast<ParticleSystem*>(
            ProduceObject(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        TypeTree tree;
        TypeTreeTransfer treeTransfer(tree, 0, prototype, sizeof(ParticleSystem));
        prototype->TransferTypeTree(treeTransfer);
        // The prototype only serves to describe the class layout; the tree must stay in scope
        // until the read ends.
        DestroySingleObject(prototype);
        SafeReadTransfer transfer;
        transfer.SetupReadObject(cacher, tree.Root(), 0, length, swapped ? UInt32(kSwapEndianess) : 0u);
        system->TransferSafeRead(transfer);
        transfer.EndReadObject();
    }
    else if (swapped)
    {
        StreamReadSwappedTransfer transfer(kSwapEndianess);
        transfer.SetupRead(cacher, 0, length);
        system->TransferStreamReadSwapped(transfer);
        transfer.EndRead();
    }
    else
    {
        StreamReadTransfer transfer(0);
        transfer.SetupRead(cacher, 0, length);
        system->TransferStreamRead(transfer);
        transfer.EndRead();
    }
    // The output is not compared with the input, since the write is run only to exercise it.
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write(0);
    write.SetupWrite(writer);
    system->TransferStreamWrite(write);
    write.CompleteWriting();
    DestroySingleObject(system);
    return 0;
}
