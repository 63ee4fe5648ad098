#include "callpopup/messagelistmodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QRandomGenerator>

using namespace qn;

namespace {

TNItem WithUid(const QString& uid)
{
    TNItem item;
    item.MsgUid = uid;
    return item;
}

// The top-most row with the uid, by looking at every row.
int FirstRowWith(const TMessageListModel& model, const QString& uid)
{
    for (int row = 0; !uid.isEmpty() && row < model.rowCount(); ++row) {
        if (model.Item(row).MsgUid == uid)
            return row;
    }
    return -1;
}

} // namespace

// Lines added at the top and in the middle, updates that keep or change the uid, repeated uids,
// empty uids and clearing: the uid search finds the same line as looking at every row.
TEST(MessageListModel, FindsTheTopMostLineOfAUid)
{
    TMessageListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    const QStringList uids{QString(), u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
    QRandomGenerator random(4711);
    for (int step = 0; step < 600; ++step) {
        const QString uid = uids.at(int(random.bounded(int(uids.size()))));
        const int rows = model.rowCount();
        const int kind = int(random.bounded(20));
        if (kind < 12 || rows == 0) {
            model.InsertLine(0, u"oben"_qs, WithUid(uid));
        } else if (kind < 15) {
            model.InsertLine(int(random.bounded(rows + 1)), u"mitten"_qs, WithUid(uid));
        } else if (kind < 17) {
            const int row = int(random.bounded(rows));
            model.UpdateLine(row, u"neu"_qs, model.Item(row)); // same uid
        } else if (kind < 19) {
            model.UpdateLine(int(random.bounded(rows)), u"anders"_qs, WithUid(uid));
        } else {
            model.Clear();
        }
        for (const QString& wanted : uids)
            ASSERT_EQ(model.FindUid(wanted), FirstRowWith(model, wanted)) << "step " << step << " uid " << wanted.toStdString();
    }
}
