#include "options/options.h"

#include "options/optionchanges.h"
#include "quantification/quantification.h"
#include "appearance/graphicsoptions.h"
#include "settings/settingsstore.h"
#include "settings/terminology.h"
#include "settings/terms.h"
#include "support/errors.h"
#include "support/fileformat.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <QDir>

#include <new>

bool KeepOptionsLocal = true;
bool KeepOptionsProject = true;

void ResetOptionsGlobals()
{
    KeepOptionsLocal = true;
    KeepOptionsProject = true;
}

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

void readBool(const TGenericSettings &store, const QString &name, bool &target)
{
    QString text;
    if (!store.GetSettings(name, text))
        return;
    try {
        target = StrToBool(text);
    } catch (const EConvertError &error) {
        throw EConvertError(QStringLiteral("The option %1 is not True or False: %2").arg(name, error.message()));
    }
}

void readList(const TGenericSettings &store, const QString &name, QStringList &target)
{
    QString text;
    if (!store.GetSettings(name, text))
        return;
    QStringList entries;
    quantListFromText(text, entries);
    if (entries.size() > MaxClassListEntries) {
        MessageDlg(QStringLiteral("The option \"%1\" holds %2 entries, more than the %3 a list may have; it is not read.")
                       .arg(name)
                       .arg(entries.size())
                       .arg(MaxClassListEntries),
                   MessageKind::Warning, mbOK);
        return;
    }
    for (const QString &entry : entries) {
        if (entry.size() > MaxTermLength) {
            MessageDlg(QStringLiteral("The option \"%1\" holds an entry of %2 characters, more than the %3 an entry may "
                                      "have; it is not read.")
                           .arg(name)
                           .arg(entry.size())
                           .arg(MaxTermLength),
                       MessageKind::Warning, mbOK);
            return;
        }
    }
    target = entries;
}

// The kinds of key, each a row maker: the key, the global it sets and what reading needs of it.

TOptionKey recordKey(const char *prefix, TGraphicsElementOptions &record)
{
    return {key(prefix), [&record](const TGenericSettings &store, const QString &name) { record.ReadSettings(store, name); },
            [&record](TGenericSettings &store, const QString &name) { record.WriteSettings(store, name); }};
}

/// An integer in its range (graphicsoptions.h gives the ranges); outside it, its default.
template<class Integer>
TOptionKey intKey(const char *keyName, Integer &global, TOptionRange range, int fallback)
{
    TOptionKey row{key(keyName),
                   [&global, range, fallback](const TGenericSettings &store, const QString &name) {
                       int value = global;
                       ReadIntOption(store, name, range, fallback, value);
                       global = static_cast<Integer>(value);
                   },
                   [&global](TGenericSettings &store, const QString &name) { store.SetSettingsInt(name, global); }};
    row.Range = range;
    row.Default = fallback;
    return row;
}

TOptionKey boolKey(const char *keyName, bool &global)
{
    return {key(keyName), [&global](const TGenericSettings &store, const QString &name) { readBool(store, name, global); },
            [&global](TGenericSettings &store, const QString &name) { store.SetSettings(name, BoolToText(global)); }};
}

/// Colours take every value: only their low three bytes are drawn.
TOptionKey colorKey(const char *keyName, TColor &global)
{
    return {key(keyName),
            [&global](const TGenericSettings &store, const QString &name) {
                int color = global;
                store.GetSettingsInt(name, color);
                global = color;
            },
            [&global](TGenericSettings &store, const QString &name) { store.SetSettingsInt(name, global); }};
}

TOptionKey floatKey(const char *keyName, Extended &global)
{
    return {key(keyName), [&global](const TGenericSettings &store, const QString &name) { store.GetSettingsFloat(name, global); },
            [&global](TGenericSettings &store, const QString &name) { store.SetSettingsFloat(name, global); }};
}

/// A scale kept by its name.
template<class Scale>
TOptionKey scaleKey(const char *keyName, Scale &global, Scale (*fromName)(const QString &), QString (*toName)(Scale))
{
    return {key(keyName),
            [&global, fromName](const TGenericSettings &store, const QString &name) {
                QString text;
                if (store.GetSettings(name, text))
                    global = fromName(text);
            },
            [&global, toName](TGenericSettings &store, const QString &name) { store.SetSettings(name, toName(global)); }};
}

