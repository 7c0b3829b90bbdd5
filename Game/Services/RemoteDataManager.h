#pragma once
// Remote data: small files on the maker's data server (the configuration, the news message, the
// run's tunables, ...) refreshed without an app update. `cRemoteDataManager` downloads the CRC list
// of its platform folder and hands each listed CRC to the data set of that name; a `cRemoteData`
// downloads its file only when the CRC differs from the one of its cached copy, checks the bytes
// against it, applies and caches them, and every set then raises `OnRemoteDataProcessed`.
//
// Everything from the server is outside input: a body over the size limit fails, a new download
// root is taken only on an allowed host, and a set's content, cache and CRC change only through a
// download that matched its CRC and parsed. Main thread: downloads are coroutines.

#include "Game/StaticEvent.h"
#include "Game/VirtualGoods/JSONObject.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>

namespace Managed
{
struct DictionaryObject;
struct XmlDocument;
struct XmlNode;
} // namespace Managed

struct cRemoteData : OrvexEngine::MonoBehaviour
{
    enum eFileType : int32_t
    {
        XML = 0,
        JSON = 1,
    };

    // Settings, serialized with the scene.
    Managed::StringObject* m_CRCName = nullptr; // key in the CRC list, file name on the server, CRC key suffix
    eFileType m_FileType = XML;
    Managed::StringObject* m_CRCFileExtension = nullptr; // replaced by Init from the type
    bool m_SaveDownloadedFile = true;
    Managed::StringObject* m_SaveAsFileName = nullptr; // the cache file's name
    // Run-time state.
    Managed::XmlDocument* m_DownloadedXml = nullptr;
    Managed::StringObject* m_DownloadedJson = nullptr;
    Managed::StringObject* m_ExpectedCRCValue = nullptr; // CRC named for the download in flight
    // "m_Prefs_" + m_CRCName, made once per name (every list hands each set its CRC).
    Managed::StringObject* m_PrefsKey = nullptr;
    Managed::StringObject* m_PrefsKeyName = nullptr;

    cRemoteData();

    // The extension from the type, an empty document for an XML set, then the cache.
    void Init();
    // Starts a download when the listed CRC differs from the stored one (true); otherwise raises
    // the callback at once (false).
    bool RequestDownload(Managed::StringObject* crcValue);
    // The same for a CRC the list gives as text: an unchanged one is compared with the stored CRC
    // without making managed texts (a list names every set each cycle).
    bool RequestDownload(const std::string& crcValue);
    // The stored CRC ("m_Prefs_" + name), empty when there is none.
    Managed::StringObject* GetSavedCRCValue();
    void SetCRCValue(Managed::StringObject* crcValue);
    Managed::StringObject* GetDownloadPath();
    Managed::StringObject* GetFileName();
    // Takes the text as the set's content: a JSON set's text as it is; an XML set's only when it
    // parses, into a fresh document that then replaces the old one. False (the content kept) for
    // XML that does not parse, with the parser's message in `error`.
    bool SetData(Managed::StringObject* text, std::string* error = nullptr);
    bool SaveAsFile();
    void LoadSavedFile();
    Managed::StringObject* GetJsonString() { return m_DownloadedJson; }
    // A JSON set's text as an object (keys in name order); null for an XML set, an empty text or
    // a text that is no JSON object.
    JSONObject ParseJsonString() const;

    // XML accessors: the node defaults to the set's document; without a document, or for a set
    // that is not XML, the default (or null) comes back. A node or attribute that exists but does
    // not parse gives 0 (false), not the default.
    Managed::XmlNode* GetNodeFromXML(Managed::StringObject* nodeName, Managed::XmlNode* passedNode);
    Managed::StringObject* GetStringFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode,
                                            Managed::StringObject* defaultValue);
    Managed::StringObject* GetStringFromXmlAttribute(Managed::StringObject* attributeName, Managed::XmlNode* passedNode,
                                                     Managed::StringObject* defaultValue);
    int32_t GetIntFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, int32_t defaultValue);
    float GetFloatFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, float defaultValue);
    bool GetBoolFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, bool defaultValue);
    int32_t GetIntFromXmlAttribute(Managed::StringObject* attributeName, Managed::XmlNode* passedNode, int32_t defaultValue);
    float GetFloatFromXmlAttribute(Managed::StringObject* attributeName, Managed::XmlNode* passedNode, float defaultValue);

    // The three outcomes; each raises OnRemoteDataProcessed with this set and its name.
    void DataHasChanged() { NotifyRemoteDataProcessed(); }
    void DataHasNotChanged() { NotifyRemoteDataProcessed(); }
    void RemoteDataFailed() { NotifyRemoteDataProcessed(); }
    void NotifyRemoteDataProcessed();

    // The cache file's one string: its UTF-8 byte count as a 7-bit varint (low group first), then
    // the bytes. Reading refuses a prefix longer than five bytes or beyond the file's end.
    static std::string EncodeCacheString(const std::string& utf8);
    static bool DecodeCacheString(const std::string& file, std::string& utf8);

    // Raised with the data set and its CRC name whenever a data set has been processed.
    static cStaticEvent<cRemoteData*, Managed::StringObject*> OnRemoteDataProcessed;

    static void RegisterManagedClass();

private:
    Managed::Enumerator DoDownload();
    Managed::StringObject* PrefsKey();
};
void RegisterManagedClass(cRemoteData::eFileType*);

