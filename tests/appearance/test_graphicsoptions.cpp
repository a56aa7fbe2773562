/*
 * Tests the eight global graphics element records and how they are saved. It covers each record's
 * defaults, what SetDefaultOptions resets and what it keeps, copying with Assign, and writing each
 * record as 18 prefixed keys into a TGenericSettings store and reading them back. Reading is also
 * tested where it fails: a non-number integer throws EConvertError and stops the reading, and an
 * out-of-range integer or an overlong font name takes the record default with one warning. Unknown
 * style names fall back to fixed values, and the style-name helpers are tested in both directions.
 */
#include "appearance/graphicsoptions.h"

#include "settings/settingsstore.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QStringList>
#include "testsupport.h"

#include <gtest/gtest.h>

// Readable failure output.
namespace {

struct NamedRecord
{
    const char *name;
    TGraphicsElementOptions *record;
};

// The order matches the rows of DefaultsOfEveryRecord, which pairs the two by index and asserts
// that the names agree.
const NamedRecord kRecords[] = {
    {"BarrierOptions", &BarrierOptions},         {"GateOptions", &GateOptions},
    {"EventTreeOptions", &EventTreeOptions},     {"InitialCondOptions", &InitialCondOptions},
    {"IntermediateCondOptions", &IntermediateCondOptions}, {"CriticalCondOptions", &CriticalCondOptions},
    {"ConsequenceOptions", &ConsequenceOptions}, {"MeasureOptions", &MeasureOptions},
};

// Each test starts from the state of a fresh run (the test main resets the globals).
using GraphicsOptionsTest = ::testing::Test;

// Gives every field a set value and is the starting record for the read tests, so a key that is
// not read leaves a visible value; its offset equals the measure record's default.
TGraphicsElementOptions CustomRecord()
{
    TGraphicsElementOptions record;
    record.SetHeight(11);
    record.SetWidth(12);
    // A negative separation is written and read back as given.
    record.SetVerSeparation(-13);
    record.SetGateSeparation(14);
    record.SetHorSeparation(15);
    record.SetRadius(16);
    record.Offset = QPoint(64, 70);
    record.SetBrush(TBrush{0x123456, bsDiagCross});
    record.SetPen(TPen{0x0000FF, 3, psDashDot, pmNotXor});
    record.SetFont(TFont{QStringLiteral("DejaVu Serif"), 13, 0x00FF00, fsBold | fsStrikeOut});
    return record;
}

} // namespace

TEST_F(GraphicsOptionsTest, DefaultsOfEveryRecord)
{
    struct Row
    {
        const char *name;
        int height, width, verSeparation, gateSeparation, horSeparation, radius;
        QPoint offset;
        TColor brushColor;
        TBrushStyle brushStyle;
        int fontSize; // 0: the size of a new font
    };
    const Row rows[] = {
        {"BarrierOptions", 50, 14, 70, 0, 30, 0, {0, 0}, clSilver, bsSolid, 10},
        {"GateOptions", 75, 35, 0, 40, 0, 0, {0, 0}, clSilver, bsSolid, 10},
        {"EventTreeOptions", 50, 14, 70, 0, 30, 7, {0, 0}, clSilver, bsSolid, 10},
        {"InitialCondOptions", 60, 140, 70, 0, 30, 60, {0, 0}, clSilver, bsClear, 0},
        {"IntermediateCondOptions", 60, 80, 70, 0, 30, 0, {0, 0}, clSilver, bsClear, 0},
        {"CriticalCondOptions", 60, 80, 70, 0, 30, 0, {0, 0}, clSilver, bsClear, 0},
        {"ConsequenceOptions", 60, 140, 70, 0, 30, 60, {0, 0}, clSilver, bsClear, 0},
        {"MeasureOptions", 40, 100, 40, 0, 5, 0, {64, 70}, clCream, bsSolid, 7},
    };
    const TFont newFont;
    // kRecords and rows are walked with the same index, and the ASSERT stops the test if their
    // names drift apart.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        const TGraphicsElementOptions &record = *kRecords[i].record;
        SCOPED_TRACE(row.name);
        ASSERT_STREQ(kRecords[i].name, row.name);
        EXPECT_EQ(record.Height(), row.height);
        EXPECT_EQ(record.Width(), row.width);
        EXPECT_EQ(record.VerSeparation(), row.verSeparation);
        EXPECT_EQ(record.GateSeparation(), row.gateSeparation);
        EXPECT_EQ(record.HorSeparation(), row.horSeparation);
        EXPECT_EQ(record.Radius(), row.radius);
        EXPECT_EQ(record.Offset, row.offset);
        EXPECT_EQ(record.Brush().Color, row.brushColor);
        EXPECT_EQ(record.Brush().Style, row.brushStyle);
        // A row font size of 0 means the record keeps the size of a new TFont, whatever that size
        // is.
        EXPECT_EQ(record.Font().Size, row.fontSize ? row.fontSize : newFont.Size);
        EXPECT_EQ(record.Font().Name, newFont.Name);
        // Every record starts with the same pen: black, width 1, solid, copy mode.
        EXPECT_EQ(record.Pen(), (TPen{clBlack, 1, psSolid, pmCopy}));
    }
    EXPECT_EQ(SnapSize, 10);
    EXPECT_EQ(Margin, 20);
    EXPECT_EQ(ConnectorRadius, 8);
    EXPECT_EQ(ArrowAlign, 1);
    EXPECT_EQ(ColorDepth, 24);
    EXPECT_FALSE(ShowProbabilityInGraph);
    EXPECT_FALSE(ShowMarkDependency);
    EXPECT_EQ(ShowMarkDependencyString, QStringLiteral("*"));
    EXPECT_FALSE(ShowMeasuresInGraph);
    EXPECT_FALSE(MatrixColorsConseq);
}

