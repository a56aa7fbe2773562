// Hostile project files: each one either loads with exactly the message boxes it calls for, or
// stops with an EFileError or EConvertError that names the file. None may crash.
#include "model/projectfile.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace {

// Loads means the load succeeds and a later write and reparse adds no message. NotAProject means
// the load returns with Loaded false and an empty project. The two error outcomes mean
// LoadProjectFile throws that exception type, and its message carries the path.
enum class Outcome { Loads, NotAProject, FileError, ConvertError };

// One message box the recorder must have seen. Both kind and text are compared exactly, in the
// order the boxes were requested.
struct ExpectedMessage
{
    MessageKind kind;
    const char *text;
};

// One fixture under the hostile folder and what loading it must give. An empty messages vector
// means no box may appear at all, not that boxes go unchecked.
struct HostileCase
{
    const char *file;
    Outcome outcome;
    std::vector<ExpectedMessage> messages;
};

// Google Test finds this overload by argument lookup and uses it to name the parameter in failure
// output, so a report shows only the fixture name and not the raw bytes of the struct.
void PrintTo(const HostileCase &hostile, std::ostream *os)
{
    *os << hostile.file;
}

// The full warning text for a number that cannot be read; the non_numeric case expects it three
// times in a row.
constexpr const char *kNotANumber = "Unit MathTools.StrToFloatUS: The input could not be read as a number";

// Builds the fixture path as the test data folder plus the hostile subfolder plus the file name,
// read as UTF-8.
QString hostilePath(const char *file)
{
    return TestDataPath(QStringLiteral("hostile/") + QString::fromUtf8(file));
}

// Passes only if loading throws E. If the load returns, the test fails; if another EVantrixError
// arrives, its message is reported. E is tried first, so the second handler sees only the other
// kinds.
template<class E> void expectErrorNamingFile(const QString &path)
{
    try {
        LoadProjectFile(path);
        ADD_FAILURE() << "the file loaded without an error";
    } catch (const E &error) {
        // The path is compared in native separators because the error message is expected to carry
        // it as the platform writes it, with backslashes on Windows.
        EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(path))) << error.message().toStdString();
    } catch (const EVantrixError &error) {
        ADD_FAILURE() << "an error of another kind: " << error.message().toStdString();
    }
}

