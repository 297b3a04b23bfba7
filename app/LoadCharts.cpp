#include "teacher/TeacherCharts.h"

#include "base/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace qd {

QStringList TeacherChartsFolders(const QString& programFolder)
{
    // QD_CHARTS_FROM_PROGRAM: the installed plugin folder relative to the installed program's folder.
    return {QDir::cleanPath(programFolder), QDir::cleanPath(programFolder + "/" + QD_CHARTS_FROM_PROGRAM)};
}

TeacherCharts* LoadTeacherCharts(const QStringList& folders, const QString& window)
{
    QStringList tried;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(TeacherChartsFile);
        if (!QFileInfo::exists(path)) {
            tried << QDir::toNativeSeparators(path) + QString::fromUtf8(" (fehlt)");
            continue;
        }
        // The loader is kept with the plugin: a plugin in use is never unloaded.
        auto* loader = new QPluginLoader(path, QCoreApplication::instance());
        if (auto* charts = qobject_cast<TeacherCharts*>(loader->instance()))
            return charts;
        tried << QDir::toNativeSeparators(path) + " (" + loader->errorString() + ")";
        loader->unload();
        delete loader;
    }
    MessageBoxRequest box;
    box.caption = "Quindaro";
    box.icon = QMessageBox::Warning;
    box.text = window + QString::fromUtf8(" kann nicht gezeigt werden: Das Zusatzmodul für die Diagramme "
                                          "fehlt oder passt nicht zu diesem Programm.\n\nGesucht:\n")
        + tried.join('\n');
    ShowMessageBox(box);
    return nullptr;
}

TeacherCharts* TeacherChartWindows(const QString& window)
{
    static TeacherCharts* charts = nullptr;
    if (!charts)
        charts = LoadTeacherCharts(TeacherChartsFolders(QCoreApplication::applicationDirPath()), window);
    return charts;
}

} // namespace qd
