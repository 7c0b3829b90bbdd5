#include "Platform/UIKit/PhotoAlbum.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserFolders.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/ImageView.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace UIKit
{
namespace
{
const char* const kPhotoAlbumFolderName = "SavedPhotos";

// The whole image must decode: a damaged chunk or short data is no image.
bool PhotoAlbumDecodesAsPNG(const uint8_t* data, size_t size, unsigned& width, unsigned& height)
{
    if (data == nullptr || size == 0)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0)
        return false;
    image.format = PNG_FORMAT_RGBA;
    const size_t bytes = PNG_IMAGE_SIZE(image);
    if (image.width == 0 || image.height == 0 || bytes == 0 || bytes > (size_t(1) << 30))
    {
        png_image_free(&image);
        return false;
    }
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[bytes]);
    if (!pixels)
    {
        png_image_free(&image);
        return false;
    }
    const int ok = png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
    width = image.width;
    height = image.height;
    png_image_free(&image);
    return ok != 0 && (image.warning_or_error & PNG_IMAGE_ERROR) == 0;
}

// The first "IMG_%04d.PNG" not taken.
std::string PhotoAlbumNextPath(const std::string& folder)
{
    for (int number = 1;; ++number)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "IMG_%04d.PNG", number);
        const std::string path = folder + "/" + name;
        if (!Foundation::FileExistsAtPath(path))
            return path;
    }
}
} // namespace

Image* Image::ImageWithData(const uint8_t* data, size_t size)
{
    unsigned width = 0;
    unsigned height = 0;
    if (!PhotoAlbumDecodesAsPNG(data, size, width, height))
        return nullptr;
    Image* image = new Image("");
    image->m_Data.assign(data, data + size);
    image->m_Width = width;
    image->m_Height = height;
    return image;
}

std::string SavedPhotosFolder()
{
    return Foundation::GetUserFoldersRoot() + "/" + kPhotoAlbumFolderName;
}

void ImageWriteToSavedPhotosAlbum(const Image& image, PhotoAlbumCompletion completion)
{
    std::string error;
    if (Device::Current().Facts().m_PhotosFail)
        error = "The operation couldn't be completed. (photos.fail)";
    else if (image.Data().empty())
        error = "The image has no data to save.";
    else
    {
        const std::string folder = SavedPhotosFolder();
        std::string reason;
        if (!Foundation::CreateDirectoryAtPath(folder, true, &reason) ||
            !Foundation::WriteDataToFileAtomically(PhotoAlbumNextPath(folder), image.Data().data(),
                                                   image.Data().size(), &reason))
            error = "The photo could not be written: " + reason;
    }
    if (!completion)
        return;
    const Image* saved = &image;
    Foundation::DispatchAsyncMain([completion = std::move(completion), saved, error]()
                                  { completion(*saved, error.empty() ? nullptr : error.c_str()); });
}
} // namespace UIKit
