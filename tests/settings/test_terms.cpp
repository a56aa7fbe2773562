/*
 * Tests for the table of 82 terms, for looking up the text in force by native text, for applying
 * terminologies from settings stores, for the terminology file on disk, for the local and project
 * terminology, and for the command that resets to native terms. Each case runs on the Terms
 * fixture. The fixture can copy a data file over the terminology file, and it can build a project
 * document whose ProjectTerminology store it puts into the global ProjectTerms. StoreOf turns
 * "key=value" lines into an in-memory store. That store is what ApplyTerminology, the file stores
 * and the expected results are built from.
 */
#include "settings/globaltexts.h"
#include "settings/settingsstore.h"
#include "settings/terminology.h"
#include "settings/terms.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/strlib.h"
#include "support/xmltools.h"

#include "specialfiles.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>

// Readable failure output.
namespace {

// Builds a generic store whose lines are the given strings, in the given order. Comparing Lines()
// of such a store with Lines() of another store compares them as stores keep their lines.
TGenericSettings StoreOf(std::initializer_list<const char *> lines)
{
    TGenericSettings store;
    QStringList list;
    for (const char *line : lines)
        list.append(S(line));
    store.SetLines(list);
    return store;
}

// The name that stands for the native terms. The tests use it as a name the file must refuse and
// as the name the reset must leave in force.
QString Native()
{
    return GlobalTexts::NativeTermsName.toString();
}

// Every case starts as a fresh run does (the test main resets the globals): native terms, no
// terminology in force, an empty application data folder and no settings stores.
class Terms : public ::testing::Test
{
protected:
    // Creates the folder of the terminology file, then copies a settings test-data fixture over
    // the file. The old file is removed first because QFile::copy fails when the target exists. A
    // failed copy ends the test through ASSERT_TRUE.
    void InstallTerminologyFile(const char *fixture)
    {
        QDir().mkpath(QFileInfo(TerminologyFileName()).path());
        QFile::remove(TerminologyFileName());
        ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("settings/") + S(fixture)), TerminologyFileName()));
    }

    // A project document with a terminology, as opening a project leaves it.
    void OpenProjectWithTerms(std::initializer_list<const char *> lines)
    {
        // The root element must exist before the store is bound to it. Assign only gives the store
        // its lines, and the reset test calls SaveToXMLNode afterwards so that the document holds
        // them too.
        m_project.CreateDocumentElement("BarrierProject");
        ProjectTerms = std::make_unique<TXMLSettings>(QStringLiteral("ProjectTerminology"),
                                                      m_project.DocumentElement());
        ProjectTerms->Assign(StoreOf(lines));
    }

    // Owned by the fixture so that the element ProjectTerms writes into lives as long as the case.
    TXMLDocument m_project;
};

// --- The term table -------------------------------------------------------------------------

TEST_F(Terms, TableHoldsTheEightyTwoTermsInOrderWithTheirKeys)
{
    // The native texts and keys as published; keys are derived from the native texts, so a typo
    // in either shows here.
    const QByteArray golden = ReadWholeFile(TestDataPath(QStringLiteral("settings/terms_native_keys.tsv")));
    // SkipEmptyParts drops the empty piece after a trailing newline, so a final line break in the
    // golden file is not counted as a row.
    const QStringList rows = QString::fromUtf8(golden).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 82);
    ASSERT_EQ(TermCount(), 82);
    // Row i must match term i, so the file's order is the table's order. Each row also checks that
    // the text in force starts as the native text and that the reverse lookup gives i back.
    for (int i = 0; i < TermCount(); ++i) {
        const QStringList columns = rows.at(i).split(QLatin1Char('\t'));
        ASSERT_EQ(columns.size(), 2) << "row " << i + 1;
        EXPECT_EQ(TermNativeText(i), columns.at(0)) << "row " << i + 1;
        EXPECT_EQ(TermKey(i), columns.at(1)) << "row " << i + 1;
        EXPECT_EQ(TermText(i), columns.at(0)) << "row " << i + 1;
        EXPECT_EQ(TermIndexOfNative(columns.at(0)), i);
    }
}

