// Shaders of one built file, read and then woken in either order: a shader that wakes before the
// shader it names builds that one on demand and finds it by its declared name, as a level's
// shaders must whatever order they wake in.
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderConstructionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int64_t kBasePathID = 1;
constexpr int64_t kUserPathID = 2;

// The console hook is a plain function with no context argument, so the captured text has to live
// at file scope. SetUp clears it for each order.
std::string s_BuiltFileConsole;

int CaptureBuiltFileConsole(int, const char* format, va_list args)
{
    // A message longer than 1023 characters is cut there; vsnprintf still ends the line with a
    // null.
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    s_BuiltFileConsole += line;
    return 0;
}

// Whether the depending shader wakes before the one it names.
class ShaderBuiltFileTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        EnsureDataBuilderClassesRegistered();
        Shader::CreateStaticTables();
        // The process id keeps test processes that run side by side out of each other's folder.
        m_Folder = fs::temp_directory_path() / ("orvex_shader_built_file_" + std::to_string(getpid()));
        fs::create_directories(m_Folder / "Shaders");
        // Each stream is a temporary, so its file is written and closed at the end of the
        // statement, before Build reads it.
        std::ofstream(m_Folder / "Shaders" / "Base.shader") << "Shader \"Test/Base\" { SubShader { Pass { Name \"MAIN\" } } }\n";
        // User refers to Base in two ways, through UsePass and through a dependency, so both kinds
        // of lookup are exercised.
        std::ofstream(m_Folder / "Shaders" / "User.shader")
            << "Shader \"Test/User\" {\nSubShader { UsePass \"Test/Base/MAIN\" }\n"
               "Dependency \"BaseMapShader\" = \"Test/Base\"\nFallback Off\n}\n";
        s_BuiltFileConsole.clear();
        SetPrintConsoleHook(&CaptureBuiltFileConsole);
    }

    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        fs::remove_all(m_Folder);
    }

    std::vector<UInt8> Build()
    {
        // The path IDs must agree with kBasePathID and kUserPathID. The object names are file
        // names such as "Base.shader", unlike the declared "Test/Base", so a lookup by object name
        // would not find the shader.
        const std::string json = R"({"file": "shaders", "objects": [
            {"name": "Base", "class": "Shader", "pathID": 1, "make": {"source": "Shaders/Base.shader"},
             "fields": {"m_Name": "Base.shader"}},
            {"name": "User", "class": "Shader", "pathID": 2, "make": {"source": "Shaders/User.shader"},
             "fields": {"m_Name": "User.shader"}}]})";
        DataBuildOptions options;
        options.sourceFolder = m_Folder.string();
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_TRUE(BuildSerializedFileFromJson(json, "shaders.json", options, bytes, error)) << error;
        // After a failed build the test goes on to here, and the caller stops if the bytes are
        // empty.
        return bytes;
    }

    ConstructionTestDevice m_Device;
    ConstructionTestCaps m_Caps;
    fs::path m_Folder;
};

TEST_P(ShaderBuiltFileTest, ANamedShaderOfTheFileIsFoundWhicheverWakesFirst)
{
    const bool userFirst = GetParam();
    const std::vector<UInt8> bytes = Build();
    ASSERT_FALSE(bytes.empty());
    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // The cast gives null both for a missing object and for one of another class.
    auto* base = dynamic_cast<Shader*>(file.At(kBasePathID));
    auto* user = dynamic_cast<Shader*>(file.At(kUserPathID));
    ASSERT_TRUE(base != nullptr && user != nullptr);
    ASSERT_TRUE(user->GetShaderIsBaked());
    // The dependency is already known from the loaded data, before either shader wakes.
    ASSERT_EQ(user->GetDependencies().size(), 1u);

    // With true, User wakes first and needs the MAIN pass while Base has not yet had its own
    // AfterLoad. With false, Base is already built when User asks for it.
    for (Shader* shader : userFirst ? std::vector<Shader*>{user, base} : std::vector<Shader*>{base, user})
        shader->AfterLoad(3);

    EXPECT_EQ(s_BuiltFileConsole.find("not found"), std::string::npos) << s_BuiltFileConsole;
    ASSERT_TRUE(user->IsSupported()) << s_BuiltFileConsole;
    EXPECT_EQ(user->GetParsedName(), "Test/User");
    ASSERT_EQ(user->GetSubShaderCount(), 1);
    EXPECT_EQ(user->GetCompiledShader()->GetSubShader(0).GetPassCount(), 1) << "the used pass came along";
    // Comparing addresses proves that the dependency is the file's own Base object and not a
    // second copy built on demand.
    EXPECT_EQ(user->GetDependency("BaseMapShader"), base);
    // When Base was built early for User, its own later AfterLoad must leave it just as usable.
    ASSERT_TRUE(base->IsSupported());
    EXPECT_EQ(base->GetParsedName(), "Test/Base");
    EXPECT_FALSE(base->IsNotParsed());
}

INSTANTIATE_TEST_SUITE_P(WakeOrder, ShaderBuiltFileTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? std::string("DependingFirst") : std::string("NamedFirst"); });
} // namespace
