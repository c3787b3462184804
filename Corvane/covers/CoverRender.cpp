/*
 * Encodes a QImage as JPEG through libjpeg's memory destination, or as PNG through Qt with an sRGB
 * chunk spliced in. `jpeg` settles the pixel format and a quality from 0 to 100, and `compress`
 * feeds the rows to the library one by one. `png` has Qt write the file without a colour space,
 * then inserts the bytes built by `chunk`.
 */
#include "CoverRender.hpp"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <zlib.h>

#include "Jpeg.hpp"

namespace Corvane {

namespace {

// `manager` must stay the first member: libjpeg hands back a pointer to it, which `fail` casts to
// the whole struct to reach `back`.
struct Failing {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

// libjpeg's own handler ends the process, and a replacement must not return to the library, so
// this one jumps back into `compress`.
[[noreturn]] void fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Failing*>(info->err)->back, 1); }
void quiet(j_common_ptr, int) {}

// Compresses rows already in 32-bit xRGB (Qt's RGB32) without converting them first.
std::optional<QByteArray> compress(const QImage& rgb, int quality) {
  jpeg_compress_struct info{};
  Failing failing{};
  info.err = jpeg_std_error(&failing.manager);
  failing.manager.error_exit = fail;
  failing.manager.emit_message = quiet;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Gives 0 when set and 1 when `fail` jumps here. It must stand before the first libjpeg call
  // that can fail, or `back` would hold no place to return to.
  if (setjmp(failing.back)) {
    jpeg_destroy_compress(&info);
    std::free(out);
    return std::nullopt;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 4;
  // An RGB32 pixel is one native word, 0xffRRGGBB: its bytes lie as B, G, R, X on a little-endian
  // machine and X, R, G, B on a big-endian one.
  info.in_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
    // libjpeg advances `next_scanline` itself, which is what ends the loop.
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// Length, type, data, checksum. The length counts the data alone, while the CRC covers type and
// data; one byte of data makes 4 + 4 + 1 + 4 = 13 bytes.
QByteArray chunk(const char* type, const QByteArray& data) {
  QByteArray bytes(4, '\0');
  qToBigEndian(quint32(data.size()), bytes.data());
  const QByteArray body = QByteArray(type, 4) + data;
  bytes += body;
  QByteArray crc(4, '\0');
  qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
  return bytes + crc;
}

}  // namespace

std::optional<QByteArray> CoverRender::jpeg(const QImage& image, double quality) {
  // NaN would pass through `clamp` and has no defined rounding to an integer.
  if (image.isNull() || !std::isfinite(quality)) return std::nullopt;
  const int level = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  const QImage::Format format = image.format();
  // Premultiplied colours are already those seen over black, so ignoring the alpha byte flattens
  // them without a conversion: half-transparent white is stored as mid grey.
  if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) return compress(image, level);
  return compress(image.convertToFormat(QImage::Format_RGB32), level);
}

std::optional<QByteArray> CoverRender::png(const QImage& image) {
  if (image.isNull()) return std::nullopt;
  QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  // With a colour space set, Qt could write colour chunks of its own beside the one inserted
  // below.
  rgba.setColorSpace(QColorSpace());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, "png");
  if (!writer.write(rgba)) return std::nullopt;
  buffer.close();
  // Signature (8 bytes) and the header chunk (25) come first; the sRGB chunk (perceptual
  // intent) must stand before the image data.
  constexpr qsizetype afterHeader = 8 + 25;
  // The type stands at byte 12, after 8 of signature and 4 of length. The header chunk's 25 bytes
  // are 4 + 4 + 13 + 4.
  if (bytes.size() < afterHeader || bytes.mid(12, 4) != "IHDR") return std::nullopt;
  bytes.insert(afterHeader, chunk("sRGB", QByteArray(1, '\0')));
  return bytes;
}

}  // namespace Corvane
