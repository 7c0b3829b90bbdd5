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
                                                      "<flag> True </flag><word>fast</word><empty></empty><code>12a</code>"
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
        {"code", 0, 0.0f, false},    // a number with a tail is no number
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
TEST_F(RemoteDataXmlTest, AttributesAreReadOnTheNodeItselfWithTheSameDefaults)
{
    m_Set->m_DownloadedXml->LoadXml(RemoteXmlText("<MoreGames><GameNotification ID=\"12\" Rate=\"0.5\" Code=\"12a\" "
                                                  "Title=\"Hi &amp; bye\"/></MoreGames>"));
    Managed::XmlNode* games = m_Set->GetNodeFromXML(RemoteXmlText("MoreGames"), nullptr);
    ASSERT_NE(games, nullptr);
    Managed::XmlNode* note = m_Set->GetNodeFromXML(RemoteXmlText("GameNotification"), games);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(m_Set->GetIntFromXmlAttribute(RemoteXmlText("ID"), note, -1), 12);
    EXPECT_EQ(m_Set->GetIntFromXmlAttribute(RemoteXmlText("Code"), note, -1), 0);
    EXPECT_EQ(m_Set->GetIntFromXmlAttribute(RemoteXmlText("Missing"), note, -1), -1);
    EXPECT_EQ(m_Set->GetFloatFromXmlAttribute(RemoteXmlText("Rate"), note, -1.0f), 0.5f);
    EXPECT_EQ(m_Set->GetIntFromXmlAttribute(RemoteXmlText("ID"), games, -1), -1) << "not the children's";
    EXPECT_EQ(Managed::StringToUTF8(m_Set->GetStringFromXmlAttribute(RemoteXmlText("Title"), note, RemoteXmlText("d"))), "Hi & bye");
    EXPECT_EQ(Managed::StringToUTF8(m_Set->GetStringFromXmlAttribute(RemoteXmlText("URL"), note, RemoteXmlText("d"))), "d");
    EXPECT_EQ(Managed::StringToUTF8(m_Set->GetStringFromXml(RemoteXmlText("GameNotification"), games, RemoteXmlText("d"))), "");
    EXPECT_EQ(Managed::StringToUTF8(m_Set->GetStringFromXml(RemoteXmlText("Nothing"), games, RemoteXmlText("d"))), "d");
    // What the cache keeps: the document reserialized, which reads back the same.
    const std::string outer = Managed::StringToUTF8(m_Set->m_DownloadedXml->get_OuterXml());
    EXPECT_EQ(outer, "<MoreGames><GameNotification ID=\"12\" Rate=\"0.5\" Code=\"12a\" Title=\"Hi &amp; bye\"/></MoreGames>");
    Managed::XmlDocument* again = Managed::XmlDocumentNew();
    again->LoadXml(RemoteXmlText(outer.c_str()));
    EXPECT_EQ(Managed::StringToUTF8(again->get_OuterXml()), outer);
    m_Set->m_FileType = cRemoteData::JSON;
    EXPECT_EQ(m_Set->GetIntFromXmlAttribute(RemoteXmlText("ID"), note, -1), -1) << "a JSON set answers its defaults";
}
} // namespace
