/*
 * Turns the Graph's JSON text into managed lists and flat dictionaries, builds picture paths and
 * draws simple GUI items. The private helpers check an object's class before casting and pass null
 * through, so a chain of nested lookups ends in null at the first mismatch and the caller tests
 * the end result. Friends take two steps: DeserializeJSONFriends gathers the raw objects, then
 * GetFriendAtIndex or RandomFriend checks and flattens one of them. No state is kept here between
 * calls.
 */
#include "Game/Social/FacebookUtil.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/SocialNetworkKit/Json.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Random.h"

#include <string>

namespace QVSocial::QVFacebook
{
namespace
{
using FbObjectList = cFacebookUtil::ObjectList;

Managed::DictionaryObject* FbAsDictionary(Managed::ObjectHeader* value)
{
    // The class must match exactly; null or an object of another class gives null, which lets
    // calls nest without checks in between.
    return value != nullptr && value->m_Class == Managed::ClassOf<Managed::DictionaryObject>()
               ? static_cast<Managed::DictionaryObject*>(value)
               : nullptr;
}

FbObjectList* FbAsList(Managed::ObjectHeader* value)
{
    // The class compared is the JSON parser's own list class, so a managed list of another element
    // type is refused too.
    return value != nullptr && value->m_Class == Facebook::MiniJSON::Json::ObjectListClass() ? static_cast<FbObjectList*>(value)
                                                                                              : nullptr;
}

Managed::StringObject* FbAsString(Managed::ObjectHeader* value)
{
    return value != nullptr && value->m_Class == Managed::Corlib().m_String ? static_cast<Managed::StringObject*>(value) : nullptr;
}

// A null dictionary, a missing key and a key stored with null all come back as null. Where a
// missing key must be told from a null value, FbHas is asked first.
Managed::ObjectHeader* FbGet(Managed::DictionaryObject* dictionary, const char* key)
{
    Managed::ObjectHeader* value = nullptr;
    if (dictionary == nullptr || !Managed::DictionaryTryGetValue(dictionary, key, &value))
        return nullptr;
    return value;
}

bool FbHas(Managed::DictionaryObject* dictionary, const char* key)
{
    Managed::ObjectHeader* value = nullptr;
    return dictionary != nullptr && Managed::DictionaryTryGetValue(dictionary, key, &value);
}

void FbError(const std::string& text)
{
    cFacebookUtil::LogError(Managed::StringNew(text.c_str()));
}

// The "data" list of a present friends entry; null (logged) when it has another shape.
bool FbAppendFriendList(Managed::DictionaryObject* answer, const char* key, FbObjectList* into)
{
    // An absent key counts as success with nothing added, so an answer may carry just one of the
    // two lists. A key that is present with a null value goes on and fails below.
    if (!FbHas(answer, key))
        return true;
    FbObjectList* data = FbAsList(FbGet(FbAsDictionary(FbGet(answer, key)), "data"));
    if (data == nullptr)
    {
        FbError(std::string("The Graph answer's \"") + key + "\" is not an object with a \"data\" list");
        return false;
    }
    // The entries are copied over unchecked; a malformed friend shows up later, when FbFriendEntry
    // reads it.
    for (int i = 0; i < data->m_Size; ++i)
        Managed::ListAdd(into, Managed::ListElementAddress(data, i));
    return true;
}

// Flattens one raw friend: {"picture": {"data": {"url": "u"}}} becomes "image_url" = "u" beside
// the id and names. The index serves the error line alone.
Managed::DictionaryObject* FbFriendEntry(Managed::ObjectHeader* friendObject, int32_t index)
{
    Managed::DictionaryObject* source = FbAsDictionary(friendObject);
    Managed::StringObject* id = FbAsString(FbGet(source, "id"));
    Managed::StringObject* firstName = FbAsString(FbGet(source, "first_name"));
    Managed::StringObject* lastName = FbAsString(FbGet(source, "last_name"));
    Managed::StringObject* url = FbAsString(FbGet(FbAsDictionary(FbGet(FbAsDictionary(FbGet(source, "picture")), "data")), "url"));
    // All four texts are required before the entry is created, so a half-filled entry can't get
    // out. An id sent as a JSON number is not a text and fails here as well.
    if (id == nullptr || firstName == nullptr || lastName == nullptr || url == nullptr)
    {
        FbError("The Graph answer's friend " + std::to_string(index) + " lacks its id, names or picture");
        return nullptr;
    }
    Managed::DictionaryObject* entry = Managed::DictionaryNew();
    Managed::DictionarySet(entry, Managed::StringNew("id"), id);
    Managed::DictionarySet(entry, Managed::StringNew("first_name"), firstName);
    Managed::DictionarySet(entry, Managed::StringNew("last_name"), lastName);
    Managed::DictionarySet(entry, Managed::StringNew("image_url"), url);
    // Optional, unlike the four above: a missing or non-boolean value is left out without an
    // error. The boolean is stored as text so that the entry's values are all strings.
    Managed::ObjectHeader* installed = FbGet(source, "installed");
    if (installed != nullptr && installed->m_Class == Managed::Corlib().m_Boolean)
        Managed::DictionarySet(entry, Managed::StringNew("installed"),
                               Managed::StringNew(Managed::UnboxAs<bool>(installed) ? "True" : "False"));
    return entry;
}
} // namespace

cFBImages::cFBImages() : m_Key(Managed::StringNew("")), m_ImageFileName(Managed::StringNew("")) {}

void cFBImages::RegisterManagedClass()
{
    Managed::ClassBuilder<cFBImages>(kGameAssemblyFileName, "QVSocial.QVFacebook", "cFBImages", nullptr,
                                     Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_Key", &cFBImages::m_Key)
        .Field("m_ImageFileName", &cFBImages::m_ImageFileName)
        .Done();
}

Managed::StringObject* cFacebookUtil::GetPictureURL(Managed::StringObject* facebookID, int32_t width, int32_t height,
                                                    Managed::StringObject* type)
{
    // Each option brings its own "&", which works whichever are left out because the path already
    // has "?g" before them. Id "42" with 128, 128 and no type gives
    // "/42/picture?g&width=128&height=128&redirect=false". A size of 0 is still written; negative
    // sizes are dropped.
    std::string query;
    if (width >= 0)
        query += "&width=" + std::to_string(width);
    if (height >= 0)
        query += "&height=" + std::to_string(height);
    if (type != nullptr)
        query += "&type=" + Managed::StringToUTF8(type);
    query += "&redirect=false";
    const std::string id = facebookID != nullptr ? Managed::StringToUTF8(facebookID) : std::string();
    return Managed::StringNew(("/" + id + "/picture?g" + query).c_str());
}

Managed::DictionaryObject* cFacebookUtil::DeserializeJSONProfile(Managed::StringObject* response)
{
    Managed::DictionaryObject* answer = FbAsDictionary(Facebook::MiniJSON::Json::Deserialize(response));
    if (answer == nullptr)
    {
        FbError("The Graph profile answer is not a JSON object");
        return nullptr;
    }
    Managed::DictionaryObject* profile = Managed::DictionaryNew();
    for (const char* key : {"id", "first_name", "last_name"})
    {
        // A missing key is skipped but a wrongly typed one rejects the whole profile: {"id": "7"}
        // gives a dictionary with one entry, {"id": 7} gives null. Callers must therefore expect
        // fewer than three entries.
        if (!FbHas(answer, key))
            continue;
        Managed::StringObject* value = FbAsString(FbGet(answer, key));
        if (value == nullptr)
        {
            FbError(std::string("The Graph profile answer's \"") + key + "\" is not a text");
            return nullptr;
        }
        Managed::DictionarySet(profile, Managed::StringNew(key), value);
    }
    return profile;
}

cFacebookUtil::ObjectList* cFacebookUtil::DeserializeJSONFriends(Managed::StringObject* response)
{
    Managed::DictionaryObject* answer = FbAsDictionary(Facebook::MiniJSON::Json::Deserialize(response));
    if (answer == nullptr)
    {
        FbError("The Graph friends answer is not a JSON object");
        return nullptr;
    }
    auto* friends = static_cast<ObjectList*>(Managed::ListNew(Facebook::MiniJSON::Json::ObjectListClass(), 8));
    // The order fixes the indices: with 3 invitable friends and 2 friends, index 3 is the first of
    // "friends". A failure in the first list skips the second and drops what was gathered. With
    // both keys absent the result is an empty list, not null.
    if (!FbAppendFriendList(answer, "invitable_friends", friends) || !FbAppendFriendList(answer, "friends", friends))
        return nullptr;
    return friends;
}

Managed::DictionaryObject* cFacebookUtil::GetFriendAtIndex(ObjectList* friends, int32_t index)
{
    // This check must stay ahead of the element access below, which reads the slot directly.
    if (friends == nullptr || index < 0 || index >= friends->m_Size)
        return nullptr;
    Log(Managed::StringNew(("Getting friend at index " + std::to_string(index)).c_str()));
    return FbFriendEntry(*static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(friends, index)), index);
}

Managed::DictionaryObject* cFacebookUtil::RandomFriend(ObjectList* friends)
{
    if (friends == nullptr || friends->m_Size == 0)
        return nullptr;
    // The index is used without a further check, so this relies on Range leaving out its upper
    // bound. The empty list is turned away above because it has no valid index to draw.
    const int32_t index = OrvexEngine::Random::Range(0, friends->m_Size);
    return FbFriendEntry(*static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(friends, index)), index);
}

