// The parts of the box, laid out in pixels as designed; on large screens some buttons grow
// with the larger font.
#include "uikit/dialogs/htmlmessagebox.h"

#include "uikit/colors.h"
#include "uikit/dialogs/stripedlistdelegate.h"
#include "uikit/look/lookclass.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace qn {

namespace {

constexpr int boxWidth = 406;
constexpr int buttonHeight = 25;
constexpr int buttonPanelHeight = 35;

void Fill(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A panel at the right edge of a button panel.
QWidget* RightPanel(QWidget* parent, const char* name, int width, int top = 0)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1StringView(name));
    panel->setGeometry(boxWidth - width, top, width, parent->height() - top);
    return panel;
}

QLabel* Picture(QWidget* parent, const char* name, QStyle::StandardPixmap kind)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(QLatin1StringView(name));
    picture->setGeometry(5, 5, 24, 24);
    picture->setPixmap(parent->style()->standardIcon(kind).pixmap(24, 24));
    return picture;
}

// Glyphs beside the captions of buttons that stand together: on all of them where every
// caption keeps its room, else on none.
void SetGlyphs(std::initializer_list<std::pair<QPushButton*, QStyle::StandardPixmap>> buttons)
{
    constexpr int glyph = 16;
    constexpr int spacing = 4;
    for (const auto& [button, kind] : buttons) {
        const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        if (button->fontMetrics().horizontalAdvance(button->text()) + glyph + spacing + margins > button->width())
            return;
    }
    for (const auto& [button, kind] : buttons) {
        button->setIcon(button->style()->standardIcon(kind));
        button->setIconSize(QSize(glyph, glyph));
    }
}

} // namespace

QWidget* THtmlMessageBox::AddButtonPanel(const char* name, int height)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QLatin1StringView(name));
    panel->resize(boxWidth, height);
    Fill(panel, clBtnFace);
    panel->hide();
    return panel;
}

QPushButton* THtmlMessageBox::AddButton(QWidget* panel, const char* name, const QString& text, QRect geometry, int result)
{
    auto* button = new QPushButton(text, panel);
    button->setObjectName(QLatin1StringView(name));
    SetLookClass(button, "TFlatButton");
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

QPushButton* THtmlMessageBox::AddHelpButton(QWidget* panel, const char* name, QRect geometry)
{
    auto* button = new QPushButton(QStringLiteral("Hilfe"), panel);
    button->setObjectName(QLatin1StringView(name));
    SetLookClass(button, "TFlatButton");
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    SetGlyphs({{button, QStyle::SP_DialogHelpButton}});
    connect(button, &QPushButton::clicked, this, &THtmlMessageBox::UnfoldHelp);
    return button;
}

void THtmlMessageBox::BuildQuestionPanel()
{
    m_questionPanel = AddButtonPanel("Pquestion", buttonPanelHeight);
    Picture(m_questionPanel, "Image2", QStyle::SP_MessageBoxQuestion);
    m_helpQuestion = AddHelpButton(m_questionPanel, "FBhelpQ", QRect(93, 4, 94, buttonHeight));
    QWidget* right = RightPanel(m_questionPanel, "Panel1", 173);
    m_yes = AddButton(right, "FB_OK", QStringLiteral("Ja"), QRect(8, 4, 77, buttonHeight), kBoxYes);
    m_no = AddButton(right, "FB_BREAK1", QStringLiteral("Nein"), QRect(91, 4, 77, buttonHeight), kBoxClose);
    SetGlyphs({{m_yes, QStyle::SP_DialogYesButton}, {m_no, QStyle::SP_DialogNoButton}});
}

void THtmlMessageBox::BuildMessagePanel()
{
    m_messagePanel = AddButtonPanel("Pmsg", buttonPanelHeight);
    Picture(m_messagePanel, "Image1", QStyle::SP_MessageBoxInformation);
    m_helpMessage = AddHelpButton(m_messagePanel, "FBhelpS", QRect(93, 4, 94, buttonHeight));
    const bool large = m_screen.Large();
    const int width = large ? 89 * 11 / 10 : 89;
    QWidget* right = RightPanel(m_messagePanel, "Panel2", width);
    const QRect geometry = large ? QRect(2, 4, width - 4, buttonHeight) : QRect(7, 4, 77, buttonHeight);
    m_close = AddButton(right, "FB_BREAK2", QStringLiteral("Schließen"), geometry, kBoxClose);
    SetGlyphs({{m_close, QStyle::SP_DialogCloseButton}});
}

void THtmlMessageBox::BuildInputPanel()
{
    // The combo's own height decides the strip above the buttons.
    m_combo = new QComboBox;
    m_combo->setObjectName(QStringLiteral("FINPE"));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxVisibleItems(20);
    m_combo->setPlaceholderText(QStringLiteral("Eingabe"));
    m_combo->lineEdit()->setPlaceholderText(QStringLiteral("Eingabe"));
    m_combo->setItemDelegate(new TStripedListDelegate(m_combo));
    m_combo->setFont(font());
    const int comboHeight = qMax(21, m_combo->sizeHint().height());
    const int stripHeight = comboHeight + 4;
    const int buttonTop = stripHeight + 5;

    m_inputPanel = AddButtonPanel("Pinput", buttonTop + buttonHeight + 6 + 7);
    m_inputStrip = new QWidget(m_inputPanel);
    m_inputStrip->setObjectName(QStringLiteral("FlatPanel1"));
    SetLookClass(m_inputStrip, "TFlatPanel");
    m_inputStrip->setGeometry(0, 0, boxWidth, stripHeight);
    auto* caption = new QLabel(QStringLiteral("Eingabe:"), m_inputStrip);
    caption->setObjectName(QStringLiteral("Label1"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    caption->setFont(arial);
    caption->adjustSize();
    // Designed at 72 for a narrower face: it ends before the combo whatever the font.
    caption->move(qMin(72, 116 - 4 - caption->width()), (stripHeight - caption->height()) / 2);
    m_combo->setParent(m_inputStrip);
    m_combo->setGeometry(116, 2, 289, comboHeight);

    m_helpInput = AddHelpButton(m_inputPanel, "FB_HELPI", QRect(93, buttonTop - 2, 94, buttonHeight));
    const bool large = m_screen.Large();
    QWidget* right = RightPanel(m_inputPanel, "Panel3", large ? 185 * 12 / 10 : 185, stripHeight);
    const int top = buttonTop - stripHeight;
    const int cancelWidth = large ? 82 * 12 / 10 : 82;
    const int acceptLeft = large ? 7 + cancelWidth + 4 : 92;
    m_cancel = AddButton(right, "FB_ICANCEL", QStringLiteral("Abbrechen"), QRect(7, top, cancelWidth, buttonHeight),
        kBoxClose);
    m_accept = AddButton(right, "FB_IOK", QStringLiteral("Übernehmen"),
        QRect(acceptLeft, top, large ? 89 * 12 / 10 : 89, buttonHeight), kBoxYes);
    SetGlyphs({{m_cancel, QStyle::SP_DialogCancelButton}, {m_accept, QStyle::SP_DialogOkButton}});
}

} // namespace qn
