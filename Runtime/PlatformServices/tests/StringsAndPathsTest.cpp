#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlatformServices/TempString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
std::string Join(const std::vector<std::string>& pieces)
{
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i)
        joined += (i ? "|" : "") + pieces[i];
    return joined;
}

std::string Split(const char* text, char separator)
{
    std::vector<std::string> pieces;
    SplitString(text, std::char_traits<char>::length(text), separator, pieces);
    return Join(pieces);
}

std::string SplitLimited(const char* text, char separator, int maximum)
{
    std::vector<std::string> pieces;
    SplitStringLimited(text, separator, pieces, maximum);
    return Join(pieces);
}

std::string ParseFloat(const char* text)
{
    size_t consumed = 99;
    float value = StringToFloat(text, &consumed);
    return FormatString("%g/%zu", value, consumed);
}

std::string Skip(const char* path, const char* prefix, bool exact)
{
    return SkipPathPrefix(path, prefix, std::char_traits<char>::length(prefix), exact);
}

std::string Backslashes(std::string path)
{
    ConvertBackslashes(path);
    return path;
}

std::string Sign(int value)
{
    return value < 0 ? "<0" : value > 0 ? ">0" : "0";
}

struct StringCase
{
    const char* name;
    std::function<std::string()> run;
    std::string expected;
};

