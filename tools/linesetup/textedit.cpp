/*
 * Builds the "Ändern" dialog: a memo that fills the window, with a hint label and the "Abbruch"
 * and "&Weiter" buttons in a row below it. The caller fills the memo with SetLines and reads it
 * back through Lines or Text after accept. TExtraTextEdit reuses the same layout and only moves
 * the hint above the memo as a header.
 */
#include "tools/linesetup/textedit.h"

#include "foundation/files/stringlist.h"
#include "tools/linesetup/namedbutton.h"
#include "tools/linesetup/screencentre.h"
#include "uikit/forms/formsetup.h"
#include "uikit/widgets/htmllabel.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace qn {

TTextEdit::TTextEdit(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TextEdit"));
    setWindowTitle(QStringLiteral("Ändern"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(520, 360);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("M"));
    // Without wrapping, each memo line is one text line, and the scroll bars show lines that do
    // not fit.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_hint = new THtmlLabel(this);
    m_hint->setObjectName(QStringLiteral("HTMLabel1"));
    m_hint->SetAutoSizing(true);
    m_hint->SetHTMLText(QStringLiteral("Vorlage:<br>Alles löschen stellt Standard wieder her"));

    auto* ok = NamedButton(this, "FOK", QStringLiteral("&Weiter"));
    ok->setDefault(true);
    auto* cancel = NamedButton(this, "FlatButton1", QStringLiteral("Abbruch"), "TFlatButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_hint, 1);
    buttons->addStretch(); // keeps the buttons at their size when the hint goes above the memo
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
    ApplyFormSetup(this, 1);
}

void TTextEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore. Centring only
    // on the program's own show keeps a window the user moved where it is.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void TTextEdit::SetLines(const QStringList& lines)
{
    // Lines are joined with a bare LF here; Lines() splits them back through TStringList.
    m_memo->setPlainText(lines.join(u'\n'));
}

QStringList TTextEdit::Lines() const
{
    TStringList lines;
    lines.SetText(m_memo->toPlainText());
    return lines.List();
}

QString TTextEdit::Text() const
{
    // Rebuilt through TStringList, which gives the CR LF form promised by the header.
    return TStringList(Lines()).Text();
}

TExtraTextEdit::TExtraTextEdit(QWidget* parent)
    : TTextEdit(parent)
{
    setObjectName(QStringLiteral("ExtraTextEdit"));
    resize(600, 486);
    // The header goes above the memo; the button row keeps its place.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Inserting the hint moves it out of the button row, which then holds the stretch and the two
    // buttons.
    layout->insertWidget(0, m_hint);
    m_hint->SetHTMLText(QStringLiteral(
        "Hier können Sie Sonderbehandlungen für bestimmte Nummern angeben.<br>Beliebig viele Zeilen im Format "
        "<B>Nummer=Anzeigetext=Anzeigen J/N</B><br>Beispiele:<br><br><FONT color=\"#000000\">30=Büro im Keller "
        "ruft an=J<br>67=Büro im Keller ruft an=N<br>0900*=Keine Anzeige für Nummern, die mit 0900 beginnen=N"
        "<br><br></FONT>Einen Zeilenumbruch im Text können Sie mit mit einem<B><FONT color=\"#000000\"> %</FONT>"
        "</B> Zeichen erzwingen."));
}

} // namespace qn
