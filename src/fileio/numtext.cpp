#include "fileio/numtext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tesmo {

namespace {

struct Scientific {
    bool negative = false;
    std::string digits;  // significant digits, no point
    int exponent = 0;    // decimal exponent of the first digit
};

// Rounds v to `significant` digits in scientific form. The few doubles that would round up
// past the largest double (1.79769313486232E+308 for 15 digits) are cut to those digits
// instead: the rounded text would be out of range, and a file holding it could not be read.
Scientific ToScientific(double v, int significant) {
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1);
    if (double back = 0; std::fabs(v) > 1e308 &&
                         std::from_chars(buf, res.ptr, back).ec == std::errc::result_out_of_range) {
        // All 17 digits, then the tail dropped: "d." and significant - 1 more, and the exponent.
        char all[64];
        const auto full =
            std::to_chars(all, all + sizeof all, v, std::chars_format::scientific, 16);
        const char* const e = std::find(all, full.ptr, 'e');
        const auto kept = (v < 0 ? 2 : 1) + (significant > 1 ? significant : 0);
        char* out = std::copy(all, all + kept, buf);
        res.ptr = std::copy(e, static_cast<const char*>(full.ptr), out);
    }
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    Scientific s;
    std::size_t i = 0;
    if (text[i] == '-') {
        s.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] != '.') s.digits += text[i];
    }
    s.exponent = std::atoi(std::string(text.substr(i + 1)).c_str());
    return s;
}

std::string NonFinite(double v) {
    if (std::isnan(v)) return "NAN";
    return v < 0 ? "-INF" : "INF";
}

std::string ExponentText(int exponent, int minDigits) {
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(e.size()) < minDigits) e.insert(0, minDigits - e.size(), '0');
    return (exponent < 0 ? "-" : "+") + e;
}

// Mantissa "d.ddd..." followed by "E", the sign and at least `expDigits` exponent digits.
std::string FixedMantissa(double v, int significant, int expDigits, bool& negative) {
    if (v == 0.0) v = 0.0;  // no "-0"
    Scientific s = ToScientific(v, significant);
    negative = s.negative;
    std::string out;
    out += s.digits[0];
    out += '.';
    out.append(s.digits, 1, std::string::npos);
    out += 'E';
    out += ExponentText(s.exponent, expDigits);
    return out;
}

// 10^k for k in [-kPow10Reach, kPow10Reach], each the double nearest to it.
constexpr int kPow10Reach = 308;

const double* Pow10Doubles() {
    static const auto table = [] {
        std::array<double, 2 * kPow10Reach + 1> t{};
        char text[8] = "1e";
        for (int k = -kPow10Reach; k <= kPow10Reach; ++k) {
            const char* end = std::to_chars(text + 2, text + sizeof text, k).ptr;
            std::from_chars(text, end, t[static_cast<std::size_t>(k + kPow10Reach)]);
        }
        return t;
    }();
    return table.data() + kPow10Reach;
}

// |v| rounded to 13 significant digits: digits in [1e12, 1e13) and the decimal exponent of the
// first one. Output files hold hundreds of numbers per row, which is why this shortcut exists.
//
// y = |v| x 10^k in double precision is off from the exact product by at most two roundings
// (the power and the product), less than 2^-52 of y < 1e13, so less than 0.0023. Whenever y lies
// farther than kTieMargin from a point halfway between two integers, the integer nearest to y
// is therefore the exactly rounded result. Otherwise (about one value in a hundred), and for
// subnormal numbers and powers beyond the table, it gives up (false) and the caller asks the
// exact, slower library routine.
constexpr double kTieMargin = 1.0 / 256;

bool Fast13Digits(double v, uint64_t& digits, int& exponent) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) return false;
    // floor(log10(2^e2)) = floor(e2 x log10 2), which is floor(log10 |v|) or one less.
    int e = ((biased - 1023) * 78913) >> 18;
    const double a = std::fabs(v);
    const double* pow10 = Pow10Doubles();
    double y = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int k = 12 - e;
        if (k < -kPow10Reach || k > kPow10Reach) return false;
        y = a * pow10[k];
        if (y < 1e13) break;
        ++e;
    }
    if (y < 1e12 || y >= 1e13) return false;
    // Adding and taking away 2^52 leaves an integer (the last place of the sum is 1); y - nearest
    // is exact. Whatever the rounding mode, a remainder well inside (-0.5, 0.5) proves that it is
    // the nearest one.
    const double nearest = (y + 0x1p52) - 0x1p52;
    const double rest = y - nearest;
    if (std::fabs(rest) > 0.5 - kTieMargin) return false;
    digits = static_cast<uint64_t>(nearest);  // below 2^44: exact
    if (digits == 10000000000000ULL) {
        digits = 1000000000000ULL;
        ++e;
    }
    exponent = e;
    return true;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `value` (below 100) as two digits.
