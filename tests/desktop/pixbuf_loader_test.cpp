// The GdkPixbuf loader as GdkPixbuf's users reach it, through a private loader cache and MIME
// database (GDK_PIXBUF_MODULE_FILE, XDG_DATA_HOME, set by the test run): each capture loaded six
// ways shows glt2png's pixels, and every file it cannot show is a clean GError.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/desktop/desktop_cases.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace desktop_testing;
using testing_support::TempFolder;

// The private caches, before GdkPixbuf first reads them.
const bool private_caches =
    g_setenv("XDG_DATA_HOME", GLT_DESKTOP_HOME "/data", TRUE) &&
    g_setenv("GDK_PIXBUF_MODULE_FILE", GLT_DESKTOP_HOME "/loaders.cache", TRUE);

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

struct Loaded {
  Pixbuf pixbuf;
  std::string error;  // empty when loaded
  GQuark domain = 0;
};

Loaded loaded(GdkPixbuf* pixbuf, GError* error) {
  Loaded result{Pixbuf(pixbuf), error != nullptr ? error->message : "", 0};
  if (error != nullptr) result.domain = error->domain;
  if (pixbuf == nullptr && error == nullptr) result.error = "no picture and no error";
  g_clear_error(&error);
  return result;
}

// Through a GdkPixbufLoader, `step` bytes a write; `type` names the loader, or nullptr to have
// GdkPixbuf recognise the format.
Loaded load_in_steps(const Bytes& bytes, std::size_t step, const char* type) {
  GError* error = nullptr;
  GdkPixbufLoader* loader =
      type != nullptr ? gdk_pixbuf_loader_new_with_type(type, &error) : gdk_pixbuf_loader_new();
  if (loader == nullptr) return loaded(nullptr, error);
  bool written = true;
  for (std::size_t at = 0; at < bytes.size() && written; at += step) {
    written = gdk_pixbuf_loader_write(loader, bytes.data() + at, std::min(step, bytes.size() - at),
                                      &error);
  }
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) g_object_ref(pixbuf);
  g_object_unref(loader);
  return loaded(pixbuf, error);
}

Bytes rgb_of(const GdkPixbuf* pixbuf) {
  return rgb_rows(gdk_pixbuf_read_pixels(pixbuf), gdk_pixbuf_get_width(pixbuf),
                  gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf),
                  gdk_pixbuf_get_n_channels(pixbuf));
}

void expect_shows(const Loaded& load, const Shown& shown, const std::string& way) {
  ASSERT_TRUE(load.pixbuf) << shown.label << ", " << way << ": " << load.error;
  EXPECT_EQ(unsigned(gdk_pixbuf_get_width(load.pixbuf.get())), shown.expected.width) << way;
  EXPECT_EQ(unsigned(gdk_pixbuf_get_height(load.pixbuf.get())), shown.expected.height) << way;
  EXPECT_FALSE(gdk_pixbuf_get_has_alpha(load.pixbuf.get())) << way;
  EXPECT_TRUE(rgb_of(load.pixbuf.get()) == shown.expected.rgb)
      << shown.label << ", " << way << ": other pixels than glt2png's";
}

TEST(PixbufLoader, ShowsGlt2pngsPixelsLoadedEveryWay) {
  for (const Shown& shown : shown_captures()) {
    SCOPED_TRACE(shown.label);
    ASSERT_TRUE(shown.expected.ok) << "glt2png's picture: " << shown.expected.error;
    TempFolder folder;
    folder.write("A.GLT", shown.capture);
    GError* error = nullptr;
    expect_shows(loaded(gdk_pixbuf_new_from_file((folder / "A.GLT").c_str(), &error), error), shown,
                 "whole file");
    for (const std::size_t step : {1ul, 7ul, 65536ul}) {
      expect_shows(load_in_steps(shown.capture, step, nullptr), shown,
                   std::to_string(step) + "-byte writes");
    }
  }
}

