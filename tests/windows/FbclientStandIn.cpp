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
