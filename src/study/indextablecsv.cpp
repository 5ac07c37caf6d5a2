/*
 * Builds the CSV text: the column names are written as given, and the parameter names go through
 * QuotedCsvField.
 */
#include "study/indextablecsv.h"

#include <cmath>

#include "study/ensembleresults.h"

namespace tesmo {

std::string FormatIndexTableCsv(const IndexTable& t) {
    std::string text = "parameter";
    for (const std::string& c : t.columns)
        text += "," + c;
    text += "\r\n";
    for (std::size_t j = 0; j < t.parameters.size(); ++j) {
        text += QuotedCsvField(t.parameters[j]);
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            text += ',';
            // The comma is written even for a non-finite value, so the later fields keep their
            // columns.
            if (std::isfinite(t.values(j, c))) text += ShortestText(t.values(j, c));
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace tesmo
