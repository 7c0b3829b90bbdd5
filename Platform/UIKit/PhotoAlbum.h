#pragma once
// The saved-photos album: UIImageWriteToSavedPhotosAlbum. An image's PNG bytes are written
// atomically as a new file in the "SavedPhotos" folder under the user folders' root
// ("IMG_0001.PNG", the next free number); the completion runs on the main run loop afterwards
// with the error's text, null on success. The device fact "photos.fail" makes every save fail, as
// a refused permission or a full disk does. Main thread.

#include <functional>
#include <string>

namespace UIKit
{
class Image;

// Called with the saved image (the caller's, still alive as the platform keeps it) and null, or
// the error's description.
using PhotoAlbumCompletion = std::function<void(const Image& image, const char* error)>;

// The caller keeps the image alive until the completion has run.
void ImageWriteToSavedPhotosAlbum(const Image& image, PhotoAlbumCompletion completion);
// The album's folder (made when first written).
std::string SavedPhotosFolder();
} // namespace UIKit
