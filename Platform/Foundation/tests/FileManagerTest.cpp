// The file manager's copy, remove and backup-exclusion flag, and the application-support folder.

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserFolders.h"

#include "Platform/Foundation/tests/FoundationTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Gives each test a fresh folder under /tmp and deletes it with its contents afterwards, so tests
// may leave files behind and cannot see each other's.
class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/orvex-files-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Stream-buffer iterators copy raw bytes, so whitespace and NULs survive. A file that
        // cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_Folder;
};
} // namespace

TEST_F(FileManagerTest, CopyRefusesAnExistingTargetAndKeepsIt)
{
    const std::string from = m_Folder + "/from.db";
    const std::string to = m_Folder + "/to.db";
    // The length is spelled out because a plain literal would end at the NUL: 9 bytes before it,
    // the NUL itself and 10 after make 20.
    FoundationTest::WriteFile(from, std::string("old bytes\0with a NUL", 20));
    std::string error;
    ASSERT_TRUE(Foundation::CopyItemAtPath(from, to, &error)) << error;
    EXPECT_EQ(ReadAll(to), ReadAll(from));

    // Different contents in the target let the next checks tell a refused copy from one that
    // overwrote it.
    FoundationTest::WriteFile(to, "newer");
    EXPECT_FALSE(Foundation::CopyItemAtPath(from, to, &error));
    // This is the system's text for EEXIST, so the error has to carry the real cause and not just
    // a general failure.
    EXPECT_NE(error.find("File exists"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(to), "newer");

    // A failed copy must not leave an empty or partial target behind, hence the existence check
    // after each refusal.
    EXPECT_FALSE(Foundation::CopyItemAtPath(m_Folder + "/missing", m_Folder + "/copy", &error));
    EXPECT_FALSE(Foundation::FileExistsAtPath(m_Folder + "/copy"));
    EXPECT_FALSE(Foundation::CopyItemAtPath(m_Folder, m_Folder + "/copy", &error)); // a folder is no file
    EXPECT_FALSE(Foundation::FileExistsAtPath(m_Folder + "/copy"));
}

TEST_F(FileManagerTest, RemoveAndCreateFolders)
{
    const std::string file = m_Folder + "/file";
    FoundationTest::WriteFile(file, "x");
    std::string error;
    EXPECT_TRUE(Foundation::RemoveItemAtPath(file, &error));
    EXPECT_FALSE(Foundation::FileExistsAtPath(file));
    // Removing something that is already gone counts as a failure with a description, not as a
    // silent success.
    EXPECT_FALSE(Foundation::RemoveItemAtPath(file, &error));
    EXPECT_FALSE(error.empty());

    const std::string deep = m_Folder + "/a/b c/d";
    // The second argument decides whether missing parents are made. Here "a" and "a/b c" do not
    // exist yet, so false fails and true builds the whole chain.
    EXPECT_FALSE(Foundation::CreateDirectoryAtPath(deep, false, &error));
    EXPECT_TRUE(Foundation::CreateDirectoryAtPath(deep, true, &error)) << error;
    EXPECT_TRUE(Foundation::CreateDirectoryAtPath(deep, true, &error)); // already there
    // under a file nothing can be made
    FoundationTest::WriteFile(file, "x");
    EXPECT_FALSE(Foundation::CreateDirectoryAtPath(file + "/sub", true, &error));
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

TEST_F(FileManagerTest, ExcludedFromBackupFlag)
{
    const std::string file = m_Folder + "/store.kv.db";
    std::string error;
    // The flag belongs to an existing file; setting it does not create one.
    EXPECT_FALSE(Foundation::SetExcludedFromBackup(file, true, &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;

    FoundationTest::WriteFile(file, "x");
    EXPECT_FALSE(Foundation::IsExcludedFromBackup(file));
    ASSERT_TRUE(Foundation::SetExcludedFromBackup(file, true, &error)) << error;
    EXPECT_TRUE(Foundation::IsExcludedFromBackup(file));
    // a copy is a new file: the flag does not come with it
    ASSERT_TRUE(Foundation::CopyItemAtPath(file, file + ".copy"));
    EXPECT_FALSE(Foundation::IsExcludedFromBackup(file + ".copy"));
    // Clearing goes through the same call with false, and the file then reads as it did before it
    // was flagged.
    ASSERT_TRUE(Foundation::SetExcludedFromBackup(file, false, &error));
    EXPECT_FALSE(Foundation::IsExcludedFromBackup(file));
}

TEST_F(FileManagerTest, ApplicationSupportFolderLivesInTheLibrary)
{
    // The root is shared by the whole process, so it is put back at the end. The checks in between
    // are EXPECTs, which do not return early and so cannot skip that.
    const std::string saved = Foundation::GetUserFoldersRoot();
    Foundation::SetUserFoldersRoot(m_Folder + "/container");
    const std::string location = Foundation::GetUserFolderLocation(Foundation::UserFolder::kApplicationSupport);
    EXPECT_EQ(location, m_Folder + "/container/Library/Application Support");
    EXPECT_FALSE(Foundation::FileExistsAtPath(location)); // the location alone makes nothing
    EXPECT_EQ(Foundation::GetUserFolderPath(Foundation::UserFolder::kApplicationSupport), location);
    EXPECT_TRUE(std::filesystem::is_directory(location));
    Foundation::SetUserFoldersRoot(saved);
}

TEST_F(FileManagerTest, AnAtomicWriteReplacesTheFileWholeOrLeavesItAsItWas)
{
    const std::string path = m_Folder + "/photo.png";
    FoundationTest::WriteFile(path, "old");
    // Three bytes, a NUL and five more make 9; a write that treated the data as text would stop
    // after "new".
    const std::string bytes("new\0bytes", 9);
    std::string error;
    ASSERT_TRUE(Foundation::WriteDataToFileAtomically(path, bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(ReadAll(path), bytes);
    // A folder that is not there: nothing written, nothing left beside.
    EXPECT_FALSE(Foundation::WriteDataToFileAtomically(m_Folder + "/missing/photo.png", "x", 1, &error));
    EXPECT_FALSE(error.empty());
    // A target that cannot be replaced (a folder): the write fails and no temporary file stays.
    std::filesystem::create_directory(m_Folder + "/taken");
    FoundationTest::WriteFile(m_Folder + "/taken/inside", "kept");
    // A file cannot take the place of a folder, so this fails at the replacing step, after the new
    // bytes may already have been written elsewhere.
    EXPECT_FALSE(Foundation::WriteDataToFileAtomically(m_Folder + "/taken", "x", 1, &error));
    int entries = 0;
    // Counts whatever is neither the photo nor the folder made above. A leftover temporary file
    // from either failed write, or a created "missing" folder, would make it non-zero.
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        entries += entry.path().filename() != "photo.png" && entry.path().filename() != "taken" ? 1 : 0;
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(ReadAll(m_Folder + "/taken/inside"), "kept");
}
