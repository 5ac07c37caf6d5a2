// The site description: a small JSON file beside a driver file (NAME.site.json for NAME.drr)
// that gives the calendar date of time 1, where the site is, where its weather came from and
// how each driver was made. Everything in it is optional; without a date, time stays in days.
//
//   {
//     "version": 1,
//     "origin": "2012-01-01",
//     "latitude": 40.78, "longitude": -73.97, "elevation": 42.7,
//     "source": "weather.csv (daily CSV), rows where location = New York",
//     "drivers": {"Ca": "...", "Tamax": "...", ...},
//     "notes": ["...", ...]
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sitedata/civildate.h"

namespace tesmo {

struct SiteDescription {
    std::optional<CivilDate> origin;  // the date of time 1
    std::optional<double> latitude;   // degrees north
    std::optional<double> longitude;  // degrees east
    std::optional<double> elevation;  // m above sea level
    std::string source;               // where the weather came from
    // How each driver was made, by driver symbol, in driver order.
    std::vector<std::pair<std::string, std::string>> drivers;
    std::vector<std::string> notes;  // filled gaps, warnings given when it was made

    std::optional<ModelCalendar> Calendar() const;
};

// NAME.site.json for NAME.drr (or for any NAME.EXT); NAME.site.json itself stays as it is.
std::string SiteDescriptionPathFor(const std::string& path);

// Reads a site description from its text; ESiteDataError names `name` and, for a JSON syntax
// error, the line and column where the parser stopped, or the member that holds a value of the
// wrong kind or range.
SiteDescription ParseSiteDescription(std::string_view text, const std::string& name);
SiteDescription ReadSiteDescription(const std::string& path);

// The JSON text, members in the order above, two-space indents, CR LF line ends.
std::string FormatSiteDescription(const SiteDescription& site);

}  // namespace tesmo
