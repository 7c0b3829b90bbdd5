// The set list's reader: ReadXml of a generated 5,000-set file (each set with a group, four items
// and the usual set elements) against loading the same text with pugixml alone and walking every
// element's name and text, with the collected heap's bytes per read.

#include "Game/UI/bench/UIScriptWorldBenchSupport.h"
#include "Game/World/SectionSetManager.h"

#include "Runtime/PlatformServices/Files/PlayerFolders.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The check in BM_SetListReadXml looks for the last ID, set_4999, so it has to change with this
// count.
constexpr int kSetListBenchSets = 5000;

std::string SetListBenchItem(int index, const char* name, int type, float z)
{
    std::ostringstream out;
    // PosX cycles through three values: index 0 gives -2, index 1 gives 0 and index 2 gives 2.
    out << "<Item><Name>" << name << "</Name><Type>" << type << "</Type><Path>Pickups</Path><PosX>" << (index % 3 - 1) * 2
        << "</PosX><PosY>0.5</PosY><PosZ>" << z << "</PosZ></Item>";
    return out.str();
}

std::string SetListBenchText()
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Sets>\n";
    // Every value follows from the index, so each run reads the same text. Set 100, for example,
    // gets section jungle_00, difficulty 3, section after turn 3, tutorial section 2 and
    // transition section 1.
    for (int i = 0; i < kSetListBenchSets; ++i)
    {
        char section[16];
        std::snprintf(section, sizeof(section), "jungle_%02d", i % 20);
        out << "<Set><ID>set_" << i << "</ID><Section>" << section << "</Section><CollectionTypes>0,3</CollectionTypes>"
            << "<Difficulty>" << (i % 3) * 2 + 1 << "</Difficulty><SectionAfterTurn>" << i % 7 + 1 << "</SectionAfterTurn>";
        // Every 50th set has a tutorial number, 100 sets in all, and the numbers start again from
        // 0 at set 2000. Every 100th set carries a transition number as well.
        if (i % 50 == 0)
            out << "<TutorialSection>" << (i / 50) % 40 << "</TutorialSection>";
        if (i % 100 == 0)
            out << "<TransitionSection>" << (i / 100) % 5 << "</TransitionSection>";
        out << "<Group><PosX>0</PosX><PosY>0</PosY><PosZ>10</PosZ>" << SetListBenchItem(i, "collectable_gem_white", 0, 0.0f)
            << SetListBenchItem(i, "collectable_gem_white", 0, 2.5f) << "</Group>"
            << SetListBenchItem(i, "obstacle_slide", 2, 20.0f) << SetListBenchItem(i, "gadget", 1, 30.0f)
            << "</Set>\n";
    }
    out << "</Sets>\n";
    return out.str();
}

struct SetListBenchWorld : UIScriptWorldBench::ScriptWorld
{
    std::filesystem::path m_Root;
    std::string m_Text;
    cSectionSetManager* m_Manager = nullptr;

    SetListBenchWorld()
    {
        RegisterApplicationInternalCalls();
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-setlist-bench-XXXXXX";
        m_Root = mkdtemp(pattern);
        // The folder root is redirected before the manager exists, so that ReadXml looks in the
        // temporary folder.
        SetPlatformFolderRoot(m_Root.string());
        std::filesystem::create_directories(m_Root / "Data" / "XMLs");
        m_Text = SetListBenchText();
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before anything reads it.
        std::ofstream(m_Root / "Data" / "XMLs" / "setlist.xml", std::ios::binary) << m_Text;
        m_Manager = Add<cSectionSetManager>(Made("Sections Manager", nullptr));
    }
    ~SetListBenchWorld()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
};

SetListBenchWorld& SetListBench()
{
    static SetListBenchWorld* s_World = new SetListBenchWorld();
    return *s_World;
}

void BM_SetListReadXml(benchmark::State& state)
{
    SetListBenchWorld& world = SetListBench();
    RecordingScripts::LogCapture log; // "Done Reading" stays off the console
    size_t heapBytes = 0;
    int64_t reads = 0;
    for (auto _ : state)
    {
        // This counter is the total allocated since the start, not the live size, so a collection
        // during the read does not lower the difference.
        const size_t before = GC_get_total_bytes();
        world.m_Manager->ReadXml();
        heapBytes += GC_get_total_bytes() - before;
        ++reads;
        RecordingScripts::LogCapture::Clear();
    }
    state.counters["heap_bytes_per_read"] = benchmark::Counter(static_cast<double>(heapBytes) / static_cast<double>(reads));
    // Finding the last set shows that the reader got through the whole file. The lookup runs once
    // after the loop, so it adds to neither the time nor the byte count.
    if (!world.m_Manager->m_SectionSets || world.m_Manager->m_SectionSets->GetSetWithID(Managed::StringNew("set_4999")) == nullptr)
        state.SkipWithError("the file was not read");
}
BENCHMARK(BM_SetListReadXml)->Unit(benchmark::kMillisecond);

// The baseline: the same text parsed by pugixml from the file, every element's name and text read.
void BM_SetListPugixmlWalk(benchmark::State& state)
{
    SetListBenchWorld& world = SetListBench();
    const std::string path = (world.m_Root / "Data" / "XMLs" / "setlist.xml").string();
    size_t seen = 0;
    for (auto _ : state)
    {
        // Declared inside the loop, so loading the file, building the tree and freeing it are
        // timed on each pass.
        pugi::xml_document document;
        if (!document.load_file(path.c_str()))
        {
            state.SkipWithError("the file does not parse");
            return;
        }
        struct Walker : pugi::xml_tree_walker
        {
            size_t m_Bytes = 0;
            bool for_each(pugi::xml_node& node) override
            {
                // Only elements count, not the text nodes below them. An element without text of
                // its own, such as Group, yields an empty string and adds just its name.
                if (node.type() == pugi::node_element)
                    m_Bytes += std::strlen(node.name()) + std::strlen(node.text().get());
                // Returning false would stop the traversal early.
                return true;
            }
        } walker;
        document.traverse(walker);
        seen += walker.m_Bytes;
        // The sum is used nowhere else, so this keeps the compiler from dropping the walk.
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_SetListPugixmlWalk)->Unit(benchmark::kMillisecond);
} // namespace
