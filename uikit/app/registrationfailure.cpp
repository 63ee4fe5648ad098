/*
 * Shows the hub-registration failure as two error boxes in turn, both prepared the same way,
 * through a runner that tests can replace.
 */
#include "uikit/app/registrationfailure.h"

#include <QMessageBox>

namespace qn {

namespace {

void PrepareErrorBox(QMessageBox& box, const QString& caption, const QString& text)
{
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    // Plain text keeps markup-like characters literal, and CR LF becomes a single LF.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
}

} // namespace

void ExecBox(QMessageBox& box)
{
    box.raise();
    box.activateWindow();
    box.exec();
}

QString ErrorDisplayText(const QString& error)
{
    // Example: "Timeout" becomes "Timeout.", while "Timeout." and an empty error stay as they are.
    if (error.isEmpty() || error.endsWith(QLatin1Char('.')))
        return error;
    return error + QLatin1Char('.');
}

void ShowRegistrationFailure(const QString& caption, const QString& text, const QString& error,
                             const TBoxRunner& run)
{
    {
        QMessageBox box;
        PrepareErrorBox(box, caption, text);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        // The inner scope destroys the first box before the second is made, so the two never exist
        // at the same time.
        run(box);
    }
    QMessageBox errorBox;
    PrepareErrorBox(errorBox, caption, ErrorDisplayText(error));
    run(errorBox);
}

} // namespace qn
