#pragma once

#include <QByteArray>
#include <QIODevice>

namespace qn {

class TDataSet;
class TField;

// Reads and writes a blob or memo field of the data set's active buffer as bytes. Writing
// needs edit or insert state and a writable field (or a stream load); the change is
// announced to the controls once, when the stream is destroyed.
class TMemBlobStream : public QIODevice {
public:
    // mode: ReadOnly, WriteOnly (empties the value at once) or ReadWrite.
    TMemBlobStream(TField& field, QIODevice::OpenMode mode);
    ~TMemBlobStream() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    // Cuts the value at the current position.
    void Truncate();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void Store();

    TField& m_field;
    TDataSet& m_dataSet;
    QByteArray m_data;
    bool m_modified = false;
};

} // namespace qn
