// A prepared statement of the server store (PgStore.cpp prepares them).
//
// Results that hold a binary column come in binary form when every column
// is of a type read here in that form (no hex text to decode, half the
// bytes on the wire). Statements that read stored chunks stream: their rows
// come through a cursor a few MiB at a time inside the transaction
// (PgChunkStream.cpp), so a large file never sits whole in memory.
#pragma once

#include "PgConnection.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qgt::ss {

// What the last statement did, and which transaction is open: the state
// the store's Connection interface reports.
struct PgSessionState {
    std::int64_t lastId = 0;
    int changes = 0;
    // Counts transactions begun, so a cursor is closed only in its own.
    std::uint64_t transactions = 0;
    // Run after a statement changed shared rows outside a transaction.
    std::function<void()> afterLoneWrite;

    void noteChanges(PGresult *res);
};

class PgStatement : public Statement {
public:
    // `columns`: the types of the result's columns, as the server
    // described the prepared statement; `citext`: the type of names.
    PgStatement(PgConnection &conn, PgSessionState &state, std::string name, std::string sql, int params,
                bool returnsId, std::vector<Oid> columns, Oid citext);
    ~PgStatement() override { clearResult(); }
    PgStatement(const PgStatement &) = delete;
    PgStatement &operator=(const PgStatement &) = delete;

    using Statement::bind;
    Statement &bind(int index, std::int64_t value) override { return set(index, std::to_string(value), 0); }
    Statement &bind(int index, const QString &value) override { return set(index, value.toStdString(), 0); }
    Statement &bind(int index, const QByteArray &blob) override { return set(index, blob.toStdString(), 1); }
    Statement &bindNull(int index) override;
    bool step() override;
    std::int64_t int64(int column) const override;
    QString text(int column) const override;
    QByteArray blob(int column) const override;
    const char *blobData(int column, std::int64_t &size) const override;
    bool isNull(int column) const override { return PQgetisnull(m_res, m_row, column); }
    void reset() override;

private:
    static bool wantsBinary(const std::vector<Oid> &columns, Oid citext);
    bool isTextual(int column) const;
    int resultFormat() const { return m_binary ? 1 : 0; }
    void slot(int index) const;
    Statement &set(int index, std::string value, int format);
    void clearResult();
    void execute(const std::vector<const char *> &values);
    bool inHealthyTransaction() const { return PQtransactionStatus(m_conn.raw()) == PQTRANS_INTRANS; }

    // The chunk stream (PgChunkStream.cpp).
    static bool readsStoredChunks(const std::string &sql);
    void openCursor(const std::vector<const char *> &values);
    bool fetchMore();
    void pageRead();

    PgConnection &m_conn;
    PgSessionState &m_state;
    std::string m_name;
    std::string m_sql;
    bool m_returnsId;
    bool m_writesShared; // changes rows other than the users' working-file records
    bool m_streamed;
    bool m_binary;
    bool m_cursorOpen = false;
    bool m_cursorAtEnd = false;
    bool m_closePending = false;
    std::uint64_t m_cursorTransaction = 0; // the transaction the cursor lives in
    std::vector<std::string> m_values;
    std::vector<bool> m_null;
    std::vector<int> m_formats;
    std::vector<int> m_lengths;
    PGresult *m_res = nullptr;
    bool m_executed = false;
    int m_row = -1;
    int m_pageRows = 0; // rows per page of the cursor, after the bytes of the last one
    mutable std::vector<QByteArray> m_decoded;
};

// Raises the failure of `res` unless it succeeded (clearing it then).
void checkResult(PGconn *conn, PGresult *&res, const std::string &what);

} // namespace qgt::ss
