#include "base/WholeFile.h"

#include "base/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

bool SaveWithDialog(QWidget* parent, const QString& caption, const QString& name, const QString& filter,
                    const QByteArray& bytes)
{
    return SaveWithDialog(parent, caption, name, filter, [&bytes](const QString&) { return bytes; });
}

bool SaveWithDialog(QWidget* parent, const QString& caption, const QString& name, const QString& filter,
                    const std::function<QByteArray(const QString& path)>& bytesFor)
{
    SaveFileRequest request;
    request.parent = parent;
    request.caption = caption;
    request.suggestedPath = QDir::home().filePath(name);
    request.filter = filter;
    QString path = AskSaveFileName(request);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += "." + QFileInfo(name).suffix();
    const QByteArray bytes = bytesFor(path);
    if (!bytes.isEmpty() && WriteFileWhole(path, bytes))
        return true;
    MessageBoxRequest box;
    box.caption = QCoreApplication::applicationName();
    box.text = QString::fromUtf8("Fehler beim Speichern der Datei!\n") + QDir::toNativeSeparators(path);
    box.icon = QMessageBox::Warning;
    box.parent = parent;
    ShowMessageBox(box);
    return false;
}

} // namespace qd
