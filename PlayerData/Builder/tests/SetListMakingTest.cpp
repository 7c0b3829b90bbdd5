// The set-list rule: the sample's file holds a set for every section number, after-turn slot and
// difficulty, the transition and tutorial slots, every set object type and nested groups; a
// malformed rule is refused with its reason and adds no file.

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "PlayerData/Builder/Internal/SetListMaking.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using SetListFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Chains the three steps of making a file from rule text: parse, find the "setList" member, make
// the files. It stops at the first step that fails, and why then holds that step's own reason, so
// a caller can compare one string whichever step refused. The first two exits leave files
// untouched.
bool SetListMake(const std::string& text, SetListFiles& files, std::string& why)
{
    JsonValue root;
    if (!JsonValue::Parse(text, root, why))
        return false;
    const JsonValue* setList = root.Find("setList");
    if (setList == nullptr)
    {
        why = "no setList";
        return false;
    }
    return MakeSetListFiles(*setList, files, why);
}

// Gathers the types of Items at any nesting level below node, and raises deepest to the deepest
// group met. depth is the number of groups already entered: a Group inside a Group under a set
// takes deepest to 1, then to 2. An Item with no Type child counts as type 0, the default given to
// as_int.
void SetListWalk(pugi::xml_node node, std::set<int>& types, int depth, int& deepest)
{
    for (pugi::xml_node child : node.children())
    {
        if (std::string(child.name()) == "Group")
        {
            deepest = std::max(deepest, depth + 1);
            SetListWalk(child, types, depth + 1, deepest);
        }
        else if (std::string(child.name()) == "Item")
            types.insert(child.child("Type").text().as_int(0));
    }
}
} // namespace

TEST(SetListMakingTest, TheSampleRuleCoversEverySlotTypeAndNesting)
{
    // The path is built from this source file's own: the three parent_path calls step from the
    // file to tests, then Builder, then PlayerData, giving PlayerData/Sources/setlist.json. Moving
    // this file to another depth breaks the lookup.
    const std::filesystem::path rule =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "Sources" / "setlist.json";
    std::ifstream in(rule, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    SetListFiles files;
    std::string why;
    // A failure has to end the test here, because files[0] is read right below.
    ASSERT_TRUE(SetListMake(text.str(), files, why)) << why;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, "XMLs/setlist.xml");

    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(files[0].second.data(), files[0].second.size()));
    std::set<std::string> sections;
    std::map<std::string, std::set<std::string>> slotKinds; // a slot's sets by their collection types
    std::map<std::string, int> slotSets;
    std::set<int> transitions;
    std::set<int> tutorials;
    std::set<int> types;
    std::set<std::string> ids;
    int deepest = 0;
    // A missing Sets root gives an empty loop, not a crash, as pugixml returns null nodes that
    // have no children. The count checks after the loop then fail.
    for (pugi::xml_node set : document.child("Sets").children("Set"))
    {
        const std::string section = set.child("Section").text().as_string();
        // The key below takes the last two characters; on a shorter text size() - 2 would wrap
        // around and substr would throw.
        ASSERT_GE(section.size(), 2u);
        EXPECT_TRUE(ids.insert(set.child("ID").text().as_string()).second) << "IDs are unique";
        if (set.child("SectionAfterTurn"))
        {
            // The key is number, turn and difficulty: a section ending in "01", turn 1 and
            // difficulty 3 give "01/1/3". It must match the "%02d/%d/%d" text built in the checks
            // below.
            const std::string key = section.substr(section.size() - 2) + "/" +
                                    set.child("SectionAfterTurn").text().as_string() + "/" +
                                    set.child("Difficulty").text().as_string();
            sections.insert(key);
            // Sets are counted apart from their kinds, because slotKinds drops duplicates: three
            // sets of one collection type would give a count of 3 but only one kind.
            ++slotSets[key];
            slotKinds[key].insert(set.child("CollectionTypes").text().as_string());
        }
        if (set.child("TransitionSection"))
            transitions.insert(set.child("TransitionSection").text().as_int());
        if (set.child("TutorialSection"))
            tutorials.insert(set.child("TutorialSection").text().as_int());
        SetListWalk(set, types, 0, deepest);
    }
    // That is 399 slots. The exact size together with the lookup of each expected key below also
    // proves that no unexpected slot exists.
    EXPECT_EQ(sections.size(), 19u * 7u * 3u);
    for (int n = 1; n <= 19; ++n)
        for (int k = 1; k <= 7; ++k)
            for (int d : {1, 3, 5})
            {
                char key[16];
                std::snprintf(key, sizeof(key), "%02d/%d/%d", n, k, d);
                EXPECT_EQ(sections.count(key), 1u) << key;
                // Three sets a slot, each its own pattern: the game deals one of them, so runs
                // differ.
                EXPECT_EQ(slotSets[key], 3) << key;
                EXPECT_EQ(slotKinds[key].size(), 3u) << key;
            }
    EXPECT_EQ(transitions, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(tutorials.empty());
    // Twelve types, both ends included; types was filled from Items directly in a set as well as
    // those inside groups.
    for (int type = -1; type <= 10; ++type)
        EXPECT_EQ(types.count(type), 1u) << "set object type " << type;
    EXPECT_GE(deepest, 2) << "a group inside a group";
}

