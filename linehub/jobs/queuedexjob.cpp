/*
 * Implements the value-store form of the queued job: parameters and results live in TStreamStorage
 * stores with typed entries. Floating values are stored as formatted text and dates as an 8-byte
 * little-endian day number. For that reason GetResultDate and GetParamDate read back only what
 * SetResult or SetParam wrote as a date. PostResult sends the whole result store as a byte image
 * with the sender as lParam, and ReadQueuedResult rebuilds an ownerless job from such a message.
 */
#include "linehub/jobs/queuedexjob.h"

#include "foundation/text/datetime.h"
#include "foundation/text/floatformat.h"
#include "platform/system/postedmessage.h"

#include <QDataStream>
#include <QIODevice>

namespace qn {

namespace {

// Dates travel as their day number, an 8-byte float.
QByteArray DayNumberBytes(const QDateTime& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A fixed byte order and double precision give the same 8 bytes on every platform, matching
    // what FromDayNumberBytes reads.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << DateTimeFromQDateTime(value);
    return bytes;
}

QDateTime FromDayNumberBytes(const QByteArray& bytes)
{
    // Anything but exactly 8 bytes gives an invalid QDateTime instead of being read.
    if (bytes.size() != 8)
        return {};
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    TDateTime days = 0;
    in >> days;
    return QDateTimeFromDateTime(days);
}

int IntOrDefault(const TStreamStorage& store, const QString& name, int defaultValue)
{
    // Checks Exists first, so a missing name gives defaultValue.
    return store.Exists(name) ? store.ReadInteger(name) : defaultValue;
}

} // namespace

void TQueuedExJob::SetResult(const QString& name, double value)
{
    // Stored as text, so GetResult returns the formatted number.
    m_result.WriteString(name, FloatToStr(value));
}

void TQueuedExJob::SetResult(const QString& name, const QDateTime& value)
{
    m_result.WriteStream(name, DayNumberBytes(value));
}

void TQueuedExJob::SetParam(const QString& name, double value)
{
    m_params.WriteString(name, FloatToStr(value));
}

void TQueuedExJob::SetParam(const QString& name, const QDateTime& value)
{
    m_params.WriteStream(name, DayNumberBytes(value));
}

int TQueuedExJob::GetResultInt(const QString& name, int defaultValue) const
{
    return IntOrDefault(m_result, name, defaultValue);
}

int TQueuedExJob::GetParamInt(const QString& name, int defaultValue) const
{
    return IntOrDefault(m_params, name, defaultValue);
}

QDateTime TQueuedExJob::GetResultDate(const QString& name) const
{
    return FromDayNumberBytes(m_result.ReadStream(name));
}

QDateTime TQueuedExJob::GetParamDate(const QString& name) const
{
    return FromDayNumberBytes(m_params.ReadStream(name));
}

void TQueuedExJob::PostResult()
{
    if (!Owner())
        return;
    // The store is serialized inside the lambda, under the queue's post lock, so it holds the
    // results as they stand when posted.
    PostUnlessStopping([this] { PostStorageMessage(Owner(), m_result, Sender()); });
}

bool PostStorageMessage(QObject* receiver, const TStreamStorage& store, qint64 lParam)
{
    return PostMessageTo(receiver, msg::kJobFinished, store.SaveToBytes(), 0, lParam);
}

std::unique_ptr<TQueuedExJob> ReadQueuedResult(const TPostedMessage& message)
{
    // An empty block holds no store. A block that fails to load also gives null, never a
    // half-filled job.
    if (message.block().isEmpty())
        return nullptr;
    auto job = std::make_unique<TQueuedExJob>();
    if (!job->Result().LoadFromBytes(message.block()))
        return nullptr;
    // Restores the sender that PostResult passed as lParam.
    job->SetSender(message.lParam());
    return job;
}

} // namespace qn