TOptionKey listKey(const char *keyName, QStringList &global)
{
    return {key(keyName), [&global](const TGenericSettings &store, const QString &name) { readList(store, name, global); },
            [&global](TGenericSettings &store, const QString &name) { store.SetSettings(name, quantListToText(global)); }};
}

// Every key of the option set, in the order in which keys are read and written.
const std::vector<TOptionKey> &optionKeys()
{
    static const std::vector<TOptionKey> keys = [] {
        std::vector<TOptionKey> rows = {
            recordKey("BarrierOptions", BarrierOptions),
            recordKey("InitialCondOptions", InitialCondOptions),
            recordKey("IntermediateCondOptions", IntermediateCondOptions),
            recordKey("CriticalCondOptions", CriticalCondOptions),
            recordKey("ConsequenceOptions", ConsequenceOptions),
            recordKey("GateOptions", GateOptions),
            recordKey("EventTreeOptions", EventTreeOptions),
            recordKey("MeasureOptions", MeasureOptions),
            intKey("Margin", Margin, MarginOptionRange, DefaultMargin),
            intKey("ConnectorRadius", ConnectorRadius, ConnectorRadiusOptionRange, DefaultConnectorRadius),
            intKey("SnapSize", SnapSize, SnapSizeOptionRange, DefaultSnapSize),
            intKey("ArrowAlign", ArrowAlign, ArrowAlignOptionRange, DefaultArrowAlign),
            scaleKey("FailureQuantification", FailureQuantification, FailureQuantFromName, FailureQuantName),
            scaleKey("EventQuantification", EventQuantification, EventQuantFromName, EventQuantName),
            scaleKey("ConditionQuantification", ConditionQuantification, ConditionQuantFromName, ConditionQuantName),
            scaleKey("ConsequenceQuantification", ConsequenceQuantification, ConsequenceQuantFromName,
                     ConsequenceQuantName),
            // A standard consequence scale brings its own severities; only free text keeps a list.
            {key("SeverityList"),
             [](const TGenericSettings &store, const QString &name) {
                 if (ConsequenceQuantification != csqFreeText)
                     FillStandardSeverityList();
                 else
                     readList(store, name, SeverityList);
             },
             [](TGenericSettings &store, const QString &name) {
                 if (ConsequenceQuantification == csqFreeText)
                     store.SetSettings(name, quantListToText(SeverityList));
             }},
            listKey("FrequencyClassList", FrequencyClassList),
            listKey("FrequencyClassNames", FrequencyClassNames),
            {key("MatrixColorString"),
             [](const TGenericSettings &store, const QString &name) {
                 QString matrix;
                 if (store.GetSettings(name, matrix)) {
                     MatrixColorString = matrix;
                     MatrixStringToArray();
                 }
             },
             [](TGenericSettings &store, const QString &name) { store.SetSettings(name, MatrixColorString); }},
            boolKey("MatrixColorsConseq", MatrixColorsConseq),
            boolKey("ShowProbabilityInGraph", ShowProbabilityInGraph),
            boolKey("ShowMarkDependency", ShowMarkDependency),
            {key("ShowMarkDependencyString"),
             [](const TGenericSettings &store, const QString &name) {
                 ReadTextOption(store, name, MaxAppearanceTextLength, DefaultMarkDependencyString.toString(),
                                ShowMarkDependencyString);
             },
             [](TGenericSettings &store, const QString &name) { store.SetSettings(name, ShowMarkDependencyString); }},
            boolKey("ShowMeasuresInGraph", ShowMeasuresInGraph),
            boolKey("KeepOptionsProject", KeepOptionsProject),
            colorKey("clMatrixRed", clMatrixRed),
            colorKey("clMatrixYellow", clMatrixYellow),
            colorKey("clMatrixGreen", clMatrixGreen),
            floatKey("MonthsPerYear", MonthsPerYear),
            floatKey("DaysPerYear", DaysPerYear),
            floatKey("DaysPerWeek", DaysPerWeek),
            floatKey("HoursPerDay", HoursPerDay),
            // Read only: the terminology in force is kept by the terminology dialog.
            {key("Terminology"),
             [](const TGenericSettings &store, const QString &name) {
                 QString terminology;
                 if (store.GetSettings(name, terminology))
                     ApplyLocalTerminology(terminology);
             },
             nullptr},
        };
        return rows;
    }();
    return keys;
}

} // namespace

