/*
 * Posts stories to the Facebook feed, with a picture when one is set up. A call enters at the
 * sharing component, which finds the story by id, builds the picture address and hands both over
 * to the story; the story fills the placeholder into its texts, chooses its link and opens the
 * SDK's dialog. The component's wake must run before the first share, because it turns the bare
 * picture path into a full address. The story reads the same settings file for its app-centre
 * link, and the dialog's answer goes to the Facebook manager, not back here.
 */
#include "Game/Social/FBSharing.h"

#include "Game/GameClasses.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/FacebookUtil.h"
#include "Game/Social/SimplerAES.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/ManagedRuntime/CharClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/SocialNetworkKit/FB.h"

#include <string>

namespace QVSocial
{
namespace
{
// Copies the managed text into a string that can be edited in place. Null becomes an empty string,
// so a null replacement deletes the placeholder instead of failing.
std::u16string SharingChars(const Managed::StringObject* text)
{
    return text != nullptr ? std::u16string(text->Chars(), static_cast<size_t>(text->m_Length)) : std::u16string();
}

// Ordinal, ignoring case, as story ids compare.
bool SharingSameIdIgnoringCase(const Managed::StringObject* a, const Managed::StringObject* b)
{
    // Two null ids count as equal, while a null id and a real one do not.
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->m_Length != b->m_Length)
        return false;
    // Letters are folded one UTF-16 unit at a time, which is why the lengths had to match first:
    // the loop reads both texts by the same index.
    for (int32_t i = 0; i < a->m_Length; ++i)
        if (Managed::CharToUpper(a->Chars()[i]) != Managed::CharToUpper(b->Chars()[i]))
            return false;
    return true;
}

// Every occurrence of `source` in `text` replaced; an empty source replaces nothing.
Managed::StringObject* SharingReplaced(Managed::StringObject* text, Managed::StringObject* source, Managed::StringObject* with)
{
    // Null text stays null. The empty-source test must stay, because find reports an empty string
    // at every position and the loop below would not end.
    if (text == nullptr || Managed::IsNullOrEmpty(source))
        return text;
    std::u16string chars = SharingChars(text);
    const std::u16string from = SharingChars(source);
    const std::u16string to = SharingChars(with);
    bool changed = false;
    // The search goes on behind the inserted text, so a replacement that contains the source is
    // not expanded again. With source "X" and replacement "XX", "aXb" becomes "aXXb"; the next
    // search starts at 1 + 2 = 3 and finds nothing.
    for (size_t at = chars.find(from); at != std::u16string::npos; at = chars.find(from, at + to.size()))
    {
        chars.replace(at, from.size(), to);
        changed = true;
    }
    // Without a match the caller gets the same managed object back, and no new string is made.
    return changed ? Managed::StringNewUTF16(chars.data(), static_cast<int>(chars.size())) : text;
}

std::string SharingText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}
} // namespace

// An enum cannot hold a static member function as the structs here do, so this overload is picked
// by its pointer parameter's type.
void RegisterManagedClass(eLinkType*)
{
    Managed::ClassBuilder<eLinkType>(kGameAssemblyFileName, "QVSocial", "eLinkType").Done();
}

cFBStory::cFBStory()
    : m_ID(Managed::StringNew("")), m_CustomLink(Managed::StringNew("")), m_LinkName(Managed::StringNew("Brisko")),
      m_LinkCaption(Managed::StringNew("")), m_LinkDescription(Managed::StringNew(""))
{
}

void cFBStory::ShareStory(Managed::StringObject* replaceSource, Managed::StringObject* replaceWith, Managed::StringObject* imageURL)
{
    // The custom link is the default; the app-centre type replaces it with an address ending in
    // the app id, "/?share_story=" and the player. For app id 12 and nobody logged in, the end is
    // "12/?share_story=guest".
    Managed::StringObject* link = m_CustomLink;
    if (m_LinkType == FB_APPCENTER_LINK)
    {
        const std::string player = Facebook::FB::get_IsLoggedIn() ? SharingText(Facebook::FB::get_UserId()) : "guest";
        const std::string address = cFBSharing::SharingSetting(cFBSharing::kAppCenterSetting) +
                                    SharingText(Facebook::FB::get_AppId()) + "/?share_story=" + player;
        link = Managed::StringNew(address.c_str());
    }
    // Stays null when there is no Facebook manager: the dialog still opens, but no share event is
    // raised for its answer.
    Facebook::FacebookDelegate* callback = nullptr;
    if (cFacebookManager* facebook = cFacebookManager::GetInstance())
        callback = static_cast<Facebook::FacebookDelegate*>(Managed::DelegateNew(
            Managed::ClassOf<Facebook::FacebookDelegate>(), facebook,
            KestroKit::Internal::DeclaredMethod(Managed::ClassOf<cFacebookManager>(), "ShareStoryCallback")));
    Managed::StringObject* empty = Managed::StringNew("");
    // The placeholder is filled into name, caption and description only; the link and the picture
    // address go out as they are.
    Facebook::FB::Feed(empty, link, SharingReplaced(m_LinkName, replaceSource, replaceWith),
                       SharingReplaced(m_LinkCaption, replaceSource, replaceWith),
                       SharingReplaced(m_LinkDescription, replaceSource, replaceWith), imageURL, empty, empty, empty, empty,
                       nullptr, callback);
}

