#pragma once
// The program's few contacts with the machine that tests need to steer: the shared random generator,
// the clocks, the screen size, modal message boxes and the file dialog for saving. Everything else talks to Qt directly.
// Each seam has a default that does the real thing; tests replace it and put the default back.

#include <QRect>
#include <QSize>
#include <QDateTime>
#include <QString>
#include <QMessageBox>
#include <cstdint>
#include <functional>

namespace qd {

// --- shared random generator -------------------------------------------------------------------
// One process-wide generator. Randomize() seeds it from the time of day in milliseconds (through the
// clock seam, so a test with a fixed clock gets a fixed sequence).
void Randomize();
void RandSeed(uint32_t seed);
int Random(int n);        // uniform 0 .. n-1; 0 when n <= 0
int RandomRange(int a, int b); // uniform a .. b, both included
double RandomReal();      // uniform [0, 1)

// --- clocks ------------------------------------------------------------------------------------
uint32_t TickCount();            // milliseconds since an arbitrary start, wraps at 2^32
QDateTime Now();                 // local date and time
void SetTickSource(std::function<uint32_t()> f);   // empty: the real monotonic counter
void SetNowSource(std::function<QDateTime()> f);   // empty: the real clock

// --- screen --------------------------------------------------------------------------------------
// Sizes and places in the units the windows are laid out in: with the desktop's scaling, logical
// pixels (a 1366 x 768 screen at 125 % is 1093 x 614 of them).
QSize ScreenSize();                 // the primary screen, or what a test set
void SetScreenSize(QSize size);     // invalid size: the real screen again
// The part of the primary screen that windows may take: without the desktop's panels. A test that
// set a screen size gets all of that screen unless it also set an area.
QRect ScreenArea();
void SetScreenArea(QRect area);     // invalid rectangle: the screen's own again

// --- message boxes -----------------------------------------------------------------------------
// Every modal box of the program goes through here. Boxes and questions show their text as plain
// text, never as markup: a text may hold a folder's name, which anyone who can write there chose. A test installs a handler that records the box
// and answers it; without one the box is shown and waited for. The environment variable
// QD_MESSAGE_LOG names a file that, for whole-program tests, receives "caption|text" lines instead
// of boxes being shown.
struct MessageBoxRequest {
    QString caption;
    QString text;
    QString spoken;           // the text as a screen reader is to say it; empty: the text itself
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPoint topLeft{-1, -1};   // screen position of the box, or (-1, -1) for the toolkit's choice
    QWidget* parent = nullptr;
};
using MessageHandler = std::function<void(const MessageBoxRequest&)>;
void ShowMessageBox(const MessageBoxRequest& request);
void SetMessageHandler(MessageHandler handler);   // empty: real boxes

// --- questions -----------------------------------------------------------------------------------
// A modal box with "Ja" and "Nein" ("Nein" the default). A test installs a handler that records the
// question and answers it; under QD_MESSAGE_LOG the question is logged like a box and answered "Nein".
using QuestionHandler = std::function<bool(const MessageBoxRequest&)>;
bool AskYesNo(const MessageBoxRequest& request);      // true for "Ja"
void SetQuestionHandler(QuestionHandler handler);     // empty: real boxes

// --- file dialog for saving ----------------------------------------------------------------------
// The standard dialog that asks where a file is to be saved. A test installs a handler that answers
// with a path (or an empty text for "Abbrechen") instead of the dialog being shown and waited for.
// The dialog adds the suffix of the chosen filter to a name typed without one before it checks for
// an existing file, so that its question about replacing a file names the file that is written.
struct SaveFileRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString suggestedPath;    // folder and name offered at first
    QString filter;           // e.g. "PNG-Bilder (*.png)", several parted by ";;"
    QString defaultSuffix;    // e.g. "png": added to a name without a suffix (that of the first filter)
    QString selectedFilter;   // in: the filter offered first (empty: the first); out: the one chosen
};
using SaveFileHandler = std::function<QString(SaveFileRequest&)>;
QString AskSaveFileName(SaveFileRequest& request);   // empty: nothing chosen
void SetSaveFileHandler(SaveFileHandler handler);    // empty: the real dialog

// The suffix a filter names first, without its dot: "csv" for "CSV-Dateien (*.csv *.txt)".
QString FilterSuffix(const QString& filter);

} // namespace qd
