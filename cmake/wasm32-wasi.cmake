# Cross-compiling the conversions to WebAssembly for the page: clang's wasm32-wasi target with
# Debian's wasi-libc, libc++ and compiler runtime for wasm32 (installed by scripts/web).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
# That libc++abi is built without exception support.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
