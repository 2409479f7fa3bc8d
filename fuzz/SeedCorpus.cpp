// Writes the fuzzer's seed corpus into the folder given: valid selection files
// of both catalogs with their default marks and with odd marks, a short and an
// empty one.
#include <iostream>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "catalog/SelectionFile.h"

using namespace quelvora;

namespace {
std::vector<CatalogRecord> catalogRecords(DatabaseKind kind) {
    CatalogTable table;
    CatalogBuilder(table).BuildCatalog(kind);
    return table.records();
}
std::vector<CatalogRecord> withMarks(std::vector<CatalogRecord> records,
                                     const std::vector<std::string>& marks) {
    for (std::size_t i = 0; i < records.size(); ++i) records[i].EXCLUIR = marks[i % marks.size()];
    return records;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: selection_seed_corpus <folder>\n";
        return 2;
    }
    const std::string dir = argv[1];
    const auto pdv = catalogRecords(DatabaseKind::Pdv);
    const auto zorvan = catalogRecords(DatabaseKind::Zorvan);
    try {
        saveSelectionFile(dir + "/pdv-padrao.cds", pdv);
        saveSelectionFile(dir + "/zorvan-padrao.cds", zorvan);
        saveSelectionFile(dir + "/pdv-todos-n.cds", withMarks(pdv, {"N"}));
        saveSelectionFile(dir + "/zorvan-marcas-estranhas.cds",
                          withMarks(zorvan, {"S", "N", "s", "", "X", "Ç"}));
        saveSelectionFile(dir + "/tres-registros.cds", {pdv.begin(), pdv.begin() + 3});
        saveSelectionFile(dir + "/vazio.cds", {});
    } catch (const SelectionFileError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
