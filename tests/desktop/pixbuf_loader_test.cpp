// The GdkPixbuf loader as GdkPixbuf's users reach it, through a private loader cache and MIME
// database (GDK_PIXBUF_MODULE_FILE, XDG_DATA_HOME, set by the test run): each capture loaded six
// ways shows glt2png's pixels, and every file it cannot show is a clean GError.
// The backend's view of a format, to read the signature GdkPixbuf took from the loader cache.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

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
  int code = -1;
};

Loaded loaded(GdkPixbuf* pixbuf, GError* error) {
  Loaded result{Pixbuf(pixbuf), error != nullptr ? error->message : "", 0};
  if (error != nullptr) result.domain = error->domain, result.code = error->code;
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

// Whole or a byte at a time, the loader's refusal is a GdkPixbuf error with the programs' reason:
// an unknown type for a capture it cannot show (newer, another layout), else a corrupt image.
TEST(PixbufLoader, RefusesEveryBadFileWithAnError) {
  for (const Refused& refused : refused_files()) {
    SCOPED_TRACE(refused.label);
    for (const std::size_t step : {1ul, 262977ul}) {
      const Loaded load = load_in_steps(refused.bytes, step, "glt");
      EXPECT_FALSE(load.pixbuf);
      EXPECT_EQ(load.domain, GDK_PIXBUF_ERROR) << load.error;
      EXPECT_EQ(load.code, refused.unknown_type ? GDK_PIXBUF_ERROR_UNKNOWN_TYPE
                                                : GDK_PIXBUF_ERROR_CORRUPT_IMAGE)
          << load.error;
      EXPECT_NE(load.error.find(refused.reason), std::string::npos) << load.error;
    }
  }
}

const Bytes& sample_sunset() {
  for (const Shown& shown : shown_captures()) {
    if (shown.label == "sample SUNSET") return shown.capture;
  }
  throw std::logic_error("no sample SUNSET");
}

// What a loader's user sees of one load: its signals, the picture, and whether the picture is
// freed once the loader and the user let go of it.
struct Watched {
  int prepared = 0;
  std::vector<std::uint8_t> updated;  // per pixel, how many area-updated signals covered it
  int width = 0, height = 0;
  bool picture = false;
  bool freed = false;
};

void on_prepared(GdkPixbufLoader* loader, gpointer data) {
  auto& watched = *static_cast<Watched*>(data);
  ++watched.prepared;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  watched.width = gdk_pixbuf_get_width(pixbuf);
  watched.height = gdk_pixbuf_get_height(pixbuf);
  watched.updated.assign(std::size_t(watched.width) * watched.height, 0);
}

void on_updated(GdkPixbufLoader*, int x, int y, int width, int height, gpointer data) {
  auto& watched = *static_cast<Watched*>(data);
  for (int row = std::max(y, 0); row < std::min(y + height, watched.height); ++row) {
    for (int column = std::max(x, 0); column < std::min(x + width, watched.width); ++column)
      ++watched.updated[std::size_t(row) * watched.width + column];
  }
}

// `size`: the size asked of the loader before the first byte, or {-1, -1} for none.
Watched watch_load(const Bytes& bytes, std::size_t step, std::pair<int, int> size) {
  Watched watched;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("glt", nullptr);
  if (size.first >= 0) gdk_pixbuf_loader_set_size(loader, size.first, size.second);
  g_signal_connect(loader, "area-prepared", G_CALLBACK(on_prepared), &watched);
  g_signal_connect(loader, "area-updated", G_CALLBACK(on_updated), &watched);
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    gdk_pixbuf_loader_write(loader, bytes.data() + at, std::min(step, bytes.size() - at), nullptr);
  }
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  watched.picture = pixbuf != nullptr;
  gpointer weak = pixbuf;
  if (pixbuf != nullptr) g_object_add_weak_pointer(G_OBJECT(pixbuf), &weak);
  g_object_unref(loader);
  watched.freed = weak == nullptr;
  if (weak != nullptr) g_object_remove_weak_pointer(G_OBJECT(weak), &weak);
  return watched;
}

