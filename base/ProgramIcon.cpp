#include "base/ProgramIcon.h"

#include <QIcon>
#include <QString>

namespace qd {

const QIcon& ProgramIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (int size : ProgramIconSizes)
            i.addFile(QString(":/icon/quindaro-%1.png").arg(size), QSize(size, size));
        return i;
    }();
    return icon;
}

} // namespace qd
