#pragma once

#include "support/environment.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

/// How pictures are compressed into PNG files: the "Up" row filter and zlib level 4 take well
/// under half the time of the library defaults (adaptive filters, level 6) on drawn diagrams, in
/// files of about the same size. The one place that chooses it.
inline constexpr int PngCompressionLevel = 4;

/// Writes a PNG image row by row, into memory or piece by piece into a file, so a large picture
/// can be handed over in bands. The pixels read back are those of the images given; the
/// resolution goes into a pHYs chunk. Rows may be of any length. Failures throw EVantrixError.
class TPngEncoder
{
public:
    /// A picture of size in the colours of format (any QImage format; indexed ones keep their
    /// palette, the colour table of the first band); dotsPerMeter 0 writes no resolution.
    /// Into memory: Finish returns the file's bytes.
    TPngEncoder(QSize size, QImage::Format format, int dotsPerMeterX, int dotsPerMeterY);
    /// The same into write; a write that fails ends the encoding with an EFileError without a
    /// message (the writer knows why), and Finish returns nothing.
    TPngEncoder(const FileChunkWriter &write, QSize size, QImage::Format format, int dotsPerMeterX,
                int dotsPerMeterY);
    ~TPngEncoder();
    TPngEncoder(const TPngEncoder &) = delete;
    TPngEncoder &operator=(const TPngEncoder &) = delete;

    /// The next rows: every band as wide as the picture, in the format given, top to bottom.
    void WriteRows(const QImage &band);
    /// Ends the file once every row was written; its bytes when it was made in memory.
    QByteArray Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// The whole picture as PNG bytes, through TPngEncoder.
QByteArray EncodePng(const QImage &picture);
