// A remote data set's reading of its downloaded XML: the node by name below a given node or the
// document, the guards (no document, a JSON set) and the typed values with their defaults and
// the invariant-culture reading of numbers and truth values.

#include "Game/GameClasses.h"
#include "Game/Services/RemoteDataManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/XmlDocument.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{
Managed::StringObject* RemoteXmlText(const char* text)
{
    return Managed::StringNew(text);
}

class RemoteDataXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGameClasses();
        m_Set = static_cast<cRemoteData*>(Managed::ObjectNewConstructed(Managed::ClassOf<cRemoteData>()));
        m_Handle = Managed::GCHandleNew(m_Set);
        m_Set->m_DownloadedXml = Managed::XmlDocumentNew();
        m_Set->m_DownloadedXml->LoadXml(RemoteXmlText("<tweakables><count>12</count><speed>2.5</speed>"
                                                      "<flag> True </flag><word>fast</word><empty></empty>"
                                                      "<inner><count>3</count></inner></tweakables>"));
        m_Root = m_Set->GetNodeFromXML(RemoteXmlText("tweakables"), nullptr);
    }
    void TearDown() override { Managed::GCHandleFree(m_Handle); }

    cRemoteData* m_Set = nullptr;
    Managed::GCHandle m_Handle = 0;
    Managed::XmlNode* m_Root = nullptr;
};

TEST_F(RemoteDataXmlTest, TheNodeIsSelectedBelowTheGivenNodeOrTheDocument)
{
    ASSERT_NE(m_Root, nullptr);
    EXPECT_EQ(Managed::StringToUTF8(m_Root->get_Name()), "tweakables");
    EXPECT_EQ(m_Set->GetNodeFromXML(RemoteXmlText("count"), nullptr), nullptr) << "the document's child is the root";
    Managed::XmlNode* inner = m_Set->GetNodeFromXML(RemoteXmlText("inner"), m_Root);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(m_Set->GetIntFromXml(RemoteXmlText("count"), inner, -1), 3);
    EXPECT_EQ(m_Set->GetIntFromXml(RemoteXmlText("count"), m_Root, -1), 12);

    // A JSON set or a set with nothing downloaded answers nothing, and the getters their defaults.
    m_Set->m_FileType = cRemoteData::JSON;
    EXPECT_EQ(m_Set->GetNodeFromXML(RemoteXmlText("count"), m_Root), nullptr);
    EXPECT_EQ(m_Set->GetIntFromXml(RemoteXmlText("count"), m_Root, -1), -1);
    m_Set->m_FileType = cRemoteData::XML;
    m_Set->m_DownloadedXml = nullptr;
    EXPECT_EQ(m_Set->GetNodeFromXML(RemoteXmlText("tweakables"), nullptr), nullptr);
    EXPECT_EQ(m_Set->GetFloatFromXml(RemoteXmlText("speed"), nullptr, 7.5f), 7.5f);
    EXPECT_EQ(m_Set->GetFloatFromXml(RemoteXmlText("speed"), m_Root, 7.5f), 2.5f) << "a given node needs no document";
}

TEST_F(RemoteDataXmlTest, TypedValuesParseTheTextAndFallBackToZeroOrTheDefault)
{
    ASSERT_NE(m_Root, nullptr);
    // The C library's locale must not change the decimal point.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const struct
    {
        const char* element;
        int32_t asInt;
        float asFloat;
        bool asBool;
    } cases[] = {
        {"count", 12, 12.0f, false}, // an integer is no truth value
        {"speed", 0, 2.5f, false},   // a fraction is no integer
        {"flag", 0, 0.0f, true},     // white space around, any case
        {"word", 0, 0.0f, false},    // text that is none of them
        {"empty", 0, 0.0f, false},
        {"missing", -4, -4.5f, true}, // no such element: the defaults below
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_Set->GetIntFromXml(RemoteXmlText(c.element), m_Root, -4), c.asInt) << c.element;
        EXPECT_EQ(m_Set->GetFloatFromXml(RemoteXmlText(c.element), m_Root, -4.5f), c.asFloat) << c.element;
        EXPECT_EQ(m_Set->GetBoolFromXml(RemoteXmlText(c.element), m_Root, true), c.asBool) << c.element;
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
}
} // namespace
