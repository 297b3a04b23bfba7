#pragma once
// Work that may wait on a file server (listing a folder, looking at a file, reading a log) runs on a
// thread of its own, never on a window's thread: a server that stopped answering would otherwise
// freeze the window, and with a hard mount no signal ends the wait. Each piece of work gets its own
// thread, so that one stuck on the server holds no thread that later work needs; the thread is left
// to itself (a window closing never waits for it). The result is handed to the window on the window's
// thread, and dropped when the window is gone by then.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace qd {

// Where the results for one window go. The window holds it and closes it when it goes away; work
// that ends later finds it closed and hands nothing over.
class OffThreadMail {
public:
    explicit OffThreadMail(QObject* receiver) : state(std::make_shared<State>(receiver)) {}
    ~OffThreadMail() { Close(); }
    OffThreadMail(const OffThreadMail&) = delete;
    OffThreadMail& operator=(const OffThreadMail&) = delete;

    // No result is handed over from now on (results already handed over and not yet taken are dropped
    // with the receiver, as Qt drops the events of an object deleted).
    void Close()
    {
        const std::lock_guard<std::mutex> hold(state->mutex);
        state->receiver = nullptr;
    }

    // Runs work() on a new thread and then done(result) on the receiver's thread, unless closed.
    // work must not throw: it turns its own failures into a result that says so.
    template <class Result>
    void Run(std::function<Result()> work, std::function<void(Result)> done) const
    {
        std::thread([state = state, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            const std::lock_guard<std::mutex> hold(state->mutex);
            // While the mutex is held the receiver cannot be deleted (its Close waits for it); once
            // posted, the call goes with the receiver if that is deleted first.
            if (state->receiver)
                QMetaObject::invokeMethod(
                    state->receiver,
                    [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
                    Qt::QueuedConnection);
        }).detach();
    }

private:
    struct State {
        explicit State(QObject* r) : receiver(r) {}
        std::mutex mutex;
        QObject* receiver;
    };
    std::shared_ptr<State> state;
};

} // namespace qd
