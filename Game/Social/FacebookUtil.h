#pragma once
// cFacebookUtil (QVSocial.QVFacebook): what the Facebook manager needs of the Graph beyond the
// SDK's calls: picture paths, and Graph answers turned into flat text dictionaries for the social
// player manager. Every parser checks the answer's shape first: an answer that is not JSON or
// lacks the keys read here gives null and one LogError line, never a partial result. Main thread.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector2.h"

namespace Managed
{
struct DictionaryObject;
}
namespace OrvexEngine
{
struct GUIStyle;
struct Texture;
}

namespace QVSocial::QVFacebook
{
// One story picture: the key a story asks for and the file name the sharing component appends
// to its image base address (a serializable record set in scene data).
struct cFBImages : Managed::ObjectHeader
{
    Managed::StringObject* m_Key = nullptr;           // "" once constructed
    Managed::StringObject* m_ImageFileName = nullptr; // "" once constructed

    cFBImages();
    static void RegisterManagedClass();
};

struct cFacebookUtil : Managed::ObjectHeader
{
    using ObjectList = Managed::List<Managed::ObjectHeader*>;
    // A width or height below 0 is left out of the path.
    static constexpr int32_t kNoSize = -1;

    // "/{id}/picture?g" then "&width=", "&height=", "&type=" when given and always "&redirect=false".
    static Managed::StringObject* GetPictureURL(Managed::StringObject* facebookID, int32_t width, int32_t height,
                                                Managed::StringObject* type);
    // "id", "first_name", "last_name" as present; null for an answer that is not an object.
    static Managed::DictionaryObject* DeserializeJSONProfile(Managed::StringObject* response);
    // The raw friend objects, "invitable_friends" first; null when either list is not an object
    // with a "data" list (or the answer is not an object).
    static ObjectList* DeserializeJSONFriends(Managed::StringObject* response);
    // "id", "first_name", "last_name", "image_url" and, when given, "installed" ("True"/"False");
    // null for an index outside the list (nothing logged) or a friend lacking those keys.
    static Managed::DictionaryObject* GetFriendAtIndex(ObjectList* friends, int32_t index);
    // As GetFriendAtIndex for a random index, without the log line; the list must not be empty.
    static Managed::DictionaryObject* RandomFriend(ObjectList* friends);
    // The "data" list of a scores answer, or an empty list.
    static ObjectList* DeserializeScores(Managed::StringObject* response);
    // The picture's download address from a picture answer ("data" -> "url"); null without "url"
    // or for an answer without a "data" object (logged).
    static Managed::StringObject* DeserializePictureURLString(Managed::StringObject* response);
    static Managed::StringObject* DeserializePictureURLObject(Managed::ObjectHeader* pictureObj);

    static void Log(Managed::StringObject* message);
    static void LogError(Managed::StringObject* message);

    // Immediate-mode drawing (from OnGUI): the texture at pos in its own size times scale; a label
    // at pos over a screen-sized rectangle. A null texture or style is the GUI's to report.
    static void DrawActualSizeTexture(OrvexEngine::Vector2 pos, OrvexEngine::Texture* texture, float scale);
    static void DrawSimpleText(OrvexEngine::Vector2 pos, OrvexEngine::GUIStyle* style, Managed::StringObject* text);

    static void RegisterManagedClass();
};
} // namespace QVSocial::QVFacebook
