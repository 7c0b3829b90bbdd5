#pragma once
// Reads an older stored layout into a component through the converting reader, as loading
// stored data of another form does.

#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <cstdint>
#include <vector>

template <class Layout, class T> void SafeReadStoredForm(Layout& old, T& object)
{
    SafeReadTest::StoredObject stored = SafeReadTest::Store(old, false);
    std::vector<uint8_t> copy(stored.bytes);
    copy.resize(stored.bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(), 0u);
    object.TransferSafeRead(transfer);
    transfer.EndReadObject();
}
