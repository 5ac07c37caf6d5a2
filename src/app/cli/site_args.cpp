/*
 * Registers the --site and --origin options and turns their text into a SiteDescription. The
 * description file is read first when --site names one, and a valid --origin then replaces its
 * origin. Dates that are not YYYY-MM-DD become a UsageError naming the option.
 */
#include "site_args.h"

#include <CLI/CLI.hpp>

#include "exit_codes.h"

namespace tesmo::cli {

void AddSiteOptions(CLI::App* cmd, SiteArgs& args) {
    const std::string group = "Calendar";
    cmd->add_option("--site", args.site,
                    "Site description NAME.site.json (or the driver file NAME.drr beside it), as "
                    "'drivers import' writes it: the date of day 1 and the site's location")
        ->type_name("FILE")
        ->group(group);
    cmd->add_option("--origin", args.origin,
                    "The calendar date of day 1 (overrides the site description's)")
        ->type_name("YYYY-MM-DD")
        ->group(group);
}

CivilDate DateArg(const std::string& option, const std::string& text) {
    const std::optional<CivilDate> date = ParseIsoDate(text);
    if (!date) throw UsageError(option + ": '" + text + "' is not a date written YYYY-MM-DD");
    return *date;
}

SiteDescription LoadSite(const SiteArgs& args) {
    std::optional<CivilDate> origin;
    // The origin is parsed before the file is read, so a mistyped date is refused without opening
    // any file.
    if (!args.origin.empty()) origin = DateArg("--origin", args.origin);
    SiteDescription site;
    if (!args.site.empty()) site = ReadSiteDescription(SiteDescriptionPathFor(args.site));
    if (origin) site.origin = origin;
    return site;
}

}  // namespace tesmo::cli
