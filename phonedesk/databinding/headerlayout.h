#pragma once

#include <QString>

class QHeaderView;

namespace qn {

// The header's order and widths in a file of their own, replaced atomically. A missing,
// damaged or foreign file (another column count) leaves the header as it is; widths read
// back are kept within minWidth and maxWidth.
bool SaveHeaderLayout(const QHeaderView& header, const QString& path);
bool LoadHeaderLayout(QHeaderView& header, const QString& path, int minWidth, int maxWidth);

} // namespace qn
