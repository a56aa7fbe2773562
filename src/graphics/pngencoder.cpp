/*
 * Encodes a QImage as PNG through libpng, the bytes either collected in memory or handed piece by
 * piece to a FileChunkWriter. The constructor sets libpng up with writeData bound to an Output.
 * WriteRows must then be called with bands from top to bottom; the first band also writes the
 * header (size, colour type, palette, resolution). Finish writes the end once every row has come.
 * Each libpng call sits in its own small function with a setjmp, so a libpng error comes back
 * there as false, and fail turns what Output recorded into the matching exception.
 */
#include "graphics/pngencoder.h"

#include "support/errors.h"

#include <QList>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <exception>
#include <new>
#include <vector>

// libpng reports errors by longjmp: every call into it goes through a function of its own whose
// frame holds nothing that needs destroying, and the writer callback catches what it throws.

namespace {

/// How the rows of a QImage format are handed to libpng.
enum class RowKind {
    Rgb888,    ///< as they are
    Rgb32,     ///< B G R X bytes: reordered, the filler dropped
    Argb32,    ///< B G R A bytes: reordered
    Indexed8,  ///< palette indexes
    Mono,      ///< palette indexes, 1 bit, most significant first
    Converted, ///< converted to RGB888 (or ARGB32 when the format has alpha) band by band
};

// Only these five formats reach libpng without a copy; every other format, premultiplied and
// 16-bit ones included, is converted band by band in WriteRows.
RowKind rowKindOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888: return RowKind::Rgb888;
    case QImage::Format_RGB32: return RowKind::Rgb32;
    case QImage::Format_ARGB32: return RowKind::Argb32;
    case QImage::Format_Indexed8: return RowKind::Indexed8;
    case QImage::Format_Mono: return RowKind::Mono;
    default: return RowKind::Converted;
    }
}

/// Where libpng's bytes go, and why they stopped.
struct Output
{
    // Returns false when the bytes could not be written; it may also throw, which writeData
    // catches.
    FileChunkWriter write;
    QByteArray bytes; ///< the file when it is made in memory
    bool writeFailed = false;
    std::exception_ptr thrown; ///< what the writer threw, thrown on once out of libpng
};

// libpng's write callback. Any failure or exception is stored in Output before png_error jumps
// out, so that no C++ exception unwinds through libpng's C frames; fail reports it once the call
// into libpng has returned.
void writeData(png_structp png, png_bytep data, png_size_t length)
{
    auto *output = static_cast<Output *>(png_get_io_ptr(png));
    try {
        output->writeFailed = !output->write(reinterpret_cast<const char *>(data), qint64(length));
    } catch (...) {
        output->thrown = std::current_exception();
    }
    if (output->writeFailed || output->thrown)
        png_error(png, "write failed");
}

// Nothing is buffered here: the writer gets each piece as libpng produces it.
void flushData(png_structp)
{
}

// Jumps back to the setjmp of whichever of writeHeader, writeRow or writeEnd is running; the
// message is dropped because fail builds its own.
void errorHandler(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warningHandler(png_structp, png_const_charp)
{
}

// Sets the header chunks, filter and compression and writes them, then sets the transforms that
// turn Qt's row bytes into PNG order. For example, Rgb32 on a little-endian machine is B G R X in
// memory: png_set_bgr makes it R G B and the trailing filler is dropped, leaving 3 bytes a pixel.
bool writeHeader(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int bitDepth,
                 int colorType, int filters, const png_color *palette, int paletteSize, const png_byte *alphas,
                 int alphaCount, int dotsX, int dotsY, RowKind kind)
{
    // setjmp returns nonzero when errorHandler jumps back; this frame holds nothing that needs
    // destroying, so returning false is enough.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0)
        png_set_PLTE(png, info, palette, paletteSize);
    // alphaCount 0 means no tRNS chunk: every palette entry stays opaque.
    if (alphaCount > 0)
        png_set_tRNS(png, info, alphas, alphaCount, nullptr);
    if (dotsX > 0 && dotsY > 0)
        png_set_pHYs(png, info, png_uint_32(dotsX), png_uint_32(dotsY), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    png_set_compression_level(png, PngCompressionLevel);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_write_info(png, info);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN && (kind == RowKind::Rgb32 || kind == RowKind::Argb32))
        png_set_bgr(png);
    if (kind == RowKind::Rgb32)
        png_set_filler(png, 0, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    // On big-endian machines ARGB32's bytes are A R G B, so the alpha moves to the end.
    if (Q_BYTE_ORDER == Q_BIG_ENDIAN && kind == RowKind::Argb32)
        png_set_swap_alpha(png);
    return true;
}

bool writeRow(png_structp png, const uchar *row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_row(png, const_cast<png_bytep>(row));
    return true;
}

bool writeEnd(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

// Picks the most specific cause: the writer's own exception first, then a failed write (EFileError
// without a message), and otherwise a libpng error.
[[noreturn]] void fail(const Output &output)
{
    if (output.thrown)
        std::rethrow_exception(output.thrown);
    if (output.writeFailed)
        throw EFileError(QString());
    throw EVantrixError(QStringLiteral("The picture cannot be encoded as PNG"));
}

} // namespace

// Held on the heap, so the address of output handed to png_set_write_fn stays fixed for the
// encoder's life.
struct TPngEncoder::State
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    Output output;
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    RowKind kind = RowKind::Rgb888;
    int dotsX = 0;
    int dotsY = 0;
    // Checked by Finish against the picture's height.
    int rowsWritten = 0;
    // The header goes out with the first band.
    bool started = false;
};

TPngEncoder::TPngEncoder(QSize size, QImage::Format format, int dotsPerMeterX, int dotsPerMeterY)
    : TPngEncoder({}, size, format, dotsPerMeterX, dotsPerMeterY)
{
    // The lambda holds a reference into the heap State, which lives exactly as long as the
    // encoder.
    QByteArray &bytes = m_state->output.bytes;
    m_state->output.write = [&bytes](const char *data, qint64 length) {
        bytes.append(data, qsizetype(length));
        return true;
    };
}

TPngEncoder::TPngEncoder(const FileChunkWriter &write, QSize size, QImage::Format format, int dotsPerMeterX,
                         int dotsPerMeterY)
    : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.output.write = write;
    s.size = size;
    s.format = format;
    s.kind = rowKindOf(format);
    s.dotsX = dotsPerMeterX;
    s.dotsY = dotsPerMeterY;
    // An empty size is refused before libpng is set up.
    if (size.isEmpty())
        throw EVantrixError(QStringLiteral("The picture cannot be encoded as PNG: it is empty"));
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, errorHandler, warningHandler);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        png_destroy_write_struct(&s.png, &s.info);
        throw std::bad_alloc();
    }
    png_set_write_fn(s.png, &s.output, writeData, flushData);
    // libpng refuses rows longer than a million pixels unless told otherwise.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
}

