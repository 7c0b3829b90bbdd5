#pragma once
// Images and image views. Nothing is decoded or drawn: an image records the file it was read
// from, so the shell's choice of launch image can be checked; a missing file gives no image.
// Main thread.

#include "Platform/UIKit/View.h"

#include <string>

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

    const std::string& Path() const { return m_Path; }

private:
    explicit Image(const char* path) : m_Path(path) {}
    std::string m_Path;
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