cFacebookUtil::ObjectList* cFacebookUtil::DeserializeScores(Managed::StringObject* response)
{
    // Hands back the list found inside the parsed answer, with its entries unchecked. Any mismatch
    // on the way falls through to a new empty list without a log line, so callers can loop without
    // a null test but can't tell a bad answer from one with no scores.
    FbObjectList* data = FbAsList(FbGet(FbAsDictionary(Facebook::MiniJSON::Json::Deserialize(response)), "data"));
    if (data != nullptr)
        return data;
    return static_cast<ObjectList*>(Managed::ListNew(Facebook::MiniJSON::Json::ObjectListClass(), 0));
}

Managed::StringObject* cFacebookUtil::DeserializePictureURLObject(Managed::ObjectHeader* pictureObj)
{
    // Expects the object that holds "data", as in {"data": {"url": "u"}}. A missing "data" is
    // logged, while a missing or non-text "url" returns null silently.
    Managed::DictionaryObject* data = FbAsDictionary(FbGet(FbAsDictionary(pictureObj), "data"));
    if (data == nullptr)
    {
        FbError("The Graph picture answer has no \"data\" object");
        return nullptr;
    }
    return FbAsString(FbGet(data, "url"));
}

Managed::StringObject* cFacebookUtil::DeserializePictureURLString(Managed::StringObject* response)
{
    // An answer that fails to parse into an object ends in the same "data" error as one lacking
    // that key.
    return DeserializePictureURLObject(Facebook::MiniJSON::Json::Deserialize(response));
}

