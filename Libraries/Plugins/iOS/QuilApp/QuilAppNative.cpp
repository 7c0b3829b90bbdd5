/*
 * Connects the game to the device for connection state, notification permission, the settings
 * page, photo saving and alerts. _SetupQuilApp makes the single native object, which watches the
 * network at once; the object's results and most failures go back as queued messages to one
 * receiver. The last reported connection status is kept outside the object as 0 for none, 1 for
 * WiFi and 2 for mobile data. A lost connection becomes 0 only after a delay that any new network
 * change cancels. Images being saved stay owned by the object until the album answers.
 */
#include "Libraries/Plugins/iOS/QuilApp/QuilAppNative.h"

#include "Libraries/Plugins/iOS/QuilApp/QuilAppEntryPoints.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/ManagedRuntime/Base64.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/PhotoAlbum.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <algorithm>
#include <string>
#include <vector>

namespace QuilAppNative
{
namespace
{
const char* const kQuilAppReceiver = "QuilApp";
const char* const kQuilAppDefaultReachabilityHost = "reachability.example.com";
const char* const kQuilAppGoOfflineSelector = "goOffline";
// Alert, badge and sound.
const unsigned kQuilAppNotificationTypes = 7;
// The bit tested by itself in the permission check: a mask of 3 lacks it, while 5 or 7 has it.
const unsigned kQuilAppAlertType = 4;

std::unique_ptr<QuilApp> s_QuilApp;
int s_LastSentStatus = 0;

void QuilAppSend(const char* method, const std::string& text)
{
    NativeMessageQueue::Enqueue(kQuilAppReceiver, method, text.c_str());
}

void QuilAppSendStatus()
{
    QuilAppSend("onReachabilityChanged", std::to_string(s_LastSentStatus));
}

bool QuilAppSystemAtLeast8()
{
    return UIKit::Device::Current().SystemVersionAtLeast("8.0");
}
} // namespace

const char* ReachabilityHost()
{
    // Static so that the returned pointer outlives the call. The setting is read again each time,
    // which may invalidate a pointer from an earlier call, so callers shouldn't keep it.
    static std::string s_Host;
    s_Host = Foundation::Bundle::Main().Info().GetString("QuilAppReachabilityHost",
                                                         kQuilAppDefaultReachabilityHost);
    return s_Host.c_str();
}

QuilApp::QuilApp()
{
    setUpReachability();
}

QuilApp::~QuilApp()
{
    // The observer and the delayed step both hold this pointer in their lambdas; left in place,
    // either could run on a destroyed object.
    Foundation::NotificationCenter::Default().RemoveObserver(this);
    Foundation::RunLoop::Main().CancelPreviousPerformRequests(this, kQuilAppGoOfflineSelector);
}

void QuilApp::setUpReachability()
{
    // Registered before the notifier starts, so that a change reported right after the start finds
    // its observer.
    Foundation::NotificationCenter::Default().AddObserver(
        this, Foundation::kReachabilityChangedNotification, nullptr,
        [this](const Foundation::Notification&) { reachabilityChanged(); });
    m_Reachability = Foundation::ReachabilityMonitor::WithHostName(ReachabilityHost());
    if (m_Reachability)
        m_Reachability->StartNotifier();
    // Sends a first status without waiting for a change. With no connection at launch that is 0 at
    // once, and 0 again when the delay runs out.
    reachabilityChanged();
}

void QuilApp::reachabilityChanged()
{
    // At most one offline step is pending, and a new event replaces it. If WiFi goes at second 10,
    // status 1 is sent again; mobile data at second 12 cancels the step and sends 2, while with no
    // further event 0 follows at second 13. A second loss event at 12 would move that to 15.
    Foundation::RunLoop::Main().CancelPreviousPerformRequests(this, kQuilAppGoOfflineSelector);
    // Without a monitor the device counts as not connected.
    const Foundation::ReachabilityStatus status = m_Reachability
                                                      ? m_Reachability->CurrentReachabilityStatus()
                                                      : Foundation::ReachabilityStatus::kNotReachable;
    if (status == Foundation::ReachabilityStatus::kReachableViaWWAN)
        s_LastSentStatus = 2;
    else if (status == Foundation::ReachabilityStatus::kReachableViaWiFi)
        s_LastSentStatus = 1;
    else
        // A short loss (a hand-over between networks) is not reported: the old status goes again.
        Foundation::RunLoop::Main().PerformAfterDelay(
            this, kQuilAppGoOfflineSelector, [this]() { goOffline(); }, kOfflineGraceSeconds);
    QuilAppSendStatus();
}

void QuilApp::goOffline()
{
    s_LastSentStatus = 0;
    QuilAppSendStatus();
}

void QuilApp::saveImageToCameraRoll(std::unique_ptr<UIKit::Image> image)
{
    if (!image)
        return;
    // Kept until the album has answered: a second save may start before the first one's answer.
    const UIKit::Image& saving = *image;
    // The reference above was taken before the move and stays valid, because moving a unique_ptr
    // hands over the pointer and leaves the image where it is.
    m_SavingImages.push_back(std::move(image));
    UIKit::ImageWriteToSavedPhotosAlbum(saving,
                                        [](const UIKit::Image& saved, const char* error)
                                        {
                                            // Looks the object up when the answer comes instead of
                                            // capturing this, so an answer that arrives after the
                                            // object has gone is dropped.
                                            if (s_QuilApp)
                                                s_QuilApp->thisImageHasBeenSavedInPhotoAlbumWithError(&saved,
                                                                                                      error);
                                        });
}

void QuilApp::thisImageHasBeenSavedInPhotoAlbumWithError(const UIKit::Image* image, const char* error)
{
    if (error != nullptr)
    {
        Foundation::SystemLog("image not saved: %s", error);
        QuilAppSend("onImageSaveFailed", "");
    }
    else
    {
        Foundation::SystemLog("image saved");
        QuilAppSend("onImageSaveSuccess", "");
    }
    // Images are matched by address, so only the one just answered is freed and other saves keep
    // theirs. The null passed for undecodable data matches none, since saveImageToCameraRoll
    // refuses null images. The image must not be used after this.
    auto& saving = m_SavingImages;
    saving.erase(std::remove_if(saving.begin(), saving.end(),
                                [image](const std::unique_ptr<UIKit::Image>& kept)
                                { return kept.get() == image; }),
                 saving.end());
}

void QuilApp::showNativeAlert(const char* title, const char* message, const char* cancelButton)
{
    // This object is the alert's delegate, so the press comes back through
    // alertViewClickedButtonAtIndex.
    auto* alert =
        new UIKit::AlertView(title, message, this, cancelButton != nullptr ? cancelButton : "OK", {});
    alert->Show();
}

void QuilApp::showNativeAlert(const char* title, const char* message, const char* cancelButton,
                              const char* otherButton)
{
    // Without a cancel title the alert has the one "OK" button.
    std::vector<const char*> others;
    // The second button needs both titles: with a null cancel title, the other title is dropped
    // too.
    if (cancelButton != nullptr && otherButton != nullptr)
        others.push_back(otherButton);
    auto* alert =
        new UIKit::AlertView(title, message, this, cancelButton != nullptr ? cancelButton : "OK", others);
    alert->Show();
}

void QuilApp::alertViewClickedButtonAtIndex(UIKit::AlertView&, int buttonIndex)
{
    // The index is passed on as decimal text, with nothing to say which alert it belongs to if
    // several were shown.
    QuilAppSend("onNativeAlertCallback", std::to_string(buttonIndex));
}

QuilApp* Shared()
{
    return s_QuilApp.get();
}

int LastSentStatus()
{
    return s_LastSentStatus;
}

bool IsSetUp()
{
    return s_QuilApp != nullptr;
}

void ResetForTesting()
{
    // Alerts still on screen would answer a deleted delegate.
    UIKit::AlertView::ResetForTesting();
    // Runs the destructor, which removes the observer and the pending step. The status lives
    // outside the object, so it needs its own reset below, or the next object would start from the
    // old one.
    s_QuilApp.reset();
    s_LastSentStatus = 0;
}
} // namespace QuilAppNative

