/*
 * Implements the base queued job, which keeps parameters and results as name=value lists. Numbers
 * and dates are turned into text first, and every value passes the %-codec, so GetResultInt and
 * GetParamInt parse the decoded text again. PostResult sends the result list as Windows-1252 text
 * with lParam 0, and ReadQueuedTextResult turns such a message back into an ownerless job.
 * Stopping reads the queue's shared run state under the same mutex that guards posting.
 */
#include "linehub/jobs/queuedjob.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/datetime.h"
#include "foundation/text/floatformat.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/percentcodec.h"
#include "foundation/text/win1252.h"
#include "platform/system/postedmessage.h"

namespace qn {

namespace {

void Write(TStringList& list, const QString& name, const QString& text)
{
    // Every value is %-encoded on the way in, and Read decodes it, so callers only see plain text.
    list.SetValue(name, EncodePercentEscapes(text));
}

QString Read(const TStringList& list, const QString& name)
{
    return DecodePercentEscapes(list.Values(name));
}

QString DateText(const QDateTime& value)
{
    return DateTimeToStr(DateTimeFromQDateTime(value));
}

} // namespace

TQueuedJob::TQueuedJob(QObject* owner)
    : m_owner(owner)
{
}

void TQueuedJob::Execute()
{
    PostResult();
}

void TQueuedJob::PostResult()
{
    if (!Owner())
        return;
    // Both message parameters are 0 here, so the sender does not travel with this form of result.
    PostUnlessStopping([this] { PostMessageTo(Owner(), msg::kJobFinished, Win1252::encode(m_resultList.Text()), 0, 0); });
}

void TQueuedJob::SetResult(const QString& name, int value) { Write(m_resultList, name, QString::number(value)); }
void TQueuedJob::SetResult(const QString& name, double value) { Write(m_resultList, name, FloatToStr(value)); }
void TQueuedJob::SetResult(const QString& name, const QDateTime& value) { Write(m_resultList, name, DateText(value)); }
void TQueuedJob::SetResult(const QString& name, const QString& value) { Write(m_resultList, name, value); }
void TQueuedJob::SetParam(const QString& name, int value) { Write(m_paramList, name, QString::number(value)); }
void TQueuedJob::SetParam(const QString& name, double value) { Write(m_paramList, name, FloatToStr(value)); }
void TQueuedJob::SetParam(const QString& name, const QDateTime& value) { Write(m_paramList, name, DateText(value)); }
void TQueuedJob::SetParam(const QString& name, const QString& value) { Write(m_paramList, name, value); }

QString TQueuedJob::GetResult(const QString& name) const
{
    return Read(m_resultList, name);
}

QString TQueuedJob::GetParam(const QString& name) const
{
    return Read(m_paramList, name);
}

int TQueuedJob::GetResultInt(const QString& name, int defaultValue) const
{
    // The decoded text is parsed. For example, "12a", or a missing name that reads as empty text,
    // gives defaultValue.
    return StrToIntDef(GetResult(name), defaultValue);
}

int TQueuedJob::GetParamInt(const QString& name, int defaultValue) const
{
    return StrToIntDef(GetParam(name), defaultValue);
}

void TQueuedJob::CopyParamsToResult()
{
    // Replaces the whole result list, so results set before this call are lost.
    m_resultList = m_paramList;
}

bool TQueuedJob::Stopping() const
{
    // A job that was never bound to a queue, such as one run directly, never reports stopping.
    if (!m_queue)
        return false;
    // Same mutex as PostUnlessStopping and the queue's destructor, so the flag is read
    // consistently with posting.
    std::lock_guard lock(m_queue->postMutex);
    return m_queue->stopping;
}

std::unique_ptr<TQueuedJob> ReadQueuedTextResult(const TPostedMessage& message)
{
    if (message.block().isEmpty())
        return nullptr;
    auto job = std::make_unique<TQueuedJob>();
    // Decodes with the same Windows-1252 codec that PostResult encoded with.
    job->ResultList().SetText(Win1252::decode(message.block()));
    job->SetSender(message.lParam());
    return job;
}

} // namespace qn
