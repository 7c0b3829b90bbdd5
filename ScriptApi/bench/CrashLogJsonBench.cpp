// The crash log's JSON codec on a generated document of about 1 MiB (objects, arrays, strings with
// escapes and non-ASCII text, integers and fractions), read and written, against JsonCpp's reader
// and writer on the same text in the same run.
#include "ScriptApi/bench/CoreCallsBenchSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/CrashLog/Json.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <memory>
#include <random>
#include <string>

namespace
{
// The document's text: an array of records, each an object of a dozen members.
std::string CrashLogBenchText()
{
    // Built on the first call and kept, so all four benchmarks work on the same text. The timed
    // loops use copies or references made beforehand.
    static const std::string text = []
    {
        // The fixed seed makes one build produce the same document on every run. The order in
        // which the random() calls inside one chained + expression are evaluated is left to the
        // compiler, so another compiler may place the numbers differently.
        std::mt19937 random(7);
        std::string out = "[";
        // The size is tested before each record, so the loop stops at the first record that
        // reaches 1,048,576 bytes and the text runs over by less than one record and the closing
        // bracket.
        for (int record = 0; out.size() < (1u << 20); ++record)
        {
            if (record != 0)
                out += ",";
            out += "{\"id\":" + std::to_string(int64_t(random()) - 2000000000) + ",\"ratio\":" +
                   std::to_string(random() % 100000) + "." + std::to_string(random() % 1000 + 1) +
                   ",\"ok\":" + (random() % 2 ? "true" : "false") + ",\"none\":null,\"name\":\"record " +
                   std::to_string(record) + " \\\"quoted\\\" \\\\ tab\\t line\\n caf\\u00e9 \\u4e2d\"" +
                   ",\"tags\":[\"a\",\"b\\/c\",\"d\"],\"values\":[";
            // g++ 12 reports an overlapping copy when a literal is put before a moved string; the
            // library's insert copies into a fresh buffer or moves with memmove, never overlapping.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            for (int i = 0; i < 8; ++i)
                out += (i ? "," : "") + std::to_string(random() % 10000);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            out += "],\"nested\":{\"x\":1.25,\"y\":-3,\"z\":\"deep\",\"w\":[{\"k\":\"v\"}]},"
                   "\"message\":\"NullReferenceException: Object reference not set at Game.Run:Update()\"}";
        }
        return out + "]";
    }();
    return text;
}

void BM_CrashLogJsonDeserialize(benchmark::State& state)
{
    EnsureCoreCallsBenchStarted();
    Managed::StringObject* text = Managed::StringNew(CrashLogBenchText().c_str());
    // The handle keeps the input string alive while each Deserialize allocates and may trigger a
    // collection. It is freed only after the loop.
    const Managed::GCHandle kept = Managed::GCHandleNew(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvexEngine::CrashLog::Json::Deserialize(text));
    Managed::GCHandleFree(kept);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CrashLogBenchText().size()));
}
BENCHMARK(BM_CrashLogJsonDeserialize)->Unit(benchmark::kMillisecond);

// Needs no managed runtime, since JsonCpp reads straight from the std::string.
void BM_CrashLogJsonCppRead(benchmark::State& state)
{
    const std::string& text = CrashLogBenchText();
    ::Json::CharReaderBuilder builder;
    const std::unique_ptr<::Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state)
    {
        ::Json::Value value;
        // The value and the error text are new in each pass, so freeing the parsed tree counts in
        // this time, while the managed side leaves its old results to the collector.
        std::string errors;
        benchmark::DoNotOptimize(reader->parse(text.data(), text.data() + text.size(), &value, &errors));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CrashLogJsonCppRead)->Unit(benchmark::kMillisecond);

void BM_CrashLogJsonSerialize(benchmark::State& state)
{
    EnsureCoreCallsBenchStarted();
    // Parsed once outside the loop, so only the writing is timed. The handle then holds the root,
    // and through it the whole tree.
    Managed::ObjectHeader* value = OrvexEngine::CrashLog::Json::Deserialize(Managed::StringNew(CrashLogBenchText().c_str()));
    const Managed::GCHandle kept = Managed::GCHandleNew(value);
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvexEngine::CrashLog::Json::Serialize(value));
    Managed::GCHandleFree(kept);
    // Counts the size of the source text and not of the written output, the same measure as in the
    // other three benchmarks, so their rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(CrashLogBenchText().size()));
}
BENCHMARK(BM_CrashLogJsonSerialize)->Unit(benchmark::kMillisecond);

void BM_CrashLogJsonCppWrite(benchmark::State& state)
{
    const std::string& text = CrashLogBenchText();
    ::Json::CharReaderBuilder readers;
    const std::unique_ptr<::Json::CharReader> reader(readers.newCharReader());
    ::Json::Value value;
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    ::Json::StreamWriterBuilder writers;
    // An empty indentation makes JsonCpp write compact output, without line breaks or indents.
    writers["indentation"] = "";
    // writeString creates a new writer and a new output string on each call, so both are part of
    // the measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(::Json::writeString(writers, value));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CrashLogJsonCppWrite)->Unit(benchmark::kMillisecond);
} // namespace
