#pragma once
// A built file opened with the reader, one object produced per entry and every object read with
// the file's local references resolved to those objects: how the builder's tests look at what it
// wrote.

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

// References of one file to the objects a test produced for it; with `externals`, its reference
// n (from 1) to the objects produced for externals[n - 1].
class LocalReferences : public InstanceIDRemapHook
{
public:
    std::map<SInt64, SInt32> toInstance;
    std::vector<const LocalReferences*> externals;
    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& id) override
    {
        const LocalReferences* file = this;
        if (id.fileID != 0)
            file = id.fileID > 0 && size_t(id.fileID) <= externals.size() ? externals[size_t(id.fileID) - 1] : nullptr;
        if (file == nullptr)
            return 0;
        auto found = file->toInstance.find(id.pathID);
        return found != file->toInstance.end() ? found->second : 0;
    }
    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        for (const auto& [path, id] : toInstance)
            if (id == instanceID)
                return SerializedIdentifier{0, path};
        for (size_t file = 0; file < externals.size(); ++file)
            for (const auto& [path, id] : externals[file]->toInstance)
                if (id == instanceID)
                    return SerializedIdentifier{SInt32(file + 1), path};
        return {};
    }
};

class LoadedFile
{
public:
    // `externals`: files loaded before, in the order of this file's external references.
    explicit LoadedFile(const std::vector<UInt8>& bytes, const std::vector<LoadedFile*>& externals = {})
    {
        for (LoadedFile* external : externals)
            m_References.externals.push_back(&external->References());
        m_File = new SerializedAssetFile;
        m_Ok = m_File->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, 256), nullptr, 0);
        if (!m_Ok)
            return;
        // Every object exists before any is read, so references resolve.
        for (const SerializedObjectEntry& entry : m_File->GetObjectTable())
        {
            Object* object = Object::Produce(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
            m_Objects[entry.pathID] = object;
            m_References.toInstance[entry.pathID] = object != nullptr ? object->GetInstanceID() : 0;
        }
        InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_References);
        for (const SerializedObjectEntry& entry : m_File->GetObjectTable())
            if (Object* object = m_Objects[entry.pathID])
            {
                bool converted = false;
                m_File->ReadObject(entry.pathID, 1, false, nullptr, &converted, *object);
                m_Converted = m_Converted || converted;
                if (converted)
                    m_ConvertedPaths.push_back(entry.pathID);
            }
        SetInstanceIDRemapHook(previous);
    }
    ~LoadedFile()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (it->second != nullptr)
                DestroySingleObject(it->second);
        m_File->Release();
    }
    LoadedFile(const LoadedFile&) = delete;
    LoadedFile& operator=(const LoadedFile&) = delete;

    bool Ok() const { return m_Ok; }
    // Some object was read through a stored tree that differs from its class's own.
    bool AnyConverted() const { return m_Converted; }
    // The objects that were, in file order.
    const std::vector<SInt64>& ConvertedPaths() const { return m_ConvertedPaths; }
    SerializedAssetFile& File() { return *m_File; }
    Object* At(SInt64 pathID) { return m_Objects[pathID]; }
    SInt32 IDOf(SInt64 pathID) { return m_References.toInstance[pathID]; }
    // By path ID; null where the class could not be produced.
    const std::map<SInt64, Object*>& Objects() const { return m_Objects; }
    LocalReferences& References() { return m_References; }

private:
    SerializedAssetFile* m_File = nullptr;
    bool m_Ok = false;
    bool m_Converted = false;
    std::vector<SInt64> m_ConvertedPaths;
    std::map<SInt64, Object*> m_Objects;
    LocalReferences m_References;
};

// The whole file, as the builder wrote it.
inline std::vector<UInt8> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}