/// What was written reads again, and writing made no message.
void expectSavesAndReadsAgain(TOpenedProject &opened, const MessageRecorder &messages)
{
    // The count is taken after loading, so only boxes raised by writing and reparsing can break
    // the equality below. The boxes from loading are checked against the case's list instead.
    const int before = messages.count();
    opened.Project->WriteToXML();
    TXMLDocument again;
    // The text the document serializes is parsed into a fresh document. Any malformed output from
    // the write makes LoadFromText throw, and that fails here.
    EXPECT_NO_THROW(again.LoadFromText(opened.Document->SaveToText()));
    EXPECT_EQ(messages.count(), before) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

using HostileFile = testing::TestWithParam<HostileCase>;

// Checks that the fixture exists, runs the check the outcome calls for, and then compares every
// box requested during that check with the case's list, one by one and in order.
TEST_P(HostileFile, LoadsOrFailsClearly)
{
    const HostileCase &hostile = GetParam();
    const QString path = hostilePath(hostile.file);
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    // Declared before any load, so every request made while the outcome is checked is recorded,
    // including those from the save and reparse.
    MessageRecorder messages;
    switch (hostile.outcome) {
    case Outcome::FileError:
        expectErrorNamingFile<EFileError>(path);
        break;
    case Outcome::ConvertError:
        expectErrorNamingFile<EConvertError>(path);
        break;
    // The braces give the local opened its own scope; without them the jump to the later case
    // labels would cross its initialization.
    case Outcome::NotAProject: {
        const TOpenedProject opened = LoadProjectFile(path);
        EXPECT_FALSE(opened.Loaded);
        // Project is dereferenced even though Loaded is false, so a file with the wrong root must
        // still yield a project object, here one with no diagrams and no conditions.
        EXPECT_EQ(opened.Project->Count(), 0);
        EXPECT_EQ(opened.Project->AllConditions.Count(), 0);
        break;
    }
    case Outcome::Loads: {
        TOpenedProject opened = LoadProjectFile(path);
        EXPECT_TRUE(opened.Loaded);
        // Only a loaded project is written back; when Loaded is false the expectation above has
        // already failed.
        if (opened.Loaded)
            expectSavesAndReadsAgain(opened, messages);
        break;
    }
    }
    const std::vector<MessageRequest> &requests = messages.requests();
    // This is an ASSERT rather than an EXPECT, so the loop below never indexes past the expected
    // list. On a mismatch, every recorded text is printed, one per line.
    ASSERT_EQ(requests.size(), hostile.messages.size()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    for (size_t k = 0; k < requests.size(); ++k) {
        // The k-th request must match the k-th expected message, so the same boxes in another
        // order fail.
        EXPECT_EQ(requests[k].kind, hostile.messages[k].kind) << "message " << k;
        EXPECT_EQ(requests[k].text, QString::fromUtf8(hostile.messages[k].text)) << "message " << k;
    }
}

// Each HostileCase becomes one run of LoadsOrFailsClearly, named by the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileFile,
    testing::Values(
        HostileCase{"valid_minimal.vtlx", Outcome::Loads, {}},
        HostileCase{"empty.vtlx", Outcome::FileError, {}},
        HostileCase{"not_xml.vtlx", Outcome::FileError, {}},
        HostileCase{"truncated.vtlx", Outcome::FileError, {}},
        HostileCase{"two_roots.vtlx", Outcome::FileError, {}},
        HostileCase{"wrong_root.vtlx",
                    Outcome::NotAProject,
                    {{MessageKind::Plain, "This file does not contain a proper Barrier diagram Project"}}},
        HostileCase{"non_numeric.vtlx",
                    Outcome::Loads,
                    {{MessageKind::Warning, kNotANumber},
                     {MessageKind::Warning, kNotANumber},
                     {MessageKind::Warning, kNotANumber}}},
        HostileCase{"missing_abspos_x.vtlx", Outcome::ConvertError, {}},
        HostileCase{"abspos_not_integer.vtlx", Outcome::ConvertError, {}},
        HostileCase{"graphsize_not_integer.vtlx", Outcome::ConvertError, {}},
        HostileCase{"visible_not_boolean.vtlx", Outcome::ConvertError, {}},
        HostileCase{"link_without_abs.vtlx", Outcome::ConvertError, {}},
        HostileCase{"branch_without_visiblename.vtlx", Outcome::ConvertError, {}},
        HostileCase{"nodeoffset_not_integer.vtlx", Outcome::ConvertError, {}},
        HostileCase{"timestamp_unreadable.vtlx", Outcome::ConvertError, {}},
        HostileCase{"duplicate_names.vtlx", Outcome::Loads, {}},
        // Appearance entries under names our keys never take (not ASCII, not even UTF-8) once
        // made such a project impossible to save.
        HostileCase{"typesettings_foreign_names.vtlx", Outcome::Loads, {}},
        HostileCase{"name_not_utf8.vtlx",
                    Outcome::Loads,
                    {{MessageKind::Plain, "Problem converting Name from Node Condition"}}},
        // Reading order: generic barriers, conditions, common elements, then the diagram (its
        // position lists, its operations, its critical event).
        HostileCase{"dangling_references.vtlx",
                    Outcome::Loads,
                    {{MessageKind::Error, "Could not find Measure \"No measure\""},
                     {MessageKind::Error, "Could not find Common Element \"Power\""},
                     {MessageKind::Error, "Could not find Condition \"Ghost\""},
                     {MessageKind::Error, "Could not find Common Element \"No common element\""},
                     {MessageKind::Error, "Could not find Condition \"No input\""},
                     {MessageKind::Warning, "Could not find Critical Event Phantom"}}}),
    [](const testing::TestParamInfo<HostileCase> &info) {
        // Keeps the file name up to its first dot, so "valid_minimal.vtlx" becomes
        // "valid_minimal". A name without a dot is kept whole, because find returns npos and
        // substr then takes everything.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        return name;
    });

// ---------------------------------------------------------------------------------------------
// What the model holds after the files that load

class HostileModel : public testing::Test
{
protected:
    // Loads a hostile fixture and expects Loaded without stopping the test; callers then
    // dereference Project.
    TOpenedProject load(const char *file)
    {
        TOpenedProject opened = LoadProjectFile(hostilePath(file));
        EXPECT_TRUE(opened.Loaded);
        return opened;
    }

    // Recreated for each test along with the fixture, so it records every box from the loads in
    // that test body.
    MessageRecorder messages;
};

TEST_F(HostileModel, UnreadableNumbersReadAsZero)
{
    // This is the same file the parametrized case expects to give three number warnings. Here the
    // three fields that hold the unreadable numbers are checked to read as 0.
    const TOpenedProject opened = load("non_numeric.vtlx");
    const TBarrierProject &project = *opened.Project;
    ASSERT_EQ(project.AllManagementIssues.Count(), 1);
    EXPECT_EQ(project.AllManagementIssues.GetManagementIssue(0)->Performance(), 0);
    ASSERT_EQ(project.AllConditions.Count(), 1);
    EXPECT_EQ(project.AllConditions.GetCondition(0)->ExpectedFreq(), 0);
    ASSERT_EQ(project.AllCommonElements.Count(), 1);
    EXPECT_EQ(project.AllCommonElements.GetCommonElement(0)->PFD(), 0);
}

// "NaN" and "INF" once read as 0 without a word; no value may hold them.
TEST_F(HostileModel, WordsForValuesNoNumberHoldsReadAsZeroWithTheConversionMessage)
{
    // Four conditions and one common element come from this file. Only the fourth condition holds
    // a readable value, 0.25, and it keeps it.
    const TOpenedProject opened = load("nonfinite_numbers.vtlx");
    const TBarrierProject &project = *opened.Project;
    ASSERT_EQ(project.AllConditions.Count(), 4);
    const double expected[] = {0, 0, 0, 0.25};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(double(project.AllConditions.GetCondition(i)->ExpectedFreq()), expected[i]) << i;
    EXPECT_EQ(project.AllCommonElements.GetCommonElement(0)->PFD(), 0);
    // One conversion message is expected for each value that reads as 0 here: three conditions and
    // the common element make four.
    ASSERT_EQ(messages.count(), 4) << messages.texts().join(QLatin1Char('\n')).toStdString();
    for (const QString &text : messages.texts())
        EXPECT_TRUE(text.contains(S("could not be read as a number"))) << text.toStdString();
}

TEST_F(HostileModel, UnknownEnumerationTextsTakeADefaultWithoutStoppingTheLoad)
{
    // Each unknown or wrongly cased text falls back to a default, and the rest of the file still
    // loads: the diagram, its gate and both conditions are all checked below.
    const TOpenedProject opened = load("unknown_enums.vtlx");
    const TBarrierProject &project = *opened.Project;
    EXPECT_EQ(project.ManCalculationMethod(), mcmNoEffect); // "linearSIL": wrong case

    ASSERT_EQ(project.AllGenericBarriers.Count(), 1);
    const TGenericBarrier *generic = project.AllGenericBarriers.GetBarrier(0);
    EXPECT_EQ(generic->ManagementFactorType(), mftDefault); // "custom": wrong case
    // With the default factor type, no ManagementFactors object exists at all.
    EXPECT_EQ(generic->ManagementFactors, nullptr);

    ASSERT_EQ(project.AllConditions.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(project.AllConditions.GetCondition(i)->EventOrCondition(), eocUndetermined);
        EXPECT_EQ(project.AllConditions.GetCondition(i)->TypeOf(), coInitial);
    }

    ASSERT_EQ(project.Count(), 1);
    // ASSERT_NE stops the test before gate is dereferenced if element 0 comes back null.
    const TGate *gate = project.GetDiagram(0)->DiagramBarriers.GetGetGate(0);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->TypeOf(), gaOrGate); // "and": wrong case
    EXPECT_FALSE(gate->Visible());

    // Whether a box tells about the unknown condition texts is the reader's choice; if it does,
    // it is a warning naming the text.
    for (const MessageRequest &request : messages.requests()) {
        EXPECT_EQ(request.kind, MessageKind::Warning);
        EXPECT_TRUE(request.text.contains(QLatin1String("\"Sometimes\"")) || request.text.contains(QLatin1String("\"Sideways\""))
                    || request.text.contains(QLatin1String("\"\"")))
            << request.text.toStdString();
    }
}

