#pragma once

#include "linehub/accounts.h"
#include "tools/linesetup/fritzrc.h"
#include "tools/linesetup/setupexchange.h"

#include <QDialog>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace qn {

class ISetupHub;
class ISoundOutput;
class TCheckComboBox;
class THtmlLabel;

struct TSetupFormOptions {
    std::unique_ptr<ISetupHub> hub;
    std::shared_ptr<ISoundOutput> sound;
    QString accountsFile; // the accounts file beside linehub's settings
    QString mediaFolder;  // where the account dialog keeps its sound
};

// The window "Einstellen": asks linehub for its settings once it shows, lets the user edit
// the telephony account, the rebuild hours, the mandants, the router monitor and the caller
// rules, and hands them back in one Command 10 on "Übernehmen". Nothing is stored locally.
class TSetupFrm : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("LookClass", "TSetupFrm")
public:
    static QString WindowClass() { return QStringLiteral("TSetupFrm"); }

    explicit TSetupFrm(TSetupFormOptions options, QWidget* parent = nullptr);
    ~TSetupFrm() override;

    // Joins the hub and sends Command 11 (done once the window shows).
    void RequestSettings();
    // A message from the hub: linehub's reply fills the window.
    void SettingsReply(const TStreamStorage& data, qint32 messageId);
    bool HasSettings() const { return m_settings.has_value(); }

    // What "Übernehmen" sends as it stands.
    TSetupChanges Changes();
    // "Übernehmen": sends the settings and closes; a failed send keeps the window open.
    void Apply();
    // "Jetzt aktualisieren": Command 5.
    void RequestDatabaseRebuild();
    void ShowLastUpdate();
    void EditAccount();
    void EditRouter();
    void EditCallerRules();

    // Brings the window to the front (a second start asked for it).
    void Activate();

    const TFritzRc& Fritz() const { return m_fritz; }
    const QString& ExtraSet() const { return m_extraSet; }
    bool AccountEdited() const { return m_accountEdited; }
    TAccounts& Accounts() { return m_accounts; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void Fill(const TSetupSettings& settings);
    // The controls that need linehub's settings (all but "Abbruch").
    void SetEditable(bool editable);
    void Tell(const QString& text);

    TSetupFormOptions m_options;
    qint32 m_requestId = 0;
    bool m_requested = false;
    std::optional<TSetupSettings> m_settings;
    QString m_cronMask;
    QString m_mandants;
    QString m_extraSet;
    TFritzRc m_fritz;
    TAccounts m_accounts;
    bool m_accountEdited = false;

    QPushButton* m_account = nullptr;
    TCheckComboBox* m_hours = nullptr;
    THtmlLabel* m_mandantLabel = nullptr;
    TCheckComboBox* m_mandantList = nullptr;
    QPushButton* m_router = nullptr;
    QPushButton* m_rules = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace qn
