/*
 * Tests how a consequence is placed in a severity by frequency-class risk matrix and which colour
 * its cell yields. The fixture sets the global severity list, frequency list and code string, then
 * builds the cell table from that string, so each test starts from the same 2×3 matrix.
 * GetMatrixColor with its report flag set can raise a message through the recorder, and it
 * switches MatrixColorsConseq off when no usable matrix exists. matrixColorOf and
 * riskMatrixDefined are the export-side variants: they read the same globals but neither report
 * nor change the option.
 */
#include "quantification/riskmatrix.h"
#include "quantification/quantification.h"
#include "appearance/graphicsoptions.h"
#include "model/conditions.h"
#include "support/messages.h"

#include "quantificationfixture.h"

#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

/// Two severities by three frequency classes, every code once and two that colour nothing.
class RiskMatrix : public QuantificationTest
{
protected:
    void SetUp() override
    {
        SeverityList = QStringList{S("Minor"), S("Major")};
        // The rows below show these entries acting as lower bounds per column: 1E-4 and 1E-5 land
        // in column 0, 1E-6 in column 1, and 1E-8 and 0 in column 2.
        FrequencyClassList = QStringList{S("1E-5"), S("1E-7"), S("0")};
        // The codes fill the cells row by row, so Minor holds 1, 2, 3 and Major holds 4, 0, 9
        // across the three frequency classes.
        MatrixColorString = S("123409");
        // Turns the code string into the cell table that GetMatrixColor and riskMatrixDefined
        // read, so the string must be set before this call.
        MatrixStringToArray();
        MatrixColorsConseq = true;
    }

    // Defaults to an event because only events get a column; conditions and undetermined entries
    // come out with column -1.
    static void MakeConsequence(TCondition &condition, const char *severity, Extended perHour,
                                EventOrConditionType kind = eocEvent)
    {
        condition.SetName(S("Spill"));
        condition.SetTypeOf(coConsequence);
        condition.SetSeverity(S(severity));
        condition.SetExpectedFreq(perHour);
        condition.SetEventOrCondition(kind);
    }
};

TEST_F(RiskMatrix, ConsequencesTakeTheColourOfTheirCell)
{
    struct Row
    {
        const char *severity;
        Extended perHour;
        EventOrConditionType kind;
        int row, column;
        TColor color;
    };
    // A severity missing from the list gives row -1, and a non-event gives column -1; both fall
    // back to 0xFFFFFF, just as cells with codes 0 and 9 do.
    const Row rows[] = {
        {"Minor", 1E-4L, eocEvent, 0, 0, 0x0292D050},
        {"MINOR", 1E-6L, eocEvent, 0, 1, 65535}, // letter case ignored
        {"minor", 1E-8L, eocEvent, 0, 2, 255},
        {"Major", 1E-5L, eocEvent, 1, 0, 0x800080},
        {"Major", 1E-6L, eocEvent, 1, 1, 0xFFFFFF}, // code 0
        {"Major", 0, eocEvent, 1, 2, 0xFFFFFF},     // code 9
        {"Moderate", 1E-4L, eocEvent, -1, 0, 0xFFFFFF},
        {"", 1E-4L, eocEvent, -1, 0, 0xFFFFFF},
        {"Minor", 1E-4L, eocCondition, 0, -1, 0xFFFFFF},
        {"Minor", 1E-4L, eocUndetermined, 0, -1, 0xFFFFFF},
    };
    // Created before the loop so that it collects messages from every row at once.
    MessageRecorder recorder;
    for (const Row &row : rows) {
        TCondition consequence;
        MakeConsequence(consequence, row.severity, row.perHour, row.kind);
        const MatrixPlacement placement = matrixPlacement(consequence);
        EXPECT_EQ(placement.severity, row.row) << row.severity << " " << double(row.perHour);
        EXPECT_EQ(placement.frequencyClass, row.column) << row.severity << " " << double(row.perHour);
        EXPECT_EQ(GetMatrixColor(consequence, true), row.color) << row.severity << " " << double(row.perHour);
        // Without a report flag, the export variant must still agree with GetMatrixColor whenever
        // a matrix exists.
        EXPECT_EQ(matrixColorOf(consequence), row.color);
    }
    // Consequences that cannot be placed raise no message and leave the option on; only a missing
    // matrix is reported.
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_TRUE(MatrixColorsConseq);
}

