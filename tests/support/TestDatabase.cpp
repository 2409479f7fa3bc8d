/*
 * Opens test databases through the program's own data layer. createDatabase creates a file and
 * runs its statements; Probe holds one connection with one default transaction, and each helper
 * commits after its statement, so every call sees data committed by the code under test.
 */
#include "support/TestDatabase.h"

namespace quelvora::test {

void createDatabase(const std::string& path, const std::vector<std::string>& statements) {
    db::Database database;
    database.setDatabaseName(path);
    database.setUserName("SYSDBA");
    database.setPassword("masterkey");
    database.create();
    db::Transaction tr(database);
    // The transaction becomes the connection's default before any statement uses it.
    database.setDefaultTransaction(&tr);
    {
        db::Statement st(database, tr);
        for (const std::string& sql : statements) {
            st.setSql(sql);
            st.execSql();
            // Committing after each statement lets a later one use tables that an earlier one
            // created.
            tr.commit();
        }
    }
    // The statement is destroyed at the end of the block above, before the connection closes.
    database.close();
}

// tr_ can take db_ here because db_ is declared before it.
Probe::Probe(const std::string& path, const Settings& credentials, bool create) : tr_(db_) {
    db_.setDatabaseName(path);
    db_.setUserName(credentials.userName);
    db_.setPassword(credentials.password);
    db_.setLcCtype(credentials.lcCtype);
    db_.setDefaultTransaction(&tr_);
    if (create)
        db_.create();
    else
        db_.open();
}

Probe::~Probe() {
    // Any exception from close is swallowed, so a destructor running during unwinding cannot end
    // the program.
    try {
        db_.close();
    } catch (...) {
    }
}

void Probe::exec(const std::string& sql) {
    db::Statement st(db_, tr_);
    st.setSql(sql);
    st.execSql();
    tr_.commit();
}

long long Probe::scalar(const std::string& sql) {
    db::Statement st(db_, tr_);
    st.setSql(sql);
    st.open();
    // The first column is read through its own name; an empty result gives 0.
    const long long v = st.eof() ? 0 : st.fieldAsInteger(st.fieldName(0));
    st.close();
    tr_.commit();
    return v;
}

std::vector<std::string> Probe::column(const std::string& sql) {
    db::Statement st(db_, tr_);
    st.setSql(sql);
    st.open();
    std::vector<std::string> values;
    for (; !st.eof(); st.next()) values.push_back(st.fieldAsString(st.fieldName(0)));
    st.close();
    tr_.commit();
    return values;
}

}  // namespace quelvora::test
