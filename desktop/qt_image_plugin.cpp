// The Qt 5 image plugin for VGA screen captures: QImageReader, and with it KDE's thumbnailer and
// every Qt viewer, reads a capture by its content (or the format "glt") as an 8-bit indexed image
// with the converters' pixels and colours. A thin skin over capture::picture_from_bytes(); the
// plugin exports Qt's plugin entry alone (qt_image_plugin.map).
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QSize>
#include <QVariant>
#include <QVector>
#include <cstring>

#include "capture/capture_file.hpp"
#include "capture/picture_from_bytes.hpp"

namespace {

using capture::Refusal;

std::span<const std::uint8_t> bytes_of(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// Whether the device's next bytes are a capture header the converters accept.
bool holds_capture(QIODevice* device) {
  if (device == nullptr) return false;
  const QByteArray header = device->peek(capture::header_size);
  if (header.size() != int(capture::header_size)) return false;
  return capture::judge_header(bytes_of(header).first<4>()) == Refusal::none;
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
    const capture::MemoryPicture picture = capture::picture_from_bytes(bytes_of(bytes));
    if (picture.refusal != Refusal::none) return false;
    const capture::Geometry size = picture.shape.geometry;
    QImage indexed(size.width, size.height, QImage::Format_Indexed8);
    if (indexed.isNull()) return false;
    QVector<QRgb> colours(256);
    for (int i = 0; i < 256; ++i) {
      colours[i] = qRgb(picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]);
    }
    indexed.setColorTable(colours);
    for (int y = 0; y < size.height; ++y) {
      std::memcpy(indexed.scanLine(y), picture.indices.get() + std::size_t(y) * size.width,
                  size.width);
    }
    *image = indexed;
    return true;
  }

  // The size from the header and the register block, without reading the planes.
  QVariant option(ImageOption option) const override {
    if (option != Size || device() == nullptr) return {};
    const QByteArray start = device()->peek(capture::registers_end);
    if (start.size() != int(capture::registers_end)) return {};
    if (capture::judge_header(bytes_of(start).first<4>()) != Refusal::none) return {};
    capture::Registers registers;
    std::memcpy(registers.bytes.data(), start.constData() + capture::header_size,
                registers.bytes.size());
    capture::Shape shape;
    if (capture::judge_registers(registers, shape) != Refusal::none) return {};
    return QSize(shape.geometry.width, shape.geometry.height);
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
