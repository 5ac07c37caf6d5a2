#include "fileio/numtext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace tesmo {

namespace {

struct Scientific {
    bool negative = false;
    std::string digits;  // significant digits, no point
    int exponent = 0;    // decimal exponent of the first digit
};

// Rounds |v| to `significant` digits in scientific form.
Scientific ToScientific(double v, int significant) {
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1);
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

// Powers of ten in extended precision, 10^k for k in [kMinPow10, kMaxPow10]: enough to bring
// any finite double into [1e12, 1e13).
constexpr int kMinPow10 = -300;
constexpr int kMaxPow10 = 340;

const std::array<long double, kMaxPow10 - kMinPow10 + 1>& Pow10Table() {
    static const auto table = [] {
        std::array<long double, kMaxPow10 - kMinPow10 + 1> t{};
        for (int k = kMinPow10; k <= kMaxPow10; ++k)
            t[static_cast<std::size_t>(k - kMinPow10)] =
                std::pow(10.0L, static_cast<long double>(k));
        return t;
    }();
    return table;
}

// |v| rounded to 13 significant digits: digits in [1e12, 1e13) and the decimal exponent of the
// first one. Extended precision leaves an error far below 1e-5 in the last place, so the result
// is the exactly rounded one unless the value lies within 1e-4 of a rounding tie; then it gives
// up (false) and the caller asks the exact, slower library routine, as it does for subnormal
// numbers. Output files hold hundreds of numbers per row, which is why this shortcut exists.
bool Fast13Digits(double v, uint64_t& digits, int& exponent) {
    if constexpr (std::numeric_limits<long double>::digits < 64) {
        return false;
    } else {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        const int biased = static_cast<int>((bits >> 52) & 0x7ff);
        if (biased == 0 || biased == 0x7ff) return false;
        // floor(log10 |v|), or one less.
        int e = static_cast<int>(std::floor((biased - 1023) * 0.30102999566398120));
        const long double a = std::fabs(static_cast<long double>(v));
        const auto& pow10 = Pow10Table();
        long double y = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int k = 12 - e;
            if (k < kMinPow10 || k > kMaxPow10) return false;
            y = a * pow10[static_cast<std::size_t>(k - kMinPow10)];
            if (y >= 1e13L) {
                ++e;
            } else if (y < 1e12L) {
                --e;
            } else {
                break;
            }
        }
        if (y < 1e12L || y >= 1e13L) return false;
        // Adding and taking away 2^63 leaves an integer (the last place of the sum is 1), and
        // stays clear of the slow conversion of extended precision to an integer. Whatever the
        // rounding mode, a remainder well inside (-0.5, 0.5) proves it is the nearest one.
        const long double nearest = (y + 0x1p63L) - 0x1p63L;
        const long double rest = y - nearest;
        if (std::fabs(rest) > 0.5L - 1e-4L) return false;
        digits = static_cast<uint64_t>(static_cast<double>(nearest));  // below 2^53: exact
        if (digits == 10000000000000ULL) {
            digits = 1000000000000ULL;
            ++e;
        }
        exponent = e;
        return true;
    }
}

// Writes `value` (below 10^(2*pairs)) as exactly 2*pairs digits.
char* WriteDigitPairs(char* out, uint32_t value, int pairs) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    for (int k = pairs - 1; k >= 0; --k) {
        const uint32_t pair = value % 100;
        value /= 100;
        out[2 * k] = kPairs[2 * pair];
        out[2 * k + 1] = kPairs[2 * pair + 1];
    }
    return out + 2 * pairs;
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
    if (v == 0.0) v = 0.0;  // no "-0"
    uint64_t digits = 0;
    int exponent = 0;
    char buf[40];
    if (v != 0.0 && !Fast13Digits(v, digits, exponent)) {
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
    const auto high = static_cast<uint32_t>(digits / 1000000);  // 7 digits
    const auto low = static_cast<uint32_t>(digits % 1000000);
    *out++ = static_cast<char>('0' + high / 1000000);
    *out++ = '.';
    out = WriteDigitPairs(out, high % 1000000, 3);
    out = WriteDigitPairs(out, low, 3);
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    unsigned e = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
    *out++ = static_cast<char>('0' + e / 100);
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
    return out;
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

std::optional<double> ParseNumber(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t mantissaDigits = 0;
    int firstNonZeroPos = -1;  // decimal exponent estimate of the leading significant digit
    int intDigits = 0;
    bool seenPoint = false;
    int fracZerosBeforeSignificant = 0;
    uint64_t significand = 0;  // the digits from the first non-zero one, while there are <= 19
    int significantDigits = 0;
    int fractionDigits = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++mantissaDigits;
            if (seenPoint) ++fractionDigits;
            if (significantDigits > 0 || c != '0') {
                if (++significantDigits <= 19) significand = significand * 10 + (c - '0');
            }
            if (!seenPoint) {
                if (firstNonZeroPos < 0 && c != '0') firstNonZeroPos = 0;
                if (firstNonZeroPos >= 0) ++intDigits;
            } else if (firstNonZeroPos < 0) {
                if (c == '0') {
                    ++fracZerosBeforeSignificant;
                } else {
                    firstNonZeroPos = 0;
                }
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    long exponent = 0;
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
    if (firstNonZeroPos < 0) return negative ? -0.0 : 0.0;

    // Up to 15 digits times a power of ten up to 10^22 are both exact doubles, so one
    // multiplication or division rounds correctly (Clinger's fast path). It covers every number
    // the program writes itself for ordinary magnitudes, and data files are read by the million.
    const long scale = exponent - fractionDigits;
    if (significantDigits <= 15 && scale >= -22 && scale <= 22) {
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const auto m = static_cast<double>(significand);
        const double value = scale >= 0 ? m * kPow10[scale] : m / kPow10[-scale];
        return negative ? -value : value;
    }

    // from_chars takes no leading "+" and, in general format, would also take "inf" and "nan";
    // the grammar has already been checked above.
    std::string_view body = text.substr(mantissaStart);
    double value = 0.0;
    auto res =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        const long decimalExponent =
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
