// The LZMA SDK's encoder and its match finder, built from the installed sources as part of the
// writer. Single-threaded (_7ZIP_ST): the package ships no multi-threaded match finder, and the
// writer packs fixtures and data folders, where one core is plenty.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define _7ZIP_ST
extern "C" {
#include <lzma/LzFind.c>
#include <lzma/LzmaEnc.c>
}
#pragma GCC diagnostic pop
