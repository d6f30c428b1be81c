/*
 * Stores a registry-like tree of keys and typed values in an SQLite file. Keys form a tree in the
 * keys table through a parent link, and values hang off a key in vals. Names are stored as given
 * but matched through a folded column, so lookups ignore case as TRegistryCase defines it. Each
 * statement is prepared once and cached by its SQL, and TStatement binds, steps and resets one
 * such statement. Store errors throw TStoreFault, which each public method catches and turns into
 * a status, while writes run inside Write, which commits or rolls back.
 */
#include "platform/posix/sqlite_registry.h"

#include "platform/user_folders.h"
#include "values/registry_case.h"

#include <sqlite3.h>

namespace driftscope {
namespace {

// Raised inside an operation and turned into a status at its boundary.
struct TStoreFault {
    TRegStatus status;
    std::string message;
};

// Root keys take fixed ids: the low byte of the enum value plus one, so a root whose low byte is 2
// gets id 3. Since these ids start at 1, FindKey can use 0 to mean not found.
std::int64_t RootId(TRootKey root) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(root) & 0xFF) + 1;
}

// UNIQUE(parent, folded) stops two siblings that differ only in case. Roots have a NULL parent,
// which UNIQUE does not compare, so roots rely on their fixed ids and INSERT OR IGNORE. ON DELETE
// CASCADE removes a key's subtree and values, which needs foreign_keys on.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    UNIQUE(parent, folded));
CREATE TABLE IF NOT EXISTS vals(
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    kind INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, folded));
)";

} // namespace

