#pragma once
// TBackGr: the optional full-screen background ("-bkg"). It covers the screen in the desktop colour,
// above the desktop's panels and other programs' windows, shows the title window modally when it is
// first activated, and closes itself when that returns. Keeping the program's windows above it is
// the start-up's work (they are made its transient windows).

#include <QWidget>

namespace qd {

class TTitelBild;

class TBackGr : public QWidget {
    Q_OBJECT
public:
    TBackGr();
    void SetTitleWindow(TTitelBild* t) { title = t; }

signals:
    void closed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormActivate();
    static constexpr int kActivationWaitMs = 1000;
    TTitelBild* title = nullptr;
    bool shown = false;
    bool activated = false;   // the title window has been shown on it
};

} // namespace qd