TEST_F(GraphicsOptionsTest, DefaultsAgainResetWhatTheyNameAndKeepTheRest)
{
    GateOptions.SetHeight(99);
    GateOptions.SetVerSeparation(33);       // not named by the defaults
    InitialCondOptions.Pen().Color = clRed; // overwritten by the copy of the intermediate record
    IntermediateCondOptions.Font() = TFont{QStringLiteral("Courier"), 12, clBlue, fsItalic};
    MeasureOptions.Brush().Color = 0;       // use the management issue's colour
    BarrierOptions.SetWidth(20);
    ShowProbabilityInGraph = true;
    ShowMarkDependencyString = QStringLiteral("#");
    SnapSize = 1;
    ArrowAlign = 2;
    ShowMeasuresInGraph = true;
    ColorDepth = 8;

    // Named fields go back to their defaults, while the separation, options and colour depth that
    // the defaults leave out keep the values set above.
    SetDefaultOptions();

    EXPECT_EQ(GateOptions.Height(), 75);
    EXPECT_EQ(GateOptions.VerSeparation(), 33);
    EXPECT_EQ(InitialCondOptions.Pen().Color, clBlack);
    // The initial, consequence and critical records take the intermediate record's font, so its
    // Courier italic spreads to all three.
    EXPECT_EQ(InitialCondOptions.Font(), IntermediateCondOptions.Font());
    EXPECT_EQ(ConsequenceOptions.Font().Name, QStringLiteral("Courier"));
    EXPECT_EQ(CriticalCondOptions.Font().Style, TFontStyles(fsItalic));
    EXPECT_EQ(MeasureOptions.Brush().Color, clCream);
    // The measure offset is worked out again from the reset records, giving 64 by 70.
    EXPECT_EQ(MeasureOptions.Offset, QPoint(64, 70));
    EXPECT_TRUE(!ShowProbabilityInGraph && ShowMarkDependencyString == QStringLiteral("*") && SnapSize == 10);
    EXPECT_EQ(ArrowAlign, 2);
    EXPECT_TRUE(ShowMeasuresInGraph);
    EXPECT_EQ(ColorDepth, 8);
}

TEST_F(GraphicsOptionsTest, TheMeasureOffsetFollowsTheBarrierSize)
{
    // The barrier record is reset before the measure offset is taken from it.
    BarrierOptions.SetHeight(80);
    SetDefaultOptions();
    // The measure width 100 halved plus barrier width 14 gives x 64. The measure height 40 halved
    // plus the reset barrier height 50 gives y 70, not the 100 that height 80 would give.
    EXPECT_EQ(MeasureOptions.Offset, QPoint(100 / 2 + 14, 40 / 2 + 50));
}

