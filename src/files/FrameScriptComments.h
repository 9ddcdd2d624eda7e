#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The comment blocks and comment items of the frame script. A frame text is
// the 102 hex digits of a whole frame; "Byte p:q" names its positions p to q.

struct CommentBlock {
    QString title;     // may span several lines
    QStringList body;  // may be empty
};

// The block's lines in the document: an empty line, a rule of "#" as long as
// the title, the title, the body, the rule; lines with content behind "# ".
QStringList commentLines(const CommentBlock &block);

CommentBlock frameDescriptionBlock();
CommentBlock currentTimeBlock(const QString &human, const QString &frame);
// From the configuration document's "connection", "lora", "nbiot" and "period".
CommentBlock generalSettingsBlock(const nlohmann::json &document, const QString &frame);
CommentBlock loraBlock(const nlohmann::json &document, const QString &frame);
CommentBlock nbiotBlock(const nlohmann::json &document, const QString &frame);
CommentBlock timingBlock(const nlohmann::json &document, const QString &frame);
CommentBlock luaStatusBlock(bool luaUsed, const QString &frame);
CommentBlock luaCodeBlock(const QString &code);
CommentBlock listBlock(const QString &modeWord, const QString &listName);
CommentBlock resetBlock();

// List items that become comment lines when the document is written.
inline const QString COMMENT_ITEM_MARK = QStringLiteral("CMT|");
QString requestComment(const QString &modeWord, const QByteArray &entry, const QString &requestText);
QString responseComment(const QString &modeWord, const QByteArray &entry);
QString endFrameComment();
