// The driver-file reader on any text: rows or an error that names the file, nothing else.
#include <cstdint>
#include <string_view>

#include "driver_text.h"
#include "model/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        tesmo::fuzz::ParseDriverText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const tesmo::Exception&) {
    }
    return 0;
}
