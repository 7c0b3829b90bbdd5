#pragma once
// Images and image views. Nothing is drawn: an image read from a file records the file, so the
// shell's choice of launch image can be checked (a missing file gives no image); an image made of
// data keeps the data, which must decode as a PNG (PhotoAlbum.h). Main thread.

#include "Platform/UIKit/View.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Foundation
{
class Bundle;
}

namespace UIKit
{
class Image
{
public:
    // The image of that file, owned by the caller; null when the file does not exist or is not
    // a readable regular file.
    static Image* ImageWithContentsOfFile(const char* path);
    // The path of the bundle's resource name.type (type may be null or empty: name alone),
    // whether or not it exists; empty for a null or empty name.
    static std::string PathForResource(const Foundation::Bundle& bundle, const char* name, const char* type);

    // initWithData: the image of those bytes, owned by the caller; null unless they decode as a
    // whole PNG image (through libpng). The bytes are kept as given.
    static Image* ImageWithData(const uint8_t* data, size_t size);

    const std::string& Path() const { return m_Path; }
    const std::vector<uint8_t>& Data() const { return m_Data; }
    unsigned Width() const { return m_Width; }
    unsigned Height() const { return m_Height; }

private:
    explicit Image(const char* path) : m_Path(path) {}
    std::string m_Path;
    std::vector<uint8_t> m_Data;
    unsigned m_Width = 0;
    unsigned m_Height = 0;
};

class ImageView : public View
{
public:
    // Takes ownership of image (may be null); the frame is zero until set, as the size is unknown.
    explicit ImageView(Image* image);
    ~ImageView() override;

    static ObjectClass& StaticClass();
    ObjectClass& GetClass() const override;

    Image* GetImage() const { return m_Image; }
    // Replaces (and deletes) the image; takes ownership of the new one (may be null).
    void SetImage(Image* image);

private:
    Image* m_Image;
};
} // namespace UIKit
