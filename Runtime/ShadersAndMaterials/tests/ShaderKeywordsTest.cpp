// Keyword registry, keyword strings both ways, the 128-name limit and the per-pass scope.
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/tests/ShaderPropertyTestSupport.h"

#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace
{
// Each test starts with only the built-in keywords, as the process does.
class ShaderKeywordTest : public testing::Test
{
protected:
    void SetUp() override { ResetKeywords(); }
    void TearDown() override { ResetKeywords(); }
    // Registering names can raise the word count in the global state, so that state is replaced
    // along with the registry. The built-ins are registered last, into the emptied registry, which
    // is what gives them indices 0 to 27.
    static void ResetKeywords()
    {
        ShaderKeyword::Cleanup();
        GetGlobalShaderState().keywords = ShaderKeywordState{};
        ShaderKeyword::InitBuiltinKeywords();
    }
};

// One text to parse, the bits it must set in the first word, and the text the set must turn back
// into.
struct KeywordStringCase
{
    const char* text;
    uint32_t word0;
    const char* canonical;
};

class ShaderKeywordStringTest : public ShaderKeywordTest, public testing::WithParamInterface<KeywordStringCase>
{
};

TEST_P(ShaderKeywordStringTest, ParsesToASetAndBackInSortedOrder)
{
    const KeywordStringCase& c = GetParam();
    ShaderKeywordSet set;
    set.Enable(100); // cleared by the parse
    ShaderKeywordSet::FromString(c.text, set);
    EXPECT_EQ(set.words[0], c.word0);
    // Keyword 100 is bit 4 of word 3, so a zero here also shows that the parse cleared what was
    // enabled before.
    EXPECT_EQ(set.words[1] | set.words[2] | set.words[3], 0u);
    std::string text;
    ShaderKeywordSet::ToString(set, text);
    EXPECT_EQ(text, c.canonical);
}

// LIGHTMAP_ON is bit 14, FOG_EXP 21 and FOG_EXP2 22. An unknown name is registered while parsing
// and takes the first free index, 28. The output is ordered by name and not by index: SPOT is bit
// 0 and still comes last.
INSTANTIATE_TEST_SUITE_P(Texts, ShaderKeywordStringTest,
                         testing::Values(KeywordStringCase{"FOG_EXP2 LIGHTMAP_ON", (1u << 14) | (1u << 22),
                                                           "FOG_EXP2 LIGHTMAP_ON"},
                                         KeywordStringCase{"  LIGHTMAP_ON  FOG_EXP2 ", (1u << 14) | (1u << 22),
                                                           "FOG_EXP2 LIGHTMAP_ON"},
                                         // Only the space separates: the tab is part of the name.
                                         KeywordStringCase{"a\tb", 1u << 28, "a\tb"},
                                         KeywordStringCase{"", 0u, ""},
                                         KeywordStringCase{"   ", 0u, ""},
                                         KeywordStringCase{"FOG_EXP2 FOG_EXP SPOT", (1u << 0) | (1u << 21) | (1u << 22),
                                                           "FOG_EXP FOG_EXP2 SPOT"}));

// Create on a registered name returns its existing index, so these calls read the table without
// growing it. Index 28 is one past the last built-in, and GetName answers an empty string there
// and for negative indices.
TEST_F(ShaderKeywordTest, BuiltinsHaveTheirFixedIndices)
{
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), 28);
    EXPECT_EQ(ShaderKeyword::Create("SPOT"), 0);
    EXPECT_EQ(ShaderKeyword::Create("SHADOWS_OFF"), 5);
    EXPECT_EQ(ShaderKeyword::Create("LIGHTMAP_OFF"), 13);
    EXPECT_EQ(ShaderKeyword::Create("LOD_FADE_CROSSFADE"), 27);
    EXPECT_STREQ(ShaderKeyword::GetName(25), "ORVEX_HDR_ON");
    EXPECT_STREQ(ShaderKeyword::GetName(28), "");
    EXPECT_STREQ(ShaderKeyword::GetName(-1), "");
    EXPECT_EQ(GetGlobalShaderState().keywords.wordCount, 1);
}

