#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

class QIODevice;

namespace qn {

// Fast reader of comma-separated text. The whole input is read into one buffer and rows
// are split in place: the field table holds positions, a field becomes a string only when
// asked for. Rows end at CR (an LF right after it belongs to the line end; a lone LF is
// data); a field that starts with a double quote may hold delimiters and line ends.
//
//   reader.First();
//   while (!reader.Eof()) { use reader.GetField(i); reader.Next(); }
class TCSVReader {
public:
    // Reads the rest of the stream. Delimiter 0 takes the list separator of the German
    // format setting (";").
    explicit TCSVReader(QIODevice& stream, char delimiter = ',');
    explicit TCSVReader(const QByteArray& text, char delimiter = ',');

    void Reset();
    void First();
    // Reads the next row. Called when the last row was read, it sets Eof; called again after
    // that, it raises Exception "Try to read past eof".
    void Next();
    bool Eof() const { return m_eof; }

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    // The field as stored: a field that begins with a double quote loses that quote and its
    // closing one, and doubled quotes inside become one. Empty beyond the row's fields.
    QByteArray GetFieldBytes(int index) const;
    // The same, decoded from Windows-1252.
    QString GetField(int index) const;
    // StrToIntDef of the field: plain digits are read without making a text of them.
    int GetFieldIntDef(int index, int defaultValue) const;

private:
    struct Field {
        qsizetype start;
        qsizetype length;
    };
    void init(const QByteArray& data);
    // The field without its quotes; doubledQuotes tells whether quotes inside are still doubled.
    QByteArrayView FieldText(int index, bool& doubledQuotes) const;
    // From an opening quote to the character after its closing quote; false when the quote
    // is never closed.
    bool skipQuoted();
    void storeField(qsizetype fieldStart);

    QByteArray m_buffer; // the data, then CR and a zero byte
    qsizetype m_dataEnd = 0;
    char m_delimiter = ',';
    qsizetype m_pos = 0;
    bool m_endFlag = false;
    bool m_eof = false;
    std::vector<Field> m_fields;
};

} // namespace qn
