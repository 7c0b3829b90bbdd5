/*
 * Gives each test a private folder and a known process-wide state, and puts the user-folders root
 * and the log sink back afterwards. SetUp saves those two before replacing them, resets the rest
 * and ends with Restart(), which a test can call again to act as a new process on the same files.
 * The path helpers build on m_Folder, and the log helpers read what was recorded since the last
 * clearing. The state is global, so two of these tests cannot run at once in one process.
 */
#pragma once
// The store kit's test set-up: a temporary user-folders root, standard user defaults of the test's
// own, the recording system log, no observers, the default device facts, the sample bundle's two
// settings, and the kit's process-wide state reset (secret, debug switch on, application folder,
// shared database). Restart() drops what a new process would not have.

#include "Libraries/Plugins/iOS/KestroiOSCore/Kestro.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/UIKit/Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class KestroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/orvex-kestro-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_SavedRoot = Foundation::GetUserFoldersRoot();
        Foundation::SetUserFoldersRoot(m_Folder + "/container");
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        m_SavedSink = Foundation::GetSystemLogSink();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
        Foundation::NotificationCenter::Default().RemoveAllObservers();
        UIKit::Device::Current().Reset();
        Foundation::Bundle::Main().Reset();
        // Set after the Reset() above, which would otherwise drop it. Without a secret of its own,
        // a test's key text begins with this value.
        Foundation::Bundle::Main().Info().Set("KestroPlaceholderSecret", "orvex-kv-0");
        Foundation::Bundle::Main().Info().Set("KestroFallbackDeviceId", "ORVEX-NO-VENDOR-ID00");
        Kestro::resetForTesting();
        Restart();
    }

    void TearDown() override
    {
        // The storage keeps its connection open between operations, so it is dropped before the
        // folder with its file is removed below.
        KeyValueStorage::resetForTesting();
        KestroUtils::resetForTesting();
        Kestro::resetForTesting();
        Foundation::Bundle::Main().Reset();
        UIKit::Device::Current().Reset();
        Foundation::NotificationCenter::Default().RemoveAllObservers();
        Foundation::ClearRecordedSystemLog();
        Foundation::SetSystemLogSink(m_SavedSink);
        // The standard defaults were given as a plain pointer to what m_Defaults owns, so they are
        // unset before the object is destroyed.
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        Foundation::SetUserFoldersRoot(m_SavedRoot);
        std::filesystem::remove_all(m_Folder);
    }

    // A new process: the shared database is made again on next use; the debug switch is on.
    void Restart()
    {
        // The secret, the user defaults, the recorded log and the files stay; a test that needs an
        // empty log clears it after this call.
        KeyValueStorage::resetForTesting();
        KestroUtils::resetForTesting();
        // Comes after the reset so that the switch ends up on; tests that expect [Debug] lines
        // depend on it.
        KestroUtils::setLoggingEnabled(true);
    }

    std::string ApplicationSupport() const { return m_Folder + "/container/Library/Application Support"; }
    std::string StorePath() const { return ApplicationSupport() + "/store.kv.db"; }
    std::string OldStorePath() const { return m_Folder + "/container/Documents/store.kv.db"; }

    static std::vector<std::string> Log() { return Foundation::GetRecordedSystemLog(); }
    // Counts exact matches only; for a line with a varying end use LogCountStarting.
    static int LogCount(const std::string& line)
    {
        const std::vector<std::string> lines = Log();
        return int(std::count(lines.begin(), lines.end(), line));
    }
    // Lines that begin with prefix.
    static int LogCountStarting(const std::string& prefix)
    {
        int n = 0;
        // A line shorter than the prefix compares as different, so it is not counted and needs no
        // length check.
        for (const std::string& line : Log())
            n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }

    // A file that cannot be opened reads as empty, the same as an empty one.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        // Replaces what the file held. The stream is a temporary, closed at the end of the
        // statement, so the bytes can be read back at once. Missing folders are not made.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string m_Folder;
    std::string m_SavedRoot;
    Foundation::SystemLogSink m_SavedSink = Foundation::SystemLogSink::kSyslog;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};
