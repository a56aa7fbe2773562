// The CSV form of every table of the fixture project against the expected files, which were
// checked by hand: each kind's columns and order, the names a spreadsheet could misread, the
// empty cells that must stay in their rows.
#include "analysis/listreport.h"
#include "analysis/riskevaluation.h"
#include "analysis/riskmatrixtable.h"
#include "model/projectfile.h"

#include "analysisfixture.h"

#include <functional>

namespace {

struct GoldenCase
{
    QString expectedFile;
    std::function<AnalysisTable(TBarrierProject &)> build;
};

std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases = {
        {S("matrix-names.csv"), [](TBarrierProject &p) { return BuildRiskMatrixTable(&p, true); }},
        {S("matrix.csv"), [](TBarrierProject &p) { return BuildRiskMatrixTable(&p, false); }},
        {S("risk-consequences.csv"), [](TBarrierProject &p) { return BuildRiskEvaluationTable(p, coConsequence); }},
        {S("risk-critical-events.csv"), [](TBarrierProject &p) { return BuildRiskEvaluationTable(p, coCritical); }},
    };
    for (ReportKind kind : AllReportKinds())
        cases.push_back({S("report-") + ReportKindCommandName(kind) + S(".csv"),
                         [kind](TBarrierProject &p) {
                             PrepareReport(p, kind);
                             return BuildReportTable(p, kind);
                         }});
    return cases;
}

} // namespace

TEST(AnalysisGolden, CsvFormsMatchTheExpectedFiles)
{
    for (const GoldenCase &c : goldenCases()) {
        TOpenedProject opened = OpenAnalysisFixture();
        ASSERT_TRUE(opened.Loaded);
        const QByteArray expected = ReadWholeFile(TestDataPath(S("analysis/expected/") + c.expectedFile));
        ASSERT_FALSE(expected.isEmpty()) << c.expectedFile.toStdString();
        EXPECT_EQ(TableToCsv(c.build(*opened.Project)).toStdString(), expected.toStdString())
            << c.expectedFile.toStdString();
    }
}
