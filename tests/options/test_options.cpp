/*
 * WriteOptions puts the option set into a settings store: the records first, then the plain keys
 * in a fixed order. ReadOptions reads it back, checking each value's format and range. A malformed
 * value stops the reading with an EConvertError naming the key. An out-of-range value warns, takes
 * its default and lets reading go on. Opening a project applies the defaults, then the local file,
 * then the project element and its terminology, key by key.
 */
#include "quantification/quantification.h"
#include "appearance/graphicsoptions.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "settings/terms.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Keeps the key part of each line so that tests can compare key order without values.
QStringList Names(const TGenericSettings &store)
{
    QStringList names;
    for (const QString &line : store.Lines())
        names << line.section(QLatin1Char('='), 0, 0);
    return names;
}

class OptionsTest : public ::testing::Test
{
protected:
    /// The option set as at start, the stores kept: between a write and the read that must restore it.
    static void reset()
    {
        ResetAppearanceGlobals();
        ResetQuantificationGlobals();
        ResetOptionsGlobals();
    }
};

// Values from records, quantification, class lists and calendar settings are written, reset and
// read back. The long double DaysPerYear is compared as a double.
TEST_F(OptionsTest, WriteThenReadRestoresTheWholeSet)
{
    GateOptions.SetHeight(99);
    MeasureOptions.Offset = QPoint(3, 4);
    SnapSize = 5;
    ArrowAlign = 2;
    EventQuantification = evqFreqYear;
    SeverityList = {S("Low"), S("High")};
    FrequencyClassNames = {S("Often"), S("Seldom")};
    ShowMarkDependencyString = S("#");
    ShowMeasuresInGraph = true;
    DaysPerYear = 365.25L;
    TGenericSettings store;
    WriteOptions(store);

    reset();
    ReadOptions(store);
    EXPECT_EQ(GateOptions.Height(), 99);
    EXPECT_EQ(MeasureOptions.Offset, QPoint(3, 4));
    EXPECT_EQ(SnapSize, 5);
    EXPECT_EQ(ArrowAlign, 2);
    EXPECT_EQ(EventQuantification, evqFreqYear);
    EXPECT_EQ(SeverityList, (QStringList{S("Low"), S("High")}));
    EXPECT_EQ(FrequencyClassNames, (QStringList{S("Often"), S("Seldom")}));
    EXPECT_EQ(ShowMarkDependencyString, S("#"));
    EXPECT_TRUE(ShowMeasuresInGraph);
    EXPECT_DOUBLE_EQ(double(DaysPerYear), 365.25);
}

// The record check takes each prefix's first Height key and requires the positions to strictly
// increase, so the records appear in the listed order.
TEST_F(OptionsTest, WriteOrderFollowsTheKeyTable)
{
    TGenericSettings store;
    WriteOptions(store);
    const QStringList names = Names(store);
    // Records first, barrier to measure, then the plain keys in their table order.
    EXPECT_TRUE(names.first().startsWith(S("BarrierOptions.")));
    const QStringList tail = names.mid(names.indexOf(S("Margin")));
    EXPECT_EQ(tail, (QStringList{S("Margin"), S("ConnectorRadius"), S("SnapSize"), S("ArrowAlign"),
                                 S("FailureQuantification"), S("EventQuantification"), S("ConditionQuantification"),
                                 S("ConsequenceQuantification"), S("SeverityList"), S("FrequencyClassList"),
                                 S("FrequencyClassNames"), S("MatrixColorString"), S("MatrixColorsConseq"), S("ShowProbabilityInGraph"), S("ShowMarkDependency"),
                                 S("ShowMarkDependencyString"), S("ShowMeasuresInGraph"), S("KeepOptionsProject"),
                                 S("clMatrixRed"), S("clMatrixYellow"), S("clMatrixGreen"), S("MonthsPerYear"),
                                 S("DaysPerYear"), S("DaysPerWeek"), S("HoursPerDay")}))
        << tail.join(QLatin1Char(',')).toStdString();
    int previous = -1;
    for (const char *prefix : {"BarrierOptions.", "InitialCondOptions.", "IntermediateCondOptions.", "CriticalCondOptions.",
                               "ConsequenceOptions.", "GateOptions.", "EventTreeOptions.", "MeasureOptions."}) {
        const int first = int(names.indexOf(S(prefix) + S("Height")));
        EXPECT_GT(first, previous) << prefix;
        previous = first;
    }
    // Terminology is not an option key, so WriteOptions never produces it.
    EXPECT_FALSE(names.contains(S("Terminology")));
    // Under a standard consequence scale the severity list is not written.
    ConsequenceQuantification = csqOrvak;
    TGenericSettings standard;
    WriteOptions(standard);
    EXPECT_FALSE(Names(standard).contains(S("SeverityList")));
}