TEST_F(HostileModel, TheFirstOfDuplicateNamesWins)
{
    // Three conditions load, although some share a name. The first one, with ID C1, is the one
    // that the barrier's demand and the diagram's initial list point to, and its measure and the
    // barrier's common element are the ones with IDs M1 and CE1.
    const TOpenedProject opened = load("duplicate_names.vtlx");
    const TBarrierProject &project = *opened.Project;
    ASSERT_EQ(project.AllConditions.Count(), 3);
    const TCondition *firstLeak = project.AllConditions.GetCondition(0);
    ASSERT_EQ(firstLeak->ID(), QStringLiteral("C1"));

    ASSERT_NE(firstLeak->Measures, nullptr);
    ASSERT_EQ(firstLeak->Measures->Count(), 1);
    EXPECT_EQ(firstLeak->Measures->FGetMeasure(0)->ID(), QStringLiteral("M1"));

    ASSERT_EQ(project.Count(), 1);
    const TBarrierDiagram *diagram = project.GetDiagram(0);
    const TBarrier *barrier = diagram->DiagramBarriers.GetGetBarrier(0);
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->DemandCondition(), firstLeak);
    ASSERT_NE(barrier->CommonElements, nullptr);
    ASSERT_EQ(barrier->CommonElements->Count(), 1);
    EXPECT_EQ(barrier->CommonElements->FGetCommonElement(0)->ID(), QStringLiteral("CE1"));
    ASSERT_EQ(diagram->InitialConditions.Count(), 1);
    EXPECT_EQ(diagram->InitialConditions.FGetCondition(0), firstLeak);
}

