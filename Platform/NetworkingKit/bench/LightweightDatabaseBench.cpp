// Decoding a host-list table of 500 rows (13 cells each, as the master server sends them) against
// copying the same bytes with memcpy.

#include "Platform/NetworkingKit/BitStream.h"
#include "Platform/NetworkingKit/LightweightDatabase.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds its input with the kit's own table writer, so the decoder gets the real layout. The
// contents depend on the row index alone, which gives both benchmarks identical bytes.
std::vector<uint8_t> HostListBytes()
{
    using namespace NetKit;
    const std::vector<Table::Column> columns = {
        {"__SystemAddress", kCellBinary}, {"__SystemGuid", kCellString}, {"__RowCreationTime", kCellNumeric},
        {"__RowLastUpdateTime", kCellNumeric}, {"NAT", kCellNumeric}, {"Game name", kCellString},
        {"Connected players", kCellNumeric}, {"Player limit", kCellNumeric}, {"Password protected", kCellNumeric},
        {"IP address", kCellBinary}, {"Port", kCellNumeric}, {"Comment", kCellString}, {"__GUID", kCellString},
    };
    std::vector<TableRowToWrite> rows(500);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // A cell carries either a number or bytes, depending on its type; the other one is passed
        // as zero or empty.
        auto cell = [](CellType type, double number, std::string bytes) {
            CellUpdate c;
            c.type = type;
            c.number = number;
            c.bytes = std::move(bytes);
            return c;
        };
        // Splitting at 250 keeps the last part within an address byte: row 499 becomes 10.0.1.249.
        std::string address = "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        // Pads the text with zero bytes to a fixed 32, so that for row 499 ten characters are
        // followed by 22 zeros.
        address.resize(32, '\0');
        rows[i].rowId = uint32_t(i + 1);
        // Cells match columns by position, so both lists must keep the same order and the same 13
        // entries.
        rows[i].cells = {cell(kCellBinary, 0, std::string(6, '\1')),
                         cell(kCellString, 0, std::to_string(1000000 + i)),
                         cell(kCellNumeric, double(i), {}),
                         cell(kCellNumeric, double(i), {}),
                         cell(kCellNumeric, 1, {}),
                         cell(kCellString, 0, "Game room number " + std::to_string(i)),
                         cell(kCellNumeric, 3, {}),
                         cell(kCellNumeric, 8, {}),
                         cell(kCellNumeric, 0, {}),
                         cell(kCellBinary, 0, address),
                         cell(kCellNumeric, 25000 + double(i), {}),
                         cell(kCellString, 0, "A comment for the room"),
                         cell(kCellString, 0, std::to_string(9000000 + i))};
    }
    BitStream out;
    WriteTableReply(out, columns, rows);
    // The reply's first byte is skipped, as Decode is given the data that follows it.
    return std::vector<uint8_t>(out.GetData() + 1, out.GetData() + out.GetNumberOfBytesUsed());
}

// The input is built before the timed loop, so only decoding is measured. One table serves all
// iterations, so each decode after the first starts from a table already filled.
void BM_HostListDecode(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = HostListBytes();
    NetKit::Table table;
    for (auto _ : state)
    {
        const bool decoded = table.Decode(bytes.data(), bytes.size());
        // Uses the result so that the call cannot be optimised away.
        benchmark::DoNotOptimize(decoded);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_HostListDecode);

// Gives the lower bound for the decoder: moving the same bytes once without interpreting them.
void BM_HostListMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = HostListBytes();
    // Allocated outside the loop, so the timing holds the copy and no allocation.
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    // Counted the same way as in the decoding benchmark, which makes the two throughput figures
    // directly comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_HostListMemcpy);
} // namespace
