#include "teacher/ClassMeans.h"

#include "log/Ansi.h"
#include "teacher/ClassMatrix.h"
#include "teacher/ModeColours.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>
#include <map>

namespace qd {
namespace {

QString Percent(double p) { return QString("%1 %").arg(int(p + 0.5)); }

QFont ChartFont(double unit)
{
    QFont f("Liberation Sans");
    f.setPixelSize(std::max(6, int(3.2 * unit)));
    return f;
}

} // namespace

std::vector<ModeWeeks> WeeklyClassMeans(const std::vector<ChildLogPtr>& logs, const std::string& title, Period period,
                                        const QDateTime& now)
{
    const std::vector<std::string>& titles = MatrixTitles();
    const MsSpan span = SpanOf(period, now);
    // (mode, Monday's day number) -> the sum of the children's means, and how many children.
    std::map<std::pair<size_t, qint64>, std::pair<double, int>> classWeeks;
    for (const ChildLogPtr& child : logs) {
        if (!child || !child->readable)
            continue;
        std::map<std::pair<size_t, qint64>, std::pair<long long, int>> own;
        const std::string* lastTitle = nullptr;
        size_t mode = titles.size();
        for (const SeriesEntry& e : child->entries) {
            if (!span.Holds(e.ms) || (!title.empty() && e.title != title))
                continue;
            if (!lastTitle || *lastTitle != e.title) {   // most neighbours share their mode
                mode = size_t(std::find(titles.begin(), titles.end(), e.title) - titles.begin());
                lastTitle = &e.title;
            }
            if (mode == titles.size())
                continue;
            auto& [sum, count] = own[{mode, e.date.toJulianDay() - (e.date.dayOfWeek() - 1)}];
            sum += e.percent;
            ++count;
        }
        for (const auto& [key, value] : own) {
            auto& [sum, children] = classWeeks[key];
            sum += double(value.first) / value.second;
            ++children;
        }
    }
    std::vector<ModeWeeks> out;
    for (const auto& [key, value] : classWeeks) {
        if (out.empty() || out.back().title != titles[key.first])
            out.push_back({titles[key.first], {}});
        out.back().weeks.push_back({QDate::fromJulianDay(key.second), value.first / value.second, value.second});
    }
    return out;
}

std::array<int, 6> GradeCounts(const std::vector<ClassRow>& rows)
{
    std::array<int, 6> counts{};
    for (const ClassRow& r : rows)
        if (!r.grade.empty() && r.grade[0] >= '1' && r.grade[0] <= '6')
            ++counts[size_t(r.grade[0] - '1')];
    return counts;
}

std::string DescribeClassMeans(const std::vector<ModeWeeks>& means)
{
    if (means.empty())
        return "Keine \xDC" "bungsreihen im gew\xE4hlten Zeitraum.";
    std::string text = "Klassenmittel je Woche:";
    for (const ModeWeeks& m : means) {
        const WeekMean& first = m.weeks.front();
        const WeekMean& last = m.weeks.back();
        text += " " + m.title + ": " + std::to_string(m.weeks.size()) + (m.weeks.size() == 1 ? " Woche, " : " Wochen, ")
            + (m.weeks.size() > 1 ? "zuerst " + Percent(first.percent).toStdString() + ", zuletzt " : std::string())
            + Percent(last.percent).toStdString() + " (Woche ab " + DateText(last.monday) + ").";
    }
    return text;
}

std::string DescribeGrades(const std::array<int, 6>& counts)
{
    std::string text = "Noten:";
    for (size_t g = 0; g < counts.size(); ++g)
        text += (g ? ", " : " ") + std::to_string(g + 1) + ": " + std::to_string(counts[g])
            + (counts[g] == 1 ? " Kind" : " Kinder");
    return text + ".";
}

void PaintClassMeans(QPainter& p, const QRectF& area, const std::vector<ModeWeeks>& means)
{
    p.save();
    const double unit = area.height() / 100;
    const QFont font = ChartFont(unit);
    p.setFont(font);
    const QFontMetricsF fm(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(area.left(), area.top(), area.width(), fm.height()), Qt::AlignLeft,
               FromAnsi("Klassenmittel je Woche (Prozent richtig)"));
    const double plotLeft = area.left() + fm.horizontalAdvance("100 %") + 2 * unit;
    const double right = area.right() - 2 * unit;

    // The legend under the title, as many rows as the width needs.
    std::vector<QPointF> legendAt;
    double x = plotLeft, y = area.top() + fm.height() * 1.3;
    for (const ModeWeeks& m : means) {
        const double width = 4 * unit + fm.horizontalAdvance(FromAnsi(m.title));
        if (x > plotLeft && x + width > right) {
            x = plotLeft;
            y += fm.height() * 1.2;
        }
        legendAt.emplace_back(x, y);
        x += 2 * unit + width;
    }
    const double top = y + fm.height() * 1.6;
    const QRectF plot(plotLeft, top, right - plotLeft, area.bottom() - top - fm.height() * 1.8 - unit);

    p.setPen(QPen(QColor(200, 200, 200), 0.2 * unit));
    for (int v = 0; v <= 100; v += 20) {
        const double yv = plot.bottom() - plot.height() * v / 100;
        p.drawLine(QPointF(plot.left(), yv), QPointF(plot.right(), yv));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), yv - fm.height() / 2, plot.left() - area.left() - unit, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString("%1 %").arg(v));
        p.setPen(QPen(QColor(200, 200, 200), 0.2 * unit));
    }
    p.setPen(QPen(Qt::black, 0.3 * unit));
    p.drawRect(plot);
    if (means.empty()) {
        p.drawText(plot, Qt::AlignCenter, FromAnsi(DescribeClassMeans(means)));
        p.restore();
        return;
    }
    qint64 first = std::numeric_limits<qint64>::max(), last = std::numeric_limits<qint64>::min();
    for (const ModeWeeks& m : means) {
        first = std::min(first, m.weeks.front().monday.toJulianDay());
        last = std::max(last, m.weeks.back().monday.toJulianDay());
    }
    // One week alone stands in the middle; otherwise the first and last week at the plot's ends.
    const double span = double(std::max<qint64>(last - first, 1));
    auto xOf = [&](const QDate& d) {
        return first == last ? plot.center().x() : plot.left() + double(d.toJulianDay() - first) / span * plot.width();
    };
    const int ticks = int(std::min<qint64>(4, (last - first) / 7));
    for (int k = 0; k <= ticks; ++k) {
        const QDate d = QDate::fromJulianDay(first + (last - first) / 7 * k / std::max(1, ticks) * 7);
        const double xd = xOf(d);
        p.drawLine(QPointF(xd, plot.bottom()), QPointF(xd, plot.bottom() + unit));
        const QString label = d.toString("dd.MM.yy");
        const double w = fm.horizontalAdvance(label);
        p.drawText(QPointF(std::clamp(xd - w / 2, area.left(), area.right() - w), plot.bottom() + unit + fm.ascent()), label);
    }
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t l = 0; l < means.size(); ++l) {
        const QColor colour = ModeColour(means[l].title, MatrixTitles());
        QPainterPath path;
        for (size_t i = 0; i < means[l].weeks.size(); ++i) {
            const WeekMean& w = means[l].weeks[i];
            const QPointF pt(xOf(w.monday), plot.bottom() - plot.height() * w.percent / 100);
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setPen(QPen(colour, 0.6 * unit));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(colour);
        for (const WeekMean& w : means[l].weeks)
            p.drawEllipse(QPointF(xOf(w.monday), plot.bottom() - plot.height() * w.percent / 100), unit, unit);
        const QPointF at = legendAt[l];
        p.fillRect(QRectF(at.x(), at.y() + fm.height() * 0.3, 3 * unit, fm.height() * 0.6), colour);
        p.setPen(Qt::black);
        p.drawText(QPointF(at.x() + 4 * unit, at.y() + fm.ascent()), FromAnsi(means[l].title));
    }
    p.restore();
}

