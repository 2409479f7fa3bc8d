#pragma once

// Internal to db/: the Firebird client's functions, called through one table.

#include <ibase.h>

namespace quelvora::db::detail {

// Every client function the program calls, one row each. On Windows they
// are looked up in the fbclient.dll found at run time (ClientLibrary.cpp);
// elsewhere they are the functions of the libfbclient the program is linked
// with. A row added here must be exported by cmake/fbclient.def too, which
// the stand-in clients of the Windows tests are made from.
// clang-format off
#define QUELVORA_CLIENT_FUNCTIONS(row) \
    row(fb_interpret)                  \
    row(isc_attach_database)           \
    row(isc_commit_transaction)        \
    row(isc_create_database)           \
    row(isc_database_info)             \
    row(isc_decode_sql_date)           \
    row(isc_decode_sql_time)           \
    row(isc_decode_timestamp)          \
    row(isc_detach_database)           \
    row(isc_drop_database)             \
    row(isc_dsql_allocate_statement)   \
    row(isc_dsql_describe)             \
    row(isc_dsql_describe_bind)        \
    row(isc_dsql_execute)              \
    row(isc_dsql_fetch)                \
    row(isc_dsql_free_statement)       \
    row(isc_dsql_prepare)              \
    row(isc_dsql_sql_info)             \
    row(isc_encode_timestamp)          \
    row(isc_get_client_version)        \
    row(isc_portable_integer)          \
    row(isc_rollback_transaction)      \
    row(isc_service_attach)            \
    row(isc_service_detach)            \
    row(isc_service_query)             \
    row(isc_service_start)             \
    row(isc_sqlcode)                   \
    row(isc_start_transaction)         \
    row(isc_vax_integer)
// clang-format on

struct ClientFunctions {
#define QUELVORA_CLIENT_MEMBER(name) decltype(&::name) name = nullptr;
    QUELVORA_CLIENT_FUNCTIONS(QUELVORA_CLIENT_MEMBER)
#undef QUELVORA_CLIENT_MEMBER
};

// The client's functions. On Windows, when no host loaded the client yet,
// it is looked for without a client_library setting; throws ClientMissing
// when none is found.
const ClientFunctions& client();

}  // namespace quelvora::db::detail
