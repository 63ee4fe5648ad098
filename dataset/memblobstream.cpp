/*
 * Gives a field's value as an in-memory QIODevice. The constructor copies the field's bytes, or
 * empties the value for write-only use. Each write or truncate copies the whole buffer back
 * through the data set's StoreBlob. The destructor sends one field-change notice if anything was
 * stored.
 */
#include "dataset/memblobstream.h"

#include "dataset/dataset.h"

#include <cstring>

namespace qn {

TMemBlobStream::TMemBlobStream(TField& field, QIODevice::OpenMode mode)
    : m_field(field), m_dataSet(field.DataSet())
{
    // Without an active buffer the device is never opened, so QIODevice refuses every read and
    // write.
    if (m_dataSet.ActiveRecordBuffer() == nullptr)
        return; // stays closed: reads give nothing
    if (mode & QIODevice::WriteOnly) {
        // The read-only check is skipped while the data set is loading.
        if (!m_dataSet.IsLoading() && field.ReadOnly)
            throw EDatabaseError(DataSetText::FieldReadOnly(field.DisplayName()));
        if (m_dataSet.State() != dsEdit && m_dataSet.State() != dsInsert)
            throw EDatabaseError(DataSetText::NotEditing());
    }
    // Write-only mode without read stores an empty value at once, so the old contents are gone
    // even if nothing is written afterwards.
    if (!(mode & QIODevice::ReadOnly) && (mode & QIODevice::WriteOnly)) {
        m_modified = true;
        Store();
    } else {
        m_data = field.AsBytes();
    }
    // Unbuffered mode makes each write reach writeData, and so Store, at once.
    open(mode | QIODevice::Unbuffered);
}

TMemBlobStream::~TMemBlobStream()
{
    if (m_modified)
        m_dataSet.NotifyFieldChange(m_field);
}

qint64 TMemBlobStream::readData(char* data, qint64 maxSize)
{
    // A position at or past the end gives a count of zero or less, which reads nothing.
    const qint64 count = std::min(maxSize, static_cast<qint64>(m_data.size()) - pos());
    if (count <= 0)
        return 0;
    std::memcpy(data, m_data.constData() + pos(), static_cast<size_t>(count));
    return count;
}

qint64 TMemBlobStream::writeData(const char* data, qint64 maxSize)
{
    const qint64 end = pos() + maxSize;
    if (end > m_data.size())
        m_data.resize(end);
    std::memcpy(m_data.data() + pos(), data, static_cast<size_t>(maxSize));
    m_modified = true;
    // Each write stores the entire buffer, so many small writes each copy the whole value.
    Store();
    return maxSize;
}

void TMemBlobStream::Truncate()
{
    if (!isWritable())
        return;
    m_data.truncate(pos());
    m_modified = true;
    Store();
}

void TMemBlobStream::Store()
{
    m_dataSet.StoreBlob(m_field, TField::ToFieldValue(m_field.DataType(), m_data));
}

} // namespace qn
