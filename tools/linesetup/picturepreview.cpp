/*
 * Shows the picture of the file highlighted in the picture dialog. ShowFile reads the file into
 * m_picture and updates the size label and the full-view button. The inner paint box draws
 * m_picture fitted by PictureRect. A double click or the button opens a separate window holding
 * the picture at up to 800 pixels a side.
 */
#include "tools/linesetup/picturepreview.h"

#include "uikit/forms/formsetup.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace qn {

// Reads the owner's picture through Picture() on each paint, so it keeps no image of its own.
class TPicturePreview::TPaintBox : public QWidget {
public:
    explicit TPaintBox(TPicturePreview* owner) : QWidget(owner), m_owner(owner) { setMinimumSize(188, 120); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        if (m_owner->Picture().isNull()) {
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("(Leer)"));
            return;
        }
        // Smooth filtering because PictureRect may shrink a large picture to fit the box.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(PictureRect(m_owner->Picture().size(), rect()), m_owner->Picture());
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { m_owner->OpenFullView(); }

private:
    TPicturePreview* m_owner;
};

TPicturePreview::TPicturePreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PicturePanel"));
    m_label = new QLabel(QStringLiteral("Grafik:"), this);
    m_label->setObjectName(QStringLiteral("PictureLabel"));
    m_preview = new QToolButton(this);
    m_preview->setObjectName(QStringLiteral("PreviewButton"));
    m_preview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_preview->setToolTip(QStringLiteral("Vorschau"));
    m_preview->setEnabled(false);
    m_box = new TPaintBox(this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_label, 1);
    top->addWidget(m_preview);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(m_box, 1);
    connect(m_preview, &QToolButton::clicked, this, &TPicturePreview::OpenFullView);
}

void TPicturePreview::ShowFile(const QString& fileName)
{
    // Cleared first, so a missing file or one QImageReader cannot read leaves a null picture, the
    // label "Grafik:" and a disabled button.
    m_picture = QImage();
    if (QFileInfo(fileName).isFile()) {
        QImageReader reader(fileName);
        // Applies the orientation stored in the file, so width and height are those of the picture
        // as it is shown.
        reader.setAutoTransform(true);
        m_picture = reader.read();
    }
    m_label->setText(SizeText());
    m_preview->setEnabled(!m_picture.isNull());
    m_box->update();
}

QString TPicturePreview::SizeText() const
{
    if (m_picture.isNull())
        return QStringLiteral("Grafik:");
    return QStringLiteral(" (%1x%2)").arg(m_picture.width()).arg(m_picture.height());
}

QRect TPicturePreview::PictureRect(QSize picture, QRect box)
{
    QSize size = picture;
    // Only shrinks; a picture that fits keeps its size. For example, 400x100 in a 200x100 box
    // scales to 200x50, and moveCenter on QRect's integer centre (99,49) puts it at y 25.
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(box.center());
    return placed;
}

void TPicturePreview::OpenFullView()
{
    if (m_picture.isNull())
        return;
    // A tool window owned by the preview's top-level window and deleted when closed.
    auto* view = new QDialog(window(), Qt::Tool);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QStringLiteral("Vorschau:"));
    auto* label = new QLabel(view);
    label->setPixmap(QPixmap::fromImage(m_picture));
    label->setScaledContents(true);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(label);
    // The window is the picture plus the 5-pixel margin on each side, capped at 800 per side. A
    // 1000x300 picture gives 800x310, and the scaled label stretches the picture into it.
    view->resize(std::min(m_picture.width() + 10, 800), std::min(m_picture.height() + 10, 800));
    ApplyFormSetup(view, 1);
    view->open();
}

} // namespace qn
