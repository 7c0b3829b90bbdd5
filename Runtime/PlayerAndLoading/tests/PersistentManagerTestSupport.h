#pragma once
// A persistent manager over a fresh data folder: the engine's current directory is <root>/data, so
// data-relative paths land there and "../x" names <root>/x. Files of StoredProbe objects are made
// with the player-data writer. Everything is removed again afterwards.
//
// Header only, included by one test file per test program: a support .cpp beside the tests would
// also be compiled into the folder's benchmark, which links neither GoogleTest nor the writer.

#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// A stored object of the tests: an int and one reference (stream form: int32, int32 file ID,
// int64 path ID; 16 bytes). Read by the persistent manager, it resolves the reference at once.
class StoredProbe : public Object
{
    ORVEX_OBJECT_CLASS(StoredProbe, Object, 297, false)
    ORVEX_DECLARE_TRANSFER
public:
    StoredProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
    void AfterLoad(int mode) override;
    void Reset() override
    {
        m_Value = 0;
        m_Other = PPtr<Object>();
        m_OtherObject = nullptr;
    }

    int32_t m_Value = 0;
    PPtr<Object> m_Other;
    // Resolved while the persistent manager reads the object, as immediate references are.
    Object* m_OtherObject = nullptr;
    int m_AfterLoadCalls = 0;
};

struct ProbeRecord
{
    int64_t pathID;
    int32_t value;
    int32_t refFileID;
    int64_t refPathID;
    // Any class with the probe's stream layout (see ClassedProbe); an unregistered one for refusals.
    int16_t classID = StoredProbe::kClassID;
    int16_t scriptTypeIndex = -1; // into WriteProbeFile's script references
    int32_t extraBytes = 0;       // zero bytes stored after the probe's 16 (a mis-sized entry)
};

// A probe answering another class ID under another parent (registered by RegisterClassedProbe), so
// the loader sees managers, assets, components, scripts and script behaviours of the probe's layout.
// Each AfterLoad appends the class ID to AfterLoadOrder().
template <int ID> class ClassedProbe : public StoredProbe
{
public:
    ClassedProbe(MemLabelIdentifier label, ObjectCreationMode mode) : StoredProbe(label, mode) {}
    int GetClassID() const override { return ID; }
    void AfterLoad(int mode) override;
    static Object* CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
    {
        return new (AllocateObjectMemory(sizeof(ClassedProbe), label)) ClassedProbe(label, mode);
    }
};

// The IDs the tests give classed probes (kept clear of the other test classes of this program).
inline const std::vector<int>& ClassedProbeIDs()
{
    static const std::vector<int> ids{280, 281, 282, 283, 284, 285};
    return ids;
}

inline std::vector<int>& AfterLoadOrder()
{
    static std::vector<int> order;
    return order;
}

template <int ID> void ClassedProbe<ID>::AfterLoad(int mode)
{
    StoredProbe::AfterLoad(mode);
    AfterLoadOrder().push_back(ID);
}

// The engine's class table (managers, assets, components, scripts), once per program.
inline void EnsureEngineClasses()
{
    if (ClassInfoById(5) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
}

// Registers ClassedProbe<ID> under parentClassID (which must be registered) and rebuilds the
// derivation table.
template <int ID> void RegisterClassedProbe(int parentClassID, const char* name)
{
    RegisterClassInfo(ID, parentClassID, name, int(sizeof(ClassedProbe<ID>)),
                      &ClassedProbe<ID>::CreateInstance, false);
    RegisterAllClasses();
}

class PersistentManagerFixture : public ::testing::Test
{
public:
    // Log entries and console lines captured since SetUp.
    static std::vector<std::string>& Logged();
    static std::vector<std::string>& Console();
    static int CountLogged(const std::string& part);

protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a format-15 little-endian file of probes at path (relative paths go under the data folder).
    void WriteProbeFile(const std::string& path, const std::vector<ProbeRecord>& probes,
                        const std::vector<std::string>& externalPaths = {},
                        const std::vector<ScriptTypeReference>& scriptRefs = {});
    std::string DataPath(const std::string& relative) const { return m_Root + "/data/" + relative; }
    // Remembers a loaded object so that TearDown destroys it.
    void Keep(Object* object);

    std::string m_Root;
    std::vector<int32_t> m_Kept;
};

template <class TransferFunction> void StoredProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Other, "m_Other");
    if (transfer.IsReading() && (transfer.GetFlags() & kLoadByPersistentManager) != 0)
        m_OtherObject =
            m_Other.GetInstanceID() != 0 ? ObjectFromInstanceIDOrRead(m_Other.GetInstanceID(), 1) : nullptr;
}

inline void StoredProbe::AfterLoad(int mode)
{
    Object::AfterLoad(mode);
    ++m_AfterLoadCalls;
}

ORVEX_IMPLEMENT_OBJECT_CLASS(StoredProbe)
ORVEX_IMPLEMENT_TRANSFER(StoredProbe)

