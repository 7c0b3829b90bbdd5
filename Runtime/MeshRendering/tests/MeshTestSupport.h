/*
 * Gives each test a real Mesh made through the object registry and moves its state through the
 * engine's transfer classes. MeshHolder registers the classes on first use and owns one mesh.
 * WriteObject and CollectBlocks turn that mesh into a flat byte vector, and ReadObject or
 * SafeReadObject fills another mesh from it, the latter guided by a TypeTree. LoggedErrors catches
 * what is logged on the way through one global callback and one shared list, so its objects must
 * not overlap.
 */
#pragma once
// Shared by the mesh tests: the engine's classes registered once, meshes made and destroyed, what
// is logged, and the transfer round trips of one object.

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MeshTest
{
// Can be called before each mesh is made: the lookup of Mesh's class info keeps the registration
// from running a second time in the same program.
inline void EnsureClassesRegistered()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(Mesh::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
}

// A registered mesh, destroyed with the holder.
class MeshHolder
{
public:
    MeshHolder()
    {
        EnsureClassesRegistered();
        // Produce returns an Object pointer. The cast relies on the class ID passed in being
        // Mesh's own.
        m_Mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
    }
    ~MeshHolder() { DestroySingleObject(m_Mesh); }
    MeshHolder(const MeshHolder&) = delete;
    MeshHolder& operator=(const MeshHolder&) = delete;
    Mesh* operator->() const { return m_Mesh; }
    Mesh& operator*() const { return *m_Mesh; }
    Mesh* Get() const { return m_Mesh; }

private:
    Mesh* m_Mesh;
};

// Error texts logged while alive.
class LoggedErrors
{
public:
    // Clears the shared list, so texts from an earlier instance do not count. A second instance
    // inside the life of the first would wipe its texts, and its destructor would remove the
    // callback for both.
    LoggedErrors()
    {
        Texts().clear();
        SetLogCallback(&Capture, true);
    }
    ~LoggedErrors() { SetLogCallback(nullptr, true); }
    LoggedErrors(const LoggedErrors&) = delete;
    LoggedErrors& operator=(const LoggedErrors&) = delete;
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    bool Contains(const std::string& part) const
    {
        for (const std::string& text : Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    size_t Count() const { return Texts().size(); }

private:
    // Static because the callback is a plain function pointer with no object behind it. This is
    // also why the texts live in a function-local static and not in a member.
    static void Capture(const std::string& message, const std::string&, int) { Texts().push_back(message); }
};

inline std::vector<uint8_t> CollectBlocks(BlockMemoryCacheWriter& writer)
{
    // Copies byte by byte out of the writer's fixed-size blocks. The quotient picks the block and
    // the remainder the offset: with a block size of B, byte B + 3 is offset 3 of block 1. The
    // last block may be partly filled, so the length comes from FileLength.
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] =
            writer
                .GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

inline std::vector<uint8_t> WriteObject(Object& object, UInt32 flags = 0, bool swapped = false)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    if (swapped)
    {
        StreamWriteSwappedTransfer transfer(flags | kSwapEndianess);
        transfer.SetupWrite(writer);
        // The swapped path calls the Transfer template directly and not through a virtual method
        // as the other path does, so the object has to be a Mesh when swapped is true.
        static_cast<Mesh&>(object).Transfer(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(flags);
        transfer.SetupWrite(writer);
        object.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    return CollectBlocks(writer);
}

// The stream read of bytes into object; the position reached.
inline size_t ReadObject(Object& object, const std::vector<uint8_t>& bytes, bool swapped = false,
                         UInt32 flags = 0)
{
    // The cacher takes a pointer to non-const blocks, hence the copy. It is handed over as a
    // single block one byte longer than the data, so even empty input has a real block behind it.
    // The copy has to live until EndRead.
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    if (swapped)
    {
        StreamReadSwappedTransfer transfer(flags | kSwapEndianess);
        transfer.SetupRead(cacher, 0, bytes.size());
        object.TransferStreamReadSwapped(transfer);
        return transfer.EndRead();
    }
    StreamReadTransfer transfer(flags);
    transfer.SetupRead(cacher, 0, bytes.size());
    object.TransferStreamRead(transfer);
    return transfer.EndRead();
}

// The converting read of bytes stored with `tree` (a "Base" root) into object.
inline void SafeReadObject(Object& object, const TypeTree& tree, const std::vector<uint8_t>& bytes,
                           UInt32 flags = 0)
{
    std::vector<uint8_t> copy(bytes);
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), flags);
    object.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

inline void MeshTypeTree(Object& object, TypeTree& tree, UInt32 flags = 0)
{
    // Lets a caller pass in a tree that was filled before. The size given below is that of Mesh,
    // so object must be one.
    tree.Clear();
    TypeTreeTransfer transfer(tree, flags, &object, sizeof(Mesh));
    object.TransferTypeTree(transfer);
}

// A unit quad: 4 vertices on y 0, two triangles.
inline void FillQuad(Mesh& mesh)
{
    // Sets no normals or UVs, so the mesh has positions as its one vertex channel unless the
    // caller adds more.
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    mesh.SetVertices(positions, 4);
    const int32_t indices[6] = {0, 2, 1, 1, 2, 3};
    mesh.SetTrianglesInt(0, indices, 6);
}

// A T on a new active game object named `name` (with a Transform), kept in `gameObjects` for the
// test to destroy; null, with the reason as a failure, when the component cannot be added.
template <class T> T* AddOnNewGameObject(std::vector<GameObject*>& gameObjects, const char* name)
{
    // Stored before the component is added, so the test can destroy the game object even when that
    // fails. The nullptr ends the list of component names.
    gameObjects.push_back(CreateGameObject(name, 1, 0, "Transform", nullptr));
    std::string error;
    Component* component = AddComponentChecked(*gameObjects.back(), T::kClassID, nullptr, nullptr, &error);
    EXPECT_NE(component, nullptr) << error;
    // The cast keeps a null pointer null, so a failed add reaches the caller as null.
    return static_cast<T*>(component);
}
} // namespace MeshTest
