#include "settings/settingsstore.h"

#include "settings/globaltexts.h"
#include "settings/terms.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/strlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>
#include <type_traits>

std::unique_ptr<TMySettings> AppSettings;
std::unique_ptr<TMySettings> LocalOptions;
std::unique_ptr<TXMLSettings> ProjectOptions;
std::unique_ptr<TXMLSettings> ProjectTerms;

void ResetSettingsGlobals()
{
    ProjectTerms.reset();
    ProjectOptions.reset();
    LocalOptions.reset();
    AppSettings.reset();
    RestoreNativeTerms();
    CurrentTermsName = GlobalTexts::NativeTermsName.toString();
}

namespace {

const QChar kSeparator = QLatin1Char('=');

QString FoldName(QStringView name)
{
    return name.toString().toCaseFolded();
}

bool HasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString LineBreaksAsBlanks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

[[noreturn]] void ThrowNotA(const QString &kind, const QString &name, const QString &text)
{
    throw EConvertError(QStringLiteral("The setting %1 holds %2, which is not a valid %3.")
                            .arg(Quoted(name), Quoted(text), kind));
}

} // namespace

// --- TGenericSettings ------------------------------------------------------------------------

void TGenericSettings::SetLines(const QStringList &lines)
{
    FSettingsList = lines;
    LinesChanged();
}

void TGenericSettings::Clear()
{
    FSettingsList.clear();
    LinesChanged();
}

void TGenericSettings::EnsureIndex() const
{
    if (m_indexValid)
        return;
    m_index.clear();
    m_index.reserve(FSettingsList.size());
    // Backwards, so that the first line of a name is the one left in the index.
    for (qsizetype i = FSettingsList.size() - 1; i >= 0; --i) {
        const QString &line = FSettingsList.at(i);
        const qsizetype p = line.indexOf(kSeparator);
        if (p > 0)
            m_index.insert(FoldName(QStringView(line).left(p)), int(i));
    }
    m_indexValid = true;
}

int TGenericSettings::IndexOfName(const QString &name) const
{
    if (name.isEmpty())
        return -1;
    EnsureIndex();
    return m_index.value(FoldName(name), -1);
}

QString TGenericSettings::RawValue(const QString &name) const
{
    const int i = IndexOfName(name);
    if (i < 0)
        return QString();
    const QString &line = FSettingsList.at(i);
    return line.mid(line.indexOf(kSeparator) + 1);
}

bool TGenericSettings::GetSettings(const QString &name, QString &value) const
{
    const QString found = RawValue(name);
    if (found.isEmpty())
        return false;
    value = found;
    return true;
}

namespace {

/// The value of name read as a T: false when it has none, EConvertError naming the kind when it
/// is no T; value is untouched unless read.
template<class T> bool getSettingsNumber(const TGenericSettings &store, const QString &name, T &value)
{
    QString text;
    if (!store.GetSettings(name, text))
        return false;
    bool ok = false;
    T number = 0;
    if constexpr (std::is_same_v<T, int>)
        number = text.toInt(&ok, 10);
    else if constexpr (std::is_same_v<T, qint64>)
        number = text.toLongLong(&ok, 10);
    else
        ok = TGenericSettings::SettingsTextToFloat(text, number);
    if (!ok) {
        if constexpr (std::is_same_v<T, int>)
            ThrowNotA(QStringLiteral("integer"), name, text);
        else if constexpr (std::is_same_v<T, qint64>)
            ThrowNotA(QStringLiteral("64-bit integer"), name, text);
        else
            ThrowNotA(QStringLiteral("number in the regional number format (decimal separator %1)")
                          .arg(Quoted(QLocale().decimalPoint())),
                      name, text);
    }
    value = number;
    return true;
}

} // namespace

bool TGenericSettings::GetSettingsInt(const QString &name, int &value) const
{
    return getSettingsNumber(*this, name, value);
}

bool TGenericSettings::GetSettingsInt64(const QString &name, qint64 &value) const
{
    return getSettingsNumber(*this, name, value);
}

bool TGenericSettings::GetSettingsFloat(const QString &name, Extended &value) const
{
    return getSettingsNumber(*this, name, value);
}

