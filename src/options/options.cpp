/*
 * Reads and writes the program's global options through a settings store, and loads them when a
 * project opens. ReadOptions and WriteOptions walk the same keys: the appearance records in
 * kRecords order, then layout integers, quantification names, class lists, matrix colours, display
 * flags and time units. ApplyProjectOptions sets the defaults, loads and reads the local options,
 * then reads the project's options last. KeepOptionsLocal and KeepOptionsProject decide where
 * MergeOptionChanges puts later changes.
 */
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

// Whether merged option changes also go to the local options file; ResetOptionsGlobals sets both
// flags back to true.
bool KeepOptionsLocal = true;
bool KeepOptionsProject = true;

void ResetOptionsGlobals()
{
    KeepOptionsLocal = true;
    KeepOptionsProject = true;
}

namespace {

// Pairs a settings key prefix with the global record stored under it.
struct RecordKey
{
    const char *prefix;
    TGraphicsElementOptions *record;
};

// The order in which the records are read and written.
const RecordKey kRecords[] = {
    {"BarrierOptions", &BarrierOptions},
    {"InitialCondOptions", &InitialCondOptions},
    {"IntermediateCondOptions", &IntermediateCondOptions},
    {"CriticalCondOptions", &CriticalCondOptions},
    {"ConsequenceOptions", &ConsequenceOptions},
    {"GateOptions", &GateOptions},
    {"EventTreeOptions", &EventTreeOptions},
    {"MeasureOptions", &MeasureOptions},
};

// Every shown key is an ASCII literal, so Latin-1 decoding keeps it exactly as written.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

/// An integer option in its range (graphicsoptions.h gives the ranges); outside it, its default.
void readInt(const TGenericSettings &store, const char *name, TOptionRange range, int fallback, int &target)
{
    ReadIntOption(store, key(name), range, fallback, target);
}

// A missing key leaves target unchanged. Text that is not a boolean is rethrown as an
// EConvertError naming the option, which leaves ReadOptions, so the keys after it are not read.
void readBool(const TGenericSettings &store, const char *name, bool &target)
{
    QString text;
    if (!store.GetSettings(key(name), text))
        return;
    try {
        target = StrToBool(text);
    } catch (const EConvertError &error) {
        throw EConvertError(QStringLiteral("The option %1 is not True or False: %2").arg(key(name), error.message()));
    }
}

void readFloat(const TGenericSettings &store, const char *name, Extended &target)
{
    store.GetSettingsFloat(key(name), target);
}

void readList(const TGenericSettings &store, const char *name, QStringList &target)
{
    QString text;
    if (!store.GetSettings(key(name), text))
        return;
    QStringList entries;
    quantListFromText(text, entries);
    // Too many entries: the whole list is refused with a warning, and target keeps its old value.
    if (entries.size() > MaxClassListEntries) {
        MessageDlg(QStringLiteral("The option \"%1\" holds %2 entries, more than the %3 a list may have; it is not read.")
                       .arg(key(name))
                       .arg(entries.size())
                       .arg(MaxClassListEntries),
                   MessageKind::Warning, mbOK);
        return;
    }
    for (const QString &entry : entries) {
        if (entry.size() > MaxTermLength) {
            MessageDlg(QStringLiteral("The option \"%1\" holds an entry of %2 characters, more than the %3 an entry may "
                                      "have; it is not read.")
                           .arg(key(name))
                           .arg(entry.size())
                           .arg(MaxTermLength),
                       MessageKind::Warning, mbOK);
            return;
        }
    }
    // Only a list that passed both checks replaces target.
    target = entries;
}

void writeBool(TGenericSettings &store, const char *name, bool value)
{
    store.SetSettings(key(name), BoolToText(value));
}

} // namespace

