/*
 * Derives the time relations table and the frequency class grid from the quantification globals in
 * force, maps a project's management method to a dialog position, and carries the dialog state in
 * TQuantOptionsEdit. Each Choose method and SeverityListEdited set their global at once, write the
 * key's text into the caller's change set m_changes and raise m_optionsChanged.
 * SaveQuantificationOptions merges that whole set with MergeOptionChanges. The flag only means
 * "since activation" when ClearOptionsChanged runs at each activation, while the change set keeps
 * growing over the whole run.
 */
#include "options/quantoptions.h"

#include "model/project.h"
#include "options/optionchanges.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "settings/settingsstore.h"
#include "settings/terms.h"
#include "support/messages.h"

#include <algorithm>

namespace {

/// What the table's divisions never go below, so that a stored 0 cannot divide by zero.
Extended atLeastOne(Extended value)
{
    // A divisor below 1, such as a stored 0 or 0.5, becomes 1. So with DaysPerWeek 0 the weeks per
    // year come out as DaysPerYear / 1, which the cap then limits to 52.28571.
    return MaxFloat(value, 1);
}

// The text SeverityListEdited looks for; a line holding it is refused.
const QString kListSeparator = QStringLiteral(")%(");

} // namespace

std::array<Extended, TimeRelationCount> TimeRelationValues()
{
    // Zero-initialised and indexed by each enumerator's integer value, so slot order follows the
    // enum declaration. Every one of the ten slots is set below.
    std::array<Extended, TimeRelationCount> values{};
    // With 365 days, 7 days a week, 12 months and 24 hours: WeeksYear = min(52.142857, 52.28571) =
    // 52.142857, WeeksMonth = 365 / 7 / 12 ≈ 4.345238, HoursYear = 8760.
    const auto set = [&values](TTimeRelation field, Extended value) { values[std::size_t(field)] = value; };
    set(TTimeRelation::MonthsYear, MonthsPerYear);
    set(TTimeRelation::WeeksYear, MinFloat(DaysPerYear / atLeastOne(DaysPerWeek), 52.28571L));
    set(TTimeRelation::DaysYear, DaysPerYear);
    set(TTimeRelation::HoursYear, DaysPerYear * HoursPerDay);
    set(TTimeRelation::WeeksMonth, DaysPerYear / atLeastOne(DaysPerWeek) / atLeastOne(MonthsPerYear));
    set(TTimeRelation::DaysMonth, DaysPerYear / atLeastOne(MonthsPerYear));
    set(TTimeRelation::HoursMonth, DaysPerYear * HoursPerDay / atLeastOne(MonthsPerYear));
    set(TTimeRelation::DaysWeek, DaysPerWeek);
    set(TTimeRelation::HoursWeek, DaysPerWeek * HoursPerDay);
    set(TTimeRelation::HoursDay, HoursPerDay);
    return values;
}

std::array<QString, TimeRelationCount> TimeRelationTexts()
{
    const std::array<Extended, TimeRelationCount> values = TimeRelationValues();
    std::array<QString, TimeRelationCount> texts;
    // Element i of the texts is element i of the values, so both arrays share the enum's order.
    std::transform(values.begin(), values.end(), texts.begin(), [](Extended value) { return localGeneralText(value, 15); });
    return texts;
}

TFrequencyClassColumns FrequencyClassColumns()
{
    TFrequencyClassColumns columns;
    // The caption table is indexed by the current event scale's enum value, so a scale change
    // alters the heading.
    columns.unitCaption = EventQuantText[std::size_t(EventQuantification)];
    QStringList shown;
    FrequencyClassesToDisplay(FrequencyClassList, shown);
    // Both columns start with a heading cell, so class i sits at index i + 1 in titles and in
    // bounds.
    columns.bounds << QStringLiteral("Min. Frequency (%1)").arg(columns.unitCaption) << shown;
    columns.titles << QStringLiteral("Class Title") << FrequencyClassNames;
    return columns;
}

int ManagementQuantPosition(const TBarrierProject *project)
{
    if (!project)
        return 0;
    // A null project and any method other than the two listed both give 0.
    switch (project->ManCalculationMethod()) {
    case mcmMultiplicativePFD: return 1;
    case mcmLinearSIL: return 2;
    default: return 0;
    }
}

