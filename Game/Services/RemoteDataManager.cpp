/*
 * Keeps named data sets in step with a server by comparing checksums. The manager downloads a JSON
 * list of CRCs and hands each registered set its value; a set whose stored CRC differs downloads
 * its file, checks it, takes it as its content, caches it on disk and then stores the new CRC.
 * Processed sets are announced through a static event, from which the manager picks its own config
 * and message sets. Preferences hold the CRCs, the download root and the version numbers, while
 * m_State and m_FailureCount steer retries from Update. Sets must be registered, then initialised,
 * before the first list arrives.
 */
#include "Game/Services/RemoteDataManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/GameInit.h"
#include "Game/Services/Crc32.h"
#include "Game/Services/QuilApp.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "Runtime/IosPlayerGlue/PlayerPrefs.h"
#include "Runtime/PlatformServices/Files/AtomicFileWrite.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/WWW.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <unordered_map>
#include <vector>

// Set by the first manager to wake and cleared when that same one is destroyed. A set that finds
// no instance has no download path and ends its download before any request.
cRemoteDataManager* cRemoteDataManager::s_Instance = nullptr;
// One event serves all the sets, so a handler hears of sets that are not its own and must compare
// the name it is given.
cStaticEvent<cRemoteData*, Managed::StringObject*> cRemoteData::OnRemoteDataProcessed;

namespace
{
// A cache file is never larger than what a download may bring, with room for its prefix; a
// bigger one is refused unread.
constexpr long kRemoteCacheFileLimit = 16L << 20;

Managed::StringObject* RemoteStr(const char* text)
{
    return Managed::StringNew(text);
}
// The text goes through a C string, so a NUL inside it would end the managed copy there.
Managed::StringObject* RemoteStr(const std::string& text)
{
    return Managed::StringNew(text.c_str());
}
// Null reads as empty text, which lets callers join and compare managed strings without testing
// for null first; it also makes null and empty equal in those comparisons.
std::string RemoteUtf8(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

void RemoteLog(const std::string& text)
{
    OrvexEngine::Debug::Log(RemoteStr(text));
}
void RemoteLogError(const std::string& text)
{
    OrvexEngine::Debug::LogError(RemoteStr(text));
}

bool RemotePrefHas(Managed::StringObject* key)
{
    return OrvexEngine::PlayerPrefs::HasKey(key);
}
int32_t RemotePrefInt(Managed::StringObject* key)
{
    return OrvexEngine::PlayerPrefs::GetInt(key);
}
void RemotePrefSetInt(Managed::StringObject* key, int32_t value)
{
    OrvexEngine::PlayerPrefs::SetInt(key, value);
}

// Unix seconds, narrowed to 32 bits because integer preferences hold no more.
int32_t RemoteUtcSeconds()
{
    return static_cast<int32_t>(std::time(nullptr));
}

// bool.TryParse's reading: "true" or "false" in any case, white space around; else false.
bool RemoteParseBool(std::string text)
{
    const char* space = " \t\r\n";
    const size_t begin = text.find_first_not_of(space);
    // A text of nothing but white space is false, and leaving here keeps npos out of the substring
    // arithmetic below.
    if (begin == std::string::npos)
        return false;
    // For "  True " begin is 2 and the last character that is not white space is at 5, so 5 - 2 +
    // 1 = 4 characters are kept.
    text = text.substr(begin, text.find_last_not_of(space) - begin + 1);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text == "true";
}

// A text that does not parse gives 0. The getters further down use their default for a missing
// node or attribute only, so a present but malformed number comes out as 0 and not as the default.
int32_t RemoteParseInt(const std::string& text)
{
    int32_t value = 0;
    return Managed::ParseInt32(text.c_str(), value) ? value : 0;
}

float RemoteParseFloat(const std::string& text)
{
    float value = 0.0f;
    return Managed::ParseSingle(text.c_str(), value) ? value : 0.0f;
}

// Convert.ToInt32 of a parsed JSON value: integers exactly (out of range raises), fractions to
// the nearest (halves to even), texts parsed, truth values 1 and 0, null 0.
int32_t RemoteJsonToInt(const JSONObject& value)
{
    const Json::Value& v = value.Value();
    if (v.isNull())
        return 0;
    // Truth values and texts are settled before the numeric branch, which then has to tell only
    // reals from integers.
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    if (v.isString())
    {
        int32_t parsed = 0;
        if (!Managed::ParseInt32(v.asCString(), parsed))
            Managed::RaiseFromName("System", "FormatException", "Input string was not in a correct format.");
        return parsed;
    }
    if (v.isNumeric())
    {
        // Rounding comes before the range test, because it can carry a value over the edge:
        // 2147483647.4 becomes 2147483647 and passes, 2147483647.5 becomes 2147483648 and raises.
        // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
        const double number = v.type() == Json::realValue ? std::nearbyint(v.asDouble()) : 0.0;
        // The range must be tested before the cast, since converting a double that does not fit
        // into an int32 is undefined in C++. Integers skip the rounding and are tested by isInt.
        if (v.type() == Json::realValue ? (number < -2147483648.0 || number > 2147483647.0) : !v.isInt())
            Managed::RaiseFromName("System", "OverflowException", "Value was either too large or too small for an Int32.");
        return v.type() == Json::realValue ? static_cast<int32_t>(number) : v.asInt();
    }
    // Arrays and objects are what is left here; they have no integer reading.
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidCastException, "Specified cast is not valid."));
}

// The event calls a plain function with the target it was given. The cast holds because Start
// subscribes these handlers with the manager itself as the target.
void ConfigProcessedHandler(Managed::ObjectHeader* target, cRemoteData* set, Managed::StringObject* name)
{
    static_cast<cRemoteDataManager*>(target)->ProcessConfigJson(set, name);
}
void QVMessageProcessedHandler(Managed::ObjectHeader* target, cRemoteData* set, Managed::StringObject* name)
{
    static_cast<cRemoteDataManager*>(target)->ProcessQVMessgeJson(set, name);
}

