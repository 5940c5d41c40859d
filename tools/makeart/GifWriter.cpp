/*
 * Encodes a QImage as a single-frame GIF89a file. indexColours reduces the image to at most 256
 * palette entries and one index byte per pixel, reserving index 0 for pixels with alpha below 128.
 * writeGif emits the header, palette, optional graphic-control block and image descriptor.
 * compress turns the index bytes into LZW codes, which CodeWriter packs into bits and sub-blocks.
 * The file is built in memory and written through QSaveFile, so a failed write does not leave a
 * half-written file.
 */
#include "GifWriter.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QSaveFile>

#include <algorithm>

namespace {

// GIF LZW codes are at most 12 bits wide, so the table holds 4096 codes.
constexpr int MaxCodes = 4096;

// A palette for the picture and each pixel's index into it.
struct Indexed {
    QList<QRgb> palette;
    // Either -1, for no transparent pixels, or 0, the reserved slot.
    int transparent = -1;
    QByteArray pixels;
};

// Squared RGB distance, ignoring alpha; at most 3 * 255² = 195075, which fits an int.
int distance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// The picture's own colours when they fit the palette; else the most
// frequent ones, every other colour taking its nearest among them.
Indexed indexColours(const QImage &source)
{
    // Converted so every scanline can be read as an array of QRgb.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Indexed out;
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                out.transparent = 0;
            else
                ++counts[line[x] | 0xff000000u];
        }
    }
    if (out.transparent == 0)
        out.palette << qRgb(0, 0, 0);
    QList<QRgb> byCount = counts.keys();
    // Sorts by count descending, with ties broken by value, so the palette does not depend on
    // QHash's iteration order.
    std::sort(byCount.begin(), byCount.end(), [&counts](QRgb a, QRgb b) {
        return counts.value(a) != counts.value(b) ? counts.value(a) > counts.value(b) : a < b;
    });
    // Keeps at most 256 entries including the transparent slot; 300 colours plus transparency keep
    // the top 255.
    byCount.resize(qMin<qsizetype>(byCount.size(), 256 - out.palette.size()));
    QHash<QRgb, int> index;
    for (QRgb c : byCount) {
        index.insert(c, int(out.palette.size()));
        out.palette << c;
    }
    // Skips the transparent slot, and on ties keeps the lower index. It caches each answer in
    // index, so a dropped colour is searched only once.
    const auto nearest = [&](QRgb c) {
        int best = out.transparent == 0 ? 1 : 0;
        for (int i = best; i < out.palette.size(); ++i) {
            if (distance(out.palette[i], c) < distance(out.palette[best], c))
                best = i;
        }
        index.insert(c, best);
        return best;
    };
    out.pixels.reserve(qsizetype(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x] | 0xff000000u;
            // Transparent pixels take out.transparent, which is 0 whenever any such pixel exists.
            int i = out.transparent;
            if (qAlpha(line[x]) >= 128) {
                const auto found = index.constFind(c);
                i = found != index.constEnd() ? found.value() : nearest(c);
            }
            out.pixels.append(char(i));
        }
    }
    if (out.palette.isEmpty())
        out.palette << qRgb(0, 0, 0);
    return out;
}

