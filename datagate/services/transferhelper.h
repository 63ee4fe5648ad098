#pragma once

#include "datagate/services/datasetretry.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace qn {

class TAdsDataSet;
class TAdsField;
class TServiceStream;
class TStringList;
class TXReader;

// Moves rows between a data set and the data part of a call item, as record stream with
// the item's field structure naming the fields. Flag 1 of a structure entry is the write
// operation of its field when rows are read: 0 skip, 1 set, 2 add, 3 subtract, 4 multiply,
// 5 divide (by 0 gives 0).
class TTransferHelper {
public:
    TTransferHelper(TServiceStream& item, TAdsDataSet& dataSet, TRetryPolicy retry = DataSetRetry());

    // All rows from the first; with a limit above 0 (KB) writing stops once the bytes
    // written exceed it. Returns the count text.
    QString WriteRecords(int limitKb);
    // One page of a cursor; position and total belong to the cursor and persist between
    // calls. Sets the page values of the item and returns the count text.
    QString WritePage(int pageSize, qint64 gotoId, int& position, int& total, const QString& key,
                      int pageNumber);
    // The item's rows into the table, inserting or updating by key ("AutoIncList" lines
    // client number = server id choose insert or update by auto-increment value); returns
    // the rows inserted. Rows are checked before any is stored: bad input (a broken stream,
    // a missing key, a row to update that is not there, a value the field cannot take)
    // raises and stores nothing. Edit, insert and post are retried by the retry policy.
    int ReadRecords();

private:
    void Bind();
    // One pass over the rows; without apply the rows are only checked.
    int StoreRows(const QByteArray& data, const TStringList& lines, bool apply, TStringList& answer);
    // Reads one value of a row and stores it (when apply); returns the value read.
    QVariant StoreValue(int entry, TXReader& reader, bool keyed, bool insert, bool apply);

    TServiceStream& m_item;
    TAdsDataSet& m_dataSet;
    TRetryPolicy m_retry;
    std::vector<TAdsField*> m_fields; // per structure entry; null when the data set lacks it
    std::vector<QString> m_rowUids; // per row of the request, the UID the check read
    bool m_bound = false;
};

} // namespace qn
