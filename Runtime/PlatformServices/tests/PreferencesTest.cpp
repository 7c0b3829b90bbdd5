/*
 * Checks reading and writing preferences through the global functions and through a
 * MemoryPreferencesStore alone. The first test installs its own store, so SetPrefString,
 * GetPrefBool and the rest act on it, and goes back to the process default at the end. The second
 * calls its store directly and leaves the global one alone.
 */
#include "Runtime/PlatformServices/PreferencesStore.h"

#include <gtest/gtest.h>

namespace
{
TEST(PreferencesTest, BooleansAreExactlyYesAndNo)
{
    struct Case
    {
        const char* stored; // null: key absent
        bool defaultValue;
        bool expected;
    };
    // Stored text other than the exact "yes" or "no" yields the default: "YES" gives false or true
    // as the default does.
    const Case cases[] = {
        {"yes", false, true}, {"no", true, false}, {"YES", false, false}, {"YES", true, true},
        {"No", true, true},   {"", true, true},    {nullptr, true, true}, {nullptr, false, false},
    };
    MemoryPreferencesStore store;
    SetPreferencesStore(&store);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        if (c.stored)
            SetPrefString("flag", c.stored);
        else
            store.DeleteKey("flag");
        EXPECT_EQ(GetPrefBool("flag", c.defaultValue), c.expected);
    }
    SetPrefBool("flag", true);
    EXPECT_EQ(GetPrefString("flag"), "yes");
    SetPrefBool("flag", false);
    EXPECT_EQ(GetPrefString("flag"), "no");
    EXPECT_EQ(GetPrefString("absent"), "");
    // The store is a local, so it must be uninstalled before it goes out of scope.
    SetPreferencesStore(nullptr);
    EXPECT_FALSE(GetPreferencesStore().HasKey("flag")); // back on the process default
}

TEST(PreferencesTest, MemoryStoreKeepsOneKindPerKey)
{
    MemoryPreferencesStore store;
    store.SetInt("n", 5);
    store.SetString("s", "123");
    EXPECT_EQ(store.GetInt("n", -1), 5);
    EXPECT_EQ(store.GetString("n", "default"), "default");
    EXPECT_EQ(store.GetInt("s", -1), -1);
    EXPECT_EQ(store.GetString("s", ""), "123");
    EXPECT_TRUE(store.HasKey("n"));
    store.DeleteKey("n");
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("n"));
    EXPECT_EQ(store.GetString("gone", ""), "");
}
} // namespace
