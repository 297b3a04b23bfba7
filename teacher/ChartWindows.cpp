#include "teacher/ChartWindows.h"

#include "teacher/Klassenuebersicht.h"
#include "teacher/Verlauf.h"

namespace qd {

void ChartWindows::ShowProgress(QWidget* parent, const std::string& folder, const std::string& fileName)
{
    TVerlauf verlauf(parent);
    verlauf.ShowLogFile(folder, fileName);
    verlauf.exec();
}

void ChartWindows::ShowClassOverview(QWidget* parent, const std::string& classFolder)
{
    TKlassenuebersicht overview(parent);
    overview.ShowClassFolder(classFolder);
    overview.exec();
}

} // namespace qd
