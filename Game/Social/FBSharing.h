#pragma once
// Facebook stories: cFBStory (one story of the scene's list, its link, title, caption and text
// with a placeholder filled in) and cFBSharing (the Facebook manager's sharing component: finds a
// story by id, ignoring letter case, and its picture by key, exactly). The pictures' host and the
// app-centre address come from the bundle's "SocialServices.settings" ("sharing.image_host",
// "sharing.appcenter_url"); without them stories go out without a picture, or with the app-centre
// link made of the SDK's app id alone. The feed dialog is the SDK's; its answer goes to the
// Facebook manager's ShareStoryCallback.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>

namespace QVSocial
{
namespace QVFacebook
{
struct cFBImages;
}

enum eLinkType : int32_t
{
    FB_APPCENTER_LINK = 0,
    FB_CUSTOM_LINK = 1,
};
void RegisterManagedClass(eLinkType*);

struct cFBStory : Managed::ObjectHeader
{
    Managed::StringObject* m_ID = nullptr;
    eLinkType m_LinkType = FB_APPCENTER_LINK;
    Managed::StringObject* m_CustomLink = nullptr;
    Managed::StringObject* m_LinkName = nullptr;
    Managed::StringObject* m_LinkCaption = nullptr;
    Managed::StringObject* m_LinkDescription = nullptr;

    cFBStory();

    // Opens the feed dialog with every replaceSource in the texts replaced by replaceWith.
    void ShareStory(Managed::StringObject* replaceSource, Managed::StringObject* replaceWith, Managed::StringObject* imageURL);

    static void RegisterManagedClass();
};

struct cFBSharing : OrvexEngine::MonoBehaviour
{
    // The pictures' path on the image host.
    static constexpr const char* kImagePath = "/DC/Brisko3/external/fbstories/img/";
    static constexpr const char* kImageHostSetting = "sharing.image_host";
    static constexpr const char* kAppCenterSetting = "sharing.appcenter_url";

    // A bare path (starting with "/") is put on the settings' image host at wake; a full address
    // from the scene stays as it is.
    Managed::StringObject* m_ImageURL = nullptr;
    Managed::Array<cFBStory*>* m_Stories = nullptr;
    Managed::StringObject* m_DefaultImage = nullptr;
    Managed::Array<QVFacebook::cFBImages*>* m_Images = nullptr;

    cFBSharing();

    void Awake();

    // The first story whose id matches, ignoring case; nothing when none does.
    void ShareStory(Managed::StringObject* ID, Managed::StringObject* replaceSource, Managed::StringObject* replaceWith,
                    Managed::StringObject* imageKey);
    // m_ImageURL and the file of the key's entry (exact match), else m_DefaultImage.
    Managed::StringObject* GetImageURL(Managed::StringObject* imageKey);

    // The bundle's sharing settings ("" when the file or the key is missing).
    static std::string SharingSetting(const char* key);

    static void RegisterManagedClass();
};
} // namespace QVSocial