void PaintGradeBars(QPainter& p, const QRectF& area, const std::array<int, 6>& counts)
{
    p.save();
    const double unit = area.height() / 100;
    const QFont font = ChartFont(unit);
    p.setFont(font);
    const QFontMetricsF fm(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(area.left(), area.top(), area.width(), fm.height()), Qt::AlignLeft, "Notenverteilung: Kinder je Note");
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const QRectF plot(area.left() + 2 * unit, area.top() + fm.height() * 2.6, area.width() - 4 * unit,
                      area.height() - fm.height() * 4.4 - unit);
    const double slot = plot.width() / 6;
    p.setPen(QPen(Qt::black, 0.3 * unit));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (size_t g = 0; g < counts.size(); ++g) {
        const std::string grade(1, char('1' + g));
        const double h = plot.height() * counts[g] / most;
        const QRectF bar(plot.left() + slot * double(g) + slot * 0.15, plot.bottom() - h, slot * 0.7, h);
        p.setPen(QPen(QColor(60, 60, 60), 0.2 * unit));
        p.setBrush(GradeColour(grade));
        if (counts[g] > 0)
            p.drawRect(bar);
        p.setPen(Qt::black);
        p.drawText(QRectF(bar.left(), bar.top() - fm.height(), bar.width(), fm.height()), Qt::AlignCenter,
                   QString::number(counts[g]));
        p.drawText(QRectF(bar.left(), plot.bottom() + unit, bar.width(), fm.height()), Qt::AlignCenter,
                   QString::number(g + 1));
    }
    p.restore();
}

} // namespace qd
