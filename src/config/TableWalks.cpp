/*
 * Reads the stored request table and response list record by record through the given reader.
 * Requests vary in length, so a length byte is read first and decides where the next record
 * starts; responses advance by a fixed size. A request walk that stops early keeps the rows found
 * so far, while an unusable response record discards the whole list.
 */
#include "TableWalks.h"

#include "TableRecords.h"
#include "TextRules.h"
#include "base/RunLog.h"

QList<StoredRequest> walkRequestTable(int blockSize, const BlockPartReader &read)
{
    QList<StoredRequest> rows;
    for (int at = 0; at < blockSize;) {
        const std::optional<QByteArray> length = read(at, 1);
        if (!length)
            break;
        if (length->isEmpty()) {
            print("[Request table] No request received!");
            break;
        }
        // The cast matters where char is signed: 0xFF would become -1, pass the range check and
        // leave the position unmoved for ever.
        const int n = static_cast<quint8>(length->at(0));
        // The end record's length 0 takes this branch too, so a table that ends normally also
        // prints the line.
        if (n == 0 || n > MAX_STORED_REQUEST_LENGTH) {
            print(QStringLiteral("[Request table] Request length %1 out of range <1; %2>").arg(n).arg(MAX_STORED_REQUEST_LENGTH));
            break;
        }
        // With a block of 768 bytes and a record at 760, a length of 7 just fits and 8 does not.
        if (at + 1 + n > blockSize) {
            print(QStringLiteral("[Request table] Request length %1 at %2 reaches past the end of the table").arg(n).arg(at));
            break;
        }
        const std::optional<QByteArray> body = read(at + 1, n);
        if (!body)
            break;
        if (body->size() < n) {
            print(QStringLiteral("[Request table] Request at %1 has only %2 of its %3 bytes").arg(at).arg(body->size()).arg(n));
            break;
        }
        rows << StoredRequest{rows.size(), toHexString(body->left(n))};
        at += n + 1;
    }
    return rows;
}

std::optional<QList<StoredResponse>> walkResponseList(int blockSize, const BlockPartReader &read)
{
    QList<StoredResponse> rows;
    for (int at = 0; at + RESPONSE_RECORD_SIZE <= blockSize; at += RESPONSE_RECORD_SIZE) {
        const std::optional<QByteArray> record = read(at, RESPONSE_RECORD_SIZE);
        if (!record)
            break;
        if (record->isEmpty()) {
            print("Exception while loading responses: ", QStringLiteral("no data for the record at %1").arg(at));
            return std::nullopt;
        }
        // Tested before the size, so an end record that arrives short still ends the list
        // normally.
        if (static_cast<quint8>(record->at(0)) > LAST_REQUEST_NUMBER)
            break;
        if (record->size() < RESPONSE_RECORD_SIZE) {
            print("Exception while loading responses: ",
                  QStringLiteral("the record at %1 has only %2 bytes").arg(at).arg(record->size()));
            return std::nullopt;
        }
        rows << StoredResponse{rows.size(), record->left(RESPONSE_RECORD_SIZE)};
    }
    return rows;
}
