/*
 * Converts stored quantities (PFD, probabilities and per-hour frequencies) to and from the scales
 * chosen for display: barrier points, SIL, frequencies per period and categories. It also holds
 * the global settings and state the rest of the program reads: the four quantification modes,
 * their caption and unit tables, the time relations, the severity list, the frequency classes and
 * the risk matrix. The conversions read EventQuantification and the other modes at each call, so a
 * mode must be set before values are converted under it. The risk matrix is indexed by
 * SeverityList and FrequencyClassList, so those lists must be filled before ResizeRiskMatrix or
 * MatrixStringToArray runs.
 */
#include "quantification/quantification.h"

#include "model/conditions.h"
#include "settings/terms.h"
#include "support/messages.h"
#include "support/strlib.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Each index is the enum value, as the FromName and Name functions cast it, so the order must
// follow the enum order.
constexpr const char *kFailureQuantNames[] = {"faqPFD", "faqOrvak", "faqSIL"};
constexpr const char *kConditionQuantNames[] = {"cdqProb", "cdqOrvak"};
constexpr const char *kEventQuantNames[] = {"evqFreqYear", "evqFreqMonth", "evqFreqWeek",
                                            "evqFreqDay",  "evqFreqHour",  "evqOrvak"};
constexpr const char *kConsequenceQuantNames[] = {"csqFreeText", "csqOrvak", "csqRiskGraph"};

// Native texts of the caption and unit tables; the terms in force replace them.
constexpr const char *kFailureQuantText[] = {"Probability of Failure on Demand (PFD)",
                                             "Barrier Points (KR207 system, 0-10)",
                                             "Safety Integrity Level (IEC 61508 1-4)"};
// Units and texts share the index of the names; an empty unit stays empty when the terms are
// refreshed.
constexpr const char *kFailureQuantUnit[] = {"", "BP", "SIL"};
constexpr const char *kConditionQuantText[] = {"Probability or Time fraction (<1)",
                                               "KR207 probability categories"};
constexpr const char *kConditionQuantUnit[] = {"", "BP"};
constexpr const char *kEventQuantText[] = {"Expected Frequency of Occurrence per Year",
                                           "Expected Frequency of Occurrence per Month",
                                           "Expected Frequency of Occurrence per Week",
                                           "Expected Frequency of Occurrence per Day",
                                           "Expected Frequency of Occurrence per Hour",
                                           "Frequency Categories consistent with Barrier Points"};
constexpr const char *kEventQuantUnit[] = {"/y", "/month", "/week", "/day", "/h", "BP"};
constexpr const char *kConsequenceQuantText[] = {"Consequence Severity in free text",
                                                 "KR207 Consequence Categories (0-5)",
                                                 "Risk Graph (IEC 61508) Categories (X1 - X6)"};

// There are four names against the three default limits; FrequencyClassesToDisplay adds a closing
// 0 limit, which makes four.
constexpr const char *kFrequencyClassNames[] = {"Frequent", "Probable", "Improbable", "Very Improbable"};

// Each entry pairs a number prefix that is never translated with a description that
// FillStandardSeverityList passes through Term.
constexpr const char *kKR207Severities[][2] = {
    {"0: ", "No Consequences"},
    {"1: ", "Insignificant Consequences"},
    {"2: ", "Noticeable Consequences"},
    {"3: ", "Significant Consequences"},
    {"4: ", "Serious Consequences"},
    {"5.1: ", "Major Accident - <10 fatalities/limited damage to the environment"},
    {"5.2: ", "Major Accident - >10 fatalities/extensive damage to the environment"},
};

constexpr TColor kDefaultMatrixRed = 255;
constexpr TColor kDefaultMatrixYellow = 65535;
constexpr TColor kDefaultMatrixGreen = 0x0292D050;
// The matrix code of a cell not yet defined; ResizeRiskMatrix fills new cells with it, and
// MatrixStringToArray uses it for unreadable characters.
constexpr int kCodeNotDefined = 4;

template <std::size_t N>
int ordinalOf(const char *const (&names)[N], const QString &name)
{
    // The last match wins; an unknown or empty name gives 0, the first entry.
    int result = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            result = int(i);
    }
    return result;
}

template <std::size_t N>
QString nameOf(const char *const (&names)[N], int value)
{
    // Out-of-range values, negative ones included, fall back to the first name, which ordinalOf
    // reads back as 0.
    return QLatin1String(value >= 0 && std::size_t(value) < N ? names[value] : names[0]);
}

