// The controls of the telephony window and their layout.
#include "phonedesk/tapiclient2.h"

#include "phonedesk/numberfield.h"
#include "uikit/forms/imagelistscale.h"
#include "uikit/colors.h"
#include "uikit/look/lookclass.h"
#include "uikit/widgets/htmllabel.h"
#include "uikit/windows/borderresize.h"
#include "uikit/windows/sizegrip.h"
#include "uikit/windows/windowdrag.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace qn {

namespace {

// Every flat button of the bottom row is built the same way: the shared look class, a 24×24 icon
// from the parent's style, a fixed 36×50 size and no keyboard focus. The parent must not be null,
// because its style supplies the icon.
QToolButton* FlatButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    SetLookClass(button, "TFlatSpeedButton");
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    // The 50 pixel height matches the number field, the history button and the dial button, so the
    // row lines up along one edge.
    button->setFixedSize(36, 50);
    button->setToolTip(hint);
    // With no focus policy, a click on the button leaves keyboard focus where it was, usually in
    // the number field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A handset drawn for the dial animation.
QPixmap HandsetPicture()
{
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x00, 0x80, 0xFF), 5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. So
    // this arc runs from 20° to 160°, the upper part of a 16×22 ellipse, with the thick
    // round-capped pen closing its ends.
    painter.drawArc(QRect(4, 4, 16, 22), 20 * 16, 140 * 16);
    return picture;
}

// The program's icon (window and tray): a handset on a blue tile.
QIcon ProgramIcon()
{
    QIcon icon;
    // A pixmap is added for each size, so QIcon can hand the window frame and the tray the size
    // nearest to what they ask for. Corner radius and pen width are a sixth of the size: 16 pixels
    // gives about 2.7, 48 gives 8.
    for (int size : {16, 24, 32, 48}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x00, 0x80, 0xFF));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        painter.setPen(QPen(Qt::white, size / 6.0, Qt::SolidLine, Qt::RoundCap));
        // The arc's box scales with the tile. At 32 pixels it is (6.4, 8, 19.2, 24), whose bottom
        // reaches the tile's lower edge, but only the upper 140° of it is drawn.
        painter.drawArc(QRectF(size * 0.2, size * 0.25, size * 0.6, size * 0.75), 20 * 16, 140 * 16);
        icon.addPixmap(picture);
    }
    return icon;
}

// A line with waves: the call that rings on the private line.
QImage RingingPicture()
{
    // A QImage in premultiplied ARGB rather than a pixmap, because the status image list takes
    // images. The handset is converted with toImage() before it is added.
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xC0, 0x00, 0x00), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(2, 8, 7, 8);
    // Both arcs span -60° to +60°, opening around three o'clock. They form two right-facing waves
    // at growing distance beyond the short line from x 2 to 7.
    painter.drawArc(QRect(4, 4, 8, 8), -60 * 16, 120 * 16);
    painter.drawArc(QRect(2, 1, 13, 14), -60 * 16, 120 * 16);
    return picture;
}

} // namespace