// Reads a whole file, or answers false when it cannot be opened, measured or fully read. After a
// false answer the contents of bytes mean nothing, as a short read may have left part of the file
// there.
bool RemoteReadFile(const std::string& path, std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    // A failed seek leaves the size at -1, which the next test refuses together with a failing
    // ftell.
    const long size = ok ? std::ftell(file) : -1;
    // The size is checked before the buffer is resized, so an oversized file costs no memory. The
    // limit is 16 << 20, or 16777216 bytes, and a file of just that size still passes.
    ok = size >= 0 && size <= kRemoteCacheFileLimit && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        bytes.resize(static_cast<size_t>(size));
        // An empty file counts as read; DecodeCacheString refuses it afterwards, because even an
        // empty text is stored with a length byte.
        ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// cRemoteData

cRemoteData::cRemoteData() : m_CRCFileExtension(RemoteStr(".xml")), m_SaveAsFileName(RemoteStr("qvdl001.dat"))
{
}

// Must run after the file type, the names and the save flag are set, as all of them decide what
// happens here. The extension is derived from the type and replaces whatever was there.
void cRemoteData::Init()
{
    m_CRCFileExtension = RemoteStr(m_FileType == JSON ? ".json" : ".xml");
    // An XML set gets a document at once, so the getters have something to search before any
    // content has been loaded.
    if (m_FileType == XML && m_DownloadedXml == nullptr)
        m_DownloadedXml = Managed::XmlDocumentNew();
    // Comes last because loading may replace the document made above. It also clears the stored
    // CRC when there is no usable cache file, and so decides whether the next list leads to a
    // download.
    LoadSavedFile();
}

Managed::StringObject* cRemoteData::PrefsKey()
{
    // The key is rebuilt when m_CRCName refers to another string object. Managed strings do not
    // change in place, so comparing the references is enough, and an equal text in a new object
    // costs just one rebuild.
    if (m_PrefsKey == nullptr || m_PrefsKeyName != m_CRCName)
    {
        m_PrefsKey = RemoteStr("m_Prefs_" + RemoteUtf8(m_CRCName));
        m_PrefsKeyName = m_CRCName;
    }
    return m_PrefsKey;
}

Managed::StringObject* cRemoteData::GetSavedCRCValue()
{
    // Empty when the key does not exist.
    return OrvexEngine::PlayerPrefs::GetString(PrefsKey());
}

// Storing an empty value is how the rest of the class forgets a download: no CRC from the list is
// empty, so the next comparison differs and the file is fetched again.
void cRemoteData::SetCRCValue(Managed::StringObject* crcValue)
{
    RemoteLog("Setting CRC value to: " + RemoteUtf8(crcValue));
    OrvexEngine::PlayerPrefs::SetString(PrefsKey(), crcValue != nullptr ? crcValue : RemoteStr(""));
}

// True means that a download was started, not that it succeeded. When the list's value is the
// stored one, the set reports unchanged data and nothing is fetched.
bool cRemoteData::RequestDownload(Managed::StringObject* crcValue)
{
    if (!Managed::StringEquals(crcValue, GetSavedCRCValue()))
    {
        // The coroutine compares the downloaded text with this value when it resumes, so it must
        // be in place before the download starts.
        m_ExpectedCRCValue = crcValue;
        StartCoroutine(DoDownload());
        return true;
    }
    DataHasNotChanged();
    return false;
}

// The native form used for list entries. Its key must be spelled as PrefsKey spells it, or the two
// overloads would compare against different values.
bool cRemoteData::RequestDownload(const std::string& crcValue)
{
    // The store the scripts' preferences read, without the managed texts of a script's call.
    std::string saved;
    ::PlayerPrefs::GetString(saved, "m_Prefs_" + RemoteUtf8(m_CRCName), std::string());
    // Only a differing value is turned into a managed string. The other overload then reads the
    // same preference again and comes to the same answer.
    if (saved != crcValue)
        return RequestDownload(RemoteStr(crcValue));
    DataHasNotChanged();
    return false;
}

// Component path, set name and extension joined. An empty result stands for "no manager", and
// DoDownload ends on it.
Managed::StringObject* cRemoteData::GetDownloadPath()
{
    cRemoteDataManager* manager = cRemoteDataManager::GetInstance();
    if (manager == nullptr)
        return RemoteStr("");
    return RemoteStr(RemoteUtf8(manager->GetComponentPath()) + RemoteUtf8(m_CRCName) + RemoteUtf8(m_CRCFileExtension));
}

// The save name is all that tells the cache files in this directory apart, which is why
// registration refuses two sets with the same one.
Managed::StringObject* cRemoteData::GetFileName()
{
    return RemoteStr(RemoteUtf8(OrvexEngine::Application::get_persistentDataPath()) + "/" + RemoteUtf8(m_SaveAsFileName));
}

// Replaces the set's content, or answers false and leaves it alone. The error text is optional:
// DoDownload wants it for its log, LoadSavedFile does not.
bool cRemoteData::SetData(Managed::StringObject* text, std::string* error)
{
    if (m_FileType == JSON)
    {
        // JSON is kept as text and accepted unparsed; ParseJsonString finds out later whether it
        // is well formed, so this branch cannot fail.
        m_DownloadedJson = text;
        return true;
    }
    // A fresh document, so a text that does not parse leaves the current one as it was.
    Managed::XmlDocument* parsed = Managed::XmlDocumentNew();
    try
    {
        parsed->LoadXml(text != nullptr ? text : RemoteStr(""));
    }
    catch (const Managed::ManagedException& raised)
    {
        if (error != nullptr)
            *error = RemoteUtf8(raised.Get()->m_Message);
        return false;
    }
    // The new document takes over only once the whole text has parsed.
    m_DownloadedXml = parsed;
    return true;
}

// Writes the UTF-8 byte count in front of the text, seven bits to a byte with the low bits first;
// the top bit says that another byte follows. The count is of bytes, not of characters.
std::string cRemoteData::EncodeCacheString(const std::string& utf8)
{
    std::string out;
    uint32_t length = static_cast<uint32_t>(utf8.size());
    do
    {
        // A length of 300 is 0b10 0101100: the first byte is 44 with the top bit set, 0xAC, and
        // the second is 0x02. Since the loop tests at its end, length 0 still writes one zero
        // byte.
        uint8_t group = length & 0x7F;
        length >>= 7;
        if (length != 0)
            group |= 0x80;
        out.push_back(static_cast<char>(group));
    } while (length != 0);
    out += utf8;
    return out;
}

// The inverse of EncodeCacheString. It answers false for a prefix that is cut off or too long and
// for a count larger than the bytes present, and utf8 is then untouched.
bool cRemoteData::DecodeCacheString(const std::string& file, std::string& utf8)
{
    // Five groups of seven bits make 35, more than 32 bits can hold, so the count is gathered in
    // 64 bits and checked against the int32 range afterwards.
    uint64_t length = 0;
    size_t at = 0;
    for (int shift = 0;; shift += 7)
    {
        // Shifts of 0, 7, 14, 21 and 28 allow five prefix bytes; a sixth is refused. The position
        // is tested first, so a prefix that runs off the end is not read past it.
        if (at >= file.size() || shift > 28)
            return false;
        const uint8_t group = static_cast<uint8_t>(file[at++]);
        // For the bytes 0xAC 0x02 this gives 44, then 44 | (2 << 7) = 300.
        length |= static_cast<uint64_t>(group & 0x7F) << shift;
        if ((group & 0x80) == 0)
            break;
    }
    // The count is outside input: it must fit in what the file holds.
    if (length > std::numeric_limits<int32_t>::max() || length > file.size() - at)
        return false;
    // Just the counted bytes are taken; anything after them in the file is ignored.
    utf8.assign(file, at, static_cast<size_t>(length));
    return true;
}

// True when nothing stands against storing the new CRC, which includes a set that keeps no cache
// file. DoDownload relies on this result to decide whether to store it.
bool cRemoteData::SaveAsFile()
{
    if (!m_SaveDownloadedFile || m_SaveAsFileName == nullptr || m_SaveAsFileName->m_Length == 0)
        return true;
    // An XML set is written from its parsed document and not from the downloaded text, so the
    // cached bytes may differ from those the CRC was computed over. That CRC is therefore kept in
    // the preferences and not recomputed from the file.
    const std::string text = m_FileType == JSON ? RemoteUtf8(m_DownloadedJson)
                             : m_DownloadedXml != nullptr ? RemoteUtf8(m_DownloadedXml->get_OuterXml())
                                                          : std::string();
    const std::string bytes = EncodeCacheString(text);
    if (!WriteBytesToFileAtomically(RemoteUtf8(GetFileName()), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
    {
        RemoteLogError("Error trying to save downloaded file");
        // Without a good copy on disk the stored CRC would keep the next start from downloading,
        // so it is cleared.
        SetCRCValue(RemoteStr(""));
        return false;
    }
    return true;
}

// Brings back the content of an earlier run. Where a cache file is expected but missing or
// unusable, the stored CRC is cleared, so that the next list makes the set download again.
void cRemoteData::LoadSavedFile()
{
    if (!m_SaveDownloadedFile || m_SaveAsFileName == nullptr || m_SaveAsFileName->m_Length == 0)
        return;
    const std::string path = RemoteUtf8(GetFileName());
    // Opening the file once beforehand separates a missing file, normal on a first start and not
    // logged, from one that exists but cannot be used, which is logged as an error.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr)
    {
        SetCRCValue(RemoteStr(""));
        return;
    }
    std::fclose(probe);
    std::string file;
    std::string text;
    // Reading, decoding and parsing run in this order and stop at the first failure. An empty text
    // is accepted without SetData, which would fail for XML because an empty text is no document.
    if (!RemoteReadFile(path, file) || !DecodeCacheString(file, text) || (!text.empty() && !SetData(RemoteStr(text))))
    {
        RemoteLogError("Error trying to load saved downloaded file");
        SetCRCValue(RemoteStr(""));
    }
}

// Every failure gives a default JSONObject: the wrong type, no text, a parse error, or a top level
// that is not an object. Callers test IsObject. The text is parsed anew on each call, so keep the
// result when several fields are needed.
JSONObject cRemoteData::ParseJsonString() const
{
    if (m_FileType != JSON || m_DownloadedJson == nullptr || m_DownloadedJson->m_Length == 0)
        return JSONObject();
    JSONObject parsed;
    if (!JSONObject::Parse(Managed::StringToUTF8(m_DownloadedJson), parsed) || !parsed.IsObject())
        return JSONObject();
    return parsed;
}

void cRemoteData::NotifyRemoteDataProcessed()
{
    OnRemoteDataProcessed.Raise(this, m_CRCName);
}

// Fetches one file as a coroutine. The content is replaced only after the transfer, the size and
// the checksum have passed; then come the cache, the change callback and the CRC, in that order.
Managed::Enumerator cRemoteData::DoDownload()
{
    cRemoteDataManager* manager = cRemoteDataManager::GetInstance();
    std::string url = RemoteUtf8(GetDownloadPath());
    if (url.empty() || manager == nullptr)
        co_return;
    url = manager->WithCacheBuster(url);
    OrvexEngine::WWW* www = OrvexEngine::WWW::New(RemoteStr(url));
    // The coroutine rests here until the request is over; everything below depends on its result.
    co_yield www;
    Managed::StringObject* error = www->get_error();
    if (!www->get_isDone() || (error != nullptr && error->m_Length != 0))
    {
        RemoteDataFailed();
        co_return;
    }
    Managed::Array<uint8_t>* bytes = www->get_bytes();
    // The limit is the manager's and is tested on the raw bytes, before the text is decoded,
    // hashed or parsed.
    if (bytes != nullptr && bytes->m_Length > manager->m_MaxDownloadBytes)
    {
        RemoteLogError("Remote data too large: " + url);
        RemoteDataFailed();
        co_return;
    }
    Managed::StringObject* text = www->get_text();
    // The checksum is taken over the decoded text turned back into UTF-8, not over the raw bytes,
    // so the list's value must be computed over that form too. ToListText gives the spelling in
    // which the list's values are compared.
    const std::string crc = Crc32::ToListText(Crc32().ComputeChecksum(RemoteUtf8(text)));
    // List and file come in separate requests, so the file may be of another version than the list
    // names, or damaged. Such a text is dropped before it touches the content.
    if (crc != RemoteUtf8(m_ExpectedCRCValue))
    {
        RemoteDataFailed();
        co_return;
    }
    std::string why;
    if (!SetData(text, &why))
    {
        // The content, the cache and the stored CRC stay as they were; no callback.
        RemoteLogError("XmlException: " + why);
        co_return;
    }
    // A cache that could not be written keeps the CRC cleared: the copy on disk (if any) is not
    // the one this CRC names, and the next start must download again.
    const bool saved = SaveAsFile();
    DataHasChanged();
    // The CRC is stored last. If anything stops the work earlier, the old value remains and the
    // next list asks for the file again, instead of a CRC standing for data that was not kept.
    if (saved)
        SetCRCValue(RemoteStr(crc));
}

// Searches from the passed node, or from the whole document when there is none. JSON sets get null
// even when a node is passed, which sends the typed getters to their defaults.
Managed::XmlNode* cRemoteData::GetNodeFromXML(Managed::StringObject* nodeName, Managed::XmlNode* passedNode)
{
    Managed::XmlNode* from = passedNode != nullptr ? passedNode : m_DownloadedXml;
    if (from == nullptr || m_FileType != XML)
        return nullptr;
    return from->SelectSingleNode(nodeName);
}

namespace
{
std::string RemoteDataInnerText(Managed::XmlNode* node)
{
    Managed::StringObject* text = node->get_InnerText();
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

// The node itself (or the set's document) when the set may answer, else null.
Managed::XmlNode* RemoteAttributeHolder(cRemoteData* set, Managed::XmlNode* passedNode)
{
    Managed::XmlNode* node = passedNode != nullptr ? passedNode : set->m_DownloadedXml;
    // The type test covers a passed node as well, so the attribute getters of a JSON set return
    // their defaults like the element getters.
    return set->m_FileType == cRemoteData::XML ? node : nullptr;
}
} // namespace

// The default stands in for a missing node only; an element that is present but empty gives its
// own inner text.
Managed::StringObject* cRemoteData::GetStringFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode,
                                                     Managed::StringObject* defaultValue)
{
    Managed::XmlNode* node = GetNodeFromXML(nodeName, passedNode);
    return node != nullptr ? node->get_InnerText() : defaultValue;
}

// Reads the attribute from the given node itself, unlike the element getters, which search below
// it. A missing node, name or attribute gives the default.
Managed::StringObject* cRemoteData::GetStringFromXmlAttribute(Managed::StringObject* attributeName,
                                                              Managed::XmlNode* passedNode, Managed::StringObject* defaultValue)
{
    Managed::XmlNode* node = RemoteAttributeHolder(this, passedNode);
    std::string value;
    if (node == nullptr || attributeName == nullptr || !node->AttributeValue(RemoteUtf8(attributeName).c_str(), value))
        return defaultValue;
    return RemoteStr(value);
}

// With a default of 5, a missing node gives 5 but a node holding "abc" gives 0.
int32_t cRemoteData::GetIntFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, int32_t defaultValue)
{
    Managed::XmlNode* node = GetNodeFromXML(nodeName, passedNode);
    return node != nullptr ? RemoteParseInt(RemoteDataInnerText(node)) : defaultValue;
}

float cRemoteData::GetFloatFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, float defaultValue)
{
    Managed::XmlNode* node = GetNodeFromXML(nodeName, passedNode);
    return node != nullptr ? RemoteParseFloat(RemoteDataInnerText(node)) : defaultValue;
}

// Any text other than "true", such as "1", reads as false, even when the default is true.
bool cRemoteData::GetBoolFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, bool defaultValue)
{
    Managed::XmlNode* node = GetNodeFromXML(nodeName, passedNode);
    return node != nullptr ? RemoteParseBool(RemoteDataInnerText(node)) : defaultValue;
}

