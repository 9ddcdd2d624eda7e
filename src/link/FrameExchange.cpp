#include "FrameExchange.h"

#include "ConsoleExit.h"
#include "ConverterSession.h"
#include "FrameCodec.h"
#include "FrameTrace.h"
#include "LineLimits.h"
#include "SerialLine.h"
#include "base/Clock.h"
#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "base/StopRequest.h"

#include <chrono>
#include <thread>

namespace {

const QString CONSOLE_ECHO = QStringLiteral("CONIGFFFFFF");
const QString BUILD_DATE_MARK = QStringLiteral("SYS: build date / time - ");

ExchangeCarry carryFor(const ConverterSession &session, const SerialLine &line)
{
    const ExchangeCarry carry = session.exchangeCarry();
    if (carry.openId == line.openId())
        return carry;
    ExchangeCarry fresh;
    fresh.openId = line.openId();
    return fresh;
}

void markUnsettled(ConverterSession &session)
{
    ExchangeCarry carry = session.exchangeCarry();
    carry.unsettled = true;
    carry.endedAt = std::chrono::steady_clock::now();
    session.setExchangeCarry(carry);
}

// Why nothing (more) came of an exchange, as far as the session knows now.
Failure failureNow(const ConverterSession &session)
{
    if (stoprequest::stopRequested())
        return Failure::stopped();
    if (lineLost(session))
        return Failure::lineLost(lostLineText(session));
    return Failure::noAnswer();
}

Failure fail(const ConverterSession &session, const QString &reason)
{
    print(QStringLiteral("sendFrame exception: ") + reason);
    return failureNow(session);
}

// The session's line once it is open; none when no line was ever opened, the
// operation was stopped or the application closes while waiting.
std::shared_ptr<SerialLine> openLine(const ConverterSession &session, QString *reason)
{
    for (;;) {
        if (stoprequest::stopRequested()) {
            *reason = QStringLiteral("the operation was stopped");
            return nullptr;
        }
        std::shared_ptr<SerialLine> line = session.serialLine();
        if (!line) {
            *reason = QStringLiteral("no serial line has been opened");
            return nullptr;
        }
        if (line->isOpen())
            return line;
        if (session.closing.load()) {
            *reason = QStringLiteral("the application is closing");
            return nullptr;
        }
        timing::sleepMs(timing::LINE_OPEN_POLL_MS);
    }
}

// Reads what waits, up to what one exchange can use: a peer that keeps
// sending must not keep the exchange reading.
bool readWaiting(SerialLine &line, QByteArray *answer, QString *error)
{
    while (answer->size() < linelimits::ANSWER_BYTES) {
        const qint64 waiting = line.bytesWaiting(error);
        if (waiting < 0)
            return false;
        if (waiting == 0)
            return true;
        QByteArray bytes;
        if (!line.read(qMin<qint64>(waiting, linelimits::ANSWER_BYTES - answer->size()), &bytes, error))
            return false;
        answer->append(bytes);
    }
    return true;
}

// Drops what waits now beyond what was read, counting it.
bool dropWaiting(SerialLine &line, qint64 *dropped, QString *error)
{
    const qint64 waiting = line.bytesWaiting(error);
    QByteArray bytes;
    if (waiting < 0 || !line.read(waiting, &bytes, error))
        return false;
    *dropped = bytes.size();
    return true;
}

// The converter is still in its Lua console and echoed the frame: end the console.
bool escapeConsole(SerialLine &line, QString *error)
{
    print("Device is still in interactive mode! Sending 'cont' to exit.");
    if (!line.discardBuffers(error))
        return false;
    for (int repeat = 0; repeat < timing::CONSOLE_ESCAPE_REPEATS; ++repeat) {
        if (!consoleexit::write(line, error))
            return false;
    }
    return true;
}

void noteBuildDate(ConverterSession &session, const QString &text)
{
    const int mark = text.indexOf(BUILD_DATE_MARK);
    if (mark < 0)
        return;
    const int start = mark + BUILD_DATE_MARK.size();
    const int end = text.indexOf(QLatin1Char('\n'), start);
    const QString build = text.mid(start, end < 0 ? -1 : end - start);
    session.setFwBuild(build);
    print(QStringLiteral("Build date: ") + escapeControls(build));
}

// What is dropped as late is traced: it shows a slow converter. `more`:
// bytes dropped beyond `late` without being looked at.
void traceLate(const QByteArray &late, bool masked, qint64 more = 0)
{
    const QByteArray shown = frametrace::tracedPart(late);
    const qint64 notShown = late.size() - shown.size() + more;
    print(QStringLiteral("Discarded %1 late bytes: \"%2\"%3")
              .arg(late.size() + more)
              .arg(masked ? frametrace::masked(shown) : escapeControls(decodeAnswer(shown)))
              .arg(notShown > 0 ? QStringLiteral(" ... (%1 more bytes)").arg(notShown) : QString()));
}

// Bytes that arrived after an earlier exchange had read its answer belong to
// that exchange, never to the next one. After retries the last copy's answer
// gets a moment to arrive first.
bool discardLateBytes(ConverterSession &session, SerialLine &line, ExchangeCarry &carry, QString *error)
{
    if (carry.unsettled) {
        const auto settled = carry.endedAt + std::chrono::milliseconds(timing::scaled(timing::LATE_ANSWER_SETTLE_MS));
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(settled - std::chrono::steady_clock::now());
        if (left.count() > 0)
            std::this_thread::sleep_for(left);
    }
    QByteArray late;
    qint64 dropped = 0;
    if (!readWaiting(line, &late, error) || (late.size() >= linelimits::ANSWER_BYTES && !dropWaiting(line, &dropped, error)))
        return false;
    if (late.isEmpty())
        return true;
    noteBuildDate(session, decodeAnswer(late));
    traceLate(late, carry.masked || (carry.owedMasked && !carry.owed.isEmpty()), dropped);
    // Anything but the owed bytes shows that those will not come.
    carry.owed = carry.owed.startsWith(late) ? carry.owed.mid(late.size()) : QByteArray();
    return true;
}

// What of the bytes read belongs to the frame on the line: answers still
// owed to earlier copies of the frame before come first. Other bytes in
// their place show that they will not come.
QByteArray withoutOwed(const QByteArray &answer, ExchangeCarry &carry)
{
    if (carry.owed.isEmpty() || answer.isEmpty())
        return answer;
    int late = 0;
    if (carry.owed.startsWith(answer))
        late = answer.size();
    else if (answer.startsWith(carry.owed))
        late = carry.owed.size();
    if (late == 0) {
        carry.owed.clear();
        return answer;
    }
    traceLate(answer.left(late), carry.owedMasked);
    carry.owed.remove(0, late);
    return answer.mid(late);
}

// Every copy of a frame is answered with the same bytes, in order: the
// answers that the copies sent have not brought yet are still owed. Other
// bytes among those received (a late answer to a ping) are no answer to them.
void noteOwedAnswers(ConverterSession &session, const ConfigEntry &entry, int copies, const QByteArray &received,
                     const QByteArray &answer)
{
    if (answer.isEmpty())
        return;
    int answered = 0;
    int end = 0;
    for (int at = received.indexOf(answer); at >= 0; at = received.indexOf(answer, end)) {
        ++answered;
        end = at + answer.size();
    }
    if (answered >= copies)
        return;
    // The next copy's answer may have begun to arrive.
    const QByteArray rest = received.mid(end);
    ExchangeCarry carry = session.exchangeCarry();
    carry.owed = answer.repeated(copies - answered).mid(answer.startsWith(rest) ? rest.size() : 0);
    carry.owedMasked = frametrace::isMaskedExchange(entry);
    session.setExchangeCarry(carry);
}

QString commandLine(const ConfigEntry &entry, const QByteArray &payload)
{
    return QStringLiteral("cmd - %1 - ").arg(entry.id) + hexBytes(payload, QStringLiteral(" "));
}

// In debug mode the validation of a checksummed answer is traced step by step.
void traceChecksumed(const ConfigEntry &entry, const QByteArray &payload, const QByteArray &answer)
{
    const bool mask = frametrace::isMaskedExchange(entry);
    const QString answerLine = QStringLiteral("ans - ")
                               + (mask ? QStringLiteral("** ").repeated(answer.size())
                                       : hexBytes(answer, QStringLiteral(" ")));
    const auto checkByte = [&](int fromEnd) {
        return mask ? QStringLiteral("**")
                    : QString::number(static_cast<quint8>(answer.at(answer.size() - fromEnd)), 16).toUpper();
    };
    print("before xor");
    print(answerLine);
    print(checkByte(1) + QLatin1Char(' ') + checkByte(2));
    if (checksumedAnswerValid(answer)) {
        print("in if");
        print(commandLine(entry, payload));
        print(answerLine);
    }
}

// A stopped operation, or one whose line is gone, makes no further attempt:
// why, when it makes none.
std::optional<Failure> noFurtherAttempt(const ConverterSession &session)
{
    if (stoprequest::stopRequested()) {
        print("Stopped before the next attempt");
        return Failure::stopped();
    }
    if (lineLost(session)) {
        print("The serial line is lost: no further attempt");
        return Failure::lineLost(lostLineText(session));
    }
    return std::nullopt;
}

// The data of a valid checksummed answer, when it has the length asked for.
std::optional<QByteArray> checksumedData(const Result<QByteArray> &answer, std::optional<int> dataLength)
{
    if (!answer || !checksumedAnswerValid(*answer))
        return std::nullopt;
    const QByteArray data = answer->left(answer->size() - 2);
    if (dataLength && data.size() != *dataLength) {
        print(QStringLiteral("Answer of %1 data bytes where %2 were asked for").arg(data.size()).arg(*dataLength));
        return std::nullopt;
    }
    return data;
}

} // namespace

