/*
 * Converts between doubles and text in the user's locale: ShowNumber formats with FormatGeneral
 * and swaps its "." for the locale's decimal point, and the two parsers read text through the
 * default QLocale, raising EConvertError on failure.
 */
#include "ui/localenumbers.h"

#include <QLocale>
#include <cmath>

#include "fileio/numtext.h"
#include "model/exceptions.h"

namespace tesmo {

QString ShowNumber(double value, int digits) {
    QString text = QString::fromStdString(FormatGeneral(value, digits));
    const QLocale locale;
    if (locale.decimalPoint() != QLatin1String("."))
        text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

double TextToFloat(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // Text the locale reads as infinity or not-a-number is refused as well.
    if (!ok || !std::isfinite(value))
        throw EConvertError("'" + text.toStdString() + "' is not a valid floating point value");
    return value;
}

int TextToInt(const QString& text) {
    bool ok = false;
    const int value = QLocale().toInt(text.trimmed(), &ok);
    if (!ok) throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}

}  // namespace tesmo
