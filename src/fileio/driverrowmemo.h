// What the driver reader has read from its open file: the text of each data row and the numbers
// in it. A run that repeats its drivers reads the file again from the top at every repeat; a
// row whose text is found again, character for character, is then taken from here instead of
// converting its numbers again. Reading a row depends on nothing but the text from the read
// position on, so the same text gives the same row, and a file changed in between is read anew.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tesmo {

struct DriverRowMemo {
    // Rows are remembered while their text takes at most this much room.
    static constexpr std::size_t kMaxText = std::size_t{8} << 20;

    int numDrivers = 0;             // the rows hold a time and this many values
    std::string text;               // the rows' text, back to back
    std::vector<std::size_t> ends;  // where each row's text ends in `text`; a row of no text
                                    // stands for one that could not be kept and never matches
    std::vector<long> lineEnds;     // line ends in each row's text
    std::vector<double> numbers;    // per row: the time, then the values
    std::size_t next = 0;           // the row expected next

    void Clear() {
        numDrivers = 0;
        std::string().swap(text);
        std::vector<std::size_t>().swap(ends);
        std::vector<long>().swap(lineEnds);
        std::vector<double>().swap(numbers);
        next = 0;
    }
};

}  // namespace tesmo