extern "C"
{
    void _SetupQuilApp()
    {
        // Calling this again keeps the existing object and sends no new status.
        if (!QuilAppNative::s_QuilApp)
            QuilAppNative::s_QuilApp = std::make_unique<QuilAppNative::QuilApp>();
    }

    bool _IsOtherAudioPlaying()
    {
        // Asks the device directly, so it answers before _SetupQuilApp as well.
        return UIKit::Device::Current().Facts().m_OtherAudioPlaying;
    }

    void _EnableLocalNotificationIOS8()
    {
        // The shared application can be null, so it is tested before use. On a system below 8.0,
        // or one without the settings call, the request is skipped and the game gets no message.
        UIKit::Application* application = UIKit::Application::Shared();
        if (!QuilAppNative::s_QuilApp || application == nullptr || !QuilAppNative::QuilAppSystemAtLeast8() ||
            !application->RespondsToUserNotificationSettings())
            return;
        application->RegisterUserNotificationSettings(QuilAppNative::kQuilAppNotificationTypes);
        application->RegisterForRemoteNotifications();
    }

    void _CheckNotificationPermissions()
    {
        UIKit::Application* application = UIKit::Application::Shared();
        if (!QuilAppNative::s_QuilApp || application == nullptr || !QuilAppNative::QuilAppSystemAtLeast8() ||
            !application->RespondsToUserNotificationSettings())
            return;
        const unsigned types = application->CurrentUserNotificationTypes();
        // Only the alert bit decides. Types 5 logs the grant and sends nothing; types 3, badge and
        // sound alone, sends the message without a log line; types 0 does both.
        if ((types & QuilAppNative::kQuilAppAlertType) != 0)
        {
            Foundation::SystemLog("Alert Permission Granted");
            return;
        }
        if (types == 0)
            Foundation::SystemLog("No permissions granted");
        QuilAppNative::QuilAppSend("onDontHaveLocalNotificationPermissions", "");
    }

    bool _CanOpenSettings()
    {
        // Tests two of the three conditions that _OpenSettings needs; that one also requires an
        // application object and does nothing if any is missing.
        return QuilAppNative::s_QuilApp != nullptr && UIKit::Application::OpenSettingsURLString() != nullptr;
    }

    void _OpenSettings()
    {
        UIKit::Application* application = UIKit::Application::Shared();
        const char* address = UIKit::Application::OpenSettingsURLString();
        if (QuilAppNative::s_QuilApp && application != nullptr && address != nullptr)
            application->OpenURL(address);
    }

    void _SaveTextureToCameraRoll(const char* base64Image)
    {
        if (!QuilAppNative::s_QuilApp || base64Image == nullptr)
            return;
        std::vector<uint8_t> bytes;
        // Text that is not Base64 gives no data and no data no image, which is answered as a failed
        // save: the game then tells the player instead of waiting for an answer that never comes.
        if (!Managed::Base64Decode(base64Image, bytes, Managed::Base64Mode::kStrict))
            bytes.clear();
        std::unique_ptr<UIKit::Image> image(UIKit::Image::ImageWithData(bytes.data(), bytes.size()));
        if (!image)
        {
            // Takes the same path as an album failure, so the game gets onImageSaveFailed in both
            // cases. The null stands for an image that was never kept.
            QuilAppNative::s_QuilApp->thisImageHasBeenSavedInPhotoAlbumWithError(
                nullptr, "The data is not a PNG image.");
            return;
        }
        QuilAppNative::s_QuilApp->saveImageToCameraRoll(std::move(image));
    }

    void _ShowNativeAlert(const char* title, const char* message, const char* cancelButton)
    {
        if (QuilAppNative::s_QuilApp)
            QuilAppNative::s_QuilApp->showNativeAlert(title, message, cancelButton);
    }

    void _ShowNativeAlertTwoButtons(const char* title, const char* message, const char* cancelButton,
                                    const char* otherButton)
    {
        if (QuilAppNative::s_QuilApp)
            QuilAppNative::s_QuilApp->showNativeAlert(title, message, cancelButton, otherButton);
    }
}