char* WriteTwoDigits(char* out, uint32_t value) {
    std::memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
}

// Writes `value` (below 10^6) as exactly six digits.
char* WriteSixDigits(char* out, uint32_t value) {
    const uint32_t high = value / 10000;
    const uint32_t rest = value - high * 10000;
    const uint32_t middle = rest / 100;
    out = WriteTwoDigits(out, high);
    out = WriteTwoDigits(out, middle);
    return WriteTwoDigits(out, rest - middle * 100);
}

}  // namespace

std::string FormatParValue(double v) {
    if (!std::isfinite(v)) return PadLeft(NonFinite(v), 23);
    bool negative = false;
    std::string m = FixedMantissa(v, 15, 4, negative);
    return (negative ? "-" : " ") + m;
}

char* FormatSci13To(char* out, double v) {
    if (!std::isfinite(v)) {
        const std::string text = NonFinite(v);
        return std::copy(text.begin(), text.end(), out);
    }
    if (v == 0.0) {  // a quarter of a model's output; no "-0"
        static constexpr char kZero[] = "0.000000000000E+000";
        std::memcpy(out, kZero, sizeof kZero - 1);
        return out + (sizeof kZero - 1);
    }
    uint64_t digits = 0;
    int exponent = 0;
    char buf[40];
    if (!Fast13Digits(v, digits, exponent)) {
        // Exactly rounded by the library: "-d.dddddddddddde+XX".
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 12);
        const char* p = buf;
        for (; *p != 'e'; ++p) {  // the sign and the point are skipped
            if (*p >= '0' && *p <= '9') digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        }
        std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
    }
    if (v < 0) *out++ = '-';
    // d.dddddd dddddd: the first digit, the point, then two groups of six.
    const auto first = static_cast<uint32_t>(digits / 1000000000000);
    const uint64_t fraction = digits - uint64_t{first} * 1000000000000;
    *out++ = static_cast<char>('0' + first);
    *out++ = '.';
    out = WriteSixDigits(out, static_cast<uint32_t>(fraction / 1000000));
    out = WriteSixDigits(out, static_cast<uint32_t>(fraction % 1000000));
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    const auto e = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);  // below 400
    const uint32_t hundreds = e / 100;
    *out++ = static_cast<char>('0' + hundreds);
    return WriteTwoDigits(out, e - hundreds * 100);
}

std::string FormatSci13(double v) {
    char buf[kSci13MaxChars];
    return std::string(buf, FormatSci13To(buf, v));
}

std::string FormatGeneral(double v, int digits) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (v == 0.0) return "0";
    Scientific s = ToScientific(v, digits);
    while (s.digits.size() > 1 && s.digits.back() == '0')
        s.digits.pop_back();
    std::string out = s.negative ? "-" : "";
    const int n = static_cast<int>(s.digits.size());
    if (s.exponent < -4 || s.exponent >= digits) {
        out += s.digits[0];
        if (n > 1) {
            out += '.';
            out.append(s.digits, 1, std::string::npos);
        }
        out += 'E';
        if (s.exponent < 0) out += '-';
        out += std::to_string(s.exponent < 0 ? -s.exponent : s.exponent);
    } else if (s.exponent >= 0) {
        const int intDigits = s.exponent + 1;
        if (n <= intDigits) {
            out += s.digits;
            out.append(static_cast<std::size_t>(intDigits - n), '0');
        } else {
            out.append(s.digits, 0, static_cast<std::size_t>(intDigits));
            out += '.';
            out.append(s.digits, static_cast<std::size_t>(intDigits), std::string::npos);
        }
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-s.exponent - 1), '0');
        out += s.digits;
    }
    return out;
}

namespace {

// Powers of ten that are exact doubles.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Appends the digits from p on to significand; returns where they end and counts them. Past 19
// digits the significand wraps around (unsigned, so defined), and the caller gives up on it.
const char* ReadDigits(const char* p, const char* end, uint64_t& significand,
                       std::ptrdiff_t& count) {
    for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p) {
        significand = significand * 10 + static_cast<unsigned>(*p - '0');
        ++count;
    }
    return p;
}

}  // namespace