// As for elements, the default covers absence only; an attribute whose text is no integer gives 0.
int32_t cRemoteData::GetIntFromXmlAttribute(Managed::StringObject* attributeName, Managed::XmlNode* passedNode,
                                            int32_t defaultValue)
{
    Managed::XmlNode* node = RemoteAttributeHolder(this, passedNode);
    std::string value;
    if (node == nullptr || attributeName == nullptr || !node->AttributeValue(RemoteUtf8(attributeName).c_str(), value))
        return defaultValue;
    return RemoteParseInt(value);
}

float cRemoteData::GetFloatFromXmlAttribute(Managed::StringObject* attributeName, Managed::XmlNode* passedNode,
                                            float defaultValue)
{
    Managed::XmlNode* node = RemoteAttributeHolder(this, passedNode);
    std::string value;
    if (node == nullptr || attributeName == nullptr || !node->AttributeValue(RemoteUtf8(attributeName).c_str(), value))
        return defaultValue;
    return RemoteParseFloat(value);
}

// ---------------------------------------------------------------------------------------------
// cRemoteDataManager

cRemoteDataManager::cRemoteDataManager()
    : m_RemoteGameName(RemoteStr("")), m_InitialDownloadRoot(RemoteStr("data.quilgames.invalid/remote")),
      m_RemotePlatformNameIPhone(RemoteStr("ios")), m_RemotePlatformNameIPhone_Dev(RemoteStr("ios_dev")),
      m_RemotePlatformNameAndroid(RemoteStr("google")), m_RemotePlatformNameAndroid_Dev(RemoteStr("google_dev")),
      m_CrcFileName(RemoteStr("crc.json")), m_qv_message_title_key(RemoteStr("crc_qv_message_title_key")),
      m_qv_message_url_key(RemoteStr("crc_qv_message_url_key")),
      m_qv_message_message_key(RemoteStr("crc_qv_message_message_key")),
      m_qv_message_id_key(RemoteStr("crc_qv_message_id_key")),
      m_qv_message_state_key(RemoteStr("crc_qv_message_state_key")),
      m_qv_message_shown_time_key(RemoteStr("crc_qv_message_shown_time_key")),
      m_config_v_key(RemoteStr("crc_config_v_key")), m_config_vmin_key(RemoteStr("crc_config_vmin_key")),
      m_config_kmin_key(RemoteStr("crc_config_kmin_key"))
{
}