TEST_F(Terms, KeysOfTheEdgeCases)
{
    // Native texts that hold spaces, slashes, brackets, commas, digits and comparison signs, each
    // paired with the key the table must derive for it.
    const struct
    {
        const char *native;
        const char *key;
    } cases[] = {
        {"Barrier Diagram", "Barriersp20Diagram"},
        {"/y", "Slash20y"},
        {"Probability or Time fraction (<1)", "Probabilitysp20orsp20Timesp20fractionsp20lebr20lesth201ribr20"},
        {"Barrier Points (KR207 system, 0-10)", "Barriersp20Pointssp20lebr20KR207sp20systemcomma20sp200-10ribr20"},
        {"Major Accident - >10 fatalities/extensive damage to the environment",
         "Majorsp20Accidentsp20-sp20larth2010sp20fatalitiesSlash20extensivesp20damagesp20tosp20thesp20environment"},
    };
    for (const auto &c : cases) {
        const int index = TermIndexOfNative(S(c.native));
        // Stops at a native text missing from the table, because index -1 would make TermKey read
        // out of range.
        ASSERT_GE(index, 0) << c.native;
        EXPECT_EQ(TermKey(index), S(c.key));
    }
}

TEST_F(Terms, KeysAreUniqueValidElementNames)
{
    // Holds case-folded keys, so two keys that differ only in letter case are reported as a clash.
    QSet<QString> seen;
    for (int i = 0; i < TermCount(); ++i) {
        const QString key = TermKey(i);
        EXPECT_TRUE(IsXMLName(key)) << key.toStdString();
        // Stores match names without regard to letter case.
        EXPECT_FALSE(seen.contains(key.toCaseFolded())) << key.toStdString();
        seen.insert(key.toCaseFolded());
    }
    // Every key can be written as an element and read back.
    TXMLDocument document;
    // All 82 keys go into one store, which is saved to the document. A second store over the same
    // element must read back equal lines, so every key survives as an element name.
    TXMLSettings store(QStringLiteral("ProjectTerminology"), document.CreateDocumentElement("BarrierProject"));
    for (int i = 0; i < TermCount(); ++i)
        store.SetSettings(TermKey(i), QStringLiteral("t%1").arg(i));
    ASSERT_NO_THROW(store.SaveToXMLNode());
    TXMLSettings reread(QStringLiteral("ProjectTerminology"), document.DocumentElement());
    reread.LoadFromXMLNode();
    EXPECT_EQ(reread.Lines(), store.Lines());
}

TEST_F(Terms, TermLooksUpTheTextInForce)
{
    // Only Gate is changed. Gates, a different native text, keeps its own text.
    const int gate = TermIndexOfNative(QStringLiteral("Gate"));
    SetTermText(gate, QStringLiteral("Junction"));
    EXPECT_EQ(Term(QStringLiteral("Gate")), QStringLiteral("Junction"));
    EXPECT_EQ(Term(QStringLiteral("Gates")), QStringLiteral("Gates"));
    // Lookups are by native text, exactly.
    EXPECT_EQ(Term(QStringLiteral("gate")), QStringLiteral("gate"));
    EXPECT_EQ(Term(QStringLiteral("OR Gate")), QStringLiteral("OR Gate"));
    EXPECT_EQ(TermIndexOfNative(QStringLiteral("Junction")), -1);
    // Out-of-range indexes read as empty and change nothing.
    EXPECT_EQ(TermText(82), QString());
    EXPECT_EQ(TermNativeText(-1), QString());
    SetTermText(82, QStringLiteral("x"));
    EXPECT_EQ(TermText(81), QStringLiteral("Probability"));
}

// --- Applying terminologies ------------------------------------------------------------------

TEST_F(Terms, ApplyingTakesTheNameAndTheCustomisedTerms)
{
    // The critical-event key is written in lower case but still reaches Critical Event. Gate has
    // an empty value.
    ApplyTerminology(StoreOf({"TermsName=Offshore", "Barrier=Safeguard", "criticalsp20event=Top Event", "Gate="}));
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Offshore"));
    EXPECT_EQ(Term(QStringLiteral("Barrier")), QStringLiteral("Safeguard"));
    // Keys match without regard to letter case, as every store's names do.
    EXPECT_EQ(Term(QStringLiteral("Critical Event")), QStringLiteral("Top Event"));
    // An empty entry is no customisation.
    EXPECT_EQ(Term(QStringLiteral("Gate")), QStringLiteral("Gate"));
    EXPECT_EQ(Term(QStringLiteral("Barriers")), QStringLiteral("Barriers"));
}

