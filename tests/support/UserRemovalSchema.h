#pragma once

#include <string>
#include <vector>

namespace quelvora::test {

// Whether the user removal's link tables point at SCA_SENHA with foreign
// keys. With them the engine itself refuses a removal that deletes the user
// before the rows naming it; without them a statement refused on the way (a
// held lock) leaves the rest of the script free to run.
enum class UserLinks { Unchecked, ForeignKeys };

// The tables the user removal's statements touch, with the columns they name:
// SCA_SENHA (SEN_CODIGO, SEN_NOME), SCA_CLIENTE (CLI_CODIGO,
// CLI_CODIGO_USUARIO) and one user column in each of SCA_SENHASISTEMA,
// SCA_SENHAESTABELECIMENTO, SCA_SENHAEMPRESA, SCA_MAPASENHA and
// SCA_CONTABANCARIAPORUSUARIO; then the given rows, in order.
std::vector<std::string> userRemovalSchema(const std::vector<std::string>& rows = {},
                                           UserLinks links = UserLinks::Unchecked);

}  // namespace quelvora::test
