#include "uikit/dialogs/htmlmessagebox.h"

#include "uikit/app/applicationtitle.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/dialogs/boxtext.h"
#include "uikit/screens/formplacement.h"
#include "uikit/widgets/htmllabel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qn {

namespace {

constexpr int boxWidth = 406;
constexpr int textMargin = 8; // white border around the texts

THtmlLabel* NewTextLabel(QWidget* parent, const char* name)
{
    auto* label = new THtmlLabel(parent);
    label->setObjectName(QLatin1StringView(name));
    label->SetAutoSizing(true);
    label->SetAutoSizeType(TAutoSizeType::asVertical);
    label->SetColor(clWhite);
    label->SetBorderWidth(textMargin);
    return label;
}

} // namespace

THtmlMessageBox::THtmlMessageBox(const TBoxScreen& screen, QWidget* parent)
    : QDialog(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("FVZ_BOX"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPointSize(8);
    setFont(formFont);
    QPalette white = palette();
    white.setColor(QPalette::Window, ColorToQColor(clWhite));
    setPalette(white);
    setAutoFillBackground(true);

    // The texts are made with the other parts, so that the look reaches them too.
    m_message = NewTextLabel(this, "HTMLabel");
    m_helpPanel = new QWidget(this);
    m_helpPanel->setObjectName(QStringLiteral("FP_help"));
    m_helpPanel->hide();
    m_help = NewTextLabel(m_helpPanel, "HTMLabelHelp");
    const auto closeOnAnchor = [this] {
        // The user now works in what the anchor opened: the box closes and stays behind.
        m_anchorClicked = true;
        done(kBoxClose);
    };
    m_message->OnAnchorClick = closeOnAnchor;
    m_help->OnAnchorClick = closeOnAnchor;

    BuildQuestionPanel();
    BuildMessagePanel();
    BuildInputPanel();
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    resize(boxWidth, 187);
    // The program's form set-up sees the box as designed; what the box then does to its parts
    // starts from the scale and the look it gave them.
    CallFormSetupHook(this, 1);
    // A scale file line scaled the box and its parts: the texts take its scaled width.
    m_width = width();
    AdaptPartsAfterFormSetup();
}

void THtmlMessageBox::SetupMessage(const QString& text, const QString& helpText, const QString& caption)
{
    ShowPanel(TBoxMode::Message, text, helpText, caption);
    m_close->setFocus();
}

void THtmlMessageBox::SetupQuestion(const QString& text, const QString& helpText, const QString& caption)
{
    ShowPanel(TBoxMode::Question, text, helpText, caption);
    m_yes->setFocus();
}

void THtmlMessageBox::SetupInput(const TInputBoxSpec& request)
{
    ShowPanel(TBoxMode::Input, request.prompt, request.helpText, request.caption);
    m_cancel->setVisible(!request.noCancel);
    m_combo->clear();
    m_combo->addItems(request.items);
    m_listOnlyChoice = request.listOnly && !request.items.isEmpty();
    if (m_listOnlyChoice) {
        m_combo->setEditable(false);
        m_combo->setCurrentIndex(static_cast<int>(request.items.indexOf(request.defaultText)));
    } else {
        m_combo->setEditText(request.defaultText);
    }
    m_combo->setFocus();
}

void THtmlMessageBox::ShowPanel(TBoxMode mode, const QString& text, const QString& helpText, const QString& caption)
{
    m_mode = mode;
    m_helpText = helpText;
    m_message->SetHTMLText(PrepareBoxText(text));
    setWindowTitle(caption.isEmpty() ? ApplicationTitle() : caption);
    m_questionPanel->setVisible(mode == TBoxMode::Question);
    m_messagePanel->setVisible(mode == TBoxMode::Message);
    m_inputPanel->setVisible(mode == TBoxMode::Input);
    for (QPushButton* help : {m_helpQuestion, m_helpMessage, m_helpInput})
        help->setVisible(!helpText.isEmpty());
    m_helpPanel->hide();
    LayoutBox();
}

QString THtmlMessageBox::InputResult() const
{
    if (result() == kBoxYes)
        return m_listOnlyChoice ? QString::number(m_combo->currentIndex()) : m_combo->currentText().trimmed();
    return m_listOnlyChoice ? QStringLiteral("-1") : QString();
}

void THtmlMessageBox::UnfoldHelp()
{
    if (m_helpText.isEmpty() || m_helpPanel->isVisible())
        return;
    m_help->SetHTMLText(PrepareBoxText(m_helpText));
    m_helpPanel->show();
    for (QPushButton* help : {m_helpQuestion, m_helpMessage, m_helpInput})
        help->hide();
    LayoutBox();
}

void THtmlMessageBox::LayoutBox()
{
    QWidget* panel = m_mode == TBoxMode::Question ? m_questionPanel
        : m_mode == TBoxMode::Input               ? m_inputPanel
                                                  : m_messagePanel;
    const int gap = 2;
    const int fixed = gap + panel->height();
    const int textHeight = m_message->heightForWidth(m_width);
    const int helpHeight = m_helpPanel->isVisible() ? m_help->heightForWidth(m_width) + 5 : 0;
    // A box taller than its screen allows loses the bottom of its text, never its buttons.
    const int room = qMax(0, m_screen.MaxBoxHeight() - fixed);
    const int shownText = qMin(textHeight, qMax(0, room - helpHeight));
    const int shownHelp = qMin(helpHeight, room - shownText);

    m_message->setGeometry(0, 0, m_width, shownText);
    m_helpPanel->setGeometry(0, shownText, m_width, shownHelp);
    m_help->setGeometry(0, 0, m_width, qMax(0, shownHelp - 5));
    panel->move(0, shownText + shownHelp + gap);
    setFixedSize(m_width, shownText + shownHelp + fixed);
}

void THtmlMessageBox::Place()
{
    // Centred on the monitor the user works on.
    SetScreenCentred(this, true);
    KeepFormOnMonitor(this, true);
}

void THtmlMessageBox::showEvent(QShowEvent* event)
{
    LayoutBox();
    Place();
    QDialog::showEvent(event);
    // Activation needs the mapped window: once the show has run.
    QTimer::singleShot(0, this, [this] { TakeForeground(); });
}

void THtmlMessageBox::TakeForeground()
{
    if (!isVisible())
        return;
    if (m_takeForeground) {
        m_takeForeground(this);
        return;
    }
    raise();
    activateWindow();
}

void THtmlMessageBox::changeEvent(QEvent* event)
{
    // Taking the foreground back only once keeps two boxes of two programs from fighting
    // forever; after an anchor the user works in what it opened.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !m_anchorClicked
        && !m_foregroundTakenBack) {
        m_foregroundTakenBack = true;
        TakeForeground();
    }
    QDialog::changeEvent(event);
}