// Codes of variable width, packed from the lowest bit on, in sub-blocks of
// at most 255 bytes.
class CodeWriter
{
public:
    void put(int code, int width)
    {
        // Puts the code above the pending bits and flushes whole bytes lowest first. At most 7
        // bits stay pending, so a 12-bit code needs no more than 19 of the 32 bits.
        m_bits |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(char(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        // The last partial byte is written with its unused high bits zero.
        if (m_count > 0)
            m_bytes.append(char(m_bits & 0xff));
        QByteArray blocks;
        // Each sub-block is a length byte followed by up to 255 data bytes; 600 bytes become
        // blocks of 255, 255 and 90. The zero-length block ends the data.
        for (qsizetype i = 0; i < m_bytes.size(); i += 255) {
            const QByteArray part = m_bytes.mid(i, 255);
            blocks.append(char(part.size()));
            blocks.append(part);
        }
        blocks.append('\0');
        return blocks;
    }

private:
    QByteArray m_bytes;
    quint32 m_bits = 0;
    int m_count = 0;
};

QByteArray compress(const QByteArray &pixels, int minCodeSize)
{
    // With minCodeSize 2, clear is 4, end is 5, the first free code is 6 and codes start 3 bits
    // wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    CodeWriter out;
    // A prefix code is at most 4095, so the key fits in 20 bits.
    QHash<quint32, int> table;   // (prefix code << 8 | pixel) -> code
    int next = end + 1;
    int width = minCodeSize + 1;
    out.put(clear, width);
    // Needs at least one pixel; writeGif rejects null images before calling this.
    int prefix = quint8(pixels.at(0));
    for (qsizetype i = 1; i < pixels.size(); ++i) {
        const int pixel = quint8(pixels.at(i));
        const quint32 key = (quint32(prefix) << 8) | quint32(pixel);
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            prefix = found.value();
            continue;
        }
        // The known string's code is written at the current width, then the new entry is added.
        // Width grows when next reaches 2^width, e.g. from 3 to 4 bits as code 8 is assigned.
        out.put(prefix, width);
        if (next < MaxCodes) {
            if (next == (1 << width))
                ++width;
            table.insert(key, next++);
        } else {
            // With the table full, a clear code resets both encoder and decoder to the starting
            // width and codes.
            out.put(clear, width);
            table.clear();
            next = end + 1;
            width = minCodeSize + 1;
        }
        prefix = pixel;
    }
    // Flushes the pending string, then marks the end.
    out.put(prefix, width);
    out.put(end, width);
    return out.finish();
}

// GIF stores 16-bit values low byte first.
void putWord(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

} // namespace

bool writeGif(const QImage &image, const QString &fileName, QString *error)
{
    // Dimensions must fit the 16-bit fields.
    if (image.isNull() || image.width() > 0xffff || image.height() > 0xffff) {
        *error = QStringLiteral("no picture to write");
        return false;
    }
    const Indexed indexed = indexColours(image);
    // The smallest power of two holding the palette, at least 2; five colours give 3 bits and an
    // 8-entry table.
    int bits = 1;
    while ((1 << bits) < indexed.palette.size())
        ++bits;
    QByteArray gif("GIF89a");
    putWord(gif, image.width());
    putWord(gif, image.height());
    // The top bit flags a global table; colour resolution and table size are both stored as bits -
    // 1.
    gif.append(char(0x80 | ((bits - 1) << 4) | (bits - 1)));   // global colour table
    gif.append('\0');                                            // background index
    gif.append('\0');                                            // pixel aspect
    // Pads the table with black up to 2^bits entries.
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = i < indexed.palette.size() ? indexed.palette[i] : qRgb(0, 0, 0);
        gif.append(char(qRed(c)));
        gif.append(char(qGreen(c)));
        gif.append(char(qBlue(c)));
    }
    if (indexed.transparent >= 0) {
        gif.append("\x21\xf9\x04\x01", 4);   // graphic control: transparency on
        // Delay time 0, then the transparent index and the block terminator.
        putWord(gif, 0);
        gif.append(char(indexed.transparent));
        gif.append('\0');
    }
    gif.append('\x2c');
    putWord(gif, 0);
    putWord(gif, 0);
    putWord(gif, image.width());
    putWord(gif, image.height());
    gif.append('\0');
    // GIF requires a minimum code size of at least 2, so a 1-bit palette still uses 2.
    const int minCodeSize = qMax(2, bits);
    gif.append(char(minCodeSize));
    gif.append(compress(indexed.pixels, minCodeSize));
    gif.append('\x3b');

    QSaveFile file(fileName);
    // commit replaces the target only after every byte is written.
    if (!file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