void cFBStory::RegisterManagedClass()
{
    using namespace Managed;
    using S = cFBStory;
    ClassBuilder<S>(kGameAssemblyFileName, "QVSocial", "cFBStory", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_ID", &S::m_ID)
        .Field("m_LinkType", &S::m_LinkType)
        .Field("m_CustomLink", &S::m_CustomLink)
        .Field("m_LinkName", &S::m_LinkName)
        .Field("m_LinkCaption", &S::m_LinkCaption)
        .Field("m_LinkDescription", &S::m_LinkDescription)
        .Method<&S::ShareStory>("ShareStory")
        .Done();
}

cFBSharing::cFBSharing() : m_ImageURL(Managed::StringNew(kImagePath)), m_DefaultImage(Managed::StringNew(""))
{
}

// Loads the file anew on each call and keeps nothing between calls. Callers get the same empty
// string for a missing file as for a missing key, so they need only one test.
std::string cFBSharing::SharingSetting(const char* key)
{
    Foundation::SettingsFile file;
    const std::string path = Foundation::Bundle::Main().Path() + "/" + Quillon::SimplerAES::kSettingsFile;
    if (!file.Load(path.c_str()))
        return std::string();
    return file.GetString(key);
}

void cFBSharing::Awake()
{
    // After a successful rewrite the text no longer starts with "/", so waking again changes
    // nothing.
    if (m_ImageURL == nullptr || m_ImageURL->m_Length == 0 || m_ImageURL->Chars()[0] != u'/')
        return;
    // No host: no picture address at all, rather than one that leads nowhere.
    const std::string host = SharingSetting(kImageHostSetting);
    // An empty result here is what later makes ShareStory leave the picture out.
    const std::string address = host.empty() ? std::string() : "https://" + host + SharingText(m_ImageURL);
    m_ImageURL = Managed::StringNew(address.c_str());
}

void cFBSharing::ShareStory(Managed::StringObject* ID, Managed::StringObject* replaceSource, Managed::StringObject* replaceWith,
                            Managed::StringObject* imageKey)
{
    if (m_Stories == nullptr)
        return;
    for (int32_t i = 0; i < m_Stories->m_Length; ++i)
    {
        cFBStory* story = (*m_Stories)[i];
        // Empty slots in the scene's list are skipped. With duplicate ids the earlier entry wins,
        // since the loop returns after its first match.
        if (story == nullptr || !SharingSameIdIgnoringCase(story->m_ID, ID))
            continue;
        // All three parts are needed: the key, the base address and the default image. An empty
        // m_DefaultImage turns pictures off even for a key that has its own entry.
        const bool picture = !Managed::IsNullOrEmpty(imageKey) && !Managed::IsNullOrEmpty(m_ImageURL) &&
                             !Managed::IsNullOrEmpty(m_DefaultImage);
        story->ShareStory(replaceSource, replaceWith, picture ? GetImageURL(imageKey) : Managed::StringNew(""));
        return;
    }
}

Managed::StringObject* cFBSharing::GetImageURL(Managed::StringObject* imageKey)
{
    // The default stands unless an entry's key matches, so an unknown key still yields a picture.
    Managed::StringObject* file = m_DefaultImage;
    if (m_Images != nullptr)
        for (int32_t i = 0; i < m_Images->m_Length; ++i)
        {
            QVFacebook::cFBImages* image = (*m_Images)[i];
            if (image != nullptr && Managed::StringEquals(image->m_Key, imageKey))
            {
                file = image->m_ImageFileName;
                break;
            }
        }
    // The two parts are joined with nothing between them, so m_ImageURL has to end in "/", as
    // kImagePath does.
    return Managed::StringNew((SharingText(m_ImageURL) + SharingText(file)).c_str());
}

void cFBSharing::RegisterManagedClass()
{
    using namespace Managed;
    using S = cFBSharing;
    ClassBuilder<S>(kGameAssemblyFileName, "QVSocial", "cFBSharing", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_ImageURL", &S::m_ImageURL)
        .Field("m_Stories", &S::m_Stories)
        .Field("m_DefaultImage", &S::m_DefaultImage)
        .Field("m_Images", &S::m_Images)
        .Method<&S::Awake>("Awake", kMethodPrivate)
        .Method<&S::ShareStory>("ShareStory")
        .Method<&S::GetImageURL>("GetImageURL")
        .Done();
}
} // namespace QVSocial
