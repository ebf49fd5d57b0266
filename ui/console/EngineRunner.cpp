/*
 * Runs one job at a time against the engine, on a worker thread or inline on the calling thread.
 * Start clears the halt request and emits Started. RunJob turns the job's outcome into a message,
 * and Done receives it on the window's thread, joins the worker and emits Finished. Stop shares
 * fStopping with Post and Ask under fMutex. Once it is set, nothing new is queued, closures
 * already queued return early, and a job blocked in Ask wakes with nullopt.
 */
#include "EngineRunner.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>
#include <memory>

#include "core/InferenceEngine.h"
#include "values/Exceptions.h"

namespace ie::console {

TEngineRunner::TEngineRunner(TInferenceEngine& engine, QObject* parent) : QObject(parent), fEngine(engine) {}

TEngineRunner::~TEngineRunner() { Stop(); }

// Turns the job's outcome into Finished's message: empty for success or EAbort, the trimmed what()
// text for a standard exception, and a fixed text for anything else.
static QString RunJob(const std::function<void()>& job) {
    try {
        job();
    } catch (const EAbort&) {
        // exit, a cancelled input dialog, a halt: silent
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what()).trimmed();
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
    return {};
}

bool TEngineRunner::Start(std::function<void()> job) {
    if (fBusy) return false;
    // Assigning a new thread to a joinable std::thread calls std::terminate, so any leftover
    // worker is joined first.
    if (fWorker.joinable()) fWorker.join();
    fEngine.ClearHaltRequest();
    fBusy = true;
    {
        std::lock_guard lock(fMutex);
        fStopping = false;
    }
    emit Started();
    if (!fUseWorker) {
        // Inline mode: the job runs to completion here, and Finished is emitted before Start
        // returns.
        Done(RunJob(job));
        return true;
    }
    fWorker = std::thread([this, job = std::move(job)] {
        const QString error = RunJob(job);
        // Done is sent to the window's thread because it joins this worker, which the worker
        // cannot do on itself.
        Post([this, error] { Done(error); });
    });
    return true;
}

void TEngineRunner::Done(const QString& error) {
    if (fWorker.joinable()) fWorker.join();
    fBusy = false;
    emit Finished(error);
}

void TEngineRunner::Halt() { fEngine.RequestHalt(); }

void TEngineRunner::Stop() {
    if (!fWorker.joinable()) return;
    fEngine.RequestHalt();
    {
        std::lock_guard lock(fMutex);
        fStopping = true;
    }
    fWake.notify_all();
    fWorker.join();
    // fBusy is cleared here because Post drops the stopped job's Done once fStopping is set, so
    // Finished may never arrive for it.
    fBusy = false;
}

void TEngineRunner::Post(std::function<void()> fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    {
        std::lock_guard lock(fMutex);
        if (fStopping) return;
    }
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

std::optional<QString> TEngineRunner::Ask(std::function<std::optional<QString>()> fn) {
    if (QThread::currentThread() == thread()) return fn();
    // The answer lives in shared state: a stopped job leaves without it, and
    // the window's side may still finish writing it.
    struct TAnswer {
        bool done = false;
        std::optional<QString> value;
    };
    auto answer = std::make_shared<TAnswer>();
    {
        std::lock_guard lock(fMutex);
        if (fStopping) return std::nullopt;
    }
    QMetaObject::invokeMethod(
        this,
        [this, answer, fn = std::move(fn)] {
            {
                std::lock_guard lock(fMutex);
                if (fStopping) return;
            }
            std::optional<QString> v = fn();
            std::lock_guard lock(fMutex);
            answer->value = std::move(v);
            answer->done = true;
            fWake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(fMutex);
    // The waiter wakes either when the queued closure has stored the answer or when Stop sets
    // fStopping; the predicate also absorbs spurious wakeups.
    fWake.wait(lock, [&] { return answer->done || fStopping; });
    if (!answer->done) return std::nullopt;
    return answer->value;
}

}  // namespace ie::console
