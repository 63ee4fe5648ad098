/*
 * Files a message as a file in a dated folder below a root and records it as a row of the message
 * table. PlaceOf picks the place from the note's uid and creation time. Opening, placing and
 * syncing write the bytes through a TAtomicFileWriter without touching the data set, and
 * WriteMessageFile runs all three in one go. FileMessage writes the bytes last given to SetEml
 * first and only then fills and posts the row, so a failed write leaves the data set untouched.
 */
#include "linehub/calls/customemlfiler.h"

#include "foundation/text/datetime.h"
#include "foundation/files/atomicfile.h"
#include "foundation/base/exception.h"
#include "foundation/files/filestock.h"
#include "foundation/files/folders.h"
#include "foundation/files/madefolders.h"
#include "foundation/text/guidtext.h"
#include "foundation/text/textutils.h"
#include "linehub/calls/callnotecomposer.h"
#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace qn {

namespace {

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

void ThrowIfFailed(int error, const QString& file)
{
    // Any nonzero result is taken as an errno code and raised with its system text and the code
    // itself.
    if (error != 0)
        throw EInOutError(QStringLiteral("Datei %1 kann nicht geschrieben werden: %2")
                              .arg(file, QString::fromLocal8Bit(std::strerror(error))),
                          error);
}

void SetValue(TDataSet& dataSet, const QString& field, const QVariant& value)
{
    dataSet.FieldByName(field).SetValue(value);
}

} // namespace

TCustomEMLFiler::TCustomEMLFiler(QString rootFolder, TDataSet& dataSet, const IClock& clock)
    : m_rootFolder(std::move(rootFolder))
    , m_dataSet(dataSet)
    , m_clock(clock)
{
}

TDateTime TCustomEMLFiler::Now() const
{
    return DateTimeFromQDateTime(m_clock.LocalTime());
}