// Makes the first manager the singleton and keeps its game object across scene loads. A later one,
// such as a scene loaded again brings along, removes itself.
void cRemoteDataManager::Awake()
{
    // The second test covers a manager whose engine object is gone while the static still points
    // to it; the newcomer then takes its place.
    if (s_Instance == nullptr || !OrvexEngine::Ref<cRemoteDataManager>(s_Instance))
    {
        s_Instance = this;
        if (cGameInit::m_Instance)
            cGameInit::UpdateLoadingProgress(2.0f);
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    // The whole game object goes, not just this component, so the data sets beside a duplicate
    // manager go with it.
    DestroyImmediate(get_gameObject());
}

void cRemoteDataManager::OnDestroy()
{
    // A duplicate removed by Awake gets here as well and must not clear the surviving instance.
    if (s_Instance == this)
        s_Instance = nullptr;
}

// The order matters: sets added at run time need their names before registration reads them,
// handlers must listen before a set can report, and the cache must be loaded before the list is
// compared.
void cRemoteDataManager::Start()
{
    if (m_AutomaticallyAddConfigAtRunTime)
    {
        OrvexEngine::Ref<cRemoteData> config = get_gameObject()->AddComponent<cRemoteData>();
        // AddComponent returns a set with its constructor's values, among them XML as extension
        // and a shared default save name, so these fields must be filled in before registration
        // and Init.
        config->m_CRCName = RemoteStr(m_ConfigCRCName);
        config->m_FileType = cRemoteData::JSON;
        config->m_SaveAsFileName = RemoteStr("qvconf01.dat");
        cRemoteData::OnRemoteDataProcessed.Add(this, &ConfigProcessedHandler);
    }
    if (m_AutomaticallyAddQVMessageAtRunTime)
    {
        // The message preferences are seeded only when absent, so a message left over from an
        // earlier run keeps its state.
        if (!RemotePrefHas(m_qv_message_state_key))
            RemotePrefSetInt(m_qv_message_state_key, STATE_NO_MESSAGE);
        if (!RemotePrefHas(m_qv_message_shown_time_key))
            RemotePrefSetInt(m_qv_message_shown_time_key, -1);
        OrvexEngine::Ref<cRemoteData> message = get_gameObject()->AddComponent<cRemoteData>();
        message->m_CRCName = RemoteStr(m_QVMessageCRCName);
        message->m_FileType = cRemoteData::XML;
        message->m_SaveAsFileName = RemoteStr("qvmessage01.dat");
        cRemoteData::OnRemoteDataProcessed.Add(this, &QVMessageProcessedHandler);
    }
    SetupKminVminParams();
    // Init is called on registered sets only, so registration goes first. Init in turn clears the
    // CRCs of sets without a usable cache, which must happen before the list is compared with
    // them.
    RegisterRemoteDataComponents();
    InitialiseRemoteDataComponents();
    StartCRCDownload();
    if (cGameInit::m_Instance)
        cGameInit::UpdateLoadingProgress(4.0f);
}

// Builds the dictionary afresh from the sets on this game object. A set that breaks a rule is
// logged and left out, so it is neither initialised nor downloaded; among duplicates the first one
// wins.
void cRemoteDataManager::RegisterRemoteDataComponents()
{
    m_RemoteDataSources = Managed::DictionaryNew();
    Managed::Array<cRemoteData*>* sets = GetComponents<cRemoteData>();
    std::vector<std::string> saveNames;
    for (int32_t i = 0; sets != nullptr && i < sets->m_Length; ++i)
    {
        cRemoteData* set = (*sets)[i];
        const std::string name = RemoteUtf8(set->m_CRCName);
        const std::string file = RemoteUtf8(set->m_SaveAsFileName);
        if (name.empty())
        {
            RemoteLogError("Remote Data Name can not be empty");
            continue;
        }
        if (GetRemoteDataSetWithName(set->m_CRCName) != nullptr)
        {
            RemoteLogError("Remote Data Names must be unique. At least two occurances of " + name + " have been found");
            continue;
        }
        // Two sets writing one file would overwrite each other's cache. Empty save names are
        // compared too, so at most one registered set can go without a file.
        if (std::find(saveNames.begin(), saveNames.end(), file) != saveNames.end())
        {
            RemoteLogError("Remote Data Save Names must be unique. At least two occurances of " + file + " have been found");
            continue;
        }
        // The file name is noted only after all checks, so a refused set does not reserve a name
        // for itself.
        saveNames.push_back(file);
        Managed::DictionarySet(m_RemoteDataSources, set->m_CRCName, set);
    }
}

void cRemoteDataManager::InitialiseRemoteDataComponents()
{
    if (m_RemoteDataSources == nullptr)
        return;
    // The dictionary's entries lie in slots 0 to m_Count - 1; RemoteSetIndexOf relies on the same
    // layout.
    for (int32_t i = 0; i < m_RemoteDataSources->m_Count; ++i)
        static_cast<cRemoteData*>((*m_RemoteDataSources->m_Values)[i])->Init();
}

void cRemoteDataManager::Update()
{
    // A period of zero or less switches the periodic refresh off; retries below still work.
    if (m_NextRunTimeInSeconds > 0)
    {
        m_Timer += OrvexEngine::Time::get_deltaTime();
        // The timer runs on during a download but fires only when none is pending. If it passes
        // the period meanwhile, it stays above it and the refresh starts in the first frame after
        // the state is idle again.
        if (m_Timer >= static_cast<float>(m_NextRunTimeInSeconds) && (m_State == STATE_NONE || m_State == STATE_DOWNLOADED_CRC))
        {
            StartCRCDownload();
            m_Timer = 0.0f;
        }
    }
    // This state is a request left by a failed attempt or a changed root. StartCRCDownload moves
    // it on, so a refresh started just above is not started twice in one frame.
    if (m_State == STATE_DOWNLOAD_CRC_REQUEST)
        StartCRCDownload();
}

void cRemoteDataManager::OnApplicationPause(bool paused)
{
    if (!paused && m_ReRunOnAppResume)
        ForceDownload();
}

// The lookup for scripts. It gives null before registration, for a null name and for an unknown
// one.
cRemoteData* cRemoteDataManager::GetRemoteDataSetWithName(Managed::StringObject* name) const
{
    if (m_RemoteDataSources == nullptr || name == nullptr)
        return nullptr;
    Managed::ObjectHeader* found = nullptr;
    return Managed::DictionaryTryGetValue(m_RemoteDataSources, name, &found) ? static_cast<cRemoteData*>(found) : nullptr;
}

namespace
{
// The registered sets' slots by name: a CRC list names every set, and the dictionary's lookup is
// linear. Rebuilt whenever the dictionary (held through a handle, so it is the same one) changed.
struct RemoteSetIndex
{
    // The handle keeps the indexed dictionary alive. Otherwise its address could be reused by a
    // new dictionary, which would then pass the pointer comparison with stale slots.
    Managed::GCHandle handle = 0;
    const Managed::DictionaryObject* dictionary = nullptr;
    int32_t version = -1;
    // Slot numbers are kept instead of set pointers, so the set is read from the dictionary at
    // each lookup.
    std::unordered_map<std::string, int32_t> slots;
};

// One index is shared and covers one dictionary at a time. A new dictionary or a changed version
// number rebuilds it whole; otherwise a lookup costs one hash search.
RemoteSetIndex& RemoteSetIndexOf(const Managed::DictionaryObject* dictionary)
{
    static RemoteSetIndex s_Index;
    if (s_Index.dictionary != dictionary || s_Index.version != dictionary->m_Version)
    {
        // The old handle is released before the new one is made, or each rebuild would keep
        // another dictionary alive.
        if (s_Index.handle != 0)
            Managed::GCHandleFree(s_Index.handle);
        // The const is cast away only because a handle takes a mutable object; the dictionary is
        // not changed.
        s_Index.handle = Managed::GCHandleNew(const_cast<Managed::DictionaryObject*>(dictionary));
        s_Index.dictionary = dictionary;
        s_Index.version = dictionary->m_Version;
        s_Index.slots.clear();
        for (int32_t i = 0; i < dictionary->m_Count; ++i)
            s_Index.slots.emplace(Managed::StringToUTF8((*dictionary->m_Keys)[i]), i);
    }
    return s_Index;
}
} // namespace

cRemoteData* cRemoteDataManager::GetRemoteDataSetWithName(const char* name) const
{
    if (m_RemoteDataSources == nullptr || name == nullptr)
        return nullptr;
    const RemoteSetIndex& index = RemoteSetIndexOf(m_RemoteDataSources);
    const auto found = index.slots.find(name);
    return found != index.slots.end() ? static_cast<cRemoteData*>((*m_RemoteDataSources->m_Values)[found->second]) : nullptr;
}

// The root the server last named is used until m_FailureCount reaches its limit; from then on the
// built-in root is used, so a stored root that no longer answers cannot lock the game out. A
// handled list resets the count and brings the stored root back.
Managed::StringObject* cRemoteDataManager::GetDownloadRoot()
{
    Managed::StringObject* key = RemoteStr(m_PrefKey_CRC);
    if (RemotePrefHas(key) && m_FailureCount < m_FailureMaxLimit)
    {
        // A root stored before the hosts were checked (or by anything else) must pass too.
        Managed::StringObject* stored = OrvexEngine::PlayerPrefs::GetString(key);
        if (IsDownloadRootAllowed(RemoteUtf8(stored)))
            return stored;
    }
    return m_InitialDownloadRoot != nullptr ? m_InitialDownloadRoot : RemoteStr("");
}

// Joins root, game name and platform name. The scheme is added here, so a root must not carry one,
// and the closing slash lets callers append a file name directly.
Managed::StringObject* cRemoteDataManager::GetComponentPath()
{
    return RemoteStr("http://" + RemoteUtf8(GetDownloadRoot()) + "/" + RemoteUtf8(m_RemoteGameName) + "/" +
                     RemoteUtf8(m_RemotePlatformNameIPhone) + "/");
}

Managed::StringObject* cRemoteDataManager::GetCRCPath()
{
    return RemoteStr(RemoteUtf8(GetComponentPath()) + RemoteUtf8(m_CrcFileName));
}

// Decides whether a root may be contacted, by its host alone; the path after the host is free.
// Stored roots and newly received ones both pass through here.
bool cRemoteDataManager::IsDownloadRootAllowed(const std::string& root) const
{
    if (root.empty())
        return false;
    // These characters would change how the finished URL is read: '@' makes what stands before it
    // user information, and '?' or '#' would cut off the path appended later.
    for (char c : root)
        if (c == '@' || c == '?' || c == '#' || c == '\\' || c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
            c == '\v' || c == '\f')
            return false;
    // The host is everything before the first slash, or the whole root when there is none, so a
    // port belongs to it. It is compared exactly, including upper and lower case.
    const std::string host = root.substr(0, root.find('/'));
    if (host.empty())
        return false;
    // Without a configured list, the host of the built-in root is the single one allowed.
    if (m_AllowedDownloadHosts == nullptr || m_AllowedDownloadHosts->m_Length == 0)
    {
        const std::string builtIn = RemoteUtf8(m_InitialDownloadRoot);
        return host == builtIn.substr(0, builtIn.find('/'));
    }
    // A null entry reads as empty text and cannot match, because an empty host was refused above.
    for (int32_t i = 0; i < m_AllowedDownloadHosts->m_Length; ++i)
        if (host == RemoteUtf8((*m_AllowedDownloadHosts)[i]))
            return true;
    return false;
}

// True only when a new root was stored, which callers take as the sign to fetch the list again.
bool cRemoteDataManager::SetDownloadRoot(Managed::StringObject* root)
{
    const std::string text = RemoteUtf8(root);
    if (text.empty())
        return false;
    if (!IsDownloadRootAllowed(text))
    {
        RemoteLogError("Remote data root refused: " + text);
        return false;
    }
    Managed::StringObject* key = RemoteStr(m_PrefKey_CRC);
    // The same root again answers false. This ends the chain: the list fetched from the new root
    // normally names that root too, and is then processed instead of causing another fetch.
    if (RemotePrefHas(key) && RemoteUtf8(OrvexEngine::PlayerPrefs::GetString(key)) == text)
        return false;
    OrvexEngine::PlayerPrefs::SetString(key, root);
    return true;
}

namespace
{
// The cache buster's numbers come from a generator of their own: the periodic list download falls
// in the middle of a run, and a draw from the engine's one generator there would change the track
// laid after it (a replayed run would end elsewhere once the refresh timer had come round).
RandomState& RemoteCacheBusterRandom()
{
    // Seeded once, from the clock, at the first use.
    static RandomState s_Random = [] {
        RandomState state;
        state.SetSeed(uint32_t(std::time(nullptr)));
        return state;
    }();
    return s_Random;
}
} // namespace

std::string cRemoteDataManager::WithCacheBuster(const std::string& url) const
{
    if (!m_AddRandomSeedToAvoidCache)
        return url;
    constexpr uint32_t kLowest = 10000000u;
    constexpr uint32_t kPastHighest = 999999999u;
    // The remainder runs from 0 to 989999998, so the number lies between 10000000 and 999999998.
    const uint32_t n = kLowest + RemoteCacheBusterRandom().Get() % (kPastHighest - kLowest);
    // The parameter starts with '?', so the URL must not have a query yet; the root check keeps
    // one out of the root.
    return url + "?rnd=" + std::to_string(n);
}

void cRemoteDataManager::StartCRCDownload()
{
    StartCoroutine(DoCRCDownload());
    // While this state lasts, Update starts no other list download. The coroutine leaves it when
    // the result is known.
    m_State = STATE_DOWNLOAD_CRC_REQUESTED;
}

// Fetches the CRC list. A failed or oversized transfer goes to CRCDownloadFailed, which may ask
// for an immediate retry; a text that is no list is handled differently at the end.
Managed::Enumerator cRemoteDataManager::DoCRCDownload()
{
    std::string url = RemoteUtf8(GetCRCPath());
    if (url.empty())
    {
        m_State = STATE_NONE;
        co_return;
    }
    url = WithCacheBuster(url);
    OrvexEngine::WWW* www = OrvexEngine::WWW::New(RemoteStr(url));
    co_yield www;
    Managed::StringObject* error = www->get_error();
    if (!www->get_isDone() || (error != nullptr && error->m_Length != 0))
    {
        RemoteLogError("Error in request to " + url + ". Response is: " + RemoteUtf8(error));
        CRCDownloadFailed();
        co_return;
    }
    Managed::Array<uint8_t>* bytes = www->get_bytes();
    if (bytes != nullptr && bytes->m_Length > m_MaxDownloadBytes)
    {
        RemoteLogError("Remote data too large: " + url);
        CRCDownloadFailed();
        co_return;
    }
    // The server answered but not with a list, so asking again at once is of little use. The state
    // goes idle and waits for the timer or an explicit request, while the count still moves
    // towards the built-in root.
    if (!HandleCRCListText(RemoteUtf8(www->get_text())))
    {
        m_State = STATE_NONE;
        ++m_FailureCount;
    }
}

// False means that the text was no JSON object and nothing was changed; true means that the list
// was handed on.
bool cRemoteDataManager::HandleCRCListText(const std::string& text)
{
    // An empty body is no list (the kit would read it as an empty object).
    JSONObject list;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos || !JSONObject::Parse(text, list) || !list.IsObject())
        return false;
    HandleCRCList(list);
    return true;
}

