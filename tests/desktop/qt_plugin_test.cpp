// The Qt image plugin through QImageReader, as a Qt viewer or KDE's thumbnailer reads a file: by
// its content whatever its name, with glt2png's pixels; every file it cannot show refused.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include "tests/desktop/desktop_cases.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace desktop_testing;
using testing_support::TempFolder;

// Qt finds the plugin built, in GLT_QT_PLUGINS/imageformats, before the system's.
void use_built_plugin() {
  static int argc = 1;
  static char name[] = "qt_plugin_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  QCoreApplication::addLibraryPath(GLT_QT_PLUGINS);
}

Bytes rgb_of(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  return rgb_rows(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), 3);
}

TEST(QtPlugin, ShowsGlt2pngsPixelsByContentWhateverTheName) {
  use_built_plugin();
  for (const Shown& shown : shown_captures()) {
    SCOPED_TRACE(shown.label);
    ASSERT_TRUE(shown.expected.ok) << "glt2png's picture: " << shown.expected.error;
    TempFolder folder;
    for (const char* name : {"A.GLT", "a.glt", "A", "A.png"}) {
      folder.write(name, shown.capture);
      QImageReader reader(QString::fromStdString(folder / name));
      EXPECT_EQ(reader.format(), "glt") << name;
      EXPECT_EQ(reader.size(), QSize(shown.expected.width, shown.expected.height)) << name;
      const QImage image = reader.read();
      ASSERT_FALSE(image.isNull()) << name << ": " << reader.errorString().toStdString();
      EXPECT_EQ(image.format(), QImage::Format_Indexed8) << name;
      EXPECT_EQ(unsigned(image.width()), shown.expected.width) << name;
      EXPECT_EQ(unsigned(image.height()), shown.expected.height) << name;
      EXPECT_TRUE(rgb_of(image) == shown.expected.rgb) << name << ": other pixels than glt2png's";
      // Read as another format by the caller's choice, a capture is no picture of that format.
      QImageReader as_png(QString::fromStdString(folder / name), "png");
      EXPECT_TRUE(as_png.read().isNull()) << name << " read as a PNG";
    }
  }
}

// Named as a capture or found by content, a file the converters refuse gives no image.
TEST(QtPlugin, RefusesEveryBadFile) {
  use_built_plugin();
  for (const Refused& refused : refused_files()) {
    SCOPED_TRACE(refused.label);
    QByteArray bytes(reinterpret_cast<const char*>(refused.bytes.data()),
                     int(refused.bytes.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "glt");
    EXPECT_TRUE(reader.read().isNull());
    buffer.seek(0);
    QImageReader by_content(&buffer);
    EXPECT_TRUE(by_content.read().isNull());
  }
}

TEST(QtPlugin, NamesItsFormatAndMimeType) {
  use_built_plugin();
  EXPECT_TRUE(QImageReader::supportedImageFormats().contains("glt"));
  EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-glt"));
}

}  // namespace
