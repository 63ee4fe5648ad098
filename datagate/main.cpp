// datagate: the data connector a client starts for its session.
#include "datagate/datagatestart.h"
#include "platform/system/heapreuse.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    qn::KeepFreedHeapMemory();
    QCoreApplication app(argc, argv);
    return qn::DatagateMain(app.arguments().mid(1));
}
