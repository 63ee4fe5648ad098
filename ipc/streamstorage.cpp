/*
 * Stores named values in an ordered list of entries, looked up by a walk or, from kIndexFrom
 * values on, by a hash index that append keeps in step. The Write methods drop empty input and go
 * through Add, which refuses a name already held; LoadFromBytes uses append directly after its own
 * checks. SaveTo writes the byte image that LoadFromBytes parses, and ImageSize computes its
 * length in advance so that SaveToBytes reserves once.
 */
#include "ipc/streamstorage.h"

#include "wire/bytereader.h"

#include <QStringList>

namespace qn {

namespace {

const QByteArray kMagic = QByteArrayLiteral("QNSS");

template <typename T>
T readAs(const auto* value, T fallback)
{
    // Only the exact alternative counts: an integer read as a Boolean gives the fallback, not a
    // conversion.
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return fallback;
}

} // namespace

void TStreamStorage::Add(const QString& name, Value value)
{
    if (Exists(name))
        throw EStreamStorage(QStringLiteral("Value with name \"%1\" already exists").arg(name));
    append(name, std::move(value));
}

// A value under a name not yet held.
void TStreamStorage::append(const QString& name, Value value)
{
    m_values.append({name, std::move(value)});
    // The index is built all at once when the 32nd value arrives, with every name so far, and from
    // then on grows by one name per value; Clear empties it, which returns lookups to the walk.
    if (!m_index.isEmpty()) {
        m_index.insert(name, m_values.size() - 1);
    } else if (m_values.size() >= kIndexFrom) {
        m_index.reserve(m_values.size());
        for (qsizetype i = 0; i < m_values.size(); ++i)
            m_index.insert(m_values.at(i).name, i);
    }
}

qsizetype TStreamStorage::IndexOf(const QString& name) const
{
    if (!m_index.isEmpty())
        return m_index.value(name, -1);
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (m_values.at(i).name == name)
            return i;
    }
    return -1;
}

const TStreamStorage::Value* TStreamStorage::Find(const QString& name) const
{
    const qsizetype i = IndexOf(name);
    return i < 0 ? nullptr : &m_values.at(i).value;
}

void TStreamStorage::WriteInteger(const QString& name, qint32 value)
{
    if (name.isEmpty())
        return;
    const qsizetype i = IndexOf(name);
    // A name held by another type is not overwritten: Add then raises.
    if (i >= 0 && std::holds_alternative<qint32>(m_values.at(i).value)) {
        m_values[i].value = value;
        return;
    }
    Add(name, value);
}

void TStreamStorage::WriteBoolean(const QString& name, bool value)
{
    // Unlike empty texts and streams, false is stored too.
    if (!name.isEmpty())
        Add(name, value);
}

void TStreamStorage::WriteString(const QString& name, const QString& value)
{
    if (!name.isEmpty() && !value.isEmpty())
        Add(name, value);
}

void TStreamStorage::WriteStream(const QString& name, const QByteArray& value)
{
    if (!name.isEmpty() && !value.isEmpty())
        Add(name, value);
}

qint32 TStreamStorage::ReadInteger(const QString& name) const
{
    return readAs<qint32>(Find(name), 0);
}

bool TStreamStorage::ReadBoolean(const QString& name) const
{
    return readAs<bool>(Find(name), false);
}

QString TStreamStorage::ReadString(const QString& name) const
{
    return readAs<QString>(Find(name), QString());
}

QByteArray TStreamStorage::ReadStream(const QString& name) const
{
    return readAs<QByteArray>(Find(name), QByteArray());
}

TStreamStorage::EValueType TStreamStorage::ValueType(const QString& name) const
{
    const Value* value = Find(name);
    // Variant index 0 to 3 plus one gives Integer to Stream, so the variant's order must match the
    // enum.
    return value ? static_cast<EValueType>(value->index() + 1) : EValueType::None;
}

QStringList TStreamStorage::Names() const
{
    QStringList names;
    for (const Entry& entry : m_values)
        names.append(entry.name);
    return names;
}

void TStreamStorage::Clear()
{
    m_values.clear();
    m_index.clear();
}

bool TStreamStorage::operator==(const TStreamStorage& other) const
{
    // Entries compare by name, value and position, so the same values written in another order are
    // unequal; the index plays no part.
    return m_values == other.m_values;
}

// Image: "QNSS", count, then per value: type byte, name, value. Integers are 32-bit
// little-endian, texts UTF-16LE with their length in code units, streams length-prefixed.
QByteArray TStreamStorage::SaveToBytes() const
{
    TByteWriter out;
    out.reserve(ImageSize());
    SaveTo(out);
    return out.take();
}

