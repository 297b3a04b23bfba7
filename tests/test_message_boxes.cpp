// The real message boxes and questions, with no handler installed: a text that looks like markup (a
// folder's name can) is shown as written, never as a link that opens a browser or as a picture that
// makes the box taller than the screen.
#include "base/Platform.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace qd;

namespace {

struct Seen {
    bool up = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QSize size;
};

// Runs `open`, which shows a modal box, and looks at the box once it is up, then closes it. A box
// that never comes up leaves `up` false; nothing is waited for then.
Seen LookAtTheBox(const std::function<void()>& open)
{
    Seen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            seen = {true, label ? label->textFormat() : Qt::AutoText, label ? label->text() : QString(), box->size()};
            poll.stop();
            box->reject();
            return;
        }
    });
    poll.start();
    open();
    return seen;
}

} // namespace

TEST(MessageBoxes, FolderNamesWithMarkupAreShownAsPlainText)
{
    const QByteArray log = qgetenv("QD_MESSAGE_LOG");
    qunsetenv("QD_MESSAGE_LOG");
    SetMessageHandler({});
    SetQuestionHandler({});
    const struct { const char* what; QString text; } names[] = {
        {"link", QString::fromUtf8("Der Ordner <a href=\"https:&#47;&#47;example.invalid\">Anna</a> ist nicht lesbar.")},
        {"picture", QString::fromUtf8("Der Ordner <img width=1 height=30000>Ben ist nicht lesbar.")},
    };
    for (const auto& n : names) {
        MessageBoxRequest r;
        r.caption = "Quindaro";
        r.text = n.text;
        const Seen box = LookAtTheBox([&] { ShowMessageBox(r); });
        bool answer = true;
        const Seen question = LookAtTheBox([&] { answer = AskYesNo(r); });
        for (const Seen& s : {box, question}) {
            ASSERT_TRUE(s.up) << n.what;
            EXPECT_EQ(s.format, Qt::PlainText) << n.what;
            EXPECT_EQ(s.text, n.text) << n.what;
            EXPECT_LT(s.size.height(), 400) << n.what << ": a picture in the text would make the box tall";
        }
        EXPECT_FALSE(answer) << "closing the question is \"Nein\"";
    }
    if (!log.isEmpty())
        qputenv("QD_MESSAGE_LOG", log);
}
