// Runs engine commands off the window's thread, so a long run leaves the
// window responsive and can be halted. Engine events fire on the thread that
// runs the engine; their handlers hand what they saw to the window's thread
// with Post (not waited for) or Ask (waited for: input dialogs).
#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ie {
class TInferenceEngine;
}

namespace ie::console {

class TEngineRunner : public QObject {
    Q_OBJECT
public:
    explicit TEngineRunner(TInferenceEngine& engine, QObject* parent = nullptr);
    // Stops a job still running (see Stop).
    ~TEngineRunner() override;

    // false: jobs run on the calling thread, to completion (a live dialog on
    // a host's engine, whose own handlers expect the host's thread).
    void SetUseWorker(bool use) noexcept { fUseWorker = use; }
    bool Busy() const noexcept { return fBusy; }

    // Runs the job (with the engine's halt request cleared first). Started is
    // emitted before it, Finished after it on the window's thread, with the
    // message of the error it raised (empty: none; a silent abort or a halt
    // is no error). Refused (false) while another job runs.
    bool Start(std::function<void()> job);
    // Asks the engine to halt what it is doing; safe at any time.
    void Halt();
    // Halts a running job and waits for its end; a job waiting in Ask gets
    // its answer as a cancel. Nothing the job posts afterwards arrives.
    void Stop();

    // From the engine's thread: runs fn on the window's thread, later
    // (directly when called there). Dropped when the runner is gone.
    void Post(std::function<void()> fn);
    // From the engine's thread: runs fn on the window's thread and waits for
    // its answer (directly when called there); nullopt when stopped meanwhile.
    std::optional<QString> Ask(std::function<std::optional<QString>()> fn);

signals:
    void Started();
    void Finished(const QString& error);

private:
    void Done(const QString& error);

    TInferenceEngine& fEngine;
    bool fUseWorker = true;
    bool fBusy = false;
    std::thread fWorker;
    std::mutex fMutex;
    std::condition_variable fWake;
    bool fStopping = false;
};

}  // namespace ie::console