namespace {

// One attempt. A repeated attempt of the same frame keeps what arrived since
// the last one: a late answer to an earlier copy answers this one just as well.
Result<QByteArray> exchange(ConverterSession &session, const ConfigEntry &entry, const QByteArray &payload,
                           bool repeated)
{
    const QByteArray frame = buildFrame(entry.id, payload);
    QString error;
    const std::shared_ptr<SerialLine> line = openLine(session, &error);
    if (!line)
        return fail(session, error);
    ExchangeCarry next = carryFor(session, *line);
    if (!repeated) {
        if (!discardLateBytes(session, *line, next, &error))
            return fail(session, error);
        next.unsettled = false;
        session.setExchangeCarry(next);
    }

    print(frametrace::timeLineNow());
    print(QStringLiteral("REQ: \"%1\"").arg(hexBytes(frame)));
    if (!line->write(frame, &error))
        return fail(session, error);
    timing::sleepMs(entry.id == CFGMGR_FRAME_CMD_FLASH_LUA.id ? timing::FLASH_LUA_ANSWER_WAIT_MS
                                                              : timing::ANSWER_WAIT_MS);
    QByteArray waiting;
    if (!readWaiting(*line, &waiting, &error))
        return fail(session, error);
    const QByteArray answer = withoutOwed(waiting, next);
    session.setExchangeCarry(next);

    const QString text = decodeAnswer(answer);
    if (text.startsWith(CONSOLE_ECHO)) {
        if (!escapeConsole(*line, &error))
            return fail(session, error);
        return answer;
    }
    noteBuildDate(session, text);

    const bool mask = frametrace::isMaskedExchange(entry) || next.masked;
    next.masked = frametrace::isMaskedExchange(entry);
    session.setExchangeCarry(next);
    const BusVariant variant = session.busVariant.load();
    const QByteArray shown = frametrace::tracedPart(answer);
    const QString noted = mask ? frametrace::masked(shown) : frametrace::withAckNote(decodeAnswer(shown), variant);
    const QString cut = frametrace::cutNote(answer);
    print(QStringLiteral("REQ ID: \"%1%2\"").arg(entry.name, frametrace::getFrameDetail(entry, payload, variant)));
    print(QStringLiteral("ANS (HEX): \"%1\"%2").arg(mask ? noted : frametrace::hexOfText(noted), cut));
    print(QStringLiteral("ANS: \"%1\"%2\n").arg(escapeControls(noted), cut));
    return answer;
}

} // namespace

