#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace qn {

class ISoundOutput;

// A wave sound kept in memory.
class TWaveData {
public:
    // Sound files larger than this are not loaded.
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    // Clears, then takes the whole file when it is a regular file within the size cap;
    // false when nothing was loaded.
    bool LoadFromFile(const QString& fileName);
    void Clear() { m_data.clear(); }
    // The data as a form keeps it.
    void SetData(QByteArray data) { m_data = std::move(data); }
    void Assign(const TWaveData& other) { m_data = other.m_data; }
    const QByteArray& Data() const { return m_data; }
    bool IsEmpty() const { return m_data.isEmpty(); }
    // Hands the data to the output unless it is empty.
    void Play(ISoundOutput& output) const;

private:
    QByteArray m_data;
};

// A sound a window keeps, with a hook run before every play.
class TWave {
public:
    TWaveData& WaveData() { return m_data; }
    void SetOnPlay(std::function<void()> handler) { m_onPlay = std::move(handler); }
    void Play(ISoundOutput& output) const;

private:
    TWaveData m_data;
    std::function<void()> m_onPlay;
};

} // namespace qn
