#pragma once

#include <QByteArray>

namespace qn {

// The keys of the values stored enciphered with RCx. The original built them in; here they
// are settings whose defaults are those built-in values, so existing files stay readable.
// They are read from "CipherKeys.INI", section "RCX", in the per-user configuration folder
// (never written there: a missing file or key means the default).

// Key "Accounts": the enciphered columns of the accounts file. Default "52qk7701m".
QByteArray AccountsCipherKey();
// Key "PassPhrase": the stored pass phrase of the data connector link. Default "sapphire".
QByteArray PassPhraseCipherKey();

} // namespace qn
