#include "base/WholeFile.h"

#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>

namespace qd {

IgnoreFileSizeSignal::IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &old_);
}

IgnoreFileSizeSignal::~IgnoreFileSizeSignal() { ::sigaction(SIGXFSZ, &old_, nullptr); }

bool WriteFileWhole(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0
        && (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return false;

    const IgnoreFileSizeSignal noSignal;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);   // never write into the target itself
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();   // removes the temporary file
        return false;
    }
    return file.commit();
}

} // namespace qd
