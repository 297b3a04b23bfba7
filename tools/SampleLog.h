#pragma once
// Series records for timing the log viewer: n records of the seven modes, as the summary writes them,
// spread over about five years, distinct within a mode, in no particular order. The same n always
// gives the same records.

#include "exercise/SeriesRecord.h"

#include <string>
#include <vector>

namespace qd::sample {

inline std::vector<std::string> SampleRecords(int n)
{
    static const char* const titles[] = {
        "Griechische Buchstaben", "Winkelarten (grafisch)", "Winkelarten (numerisch)", "Winkelarten (gemischt)",
        "Winkel mit dem Geodreieck ablesen", "falsche Winkelarten", "Winkel sch\xE4tzen"};
    std::vector<std::string> records;
    records.reserve(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        const int k = i / 7;
        const QDateTime when(QDate(2020, 1, 1).addDays((k * 7919) % 2000), QTime(8, 0).addSecs(k % 36000));
        records.push_back(SeriesRecord(when, k % 51, k % 26, (k % 900) / 10.0, titles[(i * 3) % 7], ','));
    }
    return records;
}

} // namespace qd::sample
