#pragma once
// A manager in the manager table over a pumped kit with its call log on, and the log's messages.

#include "Platform/AudioKit/AudioKitControl.h"
#include "Runtime/Audio/AudioManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class AudioManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Messages logged since the last call.
    static std::vector<std::string> TakeMessages();
    static uint64_t CountOf(const std::vector<std::string>& log, const std::string& prefix);
    // A folder under the temp directory named `prefix` + the running test's name, created.
    static std::string MakeTestFolder(const char* prefix);

    std::unique_ptr<AudioManager> m_Manager;
};
