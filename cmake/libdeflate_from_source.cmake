# libdeflate for the page's module and the Windows programs, for which Debian has no package:
# built from Debian's own sources of the version the Linux programs link (scripts/debian-sources
# fetches them), so that its deflate gives the programs' very bytes. Only the compressing side,
# with the zlib wrapper, its Adler-32 and the allocation hooks; on x86 the CPU feature probe that
# picks Adler-32's vector code (the same sum either way). Flags as its own Makefile builds it.
set(GLT_LIBDEFLATE_SOURCE "" CACHE PATH
    "Folder of libdeflate's unpacked sources, as scripts/debian-sources fetches them")
if(NOT EXISTS "${GLT_LIBDEFLATE_SOURCE}/libdeflate.h")
  message(FATAL_ERROR "GLT_LIBDEFLATE_SOURCE must name libdeflate's unpacked sources: "
                      "-DGLT_LIBDEFLATE_SOURCE=$(scripts/debian-sources libdeflate libdeflate-dev) "
                      "fetches Debian's and names them (scripts/web sets it for the page)")
endif()
file(STRINGS ${GLT_LIBDEFLATE_SOURCE}/libdeflate.h GLT_LIBDEFLATE_VERSION
     REGEX "^#define LIBDEFLATE_VERSION_STRING")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" GLT_LIBDEFLATE_VERSION "${GLT_LIBDEFLATE_VERSION}")
enable_language(C)
add_library(glt_libdeflate STATIC
  ${GLT_LIBDEFLATE_SOURCE}/lib/adler32.c
  ${GLT_LIBDEFLATE_SOURCE}/lib/deflate_compress.c
  ${GLT_LIBDEFLATE_SOURCE}/lib/utils.c
  ${GLT_LIBDEFLATE_SOURCE}/lib/zlib_compress.c)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
  target_sources(glt_libdeflate PRIVATE ${GLT_LIBDEFLATE_SOURCE}/lib/x86/cpu_features.c)
endif()
set_target_properties(glt_libdeflate PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_include_directories(glt_libdeflate SYSTEM PUBLIC ${GLT_LIBDEFLATE_SOURCE})
# libdeflate's code as its author wrote it, without our warnings.
target_compile_options(glt_libdeflate PRIVATE -w -D_ANSI_SOURCE)
