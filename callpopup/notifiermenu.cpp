#include "callpopup/notifiermenu.h"

#include "callpopup/plaintext.h"

#include <QMenu>

namespace qn {

QMenu* BuildNotifierMenu(QWidget* parent, std::function<void(TNotifierMenuTag tag)> chosen)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("TTAPIPopupMenu"));
    QFont font = menu->font();
    font.setPointSize(9);
    menu->setFont(font);
    QAction* banner = menu->addAction(kNotifierMenuBanner);
    banner->setEnabled(false);
    QAction* ask = menu->addAction(PlainText(kAskHideTimeCaption).simplified());
    ask->setData(int(TNotifierMenuTag::AskHideTime));
    ask->setProperty("htmlCaption", kAskHideTimeCaption);
    QObject::connect(menu, &QMenu::triggered, menu, [chosen = std::move(chosen)](QAction* item) {
        if (item->data().isValid())
            chosen(TNotifierMenuTag(item->data().toInt()));
    });
    return menu;
}

} // namespace qn
