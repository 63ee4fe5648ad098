#pragma once

#include <QString>
#include <QVariant>

#include <array>

namespace qn {

// How a column of the accounts file is stored.
enum class TAccountColumnKind {
    Flag,       // "1" or "0"
    Integer,    // decimal
    Colour,     // colour name or number
    Text,       // %-escaped
    QuotedText, // %-escaped, double quotes as "%|" too
    Enciphered, // enciphered bytes, then %-escaped
};

// The columns the line server reads; every other column is only kept and written back.
namespace accountcol {
constexpr int kCount = 34;
constexpr int kOutsideLinePrefix = 1;
constexpr int kSoundFile = 11;
constexpr int kSmallTemplate = 14;
constexpr int kLargeTemplate = 15;
constexpr int kAccountName = 18;
constexpr int kSignal = 19;
} // namespace accountcol

TAccountColumnKind AccountColumnKind(int column);

// One telephony account: one value per column, of the column's kind (text, Boolean or
// 32-bit integer; colours are integers).
class TACC {
public:
    TACC();

    QString Text(int column) const { return m_values.at(column).toString(); }
    bool Flag(int column) const { return m_values.at(column).toBool(); }
    qint32 Number(int column) const { return m_values.at(column).toInt(); }
    void SetText(int column, const QString& text) { m_values.at(column) = text; }
    void SetFlag(int column, bool flag) { m_values.at(column) = flag; }
    void SetNumber(int column, qint32 number) { m_values.at(column) = number; }

    QString OutsideLinePrefix() const { return Text(accountcol::kOutsideLinePrefix); }
    QString SoundFile() const { return Text(accountcol::kSoundFile); }
    QString SmallTemplate() const { return Text(accountcol::kSmallTemplate); }
    QString LargeTemplate() const { return Text(accountcol::kLargeTemplate); }
    QString AccountName() const { return Text(accountcol::kAccountName); }
    bool Signal() const { return Flag(accountcol::kSignal); }

    bool operator==(const TACC& other) const { return m_values == other.m_values; }

private:
    std::array<QVariant, accountcol::kCount> m_values;
};

} // namespace qn
