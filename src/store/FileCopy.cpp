#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "store/RecordFile.h"

// A copy of an open record file into a new file, a few pages at a time (SQLite's online backup).
namespace tavrine::store {

std::unique_ptr<RecordFile::Copy> RecordFile::startCopy(const std::string& target) {
    std::error_code ec;
    if (!m_db) {
        refused("开始复制", "没有打开的数据库");
        return nullptr;
    }
    if (!platform::isPlainFile(target) ||
        std::filesystem::file_size(platform::toPath(target), ec) != 0 || ec) {
        refused("开始复制", "目标不是空的普通文件");
        return nullptr;
    }
    sqlite3* db = nullptr;
    // Never made here: the caller made the file, so nothing that was at its name is written to.
    if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        refused("开始复制", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // A small cache makes the copy write out as it goes, not all at its end, and the checks
    // after it make it durable.
    sqlite3_exec(db, "PRAGMA cache_size=-256; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(db, "main", m_db, "main");
    if (!backup) {
        refused("开始复制", sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<Copy>(new Copy(db, backup));
}

RecordFile::Copy::~Copy() {
    sqlite3_backup_finish(m_backup);
    sqlite3_close(m_target);
}

RecordFile::Copy::Progress RecordFile::Copy::step(int pages) {
    switch (sqlite3_backup_step(m_backup, pages)) {
        case SQLITE_OK:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Progress::More;
        case SQLITE_DONE:
            return Progress::Done;
        default:
            // The copy's own connection holds what went wrong.
            m_error = std::string("复制数据库: ") + sqlite3_errmsg(m_target);
            return Progress::Failed;
    }
}

}  // namespace tavrine::store