// An empty matrix string removes an existing key rather than storing an empty value.
TEST_F(OptionsTest, EmptyMatrixStringRemovesTheKey)
{
    TGenericSettings store;
    store.SetSettings(S("MatrixColorString"), S("1234"));
    MatrixColorString.clear();
    WriteOptions(store);
    QString value;
    EXPECT_FALSE(store.GetSettings(S("MatrixColorString"), value));
    EXPECT_FALSE(Names(store).contains(S("MatrixColorString")));
}

// The severity list is read only under the csqFreeText scale. Under csqRiskGraph the stored
// "A)%(B" is ignored and the default non-empty list stays. Under free text it splits into A and B.
TEST_F(OptionsTest, StandardConsequenceScaleIgnoresTheSeverityList)
{
    TGenericSettings store;
    store.SetSettings(S("ConsequenceQuantification"), S("csqRiskGraph"));
    store.SetSettings(S("SeverityList"), S("A)%(B"));
    ReadOptions(store);
    EXPECT_EQ(ConsequenceQuantification, csqRiskGraph);
    EXPECT_NE(SeverityList, (QStringList{S("A"), S("B")}));
    EXPECT_FALSE(SeverityList.isEmpty());

    reset();
    store.SetSettings(S("ConsequenceQuantification"), S("csqFreeText"));
    ReadOptions(store);
    EXPECT_EQ(SeverityList, (QStringList{S("A"), S("B")}));
}

// For each class list, an entry one character over MaxTermLength refuses the whole list. The list
// keeps its previous value and one message gives the length. An entry of exactly MaxTermLength is
// then accepted.
TEST_F(OptionsTest, ClassListsWithAnEntryBeyondTheTermLimitAreNotRead)
{
    const QString tooLong(MaxTermLength + 1, u'x');
    const QString longest(MaxTermLength, u'y');
    struct Row
    {
        const char *key;
        QStringList *list;
    };
    const Row rows[] = {{"SeverityList", &SeverityList},
                        {"FrequencyClassList", &FrequencyClassList},
                        {"FrequencyClassNames", &FrequencyClassNames}};
    for (const Row &row : rows) {
        reset();
        const QStringList before = *row.list;
        TGenericSettings store;
        store.SetSettings(S("ConsequenceQuantification"), S("csqFreeText"));
        store.SetSettings(S(row.key), S("A)%(") + tooLong);
        MessageRecorder messages;
        ReadOptions(store);
        EXPECT_EQ(*row.list, before) << row.key;
        ASSERT_EQ(messages.count(), 1) << row.key;
        EXPECT_TRUE(messages.texts().front().contains(S("257 characters"))) << messages.texts().front().toStdString();

        store.SetSettings(S(row.key), S("A)%(") + longest);
        ReadOptions(store);
        EXPECT_EQ(*row.list, (QStringList{S("A"), longest})) << row.key;
    }
}