// The game draws one of a slot's sets (section, turn, difficulty): "sets" gives each slot that many,
// each of its own pattern, the first the one a single set per slot would be.
TEST(SetListMakingTest, SeveralSetsPerSlotTakeThePatternsInTurn)
{
    // The patterns differ in collectionTypes, which then serves as a label: the value read back
    // from a made set tells which pattern it came from.
    const std::string patterns = R"("patterns": [{"collectionTypes": "1", "content": [{"item": "a", "path": "P", "pos": [0, 0, 0]}]},
        {"collectionTypes": "2", "content": [{"item": "b", "path": "P", "pos": [0, 0, 0]}]},
        {"collectionTypes": "3", "content": [{"item": "c", "path": "P", "pos": [0, 0, 0]}]}])";
    // Makes a rule with the given text spliced in at the end of its "sections" object and maps
    // each slot to its sets, in file order, as "ID:CollectionTypes". An empty text leaves the
    // "sets" member out. Here the slot key starts with the whole Section text, as in "s01/1/1".
    const auto slots = [&](const char* sets) {
        SetListFiles files;
        std::string why;
        const std::string rule = std::string(R"({"setList": {"file": "x.xml", "sections": {"section": "s", "numbers": [1, 2], "afterTurn": [1, 2], "difficulties": [1, 3])") +
                                 sets + "}, " + patterns + "}}";
        std::map<std::string, std::vector<std::string>> found;
        EXPECT_TRUE(SetListMake(rule, files, why)) << why;
        // EXPECT_TRUE does not stop the lambda, and ASSERT cannot be used where a value is
        // returned, so this check keeps files[0] from being read when nothing was made.
        if (files.size() != 1)
            return found;
        pugi::xml_document document;
        EXPECT_TRUE(document.load_buffer(files[0].second.data(), files[0].second.size()));
        for (pugi::xml_node set : document.child("Sets").children("Set"))
            found[std::string(set.child("Section").text().as_string()) + "/" + set.child("SectionAfterTurn").text().as_string() +
                  "/" + set.child("Difficulty").text().as_string()]
                .push_back(std::string(set.child("ID").text().as_string()) + ":" + set.child("CollectionTypes").text().as_string());
        return found;
    };
    const auto single = slots("");
    const auto three = slots(R"(, "sets": 3)");
    // Two numbers, two turns and two difficulties make 8 slots. Asking for three sets must
    // lengthen the lists in the slots, not add slots.
    ASSERT_EQ(single.size(), 8u);
    ASSERT_EQ(three.size(), 8u);
    for (const auto& [slot, sets] : three)
    {
        ASSERT_EQ(sets.size(), 3u) << slot;
        ASSERT_EQ(single.at(slot).size(), 1u) << slot;
        // The whole "ID:CollectionTypes" text is compared, so the first set must keep the plain ID
        // as well as the pattern.
        EXPECT_EQ(sets[0], single.at(slot)[0]) << "the first set is the single one: " << slot;
        // Cutting from the colon on leaves ":1", ":2" or ":3". With the IDs left in, the three
        // texts would differ even if the patterns were the same.
        const std::set<std::string> kinds{sets[0].substr(sets[0].find(':')), sets[1].substr(sets[1].find(':')),
                                          sets[2].substr(sets[2].find(':'))};
        EXPECT_EQ(kinds.size(), 3u) << "each set its own pattern: " << slot;
    }
    // Later sets carry their index from zero as a suffix, so the second set of section s01, turn
    // 1, difficulty 1 ends in "_s1".
    EXPECT_EQ(three.at("s01/1/1")[1].substr(0, three.at("s01/1/1")[1].find(':')), "s01_t1_d1_s1");
}