TEST(GraphicsElementOptions, CreateAndAssign)
{
    const TGraphicsElementOptions fresh;
    EXPECT_EQ(fresh.Brush(), (TBrush{clSilver, bsSolid}));
    EXPECT_EQ(fresh.Pen(), (TPen{clBlack, 1, psSolid, pmCopy}));
    EXPECT_EQ(fresh.Offset, QPoint(0, 0));
    // A bitwise OR is zero only when all six sizes are zero.
    EXPECT_EQ(fresh.Height() | fresh.Width() | fresh.Radius() | fresh.GateSeparation() | fresh.HorSeparation()
                  | fresh.VerSeparation(),
              0);

    const TGraphicsElementOptions custom = CustomRecord();
    TGraphicsElementOptions target;
    // Assign copies every field, which the record's equality then checks.
    target.Assign(custom);
    EXPECT_EQ(target, custom);
    target.Font().Size = 99; // a copy, not a shared font
    EXPECT_EQ(custom.Font().Size, 13);
}

TEST(GraphicsElementOptions, WriteSettingsWritesEveryKeyInOrder)
{
    TGenericSettings store;
    store.SetSettings(QStringLiteral("Before"), QStringLiteral("1"));
    // Writing appends after the existing lines, one key per field in a fixed order. Colours are
    // written in decimal, so 0x123456 is 1193046, 0x0000FF is 255 and 0x00FF00 is 65280; styles
    // are written by name.
    CustomRecord().WriteSettings(store, QStringLiteral("TypeOptions"));
    const QStringList expected = {
        S("Before=1"),
        S("TypeOptions.Height=11"),
        S("TypeOptions.Width=12"),
        S("TypeOptions.VerSeparation=-13"),
        S("TypeOptions.GateSeparation=14"),
        S("TypeOptions.HorSeparation=15"),
        S("TypeOptions.Radius=16"),
        S("TypeOptions.Offset.X=64"),
        S("TypeOptions.Offset.Y=70"),
        S("TypeOptions.Brush.Color=1193046"),
        S("TypeOptions.Brush.Style=bsDiagCross"),
        S("TypeOptions.Pen.Color=255"),
        S("TypeOptions.Pen.Width=3"),
        S("TypeOptions.Pen.Style=psDashDot"),
        S("TypeOptions.Pen.Mode=pmNotXor"),
        S("TypeOptions.Font.Color=65280"),
        S("TypeOptions.Font.Size=13"),
        S("TypeOptions.Font.Name=DejaVu Serif"),
        S("TypeOptions.Font.Style=NormalFont fsBold fsStrikeOut "),
    };
    EXPECT_EQ(store.Lines(), expected);

    // Written again: every line replaced in place, nothing appended.
    TGraphicsElementOptions changed = CustomRecord();
    changed.SetHeight(1);
    // The prefix differs only in case, yet it matches the written keys: the count stays 19, and
    // the line takes the new spelling.
    changed.WriteSettings(store, QStringLiteral("typeoptions"));
    EXPECT_EQ(store.Count(), expected.size());
    EXPECT_EQ(store.Lines()[1], QStringLiteral("typeoptions.Height=1"));
}

TEST_F(GraphicsOptionsTest, WriteThenReadRestoresEveryRecord)
{
    TGenericSettings store;
    for (const NamedRecord &entry : kRecords)
        entry.record->WriteSettings(store, S(entry.name));
    // Eight records of 18 keys each give 144 lines, so no record's keys collide with another's.
    EXPECT_EQ(store.Count(), 8 * 18);

    for (const NamedRecord &entry : kRecords) {
        // Starting from the custom record shows that every field is overwritten by what was read.
        TGraphicsElementOptions read = CustomRecord();
        read.ReadSettings(store, S(entry.name));
        EXPECT_EQ(read, *entry.record) << entry.name;
    }

    // The reverse check: a record with set values survives the same round trip into a default
    // record.
    const TGraphicsElementOptions custom = CustomRecord();
    TGenericSettings customStore;
    custom.WriteSettings(customStore, QStringLiteral("TypeOptions"));
    TGraphicsElementOptions read;
    read.ReadSettings(customStore, QStringLiteral("TypeOptions"));
    EXPECT_EQ(read, custom);
}

TEST(GraphicsElementOptions, ReadingAnEmptyStoreOrAnotherPrefixChangesNothing)
{
    const TGraphicsElementOptions custom = CustomRecord();
    TGenericSettings store;
    TGraphicsElementOptions read = custom;
    // With no matching key, every field stays as it was; keys under GateOptions are ignored when
    // reading BarrierOptions.
    read.ReadSettings(store, QStringLiteral("BarrierOptions"));
    EXPECT_EQ(read, custom);
    TGraphicsElementOptions().WriteSettings(store, QStringLiteral("GateOptions"));
    read.ReadSettings(store, QStringLiteral("BarrierOptions"));
    EXPECT_EQ(read, custom);
}