// Each store holds Margin, then the bad key, then HoursPerDay. NaN, infinities, words in a number
// field and "yes" for a flag all count as malformed. Reading stops at the bad key, so HoursPerDay
// keeps its default.
TEST_F(OptionsTest, MalformedEntriesStopReadingWithAnErrorNamingTheKey)
{
    struct Row
    {
        const char *key;
        const char *value;
    };
    for (const Row &row : {Row{"SnapSize", "ten"}, Row{"ShowMarkDependency", "yes"}, Row{"DaysPerYear", "a year"},
                           Row{"DaysPerYear", "NaN"}, Row{"MonthsPerYear", "inf"}, Row{"DaysPerWeek", "-INF"}}) {
        reset();
        TGenericSettings store;
        store.SetSettings(S("Margin"), S("33"));
        store.SetSettings(S(row.key), S(row.value));
        store.SetSettings(S("HoursPerDay"), S("12"));
        try {
            ReadOptions(store);
            ADD_FAILURE() << row.key;
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.message().contains(S(row.key))) << error.message().toStdString();
        }
        EXPECT_EQ(Margin, 33) << "keys before the bad one are read";
        EXPECT_DOUBLE_EQ(double(DaysPerYear), 365.0) << "the bad one keeps its default";
        EXPECT_DOUBLE_EQ(double(MonthsPerYear), 12.0);
        EXPECT_DOUBLE_EQ(double(DaysPerWeek), 7.0);
        EXPECT_DOUBLE_EQ(double(HoursPerDay), 24.0) << "keys after the bad one are not";
    }
}

// A value no user sets (SnapSize -2147483648 once made every drawing divide by zero) is refused
// with a warning naming the key; the option takes its default and the reading goes on.
TEST_F(OptionsTest, OptionsOutOfRangeTakeTheirDefaultWithAWarning)
{
    // holdsExpected checks the global after reading. refused says whether exactly one warning
    // naming the key is expected.
    struct Row
    {
        const char *key;
        QString value;
        std::function<bool()> holdsExpected;
        bool refused;
    };
    // The rows mark range edges. A snap size of 0 is accepted here, while -2147483648 and 1001
    // fall back to 10. A negative margin is refused but a connector radius of 1000 is not. For the
    // two lists, only the entry over the limit is refused.
    const Row rows[] = {
        {"SnapSize", S("-2147483648"), [] { return SnapSize == 10; }, true},
        {"SnapSize", S("0"), [] { return SnapSize == 0; }, false},
        {"SnapSize", S("1001"), [] { return SnapSize == 10; }, true},
        {"Margin", S("2147483647"), [] { return Margin == 20; }, true},
        {"Margin", S("-1"), [] { return Margin == 20; }, true},
        {"ConnectorRadius", S("1000"), [] { return ConnectorRadius == 1000; }, false},
        {"ConnectorRadius", S("-8"), [] { return ConnectorRadius == 8; }, true},
        {"ArrowAlign", S("258"), [] { return ArrowAlign == 1; }, true},
        {"ArrowAlign", S("2"), [] { return ArrowAlign == 2; }, false},
        {"ShowMarkDependencyString", QString(MaxAppearanceTextLength + 1, QLatin1Char('m')),
         [] { return ShowMarkDependencyString == S("*"); }, true},
        {"ShowMarkDependencyString", S("#"), [] { return ShowMarkDependencyString == S("#"); }, false},
        {"FrequencyClassNames", QStringList(101, S("x")).join(S(")%(")),
         [] { return FrequencyClassNames.size() == 4; }, true},
        {"FrequencyClassNames", QStringList(100, S("x")).join(S(")%(")),
         [] { return FrequencyClassNames.size() == 100; }, false},
    };
    for (const Row &row : rows) {
        reset();
        SnapSize = 3; // a value in force before the store is read
        TGenericSettings store;
        store.SetSettings(S(row.key), row.value);
        store.SetSettings(S("HoursPerDay"), S("12"));
        MessageRecorder messages;
        ReadOptions(store);
        // A refused SnapSize reads back as 10, not the 3 set before reading. So a refused value
        // takes the default rather than keeping the value in force.
        EXPECT_TRUE(row.holdsExpected()) << row.key << " = " << row.value.left(20).toStdString();
        EXPECT_DOUBLE_EQ(double(HoursPerDay), 12.0) << row.key << ": the keys after it are read";
        ASSERT_EQ(messages.count(), row.refused ? 1 : 0) << row.key;
        if (row.refused) {
            EXPECT_EQ(messages.requests().front().kind, MessageKind::Warning);
            EXPECT_TRUE(messages.texts().first().contains(S(row.key))) << messages.texts().first().toStdString();
        }
    }
}

