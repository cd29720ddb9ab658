/*
 * Parses the text in one forward pass with a cursor that tracks position, line and row. Parse asks
 * the Reader for one row at a time, drops blank ones, takes the first remaining row as the header
 * and checks the width of later rows against it. ReadRow splits a row into cells and hands a cell
 * that opens with a quote to ReadQuoted, which moves the same cursor, so both must stop at a
 * comma, a break or the end of the text.
 */
#include "game/shell/CsvTable.h"

#include "engine/core/Log.h"

namespace {

struct Reader {
    std::string_view text;
    std::string_view source;
    size_t pos = 0;
    int line = 1;
    int row = 0;

    bool AtEnd() const { return pos >= text.size(); }
    // A line break at pos: LF or CR LF. Returns its length, 0 when there is none.
    size_t BreakAt(size_t p) const {
        if (p < text.size() && text[p] == '\n') return 1;
        if (p + 1 < text.size() && text[p] == '\r' && text[p + 1] == '\n') return 2;
        // A lone CR is a break only as the last character of the text; anywhere else it is
        // ordinary cell text.
        if (p + 1 == text.size() && text[p] == '\r') return 1;
        return 0;
    }

    // Reads one row; `blank` when the line held nothing at all.
    CsvTable::Row ReadRow(bool& blank) {
        CsvTable::Row out;
        // Blank lines are counted too, so this number can run further ahead of the index in rows.
        out.row = ++row;
        // Taken before any cell is read, because a quoted cell with line breaks advances the line
        // counter.
        out.line = line;
        blank = true;
        for (;;) {
            std::string cell;
            if (!AtEnd() && text[pos] == '"') {
                blank = false;
                ReadQuoted(out, cell);
            } else {
                while (!AtEnd() && text[pos] != ',' && !BreakAt(pos)) cell += text[pos++];
            }
            if (!cell.empty()) blank = false;
            out.cells.push_back(std::move(cell));
            // A comma promises another cell, even an empty one: "a," gives two cells, the second
            // of them empty.
            if (!AtEnd() && text[pos] == ',') {
                blank = false;
                ++pos;
                continue;
            }
            if (const size_t n = BreakAt(pos)) {
                pos += n;
                ++line;
            }
            return out;
        }
    }

    void ReadQuoted(const CsvTable::Row& r, std::string& cell) {
        // Remembers where the quote stood, so an unclosed cell can be read again from there.
        const size_t open = pos++;
        const int openLine = line;
        for (;;) {
            if (AtEnd()) {
                // Unterminated: take the rest of the opening line as the cell, literally,
                // and carry on with the next line so one slip costs one row, not the table.
                engine::Log::Warn("{}: row {} (line {}): a quoted cell is never closed; read it to the end of its line",
                                  source, r.row, openLine);
                pos = open + 1;
                // The search for the closing quote counted lines to the end of the text; the
                // counter has to go back together with the position.
                line = openLine;
                cell.clear();
                while (!AtEnd() && !BreakAt(pos)) cell += text[pos++];
                return;
            }
            const char c = text[pos];
            if (c == '"') {
                // A doubled quote is tested before a closing one: "a""b" in the text becomes a"b
                // in the cell.
                if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    cell += '"';
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            if (const size_t n = BreakAt(pos)) {
                cell += '\n';  // the same text whether the file uses LF or CR LF
                pos += n;
                ++line;
                continue;
            }
            cell += c;
            ++pos;
        }
        // Such text is appended to the quoted part, so "ab"cd is read as abcd.
        if (!AtEnd() && text[pos] != ',' && !BreakAt(pos)) {
            engine::Log::Warn("{}: row {} (line {}): text after a closing quote; kept it in the cell", source, r.row, line);
            while (!AtEnd() && text[pos] != ',' && !BreakAt(pos)) cell += text[pos++];
        }
    }
};

}  // namespace

CsvTable CsvTable::Parse(std::string_view text, std::string_view source) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // editors add a BOM
    CsvTable table;
    Reader reader{text, source};
    bool haveHeader = false;
    while (!reader.AtEnd()) {
        bool blank = false;
        Row r = reader.ReadRow(blank);
        if (blank) continue;
        if (!haveHeader) {
            table.header = std::move(r.cells);
            haveHeader = true;
            continue;
        }
        const size_t width = table.header.size();
        if (r.cells.size() < width)
            engine::Log::Warn("{}: row {} (line {}): {} cells where the header has {}; the missing ones keep their defaults",
                              source, r.row, r.line, r.cells.size(), width);
        else if (r.cells.size() > width)
            engine::Log::Warn("{}: row {} (line {}): {} cells where the header has {}; the extra ones are ignored",
                              source, r.row, r.line, r.cells.size(), width);
        // The row is stored as read, neither padded nor cut, so its cells can be fewer than the
        // header's and an index must be checked before use.
        table.rows.push_back(std::move(r));
    }
    return table;
}
