#pragma once

#include "uikit/minihtml/minihtmlrenderer.h"

#include <QStyledItemDelegate>

namespace qn {

class TMessageListView;

// Draws one line of the notifier's list: the background (the selection gradient for a
// selected line), the focus frame and the line's mini-HTML.
class TMessageListDelegate : public QStyledItemDelegate {
public:
    explicit TMessageListDelegate(TMessageListView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The renderer's options for the list's lines.
    static THtmlDrawOptions Options(const TMessageListView& view);

private:
    TMessageListView& m_view;
};

} // namespace qn
