#pragma once
// The older-form tests' stand-ins: an object stored as an older version of a class, and a file with
// type trees that holds one such object.

#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An object whose type tree is `Older::Transfer`'s under the class name `Older::kStoredClassName`.
template <class Older> class OlderStoredObject : public Object
{
public:
    OlderStoredObject() : Object(kMemBaseObject, kCreateObjectDefault) {}
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        BeginObjectTypeTreeField(transfer, this, Older::kStoredClassName);
        static_cast<Older*>(this)->Transfer(transfer);
        EndObjectTypeTreeField(transfer);
    }
};

// A file with trees holding the one older object at path ID 1.
template <class Older> std::vector<UInt8> OlderFormFile(Older& older, int classID)
{
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(older), tree, 0);
    SerializedFileWriter writer(15, false);
    writer.SetHasTypeTrees(true);
    writer.AddType(classID, &tree);
    writer.AddObject(1, SInt16(classID), WriteStoredBytes(older));
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_TRUE(writer.Write(bytes, nullptr, &error)) << error;
    return bytes;
}