// The local file uses CRLF lines, and the project sets Margin and a quantification plus its own
// terminology. After opening, a key set only locally (SnapSize 5) survives, and Margin 60 from the
// project wins over the local 40. The project therefore overrides key by key instead of replacing
// the whole local set.
TEST_F(OptionsTest, OpeningAppliesDefaultsThenLocalThenProjectKeyByKey)
{
    const QString folder = MakeTempFolder(S("options_open"));
    const AppDataScope appData(folder);
    {
        QDir().mkpath(folder + S("/vantrix"));
        QFile local(folder + S("/vantrix/VantraOptions.txt"));
        ASSERT_TRUE(local.open(QIODevice::WriteOnly));
        local.write("SnapSize=5\r\nMargin=40\r\nShowMarkDependencyString=L\r\n");
    }
    const QString project = folder + S("/p.vtlx");
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<BarrierProject Name=\"P\">"
                   "<ProjectSettings><Margin Value=\"60\"/><EventQuantification Value=\"evqFreqDay\"/></ProjectSettings>"
                   "<ProjectTerminology><TermsName Value=\"Mine\"/><Barrier Value=\"Wall\"/></ProjectTerminology>"
                   "</BarrierProject>");
    }
    GateOptions.SetHeight(12); // an edit before opening is reset by the defaults
    const TOpenedProject opened = OpenProjectWithOptions(project);
    EXPECT_TRUE(opened.Loaded);
    // The gate height edited before opening is back at 75, so the defaults were applied first.
    EXPECT_EQ(GateOptions.Height(), 75);
    EXPECT_EQ(SnapSize, 5);
    EXPECT_EQ(Margin, 60);
    EXPECT_EQ(ShowMarkDependencyString, S("L"));
    EXPECT_EQ(EventQuantification, evqFreqDay);
    EXPECT_EQ(CurrentTermsName, S("Mine"));
    EXPECT_EQ(Term(S("Barrier")), S("Wall"));
    ASSERT_TRUE(ProjectOptions);
    // ProjectOptions is bound to a ProjectSettings element placed directly under the opened
    // document's root.
    EXPECT_EQ(ProjectOptions->Node().parent(), opened.Document->DocumentElement());
}

} // namespace

