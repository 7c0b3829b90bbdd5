/*
 * Expands a small JSON rule into one XML document of sets. The work runs in three stages: patterns
 * are collected as pointers into the rule, a flat list of sets is built from sections, then
 * transitions, then tutorial slots, and that list is written out with a pattern's content in each
 * set. The order of the list matters, because a set without a pattern of its own takes one by its
 * place. Text is gathered in a local string and handed over at the very end, so a failure on the
 * way adds no file.
 */
#include "PlayerData/Builder/Internal/SetListMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"

#include <charconv>
#include <cstdio>

namespace
{
// Nesting of groups the rule may give; the file's reader walks it recursively.
constexpr int kSetListMaxGroupDepth = 16;

// Borrows content from the rule's JSON tree, so it must not outlive the setList argument. An empty
// collectionTypes means the element is left out.
struct SetListPattern
{
    std::string collectionTypes;
    const JsonValue* content = nullptr;
};

// to_chars gives the shortest text that reads back as the same double, without regard to the
// locale: 0.1 becomes "0.1", never "0,1". It writes no terminator, so the string is cut at
// result.ptr.
std::string SetListNumber(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Works one character at a time, so the "&" of an entity just written is not escaped again:
// "a<b&c" becomes "a&lt;b&amp;c". Quotes pass unchanged, which is enough for element text but not
// for attributes.
void SetListEscape(const std::string& text, std::string& out)
{
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
}

// Only the value is escaped; name goes out as it stands and must be a valid element name, as the
// literals passed here are.
void SetListElement(const char* name, const std::string& value, const std::string& indent, std::string& out)
{
    out += indent + "<" + name + ">";
    SetListEscape(value, out);
    out += std::string("</") + name + ">\n";
}

// A null value is allowed and reported like a wrong shape, so callers can pass the result of Find
// directly. After a failure xyz may be partly filled and must not be used.
bool SetListVector(const JsonValue* value, double (&xyz)[3], const std::string& what, std::string& why)
{
    if (value == nullptr || !value->IsArray() || value->Size() != 3)
    {
        why = what + " needs [x, y, z]";
        return false;
    }
    for (size_t i = 0; i < 3; ++i)
    {
        if (!(*value)[i].IsNumber())
        {
            why = what + " needs numbers";
            return false;
        }
        xyz[i] = (*value)[i].AsDouble();
    }
    return true;
}

// Appends the inclusive range to out: [2, 4] adds 2, 3 and 4, and [3, 3] adds 3. A reversed pair
// is refused, so success adds at least one number. The limits are checked before the loop, which
// also bounds how many entries it can add.
bool SetListRange(const JsonValue& owner, const char* key, int64_t low, int64_t high, std::vector<int64_t>& out,
                  std::string& why)
{
    const JsonValue* range = owner.Find(key);
    if (range == nullptr || !range->IsArray() || range->Size() != 2 || !(*range)[0].IsInteger() ||
        !(*range)[1].IsInteger() || (*range)[0].AsInt64() > (*range)[1].AsInt64() || (*range)[0].AsInt64() < low ||
        (*range)[1].AsInt64() > high)
    {
        why = std::string("\"") + key + "\" needs [first, last] within " + std::to_string(low) + " to " +
              std::to_string(high);
        return false;
    }
    for (int64_t i = (*range)[0].AsInt64(); i <= (*range)[1].AsInt64(); ++i)
        out.push_back(i);
    return true;
}

bool SetListText(const JsonValue& owner, const char* key, std::string& out, std::string& why)
{
    const JsonValue* text = owner.Find(key);
    if (text == nullptr || !text->IsString())
    {
        why = std::string("\"") + key + "\" needs a text";
        return false;
    }
    out = text->AsString();
    return true;
}

// Writes the entries in order and calls itself for the content of a group, with two more spaces of
// indent. Checking and writing happen in the same pass, so on failure out ends in an unfinished
// element and the caller has to drop it.
bool SetListContent(const JsonValue& content, const std::string& indent, int depth, std::string& out, std::string& why)
{
    if (!content.IsArray())
    {
        why = "\"content\" needs an array";
        return false;
    }
    for (size_t i = 0; i < content.Size(); ++i)
    {
        const JsonValue& node = content[i];
        double xyz[3];
        if (!node.IsObject())
        {
            why = "a content entry needs an object";
            return false;
        }
        // "group" decides the kind of entry: with it present, an "item" in the same object is not
        // looked at.
        if (const JsonValue* group = node.Find("group"))
        {
            const JsonValue* inner = node.Find("content");
            // The outermost call passes depth 0, so groups at depths 0 to 15 are accepted, 16 in
            // all, and a seventeenth inside them is refused.
            if (depth >= kSetListMaxGroupDepth)
            {
                why = "groups nest at most " + std::to_string(kSetListMaxGroupDepth) + " deep";
                return false;
            }
            // When both the position and the content are bad, the message about the content
            // replaces the one SetListVector left.
            if (!SetListVector(group, xyz, "a group", why) || inner == nullptr)
            {
                if (inner == nullptr)
                    why = "a group needs \"content\"";
                return false;
            }
            out += indent + "<Group>\n";
            SetListElement("PosX", SetListNumber(xyz[0]), indent + "  ", out);
            SetListElement("PosY", SetListNumber(xyz[1]), indent + "  ", out);
            SetListElement("PosZ", SetListNumber(xyz[2]), indent + "  ", out);
            if (!SetListContent(*inner, indent + "  ", depth + 1, out, why))
                return false;
            out += indent + "</Group>\n";
            continue;
        }
        std::string name;
        std::string path;
        if (!SetListText(node, "item", name, why) || !SetListText(node, "path", path, why) ||
            !SetListVector(node.Find("pos"), xyz, "an item", why))
            return false;
        const JsonValue* type = node.Find("type");
        // The type is optional; without it no "Type" element is written, which is not the same as
        // writing -1.
        if (type != nullptr && (!type->IsInteger() || type->AsInt64() < -1 || type->AsInt64() > 10))
        {
            why = "an item's \"type\" needs a set object type, -1 to 10";
            return false;
        }
        out += indent + "<Item>\n";
        SetListElement("Name", name, indent + "  ", out);
        if (type != nullptr)
            SetListElement("Type", std::to_string(type->AsInt64()), indent + "  ", out);
        SetListElement("Path", path, indent + "  ", out);
        SetListElement("PosX", SetListNumber(xyz[0]), indent + "  ", out);
        SetListElement("PosY", SetListNumber(xyz[1]), indent + "  ", out);
        SetListElement("PosZ", SetListNumber(xyz[2]), indent + "  ", out);
        out += indent + "</Item>\n";
    }
    return true;
}

// One set before it is written. In afterTurn, tutorial and transition, -1 means that the element
// is left out; difficulty is written for every set, so transition and tutorial sets carry the
// default 1.
struct SetListSet
{
    std::string id;
    std::string section;
    int64_t difficulty = 1;
    int64_t afterTurn = -1;
    int64_t tutorial = -1;
    int64_t transition = -1;
    int64_t pattern = -1; // -1: the set's place in the list picks it
};
} // namespace

bool MakeSetListFiles(const JsonValue& setList, std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                      std::string& why)
{
    if (!setList.IsObject())
    {
        why = "\"setList\" needs an object";
        return false;
    }
    std::string file;
    if (!SetListText(setList, "file", file, why))
        return false;
    if (file.empty() || file.front() == '/' || file.find("..") != std::string::npos)
    {
        why = "\"file\" needs a path inside the data folder";
        return false;
    }

    std::vector<SetListPattern> patterns;
    const JsonValue* patternList = setList.Find("patterns");
    // The list must not be empty, because its size is the divisor when patterns are dealt out
    // below.
    if (patternList == nullptr || !patternList->IsArray() || patternList->Size() == 0)
    {
        why = "\"patterns\" needs at least one pattern";
        return false;
    }
    for (size_t i = 0; i < patternList->Size(); ++i)
    {
        const JsonValue& pattern = (*patternList)[i];
        SetListPattern made;
        // Only the presence of "content" is tested here; its entries are checked when a set that
        // uses the pattern is written.
        made.content = pattern.IsObject() ? pattern.Find("content") : nullptr;
        if (made.content == nullptr)
        {
            why = "a pattern needs \"content\"";
            return false;
        }
        if (pattern.Find("collectionTypes") != nullptr && !SetListText(pattern, "collectionTypes", made.collectionTypes, why))
            return false;
        patterns.push_back(made);
    }

    std::vector<SetListSet> sets;
    if (const JsonValue* sections = setList.Find("sections"))
    {
        std::string prefix;
        std::vector<int64_t> numbers;
        std::vector<int64_t> afterTurns;
        // The short-circuit order keeps the first failure's message in why.
        if (!sections->IsObject() || !SetListText(*sections, "section", prefix, why) ||
            !SetListRange(*sections, "numbers", 0, 19, numbers, why) || !SetListRange(*sections, "afterTurn", 1, 7, afterTurns, why))
            return false;
        // Sets per slot (section, turn, difficulty): the game draws one of a slot's sets, so one
        // set per slot deals the same track every run.
        int64_t setsPerSlot = 1;
        if (const JsonValue* count = sections->Find("sets"))
        {
            if (!count->IsInteger() || count->AsInt64() < 1 || count->AsInt64() > 16)
            {
                why = "\"sets\" needs a count from 1 to 16";
                return false;
            }
            setsPerSlot = count->AsInt64();
        }
        const JsonValue* difficulties = sections->Find("difficulties");
        if (difficulties == nullptr || !difficulties->IsArray() || difficulties->Size() == 0)
        {
            why = "\"difficulties\" needs a list of integers";
            return false;
        }
        // Counts slots, not sets, across all three loops, with difficulty changing fastest. The
        // count sets the first pattern of a slot.
        size_t slotCount = 0;
        for (int64_t number : numbers)
            for (int64_t afterTurn : afterTurns)
                for (size_t d = 0; d < difficulties->Size(); ++d)
                {
                    if (!(*difficulties)[d].IsInteger())
                    {
                        why = "\"difficulties\" needs a list of integers";
                        return false;
                    }
                    char digits[8];
                    // Two digits with a leading zero: prefix "jungle_" and number 7 give section
                    // "jungle_07", and turn 2 with difficulty 3 gives the ID "jungle_07_t2_d3".
                    std::snprintf(digits, sizeof(digits), "%02d", static_cast<int>(number));
                    SetListSet set;
                    set.section = prefix + digits;
                    set.difficulty = (*difficulties)[d].AsInt64();
                    set.afterTurn = afterTurn;
                    set.id = set.section + "_t" + std::to_string(afterTurn) + "_d" + std::to_string(set.difficulty);
                    // The first of a slot's sets is the one a single set per slot would be; the
                    // others take the patterns that follow it.
                    const int64_t first = static_cast<int64_t>(slotCount++);
                    for (int64_t v = 0; v < setsPerSlot; ++v)
                    {
                        SetListSet variant = set;
                        // With 3 patterns and 2 sets per slot, slot 0 takes patterns 0 and 1, slot
                        // 1 takes 1 and 2, and slot 2 takes 2 and 0. Counting by place in the list
                        // would instead move a slot's first pattern whenever "sets" changes.
                        variant.pattern = (first + v) % static_cast<int64_t>(patterns.size());
                        // The first set keeps the plain ID, so raising "sets" from 1 adds IDs
                        // ending in "_s1" and up without renaming the existing ones.
                        if (v > 0)
                            variant.id += "_s" + std::to_string(v);
                        sets.push_back(variant);
                    }
                }
    }
    // Describes one optional member of the rule: its key, its highest slot number and the
    // SetListSet field that receives the number. The member pointer lets one loop serve both
    // kinds.
    struct Slots
    {
        const char* key;
        int64_t last;
        int64_t SetListSet::*slot;
    };
    // Transitions go before tutorials; swapping them would change the patterns both get, since
    // these sets are dealt by place.
    for (const Slots& slots : {Slots{"transitions", 4, &SetListSet::transition}, Slots{"tutorial", 39, &SetListSet::tutorial}})
    {
        const JsonValue* owner = setList.Find(slots.key);
        if (owner == nullptr)
            continue;
        std::string section;
        std::vector<int64_t> numbers;
        if (!owner->IsObject() || !SetListText(*owner, "section", section, why) ||
            !SetListRange(*owner, "slots", 0, slots.last, numbers, why))
            return false;
        for (int64_t number : numbers)
        {
            SetListSet set;
            // The section text is shared by all slots of the kind, without digits added; the slot
            // number goes into the ID, such as "tutorial_5", and into the chosen field.
            set.section = section;
            set.*slots.slot = number;
            set.id = std::string(slots.key) + "_" + std::to_string(number);
            sets.push_back(set);
        }
    }

    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Sets>\n";
    for (size_t i = 0; i < sets.size(); ++i)
    {
        const SetListSet& set = sets[i];
        // The place i counts the section sets too: after 10 of them, with 4 patterns, the first
        // transition set has i = 10 and takes pattern 2.
        const SetListPattern& pattern =
            patterns[set.pattern >= 0 ? static_cast<size_t>(set.pattern) : i % patterns.size()];
        out += "  <Set>\n";
        SetListElement("ID", set.id, "    ", out);
        SetListElement("Section", set.section, "    ", out);
        if (!pattern.collectionTypes.empty())
            SetListElement("CollectionTypes", pattern.collectionTypes, "    ", out);
        SetListElement("Difficulty", std::to_string(set.difficulty), "    ", out);
        if (set.afterTurn != -1)
            SetListElement("SectionAfterTurn", std::to_string(set.afterTurn), "    ", out);
        if (set.tutorial != -1)
            SetListElement("TutorialSection", std::to_string(set.tutorial), "    ", out);
        if (set.transition != -1)
            SetListElement("TransitionSection", std::to_string(set.transition), "    ", out);
        // Content is expanded anew for each set, so a pattern shared by many sets is repeated in
        // full in the file.
        if (!SetListContent(*pattern.content, "    ", 0, out, why))
            return false;
        out += "  </Set>\n";
    }
    out += "</Sets>\n";
    files.emplace_back(file, std::vector<uint8_t>(out.begin(), out.end()));
    return true;
}
