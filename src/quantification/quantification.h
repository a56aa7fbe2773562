#pragma once

#include "support/fileformat.h"
#include "support/mathtools.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class TCondition;

// How quantities are shown. The model keeps PFDs and condition quantities as probabilities and
// event frequencies per hour; the four scale choices below say how the user sees them.

enum TFailureQuantification : unsigned char { faqPFD, faqOrvak, faqSIL };
enum TConditionQuantification : unsigned char { cdqProb, cdqOrvak };
enum TEventQuantification : unsigned char {
    evqFreqYear, evqFreqMonth, evqFreqWeek, evqFreqDay, evqFreqHour, evqOrvak
};
enum TConsequenceQuantification : unsigned char { csqFreeText, csqOrvak, csqRiskGraph };

extern TFailureQuantification FailureQuantification;
extern TConditionQuantification ConditionQuantification;
extern TEventQuantification EventQuantification;
extern TConsequenceQuantification ConsequenceQuantification;

// Persisted names. Reading is case-sensitive; an unknown name gives the first value.
TFailureQuantification FailureQuantFromName(const QString &Name);
TConditionQuantification ConditionQuantFromName(const QString &Name);
TEventQuantification EventQuantFromName(const QString &Name);
TConsequenceQuantification ConsequenceQuantFromName(const QString &Name);
QString FailureQuantName(TFailureQuantification Value);
QString ConditionQuantName(TConditionQuantification Value);
QString EventQuantName(TEventQuantification Value);
QString ConsequenceQuantName(TConsequenceQuantification Value);

// Captions and units of the scales, indexed by scale value; refreshed from the terms in force.
extern std::array<QString, 3> FailureQuantText;
extern std::array<QString, 3> FailureQuantUnit;
extern std::array<QString, 2> ConditionQuantText;
extern std::array<QString, 2> ConditionQuantUnit;
extern std::array<QString, 6> EventQuantText;
extern std::array<QString, 6> EventQuantUnit;
extern std::array<QString, 3> ConsequenceQuantText;

/// Fills the seven caption and unit tables from the terms in force.
void RefreshQuantificationTexts();

// Time relations. HoursPerDay is kept and shown only: the conversions use 24 hours a day.
extern Extended MonthsPerYear;
extern Extended DaysPerYear;
extern Extended DaysPerWeek;
extern Extended HoursPerDay;

/// Severity categories: the rows of the risk matrix.
extern QStringList SeverityList;
/// Lower bounds of the frequency classes per hour, "." decimal texts, most frequent first; the
/// last class ends with "0".
extern QStringList FrequencyClassList;
/// Titles of the frequency classes.
extern QStringList FrequencyClassNames;

/// Settings text of SeverityList, FrequencyClassList and FrequencyClassNames: the entries joined
/// by ")%(", without escaping.
QString quantListToText(const QStringList &list);
/// Splits a settings text at every ")%("; an empty text leaves the list unchanged.
void quantListFromText(const QString &text, QStringList &list);

/// Cell codes [severity index][frequency class index]: 1 acceptable, 2 intermediate,
/// 3 unacceptable, 4 not yet defined, anything else none.
extern std::vector<std::vector<int>> RiskMatrixCells;
/// One digit per cell, severity index major.
extern QString MatrixColorString;
extern TColor clMatrixRed;
extern TColor clMatrixYellow;
extern TColor clMatrixGreen;

/// Resets what a project open starts from: frequency classes and their names, the matrix (string
/// and cells), the matrix colours and the time relations.
void SetDefaultQuantificationOptions();
/// Every global of this file as at program start: the four scales, the severity list, the
/// defaults above and the caption tables; reads the terms, so the settings layer is reset first.
void ResetQuantificationGlobals();

/// 99 for no value (PFD <= 0); at most 10.
int PfdToBarrierPoints(Extended pfd);
/// 0 for 99 points and above.
Extended BarrierPointsToPfd(int points);
/// 99 for no value (PFD <= 0); at most 4.
int PfdToSil(Extended pfd);
/// The PFD in the current failure scale.
Extended FailureDisplayValue(Extended pfd);
/// Frequency category consistent with barrier points; 99 for no value (frequency <= 0).
Extended FrequencyToCategory(Extended frequencyPerHour);
/// The frequency in the current event scale.
Extended FrequencyToDisplay(Extended frequencyPerHour);
/// A value of the current event scale as a frequency per hour.
Extended FrequencyFromDisplay(Extended value);
/// The condition's quantity in the event scale (events) or the condition scale (others).
Extended ConditionDisplayValue(const TCondition &condition);

/// The standard categories of the KR207 and risk graph consequence scales; the free-text scale
/// keeps the user's list.
void FillStandardSeverityList();
/// Recreates the cells, all "not yet defined", when their size no longer fits the two lists.
void ResizeRiskMatrix();
/// Reads MatrixColorString into cells sized by the two lists; a short string stops with a message.
void MatrixStringToArray();
QString StringFromMatrix();
/// Appends the terminal "0" class to stored when it lacks one (except in the category scale) and
/// fills shown with the bounds in the current event scale, user's locale.
void FrequencyClassesToDisplay(QStringList &stored, QStringList &shown);
/// Bounds typed in the current event scale, user's locale, back into stored per-hour texts.
void FrequencyClassesFromDisplay(const QStringList &shown, QStringList &stored);
/// The frequency class of an event; -1 for a condition or without classes.
int FrequencyClassIndex(const TCondition &condition);

/// A shown quantity: general format, 4 significant digits, user's decimal separator.
QString displayValueText(Extended value);
