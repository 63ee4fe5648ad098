#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

namespace qn::test {

// Keeps the lines one logging category writes, its debug lines included, while it lives.
class TLogLines {
public:
    explicit TLogLines(const QString& category)
    {
        QLoggingCategory::setFilterRules(category + QStringLiteral(".debug=true"));
        std::lock_guard lock(s_lock());
        s_category() = category;
        s_lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            std::lock_guard lock(s_lock());
            if (QLatin1String(context.category) == s_category())
                s_lines().append(text);
        });
    }
    ~TLogLines()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    TLogLines(const TLogLines&) = delete;
    TLogLines& operator=(const TLogLines&) = delete;

    QStringList With(const QString& part) const
    {
        std::lock_guard lock(s_lock());
        return s_lines().filter(part);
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
