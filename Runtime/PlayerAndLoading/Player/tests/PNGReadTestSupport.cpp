#include "Runtime/PlayerAndLoading/Player/tests/PNGReadTestSupport.h"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <png.h>

#include <cstring>

bool ReadPNGBytesForTest(const uint8_t* data, size_t size, Image& out)
{
    out = Image();
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (data == nullptr || !png_image_begin_read_from_memory(&image, data, size))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out = Image(int32_t(image.width), int32_t(image.height), kTexFormatRGBA32);
    // a negative stride fills the buffer from its last row: the file's top row lands at the top
    if (!out.IsValid() ||
        !png_image_finish_read(&image, nullptr, out.GetImageData(), -png_int_32(image.width * 4), nullptr))
    {
        png_image_free(&image);
        out = Image();
        return false;
    }
    return true;
}
