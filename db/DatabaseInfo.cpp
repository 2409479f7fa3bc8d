/*
 * Asks the client for the header-page figures of an attached database in one database information
 * call, then walks the item-tagged answer and fills a DatabaseFigures from it. An item the answer
 * lacks, or one it carries that the switch does not know, leaves the fields at their zero
 * defaults. A truncated answer throws DbError; a bad or overlong length stops the walk and keeps
 * what was read.
 */
#include "db/DatabaseInfo.h"

#include "db/Client.h"
#include "db/Database.h"
#include "db/FbStatus.h"

namespace quelvora::db {

DatabaseFigures readDatabaseFigures(Database& database) {
    // The list ends with isc_info_end, and sizeof items passes all nine bytes, the terminator
    // among them.
    const char items[] = {isc_info_page_size,         isc_info_allocation,         isc_info_ods_version,
                          isc_info_ods_minor_version, isc_info_oldest_transaction, isc_info_oldest_active,
                          isc_info_oldest_snapshot,   isc_info_next_transaction,   isc_info_end};
    char buffer[256];
    ISC_STATUS_ARRAY status{};
    detail::client().isc_database_info(status, &database.handle().value, sizeof items, items, sizeof buffer,
                                       buffer);
    detail::check(status);

    DatabaseFigures figures;
    // Each answer: its item, a two-byte length (low byte first), the value
    // in that many bytes, low byte first.
    const char* p = buffer;
    const char* const end = buffer + sizeof buffer;
    // An answer needs three bytes, its item and its two-byte length, before either is read.
    while (p + 3 <= end && *p != isc_info_end) {
        const char item = *p;
        if (item == isc_info_truncated)
            throw DbError("Resposta truncada do cliente Firebird às informações do banco");
        // Example: length bytes 04 00 give 4, so the next four bytes are the value.
        const auto length = static_cast<short>(detail::client().isc_vax_integer(p + 1, 2));
        p += 3;
        // A negative length or one running past the buffer ends the walk; the figures already read
        // are returned.
        if (length < 0 || p + length > end) break;
        const std::int64_t value =
            detail::client().isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(p), length);
        p += length;
        switch (item) {
            case isc_info_page_size:
                figures.pageSize = value;
                break;
            case isc_info_allocation:
                figures.pages = value;
                break;
            case isc_info_ods_version:
                figures.odsMajor = static_cast<int>(value);
                break;
            case isc_info_ods_minor_version:
                figures.odsMinor = static_cast<int>(value);
                break;
            case isc_info_oldest_transaction:
                figures.oldestTransaction = value;
                break;
            case isc_info_oldest_active:
                figures.oldestActive = value;
                break;
            case isc_info_oldest_snapshot:
                figures.oldestSnapshot = value;
                break;
            case isc_info_next_transaction:
                figures.nextTransaction = value;
                break;
            default:
                break;
        }
    }
    return figures;
}

}  // namespace quelvora::db
