#pragma once

#include "datagate/retrypolicy.h"

#include <QString>

#include <vector>

namespace qn {

class TAdsDataSet;
class TAdsField;
class TServiceStream;
class TXReader;
class TXWriter;

// Moves rows between a data set and the data part of a call item, as record stream with
// the item's field structure naming the fields.
class TTransferHelper {
public:
    TTransferHelper(TServiceStream& item, TAdsDataSet& dataSet, TRetryPolicy retry = {});

    // All rows from the first; with a limit above 0 (KB) writing stops once the bytes
    // written exceed it. Returns the count text.
    QString WriteRecords(int limitKb);
    // One page of a cursor; position and total belong to the cursor and persist between
    // calls. Sets the page values of the item and returns the count text.
    QString WritePage(int pageSize, qint64 gotoId, int& position, int& total, const QString& key,
                      int pageNumber);
    // The item's rows into the table, inserting or updating by key; returns the rows inserted.
    int ReadRecords();

private:
    void Bind();
    void WriteRow(TXWriter& writer);
    void StoreValue(int entry, const QVariant& value, bool keyed);

    TServiceStream& m_item;
    TAdsDataSet& m_dataSet;
    TRetryPolicy m_retry;
    std::vector<TAdsField*> m_fields; // per structure entry; null when the data set lacks it
    bool m_bound = false;
};

} // namespace qn
