/*
 * Turns a model output file into CSV by streaming each row from the output reader straight into a
 * CSV table writer, and finds the date of time 1 from a site description kept beside a driver
 * file.
 */
#include "ui/csvexport.h"

#include <filesystem>
#include <memory>

#include "sitedata/outputreader.h"
#include "sitedata/sitedescription.h"
#include "sitedata/tablewriter.h"

namespace tesmo {

long ExportOutputCsv(const std::string& outputFile, const std::string& target,
                     const std::optional<CivilDate>& origin) {
    TableInfo info;
    info.columns = OutputTableColumns();
    info.origin = origin;
    const std::unique_ptr<TableWriter> writer = OpenCsvTable(target, info);
    const long rows = ReadOutputRows(
        outputFile, [&](double time, const double* values) { writer->Row(time, values); });
    // Finish is reached only when ReadOutputRows returns without raising.
    writer->Finish();
    return rows;
}

std::optional<CivilDate> OriginBesideDriverFile(const std::string& driverFile) {
    if (driverFile.empty()) return std::nullopt;
    const std::string path = SiteDescriptionPathFor(driverFile);
    std::error_code ec;
    // A missing file, or an existence check that fails, gives no origin; errors from reading a
    // description that exists propagate.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    return ReadSiteDescription(path).origin;
}

}  // namespace tesmo