namespace PersistentManagerTestDetail
{
inline const bool s_Environment = MainThreadAllocatorsEnvironment::Register();

inline void RecordLog(const std::string& message, const std::string&, int)
{
    PersistentManagerFixture::Logged().push_back(message);
}

inline int RecordConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    PersistentManagerFixture::Console().push_back(buffer);
    return 0;
}

inline int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

inline void Append32(std::vector<UInt8>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(UInt8(value >> (8 * i)));
}
} // namespace PersistentManagerTestDetail

inline std::vector<std::string>& PersistentManagerFixture::Logged()
{
    static std::vector<std::string> messages;
    return messages;
}

inline std::vector<std::string>& PersistentManagerFixture::Console()
{
    static std::vector<std::string> lines;
    return lines;
}

inline int PersistentManagerFixture::CountLogged(const std::string& part)
{
    int count = 0;
    for (const std::string& message : Logged())
        if (message.find(part) != std::string::npos)
            ++count;
    return count;
}

inline void PersistentManagerFixture::SetUp()
{
    char pattern[] = "/tmp/orvex-persistent-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Root = pattern;
    ASSERT_EQ(mkdir((m_Root + "/data").c_str(), 0755), 0);
    CreateFileSystemRegistry();
    SetCurrentDirectory(m_Root + "/data");
    ObjectRegistryStaticInitialize();
    StoredProbe::RegisterClass();
    // The derivation table must know the probe, or TearDown's FindObjectsOfType misses the probes
    // a load pulled in and they outlive the test under IDs the next manager hands out again.
    RegisterAllClasses();
    Logged().clear();
    Console().clear();
    SetLogCallback(&PersistentManagerTestDetail::RecordLog, true);
    SetPrintConsoleHook(&PersistentManagerTestDetail::RecordConsole);
    CreatePersistentManager();
}

inline void PersistentManagerFixture::TearDown()
{
    for (int32_t id : m_Kept)
    {
        Object* object = ObjectFromInstanceIDLocked(id, true);
        if (object != nullptr)
            DestroySingleObject(object);
    }
    // Objects a load brought in along with the one asked for: the next test's manager hands out
    // the same instance IDs again, so none may outlive its test.
    std::vector<Object*> probes;
    FindObjectsOfType(StoredProbe::kClassID, &probes, false);
    for (int classID : ClassedProbeIDs())
        if (ClassInfoById(classID) != nullptr)
            FindObjectsOfType(classID, &probes, false);
    std::sort(probes.begin(), probes.end());
    probes.erase(std::unique(probes.begin(), probes.end()), probes.end());
    for (Object* object : probes)
        DestroySingleObject(object);
    DestroyPersistentManager();
    SetPrintConsoleHook(nullptr);
    SetLogCallback(nullptr, true);
    SetCurrentDirectory("");
    DestroyFileSystemRegistry();
    nftw(m_Root.c_str(), &PersistentManagerTestDetail::RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

inline void PersistentManagerFixture::Keep(Object* object)
{
    if (object != nullptr)
        m_Kept.push_back(object->GetInstanceID());
}

inline void PersistentManagerFixture::WriteProbeFile(const std::string& path,
                                                     const std::vector<ProbeRecord>& probes,
                                                     const std::vector<std::string>& externalPaths,
                                                     const std::vector<ScriptTypeReference>& scriptRefs)
{
    SerializedFileWriter writer(15, false);
    std::vector<int> types;
    for (const ProbeRecord& probe : probes)
    {
        if (std::find(types.begin(), types.end(), probe.classID) == types.end())
        {
            types.push_back(probe.classID);
            writer.AddType(probe.classID);
        }
        SerializedFileWriterObject object;
        object.pathID = probe.pathID;
        object.typeID = probe.classID;
        object.classID = probe.classID;
        object.scriptTypeIndex = probe.scriptTypeIndex;
        PersistentManagerTestDetail::Append32(object.bytes, uint32_t(probe.value));
        PersistentManagerTestDetail::Append32(object.bytes, uint32_t(probe.refFileID));
        PersistentManagerTestDetail::Append32(object.bytes, uint32_t(uint64_t(probe.refPathID)));
        PersistentManagerTestDetail::Append32(object.bytes, uint32_t(uint64_t(probe.refPathID) >> 32));
        object.bytes.resize(object.bytes.size() + size_t(probe.extraBytes), 0);
        writer.AddObject(object);
    }
    for (const ScriptTypeReference& script : scriptRefs)
    {
        SerializedFileWriterScriptRef reference;
        reference.fileIndex = script.fileIndex;
        reference.pathID = script.pathID;
        writer.AddScriptTypeReference(reference);
    }
    for (const std::string& external : externalPaths)
    {
        SerializedFileWriterExternalRef reference;
        reference.pathName = external;
        writer.AddExternalReference(reference);
    }
    const std::string full = !path.empty() && path[0] == '/' ? path : DataPath(path);
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(full, nullptr, &error)) << error;
}