// At a size, GdkPixbuf scales the loader's picture as it scales any other: the same pixels as
// glt2png's PNG loaded at that size.
TEST(PixbufLoader, LoadsAtASizeAsThePngLoads) {
  for (const Shown& shown : shown_captures()) {
    SCOPED_TRACE(shown.label);
    TempFolder folder;
    folder.write("A.GLT", shown.capture);
    const int width = std::max(1u, shown.expected.width / 3);
    GError* error = nullptr;
    const Loaded load = loaded(
        gdk_pixbuf_new_from_file_at_size((folder / "A.GLT").c_str(), width, 4000, &error), error);
    ASSERT_TRUE(load.pixbuf) << load.error;
    EXPECT_LE(gdk_pixbuf_get_width(load.pixbuf.get()), width);
    EXPECT_LT(unsigned(gdk_pixbuf_get_height(load.pixbuf.get())), shown.expected.height);
    Pixbuf full(gdk_pixbuf_new_from_data(shown.expected.rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8,
                                         shown.expected.width, shown.expected.height,
                                         shown.expected.width * 3, nullptr, nullptr));
    Pixbuf scaled(gdk_pixbuf_scale_simple(full.get(), gdk_pixbuf_get_width(load.pixbuf.get()),
                                          gdk_pixbuf_get_height(load.pixbuf.get()),
                                          GDK_INTERP_BILINEAR));
    EXPECT_TRUE(rgb_of(load.pixbuf.get()) == rgb_of(scaled.get())) << "other pixels";
  }
}

TEST(PixbufLoader, GivesTheFileInfoFromTheRegisterBlock) {
  for (const Shown& shown : shown_captures()) {
    SCOPED_TRACE(shown.label);
    TempFolder folder;
    folder.write("A.GLT", shown.capture);
    int width = 0, height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info((folder / "A.GLT").c_str(), &width, &height);
    ASSERT_NE(format, nullptr);
    gchar* name = gdk_pixbuf_format_get_name(format);
    EXPECT_STREQ(name, "glt");
    g_free(name);
    EXPECT_EQ(unsigned(width), shown.expected.width);
    EXPECT_EQ(unsigned(height), shown.expected.height);
  }
}

// Whole or a byte at a time, the loader's refusal is a GdkPixbuf error with the programs' reason.
TEST(PixbufLoader, RefusesEveryBadFileWithAnError) {
  for (const Refused& refused : refused_files()) {
    SCOPED_TRACE(refused.label);
    for (const std::size_t step : {1ul, 262977ul}) {
      const Loaded load = load_in_steps(refused.bytes, step, "glt");
      EXPECT_FALSE(load.pixbuf);
      EXPECT_EQ(load.domain, GDK_PIXBUF_ERROR) << load.error;
      EXPECT_NE(load.error.find(refused.reason), std::string::npos) << load.error;
    }
  }
}

// The loader is found in the private cache, with the MIME type and the magic it declares.
TEST(PixbufLoader, IsKnownToGdkPixbufAsImageXGlt) {
  GSList* formats = gdk_pixbuf_get_formats();
  bool found = false;
  for (GSList* item = formats; item != nullptr; item = item->next) {
    auto* format = static_cast<GdkPixbufFormat*>(item->data);
    gchar* name = gdk_pixbuf_format_get_name(format);
    if (std::string(name) == "glt") {
      found = true;
      gchar** types = gdk_pixbuf_format_get_mime_types(format);
      EXPECT_STREQ(types[0], "image/x-glt");
      EXPECT_EQ(types[1], nullptr);
      g_strfreev(types);
      EXPECT_FALSE(gdk_pixbuf_format_is_writable(format));
    }
    g_free(name);
  }
  g_slist_free(formats);
  EXPECT_TRUE(found) << "no loader \"glt\" in " << (g_getenv("GDK_PIXBUF_MODULE_FILE") ?: "");
}

}  // namespace