template <std::size_t N>
std::array<QString, N> nativeTexts(const char *const (&texts)[N])
{
    std::array<QString, N> result;
    for (std::size_t i = 0; i < N; ++i)
        result[i] = QString::fromUtf8(texts[i]);
    return result;
}

template <std::size_t N>
void refreshTexts(std::array<QString, N> &table, const char *const (&natives)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        const QString native = QString::fromUtf8(natives[i]);
        // Empty native texts stay empty rather than going through Term.
        table[i] = native.isEmpty() ? native : Term(native);
    }
}

// The limits are stored per hour as US-format text, highest first; 1/87600 per hour is about
// 1.14e-5.
QStringList defaultFrequencyClasses()
{
    // 0.1, 0.001 and 0.00001 per year of 8760 hours.
    return {FloatToStrUS(Extended(1) / 87600), FloatToStrUS(Extended(1) / 8760000),
            FloatToStrUS(Extended(1) / 876000000)};
}

QStringList frequencyClassNameTerms()
{
    QStringList result;
    for (const char *name : kFrequencyClassNames)
        result.append(Term(QString::fromUtf8(name)));
    return result;
}

// A zero time relation would turn every converted frequency into infinity or NaN, which the
// class list would then store as text that reads back as 0; give the 0 at once.
Extended divided(Extended value, Extended divisor)
{
    return divisor == 0 ? Extended(0) : value / divisor;
}