const StringCase kStringCases[] = {
    {"PathAppend plain", [] { return PathAppend("a", "b"); }, "a/b"},
    {"PathAppend both slashes", [] { return PathAppend("a/", "/b"); }, "a/b"},
    {"PathAppend drops only one", [] { return PathAppend("a//", "//b"); }, "a///b"},
    {"PathAppend empty first", [] { return PathAppend("", "b"); }, "b"},
    {"PathAppend empty second", [] { return PathAppend("a", ""); }, "a"},
    {"PathAppend one slash", [] { return PathAppend("a", "/b"); }, "a/b"},
    {"AppendPathNameExtension", [] { return AppendPathNameExtension("file", "txt"); }, "file.txt"},
    {"AppendPathNameExtension empty", [] { return AppendPathNameExtension("file", ""); }, "file"},
    {"GetPathNameExtension dot in folder", [] { return GetPathNameExtension("dir.old/file"); }, ""},
    {"GetPathNameExtension last dot", [] { return GetPathNameExtension("file.tar.gz"); }, "gz"},
    {"GetPathNameExtension trailing dot", [] { return GetPathNameExtension("file."); }, ""},
    {"DeletePathNameExtension dot in folder", [] { return DeletePathNameExtension("dir.old/file"); },
     "dir.old/file"},
    {"DeletePathNameExtension last dot", [] { return DeletePathNameExtension("a/file.tar.gz"); },
     "a/file.tar"},
    {"GetLastPathNameComponent", [] { return GetLastPathNameComponent("a/b/c"); }, "c"},
    {"GetLastPathNameComponent no slash", [] { return GetLastPathNameComponent("c"); }, "c"},
    {"GetLastPathNameComponent trailing slash", [] { return GetLastPathNameComponent("a/"); }, ""},
    {"DeleteLastPathNameComponent", [] { return DeleteLastPathNameComponent("a/b/c"); }, "a/b"},
    {"DeleteLastPathNameComponent no slash", [] { return DeleteLastPathNameComponent("c"); }, ""},
    {"StripLeadingSlash lone slash", [] { return StripLeadingSlash("/"); }, "/"},
    {"StripLeadingSlash two slashes", [] { return StripLeadingSlash("//x"); }, "//x"},
    {"StripLeadingSlash one slash", [] { return StripLeadingSlash("/x"); }, "x"},
    {"StripLeadingSlash none", [] { return StripLeadingSlash("x/"); }, "x/"},
    {"ConvertBackslashes", [] { return Backslashes("a\\b\\\\c"); }, "a/b//c"},
    {"SkipPathPrefix exact", [] { return Skip("/data//x/file", "/data", true); }, "x/file"},
    {"SkipPathPrefix exact not at start", [] { return Skip("xdata/file", "data", true); }, "xdata/file"},
    {"SkipPathPrefix anywhere", [] { return Skip("xdata/file", "data", false); }, "file"},
    {"SkipPathPrefix absent", [] { return Skip("/abc/", "zz", false); }, "/abc/"},
    {"SkipPathPrefix longer than path", [] { return Skip("da", "data", true); }, "da"},
    {"SplitString empty pieces", [] { return Split(",a,,b,", ','); }, "a|b"},
    {"SplitString nothing", [] { return Split("", ','); }, ""},
    {"SplitStringLimited", [] { return SplitLimited("a b c d", ' ', 2); }, "a|b c d"},
    {"SplitStringLimited empty pieces do not count", [] { return SplitLimited("  a  b c ", ' ', 2); },
     "a|b c "},
    {"SplitStringLimited no limit", [] { return SplitLimited("a b c d", ' ', 0); }, "a|b|c|d"},
    {"SplitStringLimited one piece", [] { return SplitLimited(" a b", ' ', 1); }, "a b"},
    {"StringToFloat stops at x", [] { return ParseFloat("-12.5x"); }, "-12.5/5"},
    {"StringToFloat no exponent", [] { return ParseFloat("1e3"); }, "1/1"},
    {"StringToFloat plus", [] { return ParseFloat("+3"); }, "3/2"},
    {"StringToFloat leading dot", [] { return ParseFloat(".25"); }, "0.25/3"},
    {"StringToFloat trailing dot", [] { return ParseFloat("5."); }, "5/2"},
    {"StringToFloat no digits", [] { return ParseFloat("abc"); }, "0/0"},
    {"StringToFloat sign only", [] { return ParseFloat("-"); }, "0/1"},
    {"StringToInt", [] { return IntToString(StringToInt("42abc")); }, "42"},
    {"StringToInt negative", [] { return IntToString(StringToInt("  -7")); }, "-7"},
    {"StringToInt saturates", [] { return IntToString(StringToInt("99999999999")); }, "2147483647"},
    {"IntToString", [] { return IntToString(-2147483647 - 1); }, "-2147483648"},
    {"StrCmp less", [] { return Sign(StrCmp("abc", "abd")); }, "<0"},
    {"StrCmp longer", [] { return IntToString(StrCmp("abc", "ab")); }, "99"},
    {"StrCmp equal", [] { return Sign(StrCmp("a", "a")); }, "0"},
    {"StrCmp bytes are unsigned", [] { return IntToString(StrCmp("\xe9", "a")); }, "136"},
    {"StrICmp folds ASCII", [] { return Sign(StrICmp("ABC", "abc")); }, "0"},
    {"StrICmp differs", [] { return Sign(StrICmp("ABC", "abd")); }, "<0"},
    {"StrICmp folds letters only", [] { return IntToString(StrICmp("[", "a")); }, "-6"},
    {"StrStartsWith", [] { return Sign(StrStartsWith("abc", "ab")); }, ">0"},
    {"StrStartsWith empty prefix", [] { return Sign(StrStartsWith("abc", "")); }, ">0"},
    {"StrStartsWith longer prefix", [] { return Sign(StrStartsWith("ab", "abc")); }, "0"},
    {"ToLowerCopy ASCII only", [] { return ToLowerCopy("AbC-Z\xC4"); }, "abc-z\xC4"},
    {"StringConcatCStr", [] { return StringConcatCStr("ab", "cd"); }, "abcd"},
    {"StringConcatStdCStr", [] { return StringConcatStdCStr(std::string("ab"), ""); }, "ab"},
    {"TempStringConcat3", [] { return std::string(TempStringConcat3("a", "/", "b")); }, "a/b"},
    {"TempStringConcat3 empty first", [] { return std::string(TempStringConcat3("", "/", "b")); }, "b"},
    {"TempStringConcat3 empty second", [] { return std::string(TempStringConcat3("a", "/", "")); }, "a"},
    {"FormatString cut",
     [] { return IntToString(int(FormatString("%s", std::string(12000, 'x').c_str()).size())); }, "10239"},
    {"FormatTempString cut",
     [] { return IntToString(int(FormatTempString("%s%d", std::string(12000, 'x').c_str(), 1).size())); },
     "10239"},
    {"FormatString", [] { return FormatString("%s=%d", "n", 5); }, "n=5"},
    {"CopyBuffer",
     []
     {
         std::string empty = GetCopyBuffer();
         SetCopyBuffer("copied");
         return empty + "|" + GetCopyBuffer();
     },
     "|copied"},
};

TEST(StringsAndPathsTest, EdgeCases)
{
    for (const StringCase& c : kStringCases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
}

// Engine numbers stay in the "C" locale whatever the process chose.
TEST(StringsAndPathsTest, NumbersIgnoreACommaDecimalLocale)
{
    std::string previous = setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
    {
        if (setlocale(LC_ALL, name) && localeconv()->decimal_point[0] == ',')
        {
            chosen = name;
            break;
        }
    }
    if (!chosen)
    {
        setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no locale with a comma decimal separator is installed";
    }
    EXPECT_EQ(FormatString("%.2f", 1.5), "1.50");
    EXPECT_EQ(std::string(FormatTempString("%g", 0.25)), "0.25");
    size_t consumed = 0;
    EXPECT_EQ(StringToFloat("2.25", &consumed), 2.25f);
    EXPECT_EQ(consumed, 4u);
    // The C library itself would print a comma here, so the check above means something.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%.1f", 0.5);
    EXPECT_STREQ(buffer, "0,5");
    testing::internal::CaptureStdout();
    PrintConsole("%.1f", 0.5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0.5");
    setlocale(LC_ALL, previous.c_str());
}
} // namespace
