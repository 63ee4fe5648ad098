#pragma once

// Data sets for the binding tests: a paged query over a stand-in SQL service, and a few rows
// in memory.

#include "dataclient/pagemwquery.h"
#include "dataset/virtualdataset.h"
#include "tests/support/fakeclock.h"
#include "tests/support/fakesqlservice.h"
#include "tests/support/pagedtestquery.h"

#include <QWidget>

namespace qn::test {


inline QList<TFieldDef> RowFields()
{
    return {{QStringLiteral("ID"), ftAutoInc, 0}, {QStringLiteral("ANAME"), ftString, 200},
            {QStringLiteral("MSGFROM"), ftString, 100}};
}

inline const QString kRowTemplate = QStringLiteral("<b>[ANAME]</b><br>[MSGFROM]");

// A paged query of many rows over a stand-in of datagate's SQL service.
struct PagedRows {
    explicit PagedRows(int rows, int pageSize = 500) : connection(RowFields())
    {
        for (int i = 0; i < rows; ++i)
            connection.service.AddRow({QVariant(), QStringLiteral("Anrufer %1").arg(i), QStringLiteral("030%1").arg(i)});
        OpenPagedTestQuery(query, RowFields(), pageSize);
    }
    QStringList pagesAsked() const { return PagesAsked(connection.service); }

    TFakeClock clock;
    TFakeConnection connection;
    TPageMWQuery query {&connection.io, clock};
};

// A plain in-memory data set of a few rows.
struct MemoryRows {
    explicit MemoryRows(const QList<QStringList>& rows)
    {
        dataSet.SetFieldDefs(RowFields());
        dataSet.Open();
        Fill(rows);
    }
    // As a query does it: one change event for the whole refill.
    void Fill(const QList<QStringList>& rows)
    {
        dataSet.DisableControls();
        dataSet.ClearData();
        int id = 1;
        for (const QStringList& row : rows)
            dataSet.AppendRecord({id++, row.value(0), row.value(1)});
        dataSet.First();
        dataSet.EnableControls();
    }
    TVirtualDataset dataSet;
};

inline void Paint(QWidget& widget)
{
    (void)widget.grab();
}


} // namespace qn::test