bool TGenericSettings::GetSettingsPoint(const QString &name, QPoint &value) const
{
    const QString nameX = name + QStringLiteral(".X");
    const QString nameY = name + QStringLiteral(".Y");
    if (RawValue(nameX).isEmpty() || RawValue(nameY).isEmpty())
        return false;
    int x = 0;
    int y = 0;
    GetSettingsInt(nameX, x);
    GetSettingsInt(nameY, y);
    value = QPoint(x, y);
    return true;
}

void TGenericSettings::SetSettings(const QString &name, const QString &value)
{
    if (name.isEmpty() || name.contains(kSeparator) || HasLineBreak(name))
        throw EConvertError(QStringLiteral("%1 cannot be the name of a setting: a name must not be empty "
                                           "and must not hold \"=\" or a line break.")
                                .arg(Quoted(name)));
    // A value may hold line breaks: XML stores keep them as they are, and a settings file writes
    // them as blanks (TMySettings::Save), so one odd value never stops a store from being read.
    const int i = IndexOfName(name);
    if (i < 0) {
        FSettingsList.append(name + kSeparator + value);
        // The index is valid here (IndexOfName built it) and the name was absent.
        m_index.insert(FoldName(name), int(FSettingsList.size() - 1));
    } else if (value.isEmpty()) {
        FSettingsList.removeAt(i);
        LinesChanged();
    } else {
        FSettingsList[i] = name + kSeparator + value;
    }
}

void TGenericSettings::SetSettingsInt(const QString &name, int value)
{
    SetSettings(name, QString::number(value));
}

void TGenericSettings::SetSettingsInt64(const QString &name, qint64 value)
{
    SetSettings(name, QString::number(value));
}

void TGenericSettings::SetSettingsFloat(const QString &name, Extended value)
{
    SetSettings(name, FloatToSettingsText(value));
}

void TGenericSettings::SetSettingsPoint(const QString &name, const QPoint &value)
{
    SetSettingsInt(name + QStringLiteral(".X"), value.x());
    SetSettingsInt(name + QStringLiteral(".Y"), value.y());
}

void TGenericSettings::Assign(const TGenericSettings &source)
{
    if (&source == this)
        return;
    FSettingsList = source.FSettingsList;
    LinesChanged();
}

void TGenericSettings::Update(const TGenericSettings &source)
{
    if (&source == this)
        return;
    for (const QString &line : source.FSettingsList) {
        const qsizetype p = line.indexOf(kSeparator);
        if (p <= 0)
            continue; // a nameless line is no entry to merge
        const QString name = line.left(p);
        SetSettings(name, source.RawValue(name));
    }
}

void TGenericSettings::Remove(const QString &name)
{
    const int i = IndexOfName(name);
    if (i < 0)
        return;
    FSettingsList.removeAt(i);
    LinesChanged();
}