TPngEncoder::~TPngEncoder()
{
    png_destroy_write_struct(&m_state->png, &m_state->info);
}

// Each band must match the picture's width and format and must not exceed the rows left. For
// example, a 100-row picture takes bands of 60 and then 40 rows, and a third band is refused.
void TPngEncoder::WriteRows(const QImage &band)
{
    State &s = *m_state;
    if (band.width() != s.size.width() || band.format() != s.format || s.rowsWritten + band.height() > s.size.height())
        throw EVantrixError(QStringLiteral("The picture cannot be encoded as PNG: a band does not fit"));
    QImage converted;
    const QImage *rows = &band;
    if (s.kind == RowKind::Converted) {
        // A band with alpha becomes ARGB32 (4 bytes a pixel); any other becomes RGB888.
        converted = band.convertToFormat(band.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
        if (converted.isNull())
            throw std::bad_alloc();
        rows = &converted;
    }
    if (!s.started) {
        s.started = true;
        RowKind kind = s.kind;
        // For a converted picture, the header's kind follows the first band's conversion.
        if (kind == RowKind::Converted)
            kind = rows->format() == QImage::Format_ARGB32 ? RowKind::Argb32 : RowKind::Rgb888;
        int bitDepth = 8;
        int colorType = PNG_COLOR_TYPE_RGB;
        int filters = PNG_FILTER_UP;
        std::vector<png_color> palette;
        std::vector<png_byte> alphas;
        if (kind == RowKind::Argb32) {
            colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        } else if (kind == RowKind::Indexed8 || kind == RowKind::Mono) {
            colorType = PNG_COLOR_TYPE_PALETTE;
            bitDepth = kind == RowKind::Mono ? 1 : 8;
            filters = PNG_FILTER_NONE; // filters do not help palette pictures
            // The palette comes from the first band only.
            QList<QRgb> table = band.colorTable();
            const int entries = kind == RowKind::Mono ? 2 : 256;
            // Indexes beyond the table read back as black, as they do from Qt's own files.
            while (table.size() < entries)
                table.append(qRgb(0, 0, 0));
            // Longer tables are cut to the entries the bit depth can address: 2 for Mono, 256 for
            // Indexed8.
            table.resize(entries);
            int lastTransparent = -1;
            for (int i = 0; i < entries; ++i) {
                const QRgb colour = table.at(i);
                palette.push_back({png_byte(qRed(colour)), png_byte(qGreen(colour)), png_byte(qBlue(colour))});
                alphas.push_back(png_byte(qAlpha(colour)));
                if (qAlpha(colour) != 255)
                    lastTransparent = i;
            }
            // tRNS needs entries only up to the last entry that is not opaque. For example, alphas
            // 255, 0, 255, 255 give two entries, and a fully opaque palette gives none.
            alphas.resize(size_t(lastTransparent + 1));
        }
        if (!writeHeader(s.png, s.info, png_uint_32(s.size.width()), png_uint_32(s.size.height()), bitDepth, colorType,
                         filters, palette.data(), int(palette.size()), alphas.data(), int(alphas.size()), s.dotsX,
                         s.dotsY, kind))
            fail(s.output);
    }
    // One libpng call per row of the possibly converted band; a failure at any row ends through
    // fail.
    for (int y = 0; y < rows->height(); ++y)
        if (!writeRow(s.png, rows->constScanLine(y)))
            fail(s.output);
    s.rowsWritten += band.height();
}

QByteArray TPngEncoder::Finish()
{
    State &s = *m_state;
    // A file with missing rows is never closed. With a file writer the returned bytes are empty,
    // since everything went to write.
    if (s.rowsWritten != s.size.height())
        throw EVantrixError(QStringLiteral("The picture cannot be encoded as PNG: rows are missing"));
    if (!writeEnd(s.png, s.info))
        fail(s.output);
    return std::move(s.output.bytes);
}

QByteArray EncodePng(const QImage &picture)
{
    // The picture's own format and resolution are used, and one band holds all of it.
    TPngEncoder encoder(picture.size(), picture.format(), picture.dotsPerMeterX(), picture.dotsPerMeterY());
    encoder.WriteRows(picture);
    return encoder.Finish();
}
