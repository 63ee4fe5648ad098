#pragma once

#include <QCursor>
#include <QImage>
#include <QList>
#include <QMap>

namespace qn {

// The suite's four animated wait cursors, drawn by the program itself and kept under their
// ids for the program's life. -4995 is the busy cursor of long file operations.
constexpr int kWaitCursorFirstId = -4997;
constexpr int kWaitCursorLastId = -4994;

struct TAnimatedCursor {
    QList<QCursor> frames;
    int frameMs = 100;
};

// One frame of a wait cursor as an image; a null image for an unknown id.
QImage DrawWaitCursorFrame(int id, int frame);
int WaitCursorFrameCount(int id);

class TWaitCursors {
public:
    TWaitCursors();
    // The cursor of that id, or none for an id that is not a wait cursor.
    const TAnimatedCursor* Cursor(int id) const;

private:
    QMap<int, TAnimatedCursor> m_cursors;
};

} // namespace qn
