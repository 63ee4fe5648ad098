#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <any>
#include <functional>
#include <memory>

namespace qn {

// Named input or result values of a task: texts, Booleans and objects.
class IValueList {
public:
    void SetText(const QString& name, const QString& value) { m_values[name] = value; }
    void SetBoolean(const QString& name, bool value) { m_values[name] = value; }
    void SetObject(const QString& name, std::any value) { m_values[name] = std::move(value); }

    QString Text(const QString& name) const { return Get<QString>(name, {}); }
    bool Boolean(const QString& name) const { return Get<bool>(name, false); }
    template <typename T>
    T Object(const QString& name) const { return Get<T>(name, T {}); }
    bool Exists(const QString& name) const { return m_values.contains(name); }

private:
    template <typename T>
    T Get(const QString& name, T fallback) const
    {
        const auto it = m_values.constFind(name);
        if (it == m_values.cend())
            return fallback;
        const T* value = std::any_cast<T>(&*it);
        return value ? *value : fallback;
    }
    QHash<QString, std::any> m_values;
};

class TTaskPool;

// One unit of work: its name, its input values and the routine that runs on a worker.
class ITask : public std::enable_shared_from_this<ITask> {
public:
    using TExecute = std::function<void(ITask& task)>;

    const QString& Name() const { return m_name; }
    IValueList& Values() { return m_values; }
    // Hands a result to the pool owner's handler, which runs on the pool creator's thread.
    // Returns false when the result was dropped (the owner is gone).
    bool PostResult(const IValueList& result);
    void Run();

private:
    friend class TTaskPool;
    ITask(TTaskPool* pool, QString name, TExecute execute);

    TTaskPool* m_pool;
    QString m_name;
    TExecute m_execute;
    IValueList m_values;
};

// Runs tasks on its own workers and delivers their results on the creator's thread.
// Destruction (finalising) waits for the running tasks.
class TTaskPool {
public:
    using TOwnerHandler = std::function<void(const QString& taskName, const IValueList& result)>;

    TTaskPool(int taskCount, TOwnerHandler handler);
    ~TTaskPool();
    TTaskPool(const TTaskPool&) = delete;
    TTaskPool& operator=(const TTaskPool&) = delete;

    std::shared_ptr<ITask> AcquireTask(ITask::TExecute execute, const QString& name);
    // Waits until every started task has finished; false when tasks still run after the time.
    bool WaitForAll(int timeoutMs = -1);

private:
    friend class ITask;
    bool Post(const QString& taskName, const IValueList& result);

    TOwnerHandler m_handler;
    std::unique_ptr<QObject> m_receiver; // lives on the creator's thread
    QPointer<QObject> m_target;
    QThreadPool m_workers;
};

} // namespace qn
