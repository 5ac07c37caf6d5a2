/*
 * Builds the file location text and the full message that what() returns; compose runs again after
 * each setter, so the message stays current.
 */
#include "model/exceptions.h"

namespace tesmo {

std::string Exception::Location() const {
    if (file_.empty()) return {};
    std::string where = file_;
    // A line or field of 0 means unknown and is left out, e.g. "site.drr, field 7" when only the
    // field is known.
    if (line_ > 0) where += ", line " + std::to_string(line_);
    if (field_ > 0) where += ", field " + std::to_string(field_);
    return where;
}

void Exception::compose() {
    full_ = message_;
    if (!file_.empty()) full_ += " (" + Location() + ")";
    if (!context_.empty()) full_ += " (" + context_ + ")";
}

}  // namespace tesmo
