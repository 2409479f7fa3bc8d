// The functions behind the exports of the stand-in fbclient.dll.
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Every export but the version.
extern "C" void quelvora_fbclient_stand_in() {
    std::fputs(
        "fbclient.dll de teste: uma função do cliente Firebird foi chamada num teste sem banco de dados\n",
        stderr);
    std::abort();
}

// isc_get_client_version, so that --version runs: the shape of the real
// client's text, with a version no real client has.
extern "C" void quelvora_fbclient_stand_in_version(char* buffer) {
    std::strcpy(buffer, "WI-V0.0.0.0 Firebird 0.0");
}

// The stand-in of the window's tests (bin-window): a connection is refused,
// as a client refuses a path where there is no database, and the refusal's
// text is read. Everything else still ends the program.
namespace {
constexpr const char* kRefusal = "fbclient.dll de teste: conexão recusada";
}  // namespace

// isc_attach_database: the status vector of an I/O error (isc_io_error).
extern "C" long long quelvora_fbclient_refuse_attach(long long* status, short, const char*, void*, short,
                                                     const char*) {
    status[0] = 1;          // isc_arg_gds
    status[1] = 335544344;  // isc_io_error
    status[2] = 0;          // isc_arg_end
    return status[1];
}

// isc_sqlcode
extern "C" long quelvora_fbclient_sqlcode(const long long*) { return -902; }

// fb_interpret: the one line of the refusal, then the end of the vector.
extern "C" int quelvora_fbclient_interpret(char* buffer, unsigned size, const long long** vector) {
    if (**vector == 0 || size == 0) return 0;
    std::strncpy(buffer, kRefusal, size - 1);
    buffer[size - 1] = '\0';
    *vector += 2;
    return static_cast<int>(std::strlen(buffer));
}