const std::vector<TOptionKey> &OptionKeys()
{
    return optionKeys();
}

const TOptionKey *OptionKeyOf(const QString &name)
{
    for (const TOptionKey &row : optionKeys())
        if (row.Key == name)
            return &row;
    return nullptr;
}

void ReadOptions(const TGenericSettings &store)
{
    for (const TOptionKey &row : optionKeys())
        row.Read(store, row.Key);
}

void WriteOptions(TGenericSettings &store)
{
    for (const TOptionKey &row : optionKeys())
        if (row.Write)
            row.Write(store, row.Key);
}

void WriteOptionKeys(TGenericSettings &store, const QStringList &names)
{
    for (const QString &name : names)
        if (const TOptionKey *row = OptionKeyOf(name); row && row->Write)
            row->Write(store, row->Key);
}

void SetDefaultOptionSet()
{
    SetDefaultOptions();
    SetDefaultQuantificationOptions();
}

void EnsureLocalOptions()
{
    if (!LocalOptions)
        LocalOptions = std::make_unique<TMySettings>(QStringLiteral("VantraOptions"));
}

namespace {

/// Reads options from one store; a malformed entry is reported and the opening goes on with the
/// keys read before it.
void readOptionsReporting(const TGenericSettings &store, const QString &where)
{
    try {
        ReadOptions(store);
    } catch (const EVantrixError &error) {
        MessageDlg(QStringLiteral("%1: %2").arg(where, error.message()), MessageKind::Error, mbOK);
    }
}

} // namespace

TOpenedProject OpenProjectWithOptions(const QString &fileName)
{
    TOpenedProject opened = LoadProjectFile(fileName);
    try {
        ApplyProjectOptions(opened);
    } catch (const std::bad_alloc &) {
        throw EFileError(NotEnoughMemoryText(QDir::toNativeSeparators(fileName)));
    }
    return opened;
}

void ApplyProjectOptions(TOpenedProject &opened)
{
    ProjectOptions.reset();
    ProjectTerms.reset();
    const TXMLNode root = opened.Document->DocumentElement();
    if (root) {
        ProjectOptions = std::make_unique<TXMLSettings>(QStringLiteral("ProjectSettings"), root);
        ProjectTerms = std::make_unique<TXMLSettings>(QStringLiteral("ProjectTerminology"), root);
    }
    KeepOptionsProject = true;
    SetDefaultOptionSet();
    EnsureLocalOptions();
    try {
        LocalOptions->Load();
    } catch (const EVantrixError &error) {
        MessageDlg(error.message(), MessageKind::Error, mbOK);
    }
    readOptionsReporting(*LocalOptions, QStringLiteral("The local options"));
    if (ProjectOptions) {
        try {
            ProjectOptions->LoadFromXMLNode();
            ProjectTerms->LoadFromXMLNode();
            ApplyTerminology(*ProjectTerms);
        } catch (const EVantrixError &error) {
            MessageDlg(QStringLiteral("The settings of the project: %1").arg(error.message()), MessageKind::Error, mbOK);
        }
    }
    RefreshQuantificationTexts();
    if (ProjectOptions)
        readOptionsReporting(*ProjectOptions, QStringLiteral("The options of the project"));
}

void SetKeepOptionsLocal(bool on)
{
    KeepOptionsLocal = on;
    if (AppSettings) {
        AppSettings->SetSettings(QStringLiteral("KeepOptionsLocal"), BoolToText(on));
        AppSettings->Save();
    }
    EnsureLocalOptions();
    if (on)
        WriteOptions(*LocalOptions);
    else
        LocalOptions->Clear();
    LocalOptions->Save();
}

void StoreOptionEntry(const QString &key, const QString &value)
{
    TGenericSettings change;
    change.SetSettings(key, value);
    MergeOptionChanges(change);
}
