#include "Game/Services/RemoteDataManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/XmlDocument.h"

cRemoteDataManager* cRemoteDataManager::s_Instance = nullptr;
cStaticEvent<cRemoteData*, Managed::StringObject*> cRemoteData::OnRemoteDataProcessed;

cRemoteData* cRemoteDataManager::GetRemoteDataSetWithName(Managed::StringObject* name) const
{
    if (m_DataSets == nullptr || name == nullptr)
        return nullptr;
    const std::string wanted = Managed::StringToUTF8(name);
    for (int i = 0; i < m_DataSets->m_Length; ++i)
    {
        cRemoteData* data = (*m_DataSets)[i];
        if (data != nullptr && data->m_Name != nullptr && Managed::StringToUTF8(data->m_Name) == wanted)
            return data;
    }
    return nullptr;
}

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

// bool.TryParse's reading: "true" or "false" in any case, white space around; else false.
bool RemoteDataParseBool(std::string text)
{
    const char* space = " \t\r\n";
    const size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos)
        return false;
    text = text.substr(begin, text.find_last_not_of(space) - begin + 1);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text == "true";
}
} // namespace

int32_t cRemoteData::GetIntFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, int32_t defaultValue)
{
    Managed::XmlNode* node = GetNodeFromXML(nodeName, passedNode);
    if (node == nullptr)
        return defaultValue;
    int32_t value = 0;
    return Managed::ParseInt32(RemoteDataInnerText(node).c_str(), value) ? value : 0;
}

float cRemoteData::GetFloatFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, float defaultValue)
{
    Managed::XmlNode* node = GetNodeFromXML(nodeName, passedNode);
    if (node == nullptr)
        return defaultValue;
    float value = 0.0f;
    return Managed::ParseSingle(RemoteDataInnerText(node).c_str(), value) ? value : 0.0f;
}

bool cRemoteData::GetBoolFromXml(Managed::StringObject* nodeName, Managed::XmlNode* passedNode, bool defaultValue)
{
    Managed::XmlNode* node = GetNodeFromXML(nodeName, passedNode);
    if (node == nullptr)
        return defaultValue;
    return RemoteDataParseBool(RemoteDataInnerText(node));
}

void RegisterManagedClass(cRemoteData::eFileType*)
{
    Managed::ClassBuilder<cRemoteData::eFileType>(kGameAssemblyFileName, "", "cRemoteData/eFileType", nullptr,
                                                  Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void cRemoteData::RegisterManagedClass()
{
    using namespace Managed;
    using R = cRemoteData;
    ClassBuilder<R>(kGameAssemblyFileName, "", "cRemoteData", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Name", &R::m_Name)
        .Field("m_CRCName", &R::m_CRCName)
        .Field("m_FileType", &R::m_FileType)
        .Field("m_DownloadedXml", &R::m_DownloadedXml, kFieldPrivate | kFieldNotSerialized)
        .Method<&R::GetNodeFromXML>("GetNodeFromXML")
        .Method<&R::GetIntFromXml>("GetIntFromXml")
        .Method<&R::GetFloatFromXml>("GetFloatFromXml")
        .Method<&R::GetBoolFromXml>("GetBoolFromXml")
        .Done();
}

void cRemoteDataManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cRemoteDataManager>(kGameAssemblyFileName, "", "cRemoteDataManager", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_DataSets", &cRemoteDataManager::m_DataSets, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .StaticField("m_Instance", &cRemoteDataManager::s_Instance, Managed::kFieldPrivate)
        .Done();
}