TEST_F(HostileModel, ReferencesToNothingAreLeftOut)
{
    // Each reference whose name is not found leaves a null pointer or a shorter list, and the
    // references that do resolve stay in place.
    TOpenedProject opened = load("dangling_references.vtlx");
    TBarrierProject &project = *opened.Project;

    const TGenericBarrier *generic = project.AllGenericBarriers.GetBarrier(0);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->BarrierType(), nullptr);
    ASSERT_NE(generic->Measures, nullptr);
    EXPECT_EQ(generic->Measures->Count(), 0);

    const TCommonElement *sensor = project.AllCommonElements.GetCommonElement(0);
    ASSERT_NE(sensor, nullptr);
    ASSERT_NE(sensor->CommonElements, nullptr);
    EXPECT_EQ(sensor->CommonElements->Count(), 0); // "Power" comes later in the file
    EXPECT_EQ(project.AllMeasures.GetMeasure(0)->ManagementIssue, nullptr);

    ASSERT_EQ(project.Count(), 1);
    const TBarrierDiagram *diagram = project.GetDiagram(0);
    const TConditionPosList &initial = diagram->InitialConditions;
    ASSERT_EQ(initial.Count(), 1);
    EXPECT_EQ(initial.FGetCondition(0)->Name(), QStringLiteral("Leak"));
    EXPECT_EQ(diagram->CriticalEvent(), nullptr);

    const TBarrier *barrier = diagram->DiagramBarriers.GetGetBarrier(0);
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->GenericBarrier(), nullptr);
    EXPECT_EQ(barrier->BarrierType(), nullptr);
    EXPECT_EQ(barrier->ConditionOnFailure(), nullptr);
    ASSERT_NE(barrier->CommonElements, nullptr);
    ASSERT_EQ(barrier->CommonElements->Count(), 1);
    // The barrier does hold "Power", while the sensor's list stays empty: by the time the diagram
    // is read, the common elements already exist.
    EXPECT_EQ(barrier->CommonElements->FGetCommonElement(0)->Name(), QStringLiteral("Power"));

    const TGate *gate = diagram->DiagramBarriers.GetGetGate(1);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->OutputCondition(), nullptr);
    ASSERT_EQ(gate->InputConditions.Count(), 1);
    EXPECT_EQ(gate->InputConditions.FGetCondition(0)->Name(), QStringLiteral("Leak"));

    const TEventBranch *branch = diagram->DiagramBarriers.GetGetEventBranch(2);
    ASSERT_NE(branch, nullptr);
    // The branch keeps both output sets even though the first one lost its condition. Only
    // OutputConditions drops the missing name, keeping "Fire".
    ASSERT_EQ(branch->OutputSets.size(), 2u);
    EXPECT_EQ(branch->OutputSets[0]->Condition(), nullptr);
    ASSERT_EQ(branch->OutputConditions.Count(), 1);
    EXPECT_EQ(branch->OutputConditions.FGetCondition(0)->Name(), QStringLiteral("Fire"));

    // Saved, the project has lost its dangling references and opens without a box.
    const QString saved = MakeTempFolder(QStringLiteral("hostile-dangling")) + QStringLiteral("/saved.vtlx");
    ASSERT_TRUE(project.SaveProjectToXML(saved));
    // Clearing the recorder drops the six boxes from the first load. The count below then covers
    // only the reload of the saved file, and zero there shows that no dangling name was written.
    messages.clear();
    const TOpenedProject again = LoadProjectFile(saved);
    EXPECT_TRUE(again.Loaded);
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

