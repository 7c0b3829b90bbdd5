// Shader assets from shader sources: the text, the dependencies by declared name, the baked flag,
// and sources that do not parse refused with their lines.

#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

class DataBuilderShadersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureDataBuilderClassesRegistered();
        // The process ID keeps test programs running at the same time apart; tests within one
        // process reuse the folder, so TearDown has to remove it.
        m_Base = fs::temp_directory_path() / ("orvex_builder_shaders_" + std::to_string(getpid()));
        fs::create_directories(m_Base / "src" / "Shaders");
    }
    void TearDown() override { fs::remove_all(m_Base); }
    // The temporary stream closes at the end of the statement, so the text is on disk before Build
    // reads it.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(m_Base / "src" / relative) << text; }
    bool Build(std::string& error)
    {
        // The output lies beside the sources under m_Base, so TearDown removes both.
        return BuildDataFolder((m_Base / "src").string(), (m_Base / "out").string(), {}, error);
    }

    fs::path m_Base;
};

// Source paths are relative to the source folder. The object names "Base" and "User" differ from
// the names the shader texts declare, "Test/Base" and "Test/User".
const char* const kTwoShaders = R"({"objects": [
  {"name": "Base", "class": "Shader", "make": {"source": "Shaders/Base.shader"}, "fields": {"m_Name": "Base"}},
  {"name": "User", "class": "Shader", "make": {"source": "Shaders/User.shader"}, "fields": {"m_Name": "User"}}]})";
} // namespace

TEST_F(DataBuilderShadersTest, ASourceThatDoesNotParseIsRefusedWithItsLines)
{
    // The incomplete Blend stands on the third line, after two line breaks, hence the "(3)"
    // expected below.
    Write("Shaders/Base.shader", "Shader \"Test/Base\" {\nSubShader {\nPass { Blend }\n}\n}\n");
    Write("Shaders/User.shader", "Shader \"Test/User\" { SubShader { Pass { } } }\n");
    Write("a.json", kTwoShaders);
    std::string error;
    EXPECT_FALSE(Build(error));
    EXPECT_NE(error.find("Shaders/Base.shader(3): "), std::string::npos) << error;
    // The output would be named "a" after "a.json", since the JSON gives no "file" member.
    EXPECT_FALSE(fs::exists(m_Base / "out" / "a"));
}

TEST_F(DataBuilderShadersTest, AFallbackOutsideTheFileAndAPathOutsideTheSourcesAreRefused)
{
    Write("Shaders/Base.shader", "Shader \"Test/Base\" { SubShader { Pass { } } Fallback \"Test/Missing\" }\n");
    Write("Shaders/User.shader", "Shader \"Test/User\" { SubShader { Pass { } } }\n");
    Write("a.json", kTwoShaders);
    std::string error;
    EXPECT_FALSE(Build(error));
    EXPECT_NE(error.find("\"Test/Missing\""), std::string::npos) << error;

    // Replaces the earlier "a.json"; the ".." steps out of "src".
    Write("a.json", R"({"objects": [{"class": "Shader", "make": {"source": "../a.json"}}]})");
    EXPECT_FALSE(Build(error));
    EXPECT_NE(error.find("not a path inside"), std::string::npos) << error;
}

TEST_F(DataBuilderShadersTest, AShaderNamingAnotherOfTheFileBuilds)
{
    Write("Shaders/Base.shader", "Shader \"Test/Base\" { SubShader { Pass { } } }\n");
    // The fallback uses the declared name "Test/Base", not the object name "Base".
    Write("Shaders/User.shader", "Shader \"Test/User\" { SubShader { Pass { } } Fallback \"Test/Base\" }\n");
    Write("a.json", kTwoShaders);
    std::string error;
    EXPECT_TRUE(Build(error)) << error;
    EXPECT_TRUE(fs::exists(m_Base / "out" / "a"));
}
