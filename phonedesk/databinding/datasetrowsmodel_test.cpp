/*
 * Tests TDataSetRowsModel against Qt's model tester and against small in-memory and paged test
 * data sets. They pin down the model's promises: rows are read by position without moving the data
 * set's cursor, field values are escaped into the templates, and heights are measured once per row
 * and capped. They also check that every data-set change resets the model and drops the measured
 * heights. Texts are compared as whole strings, so any change to a template or to the escaping
 * shows up here.
 */
#include "phonedesk/databinding/datasetrowsmodel.h"

#include "phonedesk/databinding/rowstestdata.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;



TEST(DataSetRowsModel, PassesTheModelTesterOverAPagedQuery)
{
    PagedRows rows(1234);
    rows.query.Execute();
    TDataSetRowsModel model(rows.query);
    model.SetRowTemplate(kRowTemplate);
    // In Fatal mode the tester aborts the test on the first broken model rule, including during
    // the reset that the second Execute causes.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 1234);
    EXPECT_EQ(model.CellText(700, 0), u"<b>Anrufer 700</b><br>030700");
    rows.query.Execute(); // a data-set change while the tester watches
    EXPECT_EQ(model.rowCount(), 1234);
}

TEST(DataSetRowsModel, RowsAreReadByPositionWithoutMovingTheCursorOrLoadingForHeights)
{
    PagedRows rows(100000);
    rows.query.Execute();
    TDataSetRowsModel model(rows.query);
    model.SetRowTemplate(kRowTemplate);
    EXPECT_EQ(model.rowCount(), 100000);
    // Opening asks for one page only; the row count still covers every record.
    EXPECT_EQ(rows.pagesAsked(), QStringList{QStringLiteral("0")});

    // Heights of rows not loaded are estimated: nothing is asked for them.
    EXPECT_GT(model.RowHeight(99999), 0);
    // An estimate is all an unloaded row gets: asking its height must not load its page.
    EXPECT_FALSE(model.IsMeasured(99999));
    EXPECT_EQ(rows.pagesAsked().size(), 1);

    EXPECT_EQ(model.CellText(99999, 0), u"<b>Anrufer 99999</b><br>03099999");
    // Reading row 99999 by position leaves the cursor where it was, so RecNo is still 1.
    EXPECT_EQ(rows.query.RecNo(), 1);
    EXPECT_EQ(rows.pagesAsked(), (QStringList{QStringLiteral("0"), QStringLiteral("200")}));
}

TEST(DataSetRowsModel, FieldValuesAreEscapedIntoTheTemplates)
{
    MemoryRows rows({{QStringLiteral("<b>Böse</b> & Co"), QStringLiteral("0\"30<br>")}});
    TDataSetRowsModel model(rows.dataSet);
    struct Case {
        QString rowTemplate;
        QString expected;
    };
    // Each case covers one template rule: all four of <, >, & and " are escaped, a template
    // without fields is copied as it is, and an unknown bracketed field yields nothing.
    const Case cases[] = {
        {kRowTemplate, QStringLiteral("<b>&lt;b&gt;Böse&lt;/b&gt; &amp; Co</b><br>0&quot;30&lt;br&gt;")},
        {QStringLiteral("ohne Felder"), QStringLiteral("ohne Felder")},
        {QStringLiteral("[UNBEKANNT]x"), QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        model.SetRowTemplate(c.rowTemplate);
        EXPECT_EQ(model.CellText(0, 0), c.expected) << c.rowTemplate.toStdString();
    }

    // A column with an empty template shows its field's text, escaped as well.
    model.AddColumn({QStringLiteral("Name"), 200, true, {}, QStringLiteral("ANAME")});
    model.AddColumn({QStringLiteral("Von"), 100, false, QStringLiteral("<i>[MSGFROM]</i>"), {}});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Von");
    EXPECT_EQ(model.CellText(0, 0), u"&lt;b&gt;Böse&lt;/b&gt; &amp; Co");
    EXPECT_EQ(model.CellText(0, 1), u"<i>0&quot;30&lt;br&gt;</i>");
}

TEST(DataSetRowsModel, HeightsAreMeasuredOncePerRowCappedAndDroppedOnEveryDataSetChange)
{
    MemoryRows rows({{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
    TDataSetRowsModel model(rows.dataSet);
    model.SetRowTemplate(kRowTemplate);
    QStringList measured;
    model.SetMeasure([&](const QString& html, int column) {
        measured.append(html);
        EXPECT_EQ(column, -1);
        // Row b measures -400, which is too high to fit: RowHeight caps its absolute value at
        // kMaxRowHeight, while MeasuredHeight keeps the signed value.
        return html.contains(QStringLiteral("<b>b<")) ? -400 : 30;
    });
    EXPECT_EQ(model.RowHeight(0), 30);
    // The second call is answered from the stored height, which is why only two texts are measured
    // for two rows.
    EXPECT_EQ(model.RowHeight(0), 30);
    EXPECT_EQ(model.RowHeight(1), TDataSetRowsModel::kMaxRowHeight);
    EXPECT_EQ(model.MeasuredHeight(1), -400);
    EXPECT_EQ(measured.size(), 2);

    // Same row count, other records: the rows are rebuilt and measured anew.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The row count stays 2, so only the reset, and not a count change, can tell the view that the
    // records changed.
    rows.Fill({{QStringLiteral("c"), QStringLiteral("3")}, {QStringLiteral("d"), QStringLiteral("4")}});
    EXPECT_GE(resets.count(), 1);
    EXPECT_FALSE(model.IsMeasured(0));
    EXPECT_EQ(model.CellText(0, 0), u"<b>c</b><br>3");
    model.RowHeight(0);
    // Only row 0 is measured again; row 1 is not, because it has not been asked for.
    EXPECT_EQ(measured.size(), 3);
}

