#pragma once
// The kit's lightweight database: tables of typed cells kept by a database server, and the client
// that queries them, writes a row or removes it. Requests: 75 query, 76 update row, 77 remove row;
// replies: 78 (a table), 79 (unknown table), 80 (wrong password).
//
// Our encoding, all byte-aligned and little-endian; texts are [uint16 length][bytes]:
//   75 [75][prefix 3][table][u8 has password][password if set][u16 columns][column names]
//      [u16 filters, 0][u16 row ids][u32 row ids]
//   76 [76][prefix 3][table][u8 has password][password if set][u8 update mode][u8 has row id]
//      [u32 row id if set][u8 cells][cell: name, u8 type, value]
//   77 [77][table][u8 has password][password if set][u32 row id]
//   78 [78][u16 columns][column: name, u8 type][u32 rows][row: u32 id, per column a cell]
//   a cell in a table: [u8 type, kCellEmpty when empty] then its value: numeric a double, string a
//   text, binary [u32 length][bytes].
// Decoding is bounded: every length is checked against the bytes left, a table whose counts
// cannot fit in its bytes is refused whole.

#include "Platform/NetworkingKit/NetKitTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace NetKit
{
class Peer;
class BitStream;

enum PacketIdentifierDatabase : uint8_t
{
    kIdDatabaseQuery = 75,
    kIdDatabaseUpdateRow = 76,
    kIdDatabaseRemoveRow = 77,
    kIdDatabaseQueryReply = 78,
    kIdDatabaseUnknownTable = 79,
    kIdDatabaseIncorrectPassword = 80,
};

enum CellType : uint8_t
{
    kCellNumeric = 0,
    kCellString = 1,
    kCellBinary = 2,
    kCellEmpty = 255,
};

// One cell to write: a column, its type and its value.
struct CellUpdate
{
    std::string columnName;
    CellType type = kCellNumeric;
    double number = 0.0;
    // The text of a string cell or the bytes of a binary one.
    std::string bytes;

    bool operator==(const CellUpdate& other) const = default;
};

// A decoded table. Cells refer into the table's own copy of the packet bytes, so decoding a
// large list costs one copy and a pass over the lengths.
class Table
{
public:
    struct Cell
    {
        CellType type = kCellEmpty;
        double number = 0.0;
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct Column
    {
        std::string name;
        CellType type = kCellNumeric;
    };

    // False (the table left empty) when the bytes do not hold a whole table.
    bool Decode(const uint8_t* data, size_t length);
    void Clear();

    size_t GetColumnCount() const { return m_Columns.size(); }
    size_t GetRowCount() const { return m_RowIds.size(); }
    const Column& GetColumn(size_t index) const { return m_Columns[index]; }
    uint32_t GetRowId(size_t row) const { return m_RowIds[row]; }
    // Null when out of range.
    const Cell* GetCell(size_t row, size_t column) const;
    // The bytes of a string or binary cell.
    std::string_view GetBytes(const Cell& cell) const;

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<Column> m_Columns;
    std::vector<uint32_t> m_RowIds;
    std::vector<Cell> m_Cells; // row-major
};

// Writes a table reply as a server does (tests and the test servers).
struct TableRowToWrite
{
    uint32_t rowId = 0;
    std::vector<CellUpdate> cells; // one per column; type kCellEmpty for an empty cell
};
void WriteTableReply(BitStream& out, const std::vector<Table::Column>& columns,
                     const std::vector<TableRowToWrite>& rows);

// A request as the server reads it.
struct DatabaseRequest
{
    uint8_t identifier = 0;
    uint8_t prefix[3] = {};
    std::string table;
    bool hasPassword = false;
    std::string password;
    uint8_t updateMode = 0;
    bool hasRowId = false;
    uint32_t rowId = 0;
    std::vector<CellUpdate> cells;
    std::vector<std::string> columns;
    std::vector<uint32_t> rowIds;
};
// False for anything that is not a whole request.
bool ReadDatabaseRequest(const uint8_t* data, size_t length, DatabaseRequest& request);

// The client: attached to a peer, it sends the requests; replies arrive as packets to the engine.
class LightweightDatabaseClient
{
public:
    void Attach(Peer& peer) { m_Peer = &peer; }
    void Detach() { m_Peer = nullptr; }
    bool IsAttached() const { return m_Peer != nullptr; }

    bool QueryTable(const uint8_t prefix[3], const std::string& table, const char* password,
                    const std::vector<std::string>& columns, const std::vector<uint32_t>& rowIds,
                    const SystemAddress& server);
    bool UpdateRow(const uint8_t prefix[3], const std::string& table, const char* password, uint8_t updateMode,
                   const uint32_t* rowId, const std::vector<CellUpdate>& cells, const SystemAddress& server);
    bool RemoveRow(const std::string& table, const char* password, uint32_t rowId, const SystemAddress& server);

private:
    Peer* m_Peer = nullptr;
};
} // namespace NetKit
