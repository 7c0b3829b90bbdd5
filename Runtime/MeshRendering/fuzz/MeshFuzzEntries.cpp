/*
 * Feeds one byte string to a Mesh as its stored form, finishes the load, reads the mesh back
 * through its getters and writes it out again. InitializeMeshFuzzing has to run first, because
 * FuzzMeshOneInput produces its Mesh from the class registry filled there. The mesh and its
 * buffers last for one call, and the log callback is cleared before that call returns.
 */
#include "Runtime/MeshRendering/fuzz/MeshFuzzEntries.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <cstdarg>
#include <vector>

namespace
{
int MeshFuzzQuietConsole(int, const char*, va_list)
{
    return 0;
}

void MeshFuzzQuietLog(const std::string&, const std::string&, int) {}
} // namespace

void InitializeMeshFuzzing(bool quietConsole)
{
    ObjectRegistryStaticInitialize();
    // The lookup keeps a second call, or a process where the tests have registered the classes,
    // from registering them twice.
    if (ClassInfoById(Mesh::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    if (quietConsole)
        SetPrintConsoleHook(&MeshFuzzQuietConsole);
}

int FuzzMeshOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const bool swapped = (selector & 1u) != 0;
    const UInt32 flags = (selector & 2u) != 0 ? kIsCloningObject : 0u;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const size_t length = bytes.size();
    // The spare byte keeps data() pointing at real storage when the input is a lone selector byte;
    // the reader is still given `length` as its end.
    bytes.resize(length + 1);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());

    SetLogCallback(&MeshFuzzQuietLog, true);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (swapped)
    {
        StreamReadSwappedTransfer reader(flags | kSwapEndianess);
        reader.SetupRead(cacher, 0, length);
        mesh->TransferStreamReadSwapped(reader);
        reader.EndRead();
    }
    else
    {
        StreamReadTransfer reader(flags);
        reader.SetupRead(cacher, 0, length);
        mesh->TransferStreamRead(reader);
        reader.EndRead();
    }
    mesh->AfterLoadOnLoadingThread();
    mesh->AfterLoad(0);

    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    const uint32_t vertexCount = mesh->GetVertexCount();
    // A trap stops the process, so the fuzzer records the input; a return value would go
    // unnoticed. With no vertices, one index is enough to trap.
    for (uint32_t index : triangles)
        if (index >= vertexCount)
            __builtin_trap(); // a loaded mesh names only its own vertices
    std::vector<Vector3f> positions(vertexCount);
    mesh->GetVerticesFloat3(positions.data());
    std::vector<ColorRGBA32> colours(vertexCount);
    mesh->GetColors32(colours.data());
    mesh->RecalculateBounds();
    mesh->GetPrimitiveCount();
    mesh->GetVertexData();

    BlockMemoryCacheWriter out(kMemTempAlloc);
    // Takes the clone flag but not the swap flag, so a swapped input is written back in native
    // order.
    StreamWriteTransfer writer(flags);
    writer.SetupWrite(out);
    mesh->TransferStreamWrite(writer);
    writer.CompleteWriting();

    DestroySingleObject(mesh);
    SetLogCallback(nullptr, true);
    return 0;
}
