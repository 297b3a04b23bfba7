#include "exercise/SeriesRecord.h"

#include "base/Platform.h"
#include "exercise/Aufgabe.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/LogWriter.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cstdio>

namespace qd {

std::string TwoDecimals(double value, char decimalSeparator)
{
    // to_chars rounds the binary value itself (2.675 is stored as 2.67499...) and, unlike snprintf,
    // does not follow the C locale that Qt switches to the user's.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    std::string text(buf, ec == std::errc() ? end : buf);
    if (const size_t dot = text.find('.'); dot != std::string::npos)
        text[dot] = decimalSeparator;
    return text;
}

std::string SeriesRecord(const QDateTime& when, int right, int wrong, double averageSeconds,
                         const std::string& title, char decimalSeparator)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The record keeps 5 places for the average; NaN and negative values cannot come from a stopwatch
    // but must not shift the columns either.
    double average = averageSeconds;
    if (!(average < 99.99))
        average = 99.99;
    if (!(average > 0.0))
        average = 0.0;
    const long long total = static_cast<long long>(right) + wrong;
    const long long percent = total > 0 ? static_cast<long long>(right) * 100 / total : 0;

    char head[128];
    std::snprintf(head, sizeof head, "%02d.%02d.%02d %02d:%02d:%02d %2d ok  %2d falsch  %3lld%% %5s sec  ",
                  d.day(), d.month(), d.year() % 100, t.hour(), t.minute(), t.second(), right, wrong,
                  percent, TwoDecimals(average, decimalSeparator).c_str());
    return head + title;
}

char SystemDecimalSeparator()
{
    const std::string sep = ToAnsi(QLocale::system().decimalPoint());
    return sep.size() == 1 && sep[0] != '?' ? sep[0] : '.';
}

bool ShouldLog(bool logEnabled, int minimumLog, int right, int wrong)
{
    return logEnabled && static_cast<long long>(right) + wrong >= minimumLog;
}

void LogSeries(const std::string& record, int right, int wrong)
{
    if (ShouldLog(LogEnabled, MinimumLog, right, wrong))
        AppendLogLineInBackground(LogFolder, "qd.log", record);
}

void WriteSeriesRecord(const SeriesState& series, const std::string& summaryTitle)
{
    if (!ShouldLog(LogEnabled, MinimumLog, series.RightCount, series.WrongCount))
        return;
    const std::string title = summaryTitle.size() >= 2 ? summaryTitle.substr(1, summaryTitle.size() - 2) : "";
    const double average = series.TotalThinkTime / std::max(series.RightCount, 1);
    LogSeries(SeriesRecord(Now(), series.RightCount, series.WrongCount, average, title, SystemDecimalSeparator()),
              series.RightCount, series.WrongCount);
}

} // namespace qd