// A word holds 32 keywords, so index 31 still fits in the first and index 32 needs a second.
// Asking again for an older name neither adds an entry nor lowers the word count.
TEST_F(ShaderKeywordTest, NewNamesCountOnAndRaiseTheWordCount)
{
    GlobalShaderState& global = GetGlobalShaderState();
    EXPECT_EQ(ShaderKeyword::Create("MY_FIRST"), 28);
    EXPECT_EQ(ShaderKeyword::Create("MY_FIRST"), 28);
    EXPECT_EQ(ShaderKeyword::Create("my_first"), 29); // case matters
    EXPECT_EQ(global.keywords.wordCount, 1);
    EXPECT_EQ(ShaderKeyword::Create("MY_30"), 30);
    EXPECT_EQ(ShaderKeyword::Create("MY_31"), 31);
    EXPECT_EQ(global.keywords.wordCount, 1);
    EXPECT_EQ(ShaderKeyword::Create("MY_32"), 32);
    EXPECT_EQ(global.keywords.wordCount, 2);
    EXPECT_EQ(ShaderKeyword::Create("MY_FIRST"), 28);
    EXPECT_EQ(global.keywords.wordCount, 2);
    EXPECT_STREQ(ShaderKeyword::GetName(32), "MY_32");
}

TEST_F(ShaderKeywordTest, PastTheLimitEachNewNameLogsOnceAndAnswersTheLastIndex)
{
    // The limit message is logged once per distinct text, which needs this set. It is cleaned up
    // at the end of the test.
    InitializeLogStringOnceSet();
    ShaderLogRecorder log;
    // Fills indices 28 to 127 with 100 new names, none of which may log. The 128 names then take
    // up four words of 32.
    for (int i = 28; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(ShaderKeyword::Create(("K" + std::to_string(1000 + i)).c_str()), i);
    EXPECT_EQ(GetGlobalShaderState().keywords.wordCount, 4);
    EXPECT_TRUE(ShaderLogRecorder::Errors().empty());

    EXPECT_EQ(ShaderKeyword::Create("ONE_TOO_MANY"), 127);
    ASSERT_EQ(ShaderLogRecorder::Errors().size(), 1u);
    std::string expected = "Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                           "You will have to delete some shaders or make them use less keywords.\n"
                           "Keywords used in project now:";
    std::vector<std::string> names;
    for (int i = 0; i < kMaxShaderKeywords; ++i)
        names.push_back(ShaderKeyword::GetName(i));
    // The message lists the names in string order, not in index order, so the expected list is
    // sorted in the same way.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        expected += " " + name;
    EXPECT_EQ(ShaderLogRecorder::Errors()[0], expected);

    // The same name produces the same text and is not logged again, while another name makes a new
    // text and so a second error. Neither is registered: the count stays at 128.
    EXPECT_EQ(ShaderKeyword::Create("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderLogRecorder::Errors().size(), 1u);
    EXPECT_EQ(ShaderKeyword::Create("ANOTHER_ONE"), 127);
    EXPECT_EQ(ShaderLogRecorder::Errors().size(), 2u);
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), 128);
    CleanupLogStringOnceSet();
}

TEST_F(ShaderKeywordTest, NamesAreSortedShorterPrefixFirst)
{
    ShaderKeywordSet set;
    set.Enable(ShaderKeyword::Create("FOG_EXP2"));
    set.Enable(ShaderKeyword::Create("FOG_EXP"));
    set.Enable(ShaderKeyword::Create("A_NEW_ONE"));
    set.Enable(120); // no name: contributes nothing
    std::vector<std::string> names;
    ShaderKeywordSet::ToNames(set, names);
    // Bit 120 has no registered name and yields an empty string, which sorts first. FOG_EXP
    // precedes FOG_EXP2 because a prefix sorts before the longer name.
    EXPECT_EQ(names, (std::vector<std::string>{"", "A_NEW_ONE", "FOG_EXP", "FOG_EXP2"}));
    std::string joined;
    JoinSortedWithSpaces({"b", "a", "c"}, joined);
    EXPECT_EQ(joined, "a b c");
}

// With a word count of 1, only word 0 is merged: 0x1 | 0x6 = 0x7. Word 1 keeps 0x10 although the
// material has 0x3 there.
TEST_F(ShaderKeywordTest, ScopeAddsOnlyTheWordsInUseAndRestoresThem)
{
    ShaderKeywordState state;
    state.wordCount = 1;
    state.keywords.words[0] = 0x1u;
    state.keywords.words[1] = 0x10u;
    state.keywords.words[3] = 0x80000000u;
    const ShaderKeywordSet saved = state.keywords;
    ShaderKeywordSet material;
    material.words[0] = 0x6u;
    material.words[1] = 0x3u;
    {
        ShaderKeywordScope scope(state, material);
        EXPECT_EQ(state.keywords.words[0], 0x7u);
        EXPECT_EQ(state.keywords.words[1], 0x10u);
        EXPECT_EQ(state.keywords.words[3], 0x80000000u);
        // What the pass switches on is undone with it.
        state.keywords.words[2] = 0xFFu;
    }
    // Compares whole sets, so the 0xFF written to word 2 inside the scope must be gone as well,
    // even though that word lies beyond the word count.
    EXPECT_EQ(state.keywords, saved);
}
} // namespace
