// Reads the comma-separated catalogue tables: the first row names the columns, each
// further row is one record. A cell may be quoted ("..."), two quotes inside stand for
// one, and a quoted cell may hold commas and line breaks; rows end with LF or CR LF.
// Problems (a quote never closed, a row with too few or too many cells) are logged with
// the resource name, the row and the line, and reading goes on: nothing throws.
//
//   CsvTable t = CsvTable::Parse(text, "dataPlanet");
//   for (const CsvTable::Row& r : t.rows) use(t.header, r.cells);
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CsvTable {
public:
    struct Row {
        int row = 0;   // 1-based row of the table; the header is row 1
        int line = 0;  // line of the text where the row starts
        std::vector<std::string> cells;
    };

    static CsvTable Parse(std::string_view text, std::string_view source);

    std::vector<std::string> header;
    std::vector<Row> rows;  // records only, in table order; blank lines are skipped
};