const char* ParseUsualNumber(const char* p, const char* end, double& value) {
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || static_cast<unsigned>(*p - '0') > 9) return nullptr;
    uint64_t significand = 0;
    std::ptrdiff_t digits = 0;
    p = ReadDigits(p, end, significand, digits);
    std::ptrdiff_t fractionDigits = 0;
    if (p != end && *p == '.') p = ReadDigits(p + 1, end, significand, fractionDigits);
    // Up to 19 digits cannot wrap around; up to 2^53 the significand is an exact double.
    if (digits + fractionDigits > 19 || significand > (uint64_t{1} << 53)) return nullptr;
    int exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool expNegative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            expNegative = *p == '-';
            ++p;
        }
        // Only four exponent digits are taken; any more, however many, is another shape, and
        // they are never added up (ten of them would overflow an int).
        const char* const expStart = p;
        for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p) {
            if (p - expStart >= 4) return nullptr;
            exponent = exponent * 10 + (*p - '0');
        }
        if (p == expStart) return nullptr;
        if (expNegative) exponent = -exponent;
    }
    if (significand == 0) {
        value = negative ? -0.0 : 0.0;
        return p;
    }
    // An exact significand times an exact power of ten, rounded once: the double nearest to
    // the number, as any exact reading gives it (Clinger's fast path).
    const std::ptrdiff_t scale = exponent - fractionDigits;
    if (scale < -22 || scale > 22) return nullptr;
    const auto m = static_cast<double>(significand);
    const double v = scale >= 0 ? m * kExactPow10[scale] : m / kExactPow10[-scale];
    value = negative ? -v : v;
    return p;
}

std::optional<double> ParseNumber(std::string_view text) {
    const char* const end = text.data() + text.size();
    if (double value = 0; ParseUsualNumber(text.data(), end, value) == end) return value;
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    // Counts as wide as the text, so that no text, however long, can make them overflow.
    std::size_t mantissaDigits = 0;
    bool seenSignificant = false;
    int64_t intDigits = 0;
    bool seenPoint = false;
    int64_t fracZerosBeforeSignificant = 0;
    uint64_t significand = 0;  // the digits from the first non-zero one, while there are <= 19
    int64_t significantDigits = 0;
    int64_t fractionDigits = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++mantissaDigits;
            if (seenPoint) ++fractionDigits;
            if (significantDigits > 0 || c != '0') {
                if (++significantDigits <= 19) significand = significand * 10 + (c - '0');
            }
            if (!seenPoint) {
                if (c != '0') seenSignificant = true;
                if (seenSignificant) ++intDigits;
            } else if (!seenSignificant) {
                if (c == '0') {
                    ++fracZerosBeforeSignificant;
                } else {
                    seenSignificant = true;
                }
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    int64_t exponent = 0;  // capped near 10^6: far beyond any double, and no overflow
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        std::size_t expDigits = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            ++expDigits;
        }
        if (expDigits == 0) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return std::nullopt;
    if (!seenSignificant) return negative ? -0.0 : 0.0;

    // Up to 15 digits times a power of ten up to 10^22 are both exact doubles, so one
    // multiplication or division rounds correctly (Clinger's fast path). It covers every number
    // the program writes itself for ordinary magnitudes, and data files are read by the million.
    const int64_t scale = exponent - fractionDigits;
    if (significantDigits <= 15 && scale >= -22 && scale <= 22) {
        const auto m = static_cast<double>(significand);
        const double value = scale >= 0 ? m * kExactPow10[scale] : m / kExactPow10[-scale];
        return negative ? -value : value;
    }

    // from_chars takes no leading "+" and, in general format, would also take "inf" and "nan";
    // the grammar has already been checked above.
    std::string_view body = text.substr(mantissaStart);
    double value = 0.0;
    auto res =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        const int64_t decimalExponent =
            exponent + (intDigits > 0 ? intDigits - 1 : -(fracZerosBeforeSignificant + 1));
        if (decimalExponent < 0) return negative ? -0.0 : 0.0;  // underflow reads as zero
        return std::nullopt;                                    // too large for a double
    }
    if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return std::nullopt;
    return negative ? -value : value;
}

std::string PadRight(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.append(width - out.size(), ' ');
    return out;
}

std::string PadLeft(std::string_view text, std::size_t width) {
    std::string_view cut = text.substr(0, width);
    std::string out(width - cut.size(), ' ');
    out += cut;
    return out;
}

}  // namespace tesmo
