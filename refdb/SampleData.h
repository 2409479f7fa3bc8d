#pragma once

// What the sample data of a ZORVAN reference database always holds, whatever
// the seed and the size, so that tests can rely on it:
//
// - Establishments (SCA_EMPRESA.EMP_CODIGO) 1 to 4, each with its cost
//   centres. Storage locations: "01" and "02" in every establishment and "99"
//   in establishments 1, 2 and 3 (LAR_CODIGO).
// - Item 1 (SCA_ITEM.ITE_PK_ITEM) is carried by establishment 2 alone; every
//   other item by all four establishments.
// - Rows bound to an establishment reference rows of that same establishment;
//   the second establishment column of a row (a transfer's origin, a user's
//   reserve establishment) names the next establishment. Transfer 1 goes
//   between establishments 1 and 2.
// - Users (SCA_SENHA.SEN_CODIGO) 1 to 6; user 1 is named GENERICO. With at
//   least 8 clients, user 5 has clients (CLI_CODIGO_USUARIO).
// - Outgoing series "1", "P" and "2"; quotes of issue origin 'PVE' and
//   pre-sales of order origin 'P' among the others; history rows with
//   HAL_CODIGO_TABELA = 175; SCA_CHAVEPRIMARIA rows for SCA_ORCAMENTO,
//   SCA_ORDEMSERVICO and SCA_SAIDA.
// - Every fourth net-cost history row repeats the row before it but for its
//   key, so both duplicate searches find groups.
// - Every table has at least two rows; each generator stands at its table's
//   row count.
namespace quelvora::refdb {

inline constexpr int kEstablishments = 4;
inline constexpr int kUsers = 6;

}  // namespace quelvora::refdb
