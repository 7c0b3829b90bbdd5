/*
 * Locates image files on disk and ties an image's lifetime to the view that holds it.
 * PathForResource only builds a path; ImageWithContentsOfFile tests one and answers with a new
 * image or null, which an ImageView then owns as a raw pointer.
 */
#include "Platform/UIKit/ImageView.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/UIKit/ObjectClass.h"

#include <sys/stat.h>
#include <unistd.h>

namespace UIKit
{
Image* Image::ImageWithContentsOfFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || access(path, R_OK) != 0)
        return nullptr;
    return new Image(path);
}

std::string Image::PathForResource(const Foundation::Bundle& bundle, const char* name, const char* type)
{
    if (name == nullptr || name[0] == '\0')
        return std::string();
    std::string path = bundle.Path();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    if (type != nullptr && type[0] != '\0')
    {
        path += '.';
        path += type;
    }
    return path;
}

ImageView::ImageView(Image* image) : View(MakeRect(0.0f, 0.0f, 0.0f, 0.0f)), m_Image(image) {}

ImageView::~ImageView()
{
    delete m_Image;
}

ObjectClass& ImageView::StaticClass()
{
    static ObjectClass* s_Class = new ObjectClass("ImageView", &View::StaticClass());
    return *s_Class;
}

ObjectClass& ImageView::GetClass() const
{
    return StaticClass();
}

void ImageView::SetImage(Image* image)
{
    // Setting the image already held must change nothing: going on would delete it and then keep
    // the dangling pointer.
    if (image == m_Image)
        return;
    delete m_Image;
    m_Image = image;
}
} // namespace UIKit