// Binds, steps and resets one cached statement.
class TSqliteRegistry::TStatement {
public:
    TStatement(TSqliteRegistry& owner, const char* sql)
        : owner_(owner), stmt_(owner.Prepare(sql)) {}
    // Resetting on destruction returns the cached statement for reuse even when an exception
    // leaves in the middle of a step. Clearing the bindings stops old values carrying into the
    // next use.
    ~TStatement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // Every instance drives the shared cached statement, so a copy would reset it a second time.
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Bind(int i, std::int64_t v) {
        Check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    TStatement& Bind(int i, std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed text need not outlive the
        // bind.
        Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    TStatement& BindBlob(int i, const std::vector<std::uint8_t>& v) {
        // An empty vector passes a non-null pointer so the value binds as a zero-length blob
        // rather than NULL, which the NOT NULL data column would refuse.
        Check(sqlite3_bind_blob(stmt_, i, v.empty() ? "" : static_cast<const void*>(v.data()),
                                static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is available.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        // Any result other than a row or done, such as a constraint failure, throws through Fail.
        if (rc != SQLITE_DONE) {
            owner_.Fail(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        }
        return false;
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) const {
        const auto* p = sqlite3_column_text(stmt_, col);
        // The length comes from column_bytes, so text with embedded zero bytes is kept whole; a
        // NULL column gives an empty string.
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    std::vector<std::uint8_t> Blob(int col) const {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
        return p ? std::vector<std::uint8_t>(p, p + sqlite3_column_bytes(stmt_, col))
                 : std::vector<std::uint8_t>();
    }

private:
    // Bind failures, such as a bad index or lack of memory, throw like any other store error.
    void Check(int rc) {
        if (rc != SQLITE_OK) {
            owner_.Fail(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        }
    }
    TSqliteRegistry& owner_;
    sqlite3_stmt* stmt_;
};

void TSqliteRegistry::TDbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void TSqliteRegistry::TStmtFinalizer::operator()(sqlite3_stmt* s) const {
    sqlite3_finalize(s);
}

// Creates the folder, opens or creates the file, and sets up WAL, full sync and foreign keys. It
// then creates the schema and the root keys in one transaction. A failure to open throws
// ERegistryStoreError at once, and any later TStoreFault is rewrapped into the same error.
TSqliteRegistry::TSqliteRegistry(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.string().c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle goes into db_ even on failure, because sqlite3_open_v2 can return a handle that
    // still needs closing and holds the message.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        throw ERegistryStoreError("Unable to open the settings store " + file.string() + ": " +
                                  (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    }
    try {
        // Waits up to 10 seconds for a lock held by another connection before failing as busy.
        sqlite3_busy_timeout(db_.get(), 10000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
        Exec("PRAGMA foreign_keys=ON");
        // IMMEDIATE takes the write lock at once, so two processes opening the store at the same
        // time cannot interleave their schema setup.
        Exec("BEGIN IMMEDIATE");
        try {
            Exec(kSchema);
            for (const TRootKeyName& r : kRootKeyNames) {
                // INSERT OR IGNORE lets a store that is opened again keep its existing roots.
                TStatement(*this, "INSERT OR IGNORE INTO keys(id, parent, name, folded) "
                                  "VALUES(?, NULL, ?, ?)")
                    .Bind(1, RootId(r.root))
                    .Bind(2, r.name)
                    .Bind(3, TRegistryCase::Fold(r.name))
                    .Step();
            }
            Exec("COMMIT");
        } catch (...) {
            // The rollback runs directly, not through Exec, so a failing rollback cannot throw
            // over the first fault.
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const TStoreFault& f) {
        throw ERegistryStoreError("Unable to open the settings store " + file.string() + ": " +
                                  f.message);
    }
}

TSqliteRegistry::~TSqliteRegistry() {
    // Statements go before the connection.
    statements_.clear();
}

std::unique_ptr<IRegistry> OpenSystemRegistry() {
    return std::make_unique<TSqliteRegistry>(TSqliteRegistry::DefaultPath());
}

std::filesystem::path TSqliteRegistry::DefaultPath() {
    return TUserFolders::ConfigFolder() / "driftscope" / "registry.db";
}

void TSqliteRegistry::Fail(const std::string& what) {
    throw TStoreFault{TRegStatus::Failed, what};
}

// Prepares a statement the first time its SQL is used and returns the cached one after that. A
// failed prepare throws and leaves the slot empty, so the next call tries again.
sqlite3_stmt* TSqliteRegistry::Prepare(const char* sql) {
    auto& slot = statements_[sql];
    if (!slot) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
            Fail(sqlite3_errmsg(db_.get()));
        }
        slot.reset(raw);
    }
    return slot.get();
}

void TSqliteRegistry::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db_.get());
        sqlite3_free(error);
        Fail(message);
    }
}

// Walks the path one part at a time from the root's id, matching each part by its folded name; any
// missing part gives 0. A path with no parts gives the root's own id.
std::int64_t TSqliteRegistry::FindKey(TRootKey root, std::string_view path) {
    std::int64_t id = RootId(root);
    for (const std::string& part : TRegistryNames::PathParts(path)) {
        TStatement s(*this, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
        s.Bind(1, id).Bind(2, TRegistryCase::Fold(part));
        if (!s.Step()) {
            return 0;
        }
        id = s.Int(0);
    }
    return id;
}

// Works like FindKey but inserts each missing part with its name as given, so the case used at
// first creation is kept and later paths that differ only in case reuse that key.
std::int64_t TSqliteRegistry::CreatePath(TRootKey root, std::string_view path) {
    std::int64_t id = RootId(root);
    for (const std::string& part : TRegistryNames::PathParts(path)) {
        const std::string folded = TRegistryCase::Fold(part);
        TStatement find(*this, "SELECT id FROM keys WHERE parent = ? AND folded = ?");
        find.Bind(1, id).Bind(2, folded);
        if (find.Step()) {
            id = find.Int(0);
            continue;
        }
        TStatement insert(*this, "INSERT INTO keys(parent, name, folded) VALUES(?, ?, ?)");
        insert.Bind(1, id).Bind(2, part).Bind(3, folded).Step();
        // The new key's id is the rowid of the insert just made.
        id = sqlite3_last_insert_rowid(db_.get());
    }
    return id;
}

// Runs the work in one IMMEDIATE transaction. Any exception rolls back and is rethrown; a
// TStoreFault then becomes the returned error, while other exceptions pass on to the caller.
template <typename F>
TRegError TSqliteRegistry::Write(F&& work) {
    try {
        Exec("BEGIN IMMEDIATE");
        try {
            work();
            Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return {};
    } catch (const TStoreFault& f) {
        return {f.status, f.message};
    }
}

// Carries out one change inside a transaction that is already open. With missingIsError false,
// deleting a key or value that does not exist does nothing.
void TSqliteRegistry::ApplyOne(const TRegChange& c, bool missingIsError) {
    switch (c.op) {
    case TRegChange::Op::CreateKey:
        CreatePath(c.root, c.path);
        return;
    case TRegChange::Op::DeleteKey: {
        const std::int64_t id = FindKey(c.root, c.path);
        if (id == 0) {
            if (missingIsError) {
                throw TStoreFault{TRegStatus::NotFound, "key not found: " + c.path};
            }
            return;
        }
        // FindKey gives the root's own id for a path with no parts, and deleting that key is
        // refused.
        if (id == RootId(c.root)) {
            throw TStoreFault{TRegStatus::AccessDenied, "a root key cannot be deleted"};
        }
        TStatement(*this, "DELETE FROM keys WHERE id = ?").Bind(1, id).Step();
        return;
    }
    case TRegChange::Op::SetValue: {
        // Setting a value creates its key path first.
        const std::int64_t id = CreatePath(c.root, c.path);
        // Upserts on the folded name: an existing value keeps its stored name and case but takes
        // the new kind and data.
        TStatement(*this, "INSERT INTO vals(key, name, folded, kind, data) VALUES(?, ?, ?, ?, ?) "
                          "ON CONFLICT(key, folded) DO UPDATE SET kind = excluded.kind, "
                          "data = excluded.data")
            .Bind(1, id)
            .Bind(2, c.value.name)
            .Bind(3, TRegistryCase::Fold(c.value.name))
            .Bind(4, static_cast<std::int64_t>(c.value.kind))
            .BindBlob(5, c.value.data)
            .Step();
        return;
    }
    case TRegChange::Op::DeleteValue: {
        const std::int64_t id = FindKey(c.root, c.path);
        if (id == 0) {
            if (missingIsError) {
                throw TStoreFault{TRegStatus::NotFound, "key not found: " + c.path};
            }
            return;
        }
        TStatement(*this, "DELETE FROM vals WHERE key = ? AND folded = ?")
            .Bind(1, id)
            .Bind(2, TRegistryCase::Fold(c.value.name))
            .Step();
        // sqlite3_changes counts the rows the last statement deleted; 0 means no value of that
        // name existed.
        if (sqlite3_changes(db_.get()) == 0 && missingIsError) {
            throw TStoreFault{TRegStatus::NotFound, "value not found: " + c.value.name};
        }
        return;
    }
    }
}

TRegError TSqliteRegistry::CreateKey(TRootKey root, std::string_view path) {
    return Write([&] { CreatePath(root, path); });
}

// Reads run outside an explicit transaction, and only store faults turn into errors.
TRegResult<bool> TSqliteRegistry::KeyExists(TRootKey root, std::string_view path) {
    try {
        TRegResult<bool> r;
        r.value = FindKey(root, path) != 0;
        return r;
    } catch (const TStoreFault& f) {
        return TRegResult<bool>::Error(f.status, f.message);
    }
}

TRegResult<std::vector<std::string>> TSqliteRegistry::EnumKeys(TRootKey root,
                                                               std::string_view path) {
    using R = TRegResult<std::vector<std::string>>;
    try {
        const std::int64_t id = FindKey(root, path);
        if (id == 0) {
            return R::Error(TRegStatus::NotFound, "key not found: " + std::string(path));
        }
        R r;
        // Subkeys come sorted by folded name, with ties broken by the stored name.
        TStatement s(*this, "SELECT name FROM keys WHERE parent = ? ORDER BY folded, name");
        s.Bind(1, id);
        while (s.Step()) {
            r.value.push_back(s.Text(0));
        }
        return r;
    } catch (const TStoreFault& f) {
        return R::Error(f.status, f.message);
    }
}

TRegResult<std::vector<TRegValue>> TSqliteRegistry::EnumValues(TRootKey root,
                                                               std::string_view path) {
    using R = TRegResult<std::vector<TRegValue>>;
    try {
        const std::int64_t id = FindKey(root, path);
        if (id == 0) {
            return R::Error(TRegStatus::NotFound, "key not found: " + std::string(path));
        }
        R r;
        // Values keep their insertion order through rowid; an upsert keeps the same row and so
        // keeps its place.
        TStatement s(*this, "SELECT name, kind, data FROM vals WHERE key = ? ORDER BY rowid");
        s.Bind(1, id);
        while (s.Step()) {
            r.value.push_back(TRegValue{s.Text(0), static_cast<TRegKind>(s.Int(1)), s.Blob(2)});
        }
        return r;
    } catch (const TStoreFault& f) {
        return R::Error(f.status, f.message);
    }
}

TRegResult<TRegValue> TSqliteRegistry::ReadValue(TRootKey root, std::string_view path,
                                                 std::string_view name) {
    using R = TRegResult<TRegValue>;
    try {
        const std::int64_t id = FindKey(root, path);
        if (id == 0) {
            return R::Error(TRegStatus::NotFound, "key not found: " + std::string(path));
        }
        TStatement s(*this, "SELECT name, kind, data FROM vals WHERE key = ? AND folded = ?");
        s.Bind(1, id).Bind(2, TRegistryCase::Fold(name));
        if (!s.Step()) {
            return R::Error(TRegStatus::NotFound, "value not found: " + std::string(name));
        }
        R r;
        r.value = TRegValue{s.Text(0), static_cast<TRegKind>(s.Int(1)), s.Blob(2)};
        return r;
    } catch (const TStoreFault& f) {
        return R::Error(f.status, f.message);
    }
}

TRegError TSqliteRegistry::WriteValue(TRootKey root, std::string_view path,
                                      const TRegValue& value) {
    return Write([&] {
        ApplyOne(TRegChange{TRegChange::Op::SetValue, root, std::string(path), value}, true);
    });
}

TRegError TSqliteRegistry::DeleteValue(TRootKey root, std::string_view path,
                                       std::string_view name) {
    return Write([&] {
        ApplyOne(TRegChange{TRegChange::Op::DeleteValue, root, std::string(path),
                            TRegValue{std::string(name), TRegKind::None, {}}},
                 true);
    });
}

TRegError TSqliteRegistry::DeleteKey(TRootKey root, std::string_view path) {
    return Write([&] {
        ApplyOne(TRegChange{TRegChange::Op::DeleteKey, root, std::string(path), {}}, true);
    });
}

// The whole batch is one transaction, so a fault in any change rolls back every change made before
// it.
TRegError TSqliteRegistry::Apply(const std::vector<TRegChange>& changes) {
    return Write([&] {
        // In a batch, deleting what is already gone is no fault.
        for (const TRegChange& c : changes) {
            ApplyOne(c, false);
        }
    });
}

} // namespace driftscope
