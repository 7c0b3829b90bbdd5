#pragma once
// The app plugin's native object: the reachability monitor's observer (the online status sent to
// the scripts, a loss only after the grace period), the delegate of its alert views and the photo
// album's caller. One instance, made by _SetupQuilApp. Main thread: the monitor's notifications,
// the delayed offline step and the album's completion all arrive on the main run loop.

#include "Platform/Foundation/ReachabilityMonitor.h"
#include "Platform/UIKit/AlertView.h"

#include <memory>
#include <vector>

namespace UIKit
{
class Image;
}

namespace QuilAppNative
{
class QuilApp : public UIKit::AlertViewDelegate
{
public:
    QuilApp();
    ~QuilApp() override;
    QuilApp(const QuilApp&) = delete;
    QuilApp& operator=(const QuilApp&) = delete;

    void setUpReachability();
    void reachabilityChanged();
    void goOffline();
    // Takes the image over until the album has answered.
    void saveImageToCameraRoll(std::unique_ptr<UIKit::Image> image);
    // image: null when the data made no image.
    void thisImageHasBeenSavedInPhotoAlbumWithError(const UIKit::Image* image, const char* error);
    void showNativeAlert(const char* title, const char* message, const char* cancelButton);
    void showNativeAlert(const char* title, const char* message, const char* cancelButton,
                         const char* otherButton);
    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;

    Foundation::ReachabilityMonitor* reachability() const { return m_Reachability.get(); }

private:
    std::unique_ptr<Foundation::ReachabilityMonitor> m_Reachability;
    std::vector<std::unique_ptr<UIKit::Image>> m_SavingImages; // until the album answers
};

// The object _SetupQuilApp made, or null.
QuilApp* Shared();
// The status last sent (0, 1 or 2).
int LastSentStatus();
} // namespace QuilAppNative