Result<QByteArray> sendFrame(ConverterSession &session, const ConfigEntry &entry, const QByteArray &payload)
{
    return exchange(session, entry, payload, false);
}

QString sendFrameDryRun(const ConfigEntry &entry, const QByteArray &payload) { return renderFrame(entry, payload); }

Result<void> sendAcked(ConverterSession &session, const ConfigEntry &entry, QByteArray payload)
{
    payload.append(static_cast<char>(frameChecksum(entry.id, payload)));
    const QString expected = QStringLiteral("ACK%1").arg(entry.id);
    QByteArray received;
    for (int attempt = 1;; ++attempt) {
        const Result<QByteArray> answer = exchange(session, entry, payload, attempt > 1);
        received += answer ? *answer : QByteArray();
        if (attempt > 1)
            markUnsettled(session);
        const bool acknowledged = answer && decodeAnswer(*answer) == expected;
        if (acknowledged)
            noteOwedAnswers(session, entry, attempt, received, *answer);
        if (isDebug() || acknowledged) {
            if (isDebug())
                print(commandLine(entry, payload));
            return Done{};
        }
        if (attempt == timing::ACK_ATTEMPTS) {
            print(QStringLiteral("No reply after %1 retries!").arg(timing::ACK_ATTEMPTS));
            return failureNow(session);
        }
        if (const std::optional<Failure> why = noFurtherAttempt(session))
            return *why;
        timing::sleepMs(timing::ACK_RETRY_PAUSE_MS);
    }
}