int clampToInt(Extended value)
{
    // NaN gives 0, and values beyond int saturate at its limits instead of overflowing the
    // conversion.
    if (std::isnan(value))
        return 0;
    if (value < Extended(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value > Extended(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

/// -2 log10(x) + 0.5 truncated: the barrier point scale before its limits.
Extended pointsBeforeLimit(Extended x)
{
    // For x = 0.01, log10 is -2, so 4 + 0.5 = 4.5, truncated to 4; x = 0.005 gives 4.602 + 0.5 =
    // 5.102, truncated to 5.
    return std::trunc(-2 * Log10(std::fabs(x)) + Extended(0.5));
}

QString matrixMessage(const QString &routine, const QString &text)
{
    return QStringLiteral("Error: ") + QStringLiteral("VantraGlobalDeclarations.") + routine
           + QStringLiteral(": \r\n") + text;
}

// The modes the globals start with and return to in ResetQuantificationGlobals.
constexpr TFailureQuantification kStartFailureQuantification = faqPFD;
constexpr TConditionQuantification kStartConditionQuantification = cdqProb;
constexpr TEventQuantification kStartEventQuantification = evqFreqHour;
constexpr TConsequenceQuantification kStartConsequenceQuantification = csqFreeText;

} // namespace

TFailureQuantification FailureQuantification = kStartFailureQuantification;
TConditionQuantification ConditionQuantification = kStartConditionQuantification;
TEventQuantification EventQuantification = kStartEventQuantification;
TConsequenceQuantification ConsequenceQuantification = kStartConsequenceQuantification;

// The tables start as native texts; RefreshQuantificationTexts replaces them with the terms in
// force.
std::array<QString, 3> FailureQuantText = nativeTexts(kFailureQuantText);
std::array<QString, 3> FailureQuantUnit = nativeTexts(kFailureQuantUnit);
std::array<QString, 2> ConditionQuantText = nativeTexts(kConditionQuantText);
std::array<QString, 2> ConditionQuantUnit = nativeTexts(kConditionQuantUnit);
std::array<QString, 6> EventQuantText = nativeTexts(kEventQuantText);
std::array<QString, 6> EventQuantUnit = nativeTexts(kEventQuantUnit);
std::array<QString, 3> ConsequenceQuantText = nativeTexts(kConsequenceQuantText);

// These time relations drive every frequency conversion; SetDefaultQuantificationOptions restores
// these values.
Extended MonthsPerYear = 12;
Extended DaysPerYear = 365;
Extended DaysPerWeek = 7;
Extended HoursPerDay = 24;

QStringList SeverityList;
QStringList FrequencyClassList = defaultFrequencyClasses();
QStringList FrequencyClassNames = [] {
    // The terms themselves may not exist yet at static initialisation: start from the native texts.
    QStringList result;
    for (const char *name : kFrequencyClassNames)
        result.append(QString::fromUtf8(name));
    return result;
}();

// Indexed [severity][frequency class] and kept in step with MatrixColorString, one digit per cell,
// row by row.
std::vector<std::vector<int>> RiskMatrixCells;
QString MatrixColorString;
TColor clMatrixRed = kDefaultMatrixRed;
TColor clMatrixYellow = kDefaultMatrixYellow;
TColor clMatrixGreen = kDefaultMatrixGreen;

// An unknown name gives the first enum value; the same holds for the three functions below.
TFailureQuantification FailureQuantFromName(const QString &Name)
{
    return TFailureQuantification(ordinalOf(kFailureQuantNames, Name));
}

TConditionQuantification ConditionQuantFromName(const QString &Name)
{
    return TConditionQuantification(ordinalOf(kConditionQuantNames, Name));
}

TEventQuantification EventQuantFromName(const QString &Name)
{
    return TEventQuantification(ordinalOf(kEventQuantNames, Name));
}

TConsequenceQuantification ConsequenceQuantFromName(const QString &Name)
{
    return TConsequenceQuantification(ordinalOf(kConsequenceQuantNames, Name));
}

QString FailureQuantName(TFailureQuantification Value)
{
    return nameOf(kFailureQuantNames, Value);
}

QString ConditionQuantName(TConditionQuantification Value)
{
    return nameOf(kConditionQuantNames, Value);
}

QString EventQuantName(TEventQuantification Value)
{
    return nameOf(kEventQuantNames, Value);
}

QString ConsequenceQuantName(TConsequenceQuantification Value)
{
    return nameOf(kConsequenceQuantNames, Value);
}

// Call this after the terms in force change; it rebuilds only the seven caption and unit tables,
// not FrequencyClassNames or SeverityList.
void RefreshQuantificationTexts()
{
    refreshTexts(FailureQuantText, kFailureQuantText);
    refreshTexts(FailureQuantUnit, kFailureQuantUnit);
    refreshTexts(ConditionQuantText, kConditionQuantText);
    refreshTexts(ConditionQuantUnit, kConditionQuantUnit);
    refreshTexts(EventQuantText, kEventQuantText);
    refreshTexts(EventQuantUnit, kEventQuantUnit);
    refreshTexts(ConsequenceQuantText, kConsequenceQuantText);
}

QString quantListToText(const QStringList &list)
{
    // An entry that itself contains )%( would not read back as one entry.
    return JoinStrings(list, QStringLiteral(")%("));
}

void quantListFromText(const QString &text, QStringList &list)
{
    SplitText(text, QStringLiteral(")%("), list);
}

// Leaves the four quantification modes and SeverityList as they are; ResetQuantificationGlobals
// resets those as well.
void SetDefaultQuantificationOptions()
{
    FrequencyClassList = defaultFrequencyClasses();
    FrequencyClassNames = frequencyClassNameTerms();
    MatrixColorString.clear();
    // Cells left from the previous project would colour consequences that the empty string no
    // longer defines.
    RiskMatrixCells.clear();
    clMatrixRed = kDefaultMatrixRed;
    clMatrixYellow = kDefaultMatrixYellow;
    clMatrixGreen = kDefaultMatrixGreen;
    MonthsPerYear = 12;
    DaysPerYear = 365;
    DaysPerWeek = 7;
    HoursPerDay = 24;
}

// Resets the modes and SeverityList first, then the options, then the caption and unit texts.
void ResetQuantificationGlobals()
{
    FailureQuantification = kStartFailureQuantification;
    ConditionQuantification = kStartConditionQuantification;
    EventQuantification = kStartEventQuantification;
    ConsequenceQuantification = kStartConsequenceQuantification;
    SeverityList.clear();
    SetDefaultQuantificationOptions();
    RefreshQuantificationTexts();
}

int PfdToBarrierPoints(Extended pfd)
{
    // A non-positive or NaN PFD gives 99, which BarrierPointsToPfd maps back to 0. The scale is
    // capped at 10 but has no lower limit: a PFD of 10 gives -1.
    if (!(pfd > 0))
        return 99;
    const Extended p = pointsBeforeLimit(pfd);
    return p < 10 ? clampToInt(p) : 10;
}

Extended BarrierPointsToPfd(int points)
{
    // This inverts the scale without its truncation. Points 4 give 10^-2 = 0.01, but points 5 give
    // about 0.00316, not the 0.005 that produced them.
    if (points >= 99)
        return 0;
    return Power(10, -Extended(points) / 2);
}

int PfdToSil(Extended pfd)
{
    // For a PFD of 0.005, -log10 is about 2.301, truncated to SIL 2; the result is at most 4, and
    // 99 for a non-positive or NaN PFD.
    if (!(pfd > 0))
        return 99;
    const Extended s = std::trunc(-Log10(std::fabs(pfd)));
    return s < 4 ? clampToInt(s) : 4;
}

Extended FailureDisplayValue(Extended pfd)
{
    switch (FailureQuantification) {
    case faqOrvak:
        // Barrier points and SIL come back as whole numbers held in an Extended.
        return PfdToBarrierPoints(pfd);
    case faqSIL:
        return PfdToSil(pfd);
    case faqPFD:
        break;
    }
    return pfd;
}

Extended FrequencyToCategory(Extended frequencyPerHour)
{
    // The per-hour frequency is converted to per year first. For 0.01 per year, a = 4.5 gives 4.
    // For 10 per year, a = -1.5 is shifted to -2.5 and truncated to -2, where plain truncation
    // would give -1. The cap of 99 also marks no frequency.
    if (!(frequencyPerHour > 0))
        return 99;
    const Extended perYear = frequencyPerHour * DaysPerYear * 24;
    if (!(perYear > 0)) // a time relation of 0 or below leaves no frequency per year
        return 99;
    Extended a = -2 * Log10(perYear) + Extended(0.5);
    if (a < 0)
        a -= 1;
    const Extended c = std::trunc(a);
    return c < 99 ? c : Extended(99);
}

// A month is DaysPerYear / MonthsPerYear days, and the result is 0 when MonthsPerYear is 0.
Extended FrequencyToDisplay(Extended frequencyPerHour)
{
    const Extended f = frequencyPerHour;
    switch (EventQuantification) {
    case evqFreqYear:
        return f * DaysPerYear * 24;
    case evqFreqMonth:
        return f * divided(DaysPerYear, MonthsPerYear) * 24;
    case evqFreqWeek:
        return f * DaysPerWeek * 24;
    case evqFreqDay:
        return f * 24;
    case evqFreqHour:
        return f;
    case evqOrvak:
        return FrequencyToCategory(f);
    }
    return f;
}

// The inverse of FrequencyToDisplay; the result is per hour.
Extended FrequencyFromDisplay(Extended value)
{
    const Extended v = value;
    switch (EventQuantification) {
    case evqFreqYear:
        return divided(v, DaysPerYear) / 24;
    case evqFreqMonth:
        return divided(v, DaysPerYear) * MonthsPerYear / 24;
    case evqFreqWeek:
        return divided(v, DaysPerWeek) / 24;
    case evqFreqDay:
        return v / 24;
    case evqFreqHour:
        return v;
    // The category is read as barrier points of a per-year frequency: 4 gives 0.01 per year, about
    // 1.14e-6 per hour with 365 days.
    case evqOrvak:
        // nearbyint rounds halves to the even neighbour in the default rounding mode.
        return divided(BarrierPointsToPfd(clampToInt(std::nearbyint(v))), DaysPerYear) / 24;
    }
    return v;
}

Extended ConditionDisplayValue(const TCondition &condition)
{
    const Extended value = condition.ExpectedFreq();
    // Events show their frequency in the event unit; conditions show their probability or, in
    // points, the scale without the cap of 10.
    if (condition.EventOrCondition() == eocEvent)
        return FrequencyToDisplay(value);
    switch (ConditionQuantification) {
    case cdqProb:
        return value;
    case cdqOrvak:
        if (!(value > 0))
            return 99;
        // No upper limit of 10 here, unlike the barrier points of a PFD.
        return MinFloat(pointsBeforeLimit(value), 99);
    }
    // Reached only for a mode outside the listed enum values.
    return 0;
}

void FillStandardSeverityList()
{
    // Free text keeps whatever SeverityList holds; the other two modes replace it with 7 or 6
    // entries.
    switch (ConsequenceQuantification) {
    case csqOrvak:
        SeverityList.clear();
        for (const auto &entry : kKR207Severities)
            SeverityList.append(QString::fromUtf8(entry[0]) + Term(QString::fromUtf8(entry[1])));
        break;
    case csqRiskGraph:
        SeverityList.clear();
        for (int i = 1; i <= 6; ++i)
            SeverityList.append(QStringLiteral("X") + QString::number(i));
        break;
    case csqFreeText:
        break;
    }
}

void ResizeRiskMatrix()
{
    const std::size_t severities = std::size_t(SeverityList.size());
    const std::size_t classes = std::size_t(FrequencyClassList.size());
    // Only the row count and the width of the first row are compared. Any other shape sets every
    // cell to not defined and rebuilds MatrixColorString, so old codes are lost, not moved.
    const std::size_t firstRow = RiskMatrixCells.empty() ? 0 : RiskMatrixCells.front().size();
    if (RiskMatrixCells.size() == severities && firstRow == classes)
        return;
    RiskMatrixCells.assign(severities, std::vector<int>(classes, kCodeNotDefined));
    MatrixColorString = StringFromMatrix();
}

// Writes the cells row by row, one number per cell. MatrixStringToArray reads position i * classes
// + j, which lines up only while every code is a single digit.
QString StringFromMatrix()
{
    QString result;
    for (const std::vector<int> &row : RiskMatrixCells) {
        for (int cell : row)
            result += QString::number(cell);
    }
    return result;
}

// A string that is too short stops at the first missing position after one message, and the cells
// from there on keep what resizing left. With 2 classes, for example, row 1 column 0 needs
// position 2, the third character.
void MatrixStringToArray()
{
    const qsizetype severities = SeverityList.size();
    const qsizetype classes = FrequencyClassList.size();
    // Resizing keeps the codes already held; cells added by the new size start at 0.
    RiskMatrixCells.resize(std::size_t(severities));
    for (std::vector<int> &row : RiskMatrixCells)
        row.resize(std::size_t(classes), 0);

    bool foundNonDigit = false;
    for (qsizetype i = 0; i < severities; ++i) {
        for (qsizetype j = 0; j < classes; ++j) {
            const qsizetype position = i * classes + j;
            if (MatrixColorString.size() < position + 1) {
                ShowMessage(matrixMessage(QStringLiteral("MatrixStringToArray"),
                                          QStringLiteral("Color information too short")));
                return;
            }
            const QChar digit = MatrixColorString.at(position);
            int &cell = RiskMatrixCells[std::size_t(i)][std::size_t(j)];
            if (digit >= u'0' && digit <= u'9') {
                cell = digit.unicode() - u'0';
            } else {
                // An unreadable code is shown as not yet defined, so the user sees the cell to fix.
                cell = kCodeNotDefined;
                foundNonDigit = true;
            }
        }
    }
    if (foundNonDigit) {
        ShowMessage(matrixMessage(QStringLiteral("MatrixStringToArray"),
                                  QStringLiteral("Color information holds characters that are not "
                                                 "digits; those cells are not defined")));
    }
}

// stored holds per-hour US texts, and shown receives one local text per limit in the current event
// unit. Outside the category mode, a last limit above 0 gets a 0 limit appended to stored itself,
// so with the three defaults both lists end with four entries.
void FrequencyClassesToDisplay(QStringList &stored, QStringList &shown)
{
    shown.clear();
    if (stored.isEmpty())
        return;
    // Each text is read once, so a malformed entry warns once.
    std::vector<Extended> values;
    values.reserve(std::size_t(stored.size()) + 1);
    for (const QString &text : std::as_const(stored))
        values.push_back(StrToFloatFS(text, USFormat()));
    if (EventQuantification != evqOrvak && values.back() > 0) {
        stored.append(QStringLiteral("0"));
        values.push_back(0);
    }
    for (Extended value : values)
        shown.append(localGeneralText(FrequencyToDisplay(value), 6));
}

// Each shown text is read in local format, converted to per hour and kept as US general text with
// 10 digits.
void FrequencyClassesFromDisplay(const QStringList &shown, QStringList &stored)
{
    const QStringList texts = shown; // shown and stored may be the same list
    stored.clear();
    for (const QString &text : texts) {
        const Extended perHour = FrequencyFromDisplay(StrToFloatLocal(text));
        stored.append(FloatToStrUS(perHour, TFloatFormat::ffGeneral, 10, 0));
    }
}

// Returns the last index a whose limit a - 1 lies above the frequency, 0 when no limit does, and
// -1 for conditions or an empty list. With the defaults of about 1.14e-5, 1.14e-7 and 1.14e-9, a
// frequency of 1e-6 gives 1 and 1e-10 gives 2. The last limit is never compared.
int FrequencyClassIndex(const TCondition &condition)
{
    if (condition.EventOrCondition() != eocEvent || FrequencyClassList.isEmpty())
        return -1;
    const Extended frequency = condition.ExpectedFreq();
    int result = 0;
    for (qsizetype a = 1; a < FrequencyClassList.size(); ++a) {
        if (frequency < StrToFloatUS(FrequencyClassList.at(a - 1)))
            result = int(a);
    }
    return result;
}

QString displayValueText(Extended value)
{
    return localGeneralText(value, 4);
}
