#pragma once
// A workbook as openpyxl reads it (tests/read_workbook.py), a reader that shares nothing with
// libxlsxwriter: what a spreadsheet would find in it, as JSON.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace qd::test {

// What openpyxl found in the workbook, or a failure that says why there is nothing.
inline QJsonObject ReadBack(const QString& path)
{
    QProcess python;
    python.start(QD_READ_WORKBOOK, {path});   // /usr/bin/python3, where Debian keeps openpyxl
    if (!python.waitForFinished(60000)) {
        python.kill();
        python.waitForFinished();
        ADD_FAILURE() << "the reader did not finish";
        return {};
    }
    if (python.exitCode() != 0) {
        ADD_FAILURE() << "the reader failed (exit " << python.exitCode()
                      << "; python3-openpyxl is in debian-packages.txt): " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace qd::test