void ReadOptions(const TGenericSettings &store)
{
    // The records come first, each under its own prefix.
    for (const RecordKey &record : kRecords)
        record.record->ReadSettings(store, key(record.prefix));

    readInt(store, "Margin", MarginOptionRange, DefaultMargin, Margin);
    readInt(store, "ConnectorRadius", ConnectorRadiusOptionRange, DefaultConnectorRadius, ConnectorRadius);
    readInt(store, "SnapSize", SnapSizeOptionRange, DefaultSnapSize, SnapSize);
    // ArrowAlign is a byte global, so it is read through an int and narrowed back afterwards.
    int arrowAlign = ArrowAlign;
    readInt(store, "ArrowAlign", ArrowAlignOptionRange, DefaultArrowAlign, arrowAlign);
    ArrowAlign = static_cast<unsigned char>(arrowAlign);

    QString name;
    // Quantification kinds are read by name; a missing key keeps the current kind.
    if (store.GetSettings(key("FailureQuantification"), name))
        FailureQuantification = FailureQuantFromName(name);
    if (store.GetSettings(key("EventQuantification"), name))
        EventQuantification = EventQuantFromName(name);
    if (store.GetSettings(key("ConditionQuantification"), name))
        ConditionQuantification = ConditionQuantFromName(name);
    if (store.GetSettings(key("ConsequenceQuantification"), name))
        ConsequenceQuantification = ConsequenceQuantFromName(name);

    // Runs after the quantification names because it depends on them: only free-text mode reads
    // the severity list, and every other mode rebuilds the standard one.
    if (ConsequenceQuantification != csqFreeText)
        FillStandardSeverityList();
    else
        readList(store, "SeverityList", SeverityList);
    readList(store, "FrequencyClassList", FrequencyClassList);
    readList(store, "FrequencyClassNames", FrequencyClassNames);
    QString matrix;
    // The colour string is turned into its array only when the key exists.
    if (store.GetSettings(key("MatrixColorString"), matrix)) {
        MatrixColorString = matrix;
        MatrixStringToArray();
    }

    readBool(store, "MatrixColorsConseq", MatrixColorsConseq);
    readBool(store, "ShowProbabilityInGraph", ShowProbabilityInGraph);
    readBool(store, "ShowMarkDependency", ShowMarkDependency);
    ReadTextOption(store, key("ShowMarkDependencyString"), MaxAppearanceTextLength,
                   DefaultMarkDependencyString.toString(), ShowMarkDependencyString);
    readBool(store, "ShowMeasuresInGraph", ShowMeasuresInGraph);
    readBool(store, "KeepOptionsProject", KeepOptionsProject);

    // Colours take every value: only their low three bytes are drawn.
    int color = clMatrixRed;
    store.GetSettingsInt(key("clMatrixRed"), color);
    clMatrixRed = color;
    color = clMatrixYellow;
    store.GetSettingsInt(key("clMatrixYellow"), color);
    clMatrixYellow = color;
    color = clMatrixGreen;
    store.GetSettingsInt(key("clMatrixGreen"), color);
    clMatrixGreen = color;

    readFloat(store, "MonthsPerYear", MonthsPerYear);
    readFloat(store, "DaysPerYear", DaysPerYear);
    readFloat(store, "DaysPerWeek", DaysPerWeek);
    readFloat(store, "HoursPerDay", HoursPerDay);

    // The terminology is applied last, after every option has been read.
    QString terminology;
    if (store.GetSettings(key("Terminology"), terminology))
        ApplyLocalTerminology(terminology);
}

