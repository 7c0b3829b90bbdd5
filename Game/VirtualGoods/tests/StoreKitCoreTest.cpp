// The store kit's script-side core: its settings and their defaults, the kit's log lines and
// their switches, the result-code check with its exceptions, and the key-value storage over the
// native bridge.

#include "Game/VirtualGoods/tests/StoreKitScriptTestSupport.h"

#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace KestroKit
{
namespace
{
using StoreKitScriptTests::CatchRaised;

// One row of the settings table. A nullopt entries field and an empty vector are two different
// starts: the first leaves the kit with no settings object, the second gives it one whose key list
// is empty.
struct SettingsCase
{
    const char* name;
    std::optional<std::vector<std::pair<std::string, std::string>>> entries; // nullopt: no asset
    const char* secret;
    bool debugMessages;
    bool debugOrvexMessages;
};

class CoreSettingsTest : public StoreKitScriptTest, public ::testing::WithParamInterface<SettingsCase>
{
};

// The getters are static and read the settings instance, which SetUp has nulled, so a row sees
// nothing left by an earlier one.
TEST_P(CoreSettingsTest, ReadsTheAssetOrTheDefaults)
{
    const SettingsCase& c = GetParam();
    if (c.entries)
    {
        ASSERT_NE(UseSettings(*c.entries), nullptr);
    }
    EXPECT_EQ(CoreSettings::KestroSecret(), c.secret);
    EXPECT_EQ(CoreSettings::DebugMessages(), c.debugMessages);
    EXPECT_EQ(CoreSettings::DebugOrvexMessages(), c.debugOrvexMessages);
}

// The two switches have opposite defaults, which tells a default from a parsed value. In
// NotABoolean the text "1" turns DebugOrvexMessages from its default true to false, so a value
// that is present but not a boolean reads as false rather than falling back.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoreSettingsTest,
    ::testing::Values(
        SettingsCase{"NoAsset", std::nullopt, "SET ONLY ONCE", false, true},
        SettingsCase{"EmptyAsset", std::vector<std::pair<std::string, std::string>>{}, "SET ONLY ONCE", false, true},
        SettingsCase{"AllSet",
                     std::vector<std::pair<std::string, std::string>>{
                         {"KestroSecret", "s3cr3t"}, {"DebugMessages", "True"}, {"DebugOrvexMessages", "False"}},
                     "s3cr3t", true, false},
        SettingsCase{"AnyLetterCase",
                     std::vector<std::pair<std::string, std::string>>{{"DebugMessages", "tRuE"},
                                                                       {"DebugOrvexMessages", "FALSE"}},
                     "SET ONLY ONCE", true, false},
        SettingsCase{"NotABoolean",
                     std::vector<std::pair<std::string, std::string>>{{"DebugMessages", "yes"},
                                                                       {"DebugOrvexMessages", "1"}},
                     "SET ONLY ONCE", false, false},
        // Keys compare exactly.
        SettingsCase{"KeyInOtherCase", std::vector<std::pair<std::string, std::string>>{{"kestrosecret", "x"}},
                     "SET ONLY ONCE", false, true}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST_F(StoreKitScriptTest, WithoutAnAssetTheKitMakesAnEmptyOneOnce)
{
    KestroEditorScript* first = KestroEditorScript::Instance();
    ASSERT_NE(first, nullptr);
    // Instance() made this object, not a fixture helper, so its id is added by hand for TearDown
    // to destroy it.
    m_Objects.push_back(first->GetInstanceID());
    EXPECT_EQ(KestroEditorScript::Instance(), first);
    EXPECT_EQ(CoreSettings::KestroSecret(), "SET ONLY ONCE");
}

struct LogCase
{
    const char* name;
    bool debugBuild;
    const char* debugOrvexMessages;
    bool debugWritten;
};

class KestroUtilsLogTest : public StoreKitScriptTest, public ::testing::WithParamInterface<LogCase>
{
};

TEST_P(KestroUtilsLogTest, DebugLinesNeedADebugBuildAndTheSwitchErrorsAndWarningsAlwaysGo)
{
    const LogCase& c = GetParam();
    // SetUp leaves the debug-build flag on, so the release row depends on this call to turn it
    // off.
    SetDebugBuild(c.debugBuild);
    UseSettings({{"DebugOrvexMessages", c.debugOrvexMessages}});
    KestroUtils::LogDebug("KESTRO Test", "debug line");
    KestroUtils::LogError("KESTRO Test", "error line");
    KestroUtils::LogWarning("KESTRO Test", "warning line");
    // The expected list follows the order of the three calls, and each text is the tag and the
    // message joined by one space. Comparing whole lists also catches a debug line that should
    // have been held back.
    std::vector<std::string> expected;
    if (c.debugWritten)
        expected.push_back("KESTRO Test debug line");
    expected.push_back("KESTRO Test error line");
    expected.push_back("KESTRO Test warning line");
    EXPECT_EQ(LineTexts(), expected);
}

// The last two rows each take away one condition, the debug build or the switch, and either is
// enough to silence the debug line.
INSTANTIATE_TEST_SUITE_P(Cases, KestroUtilsLogTest,
                         ::testing::Values(LogCase{"DebugBuildSwitchOn", true, "True", true},
                                           LogCase{"ReleaseBuildSwitchOn", false, "True", false},
                                           LogCase{"DebugBuildSwitchOff", true, "False", false}),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

TEST_F(StoreKitScriptTest, ClassNamesComeWithoutNamespace)
{
    Managed::ObjectHeader* currency = VirtualCurrency::New(Managed::StringNew("C"), nullptr, Managed::StringNew("c"));
    EXPECT_EQ(KestroUtils::GetClassName(currency), "VirtualCurrency");
    EXPECT_EQ(KestroUtils::GetClassName(nullptr), "");
}

struct ErrorCodeCase
{
    const char* name;
    int32_t code;
    const char* line;      // nullptr: nothing written
    const char* className; // nullptr: nothing raised
    const char* message;
};

class CheckAndThrowExceptionTest : public StoreKitScriptTest, public ::testing::WithParamInterface<ErrorCodeCase>
{
};

TEST_P(CheckAndThrowExceptionTest, WritesItsLineWhateverTheSwitchesAndRaisesItsClass)
{
    const ErrorCodeCase& c = GetParam();
    // Debug lines off both ways: the check's lines are plain ones.
    SetDebugBuild(false);
    UseSettings({{"DebugOrvexMessages", "False"}});
    // Catching the raise lets the test go on to check the log as well as the exception, since the
    // check does both for one code.
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] { IOS_ErrorCodes::CheckAndThrowException(c.code); });
    if (c.line != nullptr)
    {
        // Comparing with a one-element list fails on a second line as well as on a wrong one.
        EXPECT_EQ(LineTexts(), std::vector<std::string>{c.line});
    }
    else
    {
        EXPECT_TRUE(LineTexts().empty());
    }
    if (c.className == nullptr)
    {
        EXPECT_FALSE(raised.Raised());
        // className and message are null in such a row, and comparing a std::string with a null
        // pointer is undefined, so the test must leave first.
        return;
    }
    ASSERT_TRUE(raised.Raised());
    EXPECT_EQ(raised.m_Class, c.className);
    EXPECT_EQ(raised.m_Message, c.message);
}

// The last two rows show that a negative code is not a failure by itself: -1 writes and raises
// nothing, just like 0, while -101 to -104 each have a line and a class. -104 is the one that maps
// to a general InvalidOperationException instead of a store exception.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAndThrowExceptionTest,
    ::testing::Values(
        ErrorCodeCase{"ItemNotFound", -101, "KESTRO/ORVEX Got VirtualItemNotFoundException exception from 'extern C'",
                      "VirtualItemNotFoundException", "Virtual item was not found !"},
        ErrorCodeCase{"InsufficientFunds", -102,
                      "KESTRO/ORVEX Got InsufficientFundsException exception from 'extern C'",
                      "InsufficientFundsException",
                      "You tried to buy something but you don't have enough funds to buy it."},
        ErrorCodeCase{"NotEnoughGoods", -103, "KESTRO/ORVEX Got NotEnoughGoodsException exception from 'extern C'",
                      "NotEnoughGoodsException", "You tried to equip virtual good but you don't have any of it."},
        ErrorCodeCase{"StorageFailure", -104, "KESTRO/ORVEX Got a storage failure from 'extern C'",
                      "InvalidOperationException", "The store's storage failed."},
        ErrorCodeCase{"Success", 0, nullptr, nullptr, nullptr},
        ErrorCodeCase{"OtherCode", -1, nullptr, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ErrorCodeCase>& info) { return std::string(info.param.name); });

TEST_F(StoreKitScriptTest, TheStoreExceptionsAreCaughtByClassAndCarryTheirDetails)
{
    // The two-argument New joins a field name and a value into the message, so "itemId" and "nope"
    // end as "itemId=nope".
    const StoreKitScriptTests::RaisedError notFound =
        CatchRaised([] { Managed::Raise(VirtualItemNotFoundException::New("itemId", "nope")); });
    ASSERT_TRUE(notFound.Raised());
    // ObjectIsInstance gives null when the class does not fit, so a handler for the class itself
    // or for the base Exception matches, and one for a sibling store exception does not.
    EXPECT_NE(Managed::ObjectIsInstance(notFound.m_Exception, Managed::ClassOf<VirtualItemNotFoundException>()),
              nullptr);
    EXPECT_NE(Managed::ObjectIsInstance(notFound.m_Exception, Managed::Corlib().m_Exception), nullptr);
    EXPECT_EQ(Managed::ObjectIsInstance(notFound.m_Exception, Managed::ClassOf<InsufficientFundsException>()),
              nullptr);
    EXPECT_EQ(notFound.m_Message, "Virtual item was not found when searching with itemId=nope");
    EXPECT_EQ(std::string(Managed::ObjectGetClass(notFound.m_Exception)->m_Namespace), "Kestro.Store");
    EXPECT_EQ(Managed::StringToUTF8(InsufficientFundsException::New("gems")->m_Message),
              "You tried to buy with itemId: gems but you don't have enough funds to buy it.");
    EXPECT_EQ(Managed::StringToUTF8(NotEnoughGoodsException::New("hat")->m_Message),
              "You tried to equip virtual good with itemId: hat but you don't have any of it.");
}

TEST_F(StoreKitScriptTest, KeyValueStorageGoesThroughTheNativeStorage)
{
    // A key that was never stored reads as an empty string, not null, so a caller cannot tell it
    // from a deleted one.
    EXPECT_EQ(KeyValueStorage::GetValue("never.set"), "");
    KeyValueStorage::SetValue("some.key", "some value");
    EXPECT_EQ(KeyValueStorage::GetValue("some.key"), "some value");
    // The native side holds it: its own entry point reads the same value.
    char* native = nullptr;
    // The native entry point hands back an allocated C string through the out parameter, and the
    // caller owns it, hence the free below.
    keyValStorage_GetValue("some.key", &native);
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(native, "some value");
    free(native);
    KeyValueStorage::DeleteKeyValue("some.key");
    EXPECT_EQ(KeyValueStorage::GetValue("some.key"), "");
    // SetUp nulled _instance, so the object found here was made by the calls above; its class
    // shows which storage they chose.
    EXPECT_EQ(Managed::ObjectGetClass(KeyValueStorage::_instance), Managed::ClassOf<KeyValueStorageIOS>());
}
} // namespace
} // namespace KestroKit
