// Long work on a worker thread: the result or the exception on the GUI thread, what the work
// reports in its order and before the end, the position only when it moves, cancel, one job at
// a time, waiting with the events served, and a job still going when its LongJob goes away.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/ui_fixture.h"
#include "ui/longjob.h"

using namespace tesmo;

class LongJobTest : public QObject {
    Q_OBJECT

  private slots:
    void resultAndReportsArriveInOrderOnTheGuiThread() {
        LongJob job;
        const QThread* gui = QThread::currentThread();
        std::vector<std::string> seen;
        bool allOnGui = true;
        // Records each callback, and whether it ran on the thread that created the job.
        auto note = [&](const std::string& what) {
            allOnGui = allOnGui && QThread::currentThread() == gui;
            seen.push_back(what);
        };
        connect(&job, &LongJob::progressChanged, this,
                [&](int p) { note("progress " + std::to_string(p)); });
        connect(&job, &LongJob::message, this, [&](const QString& t) { note(t.toStdString()); });
        connect(&job, &LongJob::statusChanged, this,
                [&](const QString& t) { note("status " + t.toStdString()); });
        connect(&job, &LongJob::finished, this, [&] { note("finished"); });

        // Written on the worker and read only after QTRY_VERIFY has seen the job end.
        std::thread::id workerThread;
        std::optional<int> result;
        job.Start(
            [&](JobFeedback& f) {
                workerThread = std::this_thread::get_id();
                // step / 100 runs from 0 to 9 with each value passed 100 times, but the expected
                // list holds each once, so LongJob must drop reports whose position did not
                // change.
                for (int step = 0; step < 1000; ++step)
                    f.Progress(step / 100, step);  // ten positions, each reported 100 times
                f.Message("half way");
                f.Status("start 2 of 2");
                // Post queues the lambda to the GUI thread, after the message and the status sent
                // before it.
                f.Post([&] { note("posted"); });
                return 42;
            },
            [&](std::optional<int> value, std::exception_ptr failure) {
                QVERIFY(!failure);
                result = value;
                note("done");
            });
        // Start returns at once, and the job counts as running until done has been called.
        QVERIFY(job.Running());
        // QTRY_VERIFY spins the event loop, which is what delivers the queued reports and done.
        QTRY_VERIFY(!job.Running());
        QCOMPARE(result, std::optional<int>(42));
        QVERIFY(workerThread != std::this_thread::get_id());
        QVERIFY(allOnGui);
        std::vector<std::string> expected;
        for (int p = 0; p < 10; ++p)
            expected.push_back("progress " + std::to_string(p));
        for (const char* s : {"half way", "status start 2 of 2", "posted", "done", "finished"})
            expected.emplace_back(s);
        QCOMPARE(seen, expected);
    }

    void anExceptionOfTheWorkReachesDone() {
        LongJob job;
        std::exception_ptr failure;
        bool called = false;
        // For work that returns nothing, done takes only the exception_ptr.
        job.Start([](JobFeedback&) { throw std::runtime_error("no drivers"); },
                  [&](std::exception_ptr e) {
                      called = true;
                      failure = e;
                  });
        QTRY_VERIFY(called);
        QVERIFY(failure);
        // Rethrowing gives back the original exception type, not a wrapper.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(failure));
    }

    void cancelStopsTheWorkAndOneJobRunsAtATime() {
        LongJob job;
        std::atomic<bool> begun{false};
        bool cancelled = false;
        job.Start(
            [&](JobFeedback& f) {
                begun = true;
                // CancelFlag exposes the atomic that the worker polls directly; CancelRequested
                // reads the same state, so the work returns true once a cancel arrives.
                while (!f.CancelFlag()->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return f.CancelRequested();
            },
            [&](std::optional<bool> seen, std::exception_ptr) {
                cancelled = seen.value_or(false);
            });
        // A second Start while the first job still runs throws logic_error; the first job is
        // unaffected.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 job.Start([](JobFeedback&) {}, [](std::exception_ptr) {}));
        QTRY_VERIFY(begun);
        QVERIFY(!job.CancelRequested());
        job.Cancel();
        QVERIFY(job.CancelRequested());
        QTRY_VERIFY(cancelled);
        // The next job starts without the cancel of the last.
        bool clear = false;
        // RunAndWait blocks until done has run; the work returns true only if the earlier cancel
        // was cleared.
        job.RunAndWait(
            [](JobFeedback& f) { return !f.CancelRequested(); },
            [&](std::optional<bool> v, std::exception_ptr) { clear = v.value_or(false); });
        QVERIFY(clear);
    }

    // RunAndWait serves events while it waits, and what `done` throws goes to its caller.
    void runAndWaitServesEventsAndThrowsFromDone() {
        LongJob job;
        bool timerFired = false;
        // A 0 ms timer can only fire if RunAndWait serves events while it waits.
        QTimer::singleShot(0, this, [&] { timerFired = true; });
        std::atomic<bool> release{false};
        // The worker spins until this fires after 20 ms, so the wait lasts long enough for the 0
        // ms timer.
        QTimer::singleShot(20, this, [&] { release = true; });
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            job.RunAndWait(
                [&](JobFeedback&) {
                    while (!release)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                },
                [](std::exception_ptr) { throw std::runtime_error("shown by the caller"); }));
        QVERIFY(timerFired);
        // The job is no longer running even though done threw.
        QVERIFY(!job.Running());
    }

    void destroyingARunningJobCancelsAndWaits() {
        std::atomic<bool> stopped{false};
        bool doneCalled = false;
        {
            LongJob job;
            std::atomic<bool> begun{false};
            job.Start(
                [&](JobFeedback& f) {
                    begun = true;
                    while (!f.CancelRequested())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    stopped = true;
                },
                [&](std::exception_ptr) { doneCalled = true; });
            QTRY_VERIFY(begun);
        }
        // The destructor returned only after the worker had seen the cancel and left its loop.
        QVERIFY(stopped);
        // Anything still queued is delivered here; done must not run for a job that is gone.
        QCoreApplication::processEvents();
        QVERIFY(!doneCalled);
    }
};

TESMO_UI_TEST_MAIN(LongJobTest)
#include "longjob_test.moc"
