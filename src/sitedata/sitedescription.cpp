/*
 * Reads and writes the site description, a JSON object whose members are all optional. Parsing
 * uses ordered_json so that drivers keep their file order. Each malformed member is refused
 * through FailAt, naming the file and the member, and syntax errors are placed by a line and
 * column computed from the library's byte offset. FormatSiteDescription writes only the members
 * that are set, with CR LF line ends. SiteDescriptionPathFor gives the description's path beside
 * another file.
 */
#include "sitedata/sitedescription.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "fileio/numtext.h"
#include "sitedata/sitedataerror.h"

namespace tesmo {

namespace {

using Json = nlohmann::ordered_json;

// The newest version this code reads, and the version it always writes.
constexpr int kVersion = 1;

// Line and column (1-based) of a byte offset, for a JSON syntax error.
std::pair<long, int> LineAndColumn(std::string_view text, std::size_t offset) {
    long line = 1;
    int column = 1;
    // Columns count bytes, so a multi-byte UTF-8 character advances the column by more than one.
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

[[noreturn]] void Refuse(const std::string& name, const std::string& member,
                         const std::string& what) {
    FailAt(name, 0, 0, "Member \"" + member + "\" of the site description " + what);
}

std::optional<double> NumberMember(const Json& doc, const char* member, double lo, double hi,
                                   const std::string& name) {
    const auto it = doc.find(member);
    // An absent member and a null member both mean unset.
    if (it == doc.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) Refuse(name, member, "must be a number");
    const double v = it->get<double>();
    // Both bounds are inclusive: a latitude of 90 is accepted, while 90.5 is refused.
    if (!(v >= lo && v <= hi)) {
        Refuse(name, member, "must lie between " + FormatGeneral(lo) + " and " + FormatGeneral(hi));
    }
    return v;
}

std::string StringMember(const Json& doc, const char* member, const std::string& name) {
    const auto it = doc.find(member);
    // Absent or null gives an empty text, which the callers treat as unset.
    if (it == doc.end() || it->is_null()) return {};
    if (!it->is_string()) Refuse(name, member, "must be a text");
    return it->get<std::string>();
}

}  // namespace

std::optional<ModelCalendar> SiteDescription::Calendar() const {
    if (!origin) return std::nullopt;
    return ModelCalendar(*origin);
}

// Examples: "runs/a.out" and "runs/a" both give "runs/a.site.json". "runs/.hidden" has its dot
// right after the slash, so the whole name is kept: "runs/.hidden.site.json". Only '/' is taken as
// a folder separator.
std::string SiteDescriptionPathFor(const std::string& path) {
    static constexpr std::string_view kSuffix = ".site.json";
    if (path.size() >= kSuffix.size() && path.ends_with(kSuffix)) return path;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? path.substr(0, dot) : path) + std::string(kSuffix);
}

SiteDescription ParseSiteDescription(std::string_view text, const std::string& name) {
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The library's own text says what it expected; the position is given as ours.
        const auto [line, column] = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // Keeps only the text after the last ": ", dropping the library's own position prefix.
        const std::size_t colon = what.rfind(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        FailAt(name, line, column, "The site description is not valid JSON: " + what);
    } catch (const Json::exception& e) {
        // A number beyond the range of a double, which the library raises apart from syntax.
        std::string what = e.what();
        // Drops the library's bracketed exception prefix, keeping the message after "] ".
        const std::size_t bracket = what.find("] ");
        if (bracket != std::string::npos) what = what.substr(bracket + 2);
        FailAt(name, 0, 0, "The site description is not valid JSON: " + what);
    }
    // Top-level arrays and scalars are refused.
    if (!doc.is_object()) FailAt(name, 0, 0, "The site description must be a JSON object");

    SiteDescription site;
    if (const auto it = doc.find("version"); it != doc.end()) {
        // A missing version is accepted. A version above kVersion is refused, so that a newer file
        // is not read with this program's meaning.
        if (!it->is_number_integer() || it->get<long long>() < 1) {
            Refuse(name, "version", "must be a whole number from 1 on");
        }
        if (it->get<long long>() > kVersion) {
            Refuse(name, "version",
                   "is " + std::to_string(it->get<long long>()) +
                       ", newer than this program reads (" + std::to_string(kVersion) + ")");
        }
    }
    const std::string origin = StringMember(doc, "origin", name);
    // An empty origin is treated the same as an absent one.
    if (!origin.empty()) {
        site.origin = ParseIsoDate(origin);
        if (!site.origin) Refuse(name, "origin", "must be a date written YYYY-MM-DD");
    }
    site.latitude = NumberMember(doc, "latitude", -90, 90, name);
    site.longitude = NumberMember(doc, "longitude", -180, 360, name);
    site.elevation = NumberMember(doc, "elevation", -500, 9000, name);
    site.source = StringMember(doc, "source", name);
    if (const auto it = doc.find("drivers"); it != doc.end() && !it->is_null()) {
        if (!it->is_object()) Refuse(name, "drivers", "must be an object of texts");
        // Items arrive in file order because the document is ordered_json, so drivers keep that
        // order.
        for (const auto& [symbol, how] : it->items()) {
            if (!how.is_string()) Refuse(name, "drivers." + symbol, "must be a text");
            site.drivers.emplace_back(symbol, how.get<std::string>());
        }
    }
    if (const auto it = doc.find("notes"); it != doc.end() && !it->is_null()) {
        if (!it->is_array()) Refuse(name, "notes", "must be a list of texts");
        for (const auto& note : *it) {
            if (!note.is_string()) Refuse(name, "notes", "must be a list of texts");
            site.notes.push_back(note.get<std::string>());
        }
    }
    return site;
}

SiteDescription ReadSiteDescription(const std::string& path) {
    return ParseSiteDescription(ReadWholeFile(path), path);
}

std::string FormatSiteDescription(const SiteDescription& site) {
    Json doc;
    // The version is always written, so a written description carries kVersion.
    doc["version"] = kVersion;
    if (site.origin) doc["origin"] = FormatIsoDate(*site.origin);
    if (site.latitude) doc["latitude"] = *site.latitude;
    if (site.longitude) doc["longitude"] = *site.longitude;
    if (site.elevation) doc["elevation"] = *site.elevation;
    if (!site.source.empty()) doc["source"] = site.source;
    if (!site.drivers.empty()) {
        Json drivers = Json::object();
        // Duplicate symbols in site.drivers collapse into one member that holds the last value.
        for (const auto& [symbol, how] : site.drivers)
            drivers[symbol] = how;
        doc["drivers"] = std::move(drivers);
    }
    if (!site.notes.empty()) doc["notes"] = site.notes;
    // Texts come from files and options; invalid UTF-8 is replaced rather than refused. Line
    // ends are CR LF, as in every file the system writes (inside JSON texts a line end is
    // always escaped, so only the layout's own line ends change).
    const std::string json = doc.dump(2, ' ', false, Json::error_handler_t::replace);
    std::string text;
    // The extra 1/16 is room for the CR inserted before each LF.
    text.reserve(json.size() + json.size() / 16 + 2);
    // Every LF gains a preceding CR, and the text ends with CR LF after the closing brace.
    for (const char c : json) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text + "\r\n";
}

}  // namespace tesmo
