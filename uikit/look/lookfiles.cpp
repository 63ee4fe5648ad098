/*
 * Locates and maintains the look folder, which holds the per-look rule files and the file naming
 * the current look. GetCurrentLook is the entry point: on first use it seeds the built-in look and
 * records it as current, and it lists all looks on request. Look names end up inside file names,
 * so IsValidLookName guards both writing a name (SaveCurrentLook) and returning a name read from
 * disk.
 */
#include "uikit/look/lookfiles.h"

#include "foundation/files/atomicfile.h"
#include "foundation/files/fileutil.h"
#include "foundation/files/folders.h"
#include "foundation/files/stringlist.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <cstring>

namespace qn {
namespace {

Q_LOGGING_CATEGORY(lcLook, "qn.look")

const QString kCurrentLookFile = QStringLiteral("CurrentLook.txt");
const QString kCurrentLookKey = QStringLiteral("CurrentLook");

// The built-in look's rule lines, kept in this order. DefaultLookBytes joins them, and the report
// code parses the same bytes to learn which classes this look names.
constexpr const char* kDefaultLookLines[] = {
    "TDataGrid.SecondFont<>Font.Name=Tahoma<>Font.Size=10",
    "TDataGrid<>Font.Name=Tahoma<>Font.Size=10",
    "TDataGrid.Columns<>Font.Name=Tahoma<>Font.Size=10",
    "TDataGrid.Title<>Font.Name=Tahoma<>Font.Size=10",
    "TI_DBGrid<>Font.Name=Tahoma<>Font.Size=10",
    "TI_DBGrid.Columns<>Font.Name=Tahoma<>Font.Size=10",
    "TI_DBGrid.Title<>Font.Name=Tahoma<>Font.Size=10",
    "TFlatButton<>Color=clGold<>Font.Name=Tahoma",
    "TFlatSpeedButton<>Color=clGold<>Font.Name=Tahoma",
    "TTaskButton<>Color=clGold<>Font.Name=Verdana<>Font.Size=8",
    "TFlatPanel<>Color=clwhite<>Font.Name=Tahoma",
    "TPanel<>Color=clwhite<>Font.Name=Tahoma",
    "TPopupMenu<>Font.Name=Tahoma",
    "TMenu<>Font.Name=Tahoma",
    "ToxPopupMenu<>Font.Name=Tahoma<>Color=clWhite<>Background.Gradient=clBtnShadow",
    "ToxMenu<>Font.Name=Tahoma<>Color=clWhite<>Background.Gradient=clBtnShadow",
};

} // namespace

QString GetLookAndFeelFolder()
{
    const QString folder = GetClientRoot() + QStringLiteral("LookAndFeel/");
    // Runs on every path computation, so no writer finds the folder missing.
    ForceFolder(folder);
    return folder;
}

QString LookFileName(const QString& name)
{
    return GetLookAndFeelFolder() + QStringLiteral("LookAndFeel[") + name + QStringLiteral("].txt");
}

bool IsValidLookName(const QString& name)
{
    // Blocks path separators and parent references such as "../x" or "a\b", so a name cannot point
    // outside the look folder.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar ch : name) {
        // Tab, CR, LF and the other Cc characters are refused. A newline in a name, for example,
        // would split the single CurrentLook line.
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QByteArray DefaultLookBytes()
{
    QByteArray bytes;
    for (const char* line : kDefaultLookLines) {
        bytes += line;
        // Every line ends in CR LF, the last one included.
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteDefaultLook()
{
    const QString file = LookFileName(QString::fromUtf16(DefaultLookName));
    // A nonzero result is an errno value, which is how the strerror call below reads it.
    const int error = TAtomicFileWriter::replace(file, DefaultLookBytes());
    if (error != 0) {
        qCWarning(lcLook, "Die Datei %s kann nicht geschrieben werden: %s", qPrintable(file), std::strerror(error));
        return false;
    }
    return true;
}

bool SaveCurrentLook(const QString& name)
{
    if (!IsValidLookName(name)) {
        qCWarning(lcLook, "Ungültiger Name eines Aussehens: %s", qPrintable(name));
        return false;
    }
    TStringList lines;
    lines.Add(kCurrentLookKey + u'=' + name);
    const QString file = GetLookAndFeelFolder() + kCurrentLookFile;
    if (!lines.SaveToFile(file)) {
        qCWarning(lcLook, "Die Datei %s kann nicht geschrieben werden", qPrintable(file));
        return false;
    }
    return true;
}

QString GetCurrentLook(QStringList* looks)
{
    TStringList lines;
    lines.LoadFromFile(GetLookAndFeelFolder() + kCurrentLookFile);
    QString name = lines.Values(kCurrentLookKey);
    // A missing file, or one without a CurrentLook= value, takes the first-run path.
    if (name.isEmpty()) {
        name = QString::fromUtf16(DefaultLookName);
        // The rule file is written only when it is missing, so a user-edited Pastell look is kept.
        if (!QFileInfo::exists(LookFileName(name)))
            WriteDefaultLook();
        SaveCurrentLook(name);
    }
    if (looks)
        ListLooks(*looks);
    // A name read from disk is checked too. A hand-written "../../etc" gives an empty result, but
    // the list has already been filled.
    return IsValidLookName(name) ? name : QString();
}

QString ListLooks(QStringList& list)
{
    list = FindFiles(GetLookAndFeelFolder() + QStringLiteral("LookAndFeel*.txt"));
    for (QString& line : list) {
        const qsizetype open = line.indexOf(u'[');
        const qsizetype close = line.indexOf(u']');
        // For "LookAndFeel[Blau].txt", open is 11 and close is 16, giving mid(12, 4) = "Blau". A
        // name lacking either bracket, or with "]" before "[", stays in the list as an empty entry
        // rather than being dropped.
        line = (open >= 0 && close > open) ? line.mid(open + 1, close - open - 1) : QString();
    }
    // An empty list gives an empty text.
    return list.value(0);
}

} // namespace qn
