#pragma once

#include <QFlags>
#include <QtGlobal>

namespace qn {

// What a data set is doing; decides which operations are allowed.
enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};

// Row fetch of a cursor: which row, and what came of it.
enum TGetMode { gmCurrent = 0, gmNext = 1, gmPrior = 2 };
enum TGetResult { grOK = 0, grBOF = 1, grEOF = 2, grError = 3 };

// Where a record buffer stands: on a row, before the first, after the last, or new.
enum TBookmarkFlag : quint8 { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };

// A row position: the row's id and its index in the row list. Bookmarks compare by index.
struct TBookmark {
    qint32 id = 0;
    qint32 index = -1;
    friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// What an error handler of post, edit or delete decides.
enum TDataAction { daFail, daAbort, daRetry };

// Notifications to the controls bound to a data set.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateState,
};

} // namespace qn
