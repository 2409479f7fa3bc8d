// The one function behind every export of the stand-in fbclient.dll.
#include <cstdio>
#include <cstdlib>

extern "C" void quelvora_fbclient_stand_in() {
    std::fputs(
        "fbclient.dll de teste: uma função do cliente Firebird foi chamada num teste sem banco de dados\n",
        stderr);
    std::abort();
}