TEST_F(Terms, ATermLongerThanTheLimitIsReportedAndNotTaken)
{
    // Catches the messages the program would show, so the report of the refused term can be
    // counted and read.
    MessageRecorder messages;
    TGenericSettings store;
    // Barrier gets MaxTermLength + 1 characters and Gate gets exactly MaxTermLength. Only Barrier
    // is refused, so a text at the limit is taken. The single message must name 257 characters,
    // the refused length when MaxTermLength is 256.
    store.SetSettings(QStringLiteral("Barrier"), QString(MaxTermLength + 1, u'w'));
    store.SetSettings(QStringLiteral("Gate"), QString(MaxTermLength, u'j'));
    ApplyTerminology(store);
    EXPECT_EQ(Term(QStringLiteral("Barrier")), QStringLiteral("Barrier"));
    EXPECT_EQ(Term(QStringLiteral("Gate")), QString(MaxTermLength, u'j'));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().front().contains(QStringLiteral("257 characters"))) << messages.texts().front().toStdString();
}

TEST_F(Terms, AStoreWithoutANameLeavesTheNameInForce)
{
    // A store with no TermsName, and then one with an empty TermsName, both leave Earlier in
    // force. The second store's Gate entry is still applied.
    CurrentTermsName = QStringLiteral("Earlier");
    ApplyTerminology(StoreOf({"Barrier=Safeguard"}));
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Earlier"));
    ApplyTerminology(StoreOf({"TermsName=", "Gate=Junction"}));
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Earlier"));
    EXPECT_EQ(Term(QStringLiteral("Gate")), QStringLiteral("Junction"));
}

TEST_F(Terms, ASecondTerminologyKeepsWhatItDoesNotCustomise)
{
    // Applying does not first restore the native texts. Gate keeps Junction from the first store,
    // while Barrier is replaced.
    ApplyTerminology(StoreOf({"TermsName=First", "Gate=Junction", "Barrier=Wall"}));
    ApplyTerminology(StoreOf({"TermsName=Second", "Barrier=Safeguard"}));
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Second"));
    EXPECT_EQ(Term(QStringLiteral("Barrier")), QStringLiteral("Safeguard"));
    EXPECT_EQ(Term(QStringLiteral("Gate")), QStringLiteral("Junction"));
}

TEST_F(Terms, RestoreNativeTermsKeepsTheName)
{
    ApplyTerminology(StoreOf({"TermsName=Offshore", "Name=Label", "Probability=Chance", "Gate=Junction"}));
    // Resets every one of the 82 texts, but CurrentTermsName stays Offshore.
    RestoreNativeTerms();
    for (int i = 0; i < TermCount(); ++i)
        EXPECT_EQ(TermText(i), TermNativeText(i));
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Offshore"));
}

// --- The terminology file --------------------------------------------------------------------

