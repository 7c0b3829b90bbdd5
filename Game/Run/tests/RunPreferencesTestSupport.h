#pragma once
// Player preferences in a fresh folder of the test's own while the object lives (the file the
// preferences store writes is "<folder>/standard.defaults"); the process's store comes back after.

#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/PlatformServices/PreferencesStore.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace RunTests
{
class PreferencesFolder
{
public:
    PreferencesFolder()
    {
        char pattern[] = "/tmp/orvex-run-preferences-XXXXXX";
        EXPECT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        RegisterDeviceServicesInternalCalls();
    }
    ~PreferencesFolder()
    {
        SetPreferencesStore(nullptr);
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        const std::string command = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
    }
    PreferencesFolder(const PreferencesFolder&) = delete;
    PreferencesFolder& operator=(const PreferencesFolder&) = delete;

    const std::string& Folder() const { return m_Folder; }

private:
    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};
} // namespace RunTests
