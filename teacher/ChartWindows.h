#pragma once
// ChartWindows: the teacher's chart windows behind the plugin's interface, each made anew for its
// showing. The plugin hands out one of these; tests use it directly.

#include "teacher/TeacherCharts.h"

namespace qd {

class ChartWindows : public TeacherCharts {
public:
    void ShowProgress(QWidget* parent, const std::string& folder, const std::string& fileName) override;
    void ShowClassOverview(QWidget* parent, const std::string& classFolder) override;
};

} // namespace qd
