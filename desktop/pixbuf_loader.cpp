// The GdkPixbuf loader for VGA screen captures (image/x-glt): every program over GdkPixbuf (Eye of
// GNOME, gThumb, gdk-pixbuf-thumbnailer and with it the file managers' thumbnails) opens a capture
// with the pixels the converters write. A thin skin over capture::read_capture(): the bytes
// are gathered as they come, up to a whole capture, and the picture is made once they are all in.
// The module exports fill_info and fill_vtable alone (pixbuf_loader.map).
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <algorithm>
#include <cstring>
#include <string>

#include "capture/read_capture.hpp"
#include "convert/messages.hpp"

namespace {

using capture::Verdict;

struct Load {
  GdkPixbufModuleSizeFunc size_func;
  GdkPixbufModulePreparedFunc prepared_func;
  GdkPixbufModuleUpdatedFunc updated_func;
  gpointer user_data;
  std::size_t held;  // bytes of the capture gathered so far
  bool sized;        // size_func has been told the picture's size
  bool stopped;      // no picture wanted (the size asked was 0), or the picture is made
  std::uint8_t bytes[capture::complete_size];
};

GdkPixbufError error_code(Verdict verdict) {
  switch (verdict) {
    case Verdict::newer_version:
    case Verdict::unsupported_layout:
      return GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
    case Verdict::out_of_memory:
      return GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
    default:
      return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
  }
}

gboolean refuse(Verdict verdict, GError** error) {
  const std::string text = "The capture " + std::string(convert::verdict_words(verdict));
  g_set_error_literal(error, GDK_PIXBUF_ERROR, error_code(verdict), text.c_str());
  return FALSE;
}

// Once the register block is in: the programs' verdict on header and registers, and the size
// told to size_func, which may answer that no picture is wanted (0 x 0: the file's size alone).
// A refused capture is done with: the loader closes it without a second error.
gboolean tell_size(Load& load, GError** error) {
  load.sized = true;
  const capture::Capture found = capture::examine_capture({load.bytes, load.held});
  if (found.verdict != Verdict::picture) {
    load.stopped = true;
    return refuse(found.verdict, error);
  }
  int width = found.geometry.width, height = found.geometry.height;
  if (load.size_func != nullptr) load.size_func(&width, &height, load.user_data);
  if (width == 0 || height == 0) load.stopped = true;
  return TRUE;
}

// The colour indices through the capture's 256 colours into RGB rows.
void paint(GdkPixbuf* pixbuf, const capture::Capture& found, const std::uint8_t* index) {
  const capture::Geometry size = found.geometry;
  const auto rgb = capture::rgb_bytes(found.colours);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (unsigned y = 0; y < size.height; ++y) {
    guchar* out = pixels + std::size_t(y) * stride;
    for (unsigned x = 0; x < size.width; ++x, out += 3) std::memcpy(out, &rgb[3 * *index++], 3);
  }
}

gboolean make_picture(Load& load, GError** error) {
  load.stopped = true;
  const capture::Capture found = capture::read_capture({load.bytes, load.held});
  if (found.verdict != Verdict::picture) return refuse(found.verdict, error);
  const capture::Pixels indices = capture::picture_indices(found);
  if (!indices) return refuse(Verdict::out_of_memory, error);
  const capture::Geometry size = found.geometry;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, size.width, size.height);
  if (pixbuf == nullptr) return refuse(Verdict::out_of_memory, error);
  paint(pixbuf, found, indices.get());
  if (load.prepared_func != nullptr) load.prepared_func(pixbuf, nullptr, load.user_data);
  if (load.updated_func != nullptr) {
    load.updated_func(pixbuf, 0, 0, size.width, size.height, load.user_data);
  }
  g_object_unref(pixbuf);
  return TRUE;
}

gpointer begin_load(GdkPixbufModuleSizeFunc size_func, GdkPixbufModulePreparedFunc prepared_func,
                    GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data, GError** error) {
  auto* load = static_cast<Load*>(g_try_malloc(sizeof(Load)));
  if (load == nullptr) {
    refuse(Verdict::out_of_memory, error);
    return nullptr;
  }
  load->size_func = size_func;
  load->prepared_func = prepared_func;
  load->updated_func = updated_func;
  load->user_data = user_data;
  load->held = 0;
  load->sized = load->stopped = false;
  return load;
}

// Bytes past a whole capture are not read.
gboolean load_increment(gpointer context, const guchar* data, guint size, GError** error) {
  Load& load = *static_cast<Load*>(context);
  if (load.stopped) return TRUE;
  const std::size_t taken = std::min<std::size_t>(size, capture::complete_size - load.held);
  std::memcpy(load.bytes + load.held, data, taken);
  load.held += taken;
  if (!load.sized && load.held >= capture::registers_end && !tell_size(load, error)) return FALSE;
  if (load.held == capture::complete_size && !load.stopped) return make_picture(load, error);
  return TRUE;
}

// A capture that ends early is shown as far as it goes, as the converters show it.
gboolean stop_load(gpointer context, GError** error) {
  Load* load = static_cast<Load*>(context);
  const gboolean made = load->stopped ? TRUE : make_picture(*load, error);
  g_free(load);
  return made;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
  module->begin_load = begin_load;
  module->stop_load = stop_load;
  module->load_increment = load_increment;
}

// "QZ" and a version the converters accept, little-endian 0x0000 to 0x0100: any low byte with a
// high byte 0, or the low byte 0 with the high byte 1. ('*': any byte, 'z': a zero byte.)
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
  static GdkPixbufModulePattern signature[] = {
      {const_cast<gchar*>("QZ  "), const_cast<gchar*>("  *z"), 100},
      {const_cast<gchar*>("QZ \x01"), const_cast<gchar*>("  z "), 100},
      {nullptr, nullptr, 0},
  };
  static const gchar* mime_types[] = {"image/x-glt", nullptr};
  static const gchar* extensions[] = {"glt", nullptr};
  info->name = const_cast<gchar*>("glt");
  info->signature = signature;
  info->description = const_cast<gchar*>("VGA screen capture");
  info->mime_types = const_cast<gchar**>(mime_types);
  info->extensions = const_cast<gchar**>(extensions);
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = const_cast<gchar*>("other");
}

}  // extern "C"
