#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <stdexcept>
#include <variant>

namespace qn {

class TByteWriter;

// Raised by the value store; what() is the UTF-8 form of the text.
class EStreamStorage : public std::runtime_error {
public:
    explicit EStreamStorage(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// Named values of a message: 32-bit integers, Booleans, wide texts and byte streams under
// exact (case-sensitive) names, each name at most once, kept in the order written.
// Reading an absent name, or a name of another type, gives 0, False, empty text or no bytes.
// An empty name, an empty text and an empty stream store nothing. A second write of a name
// raises, except an integer written over an integer, which is overwritten in place.
class TStreamStorage {
public:
    enum class EValueType : quint8 { None = 0, Integer = 1, Boolean = 2, Text = 3, Stream = 4 };

    void WriteInteger(const QString& name, qint32 value);
    void WriteBoolean(const QString& name, bool value);
    void WriteString(const QString& name, const QString& value);
    void WriteStream(const QString& name, const QByteArray& value);

    qint32 ReadInteger(const QString& name) const;
    bool ReadBoolean(const QString& name) const;
    QString ReadString(const QString& name) const;
    QByteArray ReadStream(const QString& name) const;

    bool Exists(const QString& name) const { return IndexOf(name) >= 0; }
    EValueType ValueType(const QString& name) const;
    QStringList Names() const;
    int Count() const { return static_cast<int>(m_values.size()); }
    void Clear();

    // The byte image: the whole store, loadable again. A bad image leaves the store as it
    // was and gives the reason.
    QByteArray SaveToBytes() const;
    // The image written onto out; ImageSize is its length.
    void SaveTo(TByteWriter& out) const;
    qsizetype ImageSize() const;
    bool LoadFromBytes(const QByteArray& bytes, QString* errorText = nullptr);

    bool operator==(const TStreamStorage& other) const;

private:
    using Value = std::variant<qint32, bool, QString, QByteArray>;
    struct Entry {
        QString name;
        Value value;
        bool operator==(const Entry&) const = default;
    };

    // A message holds a dozen values or so: they are looked for by a walk through them, which
    // costs less than hashing their names. Only a store of many gets an index by name.
    static constexpr qsizetype kIndexFrom = 32;

    void Add(const QString& name, Value value);
    void append(const QString& name, Value value);
    qsizetype IndexOf(const QString& name) const;
    const Value* Find(const QString& name) const;

    QList<Entry> m_values;
    QHash<QString, qsizetype> m_index; // empty while there are fewer than kIndexFrom values
};

} // namespace qn
