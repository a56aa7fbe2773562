#pragma once

#include "support/mathtools.h"
#include "support/xmltools.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

// Name=value settings. The separator is the first "=" of a line; names match without regard to
// letter case and the first line of a name wins; a line without a name is kept where it is and
// never found; an empty value reads as absent. Typed readers throw EConvertError naming the key
// and the text when the text is no value of that kind.

/// An in-memory list of name=value lines with typed accessors.
class TGenericSettings
{
public:
    TGenericSettings() = default;
    virtual ~TGenericSettings() = default;
    TGenericSettings(const TGenericSettings &) = default;
    TGenericSettings &operator=(const TGenericSettings &) = default;

    /// The lines in order, duplicates and nameless lines included.
    const QStringList &Lines() const { return FSettingsList; }
    /// Replaces every line; one entry per element.
    void SetLines(const QStringList &lines);
    void Clear();
    int Count() const { return int(FSettingsList.size()); }
    /// The file's full path (file stores) or the element name (XML stores).
    const QString &FileName() const { return FFilename; }

    /// True and the value when the name has a non-empty value; value is untouched otherwise.
    bool GetSettings(const QString &name, QString &value) const;
    bool GetSettingsInt(const QString &name, int &value) const;
    bool GetSettingsInt64(const QString &name, qint64 &value) const;
    /// Read in the user's regional number format.
    bool GetSettingsFloat(const QString &name, Extended &value) const;
    /// True only when both name.X and name.Y have values.
    bool GetSettingsPoint(const QString &name, QPoint &value) const;

    /// Replaces the first line of the name (taking the given letter case) or appends one;
    /// an empty value removes an existing line. Throws EConvertError for an empty name or a name
    /// holding "=" or a line break. A value may hold line breaks (a settings file writes them as blanks).
    void SetSettings(const QString &name, const QString &value);
    void SetSettingsInt(const QString &name, int value);
    void SetSettingsInt64(const QString &name, qint64 value);
    /// General format with 15 significant digits and the regional decimal separator.
    void SetSettingsFloat(const QString &name, Extended value);
    /// Sets name.X, then name.Y.
    void SetSettingsPoint(const QString &name, const QPoint &value);

    /// Becomes a copy of the source's lines.
    void Assign(const TGenericSettings &source);
    /// Applies SetSettings for every named line of the source (its first value per name), so an
    /// empty source value removes the entry here; other entries keep their place.
    void Update(const TGenericSettings &source);
    /// Removes the first line of the name, if any.
    void Remove(const QString &name);

    /// Text form of a float as the stores write it.
    static QString FloatToSettingsText(Extended value);
    /// Reads a float written by FloatToSettingsText under the same regional format.
    static bool SettingsTextToFloat(const QString &text, Extended &value);

protected:
    /// Every change of FSettingsList other than through the setters must call this.
    void LinesChanged() { m_indexValid = false; }

    QStringList FSettingsList;
    QString FFilename;

private:
    /// Line index of the first line of the name, -1 when none.
    int IndexOfName(const QString &name) const;
    /// The text after the first "=" of the first line of the name; empty when absent.
    QString RawValue(const QString &name) const;
    void EnsureIndex() const;

    // Case-folded name -> first line of that name. Rebuilt lazily after removals and bulk changes.
    mutable QHash<QString, int> m_index;
    mutable bool m_indexValid = false;
};

/// A store kept in a text file of the application data folder.
class TMySettings : public TGenericSettings
{
public:
    /// Creates the application data folder when missing; does not read the file.
    explicit TMySettings(const QString &NameNoExt);

    /// Replaces the lines by the file's lines when the file exists. Throws EFileError when an
    /// existing file cannot be read.
    void Load();
    /// Writes all lines, each ended by CR LF, atomically; a line break inside a line is written as a
    /// blank. Throws EFileError naming the file.
    void Save() const;

    /// Encodings a settings file is kept in; BOM forms are written back with their mark.
    enum class Encoding { Utf8, Utf8Bom, Utf16LEBom, Utf16BEBom };
    Encoding FileEncoding() const { return m_encoding; }

private:
    Encoding m_encoding = Encoding::Utf8;
};

/// A store kept as the child elements of one element of an XML document:
/// one empty element per entry, named by the entry's name, the value in the attribute "Value".
class TXMLSettings : public TGenericSettings
{
public:
    /// Binds to the first child of parentNode named XMLName, appended when there is none;
    /// does not read it. Throws EConvertError when XMLName is no valid element name, EFileError
    /// when parentNode is no element.
    TXMLSettings(const QString &XMLName, TXMLNode ParentNode);

    TXMLNode Node() const { return FNode; }

    /// Merges the element's children into the store with SetSettings, in document order; a child
    /// whose name is no ASCII XML name is no entry and is left out.
    void LoadFromXMLNode();
    /// Rewrites the element's children from the lines, then the children that are no entries.
    /// Throws EConvertError, leaving the element unchanged, when a name is no valid element name.
    /// Nameless lines have no XML form and are skipped.
    void SaveToXMLNode();

private:
    TXMLNode FNode;
};

/// Program state, in "VantraSettings.txt"; created at program start.
extern std::unique_ptr<TMySettings> AppSettings;
/// The options kept on this computer, in "VantraOptions.txt"; created with the main window.
extern std::unique_ptr<TMySettings> LocalOptions;
/// The options kept in the open project ("ProjectSettings"); empty while no project is open.
extern std::unique_ptr<TXMLSettings> ProjectOptions;
/// The open project's terminology ("ProjectTerminology"); empty while no project is open.
extern std::unique_ptr<TXMLSettings> ProjectTerms;

/// The settings layer as at program start: the four stores released, native terms in force and
/// named "(Native)".
void ResetSettingsGlobals();