// Stacks the window's three parts top to bottom: the caption bar, the journal panel and the bottom
// panel with its number row and status row. Then come the hidden dial panel, the event filter on
// the number field, move and resize handling and the status images. The last two steps must stay
// at the end, because they use the caption, caption label, bottom panel and both status labels
// made above.
void TTapiClient2::BuildForm()
{
    QFont tahoma(QStringLiteral("Tahoma"));
    // A pixel size rather than a point size keeps the text height in the same unit as the fixed
    // widget sizes below.
    tahoma.setPixelSize(12);
    setFont(tahoma);
    // With the caption fixed at 25 and the bottom panel at 87, the journal panel gets the rest of
    // this height: 438 − 25 − 87 = 326 pixels.
    resize(519, 438);
    setWindowIcon(ProgramIcon());
    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, ColorToQColor(SystemColor(28))); // gradient inactive caption
    setPalette(windowPalette);

    auto* layout = new QVBoxLayout(this);
    // No margins or spacing, so the three parts meet the window's edges and each other, and their
    // heights add up exactly to the window's.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_caption = new QFrame(this);
    m_caption->setObjectName(QStringLiteral("TOPP"));
    m_caption->setFixedHeight(25);
    m_caption->setAutoFillBackground(true);
    m_captionLabel = new QLabel(QStringLiteral("TAPI"), m_caption);
    m_captionLabel->setObjectName(QStringLiteral("Label1"));
    QPalette captionPalette = m_caption->palette();
    // Both colours are set: WindowText for the label and ButtonText for the hide button's dash.
    // Both widgets are children of the caption and take its palette.
    captionPalette.setColor(QPalette::WindowText, Qt::white);
    captionPalette.setColor(QPalette::ButtonText, Qt::white);
    m_caption->setPalette(captionPalette);
    QFont captionFont = tahoma;
    captionFont.setBold(true);
    m_captionLabel->setFont(captionFont);
    m_hideButton = new QToolButton(m_caption);
    m_hideButton->setObjectName(QStringLiteral("FHIDE"));
    m_hideButton->setText(QStringLiteral("–"));
    m_hideButton->setAutoRaise(true);
    m_hideButton->setToolTip(QStringLiteral("Ausblenden"));
    m_hideButton->setFocusPolicy(Qt::NoFocus);
    // 25 − 3 = 22: the caption's height less the caption layout's top margin of 2 and bottom
    // margin of 1, so the button fills the caption's inner height.
    m_hideButton->setFixedSize(24, 25 - 3);
    connect(m_hideButton, &QToolButton::clicked, this, &TTapiClient2::HideOrMinimise);
    auto* captionLayout = new QHBoxLayout(m_caption);
    captionLayout->setContentsMargins(8, 2, 1, 1);
    captionLayout->addWidget(m_captionLabel);
    captionLayout->addStretch();
    captionLayout->addWidget(m_hideButton, 0, Qt::AlignTop);
    SetCaptionColor(Qt::black);
    layout->addWidget(m_caption);

    m_journalPanel = new QWidget(this);
    m_journalPanel->setObjectName(QStringLiteral("Panel1"));
    SetLookClass(m_journalPanel, "TPanel");
    // Stretch 1 makes the journal panel the only part that grows; the caption and bottom panel
    // have fixed heights.
    layout->addWidget(m_journalPanel, 1);

    m_bottom = new QFrame(this);
    m_bottom->setObjectName(QStringLiteral("PC"));
    // 87 = the top and bottom margins of 6 and 4, the 50 pixel row, 4 pixels of spacing, and 23
    // pixels left for the status row.
    m_bottom->setFixedHeight(87);
    auto* bottomLayout = new QVBoxLayout(m_bottom);
    bottomLayout->setContentsMargins(6, 6, 6, 4);
    bottomLayout->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);

    m_number = new TNumberField(m_bottom);
    m_number->setObjectName(QStringLiteral("PhoneNumber2"));
    // As high as the dial button: the hint takes two lines where one cannot hold it.
    m_number->SetHint(QStringLiteral("  Eingabe oder  Drag & Drop, Namen sind erlaubt"));
    m_number->SetHintFont(tahoma);
    m_number->setFixedHeight(50);
    QFont numberFont = tahoma;
    numberFont.setPixelSize(15);
    m_number->setFont(numberFont);
    // Every edit of the number, typed or set from code, reaches NumberChanged.
    connect(m_number, &QLineEdit::textChanged, this, &TTapiClient2::NumberChanged);
    m_historyButton = new QToolButton(m_bottom);
    m_historyButton->setObjectName(QStringLiteral("PhoneNumber2Button"));
    m_historyButton->setArrowType(Qt::DownArrow);
    m_historyButton->setFixedSize(30, 50);
    m_historyButton->setToolTip(QStringLiteral("F2 Historie"));
    m_historyButton->setFocusPolicy(Qt::NoFocus);
    connect(m_historyButton, &QToolButton::clicked, this, &TTapiClient2::PopupHistory);
    // Zero spacing joins the arrow button to the field's right edge. Stretch 1 gives the pair all
    // the row width the fixed-size buttons leave.
    auto* field = new QHBoxLayout;
    field->setSpacing(0);
    field->addWidget(m_number, 1);
    field->addWidget(m_historyButton);
    row->addLayout(field, 1);

    // The ampersand makes W the Alt mnemonic. The button starts disabled.
    m_dialButton = new QPushButton(QStringLiteral("&Wählen"), m_bottom);
    m_dialButton->setObjectName(QStringLiteral("DialButtonX"));
    m_dialButton->setFixedSize(129, 50);
    m_dialButton->setEnabled(false);
    // The dial animation hides the button; its place stays, so the number field keeps its size.
    QSizePolicy dialPolicy = m_dialButton->sizePolicy();
    dialPolicy.setRetainSizeWhenHidden(true);
    m_dialButton->setSizePolicy(dialPolicy);
    m_dialButton->setFocusPolicy(Qt::NoFocus);
    QFont dialFont = tahoma;
    dialFont.setPixelSize(14);
    dialFont.setBold(true);
    m_dialButton->setFont(dialFont);
    connect(m_dialButton, &QPushButton::clicked, this, &TTapiClient2::DialButtonClick);
    row->addWidget(m_dialButton);

    m_stopButton = FlatButton(m_bottom, QStringLiteral("StopButtonX"), QStyle::SP_BrowserStop,
                              QStringLiteral("F8 Auflegen (wenn  unterstützt)"));
    connect(m_stopButton, &QToolButton::clicked, this, &TTapiClient2::HangUp);
    m_mapsButton = FlatButton(m_bottom, QStringLiteral("FMaps"), QStyle::SP_DriveNetIcon,
                              QStringLiteral("Google Maps +Strg einstellen"));
    connect(m_mapsButton, &QToolButton::clicked, this,
            [this] { OpenMapRoute(QGuiApplication::keyboardModifiers() == Qt::ControlModifier); });
    m_setupButton = FlatButton(m_bottom, QStringLiteral("FlatSpeedButton1"), QStyle::SP_FileDialogDetailedView,
                               QStringLiteral("F7 Einstellungen"));
    connect(m_setupButton, &QToolButton::clicked, this, &TTapiClient2::StartSetup);
    row->addWidget(m_stopButton);
    row->addWidget(m_mapsButton);
    row->addWidget(m_setupButton);
    bottomLayout->addLayout(row);

    auto* lower = new QHBoxLayout;
    m_status = new THtmlLabel(m_bottom);
    m_status->setObjectName(QStringLiteral("HTMLabelStatus"));
    QFont statusFont = tahoma;
    statusFont.setBold(true);
    m_status->setFont(statusFont);
    m_status->SetHTMLText(QStringLiteral("TAPI"));
    m_private = new THtmlLabel(m_bottom);
    m_private->setObjectName(QStringLiteral("HLPrivate"));
    m_private->SetFontColor(0x0000FF); // red, 0x00BBGGRR
    // As wide as the ringing line's text, at the right end of the status row.
    m_private->SetAutoSizeType(TAutoSizeType::asBoth);
    m_private->SetAutoSizing(true);
    // The status label takes the row's spare width with stretch 1, which leaves the auto-sized
    // private label only its own width.
    lower->addWidget(m_status, 1);
    lower->addWidget(m_private);
    bottomLayout->addLayout(lower);
    layout->addWidget(m_bottom);

    // The dial panel is a child of the bottom panel but sits in no layout, so it floats over the
    // row at whatever geometry it is given elsewhere. Its picture and label are likewise
    // unmanaged.
    m_dialPanel = new QFrame(m_bottom);
    m_dialPanel->setObjectName(QStringLiteral("FlatPanel1"));
    SetLookClass(m_dialPanel, "TFlatPanel");
    m_dialPanel->setFrameShape(QFrame::Box);
    m_dialPanel->setAutoFillBackground(true);
    m_dialPicture = new QLabel(m_dialPanel);
    m_dialPicture->setObjectName(QStringLiteral("Image1"));
    m_dialPicture->setPixmap(HandsetPicture());
    m_dialPicture->setFixedSize(24, 24);
    m_dialLabel = new QLabel(QStringLiteral("Wählen.."), m_dialPanel);
    m_dialLabel->setObjectName(QStringLiteral("LBX"));
    // This font is built from scratch in points, so it carries neither the window's 12 pixel size
    // nor bold.
    QFont dialLabelFont(QStringLiteral("Tahoma"));
    dialLabelFont.setPointSize(9);
    m_dialLabel->setFont(dialLabelFont);
    m_dialPanel->hide();

    // The window sees the number field's events first. As the journal test shows, this lets F11,
    // F12 and Ctrl+F2 pressed in the field act on the journal.
    m_number->installEventFilter(this);
    SetUpMoveAndResize();
    SetUpStatusImages();
}

void TTapiClient2::SetUpStatusImages()
{
    // The order of adding fixes the indexes: the handset comes first, the ringing line second.
    m_statusImages.add(HandsetPicture().toImage());
    m_statusImages.add(RingingPicture());
    ScaleImageListForForm(m_statusImages, this);
    for (THtmlLabel* label : {m_status, m_private}) {
        label->SetVariant(THtmlVariant::Full);
        // Both labels hold a pointer to the same member list rather than copies.
        label->SetImages(&m_statusImages);
    }
}

void TTapiClient2::SetUpMoveAndResize()
{
    auto* drag = new TWindowDrag(this);
    // A drag on the caption, its label or the bottom panel moves the window.
    for (QWidget* handle : {static_cast<QWidget*>(m_caption), static_cast<QWidget*>(m_captionLabel),
                            static_cast<QWidget*>(m_bottom)})
        drag->AddHandle(handle);
    // The resizer and the size grip are given the window at construction, and no pointer to them
    // is kept here.
    new TBorderResizer(this);
    new TSizeGrip(this, TSizeGripStyle::XP);
}

} // namespace qn