// Writes the keys ReadOptions reads, in the same order, except Terminology; SeverityList is
// written only in free-text mode, the one mode in which it is read.
void WriteOptions(TGenericSettings &store)
{
    for (const RecordKey &record : kRecords)
        record.record->WriteSettings(store, key(record.prefix));
    store.SetSettingsInt(key("Margin"), Margin);
    store.SetSettingsInt(key("ConnectorRadius"), ConnectorRadius);
    store.SetSettingsInt(key("SnapSize"), SnapSize);
    store.SetSettingsInt(key("ArrowAlign"), ArrowAlign);
    store.SetSettings(key("FailureQuantification"), FailureQuantName(FailureQuantification));
    store.SetSettings(key("EventQuantification"), EventQuantName(EventQuantification));
    store.SetSettings(key("ConditionQuantification"), ConditionQuantName(ConditionQuantification));
    store.SetSettings(key("ConsequenceQuantification"), ConsequenceQuantName(ConsequenceQuantification));
    if (ConsequenceQuantification == csqFreeText)
        store.SetSettings(key("SeverityList"), quantListToText(SeverityList));
    store.SetSettings(key("FrequencyClassList"), quantListToText(FrequencyClassList));
    store.SetSettings(key("FrequencyClassNames"), quantListToText(FrequencyClassNames));
    store.SetSettings(key("MatrixColorString"), MatrixColorString);
    writeBool(store, "MatrixColorsConseq", MatrixColorsConseq);
    writeBool(store, "ShowProbabilityInGraph", ShowProbabilityInGraph);
    writeBool(store, "ShowMarkDependency", ShowMarkDependency);
    store.SetSettings(key("ShowMarkDependencyString"), ShowMarkDependencyString);
    writeBool(store, "ShowMeasuresInGraph", ShowMeasuresInGraph);
    writeBool(store, "KeepOptionsProject", KeepOptionsProject);
    store.SetSettingsInt(key("clMatrixRed"), clMatrixRed);
    store.SetSettingsInt(key("clMatrixYellow"), clMatrixYellow);
    store.SetSettingsInt(key("clMatrixGreen"), clMatrixGreen);
    store.SetSettingsFloat(key("MonthsPerYear"), MonthsPerYear);
    store.SetSettingsFloat(key("DaysPerYear"), DaysPerYear);
    store.SetSettingsFloat(key("DaysPerWeek"), DaysPerWeek);
    store.SetSettingsFloat(key("HoursPerDay"), HoursPerDay);
}

void SetDefaultOptionSet()
{
    // General and quantification defaults together, before any store is read over them.
    SetDefaultOptions();
    SetDefaultQuantificationOptions();
}

void EnsureLocalOptions()
{
    // Created on first need and kept; later calls reuse the same store.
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
    // Only bad_alloc while the options are applied becomes an EFileError naming the file; other
    // errors, and any from loading, pass through unchanged.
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
    // Stores from an earlier project are dropped first, so a document without a root element
    // leaves both project stores null, and only the local options are read.
    ProjectOptions.reset();
    ProjectTerms.reset();
    const TXMLNode root = opened.Document->DocumentElement();
    if (root) {
        ProjectOptions = std::make_unique<TXMLSettings>(QStringLiteral("ProjectSettings"), root);
        ProjectTerms = std::make_unique<TXMLSettings>(QStringLiteral("ProjectTerminology"), root);
    }
    // Starts true for each project; a store read below may turn it off.
    KeepOptionsProject = true;
    SetDefaultOptionSet();
    EnsureLocalOptions();
    try {
        // A failed load is reported, and reading goes on with whatever the local store holds.
        LocalOptions->Load();
    } catch (const EVantrixError &error) {
        MessageDlg(error.message(), MessageKind::Error, mbOK);
    }
    readOptionsReporting(*LocalOptions, QStringLiteral("The local options"));
    if (ProjectOptions) {
        try {
            // A failure while loading the project options or terminology is reported; the project
            // options are still read below.
            ProjectOptions->LoadFromXMLNode();
            ProjectTerms->LoadFromXMLNode();
            ApplyTerminology(*ProjectTerms);
        } catch (const EVantrixError &error) {
            MessageDlg(QStringLiteral("The settings of the project: %1").arg(error.message()), MessageKind::Error, mbOK);
        }
    }
    // Refreshed after the project terminology is applied and before the project options are read.
    RefreshQuantificationTexts();
    // The project's options are read last, after the local ones.
    if (ProjectOptions)
        readOptionsReporting(*ProjectOptions, QStringLiteral("The options of the project"));
}

void SetKeepOptionsLocal(bool on)
{
    KeepOptionsLocal = on;
    // The choice itself is kept in the application settings when they exist.
    if (AppSettings) {
        AppSettings->SetSettings(QStringLiteral("KeepOptionsLocal"), BoolToText(on));
        AppSettings->Save();
    }
    EnsureLocalOptions();
    // Turning on writes every current option into the local store; turning off empties it; in both
    // cases the store is saved.
    if (on)
        WriteOptions(*LocalOptions);
    else
        LocalOptions->Clear();
    LocalOptions->Save();
}

void StoreOptionEntry(const QString &key, const QString &value)
{
    // A one-entry batch through the same merge, so the keep flags decide whether it goes to the
    // project and the local stores.
    TGenericSettings change;
    change.SetSettings(key, value);
    MergeOptionChanges(change);
}
