/*
 * Encodes and decodes the binary messages of a small table database: query, update and remove
 * requests, and the table sent in reply. Writers append whole bytes to a BitStream and readers
 * walk the received bytes with a Cursor, so both sides must keep the same field order and widths.
 * LightweightDatabaseClient builds a request and sends it through its peer, and
 * ReadDatabaseRequest takes one apart. WriteTableReply writes the answer, which Table::Decode
 * turns into rows and cells. Row and column counts are checked against the bytes left before
 * memory is sized by them.
 */
#include "Platform/NetworkingKit/LightweightDatabase.h"

#include "Platform/NetworkingKit/BitStream.h"
#include "Platform/NetworkingKit/Peer.h"

#include <cstring>
#include <limits>

namespace NetKit
{
namespace
{
// Reads byte-aligned values; every read checks the bytes left and a failed read sticks.
class Cursor
{
public:
    // Keeps only the pointer, so the bytes must outlive the cursor.
    Cursor(const uint8_t* data, size_t length) : m_Data(data), m_Left(length) {}

    bool Ok() const { return m_Ok; }
    size_t Left() const { return m_Left; }
    size_t Position(const uint8_t* base) const { return size_t(m_Data - base); }

    // A failed read returns zero, so a caller can read several fields in a row and test Ok() once,
    // before relying on them.
    template <class T> T Read()
    {
        T value{};
        if (!Take(sizeof(T)))
            return value;
        // Take has already moved on, so the value lies just behind m_Data. It is copied because
        // the address may not be aligned for T.
        std::memcpy(&value, m_Data - sizeof(T), sizeof(T));
        return value;
    }
    // The start of `count` bytes, or null (and the cursor failed).
    const uint8_t* Skip(size_t count) { return Take(count) ? m_Data - count : nullptr; }
    std::string ReadText()
    {
        // If the length cannot be read it is 0, and Skip still fails because the failure sticks.
        // Only Ok() tells that from a text that is really empty.
        const uint16_t length = Read<uint16_t>();
        const uint8_t* bytes = Skip(length);
        return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
    }

private:
    bool Take(size_t count)
    {
        // Testing m_Ok first keeps a shorter read from succeeding after a failed one, at a
        // position that no longer matches the fields.
        if (!m_Ok || count > m_Left)
        {
            m_Ok = false;
            return false;
        }
        m_Data += count;
        m_Left -= count;
        return true;
    }

