/*
 * Captures the log lines of one category, or of a prefix of categories, for as long as a TLogLines
 * lives, by turning on debug output and installing a global message handler; With and All read the
 * captured lines under the same lock.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

namespace qn::test {

// Keeps the lines one logging category writes, its debug lines included, while it lives. A
// category ending in "*" stands for every category that begins with the rest ("qn.*").
class TLogLines {
public:
    explicit TLogLines(const QString& category)
    {
        QLoggingCategory::setFilterRules(category + QStringLiteral(".debug=true"));
        std::lock_guard lock(s_lock());
        s_category() = category;
        s_lines().clear();
        // A message handler is a plain function pointer, so the lambda captures nothing and the
        // category and lines live in statics; a newer instance replaces the category and clears
        // older lines. "qn.*" matches any category starting with "qn.".
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            std::lock_guard lock(s_lock());
            const QString& wanted = s_category();
            const QLatin1String category(context.category);
            if (wanted.endsWith(u'*') ? category.startsWith(QStringView(wanted).chopped(1)) : category == wanted)
                s_lines().append(text);
        });
    }
    ~TLogLines()
    {
        qInstallMessageHandler(m_previous);
        // Empty rules drop the debug rule set in the constructor.
        QLoggingCategory::setFilterRules(QString());
    }
    TLogLines(const TLogLines&) = delete;
    TLogLines& operator=(const TLogLines&) = delete;

    QStringList With(const QString& part) const
    {
        std::lock_guard lock(s_lock());
        return s_lines().filter(part);
    }
    QStringList All() const
    {
        std::lock_guard lock(s_lock());
        return s_lines();
    }

private:
    static std::mutex& s_lock()
    {
        static std::mutex lock;
        return lock;
    }
    static QString& s_category()
    {
        static QString category;
        return category;
    }
    static QStringList& s_lines()
    {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler m_previous;
};

} // namespace qn::test
