// The Qt 5 image plugin for VGA screen captures: QImageReader, and with it KDE's thumbnailer and
// every Qt viewer, reads a capture by its content (or the format "glt") as an 8-bit indexed image
// with the converters' pixels and colours. A thin skin over capture::read_capture(); the
// plugin exports Qt's plugin entry alone (qt_image_plugin.map).
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QSize>
#include <QVariant>
#include <QVector>
#include <cstring>

#include "capture/read_capture.hpp"

namespace {

using capture::Verdict;

std::span<const std::uint8_t> bytes_of(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// Whether the device's next bytes are a capture header the converters accept.
bool holds_capture(QIODevice* device) {
  if (device == nullptr) return false;
  const QByteArray header = device->peek(capture::header_size);
  if (header.size() != int(capture::header_size)) return false;
  return capture::header_accepted(capture::examine_capture(bytes_of(header)).verdict);
}

class CaptureHandler : public QImageIOHandler {
 public:
  bool canRead() const override {
    if (!holds_capture(device())) return false;
    setFormat("glt");
    return true;
  }

  bool read(QImage* image) override {
    const QByteArray bytes = device()->read(capture::complete_size);
    const capture::Capture found = capture::read_capture(bytes_of(bytes));
    if (found.verdict != Verdict::picture) return false;
    const capture::Geometry size = found.geometry;
    QImage indexed(size.width, size.height, QImage::Format_Indexed8);
    if (indexed.isNull()) return false;
    const auto rgb = capture::rgb_bytes(found.colours);
    QVector<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) colours[i] = qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    indexed.setColorTable(colours);
    const capture::Picture picture = found.picture();
    for (int y = 0; y < size.height; ++y) picture.row(std::uint16_t(y), indexed.scanLine(y));
    *image = indexed;
    return true;
  }

  // The size from the header and the register block, without reading the planes.
  QVariant option(ImageOption option) const override {
    if (option != Size || device() == nullptr) return {};
    const QByteArray start = device()->peek(capture::registers_end);
    if (start.size() != int(capture::registers_end)) return {};
    const capture::Capture found = capture::examine_capture(bytes_of(start));
    if (found.verdict != Verdict::picture) return {};
    return QSize(found.geometry.width, found.geometry.height);
  }
  bool supportsOption(ImageOption option) const override { return option == Size; }
};

class CapturePlugin : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE
                        "qt_image_plugin.json")

 public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
    if (format == "glt") return CanRead;
    if (!format.isEmpty() || device == nullptr || !device->isOpen()) return {};
    return holds_capture(device) ? CanRead : Capabilities();
  }

  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
    auto* handler = new CaptureHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
  }
};

}  // namespace

#include "qt_image_plugin.moc"
