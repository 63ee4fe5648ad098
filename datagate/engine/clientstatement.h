#pragma once

#include "datagate/engine/adsstatement.h"

namespace qn {

class EADSDatabaseError;
class TAdsConnection;

// A statement a client sent, prepared and run under the connection's client checks
// (TClientAuthorizer). A refused statement raises EADSDatabaseError with the reason in
// German and has changed nothing.
class TClientStatement {
public:
    TClientStatement(TAdsConnection& connection, const QString& sql, const QVariantList& values);
    ~TClientStatement();
    TClientStatement(const TClientStatement&) = delete;
    TClientStatement& operator=(const TClientStatement&) = delete;

    bool Step();
    int Exec(); // rows changed
    TAdsStatement& Statement() { return m_statement; }

private:
    // The refusal's reason in place of SQLite's text.
    [[noreturn]] void Raise(const EADSDatabaseError& error) const;

    TAdsConnection& m_connection;
    TAdsStatement m_statement;
};

} // namespace qn
