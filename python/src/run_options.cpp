/*
 * Turns keyword options from Python into cli::RunArgs and leaves all checking to
 * cli::ApplyRunArgs, so Python and the command line follow one set of rules. Two tables map each
 * command-line option to its keyword: value options through a pointer to the RunArgs field that
 * stores the text, and flags and lists by name only. When a check fails, KeywordMessage rewrites
 * the UsageError text so that it names keywords instead of options.
 */
#include "run_options.h"

#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "errors.h"
#include "exit_codes.h"
#include "run_command.h"

namespace tesmo::python {

namespace {

struct Keyword {
    std::string_view option;   // on the command line
    std::string_view keyword;  // in Python
    // The pointer to member lets one table both recognise a keyword and store its text in the
    // right field.
    std::string cli::RunArgs::*text;
};

constexpr std::array<Keyword, 11> kValueKeywords{{
    {"--start", "start", &cli::RunArgs::start},
    {"--stop", "stop", &cli::RunArgs::stop},
    {"--time-step", "time_step", &cli::RunArgs::timeStep},
    {"--discrete-step", "discrete_step", &cli::RunArgs::discreteStep},
    {"--output-step", "output_step", &cli::RunArgs::outputStep},
    {"--output-offset", "output_offset", &cli::RunArgs::outputOffset},
    {"--initial-drive-time", "initial_drive_time", &cli::RunArgs::initialDriveTime},
    {"--repeat-drivers-every", "repeat_drivers_every", &cli::RunArgs::repeatEvery},
    {"--reset-every", "reset_every", &cli::RunArgs::resetEvery},
    {"--steady-percent", "steady_percent", &cli::RunArgs::steadyPercent},
    {"--steady-every", "steady_every", &cli::RunArgs::steadyEvery},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kOtherKeywords{{
    {"--end-only", "end_only"},
    {"--use-run-time", "use_run_time"},
    {"--hold", "hold"},
    {"--reset", "reset"},
}};

std::string_view KeywordOf(std::string_view option) {
    for (const Keyword& k : kValueKeywords)
        if (k.option == option) return k.keyword;
    for (const auto& [o, k] : kOtherKeywords)
        if (o == option) return k;
    // An empty view means the option is unknown, and KeywordMessage then copies the text
    // unchanged.
    return {};
}

}  // namespace

std::string KeywordMessage(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // For example, "--time-step: '0' must be greater than 0" scans lowercase letters and '-'
        // up to "--time-step" and becomes "time_step: ...". An unlisted "--foo" is copied
        // character by character.
        if (text.compare(i, 2, "--") == 0) {
            std::size_t end = i + 2;
            while (end < text.size() &&
                   (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
                ++end;
            }
            const std::string_view keyword = KeywordOf(std::string_view(text).substr(i, end - i));
            if (!keyword.empty()) {
                out += keyword;
                i = end;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

RunSettings MakeRunSettings(const RunOptionTexts& options, statearray& marks) {
    cli::RunArgs args;
    for (const auto& [name, value] : options.values) {
        // Only value keywords are accepted in the map. A flag such as "end_only" passed in values
        // is rejected as an unknown option.
        const Keyword* found = nullptr;
        for (const Keyword& k : kValueKeywords)
            if (k.keyword == name) found = &k;
        if (!found) throw OptionError("unknown run option '" + name + "'");
        args.*(found->text) = value;
    }
    args.endOnly = options.endOnly;
    args.useRunTime = options.useRunTime;
    args.hold = options.hold;
    args.reset = options.reset;
    RunSettings runSettings;
    try {
        cli::ApplyRunArgs(args, runSettings, marks);
    } catch (const cli::UsageError& e) {
        // Only UsageError is rewritten; any other exception from ApplyRunArgs passes through as it
        // is.
        throw OptionError(KeywordMessage(e.what()));
    }
    return runSettings;
}

}  // namespace tesmo::python