TEST(GraphicsElementOptions, AnIntegerThatIsNoNumberStopsTheReading)
{
    TGenericSettings store;
    // Keys are read in written order, so Height comes before Width, and Width comes before Radius
    // and Font.Size.
    store.SetLines({S("BarrierOptions.Height=77"), S("BarrierOptions.Width=abc"), S("BarrierOptions.Radius=5"),
                    S("BarrierOptions.Font.Size=20")});
    TGraphicsElementOptions read = CustomRecord();
    try {
        read.ReadSettings(store, QStringLiteral("BarrierOptions"));
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("BarrierOptions.Width"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("abc"))) << error.what();
    }
    TGraphicsElementOptions expected = CustomRecord();
    expected.SetHeight(77);
    // Height 77 was applied before the throw, and Radius 5 and Font.Size 20 were never reached.
    EXPECT_EQ(read, expected);
}

// Every integer of a record has a range no real diagram leaves; a value outside it is refused with
// a warning naming the key, the field takes the default of its record, and the reading goes on.
TEST_F(GraphicsOptionsTest, ValuesOutOfRangeGiveTheDefaultWithAWarning)
{
    struct Row
    {
        const char *prefix;
        const char *suffix;
        const char *value;
        int (*field)(const TGraphicsElementOptions &);
        int expected;
        bool refused;
    };
    // Each accessor is a lambda without captures, so it converts to the row's plain function
    // pointer.
    const auto height = [](const TGraphicsElementOptions &r) { return r.Height(); };
    const auto width = [](const TGraphicsElementOptions &r) { return r.Width(); };
    const auto gateSeparation = [](const TGraphicsElementOptions &r) { return r.GateSeparation(); };
    const auto horSeparation = [](const TGraphicsElementOptions &r) { return r.HorSeparation(); };
    const auto radius = [](const TGraphicsElementOptions &r) { return r.Radius(); };
    const auto offsetX = [](const TGraphicsElementOptions &r) { return r.Offset.x(); };
    const auto offsetY = [](const TGraphicsElementOptions &r) { return r.Offset.y(); };
    const auto penWidth = [](const TGraphicsElementOptions &r) { return r.Pen().Width; };
    const auto fontSize = [](const TGraphicsElementOptions &r) { return r.Font().Size; };
    // The rows bracket the ranges. Height accepts 10000 and HorSeparation accepts -10000, but
    // 10001 and both int limits are refused. Width refuses -1, pen width refuses 101, Offset.X
    // refuses 99999 and font size accepts -12. A refused field takes its prefix's record default,
    // and an unknown prefix such as TypeOptions gives 0.
    const Row rows[] = {
        {"BarrierOptions", ".Height", "2147483647", height, 50, true},
        {"BarrierOptions", ".Height", "10000", height, 10000, false},
        {"BarrierOptions", ".Width", "-1", width, 14, true},
        {"GateOptions", ".GateSeparation", "-2147483648", gateSeparation, 40, true},
        {"MeasureOptions", ".HorSeparation", "-10000", horSeparation, -10000, false},
        {"EventTreeOptions", ".Radius", "10001", radius, 7, true},
        {"MeasureOptions", ".Offset.X", "99999", offsetX, 64, true},
        {"MeasureOptions", ".Offset.Y", "-70", offsetY, -70, false},
        {"BarrierOptions", ".Pen.Width", "101", penWidth, 1, true},
        {"InitialCondOptions", ".Font.Size", "-2147483648", fontSize, TFont().Size, true},
        {"GateOptions", ".Font.Size", "-12", fontSize, -12, false},
        {"TypeOptions", ".Height", "20000", height, 0, true},
    };
    for (const Row &row : rows) {
        const QString prefix = S(row.prefix);
        const QString key = prefix + S(row.suffix);
        TGenericSettings store;
        // The offset keys are set first, and a row whose key is an offset overwrites that value in
        // place.
        store.SetSettings(prefix + S(".Offset.X"), S("1"));
        store.SetSettings(prefix + S(".Offset.Y"), S("2"));
        store.SetSettings(key, S(row.value));
        // Font.Name comes after every tested key in read order, so finding it read shows that a
        // refusal does not stop the reading.
        store.SetSettings(prefix + S(".Font.Name"), S("DejaVu Sans"));
        TGraphicsElementOptions record = CustomRecord();
        MessageRecorder messages;
        record.ReadSettings(store, prefix);
        EXPECT_EQ(row.field(record), row.expected) << key.toStdString();
        EXPECT_EQ(record.Font().Name, S("DejaVu Sans")) << key.toStdString() << ": the keys after it are read";
        ASSERT_EQ(messages.count(), row.refused ? 1 : 0) << key.toStdString();
        if (row.refused) {
            EXPECT_EQ(messages.requests().front().kind, MessageKind::Warning);
            // The warning quotes the full key and repeats the refused text.
            EXPECT_TRUE(messages.texts().first().contains(QLatin1Char('"') + key + QLatin1Char('"')))
                << messages.texts().first().toStdString();
            EXPECT_TRUE(messages.texts().first().contains(S(row.value))) << messages.texts().first().toStdString();
        }
    }
}