TEST_F(Terms, TerminologyFileRoundTripKeepsTheOrderOfFirstSaving)
{
    // The fixture starts with an empty application data folder, so there is no file yet and Load
    // gives no names.
    EXPECT_FALSE(TerminologyFile::Exists());
    {
        TerminologyFile file;
        file.Load(); // missing: an empty set
        EXPECT_TRUE(file.Names().isEmpty());
        // Beta is created before Alpha, and the file keeps that order rather than sorting names. A
        // store's lines reach the file's document only through SaveToXMLNode, and reach the disk
        // only through Save.
        auto beta = file.Store(QStringLiteral("Beta"));
        beta->Assign(StoreOf({"TermsName=Beta", "Gate=Junction"}));
        beta->SaveToXMLNode();
        auto alpha = file.Store(QStringLiteral("Alpha"));
        alpha->Assign(StoreOf({"TermsName=Alpha", "Barrier=Safeguard", "Slash20y=per year"}));
        alpha->SaveToXMLNode();
        file.Save();
    }
    {
        // Saving Beta again later does not move it.
        TerminologyFile file;
        file.Load();
        // Store on an existing name opens that store. LoadFromXMLNode must come before the change,
        // or the other lines would not be in memory when it saves.
        auto beta = file.Store(QStringLiteral("Beta"));
        beta->LoadFromXMLNode();
        beta->SetSettings(QStringLiteral("Gate"), QStringLiteral("Node"));
        beta->SaveToXMLNode();
        file.Save();
    }
    const QByteArray bytes = ReadWholeFile(TerminologyFileName());
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.constData();
    TerminologyFile file;
    file.Load();
    // After both sessions the root element is CustomTerms and the names keep the order of first
    // creation: Beta, then Alpha.
    EXPECT_EQ(NodeName(file.Document().DocumentElement()), QStringLiteral("CustomTerms"));
    EXPECT_EQ(file.Names(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
    auto alpha = file.Store(QStringLiteral("Alpha"));
    alpha->LoadFromXMLNode();
    EXPECT_EQ(alpha->Lines(), StoreOf({"TermsName=Alpha", "Barrier=Safeguard", "Slash20y=per year"}).Lines());
    auto beta = file.Store(QStringLiteral("Beta"));
    beta->LoadFromXMLNode();
    EXPECT_EQ(beta->Lines(), StoreOf({"TermsName=Beta", "Gate=Node"}).Lines());
    EXPECT_EQ(file.Names().size(), 2); // opening existing stores adds nothing

    // Remove is true only when a store was there. The second removal of Beta is false, and so is
    // removing the native name.
    EXPECT_TRUE(file.Remove(QStringLiteral("Beta")));
    EXPECT_FALSE(file.Remove(QStringLiteral("Beta")));
    EXPECT_FALSE(file.Remove(Native()));
    EXPECT_EQ(file.Names(), QStringList{QStringLiteral("Alpha")});
}

TEST_F(Terms, TerminologyNamesMustBeElementNames)
{
    TerminologyFile file;
    // Each name is refused with EConvertError before anything is added, so the set stays empty.
    // The native name is among the refused names.
    for (const char *name : {"(Native)", "1abc", "my terms", "xmlTerms", ""})
        EXPECT_THROW(file.Store(S(name)), EConvertError) << name;
    EXPECT_FALSE(file.Contains(Native()));
    EXPECT_TRUE(file.Names().isEmpty());
}

TEST_F(Terms, UnreadableTerminologyFilesNameTheFileAndKeepTheSet)
{
    for (const char *fixture : {"terms_malformed.xml", "terms_wrong_root.xml"}) {
        SCOPED_TRACE(fixture);
        TerminologyFile file;
        // Kept is made before the load, and the failed load must leave it in place while its error
        // names the file.
        file.Store(QStringLiteral("Kept"));
        InstallTerminologyFile(fixture);
        try {
            file.Load();
            ADD_FAILURE() << "no error";
        } catch (const EFileError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("CustomTerms.xml"))) << error.message().toStdString();
        }
        EXPECT_EQ(file.Names(), QStringList{QStringLiteral("Kept")});
        // The local lookup reads the same unreadable file, so it fails with the same kind of
        // error.
        EXPECT_THROW(ApplyLocalTerminology(QStringLiteral("Offshore")), EFileError);
    }
}

TEST_F(Terms, SettingsAndTerminologyFilesThatAreNoSaneFilesAreRefusedAtOnce)
{
    // Each replaces the settings file and the terminology file in turn; none may be waited on or read.
    const auto sized = [](qint64 size) { return [size](const QString &file) { return MakeSparseFile(file, size); }; };
    struct Row
    {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *reason;
    };
    const Row rows[] = {
        {"FIFO", [](const QString &file) { return MakeFifo(file); }, "FIFO"},
        {"link to /dev/zero", [](const QString &file) { return MakeLinkToDevice(file); }, "device"},
        {"5 GB", sized(qint64(5) << 30), "more than the 16 MB"},
        {"16 MB and one byte", sized(SettingsFileSizeLimit + 1), "more than the 16 MB"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TMySettings store(QStringLiteral("VantraOptions"));
        store.SetSettings(QStringLiteral("Kept"), QStringLiteral("yes"));
        TerminologyFile terms;
        terms.Store(QStringLiteral("Kept"));
        // The files are replaced only after both stores hold Kept in memory. A refused load must
        // then leave those contents unchanged.
        for (const QString &file : {store.FileName(), TerminologyFileName()}) {
            QFile::remove(file);
            ASSERT_TRUE(row.make(file)) << file.toStdString();
        }
        // Runs the load and fails the case if it returns. Otherwise it checks that the error names
        // the file with native separators and gives the row's reason.
        const auto refusal = [&](const std::function<void()> &load, const QString &file) {
            try {
                load();
                ADD_FAILURE() << "read " << file.toStdString();
            } catch (const EFileError &error) {
                EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(file))) << error.message().toStdString();
                EXPECT_TRUE(error.message().contains(S(row.reason))) << error.message().toStdString();
            }
        };
        refusal([&] { store.Load(); }, store.FileName());
        refusal([&] { terms.Load(); }, TerminologyFileName());
        EXPECT_EQ(store.Lines(), QStringList{QStringLiteral("Kept=yes")});
        EXPECT_EQ(terms.Names(), QStringList{QStringLiteral("Kept")});
        // Removes both odd files so the next row can create its own.
        for (const QString &file : {store.FileName(), TerminologyFileName()})
            QFile::remove(file);
    }
}