void THtmlMessageBox::reject()
{
    done(kBoxClose);
}

TBoxControl THtmlMessageBox::ControlOf(const QWidget* widget) const
{
    if (widget == m_yes)
        return TBoxControl::Yes;
    if (widget == m_no)
        return TBoxControl::No;
    if (widget == m_close)
        return TBoxControl::Close;
    if (widget == m_accept)
        return TBoxControl::Accept;
    if (widget == m_cancel)
        return TBoxControl::Cancel;
    if (widget == m_helpQuestion || widget == m_helpMessage || widget == m_helpInput)
        return TBoxControl::Help;
    if (widget && (widget == m_combo || m_combo->isAncestorOf(widget)))
        return TBoxControl::Combo;
    return TBoxControl::Other;
}

bool THtmlMessageBox::HandleKey(const QWidget* receiver, QKeyEvent* event)
{
    TBoxKeyContext context;
    context.mode = m_mode;
    context.focus = ControlOf(receiver);
    context.cancelShown = !m_cancel->isHidden();
    context.listOpen = m_combo->view()->isVisible();
    switch (DecideBoxKey(context, event->key(), event->modifiers())) {
    case TBoxKeyAction::Pass: return false;
    case TBoxKeyAction::Swallow: break;
    case TBoxKeyAction::CloseYes: done(kBoxYes); break;
    case TBoxKeyAction::CloseNo: done(kBoxClose); break;
    case TBoxKeyAction::FocusYes: m_yes->setFocus(); break;
    case TBoxKeyAction::FocusNo: m_no->setFocus(); break;
    case TBoxKeyAction::FocusAccept: m_accept->setFocus(); break;
    case TBoxKeyAction::FocusCancel: m_cancel->setFocus(); break;
    }
    return true;
}

bool THtmlMessageBox::eventFilter(QObject* watched, QEvent* event)
{
    // A key in the combo's open list is the list's (Esc there closes only the list); the
    // list may be closed by the time the key reaches the filter.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        return HandleKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void THtmlMessageBox::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(this, event))
        QWidget::keyPressEvent(event);
}

} // namespace qn