TEST(SetListMakingTest, MalformedRulesAreRefusedWithTheirReason)
{
    // A valid pattern, so that a case using it is refused for its other members and not for its
    // content.
    const std::string pattern = R"("patterns": [{"content": [{"item": "gem", "path": "P", "pos": [0, 0, 0]}]}])";
    struct Case
    {
        std::string rule;
        const char* why;
    };
    // Each rule breaks one thing, often by a single step past a limit: 20 where 19 is the last
    // number, turn 0 where 1 is the first, slot 5 after 4, type 11 after 10. The reasons are
    // compared as whole texts, so rewording a message in the maker means changing it here too.
    const Case cases[] = {
        {R"({"setList": {)" + pattern + "}}", "\"file\" needs a text"},
        {R"({"setList": {"file": "../x.xml", )" + pattern + "}}", "\"file\" needs a path inside the data folder"},
        {R"({"setList": {"file": "x.xml", "patterns": []}})", "\"patterns\" needs at least one pattern"},
        {R"({"setList": {"file": "x.xml", "sections": {"section": "s", "numbers": [1, 20], "afterTurn": [1, 7], "difficulties": [1]}, )" +
             pattern + "}}",
         "\"numbers\" needs [first, last] within 0 to 19"},
        {R"({"setList": {"file": "x.xml", "sections": {"section": "s", "numbers": [1, 2], "afterTurn": [0, 7], "difficulties": [1]}, )" +
             pattern + "}}",
         "\"afterTurn\" needs [first, last] within 1 to 7"},
        {R"({"setList": {"file": "x.xml", "sections": {"section": "s", "numbers": [1, 2], "afterTurn": [1, 7], "difficulties": [1], "sets": 0}, )" +
             pattern + "}}",
         "\"sets\" needs a count from 1 to 16"},
        {R"({"setList": {"file": "x.xml", "transitions": {"section": "t00", "slots": [0, 5]}, )" + pattern + "}}",
         "\"slots\" needs [first, last] within 0 to 4"},
        {R"({"setList": {"file": "x.xml", "tutorial": {"section": "t00", "slots": [0, 1]}, "patterns": [{"content": [{"item": "gem", "pos": [0, 0, 0]}]}]}})",
         "\"path\" needs a text"},
        {R"({"setList": {"file": "x.xml", "tutorial": {"section": "t00", "slots": [0, 1]}, "patterns": [{"content": [{"group": [0, 0], "content": []}]}]}})",
         "a group needs [x, y, z]"},
        {R"({"setList": {"file": "x.xml", "tutorial": {"section": "t00", "slots": [0, 1]}, "patterns": [{"content": [{"item": "g", "path": "P", "type": 11, "pos": [0, 0, 0]}]}]}})",
         "an item's \"type\" needs a set object type, -1 to 10"},
    };
    for (const Case& c : cases)
    {
        // Fresh for each case, so the emptiness check speaks of this rule alone. The checks are
        // EXPECTs, so one failing case does not hide the ones after it.
        SetListFiles files;
        std::string why;
        EXPECT_FALSE(SetListMake(c.rule, files, why)) << c.rule;
        EXPECT_EQ(why, c.why) << c.rule;
        EXPECT_TRUE(files.empty()) << c.rule;
    }
}