TEST_F(Terms, LocalTerminologyIsAppliedFromTheFile)
{
    // Without a file only the name changes.
    SetTermText(TermIndexOfNative(QStringLiteral("Gate")), QStringLiteral("Junction"));
    // No terminology file exists yet, so only the name changes. Gate keeps the Junction set just
    // before.
    ApplyLocalTerminology(QStringLiteral("Offshore"));
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Offshore"));
    EXPECT_EQ(Term(QStringLiteral("Barrier")), QStringLiteral("Barrier"));

    InstallTerminologyFile("terms_offshore.xml");
    const QByteArray before = ReadWholeFile(TerminologyFileName());
    // The name is set back to native, so the following check shows that the file's Offshore store
    // sets it again.
    CurrentTermsName = Native();
    ApplyLocalTerminology(QStringLiteral("Offshore"));
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Offshore"));
    EXPECT_EQ(Term(QStringLiteral("Barrier")), QStringLiteral("Safeguard"));
    EXPECT_EQ(Term(QStringLiteral("Critical Event")), QStringLiteral("Top Event"));
    // Applied over the terms in force.
    EXPECT_EQ(Term(QStringLiteral("Gate")), QStringLiteral("Junction"));

    // A name the file lacks becomes the name in force and changes no term.
    ApplyLocalTerminology(QStringLiteral("Onshore"));
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Onshore"));
    EXPECT_EQ(Term(QStringLiteral("Barrier")), QStringLiteral("Safeguard"));
    EXPECT_EQ(ReadWholeFile(TerminologyFileName()), before); // looking up never writes the file

    // An empty name changes nothing, and the native name becomes the name in force. A name that is
    // no element name throws, as in the file tests.
    ApplyLocalTerminology(QString());
    EXPECT_EQ(CurrentTermsName, QStringLiteral("Onshore"));
    ApplyLocalTerminology(Native());
    EXPECT_EQ(CurrentTermsName, Native());
    EXPECT_THROW(ApplyLocalTerminology(QStringLiteral("my terms")), EConvertError);
}

// --- Project terminology and the reset command ---------------------------------------------

TEST_F(Terms, ProjectTerminologyName)
{
    // Reads TermsName from ProjectTerms. It gives "(Not defined)" both with no project store and
    // with a store lacking TermsName.
    EXPECT_EQ(ProjectTerminologyName(), QStringLiteral("(Not defined)"));
    OpenProjectWithTerms({"Barrier=Safeguard"});
    EXPECT_EQ(ProjectTerminologyName(), QStringLiteral("(Not defined)"));
    ProjectTerms->SetSettings(QStringLiteral("TermsName"), QStringLiteral("Offshore"));
    EXPECT_EQ(ProjectTerminologyName(), QStringLiteral("Offshore"));
}

