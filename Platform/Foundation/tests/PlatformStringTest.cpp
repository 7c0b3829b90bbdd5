/*
 * Covers four small services: UTF-8 strings and numeric comparison, the system log, assertion
 * exceptions, and reachability flags. The string and reachability tests are mostly tables run
 * through one loop. The log sink, its recorded lines and the injected interface list outlive a
 * test, so the tests that change them in this process set them back before they end.
 */
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NetworkReachability.h"
#include "Platform/Foundation/PlatformString.h"
#include "Platform/Foundation/SystemLog.h"

#include <gtest/gtest.h>

#include <string>

using Foundation::PlatformString;

// Runs each byte sequence through both the validator and the string factory, which have to agree:
// invalid bytes give a nil string with a null pointer, valid ones keep their exact length.
TEST(PlatformStringTest, Utf8ValidationDecidesNil)
{
    struct Case
    {
        // Holds a std::string so that a case can contain a NUL; "a\0b" counts as 3 bytes.
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"gr\xC3\xBC\xC3\x9F", true},              // two-byte forms
        {"\xE2\x82\xAC", true},                    // euro sign
        {"\xF0\x9F\x98\x80", true},                // outside the first plane
        {"\xFF", false},                           // never in UTF-8
        {"\x80", false},                           // continuation first
        {"\xC3", false},                           // cut short
        {"\xC0\xAF", false},                       // overlong
        {"\xE0\x80\xAF", false},                   // overlong three-byte
        {"\xED\xA0\x80", false},                   // surrogate
        {"\xF4\x90\x80\x80", false},               // past U+10FFFF
        {std::string("a\0b", 3), true},            // an inner NUL is a character
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.valid, Foundation::IsValidUTF8(c.bytes.data(), c.bytes.size())) << c.bytes;
        const PlatformString s = PlatformString::WithUTF8Bytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(!c.valid, s.IsNil()) << c.bytes;
        if (c.valid)
            EXPECT_EQ(c.bytes.size(), s.LengthInBytes());
        else
            EXPECT_EQ(nullptr, s.UTF8String());
    }
    EXPECT_TRUE(PlatformString::WithUTF8String(nullptr).IsNil());
    EXPECT_STREQ("abc", PlatformString::WithUTF8String("abc").UTF8String());
    // Nil and empty are different states: a default string is empty yet not nil, while a null
    // pointer gives nil.
    EXPECT_FALSE(PlatformString().IsNil());
    EXPECT_TRUE(PlatformString().IsEmpty());
}

TEST(PlatformStringTest, NumericComparisonComparesDigitRunsByValue)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    // Digit runs compare as numbers: "8.2" comes before "8.10" because 2 < 10, though plain text
    // order says the opposite. Leading zeros do not count, so "8.01" equals "8.1". When one text
    // ends first, as with "8.0" against "8.0.2", the longer is greater.
    const Case cases[] = {
        {"8.0.2", "8.0", 1}, {"8.0.2", "8.1", -1}, {"7.1.2", "7.0", 1}, {"7.1.2", "8.0", -1},
        {"10.0", "8.2", 1},  {"10.0", "10.0", 0},  {"8.01", "8.1", 0},  {"8.2", "8.10", -1},
        {"", "1", -1},       {"a", "b", -1},       {"iPhone7,2", "iPhone10,1", -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.order, Foundation::CompareNumeric(c.a, c.b)) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, so each row checks two orders and equal rows
        // stay 0.
        EXPECT_EQ(-c.order, Foundation::CompareNumeric(c.b, c.a)) << c.b << " vs " << c.a;
    }
}

TEST(SystemLogTest, RecordingSinkKeepsFormattedLines)
{
    // Recording is switched on and emptied first, so lines from earlier logging cannot upset the
    // count below.
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    Foundation::ClearRecordedSystemLog();
    Foundation::SystemLog("-> registered mono modules %p\n", static_cast<void*>(nullptr));
    Foundation::SystemLog("Uncaught exception: %s: %s\n%s", "Name", "Reason", "stack");
    const std::vector<std::string> lines = Foundation::GetRecordedSystemLog();
    ASSERT_EQ(2u, lines.size());
    // A null pointer prints as "(nil)" with glibc's %p. The trailing newline is part of the
    // recorded line, and none is added to the second.
    EXPECT_EQ("-> registered mono modules (nil)\n", lines[0]);
    EXPECT_EQ("Uncaught exception: Name: Reason\nstack", lines[1]);
    Foundation::ClearRecordedSystemLog();
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslog);
}

