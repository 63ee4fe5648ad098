// Every form a user can open, at every scale level the scale file allows: each label keeps
// its whole text.
#include "callpopup/notifierwindow.h"
#include "linehub/accounts.h"
#include "phonedesk/hublink.h"
#include "phonedesk/mapsetup.h"
#include "phonedesk/tapiclient2.h"
#include "tests/support/tempenv.h"
#include "tests/support/wholelabels.h"
#include "tools/linesetup/accountsubsetup.h"
#include "tools/linesetup/fritzsetup.h"
#include "tools/linesetup/setupfrm.h"
#include "tools/linesetup/testing/recordinghub.h"
#include "tools/linesetup/textedit.h"
#include "tools/relauncher/relauncherform.h"
#include "uikit/app/formsetuphook.h"
#include "uikit/dialogs/htmlmessagebox.h"
#include "uikit/editmenu/symboldialog.h"
#include "uikit/forms/formhook.h"
#include "uikit/forms/formsetup.h"
#include "uikit/serverdialog/serverdlg.h"

#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace qn;

// A hub that is there and never answers.
struct SilentHub : IHubLink {
    // Reports itself registered, drops everything sent and discards the message handler, so a form
    // using it never gets an answer.
    bool IsRegistered() const override { return true; }
    bool TryRegister() override { return true; }
    void Send(qint32, qint32, const TStreamStorage&) override {}
    void SetOnMessage(TOnMessage) override {}
};

// One long text with a bold part, used as the message of every box mode so wrapping and rich text
// both get tested.
const QString kLongText = u"Die Verbindung zum Server wurde unterbrochen. Bitte prüfen Sie, ob der Rechner "
                          "<b>eingeschaltet</b> ist und das Netzwerkkabel steckt."_qs;

// Builds the box in the given mode, always with the same long text and help text; the foreground
// taker is replaced by one that does nothing.
std::unique_ptr<QWidget> Box(TBoxMode mode)
{
    auto box = std::make_unique<THtmlMessageBox>();
    box->SetForegroundTaker([](QWidget*) {});
    const QString help = u"Mehr dazu: die Einstellungen finden Sie unter Extras, Optionen, Server."_qs;
    switch (mode) {
    case TBoxMode::Message: box->SetupMessage(kLongText, help, {}); break;
    case TBoxMode::Question: box->SetupQuestion(kLongText, help, {}); break;
    case TBoxMode::Input: box->SetupInput({u"Müller"_qs, kLongText, help, false, false, {}, {}}); break;
    }
    return box;
}

// A way the user sees a form: after its "Hilfe" unfolded, on another page.
using TView = std::function<void(QWidget& form)>;

// A form without tab widgets is checked once; otherwise check runs once per page of each tab
// widget found, after events are processed so the newly current page is laid out before labels are
// measured.
void EveryPage(QWidget& form, const std::function<void()>& check)
{
    const auto pages = form.findChildren<QTabWidget*>();
    if (pages.isEmpty()) {
        check();
        return;
    }
    for (QTabWidget* tabs : pages) {
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            check();
        }
    }
}

struct TScaledForm {
    const char* name;
    // Several forms share a key: TServerDlg appears twice and TFVZ_BOX three times, so the scale
    // file gets repeated lines with the same level.
    const char* scaleClass; // the class name the scale file keys on
    std::function<std::unique_ptr<QWidget>(test::TempEnv& env)> make;
    // An empty function means the form is checked only in its first state.
    TView unfold; // shows what the form hides at first (none: nothing)
};

