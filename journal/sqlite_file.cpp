/*
 * Wraps one SQLite connection, its statements and its write transactions, and turns result codes
 * into operator texts in which an empty string means success. Database owns the connection and a
 * cache of statements by their SQL; prepared() lends one out, and the end of that loan resets it.
 * A Statement remembers its first failure and refuses to step until reset. WriteTransaction begins
 * its own transaction or joins the open one, and reports an abandoned joined part through the
 * shared flag stepFailed.
 */
#include "journal/sqlite_file.h"

#include <cerrno>

#include "files/paths.h"

namespace taxi::journal_detail {

namespace {

std::string systemReason(sqlite3* database)
{
    // Zero stands both for no connection and for no system error recorded, and gets the general
    // text.
    const int error = database ? sqlite3_system_errno(database) : 0;
#ifdef _WIN32
    switch (error) {  // Windows' own codes
    case 0: return "файл не открывается";
    case 2: return "нет такого файла";               // ERROR_FILE_NOT_FOUND
    case 3: return "нет такой папки";                // ERROR_PATH_NOT_FOUND
    case 5: return "нет доступа";                    // ERROR_ACCESS_DENIED
    case 19: return "диск защищен от записи";        // ERROR_WRITE_PROTECT
    case 32:                                         // ERROR_SHARING_VIOLATION
    case 33: return "файл занят другой программой";  // ERROR_LOCK_VIOLATION
    case 112: return "диск заполнен";                // ERROR_DISK_FULL
    default: break;
    }
#else
    switch (error) {
    case 0: return "файл не открывается";
    case ENOENT: return "нет такого файла или папки";
    case EACCES:
    case EPERM: return "нет доступа";
    case EISDIR: return "это папка";
    case ENOSPC: return "диск заполнен";
    case EROFS: return "файловая система только для чтения";
    default: break;
    }
#endif
    return "файл не открывается (ошибка системы " + std::to_string(error) + ")";
}

}  // namespace

std::string failureText(sqlite3* database, int code)
{
    // The connection is opened with extended result codes, which keep the primary code in the low
    // byte: SQLITE_BUSY_SNAPSHOT, 517, masks to 5, SQLITE_BUSY. Success codes give an empty text,
    // so callers can store the result without checking first.
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return {};
    case SQLITE_NOTADB: return "это не файл базы данных SQLite";
    case SQLITE_CORRUPT: return "файл журнала поврежден";
    case SQLITE_CANTOPEN: return systemReason(database);
    case SQLITE_READONLY: return "нет прав на запись в журнал";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "нет доступа";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "журнал занят другой программой";
    case SQLITE_FULL: return "диск заполнен";
    case SQLITE_IOERR: return "ошибка чтения или записи файла";
    case SQLITE_NOMEM: return "не хватает памяти";
    default: break;
    }
    // sqlite3_errmsg() describes the connection's latest call, so this must run before another
    // call on it.
    const char* message = database ? sqlite3_errmsg(database) : sqlite3_errstr(code);
    return std::string("ошибка SQLite: ") + (message ? message : sqlite3_errstr(code));
}

Database::~Database()
{
    // Members are destroyed only after this body, so the statements are finalized here by hand;
    // otherwise the close would be put off until the last of them went.
    prepared_.clear();
    sqlite3_close_v2(database_);
}

Prepared Database::prepared(const std::string& sql)
{
    std::unique_ptr<Statement>& statement = prepared_[sql];
    // A statement that failed to prepare is tried again at the next request, since the schema may
    // have changed meanwhile. The map holds pointers, so a lent statement keeps its address as
    // entries are added. Two uses of the same SQL share one Statement: the first to end resets the
    // other, so they must not overlap.
    if (!statement || statement->preparationFailed()) statement = std::make_unique<Statement>(database_, sql);
    return Prepared(*statement);
}

Prepared::~Prepared() { statement_.reset(); }