TEST_F(RiskMatrix, MatrixColoursInForceAreUsed)
{
    // With these set, cells with codes 1 to 3 take whatever the three globals hold at call time
    // instead of fixed values.
    clMatrixGreen = 0x112233;
    clMatrixYellow = 0x445566;
    clMatrixRed = 0x778899;
    TCondition consequence;
    const std::pair<Extended, TColor> cells[] = {{1E-4L, 0x112233}, {1E-6L, 0x445566}, {1E-8L, 0x778899}};
    for (const auto &[perHour, color] : cells) {
        MakeConsequence(consequence, "Minor", perHour);
        EXPECT_EQ(GetMatrixColor(consequence, false), color);
    }
}

TEST_F(RiskMatrix, CodeColours)
{
    // Codes 1 to 4 each have their own colour, while 0, 5 and negative codes fall back to
    // 0xFFFFFF.
    const std::pair<int, TColor> codes[] = {{1, 0x0292D050}, {2, 65535}, {3, 255}, {4, 0x800080},
                                            {0, 0xFFFFFF}, {5, 0xFFFFFF}, {-1, 0xFFFFFF}};
    for (const auto &[code, color] : codes)
        EXPECT_EQ(matrixCodeColor(code), color) << code;
}

TEST_F(RiskMatrix, WithoutAMatrixTheOptionIsSwitchedOffAndReported)
{
    struct Row
    {
        const char *name;
        bool report;
        std::vector<std::vector<int>> cells;
    };
    // A matrix counts as missing when it has no cells, has fewer rows than the two severities, or
    // has a first row shorter than the three frequency classes.
    const Row rows[] = {
        {"no cells", true, {}},
        {"no cells, silent", false, {}},
        {"too few rows", true, {{1, 1, 1}}},
        {"first row too short", true, {{1, 1}, {1, 1, 1}}},
    };
    for (const Row &row : rows) {
        RiskMatrixCells = row.cells;
        // Switched back on for each row, because the previous row's call has turned it off.
        MatrixColorsConseq = true;
        TCondition consequence;
        MakeConsequence(consequence, "Minor", 1E-4L);
        MessageRecorder recorder;
        // The report flag only decides whether a message is raised; the option is switched off
        // either way.
        EXPECT_EQ(GetMatrixColor(consequence, row.report), TColor(0xFFFFFF)) << row.name;
        EXPECT_FALSE(MatrixColorsConseq) << row.name;
        if (row.report) {
            ASSERT_EQ(recorder.count(), 1) << row.name;
            EXPECT_EQ(recorder.requests().front().text,
                      S("Function GetMatrixColor, Condition: \"Spill\", No risk matrix defined; Option: "
                        "\"Show Risk Matix Colours for Consequences\" has been reset. "
                        "Define risk matrix in Options-Units and Quantification before using this option."))
                << row.name;
            EXPECT_EQ(recorder.requests().front().buttons, MessageButtons(mbOK));
        } else {
            EXPECT_EQ(recorder.count(), 0) << row.name;
        }
    }
}

TEST_F(RiskMatrix, TheDefaultOptionsDefineNoMatrix)
{
    // Even after the standard severities are filled in, the defaults leave the cell table empty,
    // so the first coloured consequence is reported.
    ResetQuantificationGlobals();
    ConsequenceQuantification = csqOrvak;
    FillStandardSeverityList();
    MatrixColorsConseq = true;
    TCondition consequence;
    MakeConsequence(consequence, "0: No Consequences", 1E-4L);
    MessageRecorder recorder;
    EXPECT_EQ(GetMatrixColor(consequence, true), TColor(0xFFFFFF));
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_FALSE(MatrixColorsConseq);
}

TEST_F(RiskMatrix, TheExportVariantNeitherReportsNorSwitchesTheOptionOff)
{
    // The option is left on from SetUp, so the test can show that this variant does not touch it.
    RiskMatrixCells.clear();
    TCondition consequence;
    MakeConsequence(consequence, "Minor", 1E-4L);
    MessageRecorder recorder;
    EXPECT_FALSE(riskMatrixDefined());
    EXPECT_EQ(matrixColorOf(consequence), TColor(0xFFFFFF));
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_TRUE(MatrixColorsConseq);
}

// With the frequency list cut to two classes, the 2×3 table still covers every row and column the
// lists need; 1E-6 still lands in column 1 with code 2.
TEST_F(RiskMatrix, ALargerMatrixStillColours)
{
    // Cells left larger than the lists (a class removed without resizing) keep their codes.
    FrequencyClassList.removeLast();
    TCondition consequence;
    MakeConsequence(consequence, "Minor", 1E-6L);
    EXPECT_TRUE(riskMatrixDefined());
    EXPECT_EQ(GetMatrixColor(consequence, true), TColor(65535));
}

} // namespace
