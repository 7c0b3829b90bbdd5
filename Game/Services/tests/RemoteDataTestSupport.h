#pragma once
// The remote data tests' world: the page tests' recording world stepped frame by frame, with the
// main run loop pumped before each frame (the web requests' answers) and the plugins' script
// messages delivered; preferences and the documents folder in a folder of the test's own; the
// builder's server files of the sample (PlayerData/Sources/remotedata.json) served by the test web
// server under "/brisko-data", which "main_crc" names; the built-in root is "/builtin" on the same
// server, where nothing is served unless a test routes it.

#include "Game/Services/Crc32.h"
#include "Game/Services/QuilApp.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "Game/UI/tests/UITestSupport.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "Libraries/Plugins/iOS/QuilApp/QuilAppEntryPoints.h"
#include "Platform/UIKit/AlertView.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/WWWInternalCalls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace RemoteDataTests
{
using UITest::Str;
using UITest::Utf8;

// The names the processed event was raised with, in order.
inline std::vector<std::string>& Processed()
{
    static std::vector<std::string> s_Processed;
    return s_Processed;
}
inline void HearProcessed(Managed::ObjectHeader*, cRemoteData*, Managed::StringObject* name)
{
    Processed().push_back(Utf8(name));
}

inline UIKit::ApplicationDelegate* MakeRemoteDataTestDelegate()
{
    return new UIKit::ApplicationDelegate;
}
inline UIKit::ClassRegistration s_RemoteDataTestDelegate("RemoteDataTestDelegate", &MakeRemoteDataTestDelegate);

inline std::string ReadRemoteTestFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Public, so the tables' steps reach every helper.
class RemoteDataTest : public UITest::UIPageTest
{
public:
    void SetUp() override
    {
        UIPageTest::SetUp();
        m_Engine = std::make_unique<RunEngineManagers>();
        char pattern[] = "/tmp/orvex-remote-data-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Defaults = std::make_unique<Foundation::UserDefaults>((m_Folder / "standard.defaults").string());
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        SetPlatformFolderRoot((m_Folder / "device").string());
        CreateFileSystemRegistry();
        m_Documents = GetPersistentDataPath();
        RegisterWWWInternalCalls();
        RegisterApplicationInternalCalls();
        RegisterTimeInternalCalls();
        RegisterRandomInternalCalls();
        RegisterDeviceServicesInternalCalls();
        RegisterDebugInternalCalls();
        InstallIPhoneWWW();
        ResetRemoteStatics();
        cRemoteData::OnRemoteDataProcessed.Add(nullptr, &HearProcessed);

        // The server's files as the builder writes them from the sample's source.
        const std::filesystem::path sources = m_Folder / "sources";
        std::filesystem::create_directories(sources);
        std::filesystem::copy_file(std::filesystem::path(ORVEX_SAMPLE_SOURCES) / "remotedata.json", sources / "remotedata.json");
        std::string why;
        ASSERT_TRUE(BuildDataFolder(sources.string(), (m_Folder / "server").string(), DataBuildOptions(), why)) << why;
        QuilAppNative::ResetForTesting();
        UIKit::AlertView::ResetForTesting();
        m_Application = UIKit::CreateSharedApplication("RemoteDataTestDelegate");
        ASSERT_NE(m_Application, nullptr);
        m_Server.ServeFolder("/brisko-data", (m_Folder / "server/RemoteData/brisko-data").string());
        OrvexEngine::PlayerPrefs::SetString(Str("main_crc"), Str(Root("brisko-data").c_str()));
    }

    void TearDown() override
    {
        m_Server.ReleaseHold();
        // Nothing of this test may still be on its way when the next one starts.
        for (int i = 0; i < 2000 && Foundation::URLConnection::ActiveCount() != 0; ++i)
            Foundation::RunLoop::Main().RunOnce(0.005);
        UIPageTest::TearDown();
        m_Engine.reset();
        ResetRemoteStatics();
        QuilAppNative::ResetForTesting();
        UIKit::AlertView::ResetForTesting();
        UIKit::DestroySharedApplication();
        DestroyFileSystemRegistry();
        SetPreferencesStore(nullptr);
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        std::filesystem::remove_all(m_Folder);
    }

    static void ResetRemoteStatics()
    {
        cRemoteDataManager::s_Instance = nullptr;
        QuilApp::s_Instance = nullptr;
        cRemoteData::OnRemoteDataProcessed.Clear();
        Processed().clear();
    }

    // "127.0.0.1:<port>/<segment>": a download root on the test server.
    std::string Root(const char* segment) const { return "127.0.0.1:" + std::to_string(m_Server.Port()) + "/" + segment; }
    // The server file's text (under "/brisko-data/brisko/ios/").
    std::string Served(const char* file) const
    {
        return ReadRemoteTestFile(m_Folder / "server/RemoteData/brisko-data/brisko/ios" / file);
    }
    static std::string ListedCrc(const std::string& text) { return Crc32::ToListText(Crc32().ComputeChecksum(text)); }

    // A route of the test's at a path of the fixture's platform folder on a root.
    void Route(const char* root, const char* file, const std::string& body, int status = 200)
    {
        LoopbackHttpServer::Route route;
        route.body.assign(body.begin(), body.end());
        route.status = status;
        route.reason = status == 200 ? "OK" : "Server Error";
        m_Server.Serve(std::string("/") + root + "/brisko/ios/" + file, route);
    }

    // The manager with the game "brisko", the built-in root "/builtin", no timer, and the sample's
    // "tweakables" set, on one object; woken, started by the first frame.
    cRemoteDataManager* MakeManager(bool withTweakables = true)
    {
        ::GameObject& object = Made("Remote Data");
        m_ManagerObject = &object;
        cRemoteDataManager* manager = Add<cRemoteDataManager>(object);
        manager->m_RemoteGameName = Str("brisko");
        manager->m_InitialDownloadRoot = Str(Root("builtin").c_str());
        manager->m_NextRunTimeInSeconds = 0;
        if (withTweakables)
            m_Tweakables = AddSet("tweakables", cRemoteData::XML, "qvtweakables01.dat");
        return manager;
    }
    cRemoteData* AddSet(const char* name, cRemoteData::eFileType type, const char* file)
    {
        return AddSetOn(*m_ManagerObject, name, type, file);
    }
    cRemoteData* AddSetOn(::GameObject& object, const char* name, cRemoteData::eFileType type, const char* file)
    {
        cRemoteData* set = Add<cRemoteData>(object);
        set->m_CRCName = Str(name);
        set->m_FileType = type;
        set->m_SaveAsFileName = Str(file);
        return set;
    }

    // The app front with a P4 version; woken.
    QuilApp* MakeApp(int32_t p4)
    {
        QuilApp* app = Add<QuilApp>(Made("QuilApp"));
        app->m_P4Version = p4;
        return app;
    }

    // One frame: the run loop's events (the web answers), the plugins' messages, then the frame.
    void RemoteFrame()
    {
        Foundation::RunLoop::Main().RunOnce(0.002);
        DeliverNativeMessages();
        RunEngineManagers::ClockNow() += kRemoteFrameSeconds;
        m_Engine->m_Time->Update();
        Frame();
    }

    // Frames until the cycle is over: no list download wanted or in flight and no request open,
    // for a few frames in a row (a finished download's coroutine goes on in the next frame).
    void RunCycle(cRemoteDataManager* manager)
    {
        int quiet = 0;
        for (int i = 0; i < 4000 && quiet < 3; ++i)
        {
            RemoteFrame();
            const bool busy = manager->m_State == cRemoteDataManager::STATE_DOWNLOAD_CRC_REQUEST ||
                              manager->m_State == cRemoteDataManager::STATE_DOWNLOAD_CRC_REQUESTED ||
                              Foundation::URLConnection::ActiveCount() != 0;
            quiet = busy ? 0 : quiet + 1;
        }
        ASSERT_EQ(quiet, 3) << "the cycle never ended";
    }

    // The paths asked of the server (without their query), in order.
    std::vector<std::string> RequestedPaths()
    {
        std::vector<std::string> paths;
        for (const auto& request : m_Server.Requests())
            paths.push_back(request.path.substr(0, request.path.find('?')));
        return paths;
    }
    int Requested(const std::string& path)
    {
        int count = 0;
        for (const std::string& asked : RequestedPaths())
            count += asked == path;
        return count;
    }
    static int Heard(const char* name)
    {
        int count = 0;
        for (const std::string& heard : Processed())
            count += heard == name;
        return count;
    }
    static bool ErrorSaid(const std::string& text)
    {
        for (const std::string& error : Errors())
            if (error.find(text) != std::string::npos)
                return true;
        return false;
    }
    static std::string Pref(const char* key)
    {
        return OrvexEngine::PlayerPrefs::HasKey(Str(key)) ? Utf8(OrvexEngine::PlayerPrefs::GetString(Str(key))) : "<none>";
    }
    static int PrefInt(const char* key) { return OrvexEngine::PlayerPrefs::GetInt(Str(key), -99); }
    // The set's XML as it is held now.
    static std::string Content(cRemoteData* set)
    {
        return set->m_DownloadedXml != nullptr ? Utf8(set->m_DownloadedXml->get_OuterXml()) : "<none>";
    }
    // A cache file holding the text, and its CRC stored, as an earlier accepted download leaves them.
    void UseCached(const char* set, const char* file, const std::string& text)
    {
        const std::string bytes = cRemoteData::EncodeCacheString(text);
        std::ofstream(std::filesystem::path(m_Documents) / file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        OrvexEngine::PlayerPrefs::SetString(Str((std::string("m_Prefs_") + set).c_str()), Str(ListedCrc(text).c_str()));
    }
    // The served CRC list changed by `change`, as text.
    template <typename Change>
    std::string ListWith(Change change) const
    {
        JSONObject list;
        EXPECT_TRUE(JSONObject::Parse(Served("crc.json"), list));
        change(list);
        return list.Print();
    }
    std::string Cache(const char* file) const
    {
        const std::filesystem::path path = std::filesystem::path(m_Documents) / file;
        if (!std::filesystem::exists(path))
            return "<none>";
        std::string text;
        return cRemoteData::DecodeCacheString(ReadRemoteTestFile(path), text) ? text : "<unreadable>";
    }

    // The time manager's frame; the world's own fixed step drives the scripts' frame.
    static constexpr double kRemoteFrameSeconds = 0.02;

    std::unique_ptr<RunEngineManagers> m_Engine;
    std::filesystem::path m_Folder;
    std::string m_Documents;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
    LoopbackHttpServer m_Server;
    ::GameObject* m_ManagerObject = nullptr;
    cRemoteData* m_Tweakables = nullptr;
    UIKit::Application* m_Application = nullptr;
};
} // namespace RemoteDataTests
