// A 200-entry CRC list with every CRC unchanged, parsed and handed out to its 200 registered sets
// (each raising its callback at once), against parsing the same text with JsonCpp alone.

#include "Game/GameClasses.h"
#include "Game/Services/RemoteDataManager.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/PlayerPrefs.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>
#include <json/reader.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr int kRemoteBenchSets = 200;

struct RemoteBenchWorld
{
    cRemoteDataManager* m_Manager = nullptr;
    std::string m_List;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
    int m_Heard = 0;

    // The runtime comes up in order: allocators, the root domain, then the classes, all before the
    // first managed object is made.
    RemoteBenchWorld()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterGameClasses();
        RegisterDeviceServicesInternalCalls();
        RegisterDebugInternalCalls();
        m_Defaults = std::make_unique<Foundation::UserDefaults>(BenchScratch::MakeFolder("orvex-remote-bench") + "/standard.defaults");
        // Installed before the PlayerPrefs writes below, so the stored CRCs go to a scratch file.
        // The world owns the defaults and is never deleted, so the raw pointer stays valid.
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        m_Manager = static_cast<cRemoteDataManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cRemoteDataManager>()));
        // This handle keeps the manager alive; the sets are reached through its dictionary and get
        // no handles of their own.
        Managed::GCHandleNew(m_Manager);
        cRemoteDataManager::s_Instance = m_Manager;
        m_Manager->m_RemoteDataSources = Managed::DictionaryNew();
        m_List = "{\"crcs\":{";
        for (int i = 0; i < kRemoteBenchSets; ++i)
        {
            const std::string name = "set" + std::to_string(1000 + i);
            // Runs from -1234567 for set1000 to -246913400 for set1199, all distinct and within a
            // 32-bit int.
            const std::string crc = std::to_string(-1234567 * (i + 1));
            auto* set = static_cast<cRemoteData*>(Managed::ObjectNewConstructed(Managed::ClassOf<cRemoteData>()));
            set->m_CRCName = Managed::StringNew(name.c_str());
            Managed::DictionarySet(m_Manager->m_RemoteDataSources, set->m_CRCName, set);
            // Stores the same text the list carries, so RequestDownload sees an unchanged CRC and
            // raises the callback without starting a download.
            OrvexEngine::PlayerPrefs::SetString(Managed::StringNew(("m_Prefs_" + name).c_str()), Managed::StringNew(crc.c_str()));
            m_List += (i == 0 ? "\"" : ",\"") + name + "\":" + crc;
        }
        m_List += "}}";
        // The handler calls World(), so it must not be raised before this constructor returns:
        // that would re-enter the static's initialisation.
        cRemoteData::OnRemoteDataProcessed.Add(nullptr, [](Managed::ObjectHeader*, cRemoteData*, Managed::StringObject*) {
            ++World().m_Heard;
        });
    }
    static RemoteBenchWorld& World();
};

RemoteBenchWorld& RemoteBenchWorld::World()
{
    static RemoteBenchWorld* const s_World = new RemoteBenchWorld;
    return *s_World;
}

void BM_RemoteDataUnchangedList(benchmark::State& state)
{
    RemoteBenchWorld& world = RemoteBenchWorld::World();
    for (auto _ : state)
    {
        // Counts from zero in each pass. Unchanged sets raise inside the call, so all 200 are in
        // when it returns; fewer means a set was missed or went to download.
        world.m_Heard = 0;
        benchmark::DoNotOptimize(world.m_Manager->HandleCRCListText(world.m_List));
        if (world.m_Heard != kRemoteBenchSets)
            state.SkipWithError("not every set was raised");
    }
}
BENCHMARK(BM_RemoteDataUnchangedList);

void BM_RemoteDataListJsonCppOnly(benchmark::State& state)
{
    RemoteBenchWorld& world = RemoteBenchWorld::World();
    Json::CharReaderBuilder builder;
    // One reader serves all iterations, so the loop times the parse and the building and freeing
    // of its value, not the reader's creation.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state)
    {
        Json::Value parsed;
        std::string errors;
        benchmark::DoNotOptimize(reader->parse(world.m_List.data(), world.m_List.data() + world.m_List.size(), &parsed, &errors));
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_RemoteDataListJsonCppOnly);
} // namespace