Result<QByteArray> sendChecksumed(ConverterSession &session, const ConfigEntry &entry, QByteArray payload, int retries,
                                  std::optional<int> dataLength)
{
    payload.append(static_cast<char>(frameChecksum(entry.id, payload)));
    QByteArray received;
    for (int failures = 0;; ++failures) {
        const Result<QByteArray> answer = exchange(session, entry, payload, failures > 0);
        received += answer ? *answer : QByteArray();
        if (failures > 0)
            markUnsettled(session);
        if (answer && isDebug() && checksumedSumValid(*answer))
            traceChecksumed(entry, payload, *answer);
        if (const std::optional<QByteArray> data = checksumedData(answer, dataLength)) {
            noteOwedAnswers(session, entry, failures + 1, received, *answer);
            return *data;
        }
        if (failures == retries) {
            print(QStringLiteral("No reply after %1 retries!").arg(retries));
            return failureNow(session);
        }
        if (const std::optional<Failure> why = noFurtherAttempt(session))
            return *why;
    }
}

bool lineLost(const ConverterSession &session)
{
    const std::shared_ptr<SerialLine> line = session.serialLine();
    return !line || line->isLost();
}

UiText lostLineText(const ConverterSession &session)
{
    const std::shared_ptr<SerialLine> line = session.serialLine();
    const UiText told = line ? line->lossTold() : UiText();
    return told.isEmpty() ? UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "UART disconnected!")) : told;
}

TimeAndDate currentTimeAndDate()
{
    const QDateTime now = wallclock::now();
    return {now, timeAndDatePayload(now)};
}

void sendCurrentTimeAndDate(ConverterSession &session)
{
    static_cast<void>(sendAcked(session, CFGMGR_FRAME_CMD_SET_TIME_DATE, currentTimeAndDate().payload));
}

UiText restartingText() { return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Restarting...")); }

RestartEnd restartBoard(ConverterSession &session, const std::function<void(const UiText &)> &statusCallback,
                        const std::function<void(int)> &progressCallback)
{
    statusCallback(restartingText());
    // Whether the converter answers a reset frame or not, it is reset.
    for (int i = 0; i < timing::RESTART_RESET_FRAMES; ++i)
        static_cast<void>(sendFrame(session, CFGMGR_FRAME_CMD_RESET));
    progressCallback(0);
    for (int i = 0; i < timing::RESTART_STEPS && !lineLost(session); ++i) {
        timing::sleepMs(timing::RESTART_STEP_MS);
        progressCallback(i * 100 / timing::RESTART_STEPS);
    }
    progressCallback(100);
    if (lineLost(session)) {
        print("Serial line lost during the restart");
        statusCallback(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Line lost during the restart!")));
        return {true, Failure::lineLost(lostLineText(session))};
    }
    statusCallback(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Done!")));
    return {true, Done{}};
}
