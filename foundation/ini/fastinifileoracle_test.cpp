/*
 * Checks TFastIniFile against a Free Pascal reference. writeSample builds a file through the
 * class, and its bytes must equal the golden file the reference read. Each row of the reference's
 * table must then match what this class reads back as text, integer, Boolean and float. With
 * QN_ORACLE_UPDATE set, the test instead stores the new bytes as the golden file and skips, so the
 * reference output has to be regenerated before the comparison can pass again.
 */
#include "foundation/ini/fastinifile.h"
#include "foundation/text/floatformat.h"
#include "foundation/text/win1252.h"
#include "tests/support/oraclefixture.h"
#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

QString oracleFile(const QString& name)
{
    // Reference files live in the inifile directory of the oracle folder.
    return test::oraclePath(QStringLiteral("inifile/") + name);
}

// The escape of the Free Pascal program: "\" doubled, bytes outside printable ASCII as \xHH.
QString escaped(const QString& text)
{
    QString out;
    // Text is encoded to Win1252 first, so each escape stands for one code page byte: a tab, byte
    // 9, becomes "\x09", and each backslash of a path is doubled.
    for (const char byte : Win1252::encode(text)) {
        const auto b = static_cast<unsigned char>(byte);
        if (b == '\\')
            out += QStringLiteral("\\\\");
        else if (b < 32 || b > 126)
            out += QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
        else
            out += QChar(char16_t(b));
    }
    return out;
}

// A hand-made start, then writes of every kind of value the programs store.
QByteArray writeSample(const QString& path)
{
    QFile seed(path);
    EXPECT_TRUE(seed.open(QIODevice::WriteOnly));
    // The seed has a spaced key, a key to delete and an empty section, so the writes below must
    // edit existing lines as well as add new ones.
    seed.write("; settings\r\n\r\n[MODE]\r\n  TTapiClient2.Height  =  300  \r\nOld=1\r\n\r\n[Empty]\r\n");
    seed.close();
    {
        TFastIniFile ini(path);
        const QString mode = QStringLiteral("MODE");
        ini.WriteInteger(mode, QStringLiteral("TTapiClient2.Height"), 412);
        ini.WriteInteger(mode, QStringLiteral("Negative"), -17);
        ini.WriteBool(mode, QStringLiteral("Visible"), true);
        ini.WriteBool(mode, QStringLiteral("Hidden"), false);
        ini.WriteFloat(mode, QStringLiteral("Ratio"), 2.25);
        ini.WriteString(mode, QStringLiteral("Text"), QStringLiteral("Gr\u00fc\u00dfe an M\u00fcller & Co"));
        ini.WriteString(mode, QStringLiteral("Blank"), QString());
        ini.WriteString(mode, QStringLiteral("Euro"), QStringLiteral("5 \u20ac"));
        ini.WriteString(mode, QStringLiteral("Path"), QStringLiteral("C:\\Daten\\QN\\"));
        ini.WriteString(QStringLiteral("Server"), QStringLiteral("Host"), QStringLiteral("localhost"));
        ini.WriteInteger(QStringLiteral("Server"), QStringLiteral("Port"), 1012);
        ini.DeleteKey(mode, QStringLiteral("Old"));
    }
    // Leaving the scope saved the changes, so these are the bytes on disk.
    QFile written(path);
    EXPECT_TRUE(written.open(QIODevice::ReadOnly));
    return written.readAll();
}

TEST(FastIniFileOracle, FreePascalReadsWhatWeWrite)
{
    test::TempEnv env;
    const QString path = env.path(QStringLiteral("written.ini"));
    const QByteArray written = writeSample(path);
    if (qEnvironmentVariableIsSet("QN_ORACLE_UPDATE")) {
        QFile out(oracleFile(QStringLiteral("written.ini")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(written);
        GTEST_SKIP() << "written.ini updated; run tests/oracle/regenerate.sh inifile";
    }
    QFile golden(oracleFile(QStringLiteral("written.ini")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(written, golden.readAll()); // the file Free Pascal read is the one we write

    const QList<QStringList> rows = test::oracleRows(QStringLiteral("inifile/inifile.tsv"));
    ASSERT_FALSE(rows.isEmpty());
    TFastIniFile ini(path);
    QStringList sections;
    int values = 0;
    for (const QStringList& row : rows) {
        // A row starting with "section" names a section. Every other row has seven columns:
        // section and key at 1 and 2, then the reference's text, integer, Boolean and float.
        if (row.value(0) == u"section") {
            sections.append(row.value(1));
            continue;
        }
        ASSERT_EQ(row.size(), 7);
        const QString section = row[1];
        const QString key = row[2];
        const QString text = ini.ReadString(section, key, QStringLiteral("<none>"));
        EXPECT_EQ(escaped(text), row[3]) << key.toStdString();
        EXPECT_EQ(QString::number(ini.ReadInteger(section, key, -999)), row[4]) << key.toStdString();
        // Free Pascal reads a Boolean by its first character, the Delphi library (and we) by
        // the integer being non-zero: they part only on numbers other than 0 and 1.
        const int number = row[4].toInt();
        const QString expectedBool = number == -999 || number == 0 || number == 1 ? row[5] : QStringLiteral("1");
        EXPECT_EQ(ini.ReadBool(section, key, false) ? QStringLiteral("1") : QStringLiteral("0"), expectedBool) << key.toStdString();
        EXPECT_EQ(FloatToStr(ini.ReadFloat(section, key, -1)), row[6]) << key.toStdString();
        ++values;
    }
    QStringList ours;
    // Section names are escaped like the reference's, and the lists must agree in order too.
    for (const QString& section : ini.ReadSections())
        ours.append(escaped(section));
    EXPECT_EQ(ours, sections);
    // The 9 keys left in MODE after Old is deleted, plus Host and Port of Server, make the 11
    // rows.
    EXPECT_EQ(values, 11);
}

} // namespace
