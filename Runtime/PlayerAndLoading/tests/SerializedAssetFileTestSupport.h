#pragma once
// What the serialized-file tests share: the build's classes registered once per process, the file
// system and read manager around each test, fixtures written by the player-data writer, and the
// engine objects whose bytes they store.

#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace SerializedAssetFileTesting
{
constexpr size_t kBlockSize = 7168;

inline void RegisterClassesOnce()
{
    static const bool registered = []
    {
        ObjectRegistryStaticInitialize();
        if (ClassInfoById(kTimeManagerClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        return true;
    }();
    (void)registered;
}

// Object bytes as the class's own stream write gives them (native order; other-order fixtures are
// made by hand, as the classes have no swapped write).
inline std::vector<UInt8> StreamBytes(Object& object)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    StreamWriteTransfer writer(kReadWriteFromSerializedFile);
    writer.SetupWrite(memory);
    object.TransferStreamWrite(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    std::vector<UInt8> bytes(memory.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

inline void AppendInt32(std::vector<UInt8>& bytes, SInt32 value, bool bigEndian)
{
    UInt32 v = UInt32(value);
    if (bigEndian)
        v = __builtin_bswap32(v);
    UInt8 four[4];
    std::memcpy(four, &v, 4);
    bytes.insert(bytes.end(), four, four + 4);
}

// The time manager's stored form: three floats.
inline std::vector<UInt8> TimeManagerBytes(float step, float maximum, float scale, bool bigEndian)
{
    std::vector<UInt8> bytes;
    for (float value : {step, maximum, scale})
    {
        UInt32 word;
        std::memcpy(&word, &value, 4);
        AppendInt32(bytes, SInt32(word), bigEndian);
    }
    return bytes;
}

// A behaviour's stored form: its game object reference {fileID, pathID 64-bit}, m_Enabled (0, the
// opposite of its default) and the alignment after it; `extra` bytes follow.
inline std::vector<UInt8> BehaviourBytes(SInt32 fileID, SInt64 pathID, bool bigEndian, size_t extra = 0)
{
    std::vector<UInt8> bytes;
    AppendInt32(bytes, fileID, bigEndian);
    UInt64 wide = UInt64(pathID);
    if (bigEndian)
        wide = __builtin_bswap64(wide);
    UInt8 eight[8];
    std::memcpy(eight, &wide, 8);
    bytes.insert(bytes.end(), eight, eight + 8);
    bytes.push_back(0);
    bytes.resize(bytes.size() + 3 + extra, 0);
    return bytes;
}

// The time manager's running layout.
inline const TypeTree& TimeManagerTree()
{
    static const TypeTree tree = []
    {
        TypeTree t;
        TimeManager manager(kMemBaseObject, kCreateObjectDefault);
        GenerateTypeTree(static_cast<Object&>(manager), t, 0);
        return t;
    }();
    return tree;
}

// A file system, a read manager, a temporary folder, the log capture and the files a test opened
// (released at its end).
class SerializedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClassesOnce();
        char pattern[] = "/tmp/orvex-serialized-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        CreateFileSystemRegistry();
        CreateAsyncReadManager();
        m_Log = std::make_unique<ThreadLogCapture>();
    }
    void TearDown() override
    {
        for (SerializedAssetFile* file : m_Files)
            file->Release();
        m_Files.clear();
        m_Log.reset();
        DestroyAsyncReadManager();
        DestroyFileSystemRegistry();
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }

    std::string PathOf(const std::string& name) const { return m_Folder + "/" + name; }

    // Opens bytes written to a file of the folder; the file is kept for the test either way.
    SerializedAssetFile* OpenBytes(const std::vector<UInt8>& bytes, SerializedFileOptions options = 0,
                                   bool* outOk = nullptr, const std::string& name = "file")
    {
        std::string error;
        EXPECT_TRUE(WriteFileReplacing(PathOf(name), bytes, &error)) << error;
        auto* file = new SerializedAssetFile;
        ResourceImage* images[3] = {nullptr, nullptr, nullptr};
        const bool ok = file->InitializeRead(PathOf(name), images, kBlockSize, options);
        m_Files.push_back(file);
        if (outOk != nullptr)
            *outOk = ok;
        return file;
    }
    // The same through a block source in memory (small blocks, so fields cross them).
    SerializedAssetFile* OpenMemory(const std::vector<UInt8>& bytes, SerializedFileOptions options = 0,
                                    bool* outOk = nullptr, size_t blockSize = 64)
    {
        auto* file = new SerializedAssetFile;
        const bool ok =
            file->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, blockSize), nullptr, options);
        m_Files.push_back(file);
        if (outOk != nullptr)
            *outOk = ok;
        return file;
    }

    static std::vector<UInt8> Write(const SerializedFileWriter& writer, SerializedFileLayout* layout = nullptr)
    {
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_TRUE(writer.Write(bytes, layout, &error)) << error;
        return bytes;
    }

    // A fresh capture (the old one is gone first: it uninstalls the shared callback).
    void ResetLog()
    {
        m_Log.reset();
        m_Log = std::make_unique<ThreadLogCapture>();
    }

    std::vector<std::string> Errors() const { return m_Log->Errors(); }

    std::string m_Folder;
    std::unique_ptr<ThreadLogCapture> m_Log;
    std::vector<SerializedAssetFile*> m_Files;
};
} // namespace SerializedAssetFileTesting
