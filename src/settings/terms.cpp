/*
 * Holds the table of customisable terms. For each position in a fixed list it stores the native
 * text, a storage key derived from that text and the text in force, plus a lookup from native text
 * to position. The table is a function-local static built on the first call. Every accessor goes
 * through Table() and checks the index, answering an empty string for one outside 0..81.
 * ApplyTerminology overlays a stored terminology onto the texts in force entry by entry,
 * RestoreNativeTerms copies the native texts back over them, and CurrentTermsName records the
 * terminology applied last.
 */
#include "settings/terms.h"

#include "settings/globaltexts.h"
#include "settings/settingsstore.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <QHash>
#include <array>

// This starts as the native name; ApplyTerminology and the callers overwrite it.
QString CurrentTermsName = GlobalTexts::NativeTermsName.toString();

namespace {

// Every table array is sized by this count, so one entry too many in the list below fails to
// compile.
constexpr int kTermCount = 82;

// The fixed order of the terms: every loop over the terms and the rows of the terminology grid.
constexpr std::array<const char16_t *, kTermCount> kNativeTexts = {
    u"Name",
    u"Description",
    u"Barrier",
    u"Barriers",
    u"Barrier Diagram",
    u"Barrier Element",
    u"Common Element",
    u"Barrier Type",
    u"Generic Barrier",
    u"Gate",
    u"Gates",
    u"Gate Type",
    u"AND",
    u"OR",
    u"Event Tree Branch",
    u"Branches",
    u"Condition",
    u"Condition Type",
    u"Critical",
    u"Critical Condition",
    u"Critical Event",
    u"Custom",
    u"Consequence",
    u"Initial",
    u"Initial Condition",
    u"Initial Conditions",
    u"Initial Event",
    u"Intermediate",
    u"Intermediate Condition",
    u"Intermediate Event",
    u"Boundary",
    u"Management Factor Type",
    u"Management Issue",
    u"Measure",
    u"Performance",
    u"PFD",
    u"Prob./Expected Freq.",
    u"Rating",
    u"Risk Evaluation",
    u"Operational",
    u"Design",
    u"Freq. or Prob.",
    u"Probability of Failure on Demand (PFD)",
    u"Barrier Points (KR207 system, 0-10)",
    u"Safety Integrity Level (IEC 61508 1-4)",
    u"Probability or Time fraction (<1)",
    u"Expected Frequency of Occurrence per Day",
    u"Expected Frequency of Occurrence per Hour",
    u"Expected Frequency of Occurrence per Month",
    u"Expected Frequency of Occurrence per Week",
    u"Expected Frequency of Occurrence per Year",
    u"/day",
    u"/h",
    u"/month",
    u"/week",
    u"/y",
    u"BP",
    u"SIL",
    u"Unit",
    u"Frequency Categories consistent with Barrier Points",
    u"KR207 Consequence Categories (0-5)",
    u"Risk Graph (IEC 61508) Categories (X1 - X6)",
    u"KR207 probability categories",
    u"Severity",
    u"Weight",
    u"Unused",
    u"Applies to",
    u"Number of",
    u"No Consequences",
    u"Insignificant Consequences",
    u"Noticeable Consequences",
    u"Significant Consequences",
    u"Serious Consequences",
    u"Major Accident - <10 fatalities/limited damage to the environment",
    u"Major Accident - >10 fatalities/extensive damage to the environment",
    u"Less likely than",
    u"More likely than",
    u"Frequent",
    u"Probable",
    u"Improbable",
    u"Very Improbable",
    u"Probability",
};

// All four members are filled together in one loop, so index i names the same term in each of
// them.
struct TermTable
{
    std::array<QString, kTermCount> native;
    std::array<QString, kTermCount> keys;
    std::array<QString, kTermCount> current;
    // QHash::insert replaces an earlier entry, so if two native texts were equal, only the later
    // index would be found.
    QHash<QString, int> indexOfNative;

    TermTable()
    {
        indexOfNative.reserve(kTermCount);
        for (int i = 0; i < kTermCount; ++i) {
            native[i] = QString::fromUtf16(kNativeTexts[i]);
            // Keys come from the native text, not the text in force, so changing a term's text
            // never changes where it is stored.
            keys[i] = TermKeyFromText(native[i]);
            // Each term starts at its native text.
            current[i] = native[i];
            indexOfNative.insert(native[i], i);
        }
    }
};

// Built on first use, so a term may be read while other globals are initialised.
TermTable &Table()
{
    // The function-local static is built once on the first call, and that initialisation is
    // thread-safe under C++11.
    static TermTable table;
    return table;
}

bool ValidIndex(int index)
{
    return index >= 0 && index < kTermCount;
}

} // namespace

int TermCount()
{
    return kTermCount;
}

QString TermNativeText(int index)
{
    // An index out of range, including the -1 from TermIndexOfNative, gives an empty string
    // without touching the arrays.
    return ValidIndex(index) ? Table().native[index] : QString();
}

QString TermKey(int index)
{
    return ValidIndex(index) ? Table().keys[index] : QString();
}

QString TermText(int index)
{
    return ValidIndex(index) ? Table().current[index] : QString();
}

void SetTermText(int index, const QString &text)
{
    // An invalid index is ignored without notice.
    if (ValidIndex(index))
        Table().current[index] = text;
}

int TermIndexOfNative(const QString &nativeText)
{
    // Any text that is not in the native list gives -1, including a custom text that replaced a
    // native one.
    return Table().indexOfNative.value(nativeText, -1);
}

QString Term(const QString &nativeText)
{
    const int index = TermIndexOfNative(nativeText);
    // A text that is not a term passes through unchanged, so Term can be called on any string; for
    // example, Term("Gate") gives the text in force at index 9.
    return index >= 0 ? Table().current[index] : nativeText;
}

void ApplyTerminology(const TGenericSettings &store)
{
    QString value;
    // The name is taken only when the store holds it; otherwise CurrentTermsName stays as it was.
    if (store.GetSettings(QStringLiteral("TermsName"), value))
        CurrentTermsName = value;
    TermTable &table = Table();
    for (int i = 0; i < kTermCount; ++i) {
        // An absent or empty entry leaves the text in force, so terminologies applied one after
        // another add up.
        if (!store.GetSettings(table.keys[i], value))
            continue;
        // Each overlong text is refused on its own with its own warning, and the other entries
        // still apply; for example, a text of 300 characters exceeds 256 and keeps the previous
        // text.
        if (value.size() > MaxTermLength) {
            MessageDlg(QStringLiteral("The term \"%1\" holds a text of %2 characters, more than the %3 it may have; "
                                      "the text in force is kept.")
                           .arg(table.keys[i])
                           .arg(value.size())
                           .arg(MaxTermLength),
                       MessageKind::Warning, mbOK);
            continue;
        }
        table.current[i] = value;
    }
}

void RestoreNativeTerms()
{
    TermTable &table = Table();
    // The whole array is copied at once; the terminology name is not touched, which is why
    // ResetNativeTerminology sets it itself.
    table.current = table.native;
}
