#pragma once

#include <QByteArray>
#include <QString>

namespace qn {

// The %-codec that keeps line breaks and zero characters of stored texts on one line:
// zero -> "%0", CR -> "%c", LF -> "%n", "%" -> "%%"; the quote form (…Q) also writes the
// double quote as "%|". Decoding keeps any other "%" pair, and a lone "%" at the end, as
// written, so that no input yields an undefined character.
QByteArray EncodePercentEscapes(const QByteArray& text);
QByteArray DecodePercentEscapes(const QByteArray& text);
QByteArray EncodePercentEscapesQ(const QByteArray& text);
QByteArray DecodePercentEscapesQ(const QByteArray& text);

QString EncodePercentEscapes(const QString& text);
QString DecodePercentEscapes(const QString& text);
QString EncodePercentEscapesQ(const QString& text);
QString DecodePercentEscapesQ(const QString& text);

// Every double quote doubled, the whole enclosed in double quotes.
QString QuoteCsvField(const QString& text);
QByteArray QuoteCsvField(const QByteArray& text);
// The same quoted field written onto the end of out; a number as its decimal digits.
void AppendQuotedCsvField(QByteArray& out, QByteArrayView text);
void AppendQuotedCsvNumber(QByteArray& out, qint64 number);
// QuoteCsvField unless the quote character is 0; then the text unchanged.
QString QuoteCsvFieldIf(const QString& text, char quote);
QByteArray QuoteCsvFieldIf(const QByteArray& text, char quote);

} // namespace qn