TEST_F(GraphicsOptionsTest, AFontNameLongerThanAnyFontIsRefused)
{
    // A name of exactly the limit is kept, while one character more and a name of 4 << 20
    // characters are refused.
    for (const qsizetype length : {qsizetype(MaxAppearanceTextLength), qsizetype(MaxAppearanceTextLength) + 1,
                                   qsizetype(4) << 20}) {
        const QString name(length, QLatin1Char('F'));
        TGenericSettings store;
        store.SetSettings(S("ConsequenceOptions.Font.Name"), name);
        // The style key after the name is still read when the name is refused.
        store.SetSettings(S("ConsequenceOptions.Font.Style"), S("fsBold"));
        MessageRecorder messages;
        ConsequenceOptions.ReadSettings(store, S("ConsequenceOptions"));
        const bool refused = length > MaxAppearanceTextLength;
        EXPECT_EQ(ConsequenceOptions.Font().Name, refused ? TFont().Name : name) << length;
        EXPECT_EQ(ConsequenceOptions.Font().Style, TFontStyles(fsBold));
        ASSERT_EQ(messages.count(), refused ? 1 : 0) << length;
        if (refused) {
            EXPECT_TRUE(messages.texts().first().contains(S("\"ConsequenceOptions.Font.Name\"")));
            EXPECT_LT(messages.texts().first().size(), 300) << "the message names the length, not the text";
        }
    }
}

TEST(GraphicsElementOptions, StylesAndColoursAsStored)
{
    struct Row
    {
        const char *line;
        TBrush brush;
        TPen pen;
        TFontStyles fontStyle;
    };
    const TBrush b = CustomRecord().Brush();
    const TPen p = CustomRecord().Pen();
    const TFontStyles f = CustomRecord().Font().Style;
    // Each row reads one line into the custom record, and only the field that line names may
    // change. Names must match whole and in the same case: unknown pen modes give pmBlack, pen
    // styles psSolid, brush styles bsSolid, and font style words that don't match give no style.
    const Row rows[] = {
        {"X.Pen.Mode=pmcopy", b, {p.Color, p.Width, p.Style, pmBlack}, f},    // no member: pmBlack
        {"X.Pen.Mode=pmCopy", b, {p.Color, p.Width, p.Style, pmCopy}, f},
        {"X.Pen.Style=psDash ", b, {p.Color, p.Width, psSolid, p.Mode}, f},   // whole text only
        {"X.Brush.Style=Clear", {b.Color, bsSolid}, p, f},
        {"X.Brush.Style=bsClear", {b.Color, bsClear}, p, f},
        {"X.Font.Style=fsItalic fsBold", b, p, fsBold | fsItalic},
        {"X.Font.Style=NormalFont ", b, p, {}},
        {"X.Font.Style=bold", b, p, {}},
        {"X.Brush.Color=-16777201", {-16777201, b.Style}, p, f},            // a system colour
        {"X.Brush.Color=$000000FF", {0xFF, b.Style}, p, f},
        {"X.Pen.Color=clRed", b, {clRed, p.Width, p.Style, p.Mode}, f},
    };
    for (const Row &row : rows) {
        TGenericSettings store;
        store.SetLines({S(row.line)});
        TGraphicsElementOptions read = CustomRecord();
        read.ReadSettings(store, QStringLiteral("X"));
        EXPECT_EQ(read.Brush(), row.brush) << row.line;
        EXPECT_EQ(read.Pen(), row.pen) << row.line;
        EXPECT_EQ(read.Font().Style, row.fontStyle) << row.line;
    }

    TGenericSettings store;
    // A colour that is neither a number nor a known colour name throws instead of falling back.
    store.SetLines({S("X.Font.Color=greenish")});
    TGraphicsElementOptions read;
    EXPECT_THROW(read.ReadSettings(store, QStringLiteral("X")), EConvertError);
}

