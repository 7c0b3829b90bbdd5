/*
 * Checks that an atomic write either replaces a file whole or fails with a reason. Both tests
 * compare the folder's complete listing with the one expected name, so a leftover temporary file
 * shows up whatever it is called.
 */
#include "Runtime/PlatformServices/Files/AtomicFileWrite.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Files/tests/FileSystemTestFixture.h"

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using AtomicFileWriteTest = FileSystemTest;

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A folder that cannot be opened gives an empty list. readdir promises no order, so comparing the
// whole vector works only while one entry is expected, as in the tests below.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

TEST_F(AtomicFileWriteTest, ReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    const std::string path = PathOf("save.qvg");
    const uint8_t first[] = {1, 2, 3};
    // Shorter than the first content: if the old file were overwritten in place, bytes 2 and 3
    // would remain behind the 9.
    const uint8_t second[] = {9};
    ASSERT_TRUE(WriteBytesToFileAtomically(path, first, sizeof(first)));
    ASSERT_TRUE(WriteBytesToFileAtomically(path, second, sizeof(second)));
    EXPECT_EQ(ReadAll(path), std::string("\x09"));
    EXPECT_EQ(Names(m_Root), std::vector<std::string>{"save.qvg"});
}

TEST_F(AtomicFileWriteTest, FailureGivesTheReasonAndRemovesTheTemporaryFile)
{
    // a folder holds the name: the rename cannot replace it
    ASSERT_TRUE(CreateDirectoryWithParents(PathOf("taken")));
    const uint8_t bytes[] = {1};
    std::string error;
    EXPECT_FALSE(WriteBytesToFileAtomically(PathOf("taken"), bytes, 1, &error));
    EXPECT_NE(error.find("cannot rename the temporary file"), std::string::npos) << error;
    EXPECT_EQ(Names(m_Root), std::vector<std::string>{"taken"});

    error.clear();
    EXPECT_FALSE(WriteBytesToFileAtomically(PathOf("missing/save.qvg"), bytes, 1, &error));
    EXPECT_NE(error.find("cannot create a temporary file"), std::string::npos) << error;
    // No error string is passed here, so the failure must be reported without one.
    EXPECT_FALSE(WriteBytesToFileAtomically("", bytes, 1));
}
} // namespace