std::string Database::open(const std::filesystem::path& path, bool create)
{
    // One thread uses a connection: SQLite need not lock it at every call.
    const int flags =
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    // Without create, a missing file fails here. A file that is no database usually opens without
    // complaint and fails at the first statement that reads it.
    const int code = sqlite3_open_v2(utf8FromPath(path).c_str(), &database_, flags, nullptr);
    if (code != SQLITE_OK) return failureText(database_, code);
    // A file may have been changed by anyone: its schema runs nothing of its own, and nothing here
    // can write the file's pages by other means than SQL.
    sqlite3_db_config(database_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(database_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return {};
}

std::string Database::execute(const char* sql)
{
    const int code = sqlite3_exec(database_, sql, nullptr, nullptr, nullptr);
    return failureText(database_, code);
}

Statement::Statement(sqlite3* database, std::string_view sql) : database_(database)
{
    // The length is passed, so sql need not end in a zero byte. Only the first statement in the
    // text is compiled.
    const int code = sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    failure_ = failureText(database, code);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::bind(int index, const StoredValue& value)
{
    if (!statement_) return *this;
    int code = SQLITE_OK;
    switch (value.kind) {
    case StoredValue::Kind::NONE: code = sqlite3_bind_null(statement_, index); break;
    case StoredValue::Kind::INTEGER: code = sqlite3_bind_int64(statement_, index, value.integer); break;
    case StoredValue::Kind::TEXT:
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the text overload of bind() passes
        // a temporary that is gone before step().
        code = sqlite3_bind_text64(statement_, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
        break;
    case StoredValue::Kind::BLOB:
        code = sqlite3_bind_blob64(statement_, index, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    // The first failure is kept through a chain of binds, and step() then refuses to run with a
    // value lacking.
    if (code != SQLITE_OK && failure_.empty()) failure_ = failureText(database_, code);
    return *this;
}

bool Statement::step()
{
    if (!statement_ || !failure_.empty()) return false;
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    // SQLITE_DONE yields an empty text, which is how a finished statement differs from a failed
    // one.
    failure_ = failureText(database_, code);
    return false;
}

void Statement::reset()
{
    if (!statement_) return;
    sqlite3_reset(statement_);
    // sqlite3_reset() keeps bound values; without this, a parameter left unbound would carry over
    // the previous use's value. A preparation failure returns above and so stays on record.
    sqlite3_clear_bindings(statement_);
    failure_.clear();
}

StoredValue::Kind Statement::kindOf(int index) const
{
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER: return StoredValue::Kind::INTEGER;
    case SQLITE_BLOB: return StoredValue::Kind::BLOB;
    case SQLITE_NULL: return StoredValue::Kind::NONE;
    default: return StoredValue::Kind::TEXT;  // a real number is no value the journal writes: as text
    }
}

std::string_view Statement::bytes(int index) const
{
    // The order matters: the type is asked before any conversion, and the size after it, since it
    // is the converted text's. An integer 1234 read here gives four bytes.
    const void* bytes = kindOf(index) == StoredValue::Kind::BLOB ? sqlite3_column_blob(statement_, index)
                                                                 : sqlite3_column_text(statement_, index);
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
    return bytes ? std::string_view(static_cast<const char*>(bytes), size) : std::string_view();
}

StoredValue Statement::column(int index) const
{
    const StoredValue::Kind kind = kindOf(index);
    if (kind == StoredValue::Kind::INTEGER) return StoredValue::of(integer(index));
    if (kind == StoredValue::Kind::NONE) return StoredValue::none();
    return {kind, 0, std::string(bytes(index))};
}

// A NULL reads as 0; kindOf() tells the two apart.
std::int64_t Statement::integer(int index) const { return sqlite3_column_int64(statement_, index); }

std::string Statement::text(int index) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
}

WriteTransaction::WriteTransaction(Database& database) : database_(database)
{
    // Autocommit is off exactly while a transaction is open on the connection.
    joined_ = sqlite3_get_autocommit(database_.handle()) == 0;
    if (joined_) return;
    failure_ = database_.execute("BEGIN IMMEDIATE");
    open_ = failure_.empty();
}

WriteTransaction::~WriteTransaction()
{
    // A joined part cannot be rolled back alone, so the flag tells the owner of the outer
    // transaction.
    if (joined_ && !committed_) database_.stepFailed = true;
    if (open_) database_.execute("ROLLBACK");
}

std::string WriteTransaction::commit()
{
    if (joined_) {
        // Only marks the part as complete: its changes become lasting when the outer transaction
        // commits.
        committed_ = true;
        return {};
    }
    if (!open_) return failure_;
    std::string failure = database_.execute("COMMIT");
    open_ = !failure.empty();  // a failed commit is still rolled back
    return failure;
}

}  // namespace taxi::journal_detail