TEST(GraphicsElementOptions, FontStyleTextIsNormalisedWhenWrittenBack)
{
    TGenericSettings store;
    store.SetLines({S("X.Font.Style=fsItalic fsBold")});
    TGraphicsElementOptions record;
    record.ReadSettings(store, QStringLiteral("X"));
    // Writing builds the text again from the flags, so the stored order becomes bold before
    // italic, with the trailing space.
    record.WriteSettings(store, QStringLiteral("X"));
    QString text;
    ASSERT_TRUE(store.GetSettings(QStringLiteral("X.Font.Style"), text));
    EXPECT_EQ(text, QStringLiteral("NormalFont fsBold fsItalic "));
}

TEST(StyleNames, BrushStyles)
{
    const char *names[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                           "bsCross", "bsDiagCross"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(BrushStyleName(TBrushStyle(i)), S(names[i]));
        EXPECT_EQ(BrushStyleFromName(S(names[i])), TBrushStyle(i));
    }
    // Out-of-range enum values are named bsSolid rather than rejected.
    EXPECT_EQ(BrushStyleName(TBrushStyle(8)), QStringLiteral("bsSolid"));
    EXPECT_EQ(BrushStyleName(TBrushStyle(-1)), QStringLiteral("bsSolid"));
    // Matching is exact, so a change of case, an added space or a missing prefix makes a name
    // unknown.
    for (const char *unknown : {"", "bsclear", "BSCLEAR", "bsClear ", "Clear", "bsDiagCross2"})
        EXPECT_EQ(BrushStyleFromName(S(unknown)), bsSolid) << unknown;
}

TEST(StyleNames, PenStyles)
{
    const char *names[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(PenStyleName(TPenStyle(i)), S(names[i]));
        EXPECT_EQ(PenStyleFromName(S(names[i])), TPenStyle(i));
    }
    EXPECT_EQ(PenStyleName(TPenStyle(7)), QStringLiteral("psSolid"));
    for (const char *unknown : {"", "psdash", "psUserStyle", "psAlternate", " psDot"})
        EXPECT_EQ(PenStyleFromName(S(unknown)), psSolid) << unknown;
}

TEST(StyleNames, PenModes)
{
    const char *names[] = {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                           "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                           "pmNotMask", "pmXor", "pmNotXor"};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(PenModeName(TPenMode(i)), S(names[i]));
        EXPECT_EQ(PenModeFromName(S(names[i])), TPenMode(i));
    }
    // An unknown mode name gives pmBlack, the first mode, not the pmCopy that new pens use.
    for (const char *unknown : {"", "pmcopy", "Copy", "pmNotXor "})
        EXPECT_EQ(PenModeFromName(S(unknown)), pmBlack) << unknown;
}

TEST(StyleNames, FontStyles)
{
    struct Row
    {
        TFontStyles style;
        const char *name;
    };
    // Every name starts with "NormalFont " and then lists each set flag in the order bold, italic,
    // underline, strikeout, each followed by a space.
    const Row rows[] = {
        {{}, "NormalFont "},
        {fsBold, "NormalFont fsBold "},
        {fsBold | fsItalic, "NormalFont fsBold fsItalic "},
        {fsStrikeOut | fsUnderline | fsItalic | fsBold, "NormalFont fsBold fsItalic fsUnderline fsStrikeOut "},
        {fsUnderline, "NormalFont fsUnderline "},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FontStyleName(row.style), S(row.name));
    // All 16 flag combinations survive a write and a read of their name.
    for (int bits = 0; bits < 16; ++bits) {
        const TFontStyles style = TFontStyles::fromInt(bits);
        EXPECT_EQ(FontStyleFromName(FontStyleName(style)), style) << bits;
    }
    // Flag names are found with no separators or with brackets around them, but only in exact
    // case; an empty text means no style.
    const Row readRows[] = {
        {fsBold | fsItalic, "fsItalicfsBold"},
        {fsUnderline, "[fsUnderline]"},
        {{}, "fsbold FSITALIC"},
        {{}, ""},
        {fsStrikeOut, "NormalFont fsStrikeOut"},
    };
    for (const Row &row : readRows)
        EXPECT_EQ(FontStyleFromName(S(row.name)), row.style) << row.name;
}
