/*
 * Wraps one prepared SQLite statement and turns SQLite's failure codes into EADSDatabaseError. The
 * constructor prepares the text and refuses any second statement in the tail. Callers then bind
 * values, step or run it with Exec, and read the current row's columns. Column gives each value as
 * a variant, while ColumnKind, ColumnBytes and ColumnValue give the raw number or bytes, which
 * SQLite owns until the next step or reset. A move hands over the statement handle so that only
 * one object finalizes it.
 */
#include "datagate/engine/adsstatement.h"

#include "datagate/engine/adsdatabaseerror.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {

// SQLITE_ROW and SQLITE_DONE count as success because step results pass through here too. The
// message comes from the connection when there is one, and otherwise from SQLite's general text
// for the code. A non-empty what is put in front, e.g. "open: " followed by the message.
void CheckSqlite(sqlite3* db, int rc, const QString& what)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!what.isEmpty())
        text = what + u": "_s + text;
    throw EADSDatabaseError(text, rc);
}

// Each inner quote is doubled, so a"b becomes "a""b".
QString QuoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(u'"', u"\"\""_s);
    return u'"' + inner + u'"';
}

TAdsStatement::TAdsStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    // The byte size is passed, and tail is left pointing just past the first statement in the
    // UTF-8 text.
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    CheckSqlite(db, sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, &tail));
    // SQLite gives no statement, without an error, for text that holds only blanks or comments.
    if (!m_stmt)
        throw EADSDatabaseError(u"Leere SQL-Anweisung"_s);
    // Only blanks and comments may follow the statement.
    if (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        // The tail is prepared only to see what it holds. A second statement, or any text that
        // fails to prepare, counts as more. The probe statement is finalized at once, and m_stmt
        // is finalized before the throw because a constructor that throws never runs the
        // destructor.
        const int rc = sqlite3_prepare_v2(db, tail, -1, &next, &rest);
        const bool more = rc != SQLITE_OK || next != nullptr;
        sqlite3_finalize(next);
        if (more) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw EADSDatabaseError(u"Nur eine SQL-Anweisung je Aufruf erlaubt"_s);
        }
    }
}

TAdsStatement::~TAdsStatement()
{
    // sqlite3_finalize does nothing on a null handle, so default-built and moved-from objects need
    // no check.
    sqlite3_finalize(m_stmt);
}

TAdsStatement::TAdsStatement(TAdsStatement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // other keeps its m_db but loses the handle, so its destructor finalizes nothing.
    other.m_stmt = nullptr;
}

TAdsStatement& TAdsStatement::operator=(TAdsStatement&& other) noexcept
{
    // Without the self check, the statement being kept would be finalized first.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void TAdsStatement::Bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // Invalid and null variants both bind SQL NULL. A bool binds as 0 or 1, the listed integer
    // types as 64-bit integers, floats as doubles, and a QByteArray as a blob. Every other type
    // binds as its QString text in UTF-8. SQLITE_TRANSIENT makes SQLite copy the bytes, because
    // the local QByteArray is destroyed at the end of its case.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    CheckSqlite(m_db, rc);
}

void TAdsStatement::BindAll(const QVariantList& values)
{
    // Element i goes to parameter i + 1. Parameters beyond the list keep their earlier bindings.
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values.at(i));
}

bool TAdsStatement::Step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before the reset, so the text that is thrown is the one for this step's
    // failure. The reset leaves the statement ready to run again.
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw EADSDatabaseError(text, rc);
}

int TAdsStatement::Exec()
{
    while (Step()) {
    }
    // The count is read before Reset. The reset ends the statement's read of the database, and the
    // bindings stay for the next run.
    const int changes = sqlite3_changes(m_db);
    Reset();
    return changes;
}

void TAdsStatement::Reset()
{
    sqlite3_reset(m_stmt);
}

void TAdsStatement::ClearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

bool TAdsStatement::ReadOnly() const
{
    // True when the statement makes no direct change to the database.
    return sqlite3_stmt_readonly(m_stmt) != 0;
}

int TAdsStatement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant TAdsStatement::Column(int index) const
{
    // Each branch reads the current row. Text is decoded with its explicit byte length, and a blob
    // is copied into the variant.
    switch (ColumnKind(index)) {
    case TColumnKind::Integer:
        return QVariant(ColumnInt64(index));
    case TColumnKind::Float:
        return QVariant(ColumnDouble(index));
    case TColumnKind::Text: {
        const QByteArrayView text = ColumnBytes(index, TColumnKind::Text);
        return QVariant(QString::fromUtf8(text.data(), text.size()));
    }
    case TColumnKind::Blob:
        return QVariant(ColumnBytes(index, TColumnKind::Blob).toByteArray());
    default:
        return QVariant();
    }
}

TAdsStatement::TColumnKind TAdsStatement::ColumnKind(int index) const
{
    // SQLITE_NULL, and any other type code, maps to Null.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return TColumnKind::Integer;
    case SQLITE_FLOAT:
        return TColumnKind::Float;
    case SQLITE_TEXT:
        return TColumnKind::Text;
    case SQLITE_BLOB:
        return TColumnKind::Blob;
    default:
        return TColumnKind::Null;
    }
}

double TAdsStatement::ColumnDouble(int index) const
{
    return sqlite3_column_double(m_stmt, index);
}

QByteArrayView TAdsStatement::ColumnBytes(int index, TColumnKind kind) const
{
    // The pointer first, then the size, as SQLite asks: a conversion may move the bytes.
    const void* data = kind == TColumnKind::Text ? static_cast<const void*>(sqlite3_column_text(m_stmt, index))
                                                 : sqlite3_column_blob(m_stmt, index);
    // For an empty value the pointer may be null, and the view is then empty.
    return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, index));
}

qint64 TAdsStatement::ColumnInt64(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

// The column's value object is read directly: the connection is used by one thread at a time.
TAdsStatement::TColumnValue TAdsStatement::ColumnValue(int index) const
{
    // The kind is asked once from the value object. For text and blobs the pointer is taken before
    // the byte count, for the same reason as in ColumnBytes. The bytes stay valid until the next
    // step or reset.
    sqlite3_value* value = sqlite3_column_value(m_stmt, index);
    TColumnValue result;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        result.kind = TColumnKind::Integer;
        result.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        result.kind = TColumnKind::Float;
        result.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT: {
        result.kind = TColumnKind::Text;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        result.bytes = QByteArrayView(text, sqlite3_value_bytes(value));
        break;
    }
    case SQLITE_BLOB: {
        result.kind = TColumnKind::Blob;
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
        result.bytes = QByteArrayView(blob, sqlite3_value_bytes(value));
        break;
    }
    default:
        break;
    }
    return result;
}

QString TAdsStatement::ColumnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

QString TAdsStatement::ColumnOriginTable(int index) const
{
    // A column that is computed rather than taken from a table has no origin, and SQLite's null
    // then becomes an empty string.
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, index));
}

QString TAdsStatement::ColumnOriginName(int index) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, index));
}

} // namespace qn