TFilePath TCustomEMLFiler::PlaceOf(const TSmartEmailheader& header, const IClock& clock)
{
    // The uid names a file: only letters and digits may pass.
    QString uid = FilterChars(header.own.uid, ccDigits | ccLower | ccUpper, {}, QChar());
    // A uid the filter changed is replaced whole, not shortened: "ab-12" gives a fresh upper-case
    // GUID, not "ab12". An empty uid gets a fresh one too.
    if (uid.isEmpty() || uid != header.own.uid)
        uid = NewGUIDHex().toUpper();
    const TDateTime created =
        header.own.fileCreation != 0 ? header.own.fileCreation : DateTimeFromQDateTime(clock.LocalTime());
    const TDateParts day = DecodeDate(created);
    TFilePath path;
    path.FileName = uid + QStringLiteral(".EML");
    // The year is padded to four digits and the month and day to two, each ending in a backslash:
    // year 7, month 3, day 4 gives "0007\03\04\".
    path.FILEDATAPATH = QString::number(day.year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('\\')
        + TwoDigits(day.month) + QLatin1Char('\\') + TwoDigits(day.day) + QLatin1Char('\\');
    return path;
}

QString TCustomEMLFiler::FolderOf(const QString& rootFolder, const TFilePath& place)
{
    // The backslashes become slashes before joining, so that place under root R gives
    // R/0007/03/04/.
    return AddTrailingSeparator(QDir(rootFolder).filePath(QString(place.FILEDATAPATH).replace(u'\\', u'/')));
}

TCustomEMLFiler::TOpenedFile::TOpenedFile() = default;
TCustomEMLFiler::TOpenedFile::TOpenedFile(TOpenedFile&&) noexcept = default;
TCustomEMLFiler::TOpenedFile& TCustomEMLFiler::TOpenedFile::operator=(TOpenedFile&&) noexcept = default;
TCustomEMLFiler::TOpenedFile::~TOpenedFile() = default;

TCustomEMLFiler::TOpenedFile TCustomEMLFiler::OpenMessageFile(const QString& rootFolder, const TFilePath& place,
                                                             TFileStock* stock)
{
    TOpenedFile opened;
    const QString folder = FolderOf(rootFolder, place);
    opened.file.path = folder + place.FileName;
    // MakeFolders lists the folders it creates so syncing can reach them later; a failure raises
    // before any file is opened.
    if (!MakeFolders(folder, opened.file.newFolders))
        throw EInOutError(QStringLiteral("Verzeichnis kann nicht erstellt werden: ") + folder, 3);
    opened.writer = std::make_unique<TAtomicFileWriter>(opened.file.path);
    opened.writer->syncLater(); // SyncMessageFile makes it last
    // With a stock, the writer takes a file the stock made ahead for this folder instead of
    // creating one; either way a nonzero result raises.
    ThrowIfFailed(stock ? opened.writer->openFrom(stock->take(folder)) : opened.writer->open(), opened.file.path);
    return opened;
}

TCustomEMLFiler::TPlacedFile TCustomEMLFiler::PlaceOpenedFile(TOpenedFile& opened, QByteArrayView message)
{
    // The write comes before the commit that puts the file at its place, so a failed write raises
    // and leaves the place untouched.
    ThrowIfFailed(opened.writer->write(message), opened.file.path);
    ThrowIfFailed(opened.writer->commit(), opened.file.path);
    return opened.file;
}

TCustomEMLFiler::TPlacedFile TCustomEMLFiler::PlaceMessageFile(const QString& rootFolder, const TFilePath& place,
                                                               QByteArrayView message)
{
    // Should placing raise, the opened file goes out of scope here and no unplaced file stays
    // behind.
    TOpenedFile opened = OpenMessageFile(rootFolder, place);
    return PlaceOpenedFile(opened, message);
}

void TCustomEMLFiler::SyncMessageFile(const TPlacedFile& file)
{
    // The file's data and name are synced first, then the new folders in the order placing
    // recorded them.
    ThrowIfFailed(TAtomicFileWriter::syncWithFolder(file.path), file.path);
    ThrowIfFailed(SyncMadeFolders(file.newFolders), file.path);
}

void TCustomEMLFiler::WriteMessageFile(const QString& rootFolder, const TFilePath& place, QByteArrayView message)
{
    SyncMessageFile(PlaceMessageFile(rootFolder, place, message));
}

TFilePath TCustomEMLFiler::MakeFilePath(const TSmartEmailheader& header)
{
    const TFilePath path = PlaceOf(header);
    WriteMessageFile(m_rootFolder, path, m_eml);
    return path;
}

void TCustomEMLFiler::FileMessage(const TSmartEmailheader& header, const TRowCallback& onRow,
                                  const TAddressCallback& onAddress)
{
    AddRow(header, MakeFilePath(header), onRow, onAddress);
}

void TCustomEMLFiler::AddRow(const TSmartEmailheader& header, const TFilePath& place, const TRowCallback& onRow,
                             const TAddressCallback& onAddress)
{
    m_filePath = place;
    TSenderInfo sender;
    // Without an address callback the sender stays default: empty name, attachments and address
    // id, and mandant 0.
    if (onAddress)
        sender = onAddress(ExtractMailAddress(header.sender));
    if (IsEdit())
        m_dataSet.Edit();
    else
        m_dataSet.Append();
    // The row callback runs before the fixed fields below, so any of those fields it sets is
    // overwritten.
    if (onRow)
        onRow(m_dataSet);

    const QString subject = header.subject.isEmpty() ? QStringLiteral("Der Absender hat keinen Betreff angegeben")
                                                     : header.subject;
    const QString from = header.sender.trimmed();
    SetValue(m_dataSet, QStringLiteral("MSGSUBJECT"), subject);
    SetValue(m_dataSet, QStringLiteral("MSGFROMDATE"), header.date != 0 ? QVariant(header.date) : QVariant());
    // The note's creation time, or the filing time when it has none, the same rule PlaceOf uses
    // for the folder.
    SetValue(m_dataSet, QStringLiteral("DATE"), header.own.fileCreation != 0 ? header.own.fileCreation : Now());
    SetValue(m_dataSet, QStringLiteral("MSGFROM"), from.isEmpty() ? QStringLiteral("Unbekannt") : from);
    SetValue(m_dataSet, QStringLiteral("MSGACCOUNT"), header.own.accountName);
    SetValue(m_dataSet, QStringLiteral("MSGSTATUS"), 0);
    SetValue(m_dataSet, QStringLiteral("MSGTYPE"), MessageTypeIndex(header.own.messageTyp));
    // The original uid is stored even when PlaceOf named the file with a fresh one, so MSGUID and
    // FILENAME may differ.
    SetValue(m_dataSet, QStringLiteral("MSGUID"), header.own.uid);
    SetValue(m_dataSet, QStringLiteral("ADRESSID"), sender.adressId);
    SetValue(m_dataSet, QStringLiteral("COMPUTER"), header.own.computer);
    SetValue(m_dataSet, QStringLiteral("TOADRESS"), header.recipients.trimmed());
    SetValue(m_dataSet, QStringLiteral("FILENAME"), m_filePath.FileName);
    SetValue(m_dataSet, QStringLiteral("FILEDATAPATH"), m_filePath.FILEDATAPATH);
    SetValue(m_dataSet, QStringLiteral("MANDANT"), sender.mandant);
    SetValue(m_dataSet, QStringLiteral("PRIO"), 0);
    SetValue(m_dataSet, QStringLiteral("REPLY"), 0);
    SetValue(m_dataSet, QStringLiteral("ANAME"), sender.name);
    SetValue(m_dataSet, QStringLiteral("attachments"), sender.attachments);
    m_dataSet.Post();
}

} // namespace qn
