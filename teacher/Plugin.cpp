// The entry of the plugin "quindaro-charts.so": Qt's plugin loader finds this object by the
// interface's name and hands it to the program.
#include "teacher/ChartWindows.h"

#include <QObject>

namespace qd {

class TeacherChartsPlugin : public QObject, public ChartWindows {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QD_TEACHER_CHARTS_IID)
    Q_INTERFACES(qd::TeacherCharts)
};

} // namespace qd

#include "Plugin.moc"
