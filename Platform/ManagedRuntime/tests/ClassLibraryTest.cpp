// The class library's pieces the game's save data uses: local time over the C library's time
// zone, the string-to-object dictionary, Convert.ToInt32 of what a JSON decoder hands over, and
// the process environment.

#include "Platform/ManagedRuntime/CharClasses.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/tests/TestTypes.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// Char's letter and case tests per UTF-16 unit, whatever locale the process has set.
TEST(CharClassesTest, LettersAndCasesFollowTheUnicodeClassesInAnyLocale)
{
    // One UTF-16 unit with its expected classes and case mappings.
    struct Row
    {
        char16_t c;
        bool letter, upper, lower;
        char16_t toUpper, toLower;
    };
    const Row rows[] = {
        {u'a', true, false, true, u'A', u'a'},
        {u'Z', true, true, false, u'Z', u'z'},
        {u'1', false, false, false, u'1', u'1'},
        {u'\'', false, false, false, u'\'', u'\''},
        {u'\u00e9', true, false, true, u'\u00c9', u'\u00e9'},
        {u'\u0416', true, true, false, u'\u0416', u'\u0436'},
        {u'\u00df', true, false, true, u'\u00df', u'\u00df'}, // its upper case is two letters
        {char16_t(0xD83D), false, false, false, char16_t(0xD83D), char16_t(0xD83D)}, // half a pair is no letter
    };
    // Copied into a string at once, because a later setlocale call may overwrite the text the
    // pointer refers to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "C.UTF-8"})
    {
        // A locale the host does not have leaves the current one in place.
        std::setlocale(LC_CTYPE, locale);
        for (const Row& row : rows)
        {
            // The code is printed as a number, so that half a surrogate pair can be reported too.
            EXPECT_EQ(row.letter, Managed::CharIsLetter(row.c)) << int(row.c) << " " << locale;
            EXPECT_EQ(row.upper, Managed::CharIsUpper(row.c)) << int(row.c) << " " << locale;
            EXPECT_EQ(row.lower, Managed::CharIsLower(row.c)) << int(row.c) << " " << locale;
            EXPECT_EQ(int(row.toUpper), int(Managed::CharToUpper(row.c))) << int(row.c) << " " << locale;
            EXPECT_EQ(int(row.toLower), int(Managed::CharToLower(row.c))) << int(row.c) << " " << locale;
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

// Sets TZ for one test and puts the old value back.
class FixedZone
{
public:
    explicit FixedZone(const char* zone)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        const char* old = std::getenv("TZ");
        m_Had = old != nullptr;
        if (m_Had)
            m_Old = old;
        setenv("TZ", zone, 1);
        // The C library reads TZ again at this call; localtime_r, for one, need not notice the
        // change without it.
        tzset();
    }
    // Runs as well when an assertion leaves the test early, so the zone does not leak into later
    // tests.
    ~FixedZone()
    {
        if (m_Had)
            setenv("TZ", m_Old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was not set from one set to an empty text, since the two are restored
    // differently.
    bool m_Had = false;
    std::string m_Old;
};

// A fixed moment in ticks. It takes no arguments and returns int64_t so that it can also serve as
// the clock hook.
int64_t Noon2026()
{
    // 2026-03-10 12:00:00 UTC
    return Managed::DateTime::kUnixEpochTicks + int64_t(1773144000) * Managed::DateTime::kTicksPerSecond;
}
} // namespace

TEST(ClassLibraryTest, LocalTimeFollowsTheTimeZone)
{
    using Managed::DateTime;
    // POSIX zones count the hours to add to local time to get UTC, so -2 means two hours ahead of
    // UTC, and 12:00 UTC is 14:00 here.
    FixedZone zone("XYZ-2");
    const DateTime utc = DateTime::FromTicks(Noon2026(), Managed::DateTimeKind::Utc);
    const DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local.Kind(), Managed::DateTimeKind::Local);
    EXPECT_EQ(local.Hour(), 14);
    // Subtraction works on the clock readings and does not bring the two kinds to a common zone,
    // hence 7200 seconds and not 0.
    EXPECT_EQ((local - utc).TotalSeconds(), 7200.0);
    EXPECT_EQ(local.ToUniversalTime().Ticks(), utc.Ticks());
    // A time that is already local is not shifted a second time.
    EXPECT_EQ(local.ToLocalTime().Ticks(), local.Ticks());

    // From here on the current time is fixed. The checks before the reset are EXPECT and not
    // ASSERT, so a failure cannot skip the reset and leave the hook in place.
    Managed::SetUtcNowTicksHook(&Noon2026);
    EXPECT_EQ(DateTime::UtcNow().Ticks(), Noon2026());
    EXPECT_EQ(DateTime::Now().Hour(), 14);
    Managed::SetUtcNowTicksHook(nullptr);
}

TEST(ClassLibraryTest, SecondsAddRoundedToMillisecondsAndSpansSplitTowardZero)
{
    using Managed::DateTime;
    const DateTime noon = DateTime::FromTicks(Noon2026(), Managed::DateTimeKind::Local);
    // 93600000.4 milliseconds round down to 93600000, and a millisecond is 10000 ticks.
    const DateTime later = noon.AddSeconds(93600.0004);
    EXPECT_EQ(later.Kind(), Managed::DateTimeKind::Local);
    EXPECT_EQ(later.Ticks() - noon.Ticks(), int64_t(93600000) * 10000) << "rounded to whole milliseconds";
    // -0.6 milliseconds round to -1, where cutting off the fraction would give 0.
    EXPECT_EQ(noon.AddSeconds(-0.0006).Ticks() - noon.Ticks(), -10000);
    const struct
    {
        int64_t seconds;
        // The expected parts carry the sign of the whole span: -3661 seconds are 0 days and -1
        // hour, -1 minute and -1 second, not -1 day with positive remainders.
        int days, hours, minutes, secs;
    } spans[] = {{2 * 86400 + 3 * 3600 + 4 * 60 + 5, 2, 3, 4, 5}, {26 * 3600, 1, 2, 0, 0}, {-(3600 + 61), 0, -1, -1, -1}};
    for (const auto& c : spans)
    {
        const Managed::TimeSpan span{c.seconds * DateTime::kTicksPerSecond};
        EXPECT_EQ(span.Days(), c.days) << c.seconds;
        EXPECT_EQ(span.Hours(), c.hours) << c.seconds;
        EXPECT_EQ(span.Minutes(), c.minutes) << c.seconds;
        EXPECT_EQ(span.Seconds(), c.secs) << c.seconds;
    }
}

TEST(ClassLibraryTest, DictionaryKeepsInsertionOrderAndReplacesByKey)
{
    Managed::DictionaryObject* dictionary = Managed::DictionaryNew();
    const char* keys[] = {"player", "stats", "missions", "achievements", "extra"};
    for (const char* key : keys)
        Managed::DictionarySet(dictionary, Managed::StringNew(key), Managed::StringNew(key));
    // Setting a key that exists replaces its value in place: the count stays 5 and "stats" keeps
    // its second position.
    Managed::DictionarySet(dictionary, Managed::StringNew("stats"), nullptr);
    ASSERT_EQ(dictionary->m_Count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Managed::StringToUTF8((*dictionary->m_Keys)[i]), keys[i]);
    // A value that is neither null nor a real object, so the check below proves the lookup stored
    // the null. It must not be dereferenced.
    Managed::ObjectHeader* value = reinterpret_cast<Managed::ObjectHeader*>(1);
    ASSERT_TRUE(Managed::DictionaryTryGetValue(dictionary, "stats", &value));
    EXPECT_EQ(value, nullptr);
    // The default comparison minds case. A null key raises.
    EXPECT_FALSE(Managed::DictionaryTryGetValue(dictionary, "Stats", &value));
    EXPECT_THROW(Managed::DictionarySet(dictionary, nullptr, nullptr), Managed::ManagedException);
}

TEST(ClassLibraryTest, AnIgnoreCaseDictionaryFoldsAsciiKeepsTheFirstKeyAndEnumeratesItsValues)
{
    Managed::DictionaryObject* dictionary =
        Managed::DictionaryNew(Managed::DictionaryKeyComparison::OrdinalIgnoreCase);
    Managed::StringObject* first = Managed::StringNew("first");
    Managed::StringObject* second = Managed::StringNew("second");
    Managed::StringObject* third = Managed::StringNew("third");
    Managed::DictionarySet(dictionary, Managed::StringNew("Button"), first);
    Managed::DictionarySet(dictionary, Managed::StringNew("label"), second);
    // Another case replaces the value in its slot; the first key stays.
    Managed::DictionarySet(dictionary, Managed::StringNew("BUTTON"), third);
    ASSERT_EQ(dictionary->m_Count, 2);
    EXPECT_EQ(Managed::StringToUTF8((*dictionary->m_Keys)[0]), "Button");
    Managed::ObjectHeader* value = nullptr;
    ASSERT_TRUE(Managed::DictionaryTryGetValue(dictionary, "bUtToN", &value));
    EXPECT_EQ(value, third);
    // Only ASCII letters fold: "É" and "é" are different keys.
    Managed::DictionarySet(dictionary, Managed::StringNew("\xC3\x89"), first);
    EXPECT_FALSE(Managed::DictionaryTryGetValue(dictionary, "\xC3\xA9", &value));
    // The checked form takes a null key as an error, not as a missing entry.
    EXPECT_THROW(Managed::DictionaryTryGetValueChecked(dictionary, nullptr, &value), Managed::ManagedException);

    std::vector<Managed::ObjectHeader*> values;
    // The enumerator starts in front of the first entry, so MoveNext has to be called before
    // get_Current.
    for (auto* e = Managed::DictionaryValueEnumerator::New(dictionary); e->MoveNext();)
        values.push_back(e->get_Current());
    // In slot order: the replaced value of "Button", then "label", then the "É" key added last.
    EXPECT_EQ(values, (std::vector<Managed::ObjectHeader*>{third, second, first}));
    // A change after the enumerator was made stops it.
    Managed::DictionaryValueEnumerator* stale = Managed::DictionaryValueEnumerator::New(dictionary);
    Managed::DictionarySet(dictionary, Managed::StringNew("extra"), nullptr);
    // Adding an entry is enough to make the enumerator raise at its next step, even though it has
    // not returned anything yet.
    EXPECT_THROW(stale->MoveNext(), Managed::ManagedException);
    // The ordinal comparer keeps case.
    Managed::DictionaryObject* ordinal = Managed::DictionaryNew();
    Managed::DictionarySet(ordinal, Managed::StringNew("Button"), first);
    EXPECT_FALSE(Managed::DictionaryTryGetValue(ordinal, "button", &value));
}

TEST(ClassLibraryTest, AnIntKeyedDictionaryGrowsReplacesInPlaceAndNamesItsArguments)
{
    Managed::IntDictionaryObject* dictionary = Managed::IntDictionaryNew();
    std::vector<Managed::ObjectHeader*> values;
    for (int i = 0; i < 9; ++i)
    {
        values.push_back(Managed::StringNew(std::to_string(i).c_str()));
        // The keys run from -20 in steps of 7, so i = 3 gives 1 and i = 8 gives 36, the two looked
        // up below. 2 falls between keys and must be missing.
        Managed::IntDictionarySet(dictionary, i * 7 - 20, values.back());
    }
    // Key 1 exists already, so the count stays 9 and the key keeps slot 3; only its value turns
    // null.
    Managed::IntDictionarySet(dictionary, 1, nullptr);
    ASSERT_EQ(dictionary->m_Count, 9);
    EXPECT_EQ((*dictionary->m_Keys)[3], 1);
    Managed::ObjectHeader* value = reinterpret_cast<Managed::ObjectHeader*>(1);
    ASSERT_TRUE(Managed::IntDictionaryTryGetValue(dictionary, 1, &value));
    EXPECT_EQ(value, nullptr);
    ASSERT_TRUE(Managed::IntDictionaryTryGetValue(dictionary, 36, &value));
    EXPECT_EQ(value, values[8]);
    EXPECT_FALSE(Managed::IntDictionaryTryGetValue(dictionary, 2, &value));
    Managed::ClassRecord* klass = Managed::ObjectGetClass(dictionary);
    EXPECT_EQ(klass, Managed::IntDictionaryClass());
    EXPECT_STREQ(klass->m_Name, "Dictionary`2");
    ASSERT_EQ(klass->m_GenericArguments.size(), 2u);
    EXPECT_EQ(klass->m_GenericArguments[0], Managed::Corlib().m_Int32);
}

TEST(ClassLibraryTest, ToInt32TakesNumbersAndDecimalTexts)
{
    using Managed::Convert;
    const int64_t big = int64_t(1) << 40;
    const double half = 2.5;
    const int32_t seven = 7;
    EXPECT_EQ(Convert::ToInt32(Managed::Box(Managed::Corlib().m_Int32, &seven)), 7);
    // Half-up rounding would give 3 here.
    EXPECT_EQ(Convert::ToInt32(Managed::Box(Managed::Corlib().m_Double, &half)), 2);
    // Blanks around the number and a leading sign are accepted.
    EXPECT_EQ(Convert::ToInt32(reinterpret_cast<Managed::ObjectHeader*>(Managed::StringNew(" -42 "))), -42);
    EXPECT_EQ(Convert::ToInt32(nullptr), 0);
    EXPECT_THROW(Convert::ToInt32(reinterpret_cast<Managed::ObjectHeader*>(Managed::StringNew("abc"))), Managed::ManagedException);
    // One more than the largest Int32, so the text is a number but out of range. The boxed 2 to
    // the power of 40 below fails for the same reason and is not cut to its low 32 bits.
    EXPECT_THROW(Convert::ToInt32(reinterpret_cast<Managed::ObjectHeader*>(Managed::StringNew("2147483648"))), Managed::ManagedException);
    EXPECT_THROW(Convert::ToInt32(Managed::Box(Managed::Corlib().m_Int64, &big)), Managed::ManagedException);
}

TEST(ClassLibraryTest, EnvironmentVariablesAreSetAndRemoved)
{
    // The change is read back through getenv, which shows that it reaches the real process
    // environment and not just a managed copy.
    Managed::Environment::SetEnvironmentVariable(Managed::StringNew("ORVEX_CLASS_LIBRARY_TEST"), Managed::StringNew("yes"));
    ASSERT_NE(std::getenv("ORVEX_CLASS_LIBRARY_TEST"), nullptr);
    EXPECT_STREQ(std::getenv("ORVEX_CLASS_LIBRARY_TEST"), "yes");
    // A null value removes the variable, so getenv returns null again and nothing is left behind
    // for other tests.
    Managed::Environment::SetEnvironmentVariable(Managed::StringNew("ORVEX_CLASS_LIBRARY_TEST"), nullptr);
    EXPECT_EQ(std::getenv("ORVEX_CLASS_LIBRARY_TEST"), nullptr);
    // The sign separates name and value in the environment, so a name that contains it is refused
    // even when the call would only remove a variable.
    EXPECT_THROW(Managed::Environment::SetEnvironmentVariable(Managed::StringNew("A=B"), nullptr), Managed::ManagedException);
}
