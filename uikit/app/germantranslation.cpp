/*
 * Loads Qt's German catalog from Qt's translations folder and installs it. The caller owns the
 * returned translator, which must stay alive while installed and be removed before it is freed.
 */
#include "uikit/app/germantranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>

namespace qn {

Q_LOGGING_CATEGORY(lcTranslation, "qn.uikit.translation")

std::unique_ptr<QTranslator> InstallGermanQtTranslation()
{
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qt"), QStringLiteral("_"),
                          folder)) {
        qCWarning(lcTranslation) << "no German Qt translation in" << folder;
        // Returning null here is what makes TGuiStartup::SpeaksGerman report false.
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace qn
