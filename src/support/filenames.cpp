/*
 * Turns arbitrary names into file names for one folder. SafeFileName removes separators, control
 * characters and a leading dot. UniqueFileNames remembers the encoded bytes of every name it hands
 * out or is given through reserve(), and next() tries " (2)", " (3)" and so on until the bytes are
 * new. It also cuts the base so that base, suffix and ending together fit the folder's name limit.
 */
#include "support/filenames.h"

#include <QFile>

#include <unistd.h>

namespace {

/// The longest start of name whose file-name bytes fit into room; whole characters only.
QString cutToBytes(const QString &name, qsizetype room)
{
    // Counts encoded bytes one character at a time and stops before the first character that would
    // pass room. With UTF-8 names and room 3, "aéb" keeps "aé" (1 + 2 bytes).
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        // A surrogate pair is measured and kept as one character, so a cut never splits it.
        const qsizetype step = name.at(end).isHighSurrogate() && end + 1 < name.size()
                && name.at(end + 1).isLowSurrogate() ? 2 : 1;
        used += QFile::encodeName(name.mid(end, step)).size();
        if (used > room)
            break;
        end += step;
    }
    return name.left(end);
}

} // namespace

QString SafeFileName(QString name)
{
    // A backslash becomes "_" as well, so "a\b" and "a/b" both give "a_b".
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("_") : name;
}

UniqueFileNames::UniqueFileNames(const QString &folder, const QString &ending) : m_ending(ending)
{
    // pathconf gives -1 when it fails and may report no limit; both cases fall back to 255 bytes.
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    m_limit = limit > 0 ? limit : 255;
}

QString UniqueFileNames::next(const QString &proposed)
{
    const QString base = SafeFileName(proposed);
    const qsizetype endingBytes = QFile::encodeName(m_ending).size();
    // The suffix grows with the number, so room shrinks with it. "a/b" gives "a_b.txt" the first
    // time and "a_b (2).txt" the second.
    for (int number = 1;; ++number) {
        const QString suffix = number == 1 ? QString() : QStringLiteral(" (%1)").arg(number);
        const qsizetype room = m_limit - endingBytes - QFile::encodeName(suffix).size();
        const QString name = cutToBytes(base, room) + suffix + m_ending;
        // The bytes on disk decide: names that differ only in characters the file name
        // cannot hold are the same file.
        if (!m_used.contains(QFile::encodeName(name))) {
            m_used.insert(QFile::encodeName(name));
            return name;
        }
    }
}

void UniqueFileNames::reserve(const QString &name)
{
    m_used.insert(QFile::encodeName(name));
}
