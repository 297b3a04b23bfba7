#include "base/Platform.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <random>
#include <ctime>

namespace qd {
namespace {
std::mt19937& Generator()
{
    static std::mt19937 gen(5489u);
    return gen;
}
std::function<uint32_t()> tickSource;
std::function<QDateTime()> nowSource;
QSize screenOverride;
QRect areaOverride;
MessageHandler messageHandler;
SaveFileHandler saveFileHandler;
QuestionHandler questionHandler;
} // namespace

void RandSeed(uint32_t seed) { Generator().seed(seed); }

void Randomize() { RandSeed(static_cast<uint32_t>(Now().time().msecsSinceStartOfDay())); }

int Random(int n)
{
    if (n <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

int RandomRange(int a, int b) { return a + Random(b - a + 1); }

double RandomReal() { return std::uniform_real_distribution<double>(0.0, 1.0)(Generator()); }

uint32_t TickCount()
{
    if (tickSource)
        return tickSource();
    // Milliseconds of the monotonic clock (since boot on Linux), like the system tick counter.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

QDateTime Now() { return nowSource ? nowSource() : QDateTime::currentDateTime(); }

void SetTickSource(std::function<uint32_t()> f) { tickSource = std::move(f); }
void SetNowSource(std::function<QDateTime()> f) { nowSource = std::move(f); }

QSize ScreenSize()
{
    if (screenOverride.isValid())
        return screenOverride;
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return {1024, 768};
}

void SetScreenSize(QSize size) { screenOverride = size; }

QRect ScreenArea()
{
    if (areaOverride.isValid())
        return areaOverride;
    if (screenOverride.isValid())
        return {QPoint(0, 0), screenOverride};
    if (QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return {QPoint(0, 0), ScreenSize()};
}

void SetScreenArea(QRect area) { areaOverride = area; }

void SetMessageHandler(MessageHandler handler) { messageHandler = std::move(handler); }

void ShowMessageBox(const MessageBoxRequest& r)
{
    if (messageHandler) {
        messageHandler(r);
        return;
    }
    if (const QByteArray log = qgetenv("QD_MESSAGE_LOG"); !log.isEmpty()) {
        QFile f(QString::fromLocal8Bit(log));
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((r.caption + '|' + r.text + '\n').toUtf8());
        return;
    }
    // A box stands on the window it is about (the window manager keeps it above that one), by
    // default on the window the child is working in; with none up, it stands for itself rather
    // than claim an owner nobody sees.
    QWidget* parent = r.parent ? r.parent : QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(r.icon, r.caption, r.text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);   // texts name folders, which a pupil may name with markup
    if (!parent)
        box.setWindowFlags((box.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    if (!r.spoken.isEmpty())
        if (auto* label = box.findChild<QLabel*>("qt_msgbox_label"))
            label->setAccessibleName(r.spoken);
    if (r.topLeft != QPoint(-1, -1)) {
        box.adjustSize();
        box.move(r.topLeft);
    }
    box.exec();
}

void SetQuestionHandler(QuestionHandler handler) { questionHandler = std::move(handler); }

bool AskYesNo(const MessageBoxRequest& r)
{
    if (questionHandler)
        return questionHandler(r);
    if (const QByteArray log = qgetenv("QD_MESSAGE_LOG"); !log.isEmpty()) {
        QFile f(QString::fromLocal8Bit(log));
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((r.caption + '|' + r.text + '\n').toUtf8());
        return false;
    }
    QMessageBox box(r.icon, r.caption, r.text, QMessageBox::Yes | QMessageBox::No, r.parent);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText("&Ja");
    box.button(QMessageBox::No)->setText("&Nein");
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (!r.spoken.isEmpty())
        if (auto* label = box.findChild<QLabel*>("qt_msgbox_label"))
            label->setAccessibleName(r.spoken);
    return box.exec() == QMessageBox::Yes;
}

void SetSaveFileHandler(SaveFileHandler handler) { saveFileHandler = std::move(handler); }

QString FilterSuffix(const QString& filter)
{
    const qsizetype star = filter.indexOf("*.");
    if (star < 0)
        return {};
    qsizetype end = star + 2;
    while (end < filter.size() && filter[end] != ' ' && filter[end] != ')' && filter[end] != ';')
        ++end;
    return filter.mid(star + 2, end - star - 2);
}

QString AskSaveFileName(SaveFileRequest& r)
{
    if (saveFileHandler)
        return saveFileHandler(r);
    QFileDialog dialog(r.parent, r.caption, r.suggestedPath, r.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!r.selectedFilter.isEmpty())
        dialog.selectNameFilter(r.selectedFilter);
    const QString first = FilterSuffix(dialog.selectedNameFilter());
    dialog.setDefaultSuffix(first.isEmpty() ? r.defaultSuffix : first);
    // The suffix follows the filter the user picks, so that "Bericht" becomes "Bericht.csv" under
    // the CSV filter before the dialog asks whether to replace it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        if (const QString suffix = FilterSuffix(filter); !suffix.isEmpty())
            dialog.setDefaultSuffix(suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    r.selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

} // namespace qd
