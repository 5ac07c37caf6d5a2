#include "ui/csvexport.h"

#include <QIODevice>

#include "ui/outputtable.h"

namespace tesmo {

std::string CsvField(std::string_view text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

bool WriteCsv(const OutputTable& table, QIODevice& out) {
    const int columns = table.ColumnCount();
    auto put = [&out](const std::string& line) {
        return out.write(line.data(), static_cast<qint64>(line.size())) ==
               static_cast<qint64>(line.size());
    };
    std::string line;
    for (int col = 0; col < columns; ++col) {
        if (col > 0) line += ',';
        line += CsvField(table.Name(col));
    }
    line += "\r\n";
    for (int col = 0; col < columns; ++col) {
        if (col > 0) line += ',';
        line += CsvField(table.Units(col));
    }
    line += "\r\n";
    if (!put(line)) return false;
    for (int row = 0; row < table.RowCount(); ++row) {
        line.clear();
        for (int col = 0; col < columns; ++col) {
            if (col > 0) line += ',';
            line += table.Text(row, col);
        }
        line += "\r\n";
        if (!put(line)) return false;
    }
    return true;
}

}  // namespace tesmo
