#pragma once

#include "linehub/jobs/queuedjob.h"
#include "ipc/streamstorage.h"

#include <QDateTime>

#include <memory>

namespace qn {

class TPostedMessage;

// The job in use: a parameter store the requester fills and a result store that goes back
// to the owner as message 6024 (the store's byte image, the sender as lParam).
class TQueuedExJob : public TQueuedJob {
public:
    using TQueuedJob::TQueuedJob;

    // Integers are written as Integer, floating values as text in the German number
    // format, dates as their day number (8-byte float) and texts as wide text.
    void SetResult(const QString& name, int value) override { m_result.WriteInteger(name, value); }
    void SetResult(const QString& name, double value) override;
    void SetResult(const QString& name, const QDateTime& value) override;
    void SetResult(const QString& name, const QString& value) override { m_result.WriteString(name, value); }
    void SetParam(const QString& name, int value) override { m_params.WriteInteger(name, value); }
    void SetParam(const QString& name, double value) override;
    void SetParam(const QString& name, const QDateTime& value) override;
    void SetParam(const QString& name, const QString& value) override { m_params.WriteString(name, value); }
    // Booleans and C strings are not values of a job.
    void SetResult(const QString&, bool) = delete;
    void SetParam(const QString&, bool) = delete;
    void SetResult(const QString&, const char*) = delete;
    void SetParam(const QString&, const char*) = delete;

    QString GetResult(const QString& name) const override { return m_result.ReadString(name); }
    QString GetParam(const QString& name) const override { return m_params.ReadString(name); }
    // The Integer under the name; the default when the store does not hold the name.
    int GetResultInt(const QString& name, int defaultValue) const override;
    int GetParamInt(const QString& name, int defaultValue) const override;
    // A date written by SetResult/SetParam; invalid when there is none.
    QDateTime GetResultDate(const QString& name) const;
    QDateTime GetParamDate(const QString& name) const;

    void CopyParamsToResult() override { m_result = m_params; }

    TStreamStorage& Result() { return m_result; }
    const TStreamStorage& Result() const { return m_result; }
    TStreamStorage& Params() { return m_params; }
    const TStreamStorage& Params() const { return m_params; }

    void PostResult() override;

private:
    TStreamStorage m_result;
    TStreamStorage m_params;
};

// Posts the store's byte image to the receiver as message 6024 with lParam.
bool PostStorageMessage(QObject* receiver, const TStreamStorage& store, qint64 lParam);

// The receiver's side of message 6024: a job without owner holding the result and the
// sender; null when the block is empty or not a store.
std::unique_ptr<TQueuedExJob> ReadQueuedResult(const TPostedMessage& message);

} // namespace qn
