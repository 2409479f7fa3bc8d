/*
 * Tests the catalog of tables to clear: how the PDV and ZORVAN lists are built, their start-up
 * marks, the two named groups, and the free functions that look up, toggle and set a row's EXCLUIR
 * mark by name. Each test builds a CatalogTable through CatalogBuilder, drives those functions,
 * then reads records(), current() and recNo() to check both the marks and where the cursor was
 * left. chooseZorvan replays the window's order of calls: build the list, then unmark the Produtos
 * group, then unmark the Tabelas group. The observer test shows that bulk marking reports each row
 * as a Cursor change followed by a Record change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "catalog/Catalog.h"

using namespace quelvora;

namespace {

// Only an EXCLUIR of exactly "S" counts as marked. "s", "" and "N" all count as unmarked, which is
// the same rule IsTableMarked follows below.
int countMarked(const CatalogTable& t) {
    return static_cast<int>(std::count_if(t.records().begin(), t.records().end(),
                                          [](const CatalogRecord& r) { return r.EXCLUIR == "S"; }));
}

// What the window does when ZORVAN is chosen.
void chooseZorvan(CatalogTable& t) {
    // The order matters: both groups share SCA_UNIDADE, and the current row afterwards is wherever
    // the last group call left the cursor.
    CatalogBuilder(t).BuildCatalog(DatabaseKind::Zorvan);
    ApplyGroupMark(t, produtosGroup(), false);
    ApplyGroupMark(t, tabelasGroup(), false);
}

TEST(Catalog, PdvListAsBuilt) {
    CatalogTable t;
    CatalogBuilder(t).BuildCatalog(DatabaseKind::Pdv);
    // All 39 PDV entries are built marked, and TABELA_ORDEM runs 1..39 in list order, so
    // records()[i] has order i + 1.
    ASSERT_EQ(t.recordCount(), 39);
    EXPECT_EQ(countMarked(t), 39);
    for (int i = 0; i < 39; ++i) EXPECT_EQ(t.records()[static_cast<std::size_t>(i)].TABELA_ORDEM, i + 1);
    EXPECT_EQ(t.records()[37].TABELA_NOME, "UGE_MOVEXCLUSAO");
    // Building leaves the cursor on the last row it added.
    EXPECT_EQ(t.current().TABELA_NOME, "PDV_SANGRIASUPRIMENTO") << "the last entry added is current";
}

TEST(Catalog, ZorvanListDefaultsAndStartUpMarks) {
    CatalogTable t;
    CatalogBuilder(t).BuildCatalog(DatabaseKind::Zorvan);
    ASSERT_EQ(t.recordCount(), 117);
    std::set<int> unmarked;
    for (const auto& r : t.records())
        if (r.EXCLUIR != "S") unmarked.insert(r.TABELA_ORDEM);
    // As built, these 15 orders are the only unmarked rows, so 102 of the 117 rows start with "S".
    EXPECT_EQ(unmarked, (std::set<int>{13, 24, 47, 49, 55, 57, 58, 59, 60, 109, 112, 113, 114, 115, 116}));
    EXPECT_EQ(t.records()[70].TABELA_NOME, "SCA_DESMEMBRAMENTO_ITEM_ENTRADA");
    EXPECT_EQ(t.records()[70].TABELA_NOME.size(), 31u);

    chooseZorvan(t);
    // Clearing both groups leaves 51 rows marked. The cursor is left on order 51, the row the last
    // group call touched.
    EXPECT_EQ(countMarked(t), 51);
    EXPECT_EQ(t.current().TABELA_ORDEM, 51);
    EXPECT_EQ(t.current().TABELA_NOME, "SCA_OCORRENCIAS");
}

TEST(Catalog, NamesAndDescriptionsUniqueWithinEachListAndGroupsInTheZorvanList) {
    // Duplicates are caught through insert().second, which is false when the value is already in
    // the set. Names and descriptions are checked per list, so the same name may appear in both
    // lists.
    for (auto list : {pdvCatalogList(), zorvanCatalogList()}) {
        std::set<std::string_view> names, descriptions;
        for (const auto& e : list) {
            EXPECT_TRUE(names.insert(e.tableName).second) << e.tableName;
            EXPECT_TRUE(descriptions.insert(e.description).second) << e.description;
            EXPECT_LE(e.tableName.size(), 31u);
        }
    }
    std::set<std::string_view> zorvan;
    for (const auto& e : zorvanCatalogList()) zorvan.insert(e.tableName);
    EXPECT_EQ(tabelasGroup().size(), 27u);
    EXPECT_EQ(produtosGroup().size(), 34u);
    // Every group member must exist in the ZORVAN list; nothing requires a member to be in the PDV
    // list.
    for (auto group : {tabelasGroup(), produtosGroup()})
        for (auto name : group) EXPECT_TRUE(zorvan.count(name)) << name;
}

// The command line reads "--marks produtos" as the group before any table
// name: a table called like a group could never be named alone.
TEST(Catalog, GroupsByNameAndNoEntryNamedLikeAGroup) {
    ASSERT_EQ(catalogGroups().size(), 2u);
    EXPECT_EQ(catalogGroups()[0].name, "Produtos");
    EXPECT_EQ(catalogGroups()[1].name, "Tabelas");
    // The match ignores case but must cover the whole name. The result points into
    // catalogGroups(), and a singular form, a trailing space, an empty word or a table name all
    // give nullptr.
    EXPECT_EQ(findCatalogGroup("PRODUTOS"), &catalogGroups()[0]);
    EXPECT_EQ(findCatalogGroup("tabelas"), &catalogGroups()[1]);
    for (const char* word : {"produto", "tabelas ", "", "SCA_UNIDADE"})
        EXPECT_EQ(findCatalogGroup(word), nullptr) << word;
    for (auto list : {pdvCatalogList(), zorvanCatalogList()})
        for (const auto& e : list) EXPECT_EQ(findCatalogGroup(e.tableName), nullptr) << e.tableName;
    // Group names are joined with commas in catalogGroups() order; an entry in no group gives "".
    EXPECT_EQ(groupsOfEntry("SCA_UNIDADE"), "Produtos,Tabelas");
    EXPECT_EQ(groupsOfEntry("SCA_SENHA"), "Tabelas");
    EXPECT_EQ(groupsOfEntry("SCA_MARCA"), "Produtos");
    EXPECT_EQ(groupsOfEntry("SCG_LANCAMENTOCONTABIL"), "");
}

TEST(Catalog, GroupBoxesAndSharedUnits) {
    CatalogTable t;
    chooseZorvan(t);
    ApplyGroupMark(t, tabelasGroup(), true);
    // Each locate moves the cursor to the row it finds, so after the loop the current row is the
    // last name located.
    for (auto name : {"SCA_SENHA", "SCA_FUNCIONARIO", "SCA_MD5_ECF"}) {
        ASSERT_TRUE(t.locate(name));
        EXPECT_EQ(t.current().EXCLUIR, "S") << name;
    }
    EXPECT_EQ(t.current().TABELA_NOME, "SCA_MD5_ECF");
    // SCA_UNIDADE belongs to both groups, so whichever group is applied last decides its mark:
    // here "N".
    ApplyGroupMark(t, produtosGroup(), false);  // clicked last: SCA_UNIDADE follows it
    ASSERT_TRUE(t.locate("SCA_UNIDADE"));
    EXPECT_EQ(t.current().EXCLUIR, "N");
    ApplyGroupMark(t, produtosGroup(), true);
    // Applying Produtos leaves the cursor on the last Produtos entry it set, SCA_UNIDADE_XML.
    EXPECT_EQ(t.current().TABELA_NOME, "SCA_UNIDADE_XML");
}

TEST(Catalog, ToggleAndLookupRules) {
    CatalogTable t;
    // The marks "S", "s" and "" exercise the capital-S rule.
    t.assign({{1, "SCA_A", "A", "S"}, {2, "SCA_B", "B", "s"}, {3, "SCA_C", "C", ""}});
    // The name is matched without regard to case, and the cursor moves to the row that was found.
    EXPECT_TRUE(IsTableMarked(t, "sca_a"));
    EXPECT_FALSE(IsTableMarked(t, "SCA_B")) << "only a capital S counts";
    EXPECT_EQ(t.current().TABELA_NOME, "SCA_B");
    EXPECT_FALSE(IsTableMarked(t, "SCA_"));  // whole value, not a prefix
    EXPECT_EQ(t.current().TABELA_NOME, "SCA_A") << "not found: cursor stays on the first row";

    // setRecNo is zero-based, so 2 is SCA_C. Toggling turns its "" into "S", and toggling again
    // turns "S" into "N".
    t.setRecNo(2);
    ToggleCurrentMark(t);
    EXPECT_EQ(t.current().EXCLUIR, "S");
    ToggleCurrentMark(t);
    EXPECT_EQ(t.current().EXCLUIR, "N");

    // An unknown name changes no row and leaves the cursor on SCA_C.
    SetTableMark(t, "NO_SUCH", "S");
    EXPECT_EQ(t.current().TABELA_NOME, "SCA_C");
    // The name is found without regard to case, so the cursor moves to SCA_B before its mark is
    // set.
    SetTableMark(t, "sca_b", "N");
    EXPECT_EQ(t.current().TABELA_NOME, "SCA_B");
    EXPECT_EQ(t.current().EXCLUIR, "N");
}

// Every row gets the mark, whatever it held, and the grid hears of each row
// as it would of the user's own edits: the cursor moves there, then the mark.
TEST(Catalog, MarkAllReachesEveryRowAndTellsTheObserverOfEach) {
    using Change = CatalogTable::Change;
    CatalogTable t;
    t.assign({{1, "SCA_A", "A", "S"}, {2, "SCA_B", "B", ""}, {3, "SCA_C", "C", "N"}});
    t.setRecNo(1);
    std::vector<std::pair<Change, int>> heard;
    t.setObserver([&](Change change, int row) { heard.emplace_back(change, row); });

    // MarkAll walks rows 0 to 2, raising Cursor and then Record for each one, and ends with recNo
    // on the last row.
    MarkAll(t, "N");
    EXPECT_EQ(t.records(), (std::vector<CatalogRecord>{{1, "SCA_A", "A", "N"}, {2, "SCA_B", "B", "N"},
                                                        {3, "SCA_C", "C", "N"}}));
    EXPECT_EQ(heard, (std::vector<std::pair<Change, int>>{{Change::Cursor, 0},
                                                          {Change::Record, 0},
                                                          {Change::Cursor, 1},
                                                          {Change::Record, 1},
                                                          {Change::Cursor, 2},
                                                          {Change::Record, 2}}));
    EXPECT_EQ(t.recNo(), 2);

    heard.clear();
    // Rows that already held the value are still written and reported, so there are six changes
    // again.
    MarkAll(t, "S");
    EXPECT_EQ(countMarked(t), 3);
    EXPECT_EQ(heard.size(), 6u);

    // The full ZORVAN list, from its start-up marks.
    chooseZorvan(t);
    MarkAll(t, "S");
    EXPECT_EQ(countMarked(t), 117);
    MarkAll(t, "N");
    EXPECT_EQ(countMarked(t), 0);

    CatalogTable empty;
    MarkAll(empty, "S");
    // On an empty table no row is visited, and recNo stays -1, meaning there is no current row.
    EXPECT_EQ(empty.recNo(), -1);
}

TEST(Catalog, KindSwitchRebuildsAndResetsMarks) {
    CatalogTable t;
    chooseZorvan(t);
    t.setRecNo(0);
    // This flips row 0 from "S" to "N". The rebuilds below discard that edit and bring back the
    // start-up marks.
    ToggleCurrentMark(t);
    CatalogBuilder(t).BuildCatalog(DatabaseKind::Pdv);
    EXPECT_EQ(t.recordCount(), 39);
    chooseZorvan(t);
    EXPECT_EQ(t.records()[0].EXCLUIR, "S");
    EXPECT_EQ(countMarked(t), 51);
}

}  // namespace
