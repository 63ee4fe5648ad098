/*
 * Runs a client's SQL under the connection's TClientAuthorizer. The phase is Preparing while the
 * statement is compiled and bound, Running while it steps or executes, and Off after a failed
 * prepare or on destruction. Every database error from these calls goes through Raise, which swaps
 * SQLite's generic authorization text for the authorizer's recorded reason.
 */
#include "datagate/engine/clientstatement.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"

#include <sqlite3.h>

namespace qn {

using TPhase = TClientAuthorizer::TPhase;

TClientStatement::TClientStatement(TAdsConnection& connection, const QString& sql, const QVariantList& values)
    : m_connection(connection)
{
    TClientAuthorizer& authorizer = m_connection.ClientAuthorizer();
    // Entering Preparing clears the previous refusal, so Raise cannot report a reason left from an
    // earlier statement.
    authorizer.SetPhase(TPhase::Preparing);
    try {
        m_statement = TAdsStatement(m_connection.Handle(), sql);
        m_statement.BindAll(values);
    } catch (const EADSDatabaseError& error) {
        // The destructor does not run when the constructor throws, so the phase has to be reset
        // here before rethrowing.
        authorizer.SetPhase(TPhase::Off);
        Raise(error);
    }
    authorizer.SetPhase(TPhase::Running);
}

TClientStatement::~TClientStatement()
{
    m_connection.ClientAuthorizer().SetPhase(TPhase::Off);
}

bool TClientStatement::Step()
{
    try {
        return m_statement.Step();
    } catch (const EADSDatabaseError& error) {
        Raise(error);
    }
}

int TClientStatement::Exec()
{
    try {
        return m_statement.Exec();
    } catch (const EADSDatabaseError& error) {
        Raise(error);
    }
}

void TClientStatement::Raise(const EADSDatabaseError& error) const
{
    const QString refusal = m_connection.ClientAuthorizer().Refusal();
    // Only the primary result code (low byte) is compared, so extended codes built on SQLITE_AUTH
    // match as well.
    if ((error.Code() & 0xff) == SQLITE_AUTH && !refusal.isEmpty())
        throw EADSDatabaseError(refusal, error.Code());
    throw error;
}

} // namespace qn
