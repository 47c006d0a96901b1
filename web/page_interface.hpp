// The page's door to the converters: the C interface that the WebAssembly module exports.
//
// For each capture the page
//   1. writes the capture's file name (UTF-8) into glt_name_area(size), which begins a new
//      capture, then the capture's bytes into glt_capture_area(size); a capture that could not be
//      read is left out, and the programs then say that they could not open it;
//   2. for each picture kind k below glt_kind_count() calls glt_convert(k) and reads what that
//      program printed (glt_console: its lines, each ended with '\n', the progress line in its
//      final state as a quiet run writes it) and, when glt_convert returned 1, the picture: its
//      bytes, name, width, height and layout.
// A conversion that runs out of memory ends in the WASI call proc_exit(203) once the console holds
// its last line, "Out of memory: the conversion stops here."; the page then reads the console and
// makes a new instance for the next capture.
#pragma once

#include <cstddef>

#define GLT_EXPORT(name) extern "C" __attribute__((export_name(#name)))

GLT_EXPORT(glt_kind_count) unsigned glt_kind_count();
GLT_EXPORT(glt_kind_program) const char* glt_kind_program(unsigned kind);  // "GLT2GIF"
GLT_EXPORT(glt_kind_program_size) std::size_t glt_kind_program_size(unsigned kind);
GLT_EXPORT(glt_kind_media_type) const char* glt_kind_media_type(unsigned kind);  // "image/gif"

GLT_EXPORT(glt_name_area) char* glt_name_area(std::size_t size);
GLT_EXPORT(glt_capture_area) unsigned char* glt_capture_area(std::size_t size);

GLT_EXPORT(glt_convert) int glt_convert(unsigned kind);

GLT_EXPORT(glt_console) const char* glt_console();
GLT_EXPORT(glt_console_size) std::size_t glt_console_size();

GLT_EXPORT(glt_picture) const unsigned char* glt_picture();
GLT_EXPORT(glt_picture_size) std::size_t glt_picture_size();
GLT_EXPORT(glt_picture_name) const char* glt_picture_name();
GLT_EXPORT(glt_picture_name_size) std::size_t glt_picture_name_size();
GLT_EXPORT(glt_picture_width) unsigned glt_picture_width();
GLT_EXPORT(glt_picture_height) unsigned glt_picture_height();
GLT_EXPORT(glt_picture_layout)
const char* glt_picture_layout();  // "chained", "unchained" or
                                   // "unchained (text mode)"
