// Test entry: one application object on Qt's offscreen platform (also when ctest lists the tests at build
// time, where no display may exist), then every test.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "base/Platform.h"

namespace {

// No test may wait for a person. Before and after every test a message box, a question or a save dialog that
// no test asked for is a failure of the running test and is answered at once, instead of a real
// window waiting until ctest's time runs out; a test that expects one installs its own handler.
class NoWaitingWindows : public ::testing::EmptyTestEventListener {
    static void Guard()
    {
        qd::SetMessageHandler([](const qd::MessageBoxRequest& r) {
            ADD_FAILURE() << "unexpected message box: " << r.caption.toStdString() << " | " << r.text.toStdString();
        });
        qd::SetSaveFileHandler([](const qd::SaveFileRequest& r) {
            ADD_FAILURE() << "unexpected save dialog: " << r.caption.toStdString();
            return QString();
        });
        qd::SetQuestionHandler([](const qd::MessageBoxRequest& r) {
            ADD_FAILURE() << "unexpected question: " << r.caption.toStdString() << " | " << r.text.toStdString();
            return false;
        });
    }
    void OnTestStart(const ::testing::TestInfo&) override { Guard(); }
    void OnTestEnd(const ::testing::TestInfo&) override { Guard(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Records the log could not take are kept in the user's state folder: the tests' go to one of
    // the run's own, never to the home of whoever runs them.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    // The program's own application object: an error thrown in an event handler ends as it does
    // in the program, in the error box; on a screen too small for the exercise window, scaled down
    // as the program's is.
    const std::unique_ptr<qd::QdApplication> app = qd::StartApplication(argc, argv);
    qd::SetUpLookAndFeel(*app);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoWaitingWindows);
    return RUN_ALL_TESTS();
}