// One area-prepared, the whole picture updated exactly once, the picture freed with its loader.
TEST(PixbufLoader, PreparesOnceUpdatesTheWholePictureAndFreesIt) {
  const Bytes& sunset = sample_sunset();
  for (const std::size_t step : {1ul, 4096ul, 262977ul}) {
    SCOPED_TRACE(std::to_string(step) + "-byte writes");
    const Watched watched = watch_load(sunset, step, {-1, -1});
    EXPECT_EQ(watched.prepared, 1);
    EXPECT_EQ(watched.width, 320);
    EXPECT_EQ(watched.height, 204);
    EXPECT_TRUE(std::all_of(watched.updated.begin(), watched.updated.end(), [](std::uint8_t times) {
      return times == 1;
    })) << "some pixel not updated once";
    EXPECT_TRUE(watched.picture);
    EXPECT_TRUE(watched.freed) << "the picture outlives its loader";
  }
}

// A size of 0 either way asks for no picture at all (what gdk_pixbuf_get_file_info asks).
TEST(PixbufLoader, MakesNoPictureWhenASizeIsZero) {
  const Bytes& sunset = sample_sunset();
  for (const auto& size : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
    const Watched watched = watch_load(sunset, 65536, size);
    EXPECT_EQ(watched.prepared, 0);
    EXPECT_FALSE(watched.picture);
  }
  EXPECT_TRUE(watch_load(sunset, 65536, {5, 5}).picture) << "a size of 5x5 is a picture";
}

// Whether a pattern of the GdkPixbuf signature matches `header`: in the mask, ' ' the byte
// itself, '!' any other, 'z' zero, 'n' not zero, '*' any; a leading '*' unanchors the prefix.
bool pattern_matches(const GdkPixbufModulePattern& pattern, const Bytes& header) {
  const char* mask = pattern.mask;
  bool anchored = true;
  if (mask != nullptr && *mask == '*') anchored = false, ++mask;
  const std::size_t length = std::strlen(pattern.prefix);
  for (std::size_t start = 0; start + length <= header.size(); ++start) {
    bool all = true;
    for (std::size_t i = 0; i < length && all; ++i) {
      const char m = mask != nullptr && i < std::strlen(mask) ? mask[i] : ' ';
      const auto byte = header[start + i], wanted = std::uint8_t(pattern.prefix[i]);
      all = m == '*' || (m == ' ' && byte == wanted) || (m == '!' && byte != wanted) ||
            (m == 'z' && byte == 0) || (m == 'n' && byte != 0);
    }
    if (all) return true;
    if (anchored) break;
  }
  return false;
}

// The signature GdkPixbuf holds for the loader takes "QZ" and the versions the converters accept,
// 0 to 1.0 (0x0000 to 0x0100, little-endian), and nothing newer.
TEST(PixbufLoader, ItsSignatureTakesTheVersionsTheConvertersAccept) {
  GdkPixbufFormat* glt = nullptr;
  GSList* formats = gdk_pixbuf_get_formats();
  for (GSList* item = formats; item != nullptr; item = item->next) {
    auto* format = static_cast<GdkPixbufFormat*>(item->data);
    if (std::string(format->name) == "glt") glt = format;
  }
  g_slist_free(formats);
  ASSERT_NE(glt, nullptr);
  const struct {
    Bytes header;
    bool taken;
  } headers[] = {
      {{'Q', 'Z', 0, 0}, true},     {{'Q', 'Z', 0xFF, 0}, true},  {{'Q', 'Z', 0, 1}, true},
      {{'Q', 'Z', 1, 1}, false},    {{'Q', 'Z', 0xFF, 1}, false}, {{'Q', 'Z', 0, 2}, false},
      {{'Q', 'Z', 0, 0xFF}, false}, {{'Q', 'X', 0, 0}, false},    {{'q', 'z', 0, 0}, false},
  };
  for (const auto& h : headers) {
    bool taken = false;
    for (GdkPixbufModulePattern* p = glt->signature; p->prefix != nullptr; ++p)
      taken = taken || (p->relevance > 0 && pattern_matches(*p, h.header));
    EXPECT_EQ(taken, h.taken) << int(h.header[1]) << " " << int(h.header[2]) << " "
                              << int(h.header[3]);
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