TEST(SystemLogDeathTest, StandardErrorSinkWritesTheTextUnchanged)
{
    // The block runs in a child process, so its change of sink does not reach the other tests.
    // _exit does not flush stdio buffers, so the line must already be out, and code 3 shows that
    // the block ran to its end.
    EXPECT_EXIT(
        {
            Foundation::SetSystemLogSink(Foundation::SystemLogSink::kStandardError);
            Foundation::SystemLog("line %d\n", 7);
            _exit(3);
        },
        ::testing::ExitedWithCode(3), "^line 7\n$");
}

// The reason travels in the exception, while the method, file and line go to the log; the two
// texts are checked apart.
TEST(ExceptionTest, AssertionFailureThrowsWithReasonAndLogsWhere)
{
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    Foundation::ClearRecordedSystemLog();
    try
    {
        Foundation::RaiseAssertionFailure("-[OrvexAppController startOrvex:]", "Classes/OrvexAppController", 104,
                                          "[OrvexAppController startOrvex:] called after %s has been initialized",
                                          "Orvex");
        // Reached only if the call returns, which it must not do.
        FAIL() << "no exception";
    }
    catch (const Foundation::Exception& e)
    {
        EXPECT_EQ(Foundation::kInternalInconsistencyException, e.Name());
        EXPECT_EQ("[OrvexAppController startOrvex:] called after Orvex has been initialized", e.Reason());
        EXPECT_STREQ(e.Reason().c_str(), e.what());
        EXPECT_FALSE(e.CallStackSymbols().empty());
    }
    const std::vector<std::string> lines = Foundation::GetRecordedSystemLog();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("*** Assertion failure in -[OrvexAppController startOrvex:], Classes/OrvexAppController:104\n",
              lines[0]);
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslog);
}

TEST(NetworkReachabilityTest, WifiCellularAndAirplane)
{
    using Foundation::NetworkInterface;
    // After the name, the first two flags are both off for the interface that is down, the third
    // is set for the loopback alone, and the last is off for the one without an address.
    const NetworkInterface loopback{"lo", true, true, true, true};
    const NetworkInterface wifi{"en0", true, true, false, true};
    const NetworkInterface wwan{"wwan0", true, true, false, true};
    const NetworkInterface ppp{"ppp0", true, true, false, true};
    const NetworkInterface wifiDown{"en0", false, false, false, true};
    const NetworkInterface wifiNoAddress{"en0", true, true, false, false};
    struct Case
    {
        const char* what;
        std::vector<NetworkInterface> interfaces;
        uint32_t flags;
    };
    const uint32_t reachable = Foundation::kReachabilityReachable;
    const uint32_t cellular = reachable | Foundation::kReachabilityIsWWAN;
    // One usable interface that is not cellular clears the WWAN flag, even when wwan0 is listed
    // before it. Loopback alone counts as no network.
    const Case cases[] = {
        {"wifi", {loopback, wifi}, reachable},
        {"wifi and cellular", {loopback, wwan, wifi}, reachable},
        {"cellular only (wwan)", {loopback, wwan}, cellular},
        {"cellular only (ppp)", {ppp}, cellular},
        {"airplane", {loopback}, 0},
        {"nothing at all", {}, 0},
        {"interface down", {loopback, wifiDown}, 0},
        {"no address", {wifiNoAddress}, 0},
    };
    for (const Case& c : cases)
    {
        Foundation::SetInjectedNetworkInterfaces(c.interfaces);
        // Starts from a value no case expects, so the cases that expect 0 prove that the flags
        // were written.
        uint32_t flags = 123;
        EXPECT_TRUE(Foundation::ReadReachabilityFlags(flags)) << c.what;
        EXPECT_EQ(c.flags, flags) << c.what;
    }
    // Ends the injection for later tests. The flags are not checked here since they depend on the
    // machine.
    Foundation::SetNetworkInterfacesFromSystem();
    uint32_t flags = 0;
    EXPECT_TRUE(Foundation::ReadReachabilityFlags(flags)); // the machine's own list can be read
}