QString TGenericSettings::FloatToSettingsText(Extended value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The fixed form has "." as its only separator; the stores write the regional one.
    QString text = FloatToStrUS(value);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

bool TGenericSettings::SettingsTextToFloat(const QString &text, Extended &value)
{
    QLocale locale;
    // A group separator would let "1.5" read as 15 under a locale whose decimal separator is ",".
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = locale.toDouble(text, &ok);
    // "NaN" and "inf" read as numbers here, but no option may hold one.
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

// --- TMySettings -----------------------------------------------------------------------------

TMySettings::TMySettings(const QString &NameNoExt)
{
    const QString folder = AppDataFolder();
    // A folder that cannot be made here shows up as a file error when saving.
    QDir().mkpath(folder);
    FFilename = folder + QLatin1Char('/') + NameNoExt + QStringLiteral(".txt");
}

namespace {

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

void TMySettings::Load()
{
    // A dangling link counts as missing too, as for an absent file.
    if (!QFileInfo::exists(FFilename))
        return;
    QByteArray bytes;
    QString reason;
    if (!ReadFileContents(FFilename, SettingsFileSizeLimit, bytes, &reason))
        throw EFileError(QStringLiteral("The settings file %1 cannot be read: %2")
                             .arg(Quoted(QDir::toNativeSeparators(FFilename)), reason));

    Encoding encoding = Encoding::Utf8;
    QStringConverter::Encoding decoderEncoding = QStringConverter::Utf8;
    qsizetype bomSize = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8Bom;
        bomSize = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = Encoding::Utf16LEBom;
        decoderEncoding = QStringConverter::Utf16LE;
        bomSize = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = Encoding::Utf16BEBom;
        decoderEncoding = QStringConverter::Utf16BE;
        bomSize = 2;
    }
    const QByteArray body = bytes.mid(bomSize);
    QStringDecoder decoder(decoderEncoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError() && encoding == Encoding::Utf8) {
        // Not UTF-8: an 8-bit file from another system. Latin-1 keeps every byte as a character.
        text = QString::fromLatin1(body);
    }
    FSettingsList = SplitTextLines(text);
    LinesChanged();
    m_encoding = encoding;
}

void TMySettings::Save() const
{
    QString text;
    qsizetype size = 0;
    for (const QString &line : FSettingsList)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : FSettingsList) {
        // A value taken over from an XML store may hold line breaks, which would split its line
        // here; it is written with blanks in their place so that the file reads back line by line.
        text += HasLineBreak(line) ? LineBreaksAsBlanks(line) : line;
        text += QStringLiteral("\r\n");
    }

    QByteArray bytes;
    switch (m_encoding) {
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    case Encoding::Utf8Bom:
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case Encoding::Utf16LEBom:
    case Encoding::Utf16BEBom: {
        QStringEncoder encoder(m_encoding == Encoding::Utf16LEBom ? QStringConverter::Utf16LE
                                                                  : QStringConverter::Utf16BE,
                               QStringConverter::Flag::WriteBom);
        bytes = encoder.encode(text);
        break;
    }
    }

    QString error;
    if (!WriteFileAtomically(FFilename, bytes, &error))
        throw EFileError(QStringLiteral("The settings file %1 could not be saved: %2")
                             .arg(Quoted(QDir::toNativeSeparators(FFilename)), error));
}

// --- TXMLSettings ----------------------------------------------------------------------------

TXMLSettings::TXMLSettings(const QString &XMLName, TXMLNode ParentNode)
{
    if (!IsXMLName(XMLName))
        throw EConvertError(QStringLiteral("%1 cannot be the name of a settings element: it is no valid XML name.")
                                .arg(Quoted(XMLName)));
    if (ParentNode.type() != pugi::node_element)
        throw EFileError(QStringLiteral("There is no XML element to keep the settings %1 in.")
                             .arg(Quoted(XMLName)));
    FNode = FindOrAddChild(ParentNode, XMLName.toUtf8().constData());
    FFilename = XMLName;
}

namespace {

/// Every key of a store is an ASCII XML name. An element under another name (a letter beyond
/// ASCII, bytes that are no UTF-8) is no entry: loading leaves it out and saving keeps it, so such
/// an element neither stops the store from being saved nor is lost.
bool IsEntryElement(TXMLNode child)
{
    return child.type() == pugi::node_element && IsXMLName(LocalName(child));
}

} // namespace

void TXMLSettings::LoadFromXMLNode()
{
    for (TXMLNode child = FNode.first_child(); child; child = child.next_sibling()) {
        if (IsEntryElement(child))
            SetSettings(LocalName(child), ReadAttributeText(child, "Value"));
    }
}

void TXMLSettings::SaveToXMLNode()
{
    struct Entry
    {
        QByteArray name;
        QString value;
    };
    QList<Entry> entries;
    entries.reserve(FSettingsList.size());
    // Check every name before touching the element, so a bad one leaves the document as it was.
    for (const QString &line : FSettingsList) {
        const qsizetype p = line.indexOf(kSeparator);
        if (p <= 0)
            continue;
        const QString name = line.left(p);
        if (!IsXMLName(name))
            throw EConvertError(QStringLiteral("The setting %1 cannot be written into the element %2: "
                                               "its name is no valid XML name.")
                                    .arg(Quoted(name), Quoted(FFilename)));
        entries.append({name.toUtf8(), line.mid(p + 1)});
    }
    ReplaceChildrenIfChanged(FNode, [&](TXMLNode scratch) {
        for (const Entry &entry : entries)
            SetAttribute(AddChild(scratch, entry.name.constData()), "Value", entry.value);
        for (TXMLNode child = FNode.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && !IsEntryElement(child))
                scratch.append_copy(child);
    });
}