TQuantOptionsEdit::TQuantOptionsEdit(TGenericSettings &changes) : m_changes(changes) {}

void TQuantOptionsEdit::ChooseFailureQuantification(int position)
{
    // The position is cast straight to the enum, so the dialog's items must follow the enum order.
    // The bound comes from the caption table's size.
    if (position < 0 || position >= int(FailureQuantText.size()))
        return;
    FailureQuantification = TFailureQuantification(position);
    // The key gets the scale's name text, not its position.
    m_changes.SetSettings(QStringLiteral("FailureQuantification"), FailureQuantName(FailureQuantification));
    m_optionsChanged = true;
}

void TQuantOptionsEdit::ChooseConditionQuantification(int position)
{
    if (position < 0 || position >= int(ConditionQuantText.size()))
        return;
    ConditionQuantification = TConditionQuantification(position);
    m_changes.SetSettings(QStringLiteral("ConditionQuantification"), ConditionQuantName(ConditionQuantification));
    m_optionsChanged = true;
}

void TQuantOptionsEdit::ChooseEventQuantification(int position)
{
    if (position < 0 || position >= int(EventQuantText.size()))
        return;
    EventQuantification = TEventQuantification(position);
    m_changes.SetSettings(QStringLiteral("EventQuantification"), EventQuantName(EventQuantification));
    m_optionsChanged = true;
}

bool TQuantOptionsEdit::ShowSeverityList()
{
    // A free-text scale leaves the list and the matrix as they are. Any other scale replaces the
    // list with the standard one and resizes the matrix, and false keeps the memo read-only.
    if (ConsequenceQuantification == csqFreeText)
        return true;
    FillStandardSeverityList();
    ResizeRiskMatrix();
    return false;
}

QStringList TQuantOptionsEdit::SeverityLines(const QString &memoText)
{
    // Empty input gives no entries rather than one empty entry.
    if (memoText.isEmpty())
        return {};
    QString text = memoText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one trailing break goes. "A\r\nB\r\n" gives ["A", "B"], while "A\n\n" gives ["A", ""].
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

bool TQuantOptionsEdit::SeverityListEdited(const QStringList &lines)
{
    // Either would come back as another list when the stored text is read.
    for (const QString &line : lines)
        if (line.contains(kListSeparator)) {
            MessageDlg(QStringLiteral("The severity category \"%1\" holds \"%2\", which separates the categories where "
                                      "they are stored; please write it differently.")
                           .arg(line, kListSeparator),
                       MessageKind::Warning, mbOK);
            return false;
        } else if (line.size() > MaxTermLength) {
            MessageDlg(QStringLiteral("A severity category has %1 characters, more than the %2 it may have; please "
                                      "shorten it.")
                           .arg(line.size())
                           .arg(MaxTermLength),
                       MessageKind::Warning, mbOK);
            return false;
        }
    // With MaxClassListEntries at 100, 101 lines are refused. Nothing is assigned until every
    // check has passed.
    if (lines.size() > MaxClassListEntries) {
        MessageDlg(QStringLiteral("There are %1 severity categories, more than the %2 a list may have; please remove some.")
                       .arg(lines.size())
                       .arg(MaxClassListEntries),
                   MessageKind::Warning, mbOK);
        return false;
    }
    SeverityList = lines;
    m_changes.SetSettings(QStringLiteral("SeverityList"), quantListToText(SeverityList));
    m_optionsChanged = true;
    // MatrixColorString is read only after the resize, so the change set holds the string for the
    // matrix of the new size.
    ResizeRiskMatrix();
    m_changes.SetSettings(QStringLiteral("MatrixColorString"), MatrixColorString);
    return true;
}

std::array<QString, TimeRelationCount> TQuantOptionsEdit::ShowTimeRelations()
{
    // Merely viewing the tab marks a change, so the next save clears changesSaved even when
    // nothing was edited.
    m_optionsChanged = true;
    return TimeRelationTexts();
}

void TQuantOptionsEdit::SaveQuantificationOptions(bool &changesSaved)
{
    // changesSaved is only ever cleared here, never set. The merge runs even without changes, and
    // since m_changes is never emptied, earlier keys are merged again.
    if (m_optionsChanged)
        changesSaved = false;
    MergeOptionChanges(m_changes);
}
