// Numbers typed into and shown in windows. They follow the user's regional settings
// (QLocale()), unlike the numbers in data files, which always use ".".
#pragma once

#include <QString>

namespace tesmo {

// The general format with up to `digits` significant digits, with the locale's decimal point.
QString ShowNumber(double value, int digits = 15);

// A typed floating-point number. Raises EConvertError "'text' is not a valid floating point
// value" for anything that is not a finite number.
double TextToFloat(const QString& text);

// A typed whole number. Raises EConvertError "'text' is not a valid integer value".
int TextToInt(const QString& text);

}  // namespace tesmo
