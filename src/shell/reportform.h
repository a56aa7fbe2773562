#pragma once

#include "analysis/listreport.h"
#include "shell/analysisform.h"

#include <optional>

class QComboBox;
class QPushButton;
class QRadioButton;

/// "Report, Search and Look-up": every element of one kind in a table, and the same listing in a
/// workbook. Not modal.
class TReportForm : public TAnalysisForm
{
    Q_OBJECT
public:
    explicit TReportForm(QWidget *parent = nullptr);

    /// The headings of the chosen kind over an empty table. Coming back to the window does this
    /// only when the project, options or terms changed since the table was filled.
    void FormActivate();
    /// The same for a newly chosen kind.
    void ComboBox1Change();
    /// "Write in table": every element of the chosen kind.
    void BtnGoClick();
    /// "Export to Excel": the listing of the chosen kind, read from the project whether or not the
    /// table is filled.
    void BtnExcelClick();

    ReportKind selectedKind() const;
    QComboBox *kindBox() const { return m_kinds; }
    QPushButton *goButton() const { return m_go; }
    QPushButton *excelButton() const { return m_excel; }

protected:
    void windowActivated() override;
    /// Rows of barriers, gates, event tree branches, diagrams, conditions and measures.
    std::optional<TableRowElement> elementOfRow(int gridRow) const override;
    void showEvent(QShowEvent *event) override;

private:
    void writeHeadings();

    QComboBox *m_kinds = nullptr;
    QRadioButton *m_all = nullptr;
    QPushButton *m_go = nullptr;
    QPushButton *m_excel = nullptr;
    bool m_placed = false;
    /// ProjectChangeCount when the table was filled; none while it shows only headings.
    std::optional<quint64> m_listedAt;
};
