#pragma once

#include "linehub/calls/accountrecord.h"
#include "uikit/sound/wavedata.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace qn {

class ISoundOutput;

// The account dialog "Accounts": the line device, the outside-line prefix, the Signal flag,
// the sound and the small notifier template of one account. It edits a copy: the caller
// takes Account() back after OK, so a cancel leaves the account as it was.
class TAccountSubSetup : public QDialog {
    Q_OBJECT
public:
    // The sound is kept in media folder + "setup/" under its file name.
    TAccountSubSetup(const TACC& account, const QStringList& devices, QString mediaFolder,
                     std::shared_ptr<ISoundOutput> sound, QWidget* parent = nullptr);

    const TACC& Account() const { return m_account; }
    const QString& SoundName() const { return m_soundName; }
    const TWaveData& Sound() const { return m_sound; }

    // "Klang abspielen": plays the current sound, then the open dialog for a WAV file.
    void ChooseSound();
    // Takes a sound file as the account's sound and plays it; false when it cannot be read
    // (the sound stays as it was).
    bool TakeSoundFile(const QString& fileName);
    // Drops the sound; its file goes at OK.
    void RemoveSound();
    void EditTemplate();

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    QString SetupFolder() const;
    // False with a German box when the sound could not be stored.
    bool StoreSound();

    TACC m_account;
    QString m_mediaFolder;
    std::shared_ptr<ISoundOutput> m_output;
    TWaveData m_sound;
    QString m_soundName;
    QString m_removedName; // the sound file to delete at OK
    bool m_filled = false;

    QComboBox* m_device;
    QLineEdit* m_prefix;
    QCheckBox* m_signal;
    QToolButton* m_chooseSound;
    QToolButton* m_removeSound;
};

} // namespace qn