namespace {

// Each test gets its own temp folder named after the test, with app data redirected there for the
// test's life. The scope sits in an optional because it can only be built once SetUp knows the
// folder.
class OptionsFilesTest : public OptionsTest
{
protected:
    void SetUp() override
    {
        m_folder = MakeTempFolder(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_appData.emplace(m_folder);
    }
    // Writes the text to project.vtlx in the test folder. If the file cannot be opened, nothing is
    // written, but the path is still returned.
    QString writeProject(const QByteArray &text)
    {
        const QString path = m_folder + S("/project.vtlx");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }

    QString m_folder;
    std::optional<AppDataScope> m_appData;
};

// The round trip runs under both a decimal comma and a decimal point. Long doubles, a record width
// and a free-text severity list must survive both the options file (which is 0) and a project XML
// element (which is 1).
TEST_F(OptionsFilesTest, RoundTripUnderDecimalCommaAndPointForFilesAndElements)
{
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        reset();
        DaysPerYear = 365.25L;
        MonthsPerYear = 12.5L;
        GateOptions.SetWidth(41);
        ConsequenceQuantification = csqFreeText;
        SeverityList = {S("Low"), S("High")};

        TMySettings file(S("VantraOptions"));
        WriteOptions(file);
        file.Save();
        TXMLDocument document;
        document.LoadFromText("<BarrierProject/>");
        TXMLSettings element(S("ProjectSettings"), document.DocumentElement());
        WriteOptions(element);
        element.SaveToXMLNode();

        for (int which = 0; which < 2; ++which) {
            reset();
            if (which == 0) {
                TMySettings reread(S("VantraOptions"));
                reread.Load();
                ReadOptions(reread);
            } else {
                TXMLSettings reread(S("ProjectSettings"), document.DocumentElement());
                reread.LoadFromXMLNode();
                ReadOptions(reread);
            }
            EXPECT_DOUBLE_EQ(double(DaysPerYear), 365.25) << locale.name().toStdString() << which;
            EXPECT_DOUBLE_EQ(double(MonthsPerYear), 12.5);
            EXPECT_EQ(GateOptions.Width(), 41);
            EXPECT_EQ(SeverityList, (QStringList{S("Low"), S("High")}));
        }
    }
}

// The malformed SnapSize is reported as one Error message and opening still succeeds. Margin
// before it is read, SnapSize keeps 10, and ArrowAlign after it stays at 1. So the remaining
// settings are skipped, but the terminology is still read.
TEST_F(OptionsFilesTest, MalformedProjectOptionIsReportedAndOpeningGoesOn)
{
    MessageRecorder messages;
    const QString path = writeProject("<BarrierProject Name=\"P\"><ProjectSettings>"
                                      "<Margin Value=\"44\"/><SnapSize Value=\"x\"/><ArrowAlign Value=\"2\"/>"
                                      "</ProjectSettings><ProjectTerminology><TermsName Value=\"T\"/></ProjectTerminology>"
                                      "</BarrierProject>");
    const TOpenedProject opened = OpenProjectWithOptions(path);
    EXPECT_TRUE(opened.Loaded);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests().front().kind, MessageKind::Error);
    EXPECT_TRUE(messages.texts().first().contains(S("SnapSize"))) << messages.texts().first().toStdString();
    EXPECT_EQ(Margin, 44);
    EXPECT_EQ(SnapSize, 10);
    EXPECT_EQ(ArrowAlign, 1);
    EXPECT_EQ(CurrentTermsName, S("T"));
}

// A line break is no reason to drop the options and terms that follow it.
TEST_F(OptionsFilesTest, ALineBreakInAProjectValueKeepsEveryOptionAndTerm)
{
    MessageRecorder messages;
    const TOpenedProject opened = OpenProjectWithOptions(TestDataPath(S("hostile/options_line_break.vtlx")));
    EXPECT_TRUE(opened.Loaded);
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ShowMarkDependencyString, S("a\nb"));
    EXPECT_EQ(Margin, 44);
    EXPECT_EQ(EventQuantification, evqFreqYear);
    EXPECT_EQ(CurrentTermsName, S("Offshore"));
    EXPECT_EQ(Term(S("Gate")), S("Two\nLines"));
    EXPECT_EQ(Term(S("Barrier")), S("Wall"));

    // Kept locally, the value goes into the options file on one line.
    SetKeepOptionsLocal(true);
    const QByteArray file = ReadWholeFile(LocalOptions->FileName());
    EXPECT_TRUE(file.contains("\r\nShowMarkDependencyString=a b\r\n")) << file.toStdString();
    reset();
    LocalOptions->Load();
    ReadOptions(*LocalOptions);
    EXPECT_EQ(ShowMarkDependencyString, S("a b"));
    EXPECT_EQ(Margin, 44);
}

// A terminology entry in the project replaces the caption shown for the faqOrvak failure
// quantification with the project's own text.
TEST_F(OptionsFilesTest, ProjectTerminologyRenamesCaptions)
{
    const QString path = writeProject(
        "<BarrierProject Name=\"P\"><ProjectSettings><FailureQuantification Value=\"faqOrvak\"/>"
        "<EventQuantification Value=\"evqFreqYear\"/></ProjectSettings>"
        "<ProjectTerminology><TermsName Value=\"Offshore\"/>"
        "<Barriersp20Pointssp20lebr20KR207sp20systemcomma20sp200-10ribr20 Value=\"Safety points\"/>"
        "</ProjectTerminology></BarrierProject>");
    const TOpenedProject opened = OpenProjectWithOptions(path);
    EXPECT_EQ(FailureQuantification, faqOrvak);
    EXPECT_EQ(EventQuantification, evqFreqYear);
    EXPECT_EQ(FailureQuantText[size_t(faqOrvak)], S("Safety points"));
}

} // namespace
