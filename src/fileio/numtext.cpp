#include "fileio/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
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
    // to_chars gives "-d.dddddddddddde+XX" with at least two exponent digits; only the exponent
    // needs reshaping, to "E", its sign and at least three digits.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 12);
    const char* p = buf;
    while (*p != 'e')
        *out++ = *p++;
    *out++ = 'E';
    *out++ = p[1];
    const char* digits = p + 2;
    const auto expDigits = res.ptr - digits;
    if (expDigits < 3) *out++ = '0';
    return std::copy(digits, static_cast<const char*>(res.ptr), out);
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
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++mantissaDigits;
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