TEST_F(Terms, ResetNativeTerminology)
{
    // The three flags passed to the reset, the answer scripted for its confirmation, and whether
    // the project store must end up reset.
    const struct
    {
        bool keepLocal;
        bool keepProject;
        bool projectOpen;
        MessageButton answer; // mbNone: no question expected
        bool projectReset;
    } cases[] = {
        {true, true, true, mbYes, true},
        {true, true, true, mbNo, false},
        {false, true, true, mbYes, true},
        {true, false, true, mbNone, false},
        {true, true, false, mbNone, false},
        {false, false, false, mbNone, false},
    };
    const QStringList projectTerms = StoreOf({"TermsName=Offshore", "Barrier=Safeguard"}).Lines();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "local " << c.keepLocal << " project " << c.keepProject << " open "
                                        << c.projectOpen << " answer " << c.answer);
        // The options are rebuilt and saved in every case, so each case starts from the same file,
        // with Terminology between the other two entries.
        LocalOptions = std::make_unique<TMySettings>(QStringLiteral("VantraOptions"));
        LocalOptions->Assign(StoreOf({"Margin=20", "Terminology=Offshore", "SnapSize=10"}));
        LocalOptions->Save();
        OpenProjectWithTerms({"TermsName=Offshore", "Barrier=Safeguard"});
        ProjectTerms->SaveToXMLNode(); // as a project read from its file has them
        // The project's terms are put in force first, so each case shows that the reset brings
        // Barrier back to its native text.
        ApplyTerminology(*ProjectTerms);
        bool changesSaved = true;

        MessageRecorder recorder;
        if (c.answer != mbNone)
            recorder.script({c.answer});
        // By the cases, the question is asked only when keepProject and projectOpen are both true,
        // and only a Yes resets the project store. With keepLocal true, the Terminology entry
        // leaves both the options file and LocalOptions.
        const bool reset = ResetNativeTerminology(c.keepLocal, c.keepProject, c.projectOpen, changesSaved);

        EXPECT_EQ(reset, c.projectReset);
        EXPECT_EQ(Term(QStringLiteral("Barrier")), QStringLiteral("Barrier"));
        EXPECT_EQ(CurrentTermsName, Native());
        ASSERT_EQ(recorder.count(), c.answer != mbNone ? 1 : 0);
        if (c.answer != mbNone) {
            const MessageRequest &request = recorder.requests().front();
            EXPECT_EQ(request.text, QString::fromUtf8("Do you want to reset the Project\xC2\xB4s terminology to Native?"));
            EXPECT_EQ(request.kind, MessageKind::Confirmation);
            EXPECT_EQ(request.buttons, MessageButtons(mbYes | mbNo));
        }
        // A reset project holds only TermsName=(Native). Otherwise it holds the lines it was
        // opened with.
        const QStringList expectedProject = c.projectReset ? QStringList{QStringLiteral("TermsName=(Native)")} : projectTerms;
        EXPECT_EQ(ProjectTerms->Lines(), expectedProject);
        // The document holds the same, so an autosave after the reset does not bring the old terms back.
        TXMLSettings inDocument(QStringLiteral("ProjectTerminology"), m_project.DocumentElement());
        inDocument.LoadFromXMLNode();
        EXPECT_EQ(inDocument.Lines(), expectedProject);
        // A reset of the project clears changesSaved, marking the project as changed.
        EXPECT_EQ(changesSaved, !c.projectReset);

        // The options file itself loses the entry, the other entries stay in their order.
        TMySettings saved(QStringLiteral("VantraOptions"));
        saved.Load();
        const QStringList expectedLocal = c.keepLocal ? StoreOf({"Margin=20", "SnapSize=10"}).Lines()
                                                       : StoreOf({"Margin=20", "Terminology=Offshore", "SnapSize=10"}).Lines();
        EXPECT_EQ(saved.Lines(), expectedLocal);
        EXPECT_EQ(LocalOptions->Lines(), expectedLocal);
    }
}

TEST_F(Terms, ResetWithoutStoresOnlyRestoresTheTerms)
{
    ApplyTerminology(StoreOf({"TermsName=Offshore", "Barrier=Safeguard"}));
    bool changesSaved = true;
    MessageRecorder recorder;
    // A project said to be open without its store asks nothing.
    EXPECT_FALSE(ResetNativeTerminology(true, true, true, changesSaved));
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_TRUE(changesSaved);
    EXPECT_EQ(Term(QStringLiteral("Barrier")), QStringLiteral("Barrier"));
    // No options store exists, so the reset writes no options file.
    EXPECT_FALSE(QFile::exists(AppDataFolder() + QStringLiteral("/VantraOptions.txt")));
}

} // namespace
