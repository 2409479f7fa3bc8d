/*
 * Builds the statements for the user removal's tables, then appends the caller's rows, so inserts
 * run after their tables exist.
 */
#include "support/UserRemovalSchema.h"

namespace quelvora::test {

std::vector<std::string> userRemovalSchema(const std::vector<std::string>& rows, UserLinks links) {
    // Every user column gets the same type; with ForeignKeys each references SCA_SENHA, which is
    // created first.
    const std::string user = links == UserLinks::ForeignKeys ? " INTEGER REFERENCES SCA_SENHA" : " INTEGER";
    std::vector<std::string> statements = {
        "CREATE TABLE SCA_SENHA (SEN_CODIGO INTEGER NOT NULL PRIMARY KEY, SEN_NOME VARCHAR(30))",
        "CREATE TABLE SCA_CLIENTE (CLI_CODIGO INTEGER NOT NULL PRIMARY KEY, CLI_CODIGO_USUARIO" + user + ")",
        "CREATE TABLE SCA_SENHASISTEMA (SEN_CODIGO_SENHA" + user + ")",
        "CREATE TABLE SCA_SENHAESTABELECIMENTO (SEN_CODIGO_SENHA" + user + ")",
        "CREATE TABLE SCA_SENHAEMPRESA (SEN_CODIGO_SENHA" + user + ")",
        "CREATE TABLE SCA_MAPASENHA (MSE_CODIGO_SENHA" + user + ")",
        "CREATE TABLE SCA_CONTABANCARIAPORUSUARIO (CBU_CODIGOUSUARIO" + user + ")",
    };
    statements.insert(statements.end(), rows.begin(), rows.end());
    return statements;
}

}  // namespace quelvora::test