// Below the limit Update retries in a coming frame. At the limit the manager gives up and checks
// the version against the values stored earlier, so a required update is still announced without a
// connection.
void cRemoteDataManager::CRCDownloadFailed()
{
    if (m_FailureCount >= m_FailureMaxLimit)
    {
        m_State = STATE_NONE;
        ProcessKMinVMin();
    }
    else
    {
        m_State = STATE_DOWNLOAD_CRC_REQUEST;
    }
    // Counted after the decision. With a limit of 3 and a count of 0, the first three failures ask
    // for a retry; the fourth request finds the count at 3, goes to the built-in root, and its
    // failure ends the series.
    ++m_FailureCount;
}

// Applies a list: first the root, then the CRCs, then the version numbers.
void cRemoteDataManager::HandleCRCList(const JSONObject& list)
{
    m_State = STATE_DOWNLOADED_CRC;
    const JSONObject& urls = list.GetField("urls");
    const JSONObject& root = urls.GetField("root");
    // A new root ends the work here, since the CRCs beside it describe files under the old one.
    // Update then fetches the list from the new place. A refused or unchanged root lets the
    // processing go on.
    if (urls.IsObject() && root.IsString() && SetDownloadRoot(RemoteStr(root.AsString())))
    {
        m_State = STATE_DOWNLOAD_CRC_REQUEST;
        return;
    }
    const JSONObject& crcs = list.GetField("crcs");
    if (crcs.IsObject())
    {
        // JsonCpp keeps an object's members in name order; the list's own order is the order of
        // the values in the text, which the parser records as their offsets.
        const Json::Value& members = crcs.Value();
        std::vector<std::pair<std::string, const Json::Value*>> entries;
        for (auto it = members.begin(); it != members.end(); ++it)
            entries.emplace_back(it.name(), &*it);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b)
                         { return a.second->getOffsetStart() < b.second->getOffsetStart(); });
        for (const auto& [name, entry] : entries)
        {
            const Json::Value& value = *entry;
            // Unsigned values are accepted as long as they fit in 64 signed bits, because asInt64
            // below would fail on larger ones.
            const bool integer = value.type() == Json::intValue || (value.type() == Json::uintValue && value.isInt64());
            if (!integer)
                Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidCastException,
                                                     "Specified cast is not valid."));
            // Names without a registered set are skipped, so a list may name sets this game does
            // not have. The number goes on as decimal text, the form in which CRCs are stored and
            // compared.
            if (cRemoteData* set = GetRemoteDataSetWithName(name.c_str()))
                set->RequestDownload(std::to_string(value.asInt64()));
        }
    }
    const JSONObject& misc = list.GetField("misc");
    // When a config set is added at run time, ProcessConfigJson brings these numbers, and the list
    // must not overwrite them.
    if (misc.IsObject() && !m_AutomaticallyAddConfigAtRunTime)
    {
        bool any = false;
        const std::pair<const char*, Managed::StringObject*> keys[] = {
            {"v", m_config_v_key}, {"vmin", m_config_vmin_key}, {"kmin", m_config_kmin_key}};
        // Only fields that are present replace stored values. A null field stores 0 here, whereas
        // ParseConfigJson skips it.
        for (const auto& [field, key] : keys)
            if (misc.HasField(field))
            {
                RemotePrefSetInt(key, RemoteJsonToInt(misc.GetField(field)));
                any = true;
            }
        if (any)
            ProcessKMinVMin();
    }
    // Reached only when the list was processed to its end; it gives the stored root a full set of
    // attempts again.
    m_FailureCount = 0;
}

