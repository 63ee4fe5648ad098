#pragma once

#include <QString>

namespace qn {

// Number texts in the German setting ("," decimal, "." thousands), as the class library
// writes them. Values are rounded half away from zero on their 18-digit decimal form.

// General format with 15 significant digits: "1234,5", "0,00001", "1E15", "1,5E-10", "-INF",
// "NAN". Fixed form from 0,00001 up to 15 integer digits, else mantissa and exponent.
QString FloatToStr(double value);

// Format sections "positive;negative;zero" with 0 (digit), # (optional digit), . (decimal
// point), , (thousands separators), E+ E- e+ e- (exponent), 'text' "text" (literal);
// anything else is copied. "#,##0.00" gives "1.234,50"; "#0, Anrufe" gives "12 Anrufe".
// A negative value that rounds to zero keeps its minus ("-0,00"); values of 1E18 and more
// fall back to FloatToStr unless the format is scientific.
QString FormatFloat(const QString& format, double value);

} // namespace qn
