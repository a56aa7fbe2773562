#pragma once

#include "support/mathtools.h"

#include <QString>
#include <QStringList>
#include <array>

class TBarrierProject;
class TGenericSettings;

// The rules behind the Units and Quantification Options dialog: the scale choices recorded in a
// change set that outlives the dialog, the severity list typed by the user, the time relations
// table, the frequency class columns and saving the change set where options are kept. The dialog
// only shows this state and forwards what the user does.

/// The fields of the time relations table, row by row (per year, month, week, day), each row from
/// months to hours; only the fields at or right of the diagonal exist.
enum class TTimeRelation {
    MonthsYear, WeeksYear, DaysYear, HoursYear,
    WeeksMonth, DaysMonth, HoursMonth,
    DaysWeek, HoursWeek,
    HoursDay,
};
inline constexpr int TimeRelationCount = 10;

/// The ten values of the table from the time relations in force. Divisors below 1 count as 1, and
/// weeks per year are at most 52.28571.
std::array<Extended, TimeRelationCount> TimeRelationValues();
/// The same values as shown: general format, 15 significant digits, the user's decimal separator.
std::array<QString, TimeRelationCount> TimeRelationTexts();

/// The frequency class grid: each column from the top, its title first.
struct TFrequencyClassColumns
{
    QString unitCaption;   ///< the event caption of the current scale
    QStringList titles;    ///< "Class Title", then the class names
    QStringList bounds;    ///< "Min. Frequency (<caption>)", then the class bounds in the current scale
};

/// The columns from the lists in force. The class list gains its terminal "0" class when it lacks
/// one (except in the category scale).
TFrequencyClassColumns FrequencyClassColumns();

/// The position of the project's management effect method: 1 multiplicative, 2 linear, else 0.
int ManagementQuantPosition(const TBarrierProject *project);

class TQuantOptionsEdit
{
public:
    /// changes is the change set that collects every key changed in the dialog; it is kept by the
    /// caller for the whole run and never emptied, so a later Accept stores earlier choices too.
    explicit TQuantOptionsEdit(TGenericSettings &changes);

    const TGenericSettings &Changes() const { return m_changes; }
    bool OptionsChanged() const { return m_optionsChanged; }
    /// The dialog's activation starts with nothing changed.
    void ClearOptionsChanged() { m_optionsChanged = false; }

    /// A choice of a scale group: in force at once and recorded in the change set. A position
    /// outside the group's items changes nothing.
    void ChooseFailureQuantification(int position);
    void ChooseConditionQuantification(int position);
    void ChooseEventQuantification(int position);

    /// The Consequences tab is shown: a standard consequence scale refills the severity list and
    /// resizes the matrix. True when the list is the user's to edit (free-text scale).
    bool ShowSeverityList();
    /// The severity lines as a memo holds them: one entry per line; a final line break ends the
    /// last entry rather than starting an empty one.
    static QStringList SeverityLines(const QString &memoText);
    /// Leaving the severity memo: the list becomes the lines, the change set gets "SeverityList"
    /// and, after the matrix is resized to it, "MatrixColorString". Lines holding the list
    /// separator ")%(" or more lines than a list may hold are refused with a warning: false, and
    /// nothing changes.
    bool SeverityListEdited(const QStringList &lines);

    /// The Time Relations tab is shown: its texts. Viewing it marks the options as changed.
    std::array<QString, TimeRelationCount> ShowTimeRelations();

    /// "Accept w/o close" and "Accept": the change set merged where options are kept; changesSaved
    /// cleared when options changed since the dialog was activated. Throws EFileError when the
    /// local options cannot be saved (changesSaved is cleared all the same: the project's store
    /// has the changes).
    void SaveQuantificationOptions(bool &changesSaved);

private:
    TGenericSettings &m_changes;
    bool m_optionsChanged = false;
};
