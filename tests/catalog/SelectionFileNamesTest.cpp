// Selection files under accented names. The names are UTF-8 in the program;
// on Windows a name handed to the file system as a narrow string is read in
// the ANSI code page and means another file, or a folder that does not exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalog/Catalog.h"
#include "catalog/SelectionFile.h"
#include "support/TempDir.h"

namespace quelvora {
namespace {

namespace fs = std::filesystem;

TEST(SelectionFileNames, AccentedFolderAndFile) {
    test::TempDir dir;
    // Made through the system's own wide or UTF-8 names, not the code under test.
    const fs::path folder = dir.path() / fs::path(u8"Seleções do João");
    fs::create_directory(folder);
    const std::string path = dir.file("Seleções do João/Seleção Ação.CDS");

    CatalogTable saved;
    CatalogBuilder(saved).BuildCatalog(DatabaseKind::Zorvan);
    saved.setRecNo(3);
    saved.setCurrentMark(saved.current().EXCLUIR == "S" ? "N" : "S");
    ASSERT_EQ(saveSelection(path, saved), "O arquivo foi salvo com sucesso.");
    EXPECT_TRUE(fs::is_regular_file(folder / fs::path(u8"Seleção Ação.CDS")));
    int entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), fs::path(u8"Seleção Ação.CDS"));
    }
    EXPECT_EQ(entries, 1) << "no temporary file left beside it";

    // Saving again replaces the file (a rename over an existing file).
    saved.setRecNo(4);
    saved.setCurrentMark(saved.current().EXCLUIR == "S" ? "N" : "S");
    ASSERT_EQ(saveSelection(path, saved), "O arquivo foi salvo com sucesso.");

    CatalogTable loaded;
    CatalogBuilder(loaded).BuildCatalog(DatabaseKind::Zorvan);
    EXPECT_EQ(loadSelection(path, loaded), "");
    EXPECT_TRUE(loaded.records() == saved.records());

    EXPECT_EQ(loadSelection(dir.file("Seleções do João/Não Há.CDS"), loaded), "Arquivo não encontrado!");
}

}  // namespace
}  // namespace quelvora
