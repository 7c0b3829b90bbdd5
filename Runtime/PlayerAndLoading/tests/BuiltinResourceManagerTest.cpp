/*
 * Checks the table of built-in resources against a real file in a temporary folder. The fixture
 * writes that file, makes the folder the current directory and creates the persistent manager, so
 * a lookup can go from class and name to an instance ID and from there to a loaded object. Failed
 * lookups are observed through the log, which is captured in a list shared by the tests.
 */
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "PlayerData/Writer/SerializedFileWriter.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr const char* kMissingText = " could not be loaded from the resource file!";

// Function-local, so the list exists as soon as the first message arrives. It outlives each test,
// which is why SetUp empties it.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> messages;
    return messages;
}
void CaptureLog(const std::string& message, const std::string&, int)
{
    Logged().push_back(message);
}
// std::remove deletes a directory only when it is empty, so the walk has to deliver the contents
// before the folder.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

// A data folder whose built-in resource file holds the default font (10102) and its texture
// (10103), both named objects; the persistent manager loads them on first use.
class BuiltinResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place; m_Root takes the
        // path afterwards.
        char pattern[] = "/tmp/orvex-builtin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        ASSERT_EQ(0, mkdir((m_Root + "/Library").c_str(), 0755));
        ObjectRegistryStaticInitialize();
        // The registry is shared by the whole process, so registration is skipped if an earlier
        // test has already done it.
        if (ClassInfoById(128) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        // Class IDs are looked up by name, which works only once the classes are registered.
        m_Font = ClassIDFromName("Font");
        m_Texture = ClassIDFromName("Texture2D");
        m_Shader = ClassIDFromName("Shader");
        ASSERT_GT(m_Font, 0);
        WriteResourceFile();
        CreateFileSystemRegistry();
        // The resource path is relative, so the current directory must be the folder the file was
        // written to.
        SetCurrentDirectory(m_Root);
        Logged().clear();
        SetLogCallback(&CaptureLog, true);
        CreatePersistentManager();
        // The manager outlives the tests; clearing it lets each one start from an unbuilt table.
        GetBuiltinResourceManager().Clear();
    }
    void TearDown() override
    {
        // Runs before the table is cleared, since the table supplies the instance IDs of the
        // objects to destroy.
        for (const BuiltinResource& resource : GetBuiltinResourceManager().GetResources())
            if (Object* object = FindObjectInMemory(resource.instanceID))
                DestroySingleObject(object);
        GetBuiltinResourceManager().Clear();
        DestroyPersistentManager();
        SetLogCallback(nullptr, true);
        SetCurrentDirectory("");
        DestroyFileSystemRegistry();
        // FTW_DEPTH visits children before their folder, and FTW_PHYS keeps the walk from
        // following symbolic links out of it.
        nftw(m_Root.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }

    void WriteResourceFile()
    {
        SerializedFileWriter writer(15, false);
        writer.AddType(m_Font);
        writer.AddType(m_Texture);
        writer.AddObject(10102, SInt16(m_Font), StoredBytes().Text("Arial").Get());
        writer.AddObject(10103, SInt16(m_Texture), StoredBytes().Text("Font Texture").Get());
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(m_Root + "/" + BuiltinResourceManager::kResourcePath, nullptr, &error))
            << error;
    }

    // Counts only messages that match the full text, so a message for another resource or with
    // other wording is left out.
    int Messages(const std::string& name) const
    {
        const std::string text = "The resource " + name + kMissingText;
        return int(std::count(Logged().begin(), Logged().end(), text));
    }

    std::string m_Root;
    int m_Font = 0;
    int m_Texture = 0;
    int m_Shader = 0;
};
} // namespace

TEST_F(BuiltinResourceManagerTest, BeforeTheTableOnlyEarlyNamesAreLookedUp)
{
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    // This name is not an early one, so the request ends without a lookup and without a message.
    EXPECT_EQ(nullptr, builtins.GetResource(m_Font, "Arial.ttf"));
    EXPECT_TRUE(Logged().empty());
    // An early name goes on to the lookup, which the empty table fails.
    EXPECT_EQ(nullptr, builtins.GetResource(m_Shader, "Normal-Diffuse.shader"));
    EXPECT_EQ(1, Messages("Normal-Diffuse.shader"));
}

TEST_F(BuiltinResourceManagerTest, ResourcesLoadOnFirstUseByClassAndName)
{
    InitializeBuiltinResources();
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    ASSERT_TRUE(builtins.IsTableBuilt());
    // Zero means that no entry matches; a real entry has a non-zero ID even before its object is
    // loaded.
    const int32_t fontID = builtins.GetResourceInstanceID(m_Font, "Arial.ttf");
    ASSERT_NE(0, fontID);
    // Instance IDs come without opening the file: nothing is in memory until asked for.
    EXPECT_EQ(nullptr, FindObjectInMemory(fontID));
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(BuiltinResourceManager::kResourcePath));

    Object* font = builtins.GetResource(m_Font, "Arial.ttf");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(m_Font, font->GetClassID());
    EXPECT_EQ(fontID, font->GetInstanceID());
    // A second request returns the object already in memory.
    EXPECT_EQ(font, builtins.GetResource(m_Font, "Arial.ttf"));
    // The class is part of the key: the same name leads to the font or to its texture.
    Object* texture = builtins.GetResource(m_Texture, "Arial.ttf");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(m_Texture, texture->GetClassID());
    EXPECT_TRUE(Logged().empty());

    struct Case
    {
        int classID;
        const char* name;
    };
    // A class the name does not have, a name not in the table, an entry whose object the file lacks.
    const Case failures[] = {{m_Shader, "Arial.ttf"}, {m_Shader, "Normal-Diffuse.shader"},
                             {ClassIDFromName("Mesh"), "Cube.fbx"}};
    for (const Case& c : failures)
    {
        EXPECT_EQ(nullptr, builtins.GetResource(c.classID, c.name)) << c.name;
        EXPECT_EQ(1, Messages(c.name)) << c.name;
        // Emptied after each case, so the expected count of 1 belongs to that case alone.
        Logged().clear();
    }
}

TEST_F(BuiltinResourceManagerTest, TableIsSortedAndIDsFollowTheRegistrationOrder)
{
    InitializeBuiltinResources();
    InitializeBuiltinResources(); // a second start-up lists nothing twice
    const std::vector<BuiltinResource>& resources = GetBuiltinResourceManager().GetResources();
    // Two initializations leave 73 entries; listing everything twice would give 146.
    ASSERT_EQ(73u, resources.size());
    for (size_t i = 1; i < resources.size(); ++i)
    {
        const int order = std::strcmp(resources[i - 1].name, resources[i].name);
        // The order is strict: entries with the same name must have rising class IDs, so an exact
        // duplicate fails as well.
        EXPECT_TRUE(order < 0 || (order == 0 && resources[i - 1].classID < resources[i].classID))
            << resources[i].name;
    }
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    // By name "GUISkin" sorts before "Internal-ErrorShader.shader", yet its ID is the larger one.
    // IDs therefore come from the registration order and not from the position in the sorted
    // table.
    EXPECT_LT(builtins.GetResourceInstanceID(m_Shader, "Internal-ErrorShader.shader"),
              builtins.GetResourceInstanceID(ClassIDFromName("MonoScript"), "GUISkin"));
    // The extension belongs to the name, and a correct name with the wrong class also finds
    // nothing.
    EXPECT_EQ(0, builtins.GetResourceInstanceID(m_Shader, "Internal-ErrorShader"));
    EXPECT_EQ(0, builtins.GetResourceInstanceID(m_Texture, "Internal-ErrorShader.shader"));
}
