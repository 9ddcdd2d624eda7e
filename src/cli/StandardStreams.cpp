/*
 * Lets "-" stand for a standard stream in file arguments. Input is copied once into a temporary
 * file, whose path is then handed out like that of any other file; output bytes go straight to
 * stdout. One shared CapturedInput keeps the outcome of the copy, path or error, and its mutex is
 * held during the whole copy, so that ports asking at the same time wait for the first and get the
 * same answer.
 */
#include "StandardStreams.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace standardstreams {

namespace {

// Far more than any configuration, script or firmware file.
constexpr qint64 MAX_INPUT_BYTES = 16 * 1024 * 1024;

// `captured` tells that the copy was tried, not that it worked; a failed try leaves a text in
// `error`. `directory` owns the file behind `path`, which is removed with it.
struct CapturedInput {
    QMutex mutex;
    bool captured = false;
    std::unique_ptr<QTemporaryDir> directory;
    QString path;
    QString error;
};

CapturedInput &capturedInput()
{
    static CapturedInput input;
    return input;
}

// Standard input to its end, into `path` created readable by its owner only.
QString capture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            // A signal came before any data was read, so nothing is lost by reading again.
            if (errno == EINTR)
                continue;
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        // Tested before the write: exactly 16 MiB pass, one byte more is refused.
        total += count;
        if (total > MAX_INPUT_BYTES)
            return QStringLiteral("more than %1 MiB").arg(MAX_INPUT_BYTES / (1024 * 1024));
        if (file.write(buffer, count) != count)
            return file.errorString();
    }
    // Flushing brings out a write error that QFile's buffer still hides. An empty text means
    // success.
    return file.flush() ? QString() : file.errorString();
}

} // namespace

bool isStandardStream(const QString &argument) { return argument == STANDARD_STREAM; }

Result<QString> readablePath(const QString &argument)
{
    if (!isStandardStream(argument)) {
        // Opened only as a test; the file closes on return and the caller opens the path again.
        QFile file(argument);
        if (file.open(QIODevice::ReadOnly))
            return argument;
        return Failure::refused(UiText::plain(QStringLiteral("cannot read %1: %2").arg(argument, file.errorString())));
    }
    CapturedInput &input = capturedInput();
    const QMutexLocker locker(&input.mutex);
    if (!input.captured) {
        // Set before the try: what was read from standard input cannot be read a second time, so a
        // failure is kept and each later call is refused with the same reason.
        input.captured = true;
        input.directory = std::make_unique<QTemporaryDir>();
        if (!input.directory->isValid()) {
            input.error = input.directory->errorString();
        } else {
            input.path = input.directory->filePath(QStringLiteral("stdin"));
            input.error = capture(input.path);
        }
    }
    if (!input.error.isEmpty())
        return Failure::refused(UiText::plain(QStringLiteral("cannot read standard input: ") + input.error));
    return input.path;
}

QString named(const QString &text)
{
    CapturedInput &input = capturedInput();
    const QMutexLocker locker(&input.mutex);
    // There is no path before a capture, and QString::replace() with an empty search text would
    // insert the name throughout.
    if (input.path.isEmpty())
        return text;
    return QString(text).replace(input.path, STANDARD_INPUT_NAME);
}

Result<void> writeToStandardOutput(const QByteArray &bytes)
{
    std::fflush(stdout);
    // The flush belongs to the test: fwrite may only fill the buffer, and a full disk or a closed
    // pipe then shows when it is emptied.
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) != static_cast<size_t>(bytes.size())
        || std::fflush(stdout) != 0)
        return Failure::refused(
            UiText::plain(QStringLiteral("standard output: ") + QString::fromLocal8Bit(std::strerror(errno))));
    return Done{};
}

} // namespace standardstreams