// The game never runs as a web player here, so neither goes to a browser console.
void cFacebookUtil::Log(Managed::StringObject* message)
{
    OrvexEngine::Debug::Log(message);
}

void cFacebookUtil::LogError(Managed::StringObject* message)
{
    OrvexEngine::Debug::LogError(message);
}

void cFacebookUtil::DrawActualSizeTexture(OrvexEngine::Vector2 pos, OrvexEngine::Texture* texture, float scale)
{
    OrvexEngine::Ref<OrvexEngine::Texture> image(texture);
    // Handled first because the size below is read from the texture itself.
    if (!image)
    {
        // The GUI warns about the missing texture.
        OrvexEngine::GUI::DrawTexture(OrvexEngine::Rect(pos.x, pos.y, 0.0f, 0.0f), image);
        return;
    }
    // A 64 by 32 texture at scale 0.5 is drawn 32 by 16, with pos as the rectangle's origin.
    OrvexEngine::GUI::DrawTexture(OrvexEngine::Rect(pos.x, pos.y, static_cast<float>(image->get_width()) * scale,
                                                    static_cast<float>(image->get_height()) * scale),
                                  image);
}

void cFacebookUtil::DrawSimpleText(OrvexEngine::Vector2 pos, OrvexEngine::GUIStyle* style, Managed::StringObject* text)
{
    // The rectangle keeps the full screen size wherever it starts, so at x = 100 on a 1920 wide
    // screen it reaches 2020 and the text has all the room up to the screen's edge.
    OrvexEngine::GUI::Label(OrvexEngine::Rect(pos.x, pos.y, static_cast<float>(OrvexEngine::Screen::get_width()),
                                              static_cast<float>(OrvexEngine::Screen::get_height())),
                            text, style);
}

void cFacebookUtil::RegisterManagedClass()
{
    using namespace Managed;
    using U = cFacebookUtil;
    const auto stat = kMethodPublic | kMethodStatic;
    // Methods are registered under text names, separate from the C++ identifiers, so renaming a
    // function here does not change its registered name.
    ClassBuilder<U>(kGameAssemblyFileName, "QVSocial.QVFacebook", "cFacebookUtil")
        .Method<&U::GetPictureURL>("GetPictureURL", stat)
        .Method<&U::DeserializeJSONProfile>("DeserializeJSONProfile", stat)
        .Method<&U::DeserializeJSONFriends>("DeserializeJSONFriends", stat)
        .Method<&U::GetFriendAtIndex>("GetFriendAtIndex", stat)
        .Method<&U::RandomFriend>("RandomFriend", stat)
        .Method<&U::DeserializeScores>("DeserializeScores", stat)
        .Method<&U::DeserializePictureURLString>("DeserializePictureURLString", stat)
        .Method<&U::DeserializePictureURLObject>("DeserializePictureURLObject", stat)
        .Method<&U::Log>("Log", stat)
        .Method<&U::LogError>("LogError", stat)
        .Method<&U::DrawActualSizeTexture>("DrawActualSizeTexture", stat)
        .Method<&U::DrawSimpleText>("DrawSimpleText", stat)
        .Done();
}
} // namespace QVSocial::QVFacebook