// Like the two setters below, this only stores the number; it takes effect at the next
// ProcessKMinVMin.
void cRemoteDataManager::SetConfigParameter_V(int32_t value)
{
    RemotePrefSetInt(m_config_v_key, value);
}
void cRemoteDataManager::SetConfigParameter_VMin(int32_t value)
{
    RemotePrefSetInt(m_config_vmin_key, value);
}
void cRemoteDataManager::SetConfigParameter_KMin(int32_t value)
{
    RemotePrefSetInt(m_config_kmin_key, value);
}

// Creates missing keys with 0, which ProcessKMinVMin reads as "no requirement", and leaves values
// from earlier runs alone.
void cRemoteDataManager::SetupKminVminParams()
{
    for (Managed::StringObject* key : {m_config_v_key, m_config_vmin_key, m_config_kmin_key})
        if (!RemotePrefHas(key))
            RemotePrefSetInt(key, 0);
}

// Compares the app's version with the stored ones and raises at most one alert. Zero on either
// side means unknown and suppresses that comparison.
void cRemoteDataManager::ProcessKMinVMin()
{
    QuilApp* app = QuilApp::GetInstance();
    // Without an app the version is 0, and since both conditions below demand a version other than
    // 0, they also guard the uses of app.
    const int32_t p4 = app != nullptr ? app->GetP4Version() : 0;
    const int32_t v = RemotePrefInt(m_config_v_key);
    const int32_t kmin = RemotePrefInt(m_config_kmin_key);
    // With version 100 and a kmin of 120 the forced alert appears, with a single button. The
    // return keeps the optional suggestion from following it.
    if (p4 != 0 && kmin != 0 && p4 < kmin)
    {
        app->ShowNativeAlert(NATIVE_MESSAGE_FORCE_UPDATE_VERSION, RemoteStr("New Version"),
                             RemoteStr("A new version is available. Update now to continue playing."), RemoteStr("OK"));
        return;
    }
    // With version 100, kmin 90 and v 110 the update is only suggested, and the player can
    // decline. The flag limits this to once for this manager unless repeats are switched on.
    if (p4 != 0 && v != 0 && p4 < v && (m_ShowVMinMessageWhenResuming || !m_HasShownVMinMessage))
    {
        m_HasShownVMinMessage = true;
        app->ShowNativeAlert(NATIVE_MESSAGE_SUGGEST_UPDATE_VERSION, RemoteStr("New Version"),
                             RemoteStr("A new version is available. Update now?"), RemoteStr("Not Now"), RemoteStr("OK"));
    }
}

