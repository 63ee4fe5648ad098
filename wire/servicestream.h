#pragma once

#include "wire/internalmessage.h"
#include "wire/structlist.h"

#include "foundation/files/stringlist.h"

#include <QByteArray>

#include <array>

namespace qn {

// One item of a service container: five byte parts and what they unpack to.
//   part 0  service name ("KBMMW_SQLSERVICE", ...) or a request number ("30"), ANSI
//   part 1  the item value list, name=value lines
//   part 2  the "IMP" message
//   part 3  the field structure
//   part 4  the data: a record stream, file bytes or nothing
// A sender fills values, message, structure and data and calls PackParts; a reader gets
// them unpacked by the container.
class TServiceStream {
public:
    static constexpr int kPartCount = 5;
    enum Part { ServiceNamePart = 0, ValuesPart = 1, MessagePart = 2, StructurePart = 3, DataPart = 4 };

    TServiceStream();

    void SetServiceName(const QString& name);
    QString ServiceName() const;
    QByteArray& GetPart(int index) { return m_parts[static_cast<size_t>(index)]; }
    const QByteArray& GetPart(int index) const { return m_parts[static_cast<size_t>(index)]; }
    // Appends part index to target; false when the part is empty.
    bool WritePart(int index, QByteArray& target) const;

    // name=value lines: Values().Values(name), Values().SetValue(name, value).
    TStringList& Values() { return m_values; }
    const TStringList& Values() const { return m_values; }

    TStructList& Structure() { return m_structure; }
    const TStructList& Structure() const { return m_structure; }
    TInternalMessage& Message() { return m_message; }
    const TInternalMessage& Message() const { return m_message; }

    // Values into part 1, the message (with the caller's identity) into part 2, the
    // structure into part 3. Parts 0 and 4 stay as they are.
    void PackParts(const TIdentity& identity);
    // Values, message and structure from parts 1 to 3 (an empty part 2 gives the default
    // message). Raises EBadStream when part 1 or 3 holds more than kMaxItemLines lines.
    void UnpackParts();
    // Value lines, structure lines and message values (those inside arrays too): what the
    // unpacked item holds beyond its bytes.
    qint64 EntryCount() const;
    void Clear();

    // The item as a container holds it: five times part size and part bytes.
    void WritePartsToStream(QByteArray& target) const;

    // datagate's raw forwarding: the item's complete bytes as they arrived.
    const QByteArray& RawBlock() const { return m_rawBlock; }
    void SetRawBlock(QByteArray block) { m_rawBlock = std::move(block); }

private:
    std::array<QByteArray, kPartCount> m_parts;
    TStringList m_values;
    TStructList m_structure;
    TInternalMessage m_message;
    QByteArray m_rawBlock;
};

} // namespace qn
