#pragma once
// The remote-data manager and its data sets in their least form so far: the singleton, its data
// sets by name, the static processed event (state and raises that tests drive), and a set's
// reading of its downloaded XML (a node by name and the typed values of child elements; the
// download itself comes with the services).

#include "Game/StaticEvent.h"
#include "ScriptApi/EngineObjects.h"

namespace Managed
{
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

    Managed::StringObject* m_Name = nullptr;
    Managed::StringObject* m_CRCName = nullptr;
    eFileType m_FileType = XML;
    Managed::XmlDocument* m_DownloadedXml = nullptr; // the last downloaded set (run-time state)

    // The first node the name selects below passedNode, or below the downloaded document when
    // passedNode is null; null without either or for a set that is not XML.
    Managed::XmlNode* GetNodeFromXML(Managed::StringObject* nodeName, Managed::XmlNode* passedNode);
    // The inner text of the element so selected, parsed in the invariant culture; the default
    // when GetNodeFromXML finds nothing, 0 or false for a text that is no such value.
    int32_t GetIntFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, int32_t defaultValue);
    float GetFloatFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, float defaultValue);
    bool GetBoolFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, bool defaultValue);

    // Raised with the data set and its CRC name whenever a data set has been processed.
    static cStaticEvent<cRemoteData*, Managed::StringObject*> OnRemoteDataProcessed;

    static void RegisterManagedClass();
};
void RegisterManagedClass(cRemoteData::eFileType*);

struct cRemoteDataManager : OrvexEngine::MonoBehaviour
{
    Managed::Array<cRemoteData*>* m_DataSets = nullptr;

    static cRemoteDataManager* s_Instance;
    static cRemoteDataManager* GetInstance() { return s_Instance; }
    // The data set of that name, or null.
    cRemoteData* GetRemoteDataSetWithName(Managed::StringObject* name) const;

    static void RegisterManagedClass();
};
