/*
 * Runs one command on several ports in parallel, a thread for each port, and folds the outcomes
 * into one exit code. Each job works on its own copy of the request with its port filled in, and
 * leaves an exit code and a failure text behind. The calling thread spins an event loop until the
 * last job has ended, closes the journal batch, and only then reads those two values for the
 * summary, in the order of the request.
 */
#include "PortFanOut.h"

#include "CliJournal.h"
#include "CliOptions.h"
#include "ExitCode.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "base/BuildInfo.h"
#include "base/RunLog.h"
#include "base/WorkerThread.h"

#include <QEventLoop>

#include <memory>
#include <optional>
#include <vector>

namespace {

class PortJob : public WorkerThread {
public:
    PortJob(const CliRequest &request, const QString &port, const QDateTime &start, const PortCommand &command)
        : m_request(request)
        , m_start(start)
        , m_command(command)
    {
        // The copy keeps the whole port list beside this single port, so a command can still tell
        // that it runs as one of several.
        m_request.port = port;
    }

    QString port() const { return m_request.port; }
    // Read once the job has ended.
    int exitCode() const { return m_exitCode; }
    QString failure() const { return m_failure; }

protected:
    void work() override
    {
        QString error;
        const std::shared_ptr<runlog::Branch> runLog =
            runlog::openBranch(m_request.logDir, m_start, buildIdentifier(), port(), &error);
        // Has to stand before the check below: a run log that cannot be opened is then also told
        // with the port in front and kept for the summary.
        const report::PortScope reportScope(port());
        if (!runLog) {
            m_exitCode = report::failure(exitcode::FAILED, QStringLiteral("run log: ") + error);
            m_failure = reportScope.lastFailure();
            return;
        }
        const runlog::BranchScope logScope(runLog);
        print("Serving ", port(), " beside other ports");
        ProgressOutput progress(m_request.quiet, port());
        clijournal::begin(m_request);
        m_exitCode = m_command(m_request, progress);
        clijournal::finish(m_exitCode);
        print("Ends on ", port(), " with exit code ", m_exitCode);
        m_failure = reportScope.lastFailure();
    }

private:
    CliRequest m_request;
    const QDateTime m_start;
    const PortCommand m_command;
    int m_exitCode = exitcode::FAILED;
    QString m_failure;
};

} // namespace

int runOnEveryPort(const CliRequest &request, const QDateTime &start, const PortCommand &command)
{
    // The ports' journal records go through one writer, done before the summary.
    std::optional<clijournal::BatchScope> journalBatch;
    journalBatch.emplace();
    std::vector<std::unique_ptr<PortJob>> jobs;
    for (const QString &port : request.ports)
        jobs.push_back(std::make_unique<PortJob>(request, port, start, command));

    // The main thread serves Ctrl-C meanwhile; the jobs wait in event loops of their own.
    QEventLoop loop;
    size_t running = jobs.size();
    for (const std::unique_ptr<PortJob> &job : jobs) {
        // Queued to the loop's thread, so the counter needs no lock, and a job that ends before
        // exec() is still counted once the loop runs.
        QObject::connect(job.get(), &WorkerThread::workEnded, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        }, Qt::QueuedConnection);
        job->start();
    }
    // Needs at least one port, since only the end of a job quits the loop.
    loop.exec();
    journalBatch.reset();

    int exitCode = exitcode::OK;
    for (const std::unique_ptr<PortJob> &job : jobs) {
        job->waitForEnd();
        if (job->exitCode() == exitcode::OK) {
            report::result(job->port() + QStringLiteral(": OK"));
            continue;
        }
        const QString reason = job->failure().isEmpty() ? QStringLiteral("exit code %1").arg(job->exitCode())
                                                        : job->failure();
        report::result(job->port() + QStringLiteral(": FAILED: ") + reason);
        // The first failing port in request order decides, not the first to fail in time: codes 0,
        // 2, 1 give 2.
        if (exitCode == exitcode::OK)
            exitCode = job->exitCode();
    }
    return exitCode;
}