// A name that cannot be read (not UTF-8, a lone surrogate) reads as empty with the conversion
// message, but it is kept as the file had it, and no reference finds its element: two such names,
// or such a name and an empty one, once made a barrier's demand and failure one condition.
TEST_F(HostileModel, UnreadableNamesKeepTheirBytesAndNoReferenceFindsThem)
{
    TOpenedProject opened = load("names_unreadable.vtlx");
    TBarrierProject &project = *opened.Project;
    // The order follows the reading order. The unreadable reference text shows with a replacement
    // character, so the lookup for it fails with a "Could not find" box.
    const QStringList expected = {
        S("Problem converting Name from Node BarrierProject"),
        S("Problem converting Name from Node Condition"),
        S("Problem converting Name from Node Condition"),
        S("Problem converting Name from Node ConditionReference"),
        S("Could not find Condition \"Le\uFFFDk\""),
        S("Problem converting Name from Node DemandCondition"),
        S("Problem converting Name from Node ConditionOnFailure"),
    };
    EXPECT_EQ(messages.texts(), expected);

    ASSERT_EQ(project.AllConditions.Count(), 4);
    // Condition 2 has a truly empty name, while conditions 0 and 1 only show as empty. GetIndex of
    // an empty string finds 2, so an unreadable name never matches a lookup.
    const TCondition *empty = project.AllConditions.GetCondition(2);
    EXPECT_EQ(project.AllConditions.GetCondition(0)->Name(), QString());
    EXPECT_EQ(project.AllConditions.GetCondition(1)->Name(), QString());
    EXPECT_EQ(project.AllConditions.GetIndex(QString()), 2) << "an empty name is a name; an unreadable one is none";

    ASSERT_EQ(project.Count(), 1);
    const TBarrierDiagram *diagram = project.GetDiagram(0);
    const TBarrier *barrier = diagram->DiagramBarriers.GetGetBarrier(0);
    ASSERT_NE(barrier, nullptr);
    // Demand and failure both had unreadable names and stay null; success names the empty
    // condition and resolves to it. The initial list is empty because its only reference was
    // unreadable.
    EXPECT_EQ(barrier->DemandCondition(), nullptr);
    EXPECT_EQ(barrier->ConditionOnFailure(), nullptr);
    EXPECT_EQ(barrier->ConditionOnSuccess(), empty);
    EXPECT_EQ(diagram->InitialConditions.Count(), 0);

    // Written back, every name that could not be read keeps its bytes.
    project.WriteToXML();
    const QByteArray saved = opened.Document->SaveToText();
    // The written text must contain the file's own bytes, not the empty text that was shown. The
    // lone surrogate is written back as a character reference.
    EXPECT_TRUE(saved.contains("<BarrierProject Name=\"Pl\xE4nt\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<Condition Name=\"Le\xFFk\" ID=\"C1\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<Condition Name=\"&#xD800;\" ID=\"C2\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<Condition Name=\"\" ID=\"C3\"")) << saved.toStdString();

    // Renamed, the element is found by its new name and written with it.
    project.AllConditions.GetCondition(0)->SetName(S("Leak"));
    EXPECT_EQ(project.AllConditions.GetIndex(S("Leak")), 0);
    EXPECT_EQ(project.AllConditions.GetIndex(QString()), 2);
    project.WriteToXML();
    EXPECT_TRUE(opened.Document->SaveToText().contains("<Condition Name=\"Leak\" ID=\"C1\""));
}

