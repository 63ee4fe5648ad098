/*
 * Gives every column of the accounts file a fixed storage kind from a 34-entry table, and builds
 * an empty account whose values match those kinds. The constructor relies on that table so that
 * each column already holds a value of the type its getters and setters expect.
 */
#include "linehub/calls/accountrecord.h"

namespace qn {

TAccountColumnKind AccountColumnKind(int column)
{
    using K = TAccountColumnKind;
    static constexpr std::array<K, accountcol::kCount> kKinds = {
        K::Flag,       K::Text,    K::Text,       K::Text,       K::Enciphered, K::Flag,    K::Text,
        K::Text,       K::Text,    K::Enciphered, K::Flag,       K::Text,       K::Colour,  K::Colour,
        K::QuotedText, K::QuotedText, K::Integer, K::Flag,       K::Text,       K::Flag,    K::Flag,
        K::Flag,       K::Text,    K::Text,       K::Text,       K::Text,       K::Text,    K::Enciphered,
        K::Text,       K::Flag,    K::Flag,       K::Text,       K::Text,       K::Text,
    };
    // at() makes a column outside 0 to 33 throw std::out_of_range. For example, column 16 is
    // Integer and column 19 (kSignal) is Flag.
    return kKinds.at(static_cast<size_t>(column));
}

TACC::TACC()
{
    // Flags start as false, integers and colours as 0, and every text-like kind (including
    // Enciphered) as an empty QString.
    for (int column = 0; column < accountcol::kCount; ++column) {
        switch (AccountColumnKind(column)) {
        case TAccountColumnKind::Flag:
            m_values.at(column) = false;
            break;
        case TAccountColumnKind::Integer:
        case TAccountColumnKind::Colour:
            m_values.at(column) = 0;
            break;
        default:
            m_values.at(column) = QString();
            break;
        }
    }
}

} // namespace qn