void cRemoteDataManager::ProcessConfigJson(cRemoteData* remoteData, Managed::StringObject* name)
{
    // The event reports every set, so other names are passed over here.
    if (remoteData == nullptr || RemoteUtf8(name) != m_ConfigCRCName)
        return;
    const JSONObject parsed = remoteData->ParseJsonString();
    if (!parsed.IsObject())
        return;
    // These references point into parsed, so it must stay alive until ParseConfigJson has
    // returned.
    const JSONObject* misc = &parsed.GetField("misc");
    const JSONObject& config = parsed.GetField("config");
    if (config.IsObject())
    {
        const JSONObject& root = config.GetField("urls").GetField("root");
        // A new root only marks the list for another fetch by Update; the numbers in this config
        // are still applied.
        if (root.IsString() && SetDownloadRoot(RemoteStr(root.AsString())))
            m_State = STATE_DOWNLOAD_CRC_REQUEST;
        // Inside a "config" object its own "misc" counts, and one at the top level is ignored even
        // when the inner one is missing.
        misc = &config.GetField("misc");
    }
    if (!misc->IsObject())
        return;
    ParseConfigJson(*misc);
}

void cRemoteDataManager::ParseConfigJson(const JSONObject& misc)
{
    const std::pair<const char*, Managed::StringObject*> keys[] = {
        {"v", m_config_v_key}, {"vmin", m_config_vmin_key}, {"kmin", m_config_kmin_key}};
    // An absent or null field leaves the stored number as it was. The version check afterwards
    // runs in either case, on whatever is stored.
    for (const auto& [field, key] : keys)
        if (misc.HasField(field) && !misc.GetField(field).IsNull())
            RemotePrefSetInt(key, RemoteJsonToInt(misc.GetField(field)));
    ProcessKMinVMin();
}

// Takes a notification from the message set into the preferences, from where the game reads it, so
// it outlasts the download and the run.
void cRemoteDataManager::ProcessQVMessgeJson(cRemoteData* remoteData, Managed::StringObject* name)
{
    if (remoteData == nullptr || RemoteUtf8(name) != m_QVMessageCRCName)
        return;
    Managed::XmlNode* games = remoteData->GetNodeFromXML(RemoteStr("MoreGames"), nullptr);
    if (games == nullptr)
        return;
    Managed::XmlNode* notification = remoteData->GetNodeFromXML(RemoteStr("GameNotification"), games);
    if (notification == nullptr)
        return;
    const int32_t id = remoteData->GetIntFromXmlAttribute(RemoteStr("ID"), notification, 0);
    // Ids must rise: with 7 stored, 7 and below are ignored and 8 is taken. With no id stored yet
    // any id passes, including the 0 that a missing attribute gives.
    if (RemotePrefHas(m_qv_message_id_key) && RemotePrefInt(m_qv_message_id_key) >= id)
        return;
    Managed::StringObject* empty = RemoteStr("");
    Managed::StringObject* title = remoteData->GetStringFromXmlAttribute(RemoteStr("Title"), notification, empty);
    Managed::StringObject* url = remoteData->GetStringFromXmlAttribute(RemoteStr("URL"), notification, empty);
    Managed::StringObject* message = remoteData->GetStringFromXmlAttribute(RemoteStr("Message"), notification, empty);
    // The id is stored even for an incomplete message, so the same notification is not considered
    // again.
    RemotePrefSetInt(m_qv_message_id_key, id);
    OrvexEngine::PlayerPrefs::SetString(m_qv_message_title_key, title);
    OrvexEngine::PlayerPrefs::SetString(m_qv_message_url_key, url);
    OrvexEngine::PlayerPrefs::SetString(m_qv_message_message_key, message);
    // Title and message are both needed for a message to count as new; the URL may be empty.
    // Otherwise the state falls back to none, replacing that of an earlier message.
    RemotePrefSetInt(m_qv_message_state_key,
                     title->m_Length != 0 && message->m_Length != 0 ? STATE_GOT_NEW_MESSAGE : STATE_NO_MESSAGE);
}

bool cRemoteDataManager::HasGotNewQVMessage()
{
    return RemotePrefHas(m_qv_message_state_key) && RemotePrefInt(m_qv_message_state_key) == STATE_GOT_NEW_MESSAGE;
}

// Unlike HasGotNewQVMessage, this stays true after the message has been shown.
bool cRemoteDataManager::HasGotAnyQVMessage()
{
    return RemotePrefHas(m_qv_message_state_key) && RemotePrefInt(m_qv_message_state_key) != STATE_NO_MESSAGE;
}

// Moves the message from new to displayed and notes the time from which GetTimeSinceQVMessageShown
// counts.
void cRemoteDataManager::SetQVMessageShown()
{
    RemotePrefSetInt(m_qv_message_state_key, STATE_DISPLAYED_MESSAGE);
    RemotePrefSetInt(m_qv_message_shown_time_key, RemoteUtcSeconds());
}

int32_t cRemoteDataManager::GetTimeSinceQVMessageShown()
{
    if (!RemotePrefHas(m_qv_message_shown_time_key))
        return -1;
    return RemoteUtcSeconds() - RemotePrefInt(m_qv_message_shown_time_key);
}

// All three pointers are written without a test, so none may be null. A text that was not stored
// comes back empty, not null.
void cRemoteDataManager::GetQVMessageContents(Managed::StringObject** title, Managed::StringObject** message,
                                              Managed::StringObject** url)
{
    auto read = [](Managed::StringObject* key) {
        return RemotePrefHas(key) ? OrvexEngine::PlayerPrefs::GetString(key) : RemoteStr("");
    };
    *title = read(m_qv_message_title_key);
    *message = read(m_qv_message_message_key);
    *url = read(m_qv_message_url_key);
}

// ---------------------------------------------------------------------------------------------
// Registration