// Values that cannot be read (not UTF-8) show as empty or with replacement characters; unless the
// user changes them they are written back as the file had them, not as what was shown.
TEST_F(HostileModel, UnreadableValuesKeepTheirBytes)
{
    TOpenedProject opened = load("values_unreadable.vtlx");
    TBarrierProject &project = *opened.Project;
    // At least four unreadable values are reported; the exact count is not fixed here.
    EXPECT_GE(messages.count(), 4);
    // Shown, as the information page and the tables do.
    (void)project.Description();
    (void)project.AllManagementIssues.GetManagementIssue(0)->Description();
    for (int i = 0; i < project.AllConditions.Count(); ++i)
        (void)project.AllConditions.GetCondition(i)->Description();
    project.WriteToXML();
    const QByteArray saved = opened.Document->SaveToText();
    // Each fragment must appear byte for byte in the written text.
    for (const char *value : {"Severity=\"Ma\xFFjor\"", "AbsReference=\"https://example.org/m\xE4nual\"",
                              "Text=\"W\xFFind\"", "ID=\"C\xFF\x36\"", "maint\xE9nance", "k\xEFnd"})
        EXPECT_TRUE(saved.contains(value)) << value;

    // Changed by the user, a value is written as given.
    TCondition *bigFire = project.AllConditions.GetCondition(4);
    // Index 4 is confirmed by name before the value is changed, so the edit below is made on the
    // intended condition.
    ASSERT_EQ(bigFire->Name(), S("Big fire"));
    bigFire->SetSeverity(S("Major"));
    project.WriteToXML();
    EXPECT_TRUE(opened.Document->SaveToText().contains("Severity=\"Major\""));
}

// Positions and options at the ends of the int range: the extent is formed without overflow and
// stops at the ends of the range, whatever the snap size and the margin.
TEST_F(HostileModel, TheExtentOfPositionsAtTheEndsOfTheIntRangeStopsAtThem)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Row
    {
        const char *file;
        bool measuresShown;
        int snapSize;
        int margin;
        QPoint upperLeft;
        QPoint lowerRight;
    };
    // In the third row the snap size is kMin and the margin kMax, and the corners still stop at
    // the range ends. In the last row, y is expected at 20 minus kMax, which is -2147483627 and
    // lies inside the range, while x is expected at kMin.
    const Row rows[] = {
        {"positions_extreme.vtlx", false, 10, 20, {kMin, kMin}, {kMax, kMax}},
        {"positions_extreme.vtlx", true, 10, 20, {kMin, kMin}, {kMax, kMax}},
        {"positions_extreme.vtlx", false, kMin, kMax, {kMin, kMin}, {kMax, kMax}},
        // Boxes shrink to a multiple of twice the snap size: with a snap beyond every box, to nothing.
        {"valid_minimal.vtlx", false, kMin, 0, {50, 50}, {600, 250}},
        {"valid_minimal.vtlx", false, 10, kMax, {kMin, 20 - kMax}, {kMax, kMax}},
    };
    for (const Row &row : rows) {
        // Options are reset before each row, so one row's snap size and margin never carry into
        // the next. The three globals are set after loading, and they are read when GetGraphSize
        // is called.
        SetDefaultOptions();
        TOpenedProject opened = load(row.file);
        ASSERT_EQ(opened.Project->Count(), 1);
        ShowMeasuresInGraph = row.measuresShown;
        SnapSize = row.snapSize;
        Margin = row.margin;
        const TBarrierGraphSize &size = opened.Project->GetDiagram(0)->GetGraphSize();
        EXPECT_EQ(size.FUpperLeft, row.upperLeft) << row.file << " " << row.snapSize << " " << row.margin;
        EXPECT_EQ(size.FLowerRight, row.lowerRight) << row.file << " " << row.snapSize << " " << row.margin;
    }
    // The measures option is set back to false so the tests that follow do not draw measures.
    ShowMeasuresInGraph = false;
}

