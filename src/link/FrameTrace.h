#pragma once

#include "FrameCatalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The run-log lines that trace one live exchange.
namespace frametrace {

// "[hh:mm.ss.uuuuuu]" for a local time with microseconds.
QString timeLine(const QDateTime &time, int microseconds);
QString timeLineNow();

// " - <name>" (or " - #<id>" for a nameless entry) when a "Get frame" request
// names a known block; empty otherwise.
QString getFrameDetail(const ConfigEntry &entry, const QByteArray &payload, BusVariant variant);

// The answer text with " (<entry name>)" after the first ACK<n> whose n is a known id.
QString withAckNote(const QString &text, BusVariant variant);

// Identity answers carry session keys: they are traced as "**" per byte.
bool isMaskedExchange(const ConfigEntry &entry);
QString masked(const QByteArray &answer);

QString hexOfText(const QString &text);

// Long answers are traced in part, so that the run log grows by a bounded
// amount per exchange: the first linelimits::TRACED_BYTES of them ...
QByteArray tracedPart(const QByteArray &answer);
// ... and, after the quoted part, " ... (N more bytes)" for the rest (empty when none).
QString cutNote(const QByteArray &answer);

} // namespace frametrace