    const uint8_t* m_Data;
    size_t m_Left;
    bool m_Ok = true;
};

void WriteText(BitStream& out, std::string_view text)
{
    // The length prefix has 16 bits, so a text of 70000 bytes is cut to its first 65535.
    const size_t length = text.size() < 0xFFFF ? text.size() : 0xFFFF;
    out.Write<uint16_t>(uint16_t(length));
    out.WriteBytes(text.data(), length);
}

void WritePassword(BitStream& out, const char* password)
{
    // Null and the empty string both go out as a single 0 byte, so the reader cannot tell them
    // apart.
    const bool has = password != nullptr && *password != '\0';
    out.Write<uint8_t>(has ? 1 : 0);
    if (has)
        WriteText(out, password);
}

void WriteCellValue(BitStream& out, const CellUpdate& cell)
{
    // The type byte is the caller's to write. A string has a 16-bit length and a binary value a
    // 32-bit one; ReadCellValue and Table::Decode depend on that difference.
    switch (cell.type)
    {
    case kCellNumeric:
        out.Write<double>(cell.number);
        break;
    case kCellString:
        WriteText(out, cell.bytes);
        break;
    case kCellBinary:
        out.Write<uint32_t>(uint32_t(cell.bytes.size()));
        out.WriteBytes(cell.bytes.data(), cell.bytes.size());
        break;
    case kCellEmpty:
        break;
    }
}

bool ReadCellValue(Cursor& in, CellType type, CellUpdate& cell)
{
    cell.type = type;
    switch (type)
    {
    case kCellNumeric:
        cell.number = in.Read<double>();
        return in.Ok();
    case kCellString:
        cell.bytes = in.ReadText();
        return in.Ok();
    case kCellBinary:
    {
        const uint32_t length = in.Read<uint32_t>();
        // Null also when the length itself could not be read. A length of 0 gives a valid pointer,
        // so an empty binary value is accepted.
        const uint8_t* bytes = in.Skip(length);
        if (bytes == nullptr)
            return false;
        cell.bytes.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    case kCellEmpty:
        return true;
    }
    return false;
}

bool Send(Peer* peer, const BitStream& out, const SystemAddress& server)
{
    // Reliable and ordered, so an update sent before a query also arrives before it.
    return peer != nullptr && peer->Send(out, kHighPriority, kReliableOrdered, 0, server, false);
}
} // namespace

// ---- the table

void Table::Clear()
{
    m_Bytes.clear();
    m_Columns.clear();
    m_RowIds.clear();
    m_Cells.clear();
}

// Expects the bytes after the message identifier: WriteTableReply puts that byte first, and it is
// not read here. The table keeps its own copy of the bytes, with string and binary cells as ranges
// in it. A failure leaves the table empty, not half filled.
bool Table::Decode(const uint8_t* data, size_t length)
{
    Clear();
    if (data == nullptr)
        return false;
    // Offsets are 32 bits.
    if (length > std::numeric_limits<uint32_t>::max())
        return false;
    m_Bytes.assign(data, data + length);
    const uint8_t* base = m_Bytes.data();
    Cursor in(base, length);
    const uint16_t columnCount = in.Read<uint16_t>();
    // A column takes at least three bytes.
    if (!in.Ok() || size_t(columnCount) * 3 > in.Left())
    {
        Clear();
        return false;
    }
    // The count is now backed by bytes in the message, so its length bounds what is allocated
    // here.
    m_Columns.resize(columnCount);
    for (Column& column : m_Columns)
    {
        column.name = in.ReadText();
        // Past the end this gives 0 and the loop runs on; the Ok() test after the row count
        // catches it.
        const uint8_t type = in.Read<uint8_t>();
        if (type > kCellBinary)
        {
            Clear();
            return false;
        }
        column.type = CellType(type);
    }
    const uint32_t rowCount = in.Read<uint32_t>();
    // A row takes four bytes and one per cell at least.
    if (!in.Ok() || uint64_t(rowCount) * (4 + uint64_t(columnCount)) > in.Left())
    {
        Clear();
        return false;
    }
    m_RowIds.resize(rowCount);
    m_Cells.resize(size_t(rowCount) * columnCount);
    // The cells lie row after row in one array. The pointer moves in the loop header, so the
    // `continue` for an empty cell advances it too.
    Cell* cell = m_Cells.data();
    for (uint32_t row = 0; row < rowCount; ++row)
    {
        m_RowIds[row] = in.Read<uint32_t>();
        for (uint16_t column = 0; column < columnCount; ++column, ++cell)
        {
            const uint8_t type = in.Read<uint8_t>();
            if (type == kCellEmpty)
            {
                cell->type = kCellEmpty;
                continue;
            }
            // An empty cell is allowed in any column; any other has to carry its column's type, so
            // a reader can go by the column alone once it has ruled out empty cells.
            if (type != m_Columns[column].type)
            {
                Clear();
                return false;
            }
            cell->type = CellType(type);
            if (type == kCellNumeric)
                cell->number = in.Read<double>();
            else
            {
                // The same widths as in WriteCellValue. The break below leaves only the current
                // row; the Ok() tests after it end the decoding and clear the table.
                const uint32_t size = type == kCellString ? in.Read<uint16_t>() : in.Read<uint32_t>();
                const uint8_t* bytes = in.Skip(size);
                if (bytes == nullptr)
                    break;
                // An offset instead of a pointer, so the cells stay right when the table is
                // copied. It fits because the length was checked against 32 bits.
                cell->offset = uint32_t(bytes - base);
                cell->length = size;
            }
        }
        if (!in.Ok())
            break;
    }
    if (!in.Ok())
    {
        Clear();
        return false;
    }
    return true;
}

// The pointer is good until the next Decode or Clear. With three columns, row 2, column 1 is cell
// 7.
const Table::Cell* Table::GetCell(size_t row, size_t column) const
{
    if (row >= m_RowIds.size() || column >= m_Columns.size())
        return nullptr;
    return &m_Cells[row * m_Columns.size() + column];
}

// The cell must come from this table, as its offset means nothing in another. The view points into
// m_Bytes and ends with the next Decode or Clear.
std::string_view Table::GetBytes(const Cell& cell) const
{
    if (cell.type != kCellString && cell.type != kCellBinary)
        return {};
    return std::string_view(reinterpret_cast<const char*>(m_Bytes.data()) + cell.offset, cell.length);
}

void WriteTableReply(BitStream& out, const std::vector<Table::Column>& columns,
                     const std::vector<TableRowToWrite>& rows)
{
    out.Write<uint8_t>(kIdDatabaseQueryReply);
    out.Write<uint16_t>(uint16_t(columns.size()));
    for (const Table::Column& column : columns)
    {
        WriteText(out, column.name);
        out.Write<uint8_t>(column.type);
    }
    out.Write<uint32_t>(uint32_t(rows.size()));
    for (const TableRowToWrite& row : rows)
    {
        out.Write<uint32_t>(row.rowId);
        for (size_t column = 0; column < columns.size(); ++column)
        {
            // A row shorter than the column list is filled up with empty cells and extra cells are
            // left out, so each row has the width Decode counts on.
            if (column >= row.cells.size() || row.cells[column].type == kCellEmpty)
            {
                out.Write<uint8_t>(kCellEmpty);
                continue;
            }
            // This has to equal the column's type: Decode refuses the whole table over one cell
            // that differs.
            out.Write<uint8_t>(row.cells[column].type);
            WriteCellValue(out, row.cells[column]);
        }
    }
}

// ---- requests

bool ReadDatabaseRequest(const uint8_t* data, size_t length, DatabaseRequest& request)
{
    // A reused request must not keep columns, row ids or cells from the message before. After a
    // false result the fields read so far stay set, so the caller has to go by the result.
    request = DatabaseRequest{};
    if (data == nullptr)
        return false;
    Cursor in(data, length);
    request.identifier = in.Read<uint8_t>();
    // A remove request has no prefix: RemoveRow writes the table name right after the identifier.
    if (request.identifier != kIdDatabaseRemoveRow)
        // g++ 12 loses the array's bound through the inlined reads and reports a write at index 3;
        // the loop writes exactly the three bytes of the prefix.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
        for (uint8_t& byte : request.prefix)
            byte = in.Read<uint8_t>();
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    request.table = in.ReadText();
    request.hasPassword = in.Read<uint8_t>() != 0;
    if (request.hasPassword)
        request.password = in.ReadText();
    // Tested before the switch, so the cases start from a complete header.
    if (!in.Ok())
        return false;
    switch (request.identifier)
    {
    case kIdDatabaseQuery:
    {
        const uint16_t columns = in.Read<uint16_t>();
        // A name takes at least its two length bytes, so 100 columns need 200 bytes left.
        if (!in.Ok() || size_t(columns) * 2 > in.Left())
            return false;
        for (uint16_t i = 0; i < columns; ++i)
            request.columns.push_back(in.ReadText());
        const uint16_t filters = in.Read<uint16_t>();
        // Filters are not parsed, so a query that carries some is refused instead of being
        // answered as if it had none. A failed read gives 0 and is caught by the next Ok() test.
        if (filters != 0)
            return false;
        const uint16_t rowIds = in.Read<uint16_t>();
        if (!in.Ok() || size_t(rowIds) * 4 > in.Left())
            return false;
        for (uint16_t i = 0; i < rowIds; ++i)
            request.rowIds.push_back(in.Read<uint32_t>());
        return in.Ok();
    }
    case kIdDatabaseUpdateRow:
    {
        request.updateMode = in.Read<uint8_t>();
        request.hasRowId = in.Read<uint8_t>() != 0;
        if (request.hasRowId)
            request.rowId = in.Read<uint32_t>();
        const uint8_t cells = in.Read<uint8_t>();
        if (!in.Ok())
            return false;
        // The count is one byte, so at most 255 cells are made before their bytes are checked.
        request.cells.resize(cells);
        for (CellUpdate& cell : request.cells)
        {
            cell.columnName = in.ReadText();
            const uint8_t type = in.Read<uint8_t>();
            // The type is range-checked before the cast, so ReadCellValue sees only values within
            // the enum's range.
            if (!in.Ok() || type > kCellBinary || !ReadCellValue(in, CellType(type), cell))
                return false;
        }
        return true;
    }
    case kIdDatabaseRemoveRow:
        request.rowId = in.Read<uint32_t>();
        // A remove request always names its row, so there is no flag for it in the message.
        request.hasRowId = true;
        return in.Ok();
    default:
        return false;
    }
}

// ---- the client

bool LightweightDatabaseClient::QueryTable(const uint8_t prefix[3], const std::string& table, const char* password,
                                           const std::vector<std::string>& columns,
                                           const std::vector<uint32_t>& rowIds, const SystemAddress& server)
{
    BitStream out;
    out.Write<uint8_t>(kIdDatabaseQuery);
    // The prefix must point to three readable bytes. From here on the order of the fields mirrors
    // ReadDatabaseRequest.
    out.WriteBytes(prefix, 3);
    WriteText(out, table);
    WritePassword(out, password);
    out.Write<uint16_t>(uint16_t(columns.size()));
    for (const std::string& column : columns)
        WriteText(out, column);
    // The number of filters; ReadDatabaseRequest accepts only 0 here.
    out.Write<uint16_t>(0);
    out.Write<uint16_t>(uint16_t(rowIds.size()));
    for (uint32_t id : rowIds)
        out.Write<uint32_t>(id);
    return Send(m_Peer, out, server);
}

bool LightweightDatabaseClient::UpdateRow(const uint8_t prefix[3], const std::string& table, const char* password,
                                          uint8_t updateMode, const uint32_t* rowId,
                                          const std::vector<CellUpdate>& cells, const SystemAddress& server)
{
    BitStream out;
    out.Write<uint8_t>(kIdDatabaseUpdateRow);
    out.WriteBytes(prefix, 3);
    WriteText(out, table);
    WritePassword(out, password);
    out.Write<uint8_t>(updateMode);
    // Without a row id only the 0 flag is sent, and the reader then skips the four bytes of the
    // id.
    out.Write<uint8_t>(rowId != nullptr ? 1 : 0);
    if (rowId != nullptr)
        out.Write<uint32_t>(*rowId);
    // The count is one byte, so of 300 cells the first 255 are sent. The loop stops at the same
    // bound, which keeps the count true.
    out.Write<uint8_t>(uint8_t(cells.size() < 255 ? cells.size() : 255));
    for (size_t i = 0; i < cells.size() && i < 255; ++i)
    {
        WriteText(out, cells[i].columnName);
        out.Write<uint8_t>(cells[i].type);
        WriteCellValue(out, cells[i]);
    }
    return Send(m_Peer, out, server);
}

bool LightweightDatabaseClient::RemoveRow(const std::string& table, const char* password, uint32_t rowId,
                                          const SystemAddress& server)
{
    BitStream out;
    out.Write<uint8_t>(kIdDatabaseRemoveRow);
    WriteText(out, table);
    WritePassword(out, password);
    out.Write<uint32_t>(rowId);
    return Send(m_Peer, out, server);
}
} // namespace NetKit
