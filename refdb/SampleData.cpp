/*
 * Fills every table of a reference schema with repeatable sample rows. Filler first plans a row
 * count and an insert order for each table, then inserts the rows, then fills the references it
 * left empty and restarts the generators. Planning walks the foreign keys depth-first, so each
 * table is filled after the tables it points at; a reference that would close a cycle is marked
 * deferred and is set by UPDATE once every row exists. Keys records the primary keys of each
 * filled table, split by establishment, and later tables draw their reference values from it. All
 * randomness comes from one seeded Random, so the same seed and row target give the same data; for
 * a Zorvan database, fillSampleData then runs consistency updates in a transaction of its own.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <stdexcept>

#include "db/Statement.h"
#include "db/Transaction.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/SampleData.h"
#include "refdb/Schema.h"

namespace quelvora::refdb {

namespace {

// SplitMix64. The standard distributions differ between library
// implementations; this gives the same numbers everywhere.
class Random {
public:
    // Each call advances the state by a fixed step and mixes it, so the sequence depends on the
    // seed alone.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Returns 0 to n - 1 as the remainder of the next value, so n must not be zero.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    bool chance(unsigned percent) { return next() % 100 < percent; }

private:
    std::uint64_t state_;
};

// One foreign key of a plan: column indexes Plan::columns of the referring table.
struct Reference {
    std::size_t column;
    std::size_t target;  // index into the plans
    bool deferred;       // self-reference or closes a cycle: set after all inserts
};

// What plan() decides for one table: its parsed columns, its outgoing references, whether its rows
// are spread over establishments, and how many rows to insert.
struct Plan {
    const TableDef* def = nullptr;
    std::vector<Column> columns;
    std::vector<Reference> references;
    bool byEstablishment = false;
    long long rows = 0;
};

// The keys of a filled table, overall and per establishment (index 0 holds
// the rows bound to none).
struct Keys {
    // Primary keys in insert order, recorded only when the key column is an integer.
    std::vector<std::int64_t> all;
    std::array<std::vector<std::int64_t>, kEstablishments + 1> byEstablishment;
    // Establishment of each inserted row by position; setDeferredReferences reads it to choose the
    // pool for a sampled row.
    std::vector<int> establishmentOfRow;
};

// One column value of a row being built. null starts true, so a column nothing sets is inserted as
// NULL; insertRows binds only the member that matches the column type.
struct Value {
    bool null = true;
    std::int64_t integer = 0;
    std::string text;
    db::DateTime dateTime;
};

// Tables that carry the bulk of a real database's rows.
long long weightOf(const std::string& table) {
    // Any table not listed weighs 1. Weights are relative: plan() gives a table targetRows *
    // weight / total weight rows.
    static const std::map<std::string, long long, std::less<>> weights = {
        {"SCA_HISTORICOCUSTOLIQUIDO", 40}, {"SCA_ITEMSAIDA", 25},       {"SCA_SAIDA", 10},
        {"SCA_ITEMNFSAIDA", 15},           {"SCA_NOTAFISCALSAIDA", 6},  {"SCA_ITEMNFENTRADA", 12},
        {"SCA_NOTAFISCALENTRADA", 4},      {"SCA_ITEMCUPOMFISCAL", 15}, {"SCA_CUPOMFISCAL", 6},
        {"SCA_ITEMLOCALEMPRESA", 10},      {"SCA_SALDOITEMEMPRESA", 10}, {"SCA_HISTORICOSALDOITEM", 20},
        {"SCA_ITEMEMPRESA", 8},            {"SCA_ITEM", 2},             {"SCA_CODIGOBARRAS", 3},
        {"SCA_CONTAARECEBER", 6},          {"SCA_PARCELACONTAARECEBER", 8}, {"SCA_BAIXACONTAARECEBER", 6},
        {"SCA_CONTAAPAGAR", 4},            {"SCA_PARCELACONTAAPAGAR", 5}, {"SCA_BAIXACONTAAPAGAR", 4},
        {"SCA_ITEMORCAMENTO", 8},          {"SCA_ORCAMENTO", 3},        {"SCA_ITEMPREVENDA", 6},
        {"SCA_PREVENDA", 3},               {"SCA_TABELAPRECOITEMEMPRESA", 6}, {"SCA_HISTORICOALTERACAO", 10},
        {"SCA_LANCAMENTO", 5},             {"SCA_CONTACORRENTE", 4},    {"SCA_ITEMREQUISICAO", 4},
        {"SCA_ITEMTRANSFERENCIA", 4},      {"SCA_CLIENTE", 3},          {"PDV_ITENSVENDA", 25},
        {"PDV_VENDA", 10},                 {"PDV_MOVIMENTACAOECF", 8},  {"PDV_LOG", 8},
    };
    const auto it = weights.find(table);
    return it == weights.end() ? 1 : it->second;
}

// Tables whose size is part of what the tests may rely on.
long long fixedRows(const std::string& table) {
    // A result of 0 means the size is not fixed and plan() derives it from the weights.
    // SCA_LOCALARMAZENAMENTO gets 2 * 4 + 3 = 11 rows: two locations per establishment plus '99'
    // in three of them.
    if (table == "SCA_EMPRESA") return kEstablishments;
    if (table == "SCA_SENHA") return kUsers;
    if (table == "SCA_LOCALARMAZENAMENTO") return 2 * kEstablishments + 3;
    if (table == "SCA_CHAVEPRIMARIA") return 5;
    return 0;
}

// Enough rows that every user has clients and every series has invoices.
long long minimumRows(const std::string& table) {
    // Lower bounds on the weighted count, applied in plan() with std::max.
    if (table == "SCA_CLIENTE") return 3 * kUsers;
    if (table == "SCA_SERIENOTAFISCAL") return 3;
    if (table == "SCA_NOTAFISCALENTRADA") return 3 * kEstablishments;
    return 2;
}

// One SCA_CHAVEPRIMARIA row per entry: fixedRows gives that table 5 rows, and textValue indexes
// this array by row number.
const std::array<const char*, 5> kKeyCounterTables = {"SCA_ORCAMENTO", "SCA_ORDEMSERVICO", "SCA_SAIDA",
                                                      "SCA_CLIENTE", "SCA_ITEM"};

class Filler {
public:
    // Planning runs in the constructor, so a Filler is ready to run once it exists; transaction_
    // is bound to database_ here and used by every statement the Filler runs.
    Filler(db::Database& database, const SchemaDef& schema, const GeneratorOptions& options)
        : database_(database), transaction_(database), schema_(schema), random_(options.seed) {
        plan(options.rows);
    }

    // Inserts all tables in dependency order and commits, so every key exists before a deferred
    // UPDATE points at it; the UPDATEs and the sequence restarts are committed together at the
    // end.
    void run() {
        for (std::size_t index : order_) insertRows(index);
        transaction_.commit();
        for (std::size_t index : order_) setDeferredReferences(index);
        for (std::size_t index : order_) setGenerator(index);
        transaction_.commit();
    }

private:
    void plan(long long targetRows) {
        for (const TableDef& table : schema_.tables) {
            Plan p;
            p.def = &table;
            p.columns = columnsOf(table);
            // index_ maps a table name to its plan's position, which is what every Reference
            // stores.
            index_[table.name] = plans_.size();
            plans_.push_back(std::move(p));
        }
        for (const ForeignKeyDef& key : schema_.foreignKeys) {
            Plan& p = plans_.at(index_.at(key.table));
            const auto column = std::find_if(p.columns.begin(), p.columns.end(),
                                             [&](const Column& c) { return c.name == key.column; });
            // A foreign key that names a column the table does not list stops the fill.
            if (column == p.columns.end()) throw std::logic_error(std::string("no column ") + key.column);
            p.references.push_back(
                {static_cast<std::size_t>(column - p.columns.begin()), index_.at(key.target), false});
        }
        // Depth-first: targets before the tables that point at them; an edge
        // back into the path is filled in afterwards by UPDATE.
        std::vector<int> state(plans_.size(), 0);
        // state is 0 for a table not yet seen, 1 while it is on the current path and 2 once it is
        // finished. order_ receives a table only after its non-deferred targets, so it is a valid
        // insert order. A reference to the table itself, or to one still on the path, would need
        // rows that do not exist yet, so it is deferred instead of followed.
        std::function<void(std::size_t)> visit = [&](std::size_t i) {
            state[i] = 1;
            for (Reference& r : plans_[i].references) {
                if (r.deferred) continue;
                if (r.target == i || state[r.target] == 1) {
                    r.deferred = true;
                } else if (state[r.target] == 0) {
                    visit(r.target);
                }
            }
            state[i] = 2;
            order_.push_back(i);
        };
        // The establishments first: every reference to them is then filled at
        // insert, and theirs (settings naming locations, cost centres) after.
        if (const auto empresa = index_.find("SCA_EMPRESA"); empresa != index_.end()) {
            // Deferring all of SCA_EMPRESA's own references makes it a leaf, so it becomes the
            // first entry of order_.
            for (Reference& r : plans_[empresa->second].references) r.deferred = true;
            visit(empresa->second);
        }
        // The remaining tables in schema order; each unreached part of the graph starts a new
        // walk.
        for (std::size_t i = 0; i < plans_.size(); ++i) {
            if (state[i] == 0) visit(i);
        }

        long long totalWeight = 0;
        for (const Plan& p : plans_) totalWeight += weightOf(p.def->name);
        const auto empresa = index_.find("SCA_EMPRESA");
        // Walking in order_ means each target's byEstablishment and rows are already set when a
        // referring table reads them. A table becomes bound to establishments when a reference
        // filled at insert points at SCA_EMPRESA or at a table that is already bound.
        for (std::size_t i : order_) {
            Plan& p = plans_[i];
            for (const Reference& r : p.references) {
                if (r.deferred) continue;
                if ((empresa != index_.end() && r.target == empresa->second) || plans_[r.target].byEstablishment)
                    p.byEstablishment = true;
            }
            const std::string name = p.def->name;
            if (name == "SCA_EMPRESA" || name == "SCA_SENHA" || name == "SCA_LOCALARMAZENAMENTO")
                p.byEstablishment = true;
            p.rows = fixedRows(name);
            // Example: with targetRows 500 and a total weight of 400, SCA_ITEMSAIDA (weight 25)
            // gets 500 * 25 / 400 = 31 rows, while a weight-1 table gets 1 row, which is raised to
            // its minimum of 2.
            if (p.rows == 0) p.rows = std::max<long long>(minimumRows(name), targetRows * weightOf(name) / totalWeight);
            if (name == "SCA_ITEMEMPRESA") {
                // Item 1 is carried by establishment 2 alone, every other item by all.
                const long long items = plans_.at(index_.at("SCA_ITEM")).rows;
                // SCA_ITEM's count must already be set, so it has to come earlier in order_. With
                // 10 items this gives 1 + 9 * 4 = 37 rows.
                p.rows = 1 + (items - 1) * kEstablishments;
            }
            // makeRow takes a key-reference row's key from target.all.at(row), so the row count is
            // capped at the target's; more rows would run past that list.
            if (isKeyReference(p)) p.rows = std::min(p.rows, plans_[p.references.front().target].rows);
        }
        keys_.resize(plans_.size());
    }

    // A primary key that is also a reference (one row per referenced row).
    static bool isKeyReference(const Plan& p) {
        return std::any_of(p.references.begin(), p.references.end(),
                           [](const Reference& r) { return r.column == 0 && !r.deferred; });
    }

    // Returns 0 for a table not bound to establishments, otherwise 1 to 4. SCA_LOCALARMAZENAMENTO
    // rows 0 to 8 give 1,1,1,2,2,2,3,3,3 and rows 9 and 10 give 4. Other bound tables cycle, so
    // row 6 gives 6 % 4 + 1 = 3.
    int establishmentOf(const Plan& p, long long row) const {
        const std::string_view name = p.def->name;
        if (!p.byEstablishment) return 0;
        if (name == "SCA_EMPRESA") return static_cast<int>(row + 1);
        if (name == "SCA_LOCALARMAZENAMENTO") {
            // 01, 02 and 99 in establishments 1 to 3; 01 and 02 in 4.
            return row < 9 ? static_cast<int>(row / 3 + 1) : kEstablishments;
        }
        // Row 0 is item 1 in establishment 2. From row 1 on, the establishments cycle 1 to 4, so
        // each later item appears once in each.
        if (name == "SCA_ITEMEMPRESA") return row == 0 ? 2 : static_cast<int>((row - 1) % kEstablishments + 1);
        return static_cast<int>(row % kEstablishments + 1);
    }

    Value textValue(const Plan& p, const Column& column, long long row) const {
        Value v;
        v.null = false;
        const std::string& name = column.name;
        if (name == "LAR_CODIGO") {
            static const char* const codes[] = {"01", "02", "99"};
            // Matches establishmentOf: rows 0 to 8 cycle 01, 02 and 99 over establishments 1 to 3,
            // row 9 is 01 and row 10 is 02 in establishment 4.
            v.text = row < 9 ? codes[row % 3] : (row == 9 ? "01" : "02");
        } else if (name == "ORC_ORIGEM_EMISSAO") {
            // Rows 0, 3, 6 and so on get PVE, so any table with at least one row holds that
            // origin.
            v.text = row % 3 == 0 ? "PVE" : "ERP";
        } else if (name == "PVE_ORIGEM_PEDIDO") {
            v.text = row % 2 == 0 ? "P" : "V";
        } else if (name == "SNF_SERIE") {
            // One series 'P': the location '99' removal picks it by a
            // single-row sub-select.
            v.text = row == 1 ? "P" : std::to_string(row + 1);
        } else if (name == "SEN_NOME") {
            // Row 0, the first user, is GENERICO; the other names count from 2.
            v.text = row == 0 ? "GENERICO" : "USUARIO " + std::to_string(row + 1);
        } else if (name == "CPR_NOME_TABELA") {
            // at() throws for a row past the five entries; fixedRows keeps the table at five rows.
            v.text = kKeyCounterTables.at(static_cast<std::size_t>(row));
        } else {
            // The table name without its first four characters, plus the row number: row 0 of
            // SCA_CLIENTE gives 'CLIENTE 1'.
            v.text = std::string(p.def->name).substr(4) + " " + std::to_string(row + 1);
        }
        return v;
    }

    // Builds one row in two steps. First each column gets a value by its type, then the reference
    // columns are overwritten from keys_ of their targets, which insertRows has already filled
    // because targets come first in order_.
    std::vector<Value> makeRow(std::size_t index, long long row, int establishment) {
        const Plan& p = plans_[index];
        const std::string_view table = p.def->name;
        std::vector<Value> values(p.columns.size());
        for (std::size_t c = 0; c < p.columns.size(); ++c) {
            const Column& column = p.columns[c];
            Value& v = values[c];
            if (column.type == ColumnType::Text) {
                v = textValue(p, column, row);
            } else if (column.type == ColumnType::Timestamp) {
                v.null = false;
                // Month 1 to 12 and day 1 to 28, so every date exists.
                v.dateTime = db::DateTime::date(2019, static_cast<int>(random_.below(12)) + 1,
                                                static_cast<int>(random_.below(28)) + 1);
            } else if (c == 0) {
                v.null = false;
                v.integer = row + 1;
            } else {
                v.null = false;
                v.integer = static_cast<std::int64_t>(random_.below(999)) + 1;
            }
        }
        // Every fourth row names table 175; the others take row % 50, so row 53 gives 3.
        if (table == "SCA_HISTORICOALTERACAO" && p.columns.size() > 1) values[1].integer = row % 4 == 0 ? 175 : row % 50;
        // Same pairing as establishmentOf: row 5 is item (5 - 1) / 4 + 2 = 3, in establishment 1.
        if (table == "SCA_ITEMEMPRESA") values[column(p, "IEM_CODIGO_ITEM")].integer = row == 0 ? 1 : (row - 1) / kEstablishments + 2;

        bool firstEstablishmentColumn = true;
        // rank counts the passes through the four establishments, so the rows of one establishment
        // step through its pool one key at a time.
        std::size_t rank = static_cast<std::size_t>(row / kEstablishments);
        for (const Reference& r : p.references) {
            Value& v = values[r.column];
            if (r.deferred) {
                // A deferred non-key column stays NULL until setDeferredReferences fills it.
                if (r.column != 0) v.null = true;
                continue;
            }
            // Already set by the special case above, so it is not drawn from the item keys.
            if (table == "SCA_ITEMEMPRESA" && p.columns[r.column].name == "IEM_CODIGO_ITEM") continue;
            if (plans_[r.target].def->name == std::string_view("SCA_EMPRESA")) {
                // The row's own establishment; a second one (a transfer's
                // destination, a reserve establishment) is the next one.
                v.null = false;
                // The second column of establishment 4 wraps to 1.
                v.integer = firstEstablishmentColumn ? establishment : establishment % kEstablishments + 1;
                firstEstablishmentColumn = false;
                continue;
            }
            const Keys& target = keys_[r.target];
            const std::vector<std::int64_t>& pool = plans_[r.target].byEstablishment && establishment > 0
                                                        ? target.byEstablishment[static_cast<std::size_t>(establishment)]
                                                        : target.all;
            // A key reference takes the target's key at the same row position, giving one row per
            // referenced row; the cap in plan() keeps at() in range.
            if (r.column == 0) {
                v.null = false;
                v.integer = target.all.at(static_cast<std::size_t>(row));
                continue;
            }
            // An establishment with no keys in the target leaves the reference NULL.
            if (pool.empty()) {
                v.null = true;
                continue;
            }
            v.null = false;
            // Spreads the choices over the pool and varies them by column. Example: row 9, column
            // 3 and an establishment pool of 5 keys give rank 2, then (2 + 21) % 5 = 3.
            const std::size_t spread = &pool == &target.all ? static_cast<std::size_t>(row) : rank;
            v.integer = pool[(spread + r.column * 7) % pool.size()];
        }
        return values;
    }

    static std::size_t column(const Plan& p, const std::string& name) {
        for (std::size_t c = 0; c < p.columns.size(); ++c) {
            if (p.columns[c].name == name) return c;
        }
        throw std::logic_error("no column " + name);
    }

    void insertRows(std::size_t index) {
        const Plan& p = plans_[index];
        std::string names;
        std::string params;
        for (const Column& c : p.columns) {
            if (!names.empty()) {
                names += ", ";
                params += ", ";
            }
            names += c.name;
            params += ":" + c.name;
        }
        db::Statement insert(database_, transaction_);
        insert.setSql("INSERT INTO " + std::string(p.def->name) + " (" + names + ") VALUES (" + params + ")");
        const bool copiesPrevious = p.def->name == std::string_view("SCA_HISTORICOCUSTOLIQUIDO");
        Keys& keys = keys_[index];
        std::vector<Value> previous;
        for (long long row = 0; row < p.rows; ++row) {
            const int establishment = establishmentOf(p, row);
            std::vector<Value> values;
            // Every fourth history row repeats the one before it but for the
            // key: duplicate groups for the pruning and the requisition scan.
            if (copiesPrevious && row % 4 == 3 && !previous.empty()) {
                values = previous;
                // The copy keeps the earlier row's references and dates, so only the key differs:
                // row 3 repeats row 2 with key 4.
                values[0].integer = row + 1;
            } else {
                values = makeRow(index, row, establishment);
            }
            for (std::size_t c = 0; c < p.columns.size(); ++c) {
                const Value& v = values[c];
                const std::string& name = p.columns[c].name;
                if (v.null) {
                    insert.setParamNull(name);
                } else if (p.columns[c].type == ColumnType::Text) {
                    insert.setParamString(name, v.text);
                } else if (p.columns[c].type == ColumnType::Timestamp) {
                    insert.setParamDateTime(name, v.dateTime);
                } else {
                    insert.setParamInteger(name, v.integer);
                }
            }
            insert.execSql();
            // Keys are recorded only for integer key columns, so a table with a text key leaves an
            // empty pool for the tables that point at it.
            if (p.columns[0].type == ColumnType::Integer) {
                keys.all.push_back(values[0].integer);
                keys.byEstablishment[static_cast<std::size_t>(establishment)].push_back(values[0].integer);
            }
            keys.establishmentOfRow.push_back(establishment);
            // pending_ is a member, so the count runs across tables and a commit happens every
            // 100000 rows, wherever that falls.
            if (++pending_ >= kRowsPerCommit) {
                transaction_.commit();
                pending_ = 0;
            }
            // previous holds the row just inserted, even when it was itself a copy, so row 7
            // repeats row 6.
            if (copiesPrevious) previous = std::move(values);
        }
    }

    // Sets each deferred reference on a sample of rows, one UPDATE per sampled row, matched by
    // primary key.
    void setDeferredReferences(std::size_t index) {
        const Plan& p = plans_[index];
        db::Statement update(database_, transaction_);
        for (const Reference& r : p.references) {
            if (!r.deferred) continue;
            const Keys& own = keys_[index];
            const Keys& target = keys_[r.target];
            update.setSql("UPDATE " + std::string(p.def->name) + " SET " + p.columns[r.column].name +
                          " = :TARGET WHERE " + p.columns[0].name + " = :ROWKEY");
            // A sample of the rows is enough to make every such reference count.
            const std::size_t step = std::max<std::size_t>(1, own.all.size() / 50);
            // With 500 rows the step is 10, so rows 0, 10 up to 490 get 50 updates; with fewer
            // than 100 rows every row is updated.
            for (std::size_t row = 0; row < own.all.size(); row += step) {
                const int establishment = own.establishmentOfRow[row];
                const std::vector<std::int64_t>& pool =
                    plans_[r.target].byEstablishment && establishment > 0
                        ? target.byEstablishment[static_cast<std::size_t>(establishment)]
                        : target.all;
                if (pool.empty()) continue;
                // A reference to another table takes the pool's first key.
                std::int64_t value = pool.front();
                if (r.target == index) {
                    // Point at an earlier row, never at itself.
                    const auto self = std::find(pool.begin(), pool.end(), own.all[row]);
                    // The row that holds the pool's first key has no earlier row, so it keeps
                    // NULL.
                    if (self == pool.begin()) continue;
                    value = *(self - 1);
                }
                update.setParamInteger("TARGET", value);
                update.setParamInteger("ROWKEY", own.all[row]);
                update.execSql();
            }
        }
    }

    // Restarts the table's sequence at its row count, which equals the highest integer key
    // inserted, since keys run from 1 to rows.
    void setGenerator(std::size_t index) {
        const Plan& p = plans_[index];
        if (*p.def->generator == '\0') return;
        db::Statement alter(database_, transaction_);
        alter.setSql("ALTER SEQUENCE " + std::string(p.def->generator) + " RESTART WITH " + std::to_string(p.rows));
        alter.execSql();
    }

    static constexpr long long kRowsPerCommit = 100000;

    db::Database& database_;
    db::Transaction transaction_;
    const SchemaDef& schema_;
    Random random_;
    std::vector<Plan> plans_;
    std::map<std::string, std::size_t, std::less<>> index_;
    // The insert order from plan(): each table comes after the tables it references at insert.
    std::vector<std::size_t> order_;
    // keys_[i] is filled by insertRows for plans_[i].
    std::vector<Keys> keys_;
    long long pending_ = 0;
};

}  // namespace

namespace {

// References drawn at random can tie rows together that a real database keeps
// apart; these statements undo such ties after the fill.
constexpr std::string_view kZorvanConsistency[] = {
    // An inventory item's item-location lies in its inventory's location: a
    // '99' item-location only on inventories of a '99' location.
    "UPDATE SCA_ITEMINVENTARIO SET IIN_CODIGO_ITEMLOCAL = NULL WHERE IIN_CODIGO_ITEMLOCAL IN (SELECT "
    "ILE_PK_ITEMLOCALEMPRESA FROM SCA_ITEMLOCALEMPRESA INNER JOIN SCA_LOCALARMAZENAMENTO ON "
    "ILE_CODIGO_LOCALARMAZENAMENTO = LAR_PK_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99') AND "
    "IIN_CODIGO_INVENTARIO NOT IN (SELECT INV_PK_INVENTARIO FROM SCA_INVENTARIO INNER JOIN SCA_LOCALARMAZENAMENTO "
    "ON INV_CODIGO_LOCALARMAZENAMENTO = LAR_PK_LOCALARMAZENAMENTO WHERE LAR_CODIGO = '99')",
};

}  // namespace

// A Zorvan database gets the consistency statements after the fill, in a transaction of their own
// that is committed at the end; a PDV database is left as the Filler made it.
void fillSampleData(db::Database& database, DatabaseKind kind, const GeneratorOptions& options) {
    Filler(database, schemaFor(kind), options).run();
    if (kind != DatabaseKind::Zorvan) return;
    db::Transaction transaction(database);
    db::Statement statement(database, transaction);
    for (std::string_view sql : kZorvanConsistency) {
        statement.setSql(std::string(sql));
        statement.execSql();
    }
    transaction.commit();
}

}  // namespace quelvora::refdb
