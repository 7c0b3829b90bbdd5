// The photo album: an image made of data only when the data is a whole PNG, and saves that write
// the bytes as a new numbered file under the user folders' "SavedPhotos", answered on the run loop.

#include "Platform/UIKit/PhotoAlbum.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/ImageView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// 1 x 1 grey, as a PNG writer gives it.
const std::vector<uint8_t> kPhotoAlbumTestPNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
    0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
    0x48, 0xaf, 0xa4, 0x71, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Points the user folders at a temporary root, so that saves land there and numbering starts in an
// empty folder. The run loop and the device are shared objects and are reset on both sides, so
// neither a waiting answer nor the fail switch reaches another test.
class PhotoAlbumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-photos-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // Read before the root is replaced, as TearDown needs the old value to put it back.
        m_SavedRoot = Foundation::GetUserFoldersRoot();
        Foundation::SetUserFoldersRoot(m_Folder);
        Foundation::RunLoop::Main().Reset();
        UIKit::Device::Current().Reset();
    }
    void TearDown() override
    {
        Foundation::RunLoop::Main().Reset();
        UIKit::Device::Current().Reset();
        Foundation::SetUserFoldersRoot(m_SavedRoot);
        std::filesystem::remove_all(m_Folder);
    }
    // The answer of one save: "saved" or the error's text.
    std::string Save(const UIKit::Image& image)
    {
        // Stays "none" until the handler runs. The handler refers to this local, so its answer has
        // to arrive in the RunOnce below, before the function returns.
        std::string answer = "none";
        UIKit::ImageWriteToSavedPhotosAlbum(image, [&answer](const UIKit::Image&, const char* error)
                                            { answer = error != nullptr ? error : "saved"; });
        EXPECT_EQ(answer, "none"); // answered on the run loop, not inside the call
        Foundation::RunLoop::Main().RunOnce(0.0);
        return answer;
    }
    std::string m_Folder;
    std::string m_SavedRoot;
};
} // namespace

TEST_F(PhotoAlbumTest, OnlyAWholePNGMakesAnImage)
{
    // ImageWithData gives a raw pointer that the caller owns.
    std::unique_ptr<UIKit::Image> image(
        UIKit::Image::ImageWithData(kPhotoAlbumTestPNG.data(), kPhotoAlbumTestPNG.size()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 1u);
    EXPECT_EQ(image->Height(), 1u);
    EXPECT_EQ(image->Data(), kPhotoAlbumTestPNG);
    // The first 45 of the 67 bytes: the start is intact, but the file breaks off before its end.
    std::vector<uint8_t> cut(kPhotoAlbumTestPNG.begin(), kPhotoAlbumTestPNG.begin() + 45);
    std::vector<uint8_t> badCRC = kPhotoAlbumTestPNG;
    // In a PNG the signature takes 8 bytes, then the header chunk has 4 of length, 4 of type and
    // 13 of data. Its CRC therefore fills bytes 29 to 32, and flipping one bit of byte 30 leaves
    // the size fields intact but the checksum wrong.
    badCRC[30] ^= 1; // the header's CRC
    for (const std::vector<uint8_t>& bytes :
         {cut, badCRC, std::vector<uint8_t>{'J', 'F', 'I', 'F'}, std::vector<uint8_t>{}})
        EXPECT_EQ(UIKit::Image::ImageWithData(bytes.data(), bytes.size()), nullptr);
}

TEST_F(PhotoAlbumTest, SavesAreNumberedFilesAndTheFailSwitchWritesNothing)
{
    std::unique_ptr<UIKit::Image> image(
        UIKit::Image::ImageWithData(kPhotoAlbumTestPNG.data(), kPhotoAlbumTestPNG.size()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Save(*image), "saved");
    // Saving the same image again makes a second file; the first is neither reused nor
    // overwritten.
    EXPECT_EQ(Save(*image), "saved");
    const std::string folder = UIKit::SavedPhotosFolder();
    EXPECT_EQ(folder, m_Folder + "/SavedPhotos");
    EXPECT_TRUE(std::filesystem::exists(folder + "/IMG_0001.PNG"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/IMG_0002.PNG"));
    EXPECT_EQ(std::filesystem::file_size(folder + "/IMG_0002.PNG"), kPhotoAlbumTestPNG.size());

    UIKit::DeviceFacts facts;
    facts.m_PhotosFail = true;
    UIKit::Device::Current().SetFacts(facts);
    // On failure Save returns the error's text, whose wording is left open here.
    EXPECT_NE(Save(*image), "saved");
    EXPECT_FALSE(std::filesystem::exists(folder + "/IMG_0003.PNG"));
    // Counting the files also catches one left behind under some other name, which the check for
    // IMG_0003.PNG would miss.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}
