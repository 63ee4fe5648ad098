// The parts of the box, laid out in pixels as designed. After the program's form set-up has
// scaled and styled them, the box adapts them: larger fonts and wider buttons on large screens,
// the input strip fitted to its field, the button panels' colour and the buttons' glyphs.
#include "uikit/dialogs/htmlmessagebox.h"

#include "uikit/colors.h"
#include "uikit/dialogs/stripedlistdelegate.h"
#include "uikit/look/lookclass.h"
#include "uikit/widgets/focusframebutton.h"
#include "uikit/widgets/htmllabel.h"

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

constexpr int stripHeight = 25;

// A panel at the right edge of a button panel.
QWidget* RightPanel(QWidget* parent, const char* name, int width, int top = 0)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1StringView(name));
    // The panel's left edge is boxWidth minus width, so with width 173 it spans x 233 to 405, and
    // it runs from top to the bottom of the parent. The parent must already have its height, which
    // AddButtonPanel gives it.
    panel->setGeometry(boxWidth - width, top, width, parent->height() - top);
    return panel;
}

// Keeps the right edge where it is. For example, a panel at x 317 that is 89 wide and is set to 97
// wide moves to x 309.
void SetWidthAtRightEdge(QWidget* panel, int width)
{
    panel->setGeometry(panel->x() + panel->width() - width, panel->y(), width, panel->height());
}

QLabel* Picture(QWidget* parent, const char* name, QStyle::StandardPixmap kind)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(QLatin1StringView(name));
    // A 24×24 picture at (5, 5), taken from the parent's style so that it matches the box's look.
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
        // The button's margin metric counts on both sides. If it is 6, a button 77 wide has 77 −
        // 12 − 16 − 4 = 45 pixels left for its caption.
        const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // The first caption that would not fit returns before any icon is set. This is what keeps
        // a pair such as Ja/Nein either both with glyphs or both without.
        if (button->fontMetrics().horizontalAdvance(button->text()) + glyph + spacing + margins > button->width())
            return;
    }
    // This pass is reached only when every button in the list passed the check above.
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
    // Every panel takes the box's designed width and starts hidden; nothing here shows it.
    panel->resize(boxWidth, height);
    panel->hide();
    return panel;
}