qsizetype TStreamStorage::ImageSize() const
{
    // Worked example: one integer named "Id" takes 1 + 4 + 2 * 2 + 4 = 13 bytes, so the image is 4
    // + 4 + 13 = 21 bytes.
    qsizetype size = kMagic.size() + 4;
    for (const Entry& entry : m_values) {
        size += 1 + 4 + 2 * entry.name.size();
        std::visit(
            [&size](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, qint32>)
                    size += 4;
                else if constexpr (std::is_same_v<T, bool>)
                    size += 1;
                else if constexpr (std::is_same_v<T, QString>)
                    size += 4 + 2 * v.size();
                else
                    size += 4 + v.size();
            },
            entry.value);
    }
    return size;
}

void TStreamStorage::SaveTo(TByteWriter& out) const
{
    out.raw(kMagic);
    out.u32(static_cast<quint32>(m_values.size()));
    for (const Entry& entry : m_values) {
        // The type byte uses the same index-plus-one rule as ValueType, which LoadFromBytes reads
        // back as EValueType.
        out.u8(static_cast<quint8>(entry.value.index() + 1));
        out.text(entry.name);
        std::visit(
            [&out](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, qint32>)
                    out.u32(static_cast<quint32>(v));
                else if constexpr (std::is_same_v<T, bool>)
                    out.u8(v ? 1 : 0);
                else if constexpr (std::is_same_v<T, QString>)
                    out.text(v);
                else
                    out.bytes(v);
            },
            entry.value);
    }
}

bool TStreamStorage::LoadFromBytes(const QByteArray& bytes, QString* errorText)
{
    TByteReader in(bytes);
    TStreamStorage loaded;
    auto refuse = [errorText, &in](const QString& why) {
        if (errorText)
            *errorText = QStringLiteral("bad value store image at byte %1: %2").arg(in.position()).arg(why);
        return false;
    };
    if (!in.expect(kMagic)) {
        in.skip(kMagic.size()); // the reason names the byte after the four looked at
        return refuse(QStringLiteral("no image"));
    }
    quint32 count = 0;
    // The smallest value takes a type byte, a name of one character and a Boolean.
    constexpr qsizetype kSmallestValue = 1 + 4 + 2 + 1;
    // Each value needs at least 8 bytes, so 20 remaining bytes allow a count of at most 2; a
    // larger count is refused before anything is reserved.
    if (!in.u32(&count) || count > static_cast<quint64>(in.remaining() / kSmallestValue))
        return refuse(QStringLiteral("count beyond the image"));
    // Capped so that a large declared count reserves no more than kIndexFrom entries.
    loaded.m_values.reserve(qMin<qsizetype>(count, kIndexFrom));
    for (quint32 i = 0; i < count; ++i) {
        quint8 type = 0;
        QString name;
        if (!in.u8(&type) || !in.text(&name) || name.isEmpty())
            return refuse(QStringLiteral("bad name"));
        // append does not check names, so duplicates are refused here.
        if (loaded.Exists(name))
            return refuse(QStringLiteral("name \"%1\" twice").arg(name));
        Value value;
        bool ok = false;
        switch (static_cast<EValueType>(type)) {
        case EValueType::Integer: {
            quint32 v = 0;
            ok = in.u32(&v);
            value = static_cast<qint32>(v);
            break;
        }
        case EValueType::Boolean: {
            quint8 v = 0;
            // Only 0 and 1 are Booleans; any other byte makes the image bad.
            ok = in.u8(&v) && v <= 1;
            value = v == 1;
            break;
        }
        case EValueType::Text: {
            QString v;
            // Empty texts and streams are refused because the writers never store them.
            ok = in.text(&v) && !v.isEmpty();
            value = std::move(v);
            break;
        }
        case EValueType::Stream: {
            QByteArray v;
            ok = in.bytes(&v) && !v.isEmpty();
            value = std::move(v);
            break;
        }
        default:
            // Type 0, None, lands here, as does any byte above 4.
            return refuse(QStringLiteral("unknown value type %1").arg(type));
        }
        if (!ok)
            return refuse(QStringLiteral("bad value of \"%1\"").arg(name));
        loaded.append(name, std::move(value));
    }
    // Trailing bytes are refused as well, so the image must end exactly after the last value.
    if (in.remaining() != 0)
        return refuse(QStringLiteral("bytes after the last value"));
    *this = std::move(loaded);
    return true;
}

} // namespace qn