// ---------------------------------------------------------------------------------------------
// Files made here: too big to keep as fixtures

QString writeTemp(const QString &folder, const QByteArray &text)
{
    // Returns an empty string if the file cannot be opened or the write is short; callers assert a
    // non-empty path. QFile closes the file on scope exit, before it is loaded.
    const QString path = MakeTempFolder(folder) + QStringLiteral("/project.vtlx");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

QByteArray nested(const char *tag, int depth, const char *inner)
{
    // Depth opening tags, then the inner text, then depth closing tags. For example, nested("n",
    // 2, "x") gives <n><n>x</n></n>.
    const QByteArray open = QByteArray("<") + tag + '>';
    const QByteArray close = QByteArray("</") + tag + '>';
    QByteArray text;
    // The reserve is the exact final size, so building 100000 levels never reallocates.
    text.reserve((open.size() + close.size()) * depth + qsizetype(qstrlen(inner)));
    for (int k = 0; k < depth; ++k)
        text += open;
    text += inner;
    for (int k = 0; k < depth; ++k)
        text += close;
    return text;
}

TEST(HostileGenerated, DeepNestingLoadsAndSavesWithoutExhaustingTheStack)
{
    constexpr int kDepth = 100000;
    // Two trees 100000 levels deep are built: one inside a condition's Description, and one of
    // Unknown elements after AllConditions. The file must load with no box, keep the condition's
    // name, and then save and reload, still with no box.
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BarrierProject Name=\"Deep\">"
                            "<AllConditions><Condition Name=\"Leak\" ID=\"C1\"><Description>"
                            + nested("n", kDepth, "deep") + "</Description></Condition></AllConditions>"
                            + nested("Unknown", kDepth, "") + "</BarrierProject>\n";
    const QString path = writeTemp(QStringLiteral("hostile-deep"), text);
    ASSERT_FALSE(path.isEmpty());
    MessageRecorder messages;
    TOpenedProject opened = LoadProjectFile(path);
    ASSERT_TRUE(opened.Loaded);
    EXPECT_EQ(messages.count(), 0);
    ASSERT_EQ(opened.Project->AllConditions.Count(), 1);
    EXPECT_EQ(opened.Project->AllConditions.GetCondition(0)->Name(), QStringLiteral("Leak"));

    // The saved copy is written beside the generated file, with a .saved suffix.
    const QString saved = path + QStringLiteral(".saved");
    ASSERT_TRUE(opened.Project->SaveProjectToXML(saved));
    const TOpenedProject again = LoadProjectFile(saved);
    EXPECT_TRUE(again.Loaded);
    EXPECT_EQ(messages.count(), 0);
}

TEST(HostileGenerated, HugeAttributeIsReadWhole)
{
    // 20 MB: as telling as 100 MB, at a fifth of the time.
    constexpr qsizetype kSize = 20 * 1000 * 1000;
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BarrierProject Name=\"Huge\"><AllConditions>"
                      "<Condition Name=\"Leak\" ID=\"C1\" Severity=\"";
    // The Severity attribute holds 20,000,000 'x' characters.
    text += QByteArray(kSize, 'x');
    text += "\"/></AllConditions></BarrierProject>\n";
    const QString path = writeTemp(QStringLiteral("hostile-huge"), text);
    // Clearing the text releases the 20 MB buffer before loading, so the load does not run with it
    // still in memory.
    text.clear();
    ASSERT_FALSE(path.isEmpty());
    MessageRecorder messages;
    const TOpenedProject opened = LoadProjectFile(path);
    ASSERT_TRUE(opened.Loaded);
    EXPECT_EQ(messages.count(), 0);
    ASSERT_EQ(opened.Project->AllConditions.Count(), 1);
    // The exact size is compared, so an attribute that was cut short at any length fails.
    EXPECT_EQ(opened.Project->AllConditions.GetCondition(0)->Severity().size(), kSize);
}

} // namespace
