// The calendar and location of a run on the command line: a site description (--site) and
// the date of day 1 (--origin), shared by the commands that read dates.
#pragma once

#include <optional>
#include <string>

#include "sitedata/sitedescription.h"

namespace CLI {
class App;
}

namespace tesmo::cli {

struct SiteArgs {
    std::string site;    // NAME.site.json, or the driver file NAME.drr beside it
    std::string origin;  // YYYY-MM-DD, overrides the description's
};

void AddSiteOptions(CLI::App* cmd, SiteArgs& args);

// The site description named by the options (an empty one without --site), with --origin
// applied. UsageError for an origin that is not a date; the readers' errors for a bad file.
SiteDescription LoadSite(const SiteArgs& args);

// A date option: UsageError naming the option when it is not YYYY-MM-DD.
CivilDate DateArg(const std::string& option, const std::string& text);

}  // namespace tesmo::cli