void RegisterManagedClass(cRemoteData::eFileType*)
{
    // The pointer parameter is not used; its type selects the overload, because an enum cannot
    // have a static member function as the classes below do.
    Managed::ClassBuilder<cRemoteData::eFileType>(kGameAssemblyFileName, "", "cRemoteData/eFileType", nullptr,
                                                  Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void RegisterManagedClass(cRemoteDataManager::eState*)
{
    Managed::ClassBuilder<cRemoteDataManager::eState>(kGameAssemblyFileName, "", "cRemoteDataManager/eState", nullptr,
                                                      Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void RegisterManagedClass(cRemoteDataManager::eQVMessageState*)
{
    Managed::ClassBuilder<cRemoteDataManager::eQVMessageState>(kGameAssemblyFileName, "", "cRemoteDataManager/eQVMessageState",
                                                               nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void cRemoteData::RegisterManagedClass()
{
    using namespace Managed;
    using R = cRemoteData;
    // Fields marked private and not serialized are run-time state; the others can be set in the
    // scene. The cast at RequestDownload picks the overload with the managed string, as the
    // std::string form is for native callers.
    ClassBuilder<R>(kGameAssemblyFileName, "", "cRemoteData", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CRCName", &R::m_CRCName)
        .Field("m_FileType", &R::m_FileType)
        .Field("m_CRCFileExtension", &R::m_CRCFileExtension)
        .Field("m_SaveDownloadedFile", &R::m_SaveDownloadedFile)
        .Field("m_SaveAsFileName", &R::m_SaveAsFileName)
        .Field("m_DownloadedXml", &R::m_DownloadedXml, kFieldPrivate | kFieldNotSerialized)
        .Field("m_DownloadedJson", &R::m_DownloadedJson, kFieldPrivate | kFieldNotSerialized)
        .Field("m_ExpectedCRCValue", &R::m_ExpectedCRCValue, kFieldPrivate | kFieldNotSerialized)
        .Field("m_PrefsKey", &R::m_PrefsKey, kFieldPrivate | kFieldNotSerialized)
        .Field("m_PrefsKeyName", &R::m_PrefsKeyName, kFieldPrivate | kFieldNotSerialized)
        .Method<&R::Init>("Init")
        .Method<static_cast<bool (R::*)(Managed::StringObject*)>(&R::RequestDownload)>("RequestDownload")
        .Method<&R::GetSavedCRCValue>("GetSavedCRCValue")
        .Method<&R::SetCRCValue>("SetCRCValue")
        .Method<&R::GetDownloadPath>("GetDownloadPath")
        .Method<&R::GetFileName>("GetFileName")
        .Method<&R::SaveAsFile>("SaveAsFile")
        .Method<&R::LoadSavedFile>("LoadSavedFile")
        .Method<&R::GetJsonString>("GetJsonString")
        .Method<&R::GetNodeFromXML>("GetNodeFromXML")
        .Method<&R::GetStringFromXml>("GetStringFromXml")
        .Method<&R::GetStringFromXmlAttribute>("GetStringFromXmlAttribute")
        .Method<&R::GetIntFromXml>("GetIntFromXml")
        .Method<&R::GetFloatFromXml>("GetFloatFromXml")
        .Method<&R::GetBoolFromXml>("GetBoolFromXml")
        .Method<&R::GetIntFromXmlAttribute>("GetIntFromXmlAttribute")
        .Method<&R::GetFloatFromXmlAttribute>("GetFloatFromXmlAttribute")
        .Method<&R::DataHasChanged>("DataHasChanged")
        .Method<&R::DataHasNotChanged>("DataHasNotChanged")
        .Method<&R::RemoteDataFailed>("RemoteDataFailed")
        .Method<&R::NotifyRemoteDataProcessed>("NotifyRemoteDataProcessed")
        .Done();
}

void cRemoteDataManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cRemoteDataManager;
    // The names given here are those the managed side looks up and need not match the C++ ones:
    // s_Instance is registered as m_Instance. Renaming a C++ member is harmless, changing a
    // registered name is not.
    ClassBuilder<M>(kGameAssemblyFileName, "", "cRemoteDataManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RemoteDataSources", &M::m_RemoteDataSources, kFieldPrivate | kFieldNotSerialized)
        .Field("m_State", &M::m_State, kFieldPrivate | kFieldNotSerialized)
        .Field("m_FailureCount", &M::m_FailureCount, kFieldPrivate | kFieldNotSerialized)
        .Field("m_RemoteGameName", &M::m_RemoteGameName)
        .Field("m_InitialDownloadRoot", &M::m_InitialDownloadRoot)
        .Field("m_RemotePlatformNameIPhone", &M::m_RemotePlatformNameIPhone)
        .Field("m_RemotePlatformNameIPhone_Dev", &M::m_RemotePlatformNameIPhone_Dev)
        .Field("m_RemotePlatformNameAndroid", &M::m_RemotePlatformNameAndroid)
        .Field("m_RemotePlatformNameAndroid_Dev", &M::m_RemotePlatformNameAndroid_Dev)
        .Field("m_CrcFileName", &M::m_CrcFileName)
        .Field("m_NextRunTimeInSeconds", &M::m_NextRunTimeInSeconds)
        .Field("m_ReRunOnAppResume", &M::m_ReRunOnAppResume)
        .Field("m_Timer", &M::m_Timer, kFieldPrivate | kFieldNotSerialized)
        .Field("m_AddRandomSeedToAvoidCache", &M::m_AddRandomSeedToAvoidCache)
        .Field("m_AutomaticallyAddConfigAtRunTime", &M::m_AutomaticallyAddConfigAtRunTime)
        .Field("m_AutomaticallyAddQVMessageAtRunTime", &M::m_AutomaticallyAddQVMessageAtRunTime)
        .Field("m_ShowVMinMessageWhenResuming", &M::m_ShowVMinMessageWhenResuming)
        .Field("m_HasShownVMinMessage", &M::m_HasShownVMinMessage, kFieldPrivate | kFieldNotSerialized)
        .Field("m_qv_message_title_key", &M::m_qv_message_title_key)
        .Field("m_qv_message_url_key", &M::m_qv_message_url_key)
        .Field("m_qv_message_message_key", &M::m_qv_message_message_key)
        .Field("m_qv_message_id_key", &M::m_qv_message_id_key)
        .Field("m_qv_message_state_key", &M::m_qv_message_state_key)
        .Field("m_qv_message_shown_time_key", &M::m_qv_message_shown_time_key)
        .Field("m_config_v_key", &M::m_config_v_key)
        .Field("m_config_vmin_key", &M::m_config_vmin_key)
        .Field("m_config_kmin_key", &M::m_config_kmin_key)
        .Field("m_AllowedDownloadHosts", &M::m_AllowedDownloadHosts)
        .Field("m_MaxDownloadBytes", &M::m_MaxDownloadBytes)
        .StaticField("m_Instance", &M::s_Instance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::Update>("Update", kMethodPrivate)
        .Method<&M::OnApplicationPause>("OnApplicationPause", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<static_cast<cRemoteData* (M::*)(Managed::StringObject*) const>(&M::GetRemoteDataSetWithName)>(
            "GetRemoteDataSetWithName")
        .Method<&M::GetComponentPath>("GetComponentPath")
        .Method<&M::GetCRCPath>("GetCRCPath")
        .Method<&M::GetDownloadRoot>("GetDownloadRoot")
        .Method<&M::SetDownloadRoot>("SetDownloadRoot")
        .Method<&M::StartCRCDownload>("StartCRCDownload")
        .Method<&M::ForceDownload>("ForceDownload")
        .Method<&M::SetConfigParameter_V>("SetConfigParameter_V")
        .Method<&M::SetConfigParameter_VMin>("SetConfigParameter_VMin")
        .Method<&M::SetConfigParameter_KMin>("SetConfigParameter_KMin")
        .Method<&M::SetupKminVminParams>("SetupKminVminParams")
        .Method<&M::ProcessKMinVMin>("ProcessKMinVMin")
        .Method<&M::ProcessConfigJson>("ProcessConfigJson")
        .Method<&M::ProcessQVMessgeJson>("ProcessQVMessgeJson")
        .Method<&M::HasGotNewQVMessage>("HasGotNewQVMessage")
        .Method<&M::HasGotAnyQVMessage>("HasGotAnyQVMessage")
        .Method<&M::SetQVMessageShown>("SetQVMessageShown")
        .Method<&M::GetTimeSinceQVMessageShown>("GetTimeSinceQVMessageShown")
        .Done();
}