QPushButton* THtmlMessageBox::AddButton(QWidget* panel, const char* name, const QString& text, QRect geometry, int result)
{
    auto* button = new TFocusFrameButton(text, panel);
    button->setObjectName(QLatin1StringView(name));
    SetLookClass(button, "TFlatButton");
    // Without autoDefault, a focused button does not become the dialog's default, so Enter does
    // not press it just because it has focus.
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    // A click closes the box with the button's code, which exec or the finished signal then passes
    // on.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

QPushButton* THtmlMessageBox::AddHelpButton(QWidget* panel, const char* name, QRect geometry)
{
    auto* button = new TFocusFrameButton(QStringLiteral("Hilfe"), panel);
    button->setObjectName(QLatin1StringView(name));
    SetLookClass(button, "TFlatButton");
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    // Same look as AddButton, but a click unfolds the help text instead of closing the box.
    connect(button, &QPushButton::clicked, this, &THtmlMessageBox::UnfoldHelp);
    return button;
}

void THtmlMessageBox::BuildQuestionPanel()
{
    m_questionPanel = AddButtonPanel("Pquestion", buttonPanelHeight);
    Picture(m_questionPanel, "Image2", QStyle::SP_MessageBoxQuestion);
    m_helpQuestion = AddHelpButton(m_questionPanel, "FBhelpQ", QRect(93, 4, 94, buttonHeight));
    // The 173-pixel right panel holds Ja, which answers kBoxYes, and Nein, which answers
    // kBoxClose, each 77 wide.
    QWidget* right = RightPanel(m_questionPanel, "Panel1", 173);
    m_yes = AddButton(right, "FB_OK", QStringLiteral("Ja"), QRect(8, 4, 77, buttonHeight), kBoxYes);
    m_no = AddButton(right, "FB_BREAK1", QStringLiteral("Nein"), QRect(91, 4, 77, buttonHeight), kBoxClose);
}

void THtmlMessageBox::BuildMessagePanel()
{
    m_messagePanel = AddButtonPanel("Pmsg", buttonPanelHeight);
    Picture(m_messagePanel, "Image1", QStyle::SP_MessageBoxInformation);
    m_helpMessage = AddHelpButton(m_messagePanel, "FBhelpS", QRect(93, 4, 94, buttonHeight));
    // The right panel is 89 wide, enough for the one 77-wide Schließen button with a few pixels on
    // each side.
    QWidget* right = RightPanel(m_messagePanel, "Panel2", 89);
    m_close = AddButton(right, "FB_BREAK2", QStringLiteral("Schließen"), QRect(7, 4, 77, buttonHeight), kBoxClose);
}

void THtmlMessageBox::BuildInputPanel()
{
    const int buttonTop = stripHeight + 5;
    // The panel is 30 + 25 + 6 + 7 = 68 pixels tall: the strip, a 5-pixel gap, the buttons and the
    // space below them.
    m_inputPanel = AddButtonPanel("Pinput", buttonTop + buttonHeight + 6 + 7);
    m_inputStrip = new QWidget(m_inputPanel);
    m_inputStrip->setObjectName(QStringLiteral("FlatPanel1"));
    SetLookClass(m_inputStrip, "TFlatPanel");
    m_inputStrip->setGeometry(0, 0, boxWidth, stripHeight);
    m_inputCaption = new QLabel(QStringLiteral("Eingabe:"), m_inputStrip);
    m_inputCaption->setObjectName(QStringLiteral("Label1"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    m_inputCaption->setFont(arial);
    m_inputCaption->move(72, 6);
    m_combo = new QComboBox(m_inputStrip);
    m_combo->setObjectName(QStringLiteral("FINPE"));
    m_combo->setEditable(true);
    // With NoInsert, typed text stays in the edit field and is never added to the list of entries.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxVisibleItems(20);
    // Also a list-only combo opens a list of at most 20 entries with a scroll bar, where the
    // style would open every entry as a menu over the whole screen.
    m_combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_combo->setPlaceholderText(QStringLiteral("Eingabe"));
    // The placeholder is set on the combo, which shows it while no entry is current, and also on
    // its edit field, which shows it while that field is empty.
    m_combo->lineEdit()->setPlaceholderText(QStringLiteral("Eingabe"));
    m_combo->setItemDelegate(new TStripedListDelegate(m_combo));
    // The field starts at x 116 and is 289 wide, so it ends one pixel inside boxWidth.
    // FitInputStrip may later make it taller.
    m_combo->setGeometry(116, 2, 289, 21);

    m_helpInput = AddHelpButton(m_inputPanel, "FB_HELPI", QRect(93, buttonTop - 2, 94, buttonHeight));
    // This panel starts at stripHeight, so its buttons at y 5 sit at 30, level with buttonTop.
    // FitInputStrip moves it down when the strip grows.
    QWidget* right = RightPanel(m_inputPanel, "Panel3", 185, stripHeight);
    m_cancel = AddButton(right, "FB_ICANCEL", QStringLiteral("Abbrechen"), QRect(7, 5, 82, buttonHeight), kBoxClose);
    m_accept = AddButton(right, "FB_IOK", QStringLiteral("Übernehmen"), QRect(92, 5, 89, buttonHeight), kBoxYes);
}

void THtmlMessageBox::AdaptPartsAfterFormSetup()
{
    // Enlarging comes first so that FitInputStrip measures the field's size hint, and SetGlyphs
    // measures captions and widths, at their final sizes.
    if (m_screen.Large())
        EnlargeForLargeScreen();
    FitInputStrip();
    for (QWidget* panel : {m_questionPanel, m_messagePanel, m_inputPanel})
        Fill(panel, clBtnFace);
    // Each help button is judged alone. Yes/No and Cancel/OK are judged as pairs, so the two
    // buttons of a pair never differ.
    SetGlyphs({{m_helpQuestion, QStyle::SP_DialogHelpButton}});
    SetGlyphs({{m_helpMessage, QStyle::SP_DialogHelpButton}});
    SetGlyphs({{m_helpInput, QStyle::SP_DialogHelpButton}});
    SetGlyphs({{m_yes, QStyle::SP_DialogYesButton}, {m_no, QStyle::SP_DialogNoButton}});
    SetGlyphs({{m_close, QStyle::SP_DialogCloseButton}});
    SetGlyphs({{m_cancel, QStyle::SP_DialogCancelButton}, {m_accept, QStyle::SP_DialogOkButton}});
}

void THtmlMessageBox::EnlargeForLargeScreen()
{
    // The larger sizes are taken at the scale the form set-up gave the box.
    const double scale = qRound(100.0 * m_width / boxWidth) / 100.0;
    QFont formFont = font();
    formFont.setPointSizeF(9 * scale);
    setFont(formFont);
    for (THtmlLabel* label : {m_message, m_help}) {
        QFont labelFont = label->font();
        labelFont.setPointSizeF(10 * scale);
        label->setFont(labelFont);
    }
    QWidget* closePanel = m_close->parentWidget();
    // Integer arithmetic: 89 becomes 97 with the right edge fixed, and Schließen fills the new
    // panel with 2 pixels on each side (93 wide).
    SetWidthAtRightEdge(closePanel, closePanel->width() * 11 / 10);
    m_close->setGeometry(2, m_close->y(), closePanel->width() - 4, m_close->height());
    QWidget* inputButtons = m_accept->parentWidget();
    // The input panel grows from 185 to 222. Abbrechen grows from 82 to 98, and Übernehmen starts
    // 4 pixels after it and grows from 89 to 106, ending at 215.
    SetWidthAtRightEdge(inputButtons, inputButtons->width() * 12 / 10);
    m_cancel->setGeometry(7, m_cancel->y(), m_cancel->width() * 12 / 10, m_cancel->height());
    m_accept->setGeometry(m_cancel->x() + m_cancel->width() + 4, m_accept->y(), m_accept->width() * 12 / 10,
        m_accept->height());
}

void THtmlMessageBox::FitInputStrip()
{
    // The field is as tall as its font asks, the strip above the buttons 4 pixels taller.
    const int comboHeight = qMax(m_combo->height(), m_combo->sizeHint().height());
    m_combo->resize(m_combo->width(), comboHeight);
    // At 21 pixels the strip stays 25 and grow is 0. A size hint of 27 makes the strip 31, so grow
    // is 6: the panel goes from 68 to 74, and the help button and the right button panel move down
    // 6.
    const int grow = comboHeight + 4 - m_inputStrip->height();
    m_inputStrip->resize(m_inputStrip->width(), comboHeight + 4);
    m_inputPanel->resize(m_inputPanel->width(), m_inputPanel->height() + grow);
    for (QWidget* below : {static_cast<QWidget*>(m_helpInput), m_accept->parentWidget()})
        below->move(below->x(), below->y() + grow);
    // Designed at 72 for a narrower face: the caption ends before the field whatever the font.
    m_inputCaption->adjustSize();
    // The caption is the lesser of its own x and the field's x − 4 − its width, so a 50-pixel
    // caption moves from 72 to 62. It is then centred in the strip's height.
    m_inputCaption->move(qMin(m_inputCaption->x(), m_combo->x() - 4 - m_inputCaption->width()),
        (m_inputStrip->height() - m_inputCaption->height()) / 2);
}

} // namespace qn
