#pragma once

#include <QHeaderView>

namespace qn {

// A header whose sections are a plain gradient with a bottom edge and a separator, and the
// style's own caption on top. The style's section pictures are drawn once per palette, size
// and state, and their edge lines, drawn as lines, go to worker threads from about a hundred
// pixels on: for a list opened once, that costs more than the rest of its header.
class TPlainHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit TPlainHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace qn
