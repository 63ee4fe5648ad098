/*
 * Guards one shared list of text lines with a mutex held for each whole call.
 */
#include "ipc/threadstrings.h"

namespace qn {

void TThreadStrings::Add(const QString& line)
{
    std::lock_guard guard(m_lock);
    m_lines.append(line);
}

void TThreadStrings::Clear()
{
    std::lock_guard guard(m_lock);
    m_lines.clear();
}

int TThreadStrings::Count() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_lines.size());
}

QStringList TThreadStrings::Lines() const
{
    std::lock_guard guard(m_lock);
    return m_lines;
}

void TThreadStrings::SetLines(const QStringList& lines)
{
    std::lock_guard guard(m_lock);
    m_lines = lines;
}

void TThreadStrings::AddEntry(const QString& text, const QString& a, const QString& b, const QString& c)
{
    // Built outside the lock; only the append in Add holds it. For text "err", a "1", b "2" and c
    // "x\r\ny" the line is "err [1 - 2]  x y"; a lone CR or LF stays.
    QString line = text + QStringLiteral(" [") + a + QStringLiteral(" - ") + b + QStringLiteral("]  ") + c;
    Add(line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
}

TLastError& TLastError::Instance()
{
    // Created on first use; C++ makes that first initialisation thread-safe.
    static TLastError list;
    return list;
}

} // namespace qn
