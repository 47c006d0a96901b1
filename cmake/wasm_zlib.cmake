# zlib for the page's module, built from Debian's own sources of the version the programs link
# (scripts/web fetches them), so that deflate gives the programs' very bytes. Only the
# compressing side: the page writes PNG pictures and reads none.
set(GLT_WASM_ZLIB_SOURCE "" CACHE PATH
    "Folder of zlib's unpacked sources, as scripts/web fetches them")
if(NOT EXISTS "${GLT_WASM_ZLIB_SOURCE}/zlib.h")
  message(FATAL_ERROR "GLT_WASM_ZLIB_SOURCE must name zlib's unpacked sources; scripts/web fetches "
                      "Debian's and sets it")
endif()
enable_language(C)
add_library(glt_wasm_zlib STATIC
  ${GLT_WASM_ZLIB_SOURCE}/adler32.c
  ${GLT_WASM_ZLIB_SOURCE}/crc32.c
  ${GLT_WASM_ZLIB_SOURCE}/deflate.c
  ${GLT_WASM_ZLIB_SOURCE}/trees.c
  ${GLT_WASM_ZLIB_SOURCE}/zutil.c)
target_include_directories(glt_wasm_zlib SYSTEM PUBLIC ${GLT_WASM_ZLIB_SOURCE})
# zlib's code as its authors wrote it, without our warnings. Unaligned loads, as Debian builds it
# for amd64: the match search compares two bytes at a time (the same matches, a little faster);
# WebAssembly loads need no alignment.
target_compile_options(glt_wasm_zlib PRIVATE -w -DUNALIGNED_OK)
add_library(ZLIB::ZLIB ALIAS glt_wasm_zlib)