const TScaledForm kForms[] = {
    {"linesetup Einstellen", "TSetupFrm",
     [](test::TempEnv& env) -> std::unique_ptr<QWidget> {
         TSetupFormOptions options;
         // A recording hub with its own fresh state, so the set-up form runs without a real
         // linehub.
         options.hub = std::make_unique<test::RecordingHub>(std::make_shared<test::HubState>());
         options.accountsFile = env.path(u"client/TAPI/Setup/accounts_qn_tapi.txt"_qs);
         options.mediaFolder = env.path(u"temp/"_qs);
         return std::make_unique<TSetupFrm>(std::move(options));
     },
     {}},
    {"linesetup Fritz!Box", "TFritzSetup",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> {
         return std::make_unique<TFritzSetup>(TFritzRc {1012, u"fritz.box"_qs, true, u"301,302"_qs});
     },
     {}},
    {"linesetup TAPI einstellen", "TAccountSubSetup",
     [](test::TempEnv& env) -> std::unique_ptr<QWidget> {
         TACC account;
         account.SetText(accountcol::kAccountName, u"ISDN"_qs);
         return std::make_unique<TAccountSubSetup>(account, QStringList {u"TAPI 1"_qs, u"ISDN"_qs},
                                                   env.path(u"media/"_qs), nullptr);
     },
     {}},
    {"linesetup Ändern", "TTextEdit",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> { return std::make_unique<TTextEdit>(); }, {}},
    {"linesetup Sonderbehandlung", "TExtraTextEdit",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> { return std::make_unique<TExtraTextEdit>(); }, {}},
    {"relauncher", "TForm1",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> { return std::make_unique<TForm1>(TRelaunchAction::Wait); }, {}},
    {"phonedesk window", "TTapiClient2",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> {
         TTapiClientOptions options;
         options.hub = std::make_unique<SilentHub>();
         options.useTray = false;
         return std::make_unique<TTapiClient2>(std::move(options));
     },
     {}},
    {"phonedesk map set-up", "TMapSetup",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> { return std::make_unique<TMapSetup>(); }, {}},
    {"server dialog", "TServerDlg",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> { return std::make_unique<TServerDlg>(u"localhost"_qs, 0, false); },
     {}},
    {"server dialog, restart wording", "TServerDlg",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> { return std::make_unique<TServerDlg>(u"localhost"_qs, 0, true); },
     {}},
    {"symbol dialog", "TSymbolDlg",
     [](test::TempEnv& env) -> std::unique_ptr<QWidget> {
         return std::make_unique<TSymbolDlg>(nullptr, env.path(u"symbols/"_qs));
     },
     {}},
    {"notifier", "TQNNotifier",
     [](test::TempEnv&) -> std::unique_ptr<QWidget> {
         // The notifier gets one line of rich text, so its label has content that could be cut.
         auto notifier = std::make_unique<TQNNotifier>();
         notifier->InsertLine(0, u"<b>Müller Sanitär GmbH</b><br>0221 4711-0"_qs, {});
         notifier->EndUpdate();
         return notifier;
     },
     {}},
    {"message box", "TFVZ_BOX", [](test::TempEnv&) { return Box(TBoxMode::Message); },
     [](QWidget& form) { static_cast<THtmlMessageBox&>(form).UnfoldHelp(); }},
    {"question box", "TFVZ_BOX", [](test::TempEnv&) { return Box(TBoxMode::Question); },
     [](QWidget& form) { static_cast<THtmlMessageBox&>(form).UnfoldHelp(); }},
    {"input box", "TFVZ_BOX", [](test::TempEnv&) { return Box(TBoxMode::Input); },
     [](QWidget& form) { static_cast<THtmlMessageBox&>(form).UnfoldHelp(); }},
};

// A scale file line "<form class>=<level>" scales the form with its fonts: every label of
// every form, on each page and before and after it unfolds, shows its whole text.
TEST(ScaledForms, EveryLabelOfEveryFormKeepsItsWholeTextAtEveryLevel)
{
    test::TempEnv env;
    // A box that a form opens on its own is answered at once, so no form blocks the loop.
    test::BoxRecorder boxes; // a box a form opens by itself is answered at once
    TFormSetupHook setupHook;
    // Routes each form's setup code to ApplyFormSetup for every form made below.
    setupHook.Set([](QWidget* form, int code) { ApplyFormSetup(form, code); });
    // Levels 0, 1 and 2 expect 100, 120 and 140 percent on bordered windows.
    for (const int level : {0, 1, 2}) {
        // A new hook per level that reports 96 dots per inch for every widget, so this level's
        // scale file is the one in effect.
        TFormHook formHook(u"qn"_qs, [](const QWidget*) { return 96.0; });
        QFile file(formHook.ScaleFileName()); // read at the first form
        // Truncate drops the previous level's lines before the new ones are written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const TScaledForm& form : kForms)
            file.write(QByteArray(form.scaleClass) + '=' + QByteArray::number(level) + "\r\n");
        file.close();
        for (const TScaledForm& form : kForms) {
            SCOPED_TRACE(testing::Message() << form.name << " at level " << level);
            const std::unique_ptr<QWidget> window = form.make(env);
            // Borderless windows keep their size (the form's own scaling leaves them alone).
            const bool bordered = !(window->windowFlags() & Qt::FramelessWindowHint);
            // At level 2 a bordered form expects 100 + 20 * 2 = 140; a frameless one stays at 100
            // at every level.
            EXPECT_EQ(FormScalePercent(window.get()), bordered ? 100 + 20 * level : 100);
            // Shown and laid out first, since labels are only measured on a visible window.
            window->show();
            QCoreApplication::processEvents();
            const auto expectWhole = [&] {
                const QStringList cut = test::CutLabels(*window);
                EXPECT_TRUE(cut.isEmpty()) << cut.join(u"; "_qs).toStdString();
            };
            EveryPage(*window, expectWhole);
            // After the unfold, events are processed and every page is checked again, since
            // unfolding changes the layout.
            if (form.unfold) {
                form.unfold(*window);
                QCoreApplication::processEvents();
                EveryPage(*window, expectWhole);
            }
        }
    }
}

} // namespace