struct cRemoteDataManager : OrvexEngine::MonoBehaviour
{
    enum eState : int32_t
    {
        STATE_NONE = 0,
        STATE_DOWNLOAD_CRC_REQUEST = 1,   // the next frame starts a list download
        STATE_DOWNLOAD_CRC_REQUESTED = 2, // a list download is in flight
        STATE_DOWNLOADED_CRC = 3,         // the list arrived and was handed out
    };
    enum eQVMessageState : int32_t
    {
        STATE_NO_MESSAGE = 0,
        STATE_GOT_NEW_MESSAGE = 1,
        STATE_DISPLAYED_MESSAGE = 2,
    };

    Managed::DictionaryObject* m_RemoteDataSources = nullptr; // registered sets by name
    eState m_State = STATE_NONE;
    int32_t m_FailureCount = 0;
    // Settings, serialized with the scene.
    Managed::StringObject* m_RemoteGameName = nullptr;
    Managed::StringObject* m_InitialDownloadRoot = nullptr; // host (and port) plus one path segment, no scheme
    Managed::StringObject* m_RemotePlatformNameIPhone = nullptr;
    Managed::StringObject* m_RemotePlatformNameIPhone_Dev = nullptr;
    Managed::StringObject* m_RemotePlatformNameAndroid = nullptr;
    Managed::StringObject* m_RemotePlatformNameAndroid_Dev = nullptr;
    Managed::StringObject* m_CrcFileName = nullptr;
    int32_t m_NextRunTimeInSeconds = 600; // 0 or less: no timer
    bool m_ReRunOnAppResume = true;
    float m_Timer = 0.0f;
    bool m_AddRandomSeedToAvoidCache = true;
    bool m_AutomaticallyAddConfigAtRunTime = true;
    bool m_AutomaticallyAddQVMessageAtRunTime = true;
    bool m_ShowVMinMessageWhenResuming = false;
    bool m_HasShownVMinMessage = false;
    Managed::StringObject* m_qv_message_title_key = nullptr;
    Managed::StringObject* m_qv_message_url_key = nullptr;
    Managed::StringObject* m_qv_message_message_key = nullptr;
    Managed::StringObject* m_qv_message_id_key = nullptr;
    Managed::StringObject* m_qv_message_state_key = nullptr;
    Managed::StringObject* m_qv_message_shown_time_key = nullptr;
    Managed::StringObject* m_config_v_key = nullptr;
    Managed::StringObject* m_config_vmin_key = nullptr;
    Managed::StringObject* m_config_kmin_key = nullptr;
    // Hosts ("name" or "name:port") a downloaded root may name; empty: the built-in root's host.
    Managed::Array<Managed::StringObject*>* m_AllowedDownloadHosts = nullptr;
    // Largest CRC list or set body taken, in bytes.
    int32_t m_MaxDownloadBytes = 1 << 20;

    static constexpr const char* m_PrefKey_CRC = "main_crc";
    static constexpr int32_t m_FailureMaxLimit = 1;
    static constexpr const char* m_QVMessageCRCName = "qv_message";
    static constexpr const char* m_ConfigCRCName = "config";

    static cRemoteDataManager* s_Instance;
    static cRemoteDataManager* GetInstance() { return s_Instance; }

    cRemoteDataManager();

    void Awake();
    void Start();
    void Update();
    void OnApplicationPause(bool paused);
    void OnDestroy();

    // The registered set of that name, or null.
    cRemoteData* GetRemoteDataSetWithName(Managed::StringObject* name) const;
    cRemoteData* GetRemoteDataSetWithName(const char* name) const;
    Managed::StringObject* GetComponentPath();
    Managed::StringObject* GetCRCPath();
    Managed::StringObject* GetDownloadRoot();
    // False for an empty root, a refused one (logged) or the stored one; else stores it.
    bool SetDownloadRoot(Managed::StringObject* root);
    // Whether a downloaded root may be taken: its host (the text before the first "/") is allowed
    // and it holds none of "@", "?", "#", "\" or white space.
    bool IsDownloadRootAllowed(const std::string& root) const;
    void StartCRCDownload();
    void ForceDownload() { m_Timer = static_cast<float>(m_NextRunTimeInSeconds); }
    // A downloaded CRC list's text: false (nothing handed out) when it is no JSON object;
    // otherwise its root, CRCs and version numbers are taken as a cycle takes them.
    bool HandleCRCListText(const std::string& text);
    // The URL with the cache-busting query when that is on.
    std::string WithCacheBuster(const std::string& url) const;

    void SetConfigParameter_V(int32_t value);
    void SetConfigParameter_VMin(int32_t value);
    void SetConfigParameter_KMin(int32_t value);
    void SetupKminVminParams();
    // The version gate: the forced update alert below kmin, the suggested one below v.
    void ProcessKMinVMin();
    void ProcessConfigJson(cRemoteData* remoteData, Managed::StringObject* name);
    void ParseConfigJson(const JSONObject& misc);
    void ProcessQVMessgeJson(cRemoteData* remoteData, Managed::StringObject* name);

    bool HasGotNewQVMessage();
    bool HasGotAnyQVMessage();
    void SetQVMessageShown();
    int32_t GetTimeSinceQVMessageShown();
    void GetQVMessageContents(Managed::StringObject** title, Managed::StringObject** message, Managed::StringObject** url);

    static void RegisterManagedClass();

private:
    void RegisterRemoteDataComponents();
    void InitialiseRemoteDataComponents();
    Managed::Enumerator DoCRCDownload();
    // Steps 3 to 7 of a list that parsed as an object.
    void HandleCRCList(const JSONObject& list);
    void CRCDownloadFailed();
};
void RegisterManagedClass(cRemoteDataManager::eState*);
void RegisterManagedClass(cRemoteDataManager::eQVMessageState*);
