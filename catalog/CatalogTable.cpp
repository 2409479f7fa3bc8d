/*
 * Keeps the catalog's records sorted by TABELA_ORDEM, with a cursor over them, and reports each
 * change to one optional observer. insert places a record at its sorted spot, assign replaces and
 * re-sorts the whole list, and every mutation ends in changed, which passes on the kind of change
 * and the row. A cursor of -1 means no record is current.
 */
#include "catalog/CatalogTable.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Text.h"

namespace quelvora {

void CatalogTable::clear() {
    records_.clear();
    cursor_ = -1;
    changed(Change::Content);
}

void CatalogTable::insert(const CatalogRecord& record) {
    // Kept in TABELA_ORDEM order, as the index on it shows them; equal numbers
    // keep their order of insertion.
    auto at = std::upper_bound(records_.begin(), records_.end(), record.TABELA_ORDEM,
                               [](std::int32_t n, const CatalogRecord& r) { return n < r.TABELA_ORDEM; });
    at = records_.insert(at, record);
    // The cursor follows the new record. For example, inserting ORDEM 5 into 3,5,7 lands at index
    // 2, after the existing 5.
    cursor_ = static_cast<int>(at - records_.begin());
    changed(Change::Content);
}

void CatalogTable::assign(std::vector<CatalogRecord> records) {
    // stable_sort keeps the file's order among equal TABELA_ORDEM values, which matches insert's
    // rule for ties.
    std::stable_sort(records.begin(), records.end(),
                     [](const CatalogRecord& a, const CatalogRecord& b) { return a.TABELA_ORDEM < b.TABELA_ORDEM; });
    records_ = std::move(records);
    cursor_ = records_.empty() ? -1 : 0;
    changed(Change::Content);
}

void CatalogTable::setRecNo(int index) {
    if (records_.empty()) return;
    // Out-of-range indices snap to the nearer end: on 3 records, -5 selects row 0 and 99 selects
    // row 2. A move to the row already current sends no notification.
    const int clamped = std::clamp(index, 0, recordCount() - 1);
    if (clamped == cursor_) return;
    cursor_ = clamped;
    changed(Change::Cursor, cursor_);
}

void CatalogTable::first() { setRecNo(0); }

const CatalogRecord& CatalogTable::current() const {
    // Callers must check recNo() >= 0 first, or handle the exception.
    if (cursor_ < 0) throw std::out_of_range("catalog has no current record");
    return records_[static_cast<std::size_t>(cursor_)];
}

bool CatalogTable::locate(const std::string& tableName) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // The first match wins, so a later record with the same name is never reached.
        if (platform::equalsIgnoringAsciiCase(records_[i].TABELA_NOME, tableName)) {
            setRecNo(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

void CatalogTable::setCurrentMark(const std::string& mark) {
    // With no current record the mark is dropped and the observer is not called.
    if (cursor_ < 0) return;
    records_[static_cast<std::size_t>(cursor_)].EXCLUIR = mark;
    changed(Change::Record, cursor_);
}

void CatalogTable::changed(Change change, int row) {
    if (observer_) observer_(change, row);
}

}  // namespace quelvora
