/*
 * Tests the line-based settings store and its file and XML back ends. TGenericSettings holds a
 * list of name=value lines. A lookup takes the first line whose name matches the key without
 * regard to letter case, and SetSettings, Remove, Update and Assign edit that list in place. The
 * typed accessors for integers, 64-bit integers, floats and points go through the same lines as
 * text. TMySettings adds Load and Save for a .txt file under the application data folder, and
 * TXMLSettings maps each entry to a child element with a Value attribute; tests that touch files
 * point the data folder at a fresh temporary folder through AppDataScope.
 */
#include "settings/settingsstore.h"

#include "support/errors.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>
#include <csignal>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

// Readable failure output.
namespace {

QStringList L(std::initializer_list<const char *> lines)
{
    QStringList list;
    for (const char *line : lines)
        list.append(QString::fromUtf8(line));
    return list;
}

// Installs the lines exactly as given, so they may include duplicates, blank lines and lines
// without a name.
TGenericSettings StoreOf(std::initializer_list<const char *> lines)
{
    TGenericSettings store;
    store.SetLines(L(lines));
    return store;
}

std::string Show(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

// Restores the previous default locale on destruction, so a failing assertion inside the scope
// cannot leak a locale into later tests.
class LocaleScope
{
public:
    // m_saved is initialised from the current default before the body replaces that default.
    explicit LocaleScope(const QLocale &locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Returns true only if the whole buffer was written; WriteOnly truncates any existing file first.
bool WriteBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// --- Line conventions --------------------------------------------------------------------------

TEST(SettingsStore, ReadingFollowsTheLineConventions)
{
    struct Row
    {
        std::initializer_list<const char *> lines;
        const char *name;
        bool found;
        const char *value;
    };
    const Row rows[] = {
        {{"A=1", "a=2"}, "A", true, "1"},          // first line wins
        {{"a=2", "A=1"}, "A", true, "2"},
        {{"Name=x"}, "NAME", true, "x"},           // letter case ignored
        {{"K=a=b"}, "K", true, "a=b"},             // only the first "=" separates
        {{"K="}, "K", false, "untouched"},         // empty value is absent
        {{"K=", "K=2"}, "K", false, "untouched"},  // ... and the first line still wins
        {{"K", "=v"}, "K", false, "untouched"},    // a line without "=" has no name
        {{"K", "=v"}, "", false, "untouched"},
        {{"Ke=1"}, "K", false, "untouched"},       // whole names only
        {{"K =1"}, "K", false, "untouched"},       // blanks are part of the name
        {{}, "K", false, "untouched"},
    };
    for (const Row &row : rows) {
        const TGenericSettings store = StoreOf(row.lines);
        // A sentinel value that proves GetSettings leaves its output alone whenever it returns
        // false.
        QString value = QStringLiteral("untouched");
        EXPECT_EQ(store.GetSettings(S(row.name), value), row.found) << Show(store.Lines()) << " / " << row.name;
        EXPECT_EQ(value, S(row.value)) << Show(store.Lines()) << " / " << row.name;
    }
}

TEST(SettingsStore, SetSettingsReplacesAppendsOrRemoves)
{
    struct Row
    {
        std::initializer_list<const char *> before;
        const char *name;
        const char *value;
        std::initializer_list<const char *> after;
    };
    // SetSettings treats empty values in a different way from lookup: an absent name with an empty
    // value is still appended, so a line such as "A=" can exist while GetSettings reports A as
    // absent.
    const Row rows[] = {
        {{"B=2"}, "A", "", {"B=2", "A="}},                   // absent + empty value: appended
        {{"A=1", "B=2", "a=3"}, "A", "", {"B=2", "a=3"}},    // present + empty value: first line removed
        {{"A=", "B=2"}, "a", "", {"B=2"}},
        {{"A=1"}, "a", "2", {"a=2"}},                        // the line takes the given letter case
        {{"X=1", "x=2"}, "X", "3", {"X=3", "x=2"}},          // only the first line is replaced
        {{"# note", "", "K=1"}, "K", "2", {"# note", "", "K=2"}},
        {{"# note", ""}, "N", "v=w", {"# note", "", "N=v=w"}}, // nameless lines stay in place
        {{"K=1"}, "K", "1", {"K=1"}},
    };
    for (const Row &row : rows) {
        TGenericSettings store = StoreOf(row.before);
        store.SetSettings(S(row.name), S(row.value));
        EXPECT_EQ(store.Lines(), L(row.after)) << Show(L(row.before)) << " / " << row.name << "=" << row.value;
    }
}

TEST(SettingsStore, RemovingTheFirstLineUncoversTheNextOfThatName)
{
    // Trace: removing "a" drops "A=1", which uncovers "a=2"; setting A to empty then removes
    // "a=2", which uncovers "A=3"; the final Remove finds nothing.
    TGenericSettings store = StoreOf({"A=1", "B=x", "a=2", "A=3"});
    QString value;
    store.Remove(QStringLiteral("a"));
    EXPECT_EQ(store.Lines(), L({"B=x", "a=2", "A=3"}));
    ASSERT_TRUE(store.GetSettings(QStringLiteral("A"), value));
    EXPECT_EQ(value, QStringLiteral("2"));
    store.SetSettings(QStringLiteral("A"), QString());
    ASSERT_TRUE(store.GetSettings(QStringLiteral("A"), value));
    EXPECT_EQ(value, QStringLiteral("3"));
    store.Remove(QStringLiteral("A"));
    store.Remove(QStringLiteral("A")); // nothing left: no change
    EXPECT_EQ(store.Lines(), L({"B=x"}));
    EXPECT_FALSE(store.GetSettings(QStringLiteral("A"), value));
}

TEST(SettingsStore, NamesThatNoLineCanHoldAreRefused)
{
    // Each of these names would break the one-entry-per-line format, so SetSettings throws before
    // changing any line.
    for (const char *name : {"", "a=b", "a\nb", "a\rb"}) {
        TGenericSettings store = StoreOf({"K=1"});
        EXPECT_THROW(store.SetSettings(S(name), S("x")), EConvertError) << name;
        EXPECT_EQ(store.Lines(), L({"K=1"}));
    }
}

// An XML store can hold any value; only a settings file must keep one entry per line.
TEST(SettingsStore, ValuesWithLineBreaksAreKeptInMemoryAndWrittenToAFileAsBlanks)
{
    AppDataScope appData(MakeTempFolder(QStringLiteral("settings-line-breaks")));
    TMySettings store(QStringLiteral("VantraOptions"));
    // In memory the value keeps its CR and LF characters unchanged.
    store.SetSettings(S("A"), S("one\r\ntwo"));
    store.SetSettings(S("B"), S("x\ny\rz"));
    store.SetSettings(S("C"), S("3"));
    EXPECT_EQ(store.Lines(), (QStringList{S("A=one\r\ntwo"), S("B=x\ny\rz"), S("C=3")}));
    store.Save();
    // Each CR LF pair turns into one blank and each lone CR or LF into one blank, so "one\r\ntwo"
    // becomes "one two" and "x\ny\rz" becomes "x y z"; lines end in CR LF.
    EXPECT_EQ(ReadWholeFile(store.FileName()), QByteArray("A=one two\r\nB=x y z\r\nC=3\r\n"));
    TMySettings reread(QStringLiteral("VantraOptions"));
    reread.Load();
    EXPECT_EQ(reread.Lines(), L({"A=one two", "B=x y z", "C=3"}));
}

// The name index must always answer as a plain first-match scan would.
TEST(SettingsStore, IndexedLookupsMatchALinearScanThroughRandomChanges)
{
    // The reference model: the first line with a non-empty name before its first "=" that matches
    // the key without regard to case, or -1.
    const auto scan = [](const QStringList &lines, const QString &name) -> int {
        for (int i = 0; i < lines.size(); ++i) {
            const int p = int(lines[i].indexOf(QLatin1Char('=')));
            if (p > 0 && lines[i].left(p).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    // Mirrors the SetSettings rules: append when absent even if the value is empty, remove the
    // first match on an empty value, otherwise replace that line with the caller's spelling of the
    // name.
    const auto scanSet = [&](QStringList &lines, const QString &name, const QString &value) {
        const int i = scan(lines, name);
        if (i < 0)
            lines.append(name + QLatin1Char('=') + value);
        else if (value.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = name + QLatin1Char('=') + value;
    };

    // A fixed seed makes every failing step reproducible.
    QRandomGenerator random(20240611);
    // Sixty names, upper-cased half the time, so nearly every step exercises matching without
    // regard to case.
    const auto randomName = [&] {
        QString name = QStringLiteral("key") + QString::number(random.bounded(60));
        if (random.bounded(2))
            name = name.toUpper();
        return name;
    };
    const auto randomValue = [&] {
        // About one value in four is empty, which drives both the remove and the append-empty
        // paths.
        return random.bounded(4) == 0 ? QString() : QString::number(random.bounded(1000));
    };
    const auto randomLines = [&](int count) {
        QStringList lines;
        for (int i = 0; i < count; ++i) {
            // Three kinds in eight are lines without a usable name, so the index must skip blank
            // lines, lines with no "=" and lines that begin with "=".
            switch (random.bounded(8)) {
            case 0: lines.append(QString()); break;
            case 1: lines.append(QStringLiteral("no separator")); break;
            case 2: lines.append(QStringLiteral("=nameless")); break;
            default: lines.append(randomName() + QLatin1Char('=') + randomValue()); break;
            }
        }
        return lines;
    };

    TGenericSettings store;
    QStringList expected;
    for (int step = 0; step < 3000; ++step) {
        // The mix is 55% set, 20% remove, 15% Update, 5% SetLines and 5% Assign.
        const int op = int(random.bounded(100));
        if (op < 55) {
            const QString name = randomName();
            const QString value = randomValue();
            store.SetSettings(name, value);
            scanSet(expected, name, value);
        } else if (op < 75) {
            const QString name = randomName();
            store.Remove(name);
            if (const int i = scan(expected, name); i >= 0)
                expected.removeAt(i);
        } else if (op < 90) {
            TGenericSettings source;
            source.SetLines(randomLines(int(random.bounded(12))));
            store.Update(source);
            // The model replays each named source line in order, using its own spelling of the
            // name but the value of the source's first line of that name; for "B=first",
            // "b=second" the second pass leaves "b=first".
            for (const QString &line : source.Lines()) {
                const int p = int(line.indexOf(QLatin1Char('=')));
                if (p <= 0)
                    continue;
                const QString name = line.left(p);
                const QString firstLine = source.Lines()[scan(source.Lines(), name)];
                scanSet(expected, name, firstLine.mid(firstLine.indexOf(QLatin1Char('=')) + 1));
            }
        } else if (op < 95) {
            expected = randomLines(int(random.bounded(200)));
            store.SetLines(expected);
        } else {
            TGenericSettings source;
            source.SetLines(randomLines(int(random.bounded(50))));
            store.Assign(source);
            expected = source.Lines();
        }
        // The store must match the model line for line after every step, not only at the end.
        ASSERT_EQ(store.Lines(), expected) << "step " << step;
        // Probes KEY0, KEY7, up to KEY56, spelled in upper case, and checks that the found flag
        // and the value agree with the scan.
        for (int k = 0; k < 60; k += 7) {
            const QString name = QStringLiteral("KEY") + QString::number(k);
            const int i = scan(expected, name);
            const QString want = i < 0 ? QString() : expected[i].mid(expected[i].indexOf(QLatin1Char('=')) + 1);
            QString got;
            ASSERT_EQ(store.GetSettings(name, got), !want.isEmpty()) << "step " << step << " " << name.toStdString();
            if (!want.isEmpty()) {
                ASSERT_EQ(got, want) << "step " << step;
            }
        }
    }
}

// --- Typed accessors ---------------------------------------------------------------------------

TEST(SettingsStore, IntegersRoundTripAndNeverRemove)
{
    TGenericSettings store;
    // The extremes of int and qint64, plus 2^32, which does not fit in 32 bits.
    const int ints[] = {0, 1, -1, 2147483647, -2147483647 - 1};
    const qint64 bigs[] = {0, -9223372036854775807LL - 1, 9223372036854775807LL, 4294967296LL};
    for (int value : ints) {
        store.SetSettingsInt(QStringLiteral("I"), value);
        int read = 12345;
        // Reading with a different letter case from the one used for writing.
        ASSERT_TRUE(store.GetSettingsInt(QStringLiteral("i"), read));
        EXPECT_EQ(read, value);
    }
    for (qint64 value : bigs) {
        store.SetSettingsInt64(QStringLiteral("Big"), value);
        qint64 read = 12345;
        ASSERT_TRUE(store.GetSettingsInt64(QStringLiteral("BIG"), read));
        EXPECT_EQ(read, value);
    }
    // Each set replaced its line in place, so only the last value of each loop remains.
    EXPECT_EQ(store.Lines(), L({"I=-2147483648", "Big=4294967296"}));

    int untouched = 7;
    EXPECT_FALSE(store.GetSettingsInt(QStringLiteral("missing"), untouched));
    // This appends "Empty=", which GetSettingsInt must treat as absent and not as a text that
    // fails to convert.
    store.SetSettings(QStringLiteral("Empty"), QString());
    EXPECT_FALSE(store.GetSettingsInt(QStringLiteral("Empty"), untouched));
    EXPECT_EQ(untouched, 7);
}

TEST(SettingsStore, TextsThatAreNoNumberThrowNamingKeyAndText)
{
    // The enumerator values index the kinds array below, so the order of the enumerators must
    // match it.
    enum Kind { Int, Int64, Float };
    struct Row
    {
        Kind kind;
        const char *text;
    };
    // The rows include an int overflow (2147483648), an exponent for an integer, a comma under a
    // locale whose separator is ".", and the special float texts NaN and infinity, all of which
    // are rejected.
    const Row rows[] = {{Int, "abc"},  {Int, "1.5"},       {Int, "2147483648"}, {Int, "12x"},
                        {Int64, "x1"}, {Int64, "1E3"},     {Float, "abc"},      {Float, "1,5"},
                        {Float, "1.2.3"}, {Float, "--1"},  {Float, "NaN"},      {Float, "inf"},
                        {Float, "-INF"}};
    LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Row &row : rows) {
        TGenericSettings bad;
        bad.SetSettings(QStringLiteral("Some.Key"), S(row.text));
        int i = 3;
        qint64 i64 = 3;
        Extended f = 3;
        try {
            switch (row.kind) {
            case Int: bad.GetSettingsInt(QStringLiteral("some.key"), i); break;
            case Int64: bad.GetSettingsInt64(QStringLiteral("some.key"), i64); break;
            case Float: bad.GetSettingsFloat(QStringLiteral("some.key"), f); break;
            }
            ADD_FAILURE() << "no error for " << row.text;
        } catch (const EConvertError &error) {
            // The message names the key as the caller spelled it ("some.key"), not as it was
            // stored.
            EXPECT_TRUE(error.message().contains(QStringLiteral("some.key"))) << error.what();
            EXPECT_TRUE(error.message().contains(S(row.text))) << error.what();
            const char *kinds[] = {"integer", "64-bit integer",
                                   "number in the regional number format (decimal separator \".\")"};
            EXPECT_TRUE(error.message().endsWith(QStringLiteral(" is not a valid %1.").arg(S(kinds[row.kind]))))
                << error.what();
        }
        // A failed conversion leaves every output variable at its sentinel.
        EXPECT_EQ(i, 3);
        EXPECT_EQ(i64, 3);
        EXPECT_EQ(f, 3);
    }
}

TEST(SettingsStore, FloatsUseTheRegionalSeparatorAndGeneralFormat)
{
    struct Row
    {
        QLocale::Language language;
        QLocale::Territory territory;
        Extended value;
        const char *text;
    };
    // The rows pin the text form: 0.0001 stays fixed while 0.00001 becomes 1E-5, 1234567.25 stays
    // fixed while 1E15 uses an exponent, and 1/3 keeps 15 significant digits.
    const Row rows[] = {
        {QLocale::English, QLocale::UnitedStates, 0.5L, "0.5"},
        {QLocale::English, QLocale::UnitedStates, 1234567.25L, "1234567.25"}, // no grouping
        {QLocale::English, QLocale::UnitedStates, 0.0001L, "0.0001"},
        {QLocale::English, QLocale::UnitedStates, 0.00001L, "1E-5"},
        {QLocale::English, QLocale::UnitedStates, 1.5E20L, "1.5E20"},
        {QLocale::English, QLocale::UnitedStates, 1E15L, "1E15"},
        {QLocale::English, QLocale::UnitedStates, 0, "0"},
        {QLocale::German, QLocale::Germany, 0.5L, "0,5"},
        {QLocale::German, QLocale::Germany, -2.25L, "-2,25"},
        {QLocale::German, QLocale::Germany, 1.0L / 3.0L, "0,333333333333333"},
        {QLocale::German, QLocale::Germany, 1.5E-7L, "1,5E-7"},
        {QLocale::Swedish, QLocale::Sweden, -2.5L, "-2,5"}, // the locale's own minus is not ASCII
        {QLocale::Swedish, QLocale::Sweden, -2.5E-9L, "-2,5E-9"},
    };
    for (const Row &row : rows) {
        // Scoped to one row, so the default locale is restored at the end of each iteration.
        LocaleScope locale(QLocale(row.language, row.territory));
        TGenericSettings store;
        store.SetSettingsFloat(QStringLiteral("F"), row.value);
        EXPECT_EQ(store.Lines(), QStringList{QStringLiteral("F=") + S(row.text)});
        Extended read = -99;
        ASSERT_TRUE(store.GetSettingsFloat(QStringLiteral("F"), read)) << row.text;
        // The tolerance is relative to the value, so the zero row must read back exactly.
        EXPECT_NEAR(double(read), double(row.value), std::abs(double(row.value)) * 1E-14) << row.text;
    }
}

TEST(SettingsStore, AFloatWrittenUnderOneSeparatorFailsUnderTheOther)
{
    TGenericSettings store;
    {
        // English is in force only for the write and is restored at the closing brace, before the
        // German read.
        LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
        store.SetSettingsFloat(QStringLiteral("F"), 1.5L);
    }
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    Extended value = 0;
    // "1.5" must not read as 15 through German digit grouping.
    EXPECT_THROW(store.GetSettingsFloat(QStringLiteral("F"), value), EConvertError);
    // The value stays untouched when the read fails.
    EXPECT_EQ(value, 0);
}

TEST(SettingsStore, PointsNeedBothCoordinates)
{
    TGenericSettings store = StoreOf({"Other=1"});
    // A point is stored as two lines, the name with ".X" and with ".Y" appended at the end.
    store.SetSettingsPoint(QStringLiteral("P"), QPoint(64, -70));
    EXPECT_EQ(store.Lines(), L({"Other=1", "P.X=64", "P.Y=-70"}));
    QPoint point;
    ASSERT_TRUE(store.GetSettingsPoint(QStringLiteral("p"), point));
    EXPECT_EQ(point, QPoint(64, -70));
    store.SetSettingsPoint(QStringLiteral("P"), QPoint(1, 2)); // replaced in place
    EXPECT_EQ(store.Lines(), L({"Other=1", "P.X=1", "P.Y=2"}));

    // A missing coordinate or an empty one counts as absent, so the read returns false and leaves
    // the point unchanged.
    const std::initializer_list<const char *> incomplete[] = {{"P.X=5"}, {"P.Y=5"}, {"P.X=5", "P.Y="}, {"P.X=", "P.Y=5"}};
    for (const auto &lines : incomplete) {
        const TGenericSettings partial = StoreOf(lines);
        QPoint unchanged(9, 9);
        EXPECT_FALSE(partial.GetSettingsPoint(QStringLiteral("P"), unchanged)) << Show(partial.Lines());
        EXPECT_EQ(unchanged, QPoint(9, 9));
    }
    // Both coordinates are present but one is not a number, so this read throws instead of
    // returning false.
    const TGenericSettings bad = StoreOf({"P.X=5", "P.Y=five"});
    EXPECT_THROW(bad.GetSettingsPoint(QStringLiteral("P"), point), EConvertError);
}

// --- Update, Assign ----------------------------------------------------------------------------

TEST(SettingsStore, UpdateMergesEntriesKeepingTheTargetsOrder)
{
    struct Row
    {
        std::initializer_list<const char *> target;
        std::initializer_list<const char *> source;
        std::initializer_list<const char *> after;
    };
    // Each source entry goes through SetSettings, which is why the target's order holds and the
    // source's spelling of a replaced name wins ("c=30").
    const Row rows[] = {
        {{"A=1", "B=2", "C=3"}, {"c=30", "D=4"}, {"A=1", "B=2", "c=30", "D=4"}},
        {{"A=1", "K=2", "C=3"}, {"K="}, {"A=1", "C=3"}},                  // empty value removes
        {{"A=1"}, {"K="}, {"A=1", "K="}},                                 // ... or appends when absent
        {{"A=1"}, {"B=first", "b=second"}, {"A=1", "b=first"}},          // the source's first value counts
        {{"A=1"}, {"", "comment", "=nameless", "B=2"}, {"A=1", "B=2"}},   // nameless source lines carry nothing
        {{"# keep", "A=1"}, {}, {"# keep", "A=1"}},
    };
    for (const Row &row : rows) {
        TGenericSettings target = StoreOf(row.target);
        target.Update(StoreOf(row.source));
        EXPECT_EQ(target.Lines(), L(row.after)) << Show(L(row.target)) << " <- " << Show(L(row.source));
    }

    TGenericSettings self = StoreOf({"A=1", "a=2", "", "B="});
    // Updating a store from itself must change nothing, even with duplicate names, a blank line
    // and an empty value.
    self.Update(self);
    EXPECT_EQ(self.Lines(), L({"A=1", "a=2", "", "B="}));
}

TEST(SettingsStore, AssignCopiesEveryLineAsItIs)
{
    TGenericSettings target = StoreOf({"Old=1", "X=9"});
    const TGenericSettings source = StoreOf({"X=1", "x=2", "", "free text", "Y="});
    // Assign replaces every line, including nameless and duplicate ones, so "Old" is gone
    // afterwards.
    target.Assign(source);
    EXPECT_EQ(target.Lines(), source.Lines());
    QString value;
    ASSERT_TRUE(target.GetSettings(QStringLiteral("X"), value));
    EXPECT_EQ(value, QStringLiteral("1"));
    EXPECT_FALSE(target.GetSettings(QStringLiteral("Old"), value));
    // Assigning a store to itself keeps its lines.
    target.Assign(target);
    EXPECT_EQ(target.Lines(), source.Lines());
}

// --- Settings files ----------------------------------------------------------------------------

TEST(SettingsFile, CreateMakesTheFolderButReadsNothing)
{
    const QString root = MakeTempFolder(QStringLiteral("settings-create"));
    AppDataScope appData(root);
    // The settings file lives in a "vantrix" folder below the application data folder.
    const QString folder = root + QStringLiteral("/vantrix");
    ASSERT_FALSE(QDir(folder).exists());
    TMySettings store(QStringLiteral("VantraOptions"));
    // The constructor creates the folder.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(store.FileName(), folder + QStringLiteral("/VantraOptions.txt"));

    ASSERT_TRUE(WriteBytes(store.FileName(), "A=1\r\n"));
    TMySettings second(QStringLiteral("VantraOptions"));
    // The constructor reads nothing; only Load fills the store from the file.
    EXPECT_EQ(second.Count(), 0);
    second.Load();
    EXPECT_EQ(second.Lines(), L({"A=1"}));
}

TEST(SettingsFile, LoadOfAMissingFileKeepsTheStore)
{
    AppDataScope appData(MakeTempFolder(QStringLiteral("settings-missing")));
    TMySettings store(QStringLiteral("Nothing"));
    store.SetSettings(QStringLiteral("Kept"), QStringLiteral("yes"));
    // A missing file is not an error, and the store keeps what it held.
    store.Load();
    EXPECT_EQ(store.Lines(), L({"Kept=yes"}));
}

TEST(SettingsFile, LinesAndEncodingsSurviveLoadAndSave)
{
    struct Row
    {
        const char *what;
        QByteArray file;
        QStringList lines;
        TMySettings::Encoding encoding;
        QByteArray saved;
    };
    const QString umlauts = QString::fromUtf8("\xC3\x84=\xC3\xB6\xE2\x82\xAC"); // Ä=ö€
    // The rows show that the encoding comes from the byte order mark, that Save always writes CR
    // LF and adds a final line break, and that bytes which are not valid UTF-8 are read as 8-bit
    // text and saved back as UTF-8.
    const Row rows[] = {
        {"LF only", "A=1\nB=2\n", L({"A=1", "B=2"}), TMySettings::Encoding::Utf8, "A=1\r\nB=2\r\n"},
        {"CR LF, blank line, no final break", "A=1\r\n\r\nB=2", L({"A=1", "", "B=2"}),
         TMySettings::Encoding::Utf8, "A=1\r\n\r\nB=2\r\n"},
        {"lines without =", "free text\r\nK=v=w\r\n", L({"free text", "K=v=w"}), TMySettings::Encoding::Utf8,
         "free text\r\nK=v=w\r\n"},
        {"empty file", "", {}, TMySettings::Encoding::Utf8, ""},
        {"UTF-8 without mark", "\xC3\x84=\xC3\xB6\xE2\x82\xAC\r\n", {umlauts}, TMySettings::Encoding::Utf8,
         "\xC3\x84=\xC3\xB6\xE2\x82\xAC\r\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF\xC3\x84=\xC3\xB6\xE2\x82\xAC\n", {umlauts}, TMySettings::Encoding::Utf8Bom,
         "\xEF\xBB\xBF\xC3\x84=\xC3\xB6\xE2\x82\xAC\r\n"},
        {"UTF-16 LE", QByteArray("\xFF\xFE" "A\0=\0" "1\0\n\0", 10), L({"A=1"}), TMySettings::Encoding::Utf16LEBom,
         QByteArray("\xFF\xFE" "A\0=\0" "1\0\r\0\n\0", 12)},
        {"UTF-16 BE", QByteArray("\xFE\xFF" "\0A\0=\0" "1\0\r\0\n", 12), L({"A=1"}), TMySettings::Encoding::Utf16BEBom,
         QByteArray("\xFE\xFF" "\0A\0=\0" "1\0\r\0\n", 12)},
        {"8-bit, not UTF-8", "Name=caf\xE9\r\n", {QString::fromUtf8("Name=caf\xC3\xA9")}, TMySettings::Encoding::Utf8,
         "Name=caf\xC3\xA9\r\n"},
    };
    for (const Row &row : rows) {
        AppDataScope appData(MakeTempFolder(QStringLiteral("settings-roundtrip")));
        TMySettings store(QStringLiteral("VantraSettings"));
        // This line is absent from every expected result, which shows that Load replaces the
        // store's content when the file exists.
        store.SetSettings(QStringLiteral("Replaced"), QStringLiteral("by the file"));
        ASSERT_TRUE(WriteBytes(store.FileName(), row.file)) << row.what;
        store.Load();
        EXPECT_EQ(store.Lines(), row.lines) << row.what;
        // The encoding found on loading is kept for the following Save.
        EXPECT_EQ(store.FileEncoding(), row.encoding) << row.what;
        store.Save();
        EXPECT_EQ(ReadWholeFile(store.FileName()), row.saved) << row.what;

        // A fresh store rereads the saved file and must get the same lines back.
        TMySettings again(QStringLiteral("VantraSettings"));
        again.Load();
        EXPECT_EQ(again.Lines(), row.lines) << row.what;
    }
}

TEST(SettingsFile, AnEmptyStoreWritesAnEmptyFile)
{
    AppDataScope appData(MakeTempFolder(QStringLiteral("settings-empty")));
    TMySettings store(QStringLiteral("VantraOptions"));
    ASSERT_TRUE(WriteBytes(store.FileName(), "KeepOptionsLocal=True\r\n"));
    store.Load();
    store.Clear();
    // An empty store truncates the file to zero bytes and does not delete it.
    store.Save();
    EXPECT_TRUE(QFile::exists(store.FileName()));
    EXPECT_EQ(ReadWholeFile(store.FileName()), QByteArray());
}

TEST(SettingsFile, AFolderInPlaceOfTheFileIsAFileError)
{
    AppDataScope appData(MakeTempFolder(QStringLiteral("settings-dir")));
    TMySettings store(QStringLiteral("VantraOptions"));
    // A folder at the file's path makes Load and Save throw EFileError; the Save message names the
    // file, and the folder stays.
    ASSERT_TRUE(QDir().mkpath(store.FileName()));
    EXPECT_THROW(store.Load(), EFileError);
    store.SetSettings(QStringLiteral("A"), QStringLiteral("1"));
    try {
        store.Save();
        ADD_FAILURE() << "saved over a folder";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("VantraOptions.txt"))) << error.what();
    }
    EXPECT_TRUE(QFileInfo(store.FileName()).isDir());
}

TEST(SettingsFile, AFolderThatCannotBeMadeFailsAtSaveNotAtCreate)
{
    const QString root = MakeTempFolder(QStringLiteral("settings-blocked"));
    ASSERT_TRUE(WriteBytes(root + QStringLiteral("/file"), "x"));
    // The data folder now points at an ordinary file, so the "vantrix" folder can never be made.
    AppDataScope appData(root + QStringLiteral("/file"));
    // Construction does not throw here even though folder creation fails; the error surfaces only
    // when Save is called.
    TMySettings store(QStringLiteral("VantraSettings"));
    store.SetSettings(QStringLiteral("A"), QStringLiteral("1"));
    try {
        store.Save();
        ADD_FAILURE() << "saved below a file";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("VantraSettings.txt"))) << error.what();
    }
}

TEST(SettingsFile, AReadOnlyFolderKeepsTheOldFile)
{
    // Permission bits do not restrict the superuser, so the test would not prove anything under
    // that account.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const QString root = MakeTempFolder(QStringLiteral("settings-readonly"));
    AppDataScope appData(root);
    TMySettings store(QStringLiteral("VantraOptions"));
    store.SetSettings(QStringLiteral("A"), QStringLiteral("old"));
    store.Save();
    const QString folder = root + QStringLiteral("/vantrix");
    // Without write permission on the folder, no file can be created or replaced in it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    store.SetSettings(QStringLiteral("A"), QStringLiteral("new"));
    EXPECT_THROW(store.Save(), EFileError);
    // Write permission is restored before checking, so the file can be read and the temporary
    // folder removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadWholeFile(store.FileName()), QByteArray("A=old\r\n"));
}

// A write that breaks off half-way (file size limit) must leave the old file as it was.
TEST(SettingsFile, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    const QString root = MakeTempFolder(QStringLiteral("settings-halfway"));
    AppDataScope appData(root);
    TMySettings store(QStringLiteral("VantraOptions"));
    store.SetSettings(QStringLiteral("A"), QStringLiteral("old"));
    store.Save();
    // Two thousand entries make the file far larger than the 1024-byte limit set below.
    for (int i = 0; i < 2000; ++i)
        store.SetSettingsInt(QStringLiteral("Key") + QString::number(i), i);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        store.Save();
    } catch (const EFileError &error) {
        threw = error.message().contains(QStringLiteral("VantraOptions.txt"));
    }
    // The limit and the handler are restored before any assertion, so later file work is not cut
    // short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadWholeFile(store.FileName()), QByteArray("A=old\r\n"));
    // No partly written or temporary file may remain beside the settings file.
    EXPECT_EQ(QDir(root + QStringLiteral("/vantrix")).entryList(QDir::Files), QStringList{QStringLiteral("VantraOptions.txt")});
}

// --- Settings in XML ---------------------------------------------------------------------------

namespace {

struct XmlFixture
{
    pugi::xml_document document;
    // A parse failure is reported through the test but does not abort construction.
    explicit XmlFixture(const char *text) { EXPECT_TRUE(document.load_string(text)); }
    TXMLNode Root() { return document.document_element(); }
    std::string Text()
    {
        std::ostringstream out;
        // Raw output without a declaration gives one exact string to compare against.
        document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
        return out.str();
    }
};

} // namespace

TEST(SettingsXML, CreateFindsOrAddsTheElementWithoutReading)
{
    // Two elements share the name, and the first one must be chosen.
    XmlFixture xml("<BarrierProject><ProjectSettings><A Value=\"1\"/></ProjectSettings><ProjectSettings/></BarrierProject>");
    TXMLSettings found(QStringLiteral("ProjectSettings"), xml.Root());
    EXPECT_EQ(found.Count(), 0);
    EXPECT_EQ(found.FileName(), QStringLiteral("ProjectSettings"));
    EXPECT_EQ(found.Node(), xml.Root().first_child());

    // A missing element is appended as the root's last child.
    TXMLSettings added(QStringLiteral("ProjectTerminology"), xml.Root());
    EXPECT_EQ(xml.Text(), "<BarrierProject><ProjectSettings><A Value=\"1\"/></ProjectSettings><ProjectSettings/>"
                          "<ProjectTerminology/></BarrierProject>");

    // Names that are not valid XML element names throw EConvertError, and a null parent throws
    // EFileError.
    EXPECT_THROW(TXMLSettings(QStringLiteral("1st"), xml.Root()), EConvertError);
    EXPECT_THROW(TXMLSettings(QStringLiteral("two words"), xml.Root()), EConvertError);
    EXPECT_THROW(TXMLSettings(QStringLiteral("Settings"), TXMLNode()), EFileError);
}

TEST(SettingsXML, LoadMergesIntoWhatTheStoreHolds)
{
    XmlFixture xml("<Root><ProjectSettings>\n"
                   "  <B Value=\"3\"/><!-- note -->\n"
                   "  <C Value=\"a=b\"/>\n"
                   "  <A/>\n"
                   "  <c Value=\"again\"/>\n"
                   "</ProjectSettings></Root>");
    TXMLSettings store(QStringLiteral("ProjectSettings"), xml.Root());
    store.SetLines(L({"A=1", "B=2", "Z=26"}));
    store.LoadFromXMLNode();
    // B replaced in place, A removed by its value-less element, C appended then replaced, Z kept.
    EXPECT_EQ(store.Lines(), L({"B=3", "Z=26", "c=again"}));
}

TEST(SettingsXML, SaveWritesOneElementPerEntryInOrder)
{
    XmlFixture xml("<Root><ProjectSettings>\n  <Old Value=\"x\"/>\n</ProjectSettings><After/></Root>");
    TXMLSettings store(QStringLiteral("ProjectSettings"), xml.Root());
    store.SetLines(L({"BarrierOptions.Height=50", "ShowMarkDependency=False", "", "Mark=a=\"b\" & <c>",
                      "Empty="}));
    // The element's children are rewritten in line order; "Old" goes, the blank line is dropped,
    // and the sibling "After" stays. Quotes, ampersands and less-than signs are escaped.
    store.SaveToXMLNode();
    EXPECT_EQ(xml.Text(), "<Root><ProjectSettings><BarrierOptions.Height Value=\"50\"/>"
                          "<ShowMarkDependency Value=\"False\"/>"
                          "<Mark Value=\"a=&quot;b&quot; &amp; &lt;c>\"/>"
                          "<Empty Value=\"\"/></ProjectSettings><After/></Root>");

    TXMLSettings reread(QStringLiteral("ProjectSettings"), xml.Root());
    reread.LoadFromXMLNode();
    // An empty value reads back as absent, and absent-and-empty appends "Empty=" as SetSettings does.
    EXPECT_EQ(reread.Lines(), L({"BarrierOptions.Height=50", "ShowMarkDependency=False", "Mark=a=\"b\" & <c>",
                                 "Empty="}));
}

TEST(SettingsXML, ALineBreakInOneValueNeitherStopsTheLoadNorIsLostOnSaving)
{
    // Character references put an LF and a CR LF pair into one attribute value.
    XmlFixture xml("<Root><ProjectSettings><A Value=\"1\"/><Mark Value=\"a&#10;b&#13;&#10;c\"/><B Value=\"2\"/>"
                   "</ProjectSettings></Root>");
    TXMLSettings store(QStringLiteral("ProjectSettings"), xml.Root());
    store.LoadFromXMLNode();
    EXPECT_EQ(store.Lines(), (QStringList{S("A=1"), S("Mark=a\nb\r\nc"), S("B=2")}));
    store.SetSettings(S("B"), S("3"));
    store.SaveToXMLNode();
    TXMLSettings reread(QStringLiteral("ProjectSettings"), xml.Root());
    reread.LoadFromXMLNode();
    // The line breaks survive a load, a change and a save, and the entries before and after them
    // do too.
    EXPECT_EQ(reread.Lines(), (QStringList{S("A=1"), S("Mark=a\nb\r\nc"), S("B=3")}));
}

// An element no key can name once made every later change of the project's options fail to save.
TEST(SettingsXML, ElementsNoEntryCanNameAreLeftOutAndKept)
{
    // The last two elements carry names that no settings entry can hold.
    XmlFixture xml("<Root><ProjectSettings><A Value=\"1\"/><Gr\xC3\xB6\xC3\x9F" "e Value=\"2\"/>"
                   "<M\xFF\xFF" "argin Value=\"3\"/></ProjectSettings></Root>");
    TXMLSettings store(QStringLiteral("ProjectSettings"), xml.Root());
    store.LoadFromXMLNode();
    EXPECT_EQ(store.Lines(), L({"A=1"}));
    store.SetSettings(S("B"), S("4"));
    EXPECT_NO_THROW(store.SaveToXMLNode());
    // Elements that were skipped stay in place after the entries that were written.
    EXPECT_EQ(xml.Text(), "<Root><ProjectSettings><A Value=\"1\"/><B Value=\"4\"/><Gr\xC3\xB6\xC3\x9F" "e Value=\"2\"/>"
                          "<M\xFF\xFF" "argin Value=\"3\"/></ProjectSettings></Root>");
}

TEST(SettingsXML, AnEmptyStoreLeavesTheElementEmptyButPresent)
{
    XmlFixture xml("<Root><ProjectTerminology><TermsName Value=\"Mine\"/></ProjectTerminology></Root>");
    TXMLSettings store(QStringLiteral("ProjectTerminology"), xml.Root());
    store.SaveToXMLNode();
    // Saving an empty store removes every child but keeps the element itself.
    EXPECT_EQ(xml.Text(), "<Root><ProjectTerminology/></Root>");
}

TEST(SettingsXML, ANameThatIsNoXMLNameLeavesTheElementUntouched)
{
    // A leading digit, a blank, an angle bracket and the reserved "xml" prefix each make a name
    // unusable as an element name.
    const char *badNames[] = {"1st", "two words", "a<b", "xmlThing"};
    for (const char *bad : badNames) {
        XmlFixture xml("<Root><ProjectSettings><Kept Value=\"1\"/></ProjectSettings></Root>");
        const std::string before = xml.Text();
        TXMLSettings store(QStringLiteral("ProjectSettings"), xml.Root());
        store.SetSettings(QStringLiteral("Good"), QStringLiteral("1"));
        // SetSettings accepts these names because they contain no "=", CR or LF; they are rejected
        // only when the store is saved as XML.
        store.SetSettings(S(bad), QStringLiteral("2"));
        try {
            store.SaveToXMLNode();
            ADD_FAILURE() << "saved " << bad;
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.message().contains(S(bad))) << error.what();
        }
        // The whole element is unchanged, including the valid "Good" entry, so names are checked
        // before anything is written.
        EXPECT_EQ(xml.Text(), before) << bad;
    }
}
