# Cross-compiling the conversions to WebAssembly for the page: clang's wasm32-wasi target with
# Debian's wasi-libc, libc++ and compiler runtime for wasm32 (installed by scripts/web).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER clang-14)  # for zlib
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
# The archiver must index WebAssembly objects, which binutils' ar cannot (from llvm-14).
set(CMAKE_AR /usr/bin/llvm-ar-14)
set(CMAKE_RANLIB /usr/bin/llvm-ranlib-14)
# That libc++abi is built without exception support. wasi-libc's <signal.h> refuses to be
# included unless signal emulation is asked for; the platform uses only its sig_atomic_t, and
# nothing calls signal(), so the emulation library itself is not linked. Bulk memory operations
# (every browser since 2021) fill and copy blocks in one instruction, and let the linker clear
# the zeroed data at start instead of storing it in the module.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -D_WASI_EMULATED_SIGNAL -mbulk-memory")
set(CMAKE_C_FLAGS_INIT "-mbulk-memory")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
